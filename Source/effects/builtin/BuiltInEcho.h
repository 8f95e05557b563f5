#pragma once

#include <vector>

namespace kelvo
{
// The processor's built-in echo: one feedback delay per channel, up to 2 s.
struct BuiltInEcho
{
    std::vector<float> lineLeft, lineRight;
    int writeIndex = 0;
    double sampleRate = 44100.0;

    // max(1, int(2 x rate)) zero samples per channel, write position 0.
    void prepare (double sampleRate);

    // time in ms, feedback and mix in percent. Empty lines (not prepared yet)
    // leave the sample as it is.
    void process (float& left, float& right, float timeMs, float feedbackPercent, float mixPercent) noexcept;
};
} // namespace kelvo
