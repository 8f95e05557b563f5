#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/primitives/FractionalDelayLine.h"

#include <vector>

namespace kelvo
{
// Stereo feedback delay of up to 6.5 s with damping, normal or ping-pong
// feedback, a four-tap multi-tap section and a two-head pitch shifter in the
// feedback loop. Reads the current "Classic" layout only; the time arrives in
// seconds from the slot.
// Delay time in seconds: the synced division length at the tempo when the
// tempo-sync flag is set, else 20 ms .. 1 s from knob A.
float delayTimeSeconds (const EffectSlotSettings& settings, float bpm) noexcept;

struct DelayEngine
{
    double sampleRate = 44100.0;
    double pitchPhaseLeft = 0.0;
    double pitchPhaseRight = 0.5;
    FractionalDelayLine lineLeft;
    FractionalDelayLine lineRight;
    float dampLeft = 0.0f, dampRight = 0.0f;
    float tapDampLeft = 0.0f, tapDampRight = 0.0f;
    std::vector<float> pitchBufferLeft, pitchBufferRight;
    int pitchWriteLeft = 0, pitchWriteRight = 0;

    // Last results of the per-sample pow and exp of knob values, which change
    // once a block at most: the feedback filter's factor for knob C and the
    // rate, and each pitch head's ratio for its interval.
    double cutoffKnobSeen = -1.0;
    double cutoffRateSeen = 0.0;
    float cutoffFactor = 0.0f;
    mutable double semitonesSeen[2] = {1.0e300, 1.0e300};
    mutable double ratioOfSemitones[2] = {1.0, 1.0};

    void prepare (double sampleRate);
    void reset () noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate,
                  double timeSeconds) noexcept;

    // What the knobs (and the rate, for the feedback filter) give a run or a
    // sample: feedback, the feedback filter's factor, pitch, its spread and
    // mix, and the taps' mix, pattern, spread and density.
    struct KnobValues
    {
        float feedback, filterFactor;
        double pitch, pitchSpread;
        float pitchMix;
        double tapMix, tapPattern, tapSpread;
        float tapDensity;
    };
    KnobValues knobValues (const EffectSlotSettings& settings, double sampleRate) noexcept;
    // process on each of count samples in turn, sample j at mix gain
    // mixGains[j], the knob work and the delays' set-up done once.
    void processRun (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& settings,
                     double sampleRate, double timeSeconds) noexcept;
    // process for one sample, each step on its own.
    void processOne (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate,
                     double timeSeconds) noexcept;

    // One channel of the pitch shifter: two heads a half window apart,
    // crossfaded with a raised cosine.
    float pitchShiftSample (float x, double semitones, std::vector<float>& buffer, int& position,
                            double& phase) const noexcept;
};

struct DelayEffectEngines
{
    DelayEngine delay;
    // The slot's settings as last seen and brought to the current layout.
    EffectSlotSettings settingsSeen{};
    EffectSlotSettings normalisedSettings{};
    bool normalisedValid = false;
    // The delay time for knob A, the sync flag and the tempo it was worked out for.
    float timeKnob = -1.0f, timeTempo = -1.0f, timeSeen = 0.0f;
    decltype (EffectSlotSettings::tempoSync) timeSync{};

    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
    // process on each of count samples in turn, sample j at mix gain mixGains[j].
    void processSegment (int engine, float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
