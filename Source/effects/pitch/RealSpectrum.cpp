#include "effects/pitch/RealSpectrum.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
}

RealSpectrum::RealSpectrum (int order)
    : frameSize (1 << std::clamp (order, 3, 14)), half (frameSize / 2), reversed ((size_t)half),
      splitCos ((size_t)half + 1), splitSin ((size_t)half + 1), workRe ((size_t)half), workIm ((size_t)half)
{
    int bits = 0;
    while ((1 << bits) < half)
        ++bits;
    for (int n = 0; n < half; ++n)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            if ((n >> b) & 1)
                r |= 1 << (bits - 1 - b);
        reversed[(size_t)n] = r;
    }
    for (int length = 8; length <= half; length *= 2)
        for (int k = 0; k < length / 2; ++k)
        {
            const double angle = -twoPi * (double)k / (double)length;
            stageCos.push_back ((float)std::cos (angle));
            stageSin.push_back ((float)std::sin (angle));
        }
    for (int k = 0; k <= half; ++k)
    {
        const double angle = -twoPi * (double)k / (double)frameSize;
        splitCos[(size_t)k] = (float)std::cos (angle);
        splitSin[(size_t)k] = (float)std::sin (angle);
    }
}

void RealSpectrum::transformInPlace (float* re, float* im, Blocks blocks) const noexcept
{
    // Each stage works on blocks of its length; the last block of every stage is the only one that
    // holds the last element, so the stages can run without it and be finished later.
    const auto firstOf = [&] (int length) { return blocks == Blocks::last ? half - length : 0; };
    const auto endOf = [&] (int length) { return blocks == Blocks::allButLast ? half - length : half; };
    // Lengths 2 and 4 together: their twiddles are 1 and -i.
    for (int j = firstOf (4); j < endOf (4); j += 4)
    {
        const float b0r = re[j] + re[j + 1], b0i = im[j] + im[j + 1];
        const float b1r = re[j] - re[j + 1], b1i = im[j] - im[j + 1];
        const float b2r = re[j + 2] + re[j + 3], b2i = im[j + 2] + im[j + 3];
        const float b3r = re[j + 2] - re[j + 3], b3i = im[j + 2] - im[j + 3];
        re[j] = b0r + b2r;
        im[j] = b0i + b2i;
        re[j + 2] = b0r - b2r;
        im[j + 2] = b0i - b2i;
        re[j + 1] = b1r + b3i;
        im[j + 1] = b1i - b3r;
        re[j + 3] = b1r - b3i;
        im[j + 3] = b1i + b3r;
    }

    const float* wc = stageCos.data ();
    const float* ws = stageSin.data ();
    for (int length = 8; length <= half; length *= 2)
    {
        const int h = length / 2;
        for (int j = firstOf (length); j < endOf (length); j += length)
        {
            float* ur = re + j;
            float* ui = im + j;
            float* xr = ur + h;
            float* xi = ui + h;
#if defined(__SSE2__)
            for (int k = 0; k < h; k += 4)
            {
                const __m128 c = _mm_loadu_ps (wc + k), s = _mm_loadu_ps (ws + k);
                const __m128 ar = _mm_loadu_ps (xr + k), ai = _mm_loadu_ps (xi + k);
                const __m128 tr = _mm_sub_ps (_mm_mul_ps (ar, c), _mm_mul_ps (ai, s));
                const __m128 ti = _mm_add_ps (_mm_mul_ps (ar, s), _mm_mul_ps (ai, c));
                const __m128 br = _mm_loadu_ps (ur + k), bi = _mm_loadu_ps (ui + k);
                _mm_storeu_ps (xr + k, _mm_sub_ps (br, tr));
                _mm_storeu_ps (xi + k, _mm_sub_ps (bi, ti));
                _mm_storeu_ps (ur + k, _mm_add_ps (br, tr));
                _mm_storeu_ps (ui + k, _mm_add_ps (bi, ti));
            }
#else
            for (int k = 0; k < h; ++k)
            {
                const float tr = xr[k] * wc[k] - xi[k] * ws[k];
                const float ti = xr[k] * ws[k] + xi[k] * wc[k];
                const float br = ur[k], bi = ui[k];
                xr[k] = br - tr;
                xi[k] = bi - ti;
                ur[k] = br + tr;
                ui[k] = bi + ti;
            }
#endif
        }
        wc += h;
        ws += h;
    }
}

