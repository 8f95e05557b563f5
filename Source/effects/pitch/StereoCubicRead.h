#pragma once

#include "effects/pitch/SpectralMath.h"
#include "effects/primitives/FractionalDelayLine.h"
#include "effects/primitives/PhaseMath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo
{
#if defined(__SSE2__)
// The Catmull-Rom step of catmullRomRead on two lanes at once (p0 the newest
// of the four samples, y2 the oldest; t the fraction of each lane), with the
// very double operations of the scalar read.
[[gnu::always_inline]] inline __m128d catmullRomPair (__m128d p0, __m128d y0, __m128d y1, __m128d y2, __m128d tt) noexcept
{
    const __m128d half = _mm_set1_pd (0.5), oneAndHalf = _mm_set1_pd (1.5);
    const __m128d c1 = _mm_mul_pd (half, _mm_sub_pd (y1, p0));
    const __m128d c2 = _mm_sub_pd (_mm_add_pd (_mm_sub_pd (p0, _mm_mul_pd (_mm_set1_pd (2.5), y0)),
                                               _mm_mul_pd (_mm_set1_pd (2.0), y1)),
                                   _mm_mul_pd (half, y2));
    const __m128d c3 = _mm_add_pd (
        _mm_sub_pd (_mm_sub_pd (_mm_mul_pd (oneAndHalf, y0), _mm_mul_pd (half, p0)), _mm_mul_pd (oneAndHalf, y1)),
        _mm_mul_pd (half, y2));
    return _mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (c3, tt), c2), tt), c1), tt), y0);
}
#endif

// catmullRomRead of two rings of one size at the same delay: the same
// arithmetic (so the same results), with the four positions found once for
// both and wrapped without a division.
inline void stereoCubicRead (const float* left, const float* right, int size, int reference, double delaySamples,
                             float& outLeft, float& outRight) noexcept
{
    const int i = (int)delaySamples;
    if (!(delaySamples >= 0.0) || i > size - 3 || reference < 0 || reference >= size)
    {
        outLeft = catmullRomRead (left, size, reference, delaySamples);
        outRight = catmullRomRead (right, size, reference, delaySamples);
        return;
    }
    const double t = delaySamples - (double)i;
    int n = reference - i + 1; // one sample newer than y0: -size + 4 .. size
    if (n >= size)
        n -= size;
    else if (n < 0)
        n += size;
    const int a = n, b = a == 0 ? size - 1 : a - 1, c = b == 0 ? size - 1 : b - 1, d = c == 0 ? size - 1 : c - 1;
#if defined(__SSE2__)
    // Left in the low lane, right in the high one: the same double operations on both.
    __m128d p0, y0, y1, y2;
    if (a >= 3) // the four samples side by side: y2, y1, y0, p0 at a - 3 .. a
    {
        const __m128 l = _mm_loadu_ps (left + a - 3), r = _mm_loadu_ps (right + a - 3);
        const __m128 older = _mm_unpacklo_ps (l, r), newer = _mm_unpackhi_ps (l, r);
        y2 = _mm_cvtps_pd (older);
        y1 = _mm_cvtps_pd (_mm_movehl_ps (older, older));
        y0 = _mm_cvtps_pd (newer);
        p0 = _mm_cvtps_pd (_mm_movehl_ps (newer, newer));
    }
    else
    {
        p0 = _mm_set_pd ((double)right[a], (double)left[a]);
        y0 = _mm_set_pd ((double)right[b], (double)left[b]);
        y1 = _mm_set_pd ((double)right[c], (double)left[c]);
        y2 = _mm_set_pd ((double)right[d], (double)left[d]);
    }
    const __m128d v = catmullRomPair (p0, y0, y1, y2, _mm_set1_pd (t));
    outLeft = (float)_mm_cvtsd_f64 (v);
    outRight = (float)_mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
#else
    auto one = [&] (const float* ring)
    {
        const double p0 = ring[a];
        const double y0 = ring[b];
        const double y1 = ring[c];
        const double y2 = ring[d];
        const double c1 = 0.5 * (y1 - p0);
        const double c2 = p0 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
        const double c3 = 1.5 * y0 - 0.5 * p0 - 1.5 * y1 + 0.5 * y2;
        return (float)(((c3 * t + c2) * t + c1) * t + y0);
    };
    outLeft = one (left);
    outRight = one (right);
#endif
}

