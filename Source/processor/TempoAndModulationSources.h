#pragma once

#include "engine/LfoRateDivisions.h"
#include "engine/ParameterTrees.h"

#include <atomic>

namespace kelvo
{
// "1 bar" to "16 bars", the choices of swellBars.
const juce::StringArray& swellDurationNames ();
const juce::StringArray& lfoWaveformNames ();

// The raw values that the LFO and swell update reads.
struct ModulationSourceParameters
{
    const std::atomic<float>* lfoWaveform = nullptr;
    const std::atomic<float>* lfoRatePercent = nullptr;
    const std::atomic<float>* swellBars = nullptr;
};

// Tempo without a host tempo: the standalone tempo, kept within 30..300 BPM.
float clampTempoBpm (double bpm);

// Advances the LFO and the swell by numSamples samples at the tempo (audio
// thread). Both outputs glide toward their targets with a 54 ms time constant.
void updateLfoAndSwell (const ModulationSourceParameters& parameters, float tempoBpm, double sampleRate, int numSamples,
                        float& lfoPhase, float& swellPhase, std::atomic<float>& lfoValue,
                        std::atomic<float>& swellValue) noexcept;

// The tempo, LFO and swell parameters, in creation order.
void addTempoAndModulationSourceParameters (ParameterList& list, const AddModeParameters& addModeParameters);
} // namespace kelvo
