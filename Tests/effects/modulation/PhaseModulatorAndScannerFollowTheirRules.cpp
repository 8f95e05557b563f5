// The Phase Modulator, the Scanner and the sweeping Frequency Shifter run both
// channels in SSE2 lanes: the lane functions against the library and the
// scalar forms they replace, the paired quadrature filter against the single
// one, and each engine, sample by sample, against its rule worked out here
// with the scalar forms.
#include "effects/ToneEngineTestSupport.h"
#include "effects/modulation/FrequencyShifterEffectEngines.h"
#include "effects/modulation/ModulationLookup.h"
#include "effects/modulation/ModulationPairs.h"
#include "effects/modulation/PhaseModulatorEffectEngines.h"
#include "effects/modulation/ScannerEffectEngines.h"
#include "effects/modulation/VibratoEffectEngines.h"
#include "effects/primitives/FractionalDelayLine.h"
#include "effects/primitives/HilbertTransformer.h"
#include "effects/primitives/PhaseMath.h"
#include "effects/time/PolynomialSine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 6.283185307179586;

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

TEST (ModulationPairs, SineCosineAndTanhStayWithinAUnitOfTheLibrary)
{
    // Whole runs of angles, with the quadrant edges and the ends of the Phase
    // Modulator's range (depth 2 pi plus an offset of pi) among them.
    double worstSine = 0.0, worstCosine = 0.0, worstTanh = 0.0;
    for (int n = -40000; n <= 40000; ++n)
    {
        const double a = n * (3.0 * pi / 40000.0);
        const double b = n * (pi / 2.0) / 8000.0 + 1e-9 * n;
        __m128d s, c;
        modulationPairs::sineCosine (_mm_set_pd (b, a), s, c);
        worstSine = std::max ({worstSine, std::abs (modulationPairs::low (s) - std::sin (a)),
                               std::abs (modulationPairs::high (s) - std::sin (b))});
        worstCosine = std::max ({worstCosine, std::abs (modulationPairs::low (c) - std::cos (a)),
                                 std::abs (modulationPairs::high (c) - std::cos (b))});

        const double x = n * (25.0 / 40000.0), y = n * 1e-5;
        const __m128d t = modulationPairs::hyperbolicTangent (_mm_set_pd (y, x));
        worstTanh = std::max ({worstTanh, std::abs (modulationPairs::low (t) - std::tanh (x)),
                               std::abs (modulationPairs::high (t) - std::tanh (y))});
    }
    EXPECT_LT (worstSine, 4.5e-16);
    EXPECT_LT (worstCosine, 4.5e-16);
    EXPECT_LT (worstTanh, 4.5e-16);

    // Exact where the library is exact: no turn, a half turn's cosine, and tanh's ends.
    __m128d s, c;
    modulationPairs::sineCosine (_mm_set_pd (pi, 0.0), s, c);
    EXPECT_EQ (modulationPairs::low (s), 0.0);
    EXPECT_EQ (modulationPairs::low (c), 1.0);
    EXPECT_EQ (modulationPairs::high (c), -1.0);
    const __m128d t = modulationPairs::hyperbolicTangent (_mm_set_pd (-30.0, 0.0));
    EXPECT_EQ (modulationPairs::low (t), 0.0);
    EXPECT_EQ (modulationPairs::high (t), -1.0);
}

TEST (ModulationPairs, LaneSineIsThePolynomialSineBitForBit)
{
    for (int n = -30000; n <= 30000; ++n)
    {
        const double a = n * 0.00123, b = -a * 1.7 + 0.5;
        __m128d folded;
        const __m128d s = modulationPairs::sine (_mm_set_pd (b, a), folded);
        ASSERT_EQ (modulationPairs::low (s), polynomialSine (a)) << a;
        ASSERT_EQ (modulationPairs::high (s), polynomialSine (b)) << b;
        // The folded angle has the same sine and lies within a quarter turn.
        ASSERT_LE (std::abs (modulationPairs::low (folded)), pi / 2.0);
        ASSERT_NEAR (std::sin (modulationPairs::low (folded)), std::sin (a), 1e-12) << a;
    }
}

