// The lookups that stand in for libm in the vibrato, frequency shifter and
// comb modulator engines: each must agree with the function it replaces far
// below a float's rounding, and the masked delay ring and the quadrature
// splitter must give the very same samples as the shared primitives.
#include "effects/modulation/FrequencyShifterEffectEngines.h"
#include "effects/modulation/ModulationLookup.h"
#include "effects/primitives/FractionalDelayLine.h"
#include "effects/primitives/HilbertTransformer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

using namespace kelvo;
namespace lookup = kelvo::modulationLookup;

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;

// A float's rounding near 1 is 6e-8; the lookups must stay far inside it.
constexpr double tolerance = 2.0e-9;

struct Uniform
{
    uint32_t state = 0x2468ace1u;
    double next (double from, double to)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return from + (to - from) * (double)state / 4294967296.0;
    }
};
} // namespace

TEST (ModulationLookup, TablesAgreeWithLibm)
{
    struct Case
    {
        const char* name;
        double from, to;
        std::function<double (double)> lookup, exact;
    };
    const Case cases[] = {
        {"sine", 0.0, 4.0 * twoPi, [] (double p) { return lookup::sine (p); }, [] (double p) { return std::sin (p); }},
        {"sine of sineCosine", 0.0, 3.0 * twoPi,
         [] (double p) {
             double s, c;
             lookup::sineCosine (p, s, c);
             return s;
         },
         [] (double p) { return std::sin (p); }},
        {"cosine of sineCosine", 0.0, 3.0 * twoPi,
         [] (double p) {
             double s, c;
             lookup::sineCosine (p, s, c);
             return c;
         },
         [] (double p) { return std::cos (p); }},
        {"soft square", 0.0, 2.0 * twoPi, [] (double p) { return lookup::softSquare (p); },
         [] (double p) { return std::tanh (2.8 * std::sin (p)) / std::tanh (2.8); }},
        {"rounded saw", 0.0, 0.999999, [] (double u) { return lookup::roundedSaw (u); },
         [] (double u) { return std::tanh (1.7 * (2.0 * u - 1.0)) / std::tanh (1.7); }},
        {"tanh", -12.0, 12.0, [] (double x) { return lookup::hyperbolicTangent (x); },
         [] (double x) { return std::tanh (x); }},
        {"2^x", -3.0, 3.0, [] (double x) { return lookup::powerOfTwo (x); }, [] (double x) { return std::exp2 (x); }},
    };
    for (const auto& c : cases)
    {
        Uniform random;
        double worst = 0.0;
        // Random points, every table node and the ends of the range.
        for (int n = 0; n < 200000; ++n)
        {
            const double x = random.next (c.from, c.to);
            worst = std::max (worst, std::abs (c.lookup (x) - c.exact (x)));
        }
        for (int n = 0; n <= 4096; ++n)
        {
            const double x = c.from + (c.to - c.from) * n / 4096.0;
            worst = std::max (worst, std::abs (c.lookup (x) - c.exact (x)));
        }
        EXPECT_LT (worst, tolerance) << c.name;
    }
}

TEST (ModulationLookup, EdgesOfTheTablesFollowLibm)
{
    constexpr double infinity = std::numeric_limits<double>::infinity ();
    EXPECT_EQ (lookup::hyperbolicTangent (infinity), 1.0);
    EXPECT_EQ (lookup::hyperbolicTangent (-infinity), -1.0);
    EXPECT_TRUE (std::isnan (lookup::hyperbolicTangent (std::nan (""))));
    EXPECT_EQ (lookup::hyperbolicTangent (0.0), 0.0);
    EXPECT_NEAR (lookup::hyperbolicTangent (1.0e-6) / 1.0e-6, 1.0, 1.0e-9); // small inputs keep their size
    EXPECT_EQ (lookup::powerOfTwo (1.0), 2.0);
    EXPECT_EQ (lookup::powerOfTwo (-4.0), 0.0625);
    EXPECT_NEAR (lookup::sine (pi / 2.0), 1.0, tolerance);
    EXPECT_NEAR (lookup::roundedSaw (0.0), -1.0, tolerance);
}

TEST (ModulationLookup, RoundingMatchesLround)
{
    const double values[] = {0.0,  0.49999999999999994, 0.5,   1.5,    2.5,     -0.5, -1.5,
                             -2.5, 7.4999,              7.5,   -7.5001, 127.999, -128.0, 1.0e9 + 0.5};
    for (double x : values)
        EXPECT_EQ (lookup::roundHalfAway (x), (double)std::lround (x)) << x;
}