void RealSpectrum::forward (const float* input, float* re, float* im) noexcept
{
    float* zr = workRe.data ();
    float* zi = workIm.data ();
    for (int n = 0; n < half; ++n)
    {
        const auto r = (size_t)reversed[(size_t)n];
        zr[r] = input[2 * n];
        zi[r] = input[2 * n + 1];
    }
    transformInPlace (zr, zi, Blocks::all);
    separate (re, im);
}

void RealSpectrum::forwardStart (const float* input) noexcept
{
    float* zr = workRe.data ();
    float* zi = workIm.data ();
    // The last pair of samples lands on the last element (half - 1 is its own bit reversal).
    for (int n = 0; n < half - 1; ++n)
    {
        const auto r = (size_t)reversed[(size_t)n];
        zr[r] = input[2 * n];
        zi[r] = input[2 * n + 1];
    }
    transformInPlace (zr, zi, Blocks::allButLast);
}

void RealSpectrum::forwardFinish (float secondToLast, float last, float* re, float* im) noexcept
{
    workRe[(size_t)(half - 1)] = secondToLast;
    workIm[(size_t)(half - 1)] = last;
    transformInPlace (workRe.data (), workIm.data (), Blocks::last);
    separate (re, im);
}

void RealSpectrum::separate (float* re, float* im) const noexcept
{
    const float* zr = workRe.data ();
    const float* zi = workIm.data ();
    // Z = E + iO with E, O the spectra of the even and odd samples:
    // E[k] = (Z[k] + conj Z[M-k]) / 2, O[k] = -i (Z[k] - conj Z[M-k]) / 2, X[k] = E[k] + W^k O[k].
    re[0] = zr[0] + zi[0];
    im[0] = 0.0f;
    re[half] = zr[0] - zi[0];
    im[half] = 0.0f;
    int k = 1;
#if defined(__SSE2__)
    // Four bins at once, with the same operations as the scalar loop below.
    const __m128 halfOf = _mm_set1_ps (0.5f);
    for (; k + 3 < half; k += 4)
    {
        const __m128 ar = _mm_loadu_ps (zr + k), ai = _mm_loadu_ps (zi + k);
        const __m128 br = _mm_shuffle_ps (_mm_loadu_ps (zr + half - k - 3), _mm_loadu_ps (zr + half - k - 3),
                                          _MM_SHUFFLE (0, 1, 2, 3));
        const __m128 bi = _mm_shuffle_ps (_mm_loadu_ps (zi + half - k - 3), _mm_loadu_ps (zi + half - k - 3),
                                          _MM_SHUFFLE (0, 1, 2, 3));
        const __m128 er = _mm_mul_ps (halfOf, _mm_add_ps (ar, br)), ei = _mm_mul_ps (halfOf, _mm_sub_ps (ai, bi));
        const __m128 orr = _mm_mul_ps (halfOf, _mm_add_ps (ai, bi)), oi = _mm_mul_ps (halfOf, _mm_sub_ps (br, ar));
        const __m128 c = _mm_loadu_ps (splitCos.data () + k), s = _mm_loadu_ps (splitSin.data () + k);
        _mm_storeu_ps (re + k, _mm_add_ps (er, _mm_sub_ps (_mm_mul_ps (orr, c), _mm_mul_ps (oi, s))));
        _mm_storeu_ps (im + k, _mm_add_ps (ei, _mm_add_ps (_mm_mul_ps (orr, s), _mm_mul_ps (oi, c))));
    }
#endif
    for (; k < half; ++k)
    {
        const float ar = zr[k], ai = zi[k];
        const float br = zr[half - k], bi = zi[half - k];
        const float er = 0.5f * (ar + br), ei = 0.5f * (ai - bi);
        const float orr = 0.5f * (ai + bi), oi = 0.5f * (br - ar);
        const float c = splitCos[(size_t)k], s = splitSin[(size_t)k];
        re[k] = er + (orr * c - oi * s);
        im[k] = ei + (orr * s + oi * c);
    }
}

