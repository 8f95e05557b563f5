/*
 * Mixes each channel with a copy of itself whose delay is swept by a sine LFO. Each call advances
 * the LFO, derives both delays, reads the buffers and only then writes the new input. prepare must
 * run first, with the rate later passed to process, because it sets the buffer length.
 */
#include "effects/builtin/BuiltInFlanger.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;
} // namespace

void BuiltInFlanger::prepare (double sampleRate)
{
    // 20 ms holds the longest sweep of 9 ms with room to spare: 882 samples at 44100 Hz.
    const auto size = (size_t)std::max (1, (int)(0.02 * sampleRate));
    bufferLeft.assign (size, 0.0f);
    bufferRight.assign (size, 0.0f);
    writeIndex = 0;
}

void BuiltInFlanger::process (float& left, float& right, double rateHz, float depth, float mix,
                              double sampleRate) noexcept
{
    if (bufferLeft.empty () || bufferRight.size () != bufferLeft.size ())
        return;

    lfoPhase += twoPi * rateHz / sampleRate;
    // One subtraction is enough as long as rateHz does not exceed sampleRate.
    if (lfoPhase > twoPi)
        lfoPhase -= twoPi;

    const int n = (int)bufferLeft.size ();
    const double sweep = std::clamp (depth, 0.0f, 1.0f) * 8.0;
    // With depth 0.5 and the sine at 0 the delay is 3 ms, or 132.3 samples at 44100 Hz. The n - 2
    // limit keeps the older interpolation neighbour inside the buffer.
    const double dL =
        std::min (((0.5 * std::sin (lfoPhase) + 0.5) * sweep + 1.0) * 0.001 * sampleRate, (double)(n - 2));
    const double dR =
        std::min (((0.5 * std::sin (lfoPhase + pi / 2.0) + 0.5) * sweep + 1.0) * 0.001 * sampleRate, (double)(n - 2));

    // Wrapping with a modulo keeps a one-sample buffer (rates below 100 Hz) in range.
    auto wrap = [n] (int j) { return ((j % n) + n) % n; };
    auto readDelayed = [&] (const std::vector<float>& buffer, double d)
    {
        const int i = (int)d;
        const double f = d - i;
        const int j = wrap (writeIndex - i);
        return buffer[(size_t)j] * (1.0 - f) + buffer[(size_t)wrap (j - 1)] * f;
    };
    const double yL = readDelayed (bufferLeft, dL);
    const double yR = readDelayed (bufferRight, dR);

    bufferLeft[(size_t)writeIndex] = left;
    bufferRight[(size_t)writeIndex] = right;
    if (++writeIndex >= n)
        writeIndex = 0;

    const float m = std::clamp (mix, 0.0f, 1.0f);
    left = m * (float)yL + (1.0f - m) * left;
    right = m * (float)yR + (1.0f - m) * right;
}
} // namespace kelvo
