#pragma once

#include <algorithm>
#include <emmintrin.h>
#include <vector>

namespace kelvo
{
// A ring of `size` samples stored so that reads need no wrap: element j of the
// storage holds ring sample j mod size for every j in 0 .. 2 size + 3. A read
// at a ring index r in -size .. size + 3 is storage element r + size. Each
// write stores two copies (three for the first four ring positions).
struct MirroredRing
{
    std::vector<float> data;
    int size = 0;

    // Rings shorter than this would let a read reach past the copies.
    static constexpr int minimumSize = 8;

    // Size (at least minimumSize) and zero-fill; keeps the capacity when the
    // size is unchanged.
    void prepare (int newSize)
    {
        size = std::max (newSize, minimumSize);
        data.assign ((size_t)(2 * size + 4), 0.0f);
    }

    void clear () noexcept { std::fill (data.begin (), data.end (), 0.0f); }

    bool empty () const noexcept { return size == 0; }

    // Ring index 0 .. size - 1.
    void store (int index, float x) noexcept
    {
        float* d = data.data ();
        d[index] = x;
        d[index + size] = x;
        if (index < 4)
            d[index + 2 * size] = x;
    }

    // The storage element for ring index -size .. size + 3.
    const float* at (int ringIndex) const noexcept { return data.data () + ringIndex + size; }
};

// catmullRomRead on a mirrored ring: `delaySamples` back from `reference`, for
// delays of 0 .. size - 4 samples, with the same arithmetic.
inline float catmullRomReadRing (const MirroredRing& ring, int reference, double delaySamples) noexcept
{
    const int i = (int)delaySamples;
    const double t = delaySamples - (double)i;
    // One sample newer than the integer delay, then three older ones.
    const float* q = ring.at (reference - i - 2);
    const double p0 = q[3];
    const double y0 = q[2];
    const double y1 = q[1];
    const double y2 = q[0];
    const double c1 = 0.5 * (y1 - p0);
    const double c2 = p0 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
    const double c3 = 1.5 * y0 - 0.5 * p0 - 1.5 * y1 + 0.5 * y2;
    return (float)(((c3 * t + c2) * t + c1) * t + y0);
}

// catmullRomReadRing's arithmetic on two reads at once, lane 0 and lane 1:
// qa and qb point at the oldest of each read's four points, t holds each
// read's fraction. Each lane gives the double the single read rounds to float.
[[gnu::always_inline]] inline __m128d catmullRomPair (const float* qa, const float* qb, __m128d t) noexcept
{
    const __m128 a = _mm_loadu_ps (qa);
    const __m128 b = _mm_loadu_ps (qb);
    const __m128d a01 = _mm_cvtps_pd (a), a23 = _mm_cvtps_pd (_mm_movehl_ps (a, a));
    const __m128d b01 = _mm_cvtps_pd (b), b23 = _mm_cvtps_pd (_mm_movehl_ps (b, b));
    const __m128d y2 = _mm_unpacklo_pd (a01, b01);
    const __m128d y1 = _mm_unpackhi_pd (a01, b01);
    const __m128d y0 = _mm_unpacklo_pd (a23, b23);
    const __m128d p0 = _mm_unpackhi_pd (a23, b23);
    const __m128d half = _mm_set1_pd (0.5), oneAndHalf = _mm_set1_pd (1.5);
    const __m128d c1 = _mm_mul_pd (half, _mm_sub_pd (y1, p0));
    const __m128d c2 = _mm_sub_pd (
        _mm_add_pd (_mm_sub_pd (p0, _mm_mul_pd (_mm_set1_pd (2.5), y0)), _mm_mul_pd (_mm_set1_pd (2.0), y1)),
        _mm_mul_pd (half, y2));
    const __m128d c3 = _mm_add_pd (
        _mm_sub_pd (_mm_sub_pd (_mm_mul_pd (oneAndHalf, y0), _mm_mul_pd (half, p0)), _mm_mul_pd (oneAndHalf, y1)),
        _mm_mul_pd (half, y2));
    return _mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (c3, t), c2), t), c1), t), y0);
}

// catmullRomReadRing on two rings at once: lane 0 reads a d[0] samples behind
// refA, lane 1 reads b d[1] samples behind refB (delays of 0 .. size - 4).
[[gnu::always_inline]] inline __m128d catmullRomReadRingPair (const MirroredRing& a, const MirroredRing& b, int refA,
                                                              int refB, __m128d d) noexcept
{
    const __m128i whole = _mm_cvttpd_epi32 (d);
    const __m128d t = _mm_sub_pd (d, _mm_cvtepi32_pd (whole));
    const int iA = _mm_cvtsi128_si32 (whole);
    const int iB = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));
    return catmullRomPair (a.at (refA - iA - 2), b.at (refB - iB - 2), t);
}

// A circular delay line read with Catmull-Rom interpolation, giving the same
// values as FractionalDelayLine (same clamps, same arithmetic) without a
// modulo per read.
struct MirroredDelayLine
{
    MirroredRing ring;
    int writeIndex = 0;
    double sampleRate = 44100.0;

    void prepare (double rate, int size)
    {
        sampleRate = rate;
        ring.prepare (size);
        writeIndex = 0;
    }

    void clear () noexcept
    {
        ring.clear ();
        writeIndex = 0;
    }

    // Delay of 1 sample returns the previous write; shorter delays read 1
    // sample, longer than the line N - 4 samples; an empty line reads 0.
    float readSamples (double d) const noexcept
    {
        const int n = ring.size;
        if (n == 0)
            return 0.0f;
        const double original = d;
        if (d < 1.0)
            d = 1.0;
        if (original > (double)(n - 4))
            d = (double)(n - 4);
        return catmullRomReadRing (ring, writeIndex, d);
    }

    float readMilliseconds (double milliseconds) const noexcept
    {
        return readSamples (milliseconds * 0.001 * sampleRate);
    }

    void write (float x) noexcept
    {
        if (ring.size == 0)
            return;
        ring.store (writeIndex, x);
        if (++writeIndex >= ring.size)
            writeIndex = 0;
    }
};
} // namespace kelvo
