#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
#include "effects/primitives/HilbertTransformer.h"

namespace kelvo
{
// The Phase Modulator's LFO waves 0..3: sine, triangle, soft square (tanh of
// 3 sin) and a plain rising saw.
float phaseModulatorWaveValue (int wave, double phase) noexcept;

// An LFO turns the phase of the signal through a Hilbert transformer per
// channel; with no depth it is the input delayed by the transformer's 15
// samples, turned by the offset angle.
struct PhaseModulatorEngine
{
    double sampleRate = 44100.0;
    double phase = 0.0; // radians
    StereoQuadratureSplitter splitter; // lane 0 the left channel, lane 1 the right
    // The LFO rate and the shaping's tanh for the knobs and tempo they were computed for.
    float rateKnob = -1.0f, syncKnob = -1.0f, rateTempo = -1.0f;
    double rateHz = 0.0;
    float shapingKnob = -1.0f;
    double shapingTanh = 1.0;

    void prepare (double rate) noexcept;
    // Knobs: A rate (E >= 50 syncs it), B depth 0..2 pi, C wave, D right LFO
    // offset 0..180 degrees, G offset angle -pi..pi, H shaping, I output trim.
    void process (float& l, float& r, const EffectSlotSettings& settings, float mixGain, double rate,
                  float bpm) noexcept;
    // count samples in place, sample j at mix gain mixGains[j]: the same as process on each in turn.
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;

private:
    void run (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& settings,
              double rate, float bpm) noexcept;
};

template <>
inline constexpr EngineArguments engineArguments<PhaseModulatorEngine> = EngineArguments::sampleRateAndTempo;

// The Phase Modulator: one engine for every choice of knob F; the device is not read.
using PhaseModulatorEffectEngines = EngineFamily<PhaseModulatorEngine>;
} // namespace kelvo
