#pragma once

#include <emmintrin.h>

namespace kelvo
{
// 31-tap windowed FIR quadrature filter: returns the input delayed by the
// filter's 15-sample delay (re) and its 90-degree shifted copy (im).
struct HilbertTransformer
{
    static constexpr int length = 31;

    float history[length]{};
    float coefficients[length]{};
    int writeIndex = 0;

    HilbertTransformer () noexcept;

    // Clears the history; the taps stay.
    void prepare () noexcept;

    struct Output
    {
        float re, im;
    };
    Output process (float x) noexcept;

    // Pushes x like process() and returns its two outputs turned by `angle`
    // radians: cos(angle) * re - sin(angle) * im. A constant angle shifts the
    // phase of every frequency by that angle; a moving one modulates it.
    float rotate (float x, double angle) noexcept;
};

// The filter's taps that are not zero (every even one from 2 to 28; the odd
// ones and both ends are zero), each four times over for a four-lane multiply.
struct alignas (16) QuadratureTaps
{
    static constexpr int count = 14;
    float taps[count][4];
};
const QuadratureTaps& quadratureTaps () noexcept;

// Two HilbertTransformers side by side, lane 0 and lane 1 of SSE2 floats: the
// same taps and the same order of additions lane by lane (its zero taps
// skipped), so each lane gives what HilbertTransformer::process gives for
// finite input. The history is kept twice over so the taps read one straight
// run.
struct StereoQuadratureSplitter
{
    static constexpr int length = HilbertTransformer::length;

    // Pairs (lane 0, lane 1): pair writeIndex + length - k holds the input k
    // samples ago, for k = 0 .. length - 1.
    alignas (16) float history[4 * length]{};
    int writeIndex = 0;

    // Clears the history.
    void prepare () noexcept;

    // Pushes the pair in lanes 0 and 1 of x; re gets in its lanes 0 and 1 the
    // inputs 15 samples ago, im their 90-degree shifted copies (lanes 2 and 3
    // of both are zero).
    [[gnu::always_inline]] inline void process (__m128 x, const QuadratureTaps& t, __m128& re, __m128& im) noexcept
    {
        float* slot = history + 2 * writeIndex;
        _mm_storel_pi (reinterpret_cast<__m64*> (slot), x);
        _mm_storel_pi (reinterpret_cast<__m64*> (slot + 2 * length), x);
        const float* h = slot + 2 * length; // h - 2 k: the pair k samples ago
        const auto ago = [h] (int k) noexcept
        { return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (h - 2 * k))); };
        __m128 sum = _mm_mul_ps (ago (2), _mm_load_ps (t.taps[0]));
        for (int j = 1; j < QuadratureTaps::count; ++j)
            sum = _mm_add_ps (sum, _mm_mul_ps (ago (2 + 2 * j), _mm_load_ps (t.taps[j])));
        re = ago (15);
        im = sum;
        if (++writeIndex >= length)
            writeIndex = 0;
    }
};
} // namespace kelvo