// The masked ring must read exactly what a FractionalDelayLine of the same
// length reads, including its limits (under 1 sample, 1 to 2 samples where the
// newer neighbour is the line's oldest sample, beyond the end) and after the
// write position has wrapped many times; so must two rings read as a pair.
TEST (ModulationLookup, MaskedRingReadsLikeTheDelayLine)
{
    for (int size : {37, 64, 2416})
    {
        FractionalDelayLine lineA, lineB;
        lookup::MaskedDelayRing ringA, ringB;
        lineA.prepare (48000.0, size);
        lineB.prepare (48000.0, size);
        ringA.prepare (48000.0, size);
        ringB.prepare (48000.0, size);
        Uniform random;
        const double fixed[] = {-3.0, 0.2, 1.0, 1.25, 1.999, 2.0, 2.5, size - 4.0, size - 3.5, size + 10.0};
        const auto expectPair = [&] (double dA, double dB, int n) {
            float a = 0.0f, b = 0.0f;
            lookup::readPair (ringA, ringB, dA, dB, a, b);
            ASSERT_EQ (a, lineA.readSamples (dA)) << size << " " << n << " " << dA;
            ASSERT_EQ (b, lineB.readSamples (dB)) << size << " " << n << " " << dB;
            lookup::readPairMilliseconds (ringA, ringB, dA * 0.01, dB * 0.01, a, b);
            ASSERT_EQ (a, lineA.readMilliseconds (dA * 0.01)) << size << " " << n;
            ASSERT_EQ (b, lineB.readMilliseconds (dB * 0.01)) << size << " " << n;
        };
        for (int n = 0; n < 20 * size; ++n)
        {
            for (int k = 0; k < 10; ++k)
            {
                const double d = fixed[k];
                ASSERT_EQ (ringA.readSamples (d), lineA.readSamples (d)) << size << " " << n << " " << d;
                expectPair (d, fixed[(n + k) % 10], n);
            }
            const double dA = random.next (0.0, size), dB = random.next (0.0, size);
            ASSERT_EQ (ringA.readSamples (dA), lineA.readSamples (dA)) << size << " " << n << " " << dA;
            ASSERT_EQ (ringA.readMilliseconds (dA * 0.01), lineA.readMilliseconds (dA * 0.01)) << size << " " << n;
            expectPair (dA, dB, n);
            const float x = (float)random.next (-1.0, 1.0), y = (float)random.next (-1.0, 1.0);
            ringA.write (x);
            lineA.write (x);
            ringB.write (y);
            lineB.write (y);
        }
        ringA.clear ();
        lineA.clear ();
        EXPECT_EQ (ringA.readSamples (3.5), 0.0f);
        EXPECT_EQ (ringA.readSamples (1.5), lineA.readSamples (1.5));
    }
    // An empty ring reads nothing, alone or in a pair.
    lookup::MaskedDelayRing empty, full;
    full.prepare (48000.0, 64);
    full.write (1.0f);
    empty.write (1.0f);
    EXPECT_EQ (empty.readSamples (2.0), 0.0f);
    float a = -1.0f, b = -1.0f;
    lookup::readPair (empty, full, 1.0, 1.0, a, b);
    EXPECT_EQ (a, 0.0f);
    EXPECT_EQ (b, 1.0f);
}

TEST (ModulationLookup, QuadratureSplitterMatchesTheHilbertFilter)
{
    HilbertTransformer reference;
    QuadratureSplitter splitter;
    Uniform random;
    for (int n = 0; n < 5000; ++n)
    {
        const float x = (float)random.next (-1.0, 1.0);
        const auto expected = reference.process (x);
        const auto got = splitter.process (x);
        ASSERT_EQ (got.re, expected.re) << n;
        ASSERT_EQ (got.im, expected.im) << n;
    }
    splitter.prepare ();
    reference.prepare ();
    const auto afterClear = splitter.process (0.5f);
    EXPECT_EQ (afterClear.im, reference.process (0.5f).im);
    EXPECT_EQ (afterClear.re, 0.0f);
}

TEST (ModulationLookup, KnobRecordSeesEveryChange)
{
    lookup::KnobRecord record;
    float knobs[16]{};
    EXPECT_TRUE (record.changed (knobs, 120.0f, 48000.0)); // nothing seen yet
    EXPECT_FALSE (record.changed (knobs, 120.0f, 48000.0));
    // Every one of knobs A..I, the extra input and the rate counts; knobs past I do not.
    for (int k = 0; k < lookup::KnobRecord::knobCount; ++k)
    {
        knobs[k] = 25.0f;
        EXPECT_TRUE (record.changed (knobs, 120.0f, 48000.0)) << k;
        EXPECT_FALSE (record.changed (knobs, 120.0f, 48000.0)) << k;
    }
    knobs[9] = 70.0f;
    EXPECT_FALSE (record.changed (knobs, 120.0f, 48000.0));
    EXPECT_TRUE (record.changed (knobs, 121.0f, 48000.0));
    EXPECT_TRUE (record.changed (knobs, 121.0f, 44100.0));
    knobs[0] = -0.0f; // another bit pattern than 25
    EXPECT_TRUE (record.changed (knobs, 121.0f, 44100.0));
    record.forget ();
    EXPECT_TRUE (record.changed (knobs, 121.0f, 44100.0));
    const float nan = std::numeric_limits<float>::quiet_NaN ();
    EXPECT_TRUE (record.changed (knobs, nan, 44100.0));
    EXPECT_FALSE (record.changed (knobs, nan, 44100.0)); // the same bits give the same result
}