TEST (StereoQuadratureSplitter, EachLaneIsTheHilbertFilter)
{
    HilbertTransformer left, right;
    StereoQuadratureSplitter pair;
    const QuadratureTaps& taps = quadratureTaps ();
    Noise noise;
    for (int n = 0; n < 500; ++n)
    {
        const float l = noise.next (), r = n % 50 < 10 ? 0.0f : noise.next ();
        __m128 re, im;
        pair.process (_mm_setr_ps (l, r, 0.0f, 0.0f), taps, re, im);
        const auto expectedL = left.process (l);
        const auto expectedR = right.process (r);
        float reLanes[4], imLanes[4];
        _mm_storeu_ps (reLanes, re);
        _mm_storeu_ps (imLanes, im);
        ASSERT_TRUE (sameBits (reLanes[0], expectedL.re)) << n;
        ASSERT_TRUE (sameBits (reLanes[1], expectedR.re)) << n;
        ASSERT_EQ (imLanes[0], expectedL.im) << n; // equal; a zero may differ in sign
        ASSERT_EQ (imLanes[1], expectedR.im) << n;
    }
    pair.prepare ();
    __m128 re, im;
    pair.process (_mm_setr_ps (1.0f, 1.0f, 0.0f, 0.0f), taps, re, im);
    float imLanes[4];
    _mm_storeu_ps (imLanes, im);
    EXPECT_EQ (imLanes[0], 0.0f); // the history was cleared: only the newest input, on a zero tap
}

namespace
{
// The Phase Modulator's rule with the library's functions: the LFO wave at
// the advanced phase (the right one D half turns on), shaped by tanh(k v) /
// tanh(k), scaled to the depth and offset; the filter pair turned by it;
// trim and mix.
struct PhaseModulatorRule
{
    double phase = 0.0;
    HilbertTransformer left, right;

    void process (float& l, float& r, const EffectSlotSettings& s, float mixGain, float bpm)
    {
        const float a = std::clamp (s.macro ('A'), 0.0f, 100.0f) / 100.0f; // the rate knob in single precision
        const double hz = s.macro ('E') >= 50.0f ? syncedLfoRateHz (a, bpm) : 0.03 * std::pow (400.0, (double)a);
        phaseMath::advanceRadians (phase, hz * twoPi / rate);
        const int wave = lfoShapeIndex (s.macro ('C'));
        const double vL = phaseModulatorWaveValue (wave, phase);
        const double vR = phaseModulatorWaveValue (wave, phase + s.macro ('D') / 100.0 * pi);
        const double k = 0.35 + 2.65 * s.macro ('H') / 100.0;
        const double depth = twoPi * s.macro ('B') / 100.0;
        const double offset = twoPi * (s.macro ('G') / 100.0 - 0.5);
        const double angleL = std::tanh (vL * k) / std::tanh (k) * depth + offset;
        const double angleR = std::tanh (vR * k) / std::tanh (k) * depth + offset;
        const auto ql = left.process (l), qr = right.process (r);
        const double wetL = std::cos (angleL) * ql.re - std::sin (angleL) * ql.im;
        const double wetR = std::cos (angleR) * qr.re - std::sin (angleR) * qr.im;
        const double trim = 0.65 + 0.7 * s.macro ('I') / 100.0;
        const double m = std::clamp (mixGain, 0.0f, 1.0f);
        l = (float)(m * trim * wetL + (1.0 - m) * l);
        r = (float)(m * trim * wetR + (1.0 - m) * r);
    }
};
} // namespace

