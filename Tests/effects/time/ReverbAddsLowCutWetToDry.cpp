#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"
#include "effects/slot/EffectSlotEngine.h"
#include "effects/time/ReverbEffectEngines.h"

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

using namespace kelvo;
using kelvo::test::contextAt;
using kelvo::test::knobsOf;
using kelvo::test::TestNoise;

namespace
{
constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586;

struct StereoRun
{
    std::vector<float> left, right;
};

// Runs noise (different on each channel) through a fresh slot.
StereoRun runSlot (const EffectSlotSettings& settings, int samples)
{
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (rate);
    TestNoise noiseL, noiseR;
    noiseR.state = 0x1234567u;
    StereoRun out;
    for (int n = 0; n < samples; ++n)
    {
        float l = noiseL.next () * 0.5f, r = noiseR.next () * 0.5f;
        slot->processSample (settings, l, r, rate, 120.0f, 0.0f, nullptr);
        out.left.push_back (l);
        out.right.push_back (r);
    }
    return out;
}

EffectSlotSettings reverbKnobs (int device, float g, float h)
{
    auto s = knobsOf (
        2, {{'A', 63.0f}, {'B', 41.0f}, {'C', 27.0f}, {'D', 12.0f}, {'E', 80.0f}, {'G', g}, {'H', h}, {'I', 30.0f}});
    s.device = device;
    return s;
}

void expectBitIdentical (const StereoRun& a, const StereoRun& b)
{
    ASSERT_EQ (a.left.size (), b.left.size ());
    for (size_t n = 0; n < a.left.size (); ++n)
    {
        ASSERT_EQ (a.left[n], b.left[n]) << "sample " << n;
        ASSERT_EQ (a.right[n], b.right[n]) << "sample " << n;
    }
}
} // namespace

TEST (ReverbAddsLowCutWetToDry, DevicesWithoutAnEngineSoundLikeHallWithCharacter50AndMotion35)
{
    const int samples = 9600;
    const auto hall = runSlot (reverbKnobs (0, 50.0f, 35.0f), samples);
    for (int device : {1, 5, 6, 7, 9})
    {
        SCOPED_TRACE (device);
        // As block processing hands it over (normalised) and as a raw record.
        expectBitIdentical (runSlot (normalizeEffectSlotSettings (reverbKnobs (device, 10.0f, 80.0f)), samples), hall);
        expectBitIdentical (runSlot (reverbKnobs (device, 10.0f, 80.0f), samples), hall);
    }
}

TEST (ReverbAddsLowCutWetToDry, CloudSoundsLikeShimmerWithCharacter50AndMotion35)
{
    const int samples = 9600;
    const auto shimmer = runSlot (reverbKnobs (3, 50.0f, 35.0f), samples);
    expectBitIdentical (runSlot (normalizeEffectSlotSettings (reverbKnobs (4, 90.0f, 5.0f)), samples), shimmer);
    // Character and Motion do move the Shimmer, so the comparison above can fail.
    const auto other = runSlot (reverbKnobs (3, 90.0f, 5.0f), samples);
    EXPECT_NE (other.left, shimmer.left);
}

TEST (ReverbAddsLowCutWetToDry, WidthZeroLeavesTheSideSignalOfTheDryUntouched)
{
    for (int device : {0, 2, 3})
    {
        SCOPED_TRACE (device);
        auto s = reverbKnobs (device, 70.0f, 60.0f);
        s.macro ('E') = 0.0f;
        s.tempoSync = 0;

        auto slot = std::make_unique<EffectSlotEngine> ();
        slot->prepare (rate);
        TestNoise noiseL, noiseR;
        noiseR.state = 0xabcdefu;
        double worst = 0.0;
        for (int n = 0; n < 24000; ++n)
        {
            const float inL = noiseL.next () * 0.5f, inR = noiseR.next () * 0.5f;
            float l = inL, r = inR;
            slot->processSample (s, l, r, rate, 120.0f, 0.0f, nullptr);
            worst = std::max (worst, std::abs ((double)(l - r) - (double)(inL - inR)));
        }
        EXPECT_LT (worst, 1e-6);
    }
}

