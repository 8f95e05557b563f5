#include "effects/builtin/BuiltInEcho.h"

#include <algorithm>

namespace kelvo
{
void BuiltInEcho::prepare (double rate)
{
    sampleRate = rate;
    const auto size = (size_t)std::max (1, (int)(2.0 * rate));
    lineLeft.assign (size, 0.0f);
    lineRight.assign (size, 0.0f);
    writeIndex = 0;
}

void BuiltInEcho::process (float& left, float& right, float timeMs, float feedbackPercent, float mixPercent) noexcept
{
    if (lineLeft.empty () || lineRight.size () != lineLeft.size ())
        return;

    const float mix = mixPercent * 0.01f;
    const float feedback = feedbackPercent * 0.01f;
    const int length = (int)lineLeft.size ();
    // A one-sample line has no room for a delay; it still reads its only sample.
    const int delay = std::max (1, std::min ((int)((double)(timeMs * 0.001f) * sampleRate), length - 1));
    int read = writeIndex - delay;
    if (read < 0)
        read += length;
    read = std::clamp (read, 0, length - 1);
    const float dl = lineLeft[(size_t)read];
    const float dr = lineRight[(size_t)read];

    // Below 92 % the loop gain always lets the echo die away.
    const float f = std::clamp (feedback, 0.0f, 0.92f);
    lineLeft[(size_t)writeIndex] = f * dl + left;
    lineRight[(size_t)writeIndex] = f * dr + right;
    if (++writeIndex >= length)
        writeIndex = 0;

    const float m = std::clamp (mix, 0.0f, 1.0f);
    left = (1.0f - m) * left + m * dl;
    right = (1.0f - m) * right + m * dr;
}
} // namespace kelvo