// catmullRomRead of two rings of one size from one reference, each at its own
// delay: the same arithmetic as the scalar read on each (so the same results),
// the two sets of four samples stepped through side by side.
[[gnu::always_inline]] inline void stereoCubicReadApart (const float* left, const float* right, int size, int reference, double delayLeft,
                                  double delayRight, float& outLeft, float& outRight) noexcept
{
    const int iL = (int)delayLeft, iR = (int)delayRight;
    if (!(delayLeft >= 0.0) || !(delayRight >= 0.0) || iL > size - 3 || iR > size - 3 || reference < 0 ||
        reference >= size)
    {
        outLeft = catmullRomRead (left, size, reference, delayLeft);
        outRight = catmullRomRead (right, size, reference, delayRight);
        return;
    }
    auto newest = [size, reference] (int i)
    {
        int n = reference - i + 1; // one sample newer than y0: -size + 4 .. size
        if (n >= size)
            n -= size;
        else if (n < 0)
            n += size;
        return n;
    };
    const int aL = newest (iL), aR = newest (iR);
    const double tL = delayLeft - (double)iL, tR = delayRight - (double)iR;
#if defined(__SSE2__)
    __m128d p0, y0, y1, y2;
    if (aL >= 3 && aR >= 3)
    {
        p0 = _mm_set_pd ((double)right[aR], (double)left[aL]);
        y0 = _mm_set_pd ((double)right[aR - 1], (double)left[aL - 1]);
        y1 = _mm_set_pd ((double)right[aR - 2], (double)left[aL - 2]);
        y2 = _mm_set_pd ((double)right[aR - 3], (double)left[aL - 3]);
    }
    else
    {
        auto down = [size] (int i) { return i == 0 ? size - 1 : i - 1; };
        const int bL = down (aL), cL = down (bL), dL = down (cL);
        const int bR = down (aR), cR = down (bR), dR = down (cR);
        p0 = _mm_set_pd ((double)right[aR], (double)left[aL]);
        y0 = _mm_set_pd ((double)right[bR], (double)left[bL]);
        y1 = _mm_set_pd ((double)right[cR], (double)left[cL]);
        y2 = _mm_set_pd ((double)right[dR], (double)left[dL]);
    }
    const __m128d v = catmullRomPair (p0, y0, y1, y2, _mm_set_pd (tR, tL));
    outLeft = (float)_mm_cvtsd_f64 (v);
    outRight = (float)_mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
#else
    (void)aL;
    (void)aR;
    (void)tL;
    (void)tR;
    outLeft = catmullRomRead (left, size, reference, delayLeft);
    outRight = catmullRomRead (right, size, reference, delayRight);
#endif
}
// One voice of a four-tap grain shifter: taps a quarter cycle apart across a
// window of w samples behind the reference, at phase (0 .. 1) of the cycle,
// each read with stereoCubicRead and weighted by its Hann window. The four
// weights come from one sine and cosine: 0.5 - 0.5 cos, 0.5 + 0.5 sin,
// 0.5 + 0.5 cos, 0.5 - 0.5 sin; they add up to 2, which the caller halves.
inline void fourTapGrainSums (const float* left, const float* right, int size, int reference, double phase, double w,
                              float& sumLeft, float& sumRight) noexcept
{
    double sine = 0.0, cosine = 0.0;
    spectralMath::sinCos (phaseMath::twoPi * phase, sine, cosine);
    const float weights[4] = {(float)(0.5 - 0.5 * cosine), (float)(0.5 + 0.5 * sine), (float)(0.5 + 0.5 * cosine),
                              (float)(0.5 - 0.5 * sine)};
    float sumL = 0.0f, sumR = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        // phase is in 0 .. 1, so this is phaseMath::fraction without the floor.
        const double x = phase + 0.25 * k;
        const double f = x >= 1.0 ? x - 1.0 : x;
        const double p = f < 1.0 ? f : 0.0;
        float l = 0.0f, r = 0.0f;
        stereoCubicRead (left, right, size, reference, p * w, l, r);
        sumL += weights[k] * l;
        sumR += weights[k] * r;
    }
    sumLeft = sumL;
    sumRight = sumR;
}
} // namespace kelvo
