#pragma once

#include <algorithm>
#include <emmintrin.h>

namespace kelvo
{

// tanh as a ratio of an odd degree-13 and an even degree-6 polynomial on the input
// limited to +-7.9 (where tanh is 1 in float): within 4e-7 of the true value
// everywhere, with no library call. The scalar and the four-lane forms do the same
// operations in the same order, so they give the same bits.
namespace rationalTanhTerms
{
constexpr float limit = 7.90531110763549805f;
constexpr float p13 = -2.76076847742355e-16f, p11 = 2.00018790482477e-13f, p9 = -8.60467152213735e-11f,
                p7 = 5.12229709037114e-08f, p5 = 1.48572235717979e-05f, p3 = 6.37261928875436e-04f,
                p1 = 4.89352455891786e-03f;
constexpr float q6 = 1.19825839466702e-06f, q4 = 1.18534705686654e-04f, q2 = 2.26843463243900e-03f,
                q0 = 4.89352518554385e-03f;
} // namespace rationalTanhTerms

inline float rationalTanh (float x) noexcept
{
    using namespace rationalTanhTerms;
    x = std::min (std::max (x, -limit), limit);
    const float x2 = x * x;
    float p = p13;
    p = p * x2 + p11;
    p = p * x2 + p9;
    p = p * x2 + p7;
    p = p * x2 + p5;
    p = p * x2 + p3;
    p = p * x2 + p1;
    p = x * p;
    float q = q6;
    q = q * x2 + q4;
    q = q * x2 + q2;
    q = q * x2 + q0;
    return p / q;
}

inline __m128 rationalTanh (__m128 x) noexcept
{
    using namespace rationalTanhTerms;
    x = _mm_min_ps (_mm_set1_ps (limit), _mm_max_ps (_mm_set1_ps (-limit), x));
    const __m128 x2 = _mm_mul_ps (x, x);
    auto step = [x2] (__m128 acc, float term) { return _mm_add_ps (_mm_mul_ps (acc, x2), _mm_set1_ps (term)); };
    __m128 p = step (_mm_set1_ps (p13), p11);
    p = step (p, p9);
    p = step (p, p7);
    p = step (p, p5);
    p = step (p, p3);
    p = step (p, p1);
    p = _mm_mul_ps (x, p);
    __m128 q = step (_mm_set1_ps (q6), q4);
    q = step (q, q2);
    q = step (q, q0);
    return _mm_div_ps (p, q);
}

// sin x for |x| up to pi / 2: the odd Taylor series to the 11th power, within 6e-8 of
// the true value there.
inline __m128 sineUpToHalfPi (__m128 x) noexcept
{
    const __m128 x2 = _mm_mul_ps (x, x);
    auto step = [x2] (__m128 acc, float term) { return _mm_add_ps (_mm_mul_ps (acc, x2), _mm_set1_ps (term)); };
    __m128 p = step (_mm_set1_ps (-2.5052108e-08f), 2.7557319e-06f);
    p = step (p, -1.9841270e-04f);
    p = step (p, 8.3333333e-03f);
    p = step (p, -1.6666667e-01f);
    p = step (p, 1.0f);
    return _mm_mul_ps (x, p);
}

} // namespace kelvo
