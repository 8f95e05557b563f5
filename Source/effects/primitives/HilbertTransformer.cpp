/*
 * Computes the quadrature taps and runs the mono filter over a ring buffer. The stereo splitter's
 * table is copied from a constructed HilbertTransformer, so both paths use the same taps.
 */
#include "effects/primitives/HilbertTransformer.h"

#include <cmath>

namespace kelvo
{
HilbertTransformer::HilbertTransformer () noexcept
{
    constexpr double pi = 3.141592653589793;
    for (int k = 0; k < length; ++k)
    {
        // Distance from the centre tap. Odd negative n leaves a remainder of -1, hence the test
        // against 0; even n, the centre included, stays 0 and avoids dividing by zero.
        const int n = k - 15;
        double h = 0.0;
        if (n % 2 != 0)
            h = (0.5 - 0.5 * std::cos (2.0 * pi * k / 30.0)) * 2.0 / (n * pi);
        coefficients[k] = (float)h;
    }
}

void HilbertTransformer::prepare () noexcept
{
    for (float& h : history)
        h = 0.0f;
    writeIndex = 0;
}

HilbertTransformer::Output HilbertTransformer::process (float x) noexcept
{
    history[writeIndex] = x;
    float im = 0.0f;
    for (int k = 0; k < length; ++k)
        im += history[(writeIndex - k + length) % length] * coefficients[k];
    // Taking the sample under the centre tap keeps re aligned with im; adding length keeps the
    // index from going negative.
    const float re = history[(writeIndex - 15 + length) % length];
    if (++writeIndex >= length)
        writeIndex = 0;
    return {re, im};
}

float HilbertTransformer::rotate (float x, double angle) noexcept
{
    const Output o = process (x);
    return (float)std::cos (angle) * o.re - (float)std::sin (angle) * o.im;
}

namespace
{
QuadratureTaps makeQuadratureTaps () noexcept
{
    const HilbertTransformer filter;
    QuadratureTaps t{};
    for (int j = 0; j < QuadratureTaps::count; ++j)
        for (float& lane : t.taps[j])
            lane = filter.coefficients[2 + 2 * j];
    return t;
}
// Built when the library loads, so that no audio call ever builds it.
const QuadratureTaps quadratureTapTable = makeQuadratureTaps ();
} // namespace

const QuadratureTaps& quadratureTaps () noexcept
{
    return quadratureTapTable;
}

void StereoQuadratureSplitter::prepare () noexcept
{
    for (float& h : history)
        h = 0.0f;
    writeIndex = 0;
}
} // namespace kelvo
