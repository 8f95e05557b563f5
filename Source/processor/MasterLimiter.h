#pragma once

#include "effects/primitives/StereoDelayBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kelvo
{
// The output limiter: keeps the instrument below -1 dBFS, looking 1 ms ahead.
// The output is always delayed by the look-ahead, also while switched off, so
// the latency the host sees never changes with the switch.
struct MasterLimiter
{
    // -1 dBFS.
    static constexpr float ceiling = 0.89125097f;

    StereoDelayBuffer lookahead;
    juce::SmoothedValue<float> enableRamp;
    double sampleRate = 44100.0;
    float releaseCoefficient = 0.0f;
    float gain = 1.0f;
    float previousLeft = 0.0f, previousRight = 0.0f;
    float olderLeft = 0.0f, olderRight = 0.0f;
    int lookaheadSamples = 1;
    int holdCounter = 0;
    // The smallest gain the limiter applied since the last takeLowestGain: how
    // hard a sound leans on the ceiling.
    float lowestGain = 1.0f;

    MasterLimiter () { enableRamp.setCurrentAndTargetValue (0.0f); }

    // Message thread, while no block runs.
    void prepare (double sampleRate, bool enabled);
    // Clears the look-ahead line and the gain history; keeps the ramp.
    void reset () noexcept;
    // In place on channels 0 and 1 (channel 0 alone for a one-channel buffer).
    void process (juce::AudioBuffer<float>& buffer, bool enabled) noexcept;
    // The smallest applied gain since the last call, which starts a new watch.
    float takeLowestGain () noexcept
    {
        const float lowest = lowestGain;
        lowestGain = 1.0f;
        return lowest;
    }
};
} // namespace kelvo
