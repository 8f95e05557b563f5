// Properties every engine of the catalogue keeps inside a slot, over each type
// with each of its devices and knob-selected modes: full-scale noise at
// 48 kHz (a minute of it on request) at the knob corners stays finite and bounded and changes the
// signal (the tuner and the meters pass it bit-exact), processing allocates
// nothing across falling asleep and waking, a mix turned to 0 gives back the dry
// input exactly once the gain has decayed, and every type falls asleep after
// exactly its tail of quiet input.
#include "EffectCatalogueCases.h"
#include "EffectTestSignals.h"
#include "effects/slot/EffectSlotEngine.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
constexpr double rate = 48000.0;

// Seconds of noise per case. The 1024 cases at a full minute each take about
// twenty CPU minutes, so CI runs 6 s per case; KELVO_CATALOGUE_NOISE_SECONDS=60
// runs the full minute.
int noiseSeconds ()
{
    if (const char* text = std::getenv ("KELVO_CATALOGUE_NOISE_SECONDS"))
        if (const int seconds = std::atoi (text); seconds > 0)
            return seconds;
    return 6;
}

// Types that pass their input through untouched by design.
bool isPassThroughAnalyser (int type)
{
    return type == toInt (InstrumentEffectType::Tuner) || type == toInt (InstrumentEffectType::Metering);
}

enum Corner
{
    allZero,
    allHundred,
    allFifty,
    seededRandom,
    cornerCount
};

const char* cornerName (int corner)
{
    static const char* names[] = {"AllZero", "AllHundred", "AllFifty", "Random"};
    return names[corner];
}

EffectSlotSettings settingsFor (const CatalogueCase& c, int corner, float mix = 100.0f)
{
    EffectSlotSettings s;
    s.type = (uint32_t)c.type;
    s.device = c.device;
    s.mix = mix;
    TestNoise random;
    random.state = 0x2545f491u * (uint32_t)(c.type * 64 + c.device + 1);
    for (float& knob : s.macros)
    {
        switch (corner)
        {
        case allZero: knob = 0.0f; break;
        case allHundred: knob = 100.0f; break;
        case allFifty: knob = 50.0f; break;
        default: knob = 50.0f + 50.0f * random.next (); break;
        }
    }
    if (c.modeKnob != 0)
        s.macro (c.modeKnob) = c.modeValue;
    s.tempoSync = s.macro ('E') >= 50.0f ? 1 : 0;
    return s;
}

// The tail rule: the Delay rings for 6 s and the Reverb for 8 s; the short
// modulated delay lines of the Phaser, Flanger, Chorus, Doubler, Rotary Speaker
// and Comb Modulator for 0.5 s; the Pitch Shift and the Pitch Harmony for 1 s;
// every other type, an empty slot and a value outside the catalogue for 0.05 s.
double expectedTailSeconds (int type)
{
    using T = InstrumentEffectType;
    struct Tail
    {
        T types[6];
        double seconds;
    };
    // Unused entries of a line stay None, whose tail is the default anyway.
    constexpr Tail rule[] = {
        {{T::Delay}, 6.0},
        {{T::Reverb}, 8.0},
        {{T::Phaser, T::Flanger, T::Chorus, T::Doubler, T::RotarySpeaker, T::CombModulator}, 0.5},
        {{T::PitchShift, T::PitchHarmony}, 1.0},
    };
    for (const auto& tail : rule)
        for (const auto t : tail.types)
            if (t != T::None && toInt (t) == type)
                return tail.seconds;
    return 0.05;
}

struct Outcome
{
    bool finite = true;
    float peak = 0.0f;
    bool changed = false;
    long allocations = 0;
    bool sleptAfterTail = false;
    bool wokeOnSignal = false;
};