TEST (ReverbAddsLowCutWetToDry, DryStaysAtFullLevelAndTheMixScalesOnlyTheWet)
{
    for (int device : {0, 2, 3})
    {
        SCOPED_TRACE (device);
        ReverbEffectEngines full, half;
        full.prepare (rate);
        half.prepare (rate);
        const auto s = reverbKnobs (device, 50.0f, 35.0f);
        const auto context = contextAt (rate);
        TestNoise noise;
        double worst = 0.0, wetEnergy = 0.0;
        for (int n = 0; n < 12000; ++n)
        {
            const float x = n < 2000 ? noise.next () : 0.0f;
            const float y = 0.3f * x;
            float fl = x, fr = y, hl = x, hr = y;
            full.process (device, fl, fr, s, 1.0f, context);
            half.process (device, hl, hr, s, 0.5f, context);
            worst = std::max (worst, std::abs ((double)(hl - x) - 0.5 * (double)(fl - x)));
            worst = std::max (worst, std::abs ((double)(hr - y) - 0.5 * (double)(fr - y)));
            wetEnergy += (double)(fl - x) * (double)(fl - x);
        }
        EXPECT_LT (worst, 1e-6);
        EXPECT_GT (wetEnergy, 1.0); // there is a reverberation to scale
    }
}

namespace
{
// Steady-state gain of the low cut for a sine at `frequency`.
double lowCutGain (double cutoff, double frequency)
{
    ReverbLowCutFilter filter;
    filter.sampleRate = rate;
    double peak = 0.0;
    const int samples = (int)rate * 2;
    for (int n = 0; n < samples; ++n)
    {
        float l = (float)std::sin (twoPi * frequency * n / rate), r = l;
        filter.process (l, r, (float)cutoff);
        if (n > samples / 2)
            peak = std::max (peak, (double)std::abs (l));
    }
    return peak;
}
} // namespace

TEST (ReverbAddsLowCutWetToDry, LowCutIsFourCascadedOnePoleHighPasses)
{
    // Each stage is y = a (y' + x - x') with a = 1 / (2 pi fc / rate + 1):
    // H(z) = a (1 - 1/z) / (1 - a/z), raised to the fourth power.
    for (double cutoff : {20.0, 600.0})
        for (double ratio : {0.125, 1.0, 20.0})
        {
            const double frequency = cutoff * ratio;
            SCOPED_TRACE (frequency);
            const double a = 1.0 / (twoPi * cutoff / rate + 1.0);
            const std::complex<double> z = std::polar (1.0, twoPi * frequency / rate);
            const double stage = std::abs (a * (1.0 - 1.0 / z) / (1.0 - a / z));
            const double expectedDb = 80.0 * std::log10 (stage);
            EXPECT_NEAR (20.0 * std::log10 (lowCutGain (cutoff, frequency)), expectedDb, 0.1);
        }
    // 24 dB per octave: three octaves below the cutoff is far down.
    EXPECT_LT (lowCutGain (600.0, 75.0), std::pow (10.0, -60.0 / 20.0));
}

TEST (ReverbAddsLowCutWetToDry, LowCutAboveTheTopFrequencyActsAtThatLimit)
{
    ReverbLowCutFilter a, b;
    a.sampleRate = b.sampleRate = rate;
    TestNoise noise;
    for (int n = 0; n < 4800; ++n)
    {
        const float x = noise.next ();
        float al = x, ar = x, bl = x, br = x;
        a.process (al, ar, 30000.0f);
        b.process (bl, br, (float)(0.45 * rate));
        ASSERT_EQ (al, bl);
    }
}

TEST (ReverbAddsLowCutWetToDry, HallRetunesOnlyOnAChangeAboveTheThreshold)
{
    HallEngine hall;
    hall.prepare (rate);
    auto s = knobsOf (2, {{'A', 50.0f}, {'B', 0.0f}});
    float l = 0.1f, r = 0.1f;
    hall.process (l, r, s, 1.0f);
    EXPECT_EQ (hall.lastSize, 50.0f);
    // B = 0 is a 0.1 s decay whose comb gains are computed for 0.2 s.
    EXPECT_FLOAT_EQ (hall.lastDecay, 0.1f);
    for (int k = 0; k < HallEngine::combCount; ++k)
        EXPECT_NEAR (hall.combGain[(size_t)k], std::pow (0.001, hall.targetLength[(size_t)k] / (0.2 * rate)), 1e-6);
    // After prepare the combs start at their target lengths instead of gliding.
    EXPECT_EQ (hall.smoothedLength[0], (double)hall.targetLength[0]);

    s.macro ('A') = 50.00009f;
    hall.process (l, r, s, 1.0f);
    EXPECT_EQ (hall.lastSize, 50.0f);
    s.macro ('A') = 60.0f;
    hall.process (l, r, s, 1.0f);
    EXPECT_EQ (hall.lastSize, 60.0f);
    // A later size change glides the lengths instead of jumping.
    EXPECT_LT (hall.smoothedLength[0], (double)hall.targetLength[0]);
}

