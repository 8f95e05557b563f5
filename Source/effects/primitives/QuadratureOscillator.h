#pragma once

#include <cmath>

namespace kelvo
{
// A sine from a rotation instead of a call to sin per sample: each step turns
// (sin, cos) by a fixed angle. sync() sets it from an exact phase, and the
// engines call it once per control step, so that rounding never accumulates
// beyond a few dozen rotations.
struct QuadratureOscillator
{
    double sine = 0.0, cosine = 1.0;
    double stepSine = 0.0, stepCosine = 1.0;

    void setIncrement (double radiansPerStep) noexcept
    {
        stepSine = std::sin (radiansPerStep);
        stepCosine = std::cos (radiansPerStep);
    }

    void sync (double phase) noexcept
    {
        sine = std::sin (phase);
        cosine = std::cos (phase);
    }

    double advance () noexcept
    {
        const double s = sine * stepCosine + cosine * stepSine;
        cosine = cosine * stepCosine - sine * stepSine;
        sine = s;
        return s;
    }
};

// Samples per control step: coefficients and oscillators are refreshed at
// least this often.
constexpr int effectControlStep = 32;
} // namespace kelvo
