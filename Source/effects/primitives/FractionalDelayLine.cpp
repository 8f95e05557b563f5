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
    // The four neighbours' places: when the newest lies inside the ring (the
    // usual case, a delay within it from a reference inside it) each steps
    // down by one with a single wrap; anything else takes the remainder.
    int newer = reference - i + 1;
    if (newer < 0)
        newer += size;
    int at0, at1, at2;
    if (newer >= 0 && newer < size && size >= 3)
    {
        at0 = newer == 0 ? size - 1 : newer - 1;
        at1 = at0 == 0 ? size - 1 : at0 - 1;
        at2 = at1 == 0 ? size - 1 : at1 - 1;
    }
    else
    {
        newer = wrap (reference - i + 1, size);
        at0 = wrap (reference - i, size);
        at1 = wrap (reference - i - 1, size);
        at2 = wrap (reference - i - 2, size);
    }
    const double p0 = ring[newer]; // one sample newer
    const double y0 = ring[at0];
    const double y1 = ring[at1];
    const double y2 = ring[at2]; // older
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
    if (!(d >= 1.0)) // a delay that is not a number reads the newest sample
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