// Noise for the given time, then quiet input one sample past the tail, then
// noise again; everything inside one allocation counter.
Outcome renderNoiseSleepAndWake (const CatalogueCase& c, int corner, int seconds)
{
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (rate);
    const auto settings = settingsFor (c, corner);
    TestNoise noise;
    Outcome outcome;
    const auto tailSamples = (long)(expectedTailSeconds (c.type) * rate);

    AllocationCounter counter;
    auto process = [&] (float inL, float inR)
    {
        float l = inL, r = inR;
        slot->processSample (settings, l, r, rate, 120.0f, 220.0f, nullptr);
        if (!std::isfinite (l) || !std::isfinite (r))
            outcome.finite = false;
        outcome.peak = std::max (outcome.peak, std::max (std::abs (l), std::abs (r)));
        if (l != inL || r != inR)
            outcome.changed = true;
    };
    const long noiseSamples = (long)seconds * (long)rate;
    for (long n = 0; n < noiseSamples && outcome.finite; ++n)
        process (noise.next (), noise.next ());
    for (long n = 0; n <= tailSamples; ++n)
        process (0.0f, 0.0f);
    outcome.sleptAfterTail = slot->isAsleep ();
    for (int n = 0; n < 4800; ++n)
        process (noise.next (), noise.next ());
    outcome.wokeOnSignal = !slot->isAsleep ();
    outcome.allocations = counter.count ();
    return outcome;
}

std::vector<CatalogueCase> cases ()
{
    return everyCatalogueCase ();
}
} // namespace

class EffectCatalogueNoise : public ::testing::TestWithParam<std::tuple<CatalogueCase, int>>
{
};

INSTANTIATE_TEST_SUITE_P (Every, EffectCatalogueNoise,
                          ::testing::Combine (::testing::ValuesIn (cases ()), ::testing::Range (0, (int)cornerCount)),
                          [] (const auto& info)
                          { return std::get<0> (info.param).name + cornerName (std::get<1> (info.param)); });

TEST_P (EffectCatalogueNoise, NoiseStaysFiniteBoundedAllocationFreeAndSleepsAndWakes)
{
    const auto& [c, corner] = GetParam ();
    const auto outcome = renderNoiseSleepAndWake (c, corner, noiseSeconds ());
    EXPECT_TRUE (outcome.finite);
    // Full-scale noise in. The largest gain the catalogue defines is the Gain
    // Utility's +32 dB (24 + 2 + 6 dB), and a resonant filter at full resonance
    // rings to about +33 dB on noise; a loop that runs away passes 40 dB at once.
    EXPECT_LE (outcome.peak, 100.0f);
    EXPECT_EQ (outcome.allocations, 0);
    EXPECT_TRUE (outcome.sleptAfterTail);
    EXPECT_TRUE (outcome.wokeOnSignal);
    if (isPassThroughAnalyser (c.type))
        EXPECT_FALSE (outcome.changed) << "the analysers pass their input bit-exact";
    else if (corner == allFifty || corner == seededRandom)
        EXPECT_TRUE (outcome.changed) << "the engine left the noise untouched";
}

class EffectCatalogueMix : public ::testing::TestWithParam<CatalogueCase>
{
};

INSTANTIATE_TEST_SUITE_P (Every, EffectCatalogueMix, ::testing::ValuesIn (cases ()),
                          [] (const auto& info) { return info.param.name; });

// The slot's gain decays with a 20 ms time constant to the bypass threshold of
// 0.00001, ln(100000) x 20 ms = 230 ms; from then on the input passes untouched.
TEST_P (EffectCatalogueMix, MixTurnedToZeroGivesBackTheDryInputExactly)
{
    const auto& c = GetParam ();
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (rate);
    TestNoise noise;
    const auto wet = settingsFor (c, allFifty, 100.0f);
    const auto dry = settingsFor (c, allFifty, 0.0f);
    for (int n = 0; n < 9600; ++n)
    {
        float l = noise.next (), r = noise.next ();
        slot->processSample (wet, l, r, rate, 120.0f, 220.0f, nullptr);
    }
    const int decay = (int)std::ceil (std::log (100000.0) * 0.02 * rate) + 48;
    for (int n = 0; n < decay + 9600; ++n)
    {
        const float inL = noise.next (), inR = noise.next ();
        float l = inL, r = inR;
        slot->processSample (dry, l, r, rate, 120.0f, 220.0f, nullptr);
        if (n >= decay)
        {
            ASSERT_EQ (l, inL) << "sample " << n;
            ASSERT_EQ (r, inR) << "sample " << n;
        }
    }
}

