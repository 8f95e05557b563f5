#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/pitch/PitchShiftVocoder.h"
#include "effects/primitives/FractionalDelayLine.h"

#include <array>
#include <vector>

namespace kelvo
{
// One step of a one-pole low-pass: the cut-off is limited to 20 Hz .. 0.45 x
// rate, the coefficient computed in single precision; returns the new state.
float onePoleLowpassStep (float& state, float input, float cutoffHz, double sampleRate) noexcept;

// Pitch Shift: up to two shifted copies of the input, one up by knob A (0..12
// semitones) and one down by knob B, mixed with the dry signal. The mode (the
// device) picks the shifter: 0 granular, 1 phase vocoder, 2 varispeed tape
// heads, 3 formant-preserving phase vocoder.
struct PitchShiftEngine
{
    enum Vocoder
    {
        upLeft,
        upRight,
        downLeft,
        downRight
    };

    int mode = 0;
    std::vector<float> bufferLeft;
    std::vector<float> bufferRight;
    int writeIndex = 0;
    double grainPhaseUp = 0.0;
    double grainPhaseDown = 0.5;
    // Per granular voice (up, down): the shift whose phase step (1 - ratio) is held beside it.
    std::array<float, 2> granularStepSemitones{{0.0f, 0.0f}};
    std::array<double, 2> granularStep{{0.0, 0.0}};
    double sampleRate = 44100.0;
    std::array<PitchShiftVocoder, 4> vocodersPhase;
    double varispeedSampleRate = 44100.0;
    double varispeedPhaseUp = 0.0;
    double varispeedPhaseDown = 0.5;
    double wowPhase = 0.0;
    FractionalDelayLine varispeedLineLeft;
    FractionalDelayLine varispeedLineRight;
    float toneLeft = 0.0f;
    float toneRight = 0.0f;
    std::array<PitchShiftVocoder, 4> vocodersFormant;

    void prepare (double newSampleRate);
    // Back to the state prepare() leaves, without allocating.
    void reset () noexcept;

    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
    void processPhaseVocoder (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept;
    void processVarispeed (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                           double rate) noexcept;
    void processFormantPreserving (float& left, float& right, const EffectSlotSettings& settings,
                                   float mixGain) noexcept;

    // count samples of the granular mode in place, sample j at mix gain
    // mixGains[j], with the knob work done once for the run.
    void granularRun (float* left, float* right, const float* mixGains, int count,
                      const EffectSlotSettings& settings) noexcept;
    // count samples of processVarispeed in place, sample j at mix gain
    // mixGains[j], with the knob and rate work done once for the run.
    void varispeedRun (float* left, float* right, const float* mixGains, int count,
                       const EffectSlotSettings& settings, double rate) noexcept;
    // count samples of the phase vocoder (mode 1) or the formant-preserving
    // one (mode 3) in place, sample j at mix gain mixGains[j], with the knob
    // work done once for the run.
    void spectralRun (float* left, float* right, const float* mixGains, int count,
                      const EffectSlotSettings& settings) noexcept;
    static float varispeedTapRead (const FractionalDelayLine& line, double position, double offset,
                                   double windowSamples) noexcept;

private:
    void processSpectral (std::array<PitchShiftVocoder, 4>& vocoders, float& left, float& right, float up, float down,
                          float lock, float smooth, float transient, float formant, int envelopeWidth, float trim,
                          float mixGain) noexcept;
};

// The Pitch Shift group of a slot: the slot's device is the engine's mode.
struct PitchShiftEffectEngines
{
    PitchShiftEngine engine;

    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int mode, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
    // count samples of one mode, sample j at mix gain mixGains[j]: the same as process on each in turn.
    void processSegment (int mode, float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