TEST (ReverbAddsLowCutWetToDry, HallPredelaySpansTheWholeBufferLessOneSample)
{
    // With D = 100 an impulse reaches the combs 0.1 s - 1 sample later; the
    // shortest comb then adds its first echo after its own length.
    HallEngine hall;
    hall.prepare (rate);
    auto s = knobsOf (2, {{'A', 0.0f}, {'D', 100.0f}, {'E', 100.0f}});
    int first = -1;
    for (int n = 0; n < 12000 && first < 0; ++n)
    {
        float l = n == 0 ? 1.0f : 0.0f, r = l;
        hall.process (l, r, s, 1.0f);
        if (std::abs (l) > 1e-4f || std::abs (r) > 1e-4f)
            first = n;
    }
    const int predelay = (int)(0.1 * rate) - 1;
    const int shortestComb = (int)(rate * 0.0297 * 0.55f);
    EXPECT_NEAR (first, predelay + shortestComb, 3);
}

namespace
{
// Energy of the Shimmer's tail 5..10 s and 50..55 s after a 2 s noise burst.
std::pair<double, double> shimmerTailEnergy (float size, float character)
{
    auto shimmer = std::make_unique<ShimmerEngine> ();
    const double tailRate = 44100.0;
    shimmer->prepare (tailRate);
    auto s = knobsOf (2, {{'A', size}, {'B', 100.0f}, {'C', 0.0f}, {'E', 100.0f}, {'G', character}, {'H', 0.0f}}, 0.0f);
    TestNoise noise;
    double early = 0.0, late = 0.0;
    for (int n = 0; n < (int)(55 * tailRate); ++n)
    {
        float l = n < (int)(2 * tailRate) ? noise.next () : 0.0f, r = l;
        shimmer->process (l, r, s, 1.0f, tailRate);
        const double e = (double)l * l + (double)r * r;
        if (n >= (int)(5 * tailRate) && n < (int)(10 * tailRate))
            early += e;
        else if (n >= (int)(50 * tailRate))
            late += e;
    }
    return {early, late};
}
} // namespace

TEST (ReverbAddsLowCutWetToDry, ShimmerLoopDecaysAtTheLongestDecayAndFullShimmer)
{
    // The smallest size has the shortest lines and the highest loop gains.
    for (float character : {60.0f, 100.0f})
    {
        SCOPED_TRACE (character);
        const auto [early, late] = shimmerTailEnergy (0.0f, character);
        EXPECT_GT (early, 1.0);
        EXPECT_LT (late, early);
    }
}

TEST (ReverbAddsLowCutWetToDry, ShimmerLineGainLimitOnlyActsWithShimmer)
{
    EXPECT_EQ (shimmerLineGainLimit (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (shimmerLineGainLimit (0.72f), 1.0f - shimmerPitchCoupling * 0.18f * 0.72f);
    EXPECT_LT (shimmerLineGainLimit (0.72f), 1.0f);
}

// The Shimmer's line LFOs rotate their sines on between exact values: over
// minutes, in runs of every length and across a rate change, each stays on
// the sine of its own phase.
TEST (ReverbAddsLowCutWetToDry, ShimmerLfoSinesStayOnTheirPhasesForMinutes)
{
    auto shimmer = std::make_unique<ShimmerEngine> ();
    const double rates[] = {8000.0, 44100.0};
    shimmer->prepare (rates[0]);
    const auto s = knobsOf (2, {{'H', 100.0f}}, 0.0f);
    const int runs[] = {1, 64, 31, 200, 7, 33};
    std::vector<float> l (256, 0.0f), r (256, 0.0f);
    double worst = 0.0;
    long done = 0;
    for (int k = 0; done < (long)(150 * rates[0]); ++k)
    {
        const double runRate = done < (long)(120 * rates[0]) ? rates[0] : rates[1];
        const int count = runs[k % (int)std::size (runs)];
        shimmer->processRun (l.data (), r.data (), count, s, 1.0f, runRate);
        for (int n = 0; n < ShimmerEngine::lineCount; ++n)
        {
            worst = std::max (worst, std::abs (shimmer->lfoSine[(size_t)n] - std::sin (shimmer->lfoPhase[(size_t)n])));
            worst = std::max (worst, std::abs (shimmer->lfoCosine[(size_t)n] - std::cos (shimmer->lfoPhase[(size_t)n])));
        }
        done += count;
    }
    EXPECT_LT (worst, 1e-13);
    // The phases moved: the check saw sines across the turn.
    EXPECT_GT (shimmer->lfoPhase[0], 0.0);
}
