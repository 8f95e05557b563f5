#pragma once

namespace kelvo
{
// The processor's fixed six-stage stereo phaser; the right channel's LFO runs
// a quarter cycle ahead. No feedback.
struct BuiltInPhaser
{
    double lfoPhase = 0.0;
    double stagesLeft[6]{};
    double stagesRight[6]{};

    // rate in Hz; depth and mix 0..1.
    void process (float& left, float& right, double rateHz, float depth, float mix, double sampleRate) noexcept;
};
} // namespace kelvo
