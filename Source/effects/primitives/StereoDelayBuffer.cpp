/*
 * A ring of samples per channel shares one write index that names the next slot to overwrite, so
 * reads count back from the slot before it.
 */
#include "effects/primitives/StereoDelayBuffer.h"

#include <algorithm>

namespace kelvo
{
namespace
{
float readBack (const std::vector<float>& channel, int writeIndex, int d) noexcept
{
    if (channel.empty ())
        return 0.0f;
    const int n = (int)channel.size ();
    d = std::clamp (d, 0, n - 1);
    // A write index inside the buffer needs one wrap; anything else the remainder.
    int i = writeIndex - 1 - d;
    // With 32 slots, write index 0 and d = 0, -1 wraps to 31, the slot written last.
    if (i < 0)
        i += n;
    if (i < 0 || i >= n)
    {
        // The remainder keeps the dividend's sign: -41 % 32 is -9, so a negative result still
        // needs n added.
        i = (writeIndex - 1 - d) % n;
        if (i < 0)
            i += n;
    }
    return channel[(size_t)i];
}
} // namespace

void StereoDelayBuffer::prepare (double rate, double seconds)
{
    sampleRate = rate;
    const int n = std::max ((int)(rate * seconds) + 8, 32);
    left.assign ((size_t)n, 0.0f);
    right.assign ((size_t)n, 0.0f);
    writeIndex = 0;
}

void StereoDelayBuffer::clear () noexcept
{
    std::fill (left.begin (), left.end (), 0.0f);
    std::fill (right.begin (), right.end (), 0.0f);
    writeIndex = 0;
}

void StereoDelayBuffer::write (float l, float r) noexcept
{
    // One index serves both vectors, so their sizes must match.
    if (left.empty () || right.size () != left.size ())
        return;
    left[(size_t)writeIndex] = l;
    right[(size_t)writeIndex] = r;
    if (++writeIndex >= (int)left.size ())
        writeIndex = 0;
}

float StereoDelayBuffer::readLeft (int d) const noexcept
{
    return readBack (left, writeIndex, d);
}

float StereoDelayBuffer::readRight (int d) const noexcept
{
    return readBack (right, writeIndex, d);
}
} // namespace kelvo