void RealSpectrum::inverse (const float* re, const float* im, float* output) noexcept
{
    // z[k] = E[k] + i O[k] with E[k] = X[k] + conj X[M-k] and
    // O[k] = (X[k] - conj X[M-k]) e^(2 pi i k / N): the transform of the even
    // samples and of the odd ones (times N). The inverse runs as the forward
    // transform on the swapped parts, whose outputs come back swapped.
    float* kr = workRe.data (); // holds the imaginary parts
    float* ki = workIm.data (); // holds the real parts
    auto unpackBin = [&] (int k)
    {
        const float ar = re[k], ai = k == 0 ? 0.0f : im[k];
        const float br = re[half - k], bi = k == 0 ? 0.0f : im[half - k];
        const float er = ar + br, ei = ai - bi;
        const float dr = ar - br, di = ai + bi;
        const float c = splitCos[(size_t)k], s = -splitSin[(size_t)k];
        const float orr = dr * c - di * s, oi = dr * s + di * c;
        const auto r = (size_t)reversed[(size_t)k];
        ki[r] = er - oi;
        kr[r] = ei + orr;
    };
    unpackBin (0);
    int k = 1;
#if defined(__SSE2__)
    // Four bins at once, with the same operations as unpackBin.
    for (; k + 3 < half; k += 4)
    {
        const __m128 ar = _mm_loadu_ps (re + k), ai = _mm_loadu_ps (im + k);
        const __m128 br =
            _mm_shuffle_ps (_mm_loadu_ps (re + half - k - 3), _mm_loadu_ps (re + half - k - 3), _MM_SHUFFLE (0, 1, 2, 3));
        const __m128 bi =
            _mm_shuffle_ps (_mm_loadu_ps (im + half - k - 3), _mm_loadu_ps (im + half - k - 3), _MM_SHUFFLE (0, 1, 2, 3));
        const __m128 er = _mm_add_ps (ar, br), ei = _mm_sub_ps (ai, bi);
        const __m128 dr = _mm_sub_ps (ar, br), di = _mm_add_ps (ai, bi);
        const __m128 c = _mm_loadu_ps (splitCos.data () + k);
        const __m128 s = _mm_xor_ps (_mm_set1_ps (-0.0f), _mm_loadu_ps (splitSin.data () + k)); // negated
        const __m128 orr = _mm_sub_ps (_mm_mul_ps (dr, c), _mm_mul_ps (di, s));
        const __m128 oi = _mm_add_ps (_mm_mul_ps (dr, s), _mm_mul_ps (di, c));
        alignas (16) float realParts[4], imaginaryParts[4];
        _mm_store_ps (realParts, _mm_sub_ps (er, oi));
        _mm_store_ps (imaginaryParts, _mm_add_ps (ei, orr));
        for (int j = 0; j < 4; ++j)
        {
            const auto r = (size_t)reversed[(size_t)(k + j)];
            ki[r] = realParts[j];
            kr[r] = imaginaryParts[j];
        }
    }
#endif
    for (; k < half; ++k)
        unpackBin (k);
    transformInPlace (kr, ki, Blocks::all);
    const float scale = 1.0f / (float)frameSize; // a power of two: exact
    for (int n = 0; n < half; ++n)
    {
        output[2 * n] = ki[n] * scale;
        output[2 * n + 1] = kr[n] * scale;
    }
}

float RealSpectrum::inverseAt (const float* re, const float* im, int n) const noexcept
{
    // x[n] = (X[0] + (-1)^n X[N/2] + 2 sum_{k=1}^{N/2-1} Re (X[k] e^(2 pi i k n / N))) / N, with
    // Re (X e^(i a)) = re cos a - im sin a and the table's e^(-2 pi i m / N) for m = k n mod N.
    n &= frameSize - 1;
    float sum = 0.0f;
    int k = 1;
#if defined(__SSE2__)
    if (n == 1) // consecutive table entries
    {
        __m128 lanes = _mm_setzero_ps ();
        for (; k + 3 < half; k += 4)
            lanes = _mm_add_ps (lanes, _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (re + k), _mm_loadu_ps (splitCos.data () + k)),
                                                   _mm_mul_ps (_mm_loadu_ps (im + k), _mm_loadu_ps (splitSin.data () + k))));
        alignas (16) float parts[4];
        _mm_store_ps (parts, lanes);
        sum = (parts[0] + parts[1]) + (parts[2] + parts[3]);
    }
#endif
    for (; k < half; ++k)
    {
        const int m = (int)(((long long)k * n) & (frameSize - 1));
        // cos and -sin of 2 pi m / N from the half table, mirrored above N/2.
        const float c = m <= half ? splitCos[(size_t)m] : splitCos[(size_t)(frameSize - m)];
        const float minusSine = m <= half ? splitSin[(size_t)m] : -splitSin[(size_t)(frameSize - m)];
        sum += re[k] * c + im[k] * minusSine;
    }
    const float ends = re[0] + ((n & 1) != 0 ? -re[half] : re[half]);
    return (ends + 2.0f * sum) * (1.0f / (float)frameSize);
}
} // namespace kelvo
