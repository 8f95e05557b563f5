#include <gtest/gtest.h>

#include "effects/pitch/RealSpectrum.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace kelvo;

namespace
{
std::vector<float> noiseFrame (int size, std::uint32_t seed)
{
    std::vector<float> x ((size_t)size);
    for (auto& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = (float)((double)(seed >> 8) / (double)(1u << 24) * 2.0 - 1.0);
    }
    return x;
}

double largestOf (const std::vector<double>& v)
{
    double m = 0.0;
    for (double x : v)
        m = std::max (m, std::abs (x));
    return m;
}
} // namespace

// Every bin against the transform's definition summed in double precision.
TEST (RealSpectrum, ForwardMatchesTheDefinitionForEveryOrder)
{
    for (int order : {3, 4, 5, 9, 10})
    {
        SCOPED_TRACE (order);
        RealSpectrum t (order);
        const int n = 1 << order;
        ASSERT_EQ (t.size (), n);
        const auto x = noiseFrame (n, (std::uint32_t)order * 7u + 1u);
        std::vector<float> re ((size_t)t.bins ()), im ((size_t)t.bins ());
        t.forward (x.data (), re.data (), im.data ());

        std::vector<double> errors, reference;
        for (int k = 0; k <= n / 2; ++k)
        {
            double sr = 0.0, si = 0.0;
            for (int j = 0; j < n; ++j)
            {
                const double a = -2.0 * M_PI * (double)k * (double)j / (double)n;
                sr += (double)x[(size_t)j] * std::cos (a);
                si += (double)x[(size_t)j] * std::sin (a);
            }
            reference.push_back (std::hypot (sr, si));
            errors.push_back (std::hypot (sr - re[(size_t)k], si - im[(size_t)k]));
        }
        // Single precision over log2 n passes: far below a millionth of the largest bin.
        EXPECT_LT (largestOf (errors), 2.0e-6 * largestOf (reference) * order);
        EXPECT_EQ (im[0], 0.0f);
        EXPECT_EQ (im[(size_t)(n / 2)], 0.0f);
    }
}

// The inverse of an arbitrary half spectrum is the real part of the full
// inverse of its Hermitian extension, divided by N; the imaginary parts of the
// first and last bin do not count.
TEST (RealSpectrum, InverseMatchesTheDefinitionAndIgnoresTheEdgeImaginaryParts)
{
    for (int order : {3, 6, 9, 10})
    {
        SCOPED_TRACE (order);
        RealSpectrum t (order);
        const int n = 1 << order, bins = n / 2 + 1;
        auto re = noiseFrame (bins, 11u + (std::uint32_t)order);
        auto im = noiseFrame (bins, 97u + (std::uint32_t)order);
        im[0] = 0.75f;
        im[(size_t)(bins - 1)] = -0.5f;
        std::vector<float> out ((size_t)n);
        t.inverse (re.data (), im.data (), out.data ());

        std::vector<double> errors, reference;
        for (int j = 0; j < n; ++j)
        {
            double s = (double)re[0] + (double)re[(size_t)(bins - 1)] * ((j % 2 == 0) ? 1.0 : -1.0);
            for (int k = 1; k < bins - 1; ++k)
            {
                const double a = 2.0 * M_PI * (double)k * (double)j / (double)n;
                s += 2.0 * ((double)re[(size_t)k] * std::cos (a) - (double)im[(size_t)k] * std::sin (a));
            }
            reference.push_back (s / n);
            errors.push_back (s / n - (double)out[(size_t)j]);
        }
        EXPECT_LT (largestOf (errors), 2.0e-6 * largestOf (reference) * order);
    }
}

// One sample summed straight from the bins agrees with the whole inverse, for
// the one-step table walk (sample 1) and the mirrored walks of the others.
TEST (RealSpectrum, OneInverseSampleMatchesTheWholeInverse)
{
    for (int order : {3, 4, 10})
    {
        SCOPED_TRACE (order);
        RealSpectrum t (order);
        const int n = 1 << order, bins = n / 2 + 1;
        auto re = noiseFrame (bins, 31u + (std::uint32_t)order);
        auto im = noiseFrame (bins, 71u + (std::uint32_t)order);
        im[0] = 0.25f; // ignored, as by the inverse
        std::vector<float> out ((size_t)n);
        t.inverse (re.data (), im.data (), out.data ());
        double largest = 0.0;
        for (float v : out)
            largest = std::max (largest, (double)std::abs (v));
        for (int j : {0, 1, 2, 3, n / 2 - 1, n / 2, n / 2 + 1, n - 1})
            EXPECT_NEAR (t.inverseAt (re.data (), im.data (), j), out[(size_t)j], 2.0e-6 * largest * order) << j;
    }
}

// The transform in two steps, the last two samples given only to the second,
// is the one-step transform bit for bit, also when they are not numbers.
TEST (RealSpectrum, TheTransformInTwoStepsIsTheTransform)
{
    for (int order : {3, 4, 10})
        for (float last : {0.0f, 0.3f, std::nanf ("")})
        {
            SCOPED_TRACE (order);
            RealSpectrum whole (order), split (order);
            const int n = 1 << order, bins = n / 2 + 1;
            auto x = noiseFrame (n, 13u + (std::uint32_t)order);
            x[(size_t)(n - 1)] = last;
            std::vector<float> re ((size_t)bins), im ((size_t)bins), splitRe ((size_t)bins), splitIm ((size_t)bins);
            whole.forward (x.data (), re.data (), im.data ());
            auto early = x;
            early[(size_t)(n - 2)] = early[(size_t)(n - 1)] = 1.0e6f; // must not be read
            split.forwardStart (early.data ());
            split.forwardFinish (x[(size_t)(n - 2)], x[(size_t)(n - 1)], splitRe.data (), splitIm.data ());
            for (int k = 0; k < bins; ++k)
            {
                ASSERT_EQ (std::memcmp (&re[(size_t)k], &splitRe[(size_t)k], sizeof (float)), 0) << k;
                ASSERT_EQ (std::memcmp (&im[(size_t)k], &splitIm[(size_t)k], sizeof (float)), 0) << k;
            }
        }
}

TEST (RealSpectrum, ForwardThenInverseReturnsTheFrame)
{
    RealSpectrum t (9);
    const auto x = noiseFrame (512, 5u);
    std::vector<float> re (257), im (257), back (512);
    t.forward (x.data (), re.data (), im.data ());
    t.inverse (re.data (), im.data (), back.data ());
    for (size_t j = 0; j < x.size (); ++j)
        ASSERT_NEAR (back[j], x[j], 1.0e-5f) << j;
}
