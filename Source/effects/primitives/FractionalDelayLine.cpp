#include "effects/primitives/FractionalDelayLine.h"

#include <algorithm>

namespace kelvo
{
namespace
{
inline int wrap (int index, int size) noexcept
{
    const int m = index % size;
    return m < 0 ? m + size : m;
}
} // namespace

float catmullRomRead (const float* ring, int size, int reference, double delaySamples) noexcept
{
    const int i = (int)delaySamples;
    const double t = delaySamples - (double)i;
    const double p0 = ring[wrap (reference - i + 1, size)]; // one sample newer
    const double y0 = ring[wrap (reference - i, size)];
    const double y1 = ring[wrap (reference - i - 1, size)];
    const double y2 = ring[wrap (reference - i - 2, size)]; // older
    const double c1 = 0.5 * (y1 - p0);
    const double c2 = p0 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
    const double c3 = 1.5 * y0 - 0.5 * p0 - 1.5 * y1 + 0.5 * y2;
    return (float)(((c3 * t + c2) * t + c1) * t + y0);
}

void FractionalDelayLine::prepare (double rate, int size)
{
    sampleRate = rate;
    samples.assign ((size_t)std::max (size, 0), 0.0f);
    writeIndex = 0;
}

void FractionalDelayLine::clear () noexcept
{
    std::fill (samples.begin (), samples.end (), 0.0f);
    writeIndex = 0;
}

float FractionalDelayLine::readSamples (double d) const noexcept
{
    if (samples.empty ())
        return 0.0f;
    const int n = (int)samples.size ();
    const double original = d;
    if (d < 1.0)
        d = 1.0;
    if (original > (double)(n - 4))
        d = (double)(n - 4);
    return catmullRomRead (samples.data (), n, writeIndex, d);
}

float FractionalDelayLine::read (double seconds) const noexcept
{
    return readSamples (seconds * sampleRate);
}

float FractionalDelayLine::readMilliseconds (double milliseconds) const noexcept
{
    return readSamples (milliseconds * 0.001 * sampleRate);
}

void FractionalDelayLine::write (float x) noexcept
{
    if (samples.empty ())
        return;
    samples[(size_t)writeIndex] = x;
    if (++writeIndex >= (int)samples.size ())
        writeIndex = 0;
}
} // namespace kelvo