TEST (PhaseModulator, FollowsItsRuleForEveryWaveInRunsOfSamples)
{
    struct Case
    {
        const char* name;
        float a, b, c, d, e, g, h, i, mix;
    };
    // C picks the wave: 0 sine, 33 triangle, 67 soft square, 100 saw.
    const Case cases[] = {
        {"sine, full depth", 80.0f, 100.0f, 0.0f, 50.0f, 0.0f, 50.0f, 50.0f, 50.0f, 1.0f},
        {"triangle, hard shaping", 90.0f, 70.0f, 33.0f, 100.0f, 0.0f, 20.0f, 100.0f, 100.0f, 1.0f},
        {"soft square, at 50", 50.0f, 50.0f, 67.0f, 50.0f, 0.0f, 50.0f, 50.0f, 50.0f, 1.0f},
        {"saw, gentle shaping", 95.0f, 100.0f, 100.0f, 25.0f, 0.0f, 100.0f, 0.0f, 0.0f, 1.0f},
        {"soft square, synced, half mix", 60.0f, 90.0f, 67.0f, 0.0f, 100.0f, 0.0f, 70.0f, 30.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        const auto s = knobs ({{'A', c.a}, {'B', c.b}, {'C', c.c}, {'D', c.d}, {'E', c.e}, {'G', c.g}, {'H', c.h},
                               {'I', c.i}});
        auto engine = std::make_unique<PhaseModulatorEngine> ();
        engine->prepare (rate);
        PhaseModulatorRule rule;
        EffectProcessContext context;
        context.sampleRate = rate;
        context.bpm = 132.0f;
        Noise noise;
        float l[37], r[37], gains[37];
        double worst = 0.0, loudest = 0.0;
        for (int block = 0; block < 1300; ++block) // about a second, in runs of 37
        {
            for (int j = 0; j < 37; ++j)
            {
                l[j] = 0.5f * noise.next ();
                r[j] = 0.5f * noise.next ();
                gains[j] = c.mix;
            }
            float el[37], er[37];
            std::copy (l, l + 37, el);
            std::copy (r, r + 37, er);
            engine->processSegment (l, r, gains, 37, s, context);
            for (int j = 0; j < 37; ++j)
            {
                rule.process (el[j], er[j], s, c.mix, context.bpm);
                worst = std::max ({worst, (double)std::abs (l[j] - el[j]), (double)std::abs (r[j] - er[j])});
                loudest = std::max (loudest, (double)std::abs (el[j]));
            }
        }
        // The rule rounds its LFO value to float, as the engine does: a value one
        // float step apart moves the angle by well under 1e-6 radians.
        EXPECT_LT (worst, 2e-6) << c.name;
        EXPECT_GT (loudest, 0.1) << c.name;
        EXPECT_NEAR (engine->phase, rule.phase, 1e-12) << c.name;
    }
}

namespace
{
// The Scanner's rule on the plain delay line: the scan phase, the heads'
// positions from the polynomial sine, the shared tap read, and the mix.
struct ScannerRule
{
    double scanPhase = 0.0;
    FractionalDelayLine left, right;

    ScannerRule ()
    {
        const int size = std::max (64, 16 + (int)(0.08 * rate));
        left.prepare (rate, size);
        right.prepare (rate, size);
    }

    void process (float& l, float& r, const EffectSlotSettings& s, float mixGain, double hz)
    {
        const float dryL = l, dryR = r;
        phaseMath::advanceCycles (scanPhase, hz / rate);
        const double unit[] = {s.macro ('B') / 100.0, s.macro ('C') / 100.0, s.macro ('D') / 100.0,
                               s.macro ('G') / 100.0, s.macro ('H') / 100.0, s.macro ('I') / 100.0};
        const double centre = 4.0 + 18.0 * unit[1], spread = 0.8 + 14.0 * unit[2];
        const double headOffset = 0.08 + 0.42 * unit[3];
        const double posL = std::clamp (0.5 + 0.5 * unit[0] * polynomialSine (twoPi * scanPhase), 0.0, 0.999999999);
        const double posR = std::clamp (
            0.5 + 0.5 * unit[0] * polynomialSine (twoPi * phaseMath::fraction (scanPhase + 0.33 * unit[5])), 0.0,
            0.999999999);
        const float l1 = scannerTapRead (left, posL, centre, spread);
        const float l2 = scannerTapRead (left, phaseMath::fraction (posL + headOffset), centre, spread);
        const float r1 = scannerTapRead (right, posR, centre, spread);
        const float r2 = scannerTapRead (right, phaseMath::fraction (posR + headOffset), centre, spread);
        left.write (dryL);
        right.write (dryR);
        const float direct = (float)unit[4];
        const float m = std::clamp (mixGain, 0.0f, 1.0f);
        l = m * (((l1 + l2) * 0.5f + direct * dryL) / (direct + 1.0f)) + (1.0f - m) * dryL;
        r = m * (((r1 + r2) * 0.5f + direct * dryR) / (direct + 1.0f)) + (1.0f - m) * dryR;
    }
};
} // namespace

// The engine reads its heads in pairs from taps worked out once per run; it
// must give exactly what the shared tap read gives on the plain line, while
// the heads sweep every tap and wrap, and the centre and spread move.
TEST (ScannerEngine, PairedHeadsReadExactlyWhatTheSharedTapReadGives)
{
    struct Case
    {
        const char* name;
        float a, b, g, h, i;
    };
    const Case cases[] = {
        {"fast full sweep", 100.0f, 100.0f, 50.0f, 0.0f, 70.0f},
        {"slow, wide head offset", 40.0f, 80.0f, 100.0f, 50.0f, 0.0f},
        {"no depth", 70.0f, 0.0f, 0.0f, 100.0f, 100.0f},
    };
    for (const auto& c : cases)
    {
        auto engine = std::make_unique<ScannerEngine> ();
        engine->prepare (rate);
        auto rule = std::make_unique<ScannerRule> ();
        EffectProcessContext context;
        context.sampleRate = rate;
        Noise noise;
        auto s = knobs ({{'A', c.a}, {'B', c.b}, {'E', 0.0f}, {'G', c.g}, {'H', c.h}, {'I', c.i}});
        const double hz = 0.04 * std::pow (137.5, c.a / 100.0);
        int differing = 0;
        for (int block = 0; block < 1500; ++block)
        {
            // The centre and spread sweep their ranges, a new value every run.
            s.macro ('C') = (float)(block % 100);
            s.macro ('D') = (float)((block * 7) % 101);
            const int count = 1 + block % 64;
            float l[64], r[64], gains[64], el[64], er[64];
            for (int j = 0; j < count; ++j)
            {
                l[j] = el[j] = noise.next ();
                r[j] = er[j] = noise.next ();
                gains[j] = block % 3 == 0 ? 0.6f : 1.0f;
            }
            engine->processSegment (l, r, gains, count, s, context);
            for (int j = 0; j < count; ++j)
            {
                rule->process (el[j], er[j], s, gains[j], hz);
                differing += sameBits (l[j], el[j]) && sameBits (r[j], er[j]) ? 0 : 1;
            }
        }
        EXPECT_EQ (differing, 0) << c.name;
        EXPECT_NEAR (engine->scanPhase, rule->scanPhase, 1e-12) << c.name;
    }
}

namespace
{
// The endless-glide shifter's rule with its scalar forms, one channel at a
// time: each voice's sweep position, shift and fade, its oscillator turning
// that channel's quadrature pair, the faded sum normalised, and the mix.
struct SweepShifterRule
{
    HilbertTransformer left, right;
    double position[3]{0.0, 0.3333333333, 0.6666666667};
    double phaseLeft[3]{0.0, 0.0, 0.0};
    double phaseRight[3]{0.0, 1.2, 2.4};

    void process (float& l, float& r, const EffectSlotSettings& s, float mixGain)
    {
        const auto knob = [&s] (char letter) { return std::clamp ((double)s.macro (letter), 0.0, 100.0); };
        const double base = frequencyShiftHz (s);
        const double range = 50.0 + 3500.0 * knob ('H') * 0.01;
        const double sign = s.macro ('G') >= 50.0f ? 1.0 : -1.0;
        const double increment = (0.02 + 0.85 * knob ('I') * 0.01) * sign / rate;
        const auto ql = left.process (l), qr = right.process (r);
        double sumL = 0.0, sumR = 0.0, weights = 0.0;
        for (int v = 0; v < 3; ++v)
        {
            phaseMath::advanceCycles (position[v], increment);
            const double u = sign > 0.0 ? position[v] : 1.0 - position[v];
            const double f = (u - 0.5) * 2.0 * range + base;
            const double w = 0.5 - 0.5 * modulationLookup::cosine (twoPi * position[v]);
            double sL, cL, sR, cR;
            modulationLookup::sineCosine (phaseLeft[v], sL, cL);
            modulationLookup::sineCosine (phaseRight[v], sR, cR);
            sumL += ((float)cL * ql.re - (float)sL * ql.im) * w;
            sumR += ((float)cR * qr.re - (float)sR * qr.im) * w;
            weights += w;
            phaseMath::advanceRadians (phaseLeft[v], f * twoPi / rate);
            phaseMath::advanceRadians (phaseRight[v], f * (1.0 + 0.012 * (v - 1)) * twoPi / rate);
        }
        if (weights > 1e-6)
        {
            sumL /= weights;
            sumR /= weights;
        }
        const float m = std::clamp (mixGain, 0.0f, 1.0f);
        l = m * (float)sumL + (1.0f - m) * l;
        r = m * (float)sumR + (1.0f - m) * r;
    }
};
} // namespace

// The sweep engine turns both channels in lanes and moves their oscillators
// together; it must give exactly what the scalar rule gives, for shifts up and
// down, wide and narrow sweeps, and knobs moving between runs.
TEST (SweepShifterEngine, PairedChannelsGiveExactlyTheScalarRule)
{
    struct Case
    {
        const char* name;
        float a, g, h, i;
    };
    const Case cases[] = {
        {"rising, wide, fast", 90.0f, 100.0f, 100.0f, 100.0f},
        {"falling, narrow", 20.0f, 0.0f, 0.0f, 40.0f},
        {"no base shift", 50.0f, 60.0f, 70.0f, 10.0f},
    };
    for (const auto& c : cases)
    {
        auto engine = std::make_unique<SweepShifterEngine> ();
        engine->prepare ();
        SweepShifterRule rule;
        Noise noise;
        auto s = knobs ({{'A', c.a}, {'G', c.g}, {'H', c.h}, {'I', c.i}});
        int differing = 0;
        for (int n = 0; n < 60000; ++n)
        {
            if (n % 500 == 0)
                s.macro ('B') = (float)((n / 500 * 37) % 101); // the fine shift moves
            const float gain = n % 3000 < 1000 ? 0.7f : 1.0f;
            float l = noise.next (), r = noise.next ();
            float el = l, er = r;
            engine->process (l, r, s, gain, rate);
            rule.process (el, er, s, gain);
            differing += sameBits (l, el) && sameBits (r, er) ? 0 : 1;
        }
        EXPECT_EQ (differing, 0) << c.name;
        for (int v = 0; v < 3; ++v)
        {
            EXPECT_EQ (engine->phaseLeft[v], rule.phaseLeft[v]) << c.name << v;
            EXPECT_EQ (engine->phaseRight[v], rule.phaseRight[v]) << c.name << v;
        }
    }
}
