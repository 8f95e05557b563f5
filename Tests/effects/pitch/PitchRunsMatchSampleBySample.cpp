/*
 * Checks that the pitch effect engines give bit-identical output whether audio arrives in runs or
 * one sample at a time. A shared template prepares two instances of an engine group, feeds both
 * the same noise, settings, note and mix gain, and compares them after each run. Both instances
 * keep their state through all 600 runs, so a difference that starts inside one run can still
 * surface in a later one.
 */
#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"

#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/pitch/OctaverEngines.h"
#include "effects/pitch/PitchHarmonyEffectEngines.h"
#include "effects/pitch/PitchShiftEffectEngines.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace kelvo;
using kelvo::test::contextAt;
using kelvo::test::knobsOf;
using kelvo::test::TestNoise;

namespace
{
constexpr double rate = 48000.0;

// Knob values for block b: every knob moves, through both ends of its range
// (so voices switch off and on) and through the values between.
EffectSlotSettings movingKnobs (uint32_t type, int device, int b)
{
    auto s = knobsOf (type, {});
    s.device = device;
    for (int k = 0; k < 9; ++k)
    {
        // The multipliers 3 to 11 share no factor with 13, so each knob visits all 13 steps in 13
        // consecutive blocks, and the 7 * k offset sets the knobs apart at the start. Step 5 gives
        // 42.5 and step 11 gives 93.5; steps 0 and 12 give the exact ends.
        const int step = (b * (3 + k) + 7 * k) % 13; // 0 .. 12
        s.macros[(size_t)k] = step == 0 ? 0.0f : (step == 12 ? 100.0f : 8.5f * (float)step);
    }
    return s;
}

// Played notes for block b: the note changes now and then, sometimes to none.
float noteFor (int b)
{
    static const float notes[] = {220.0f, 220.0f, 261.63f, 329.63f, 0.0f, 392.0f, 392.0f, 146.83f};
    // Each note is held for three runs, so the list repeats after 24.
    return notes[(b / 3) % 8];
}

struct RunCase
{
    const char* name;
    uint32_t type;
    int device;
};

template <typename Group>
void expectRunsMatchSamples (const RunCase& c)
{
    // Two copies fed the same: one a run at a time, one sample at a time.
    auto runs = std::make_unique<Group> ();
    auto samples = std::make_unique<Group> ();
    runs->prepare (rate);
    samples->prepare (rate);
    TestNoise noise;
    // Run lengths up to the slot's 64, with single samples among them.
    static const int lengths[] = {64, 1, 17, 64, 3, 1, 1, 40, 64, 29, 2, 63};
    std::vector<float> runL (64), runR (64), gains (64);
    int mismatches = 0;
    long total = 0;
    for (int b = 0; b < 600; ++b)
    {
        const int n = lengths[b % 12];
        // Knobs hold for four runs and change only between runs, since one settings object serves
        // a whole run in both paths.
        const auto s = movingKnobs (c.type, c.device, b / 4);
        const auto context = contextAt (rate, 120.0f, noteFor (b));
        for (int j = 0; j < n; ++j)
        {
            // Quiet stretches and loud ones; the mix gain ramps as the slot's does.
            const float level = (b / 20) % 3 == 0 ? 0.05f : 0.8f;
            runL[(size_t)j] = level * noise.next ();
            runR[(size_t)j] = level * noise.next ();
            // total carries the ramp over run boundaries: it climbs from 0.25 to 0.9985 over 500
            // samples, then drops back.
            gains[(size_t)j] = 0.25f + 0.75f * (float)((total + j) % 500) / 500.0f;
        }
        // Copied before processSegment, which writes its output over runL and runR.
        std::vector<float> oneL (runL.begin (), runL.begin () + n), oneR (runR.begin (), runR.begin () + n);
        runs->processSegment (c.device, runL.data (), runR.data (), gains.data (), n, s, context);
        for (int j = 0; j < n; ++j)
            samples->process (c.device, oneL[(size_t)j], oneR[(size_t)j], s, gains[(size_t)j], context);
        // Comparing bytes is stricter than ==: 0.0f and -0.0f count as different, while two NaNs
        // with the same bits match.
        for (int j = 0; j < n; ++j)
            if (std::memcmp (&runL[(size_t)j], &oneL[(size_t)j], sizeof (float)) != 0 ||
                std::memcmp (&runR[(size_t)j], &oneR[(size_t)j], sizeof (float)) != 0)
            {
                // Only the first difference is printed, because state carried forward could make
                // many later samples differ as well; the rest are just counted.
                if (mismatches++ == 0)
                    ADD_FAILURE () << c.name << ": sample " << total + j << " differs: " << runL[(size_t)j] << " / "
                                   << oneL[(size_t)j] << ", " << runR[(size_t)j] << " / " << oneR[(size_t)j];
            }
        total += n;
    }
    EXPECT_EQ (mismatches, 0) << c.name << " over " << total << " samples";
}
} // namespace

TEST (PitchRunsMatchSampleBySample, EveryDeviceWithARunOfItsOwn)
{
    const auto shift = (uint32_t)InstrumentEffectType::PitchShift;
    const auto octaver = (uint32_t)InstrumentEffectType::Octaver;
    const auto harmony = (uint32_t)InstrumentEffectType::PitchHarmony;
    const RunCase shiftCases[] = {{"Pitch Shift granular", shift, 0},
                                  {"Pitch Shift phase vocoder", shift, 1},
                                  {"Pitch Shift varispeed", shift, 2},
                                  {"Pitch Shift formant preserving", shift, 3}};
    // Each call builds new groups, so no case inherits state from the one before.
    for (const auto& c : shiftCases)
        expectRunsMatchSamples<PitchShiftEffectEngines> (c);
    const RunCase octaverCases[] = {{"Octaver dividers", octaver, 0},
                                    {"Octaver polyphonic", octaver, 1},
                                    {"Octaver synth", octaver, 2},
                                    {"Octaver vintage tracker", octaver, 3}};
    for (const auto& c : octaverCases)
        expectRunsMatchSamples<OctaverEngines> (c);
    const RunCase harmonyCases[] = {{"Pitch Harmony classic", harmony, 0},
                                    {"Pitch Harmony diatonic", harmony, 1},
                                    {"Pitch Harmony chord aware", harmony, 2},
                                    {"Pitch Harmony adaptive", harmony, 3}};
    for (const auto& c : harmonyCases)
        expectRunsMatchSamples<PitchHarmonyEffectEngines> (c);
}