class EffectCatalogueSleep : public ::testing::TestWithParam<int>
{
};

INSTANTIATE_TEST_SUITE_P (EveryType, EffectCatalogueSleep, ::testing::Range (1, instrumentEffectTypeCount),
                          [] (const auto& info) { return "Type" + std::to_string (info.param); });

// At 48 kHz a slot sleeps on the quiet call after int(tail x 48000) quiet calls:
// Delay 288000, Reverb 384000, the 0.5 s types 24000, the 1 s types 48000, the rest 2400.
TEST_P (EffectCatalogueSleep, FallsAsleepExactlyAfterItsTail)
{
    const int type = GetParam ();
    CatalogueCase c;
    c.type = type;
    const auto settings = settingsFor (c, allFifty);
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (rate);
    TestNoise noise;
    for (int n = 0; n < 4800; ++n)
    {
        float l = noise.next (), r = noise.next ();
        slot->processSample (settings, l, r, rate, 120.0f, 220.0f, nullptr);
    }
    const long tail = (long)(expectedTailSeconds (type) * rate);
    for (long n = 0; n < tail; ++n)
    {
        float l = 0.0f, r = 0.0f;
        slot->processSample (settings, l, r, rate, 120.0f, 220.0f, nullptr);
    }
    EXPECT_FALSE (slot->isAsleep ()) << "asleep before the tail ended";
    float l = 0.0f, r = 0.0f;
    slot->processSample (settings, l, r, rate, 120.0f, 220.0f, nullptr);
    EXPECT_TRUE (slot->isAsleep ());
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
    // A sample just above the threshold wakes it.
    l = 0.00002f;
    r = 0.0f;
    slot->processSample (settings, l, r, rate, 120.0f, 220.0f, nullptr);
    EXPECT_FALSE (slot->isAsleep ());
}

TEST (EffectCatalogueTails, EveryTypeHasTheTailOfTheRule)
{
    for (int type = 0; type <= instrumentEffectTypeCount; ++type)
        EXPECT_EQ (EffectSlotEngine::tailSeconds ((uint32_t)type), expectedTailSeconds (type)) << "type " << type;
    EXPECT_EQ (EffectSlotEngine::tailSeconds (1000u), 0.05);
    EXPECT_EQ (EffectSlotEngine::tailSeconds (0xffffffffu), 0.05);
}

// One slot walks through every engine of the catalogue in turn, as automation
// switching type and device while audio runs would, with every knob moving and
// a quiet stretch after every eighth engine long enough to put it to sleep;
// nothing inside processSample allocates, and the output stays finite.
TEST (EffectCatalogueSwitching, WalkingEveryEngineWithMovingKnobsNeverAllocates)
{
    const auto all = cases ();
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (rate);
    TestNoise noise;
    bool finite = true;
    int sleeps = 0;

    AllocationCounter counter;
    for (size_t i = 0; i < all.size (); ++i)
    {
        auto s = settingsFor (all[i], seededRandom);
        for (int n = 0; n < 2400; ++n)
        {
            for (size_t k = 0; k < s.macros.size (); ++k)
            {
                const int step = (n / 64 + (int)k * 7) % 64;
                s.macros[k] = (float)(step < 32 ? step : 64 - step) * (100.0f / 32.0f);
            }
            if (all[i].modeKnob != 0)
                s.macro (all[i].modeKnob) = all[i].modeValue;
            float l = noise.next (), r = noise.next ();
            slot->processSample (s, l, r, rate, 120.0f, 220.0f, nullptr);
            finite = finite && std::isfinite (l) && std::isfinite (r);
        }
        if (i % 8 == 7)
        {
            const long quiet = (long)(expectedTailSeconds (all[i].type) * rate) + 1;
            for (long n = 0; n < quiet; ++n)
            {
                float l = 0.0f, r = 0.0f;
                slot->processSample (s, l, r, rate, 120.0f, 220.0f, nullptr);
            }
            sleeps += slot->isAsleep () ? 1 : 0;
        }
    }
    EXPECT_EQ (counter.count (), 0);
    EXPECT_TRUE (finite);
    EXPECT_EQ (sleeps, (int)all.size () / 8);
}
