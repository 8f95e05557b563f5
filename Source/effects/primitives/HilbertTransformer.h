#pragma once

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
} // namespace kelvo
