#pragma once

#include <vector>

namespace kelvo
{
// The processor's fixed stereo flanger: a delay swept between 1 ms and
// 1 + 8 x depth ms, the right channel a quarter cycle ahead. No feedback.
struct BuiltInFlanger
{
    std::vector<float> bufferLeft, bufferRight;
    int writeIndex = 0;
    double lfoPhase = 0.0;

    // The processor's prepare step: max(1, int(0.02 x rate)) zero samples per
    // channel and write position 0; the LFO keeps running.
    void prepare (double sampleRate);

    // rate in Hz; depth and mix 0..1. Passes the sample through while unprepared.
    void process (float& left, float& right, double rateHz, float depth, float mix, double sampleRate) noexcept;
};
} // namespace kelvo
