#pragma once

#include "processor/ParameterTrees.h"

#include <atomic>

namespace kelvo
{
// The LFO's tempo-synced rates: 14 divisions from "1/16T" to "4 bars".
constexpr int numLfoRateDivisions = 14;
const juce::StringArray& lfoRateDivisionNames ();
extern const float lfoRateDivisionBeats[numLfoRateDivisions];

// The division an lfoRatePercent value selects: value / 10, halves to even,
// within 0..13.
int lfoRateDivisionIndex (float value);

// The lfoRatePercent value that shows a division's name ("1/16" -> 10), with
// letter case and surrounding spaces ignored; other text is read as the
// value itself, a plain number within 0..130.
float lfoRateValueFromText (const juce::String& text);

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
