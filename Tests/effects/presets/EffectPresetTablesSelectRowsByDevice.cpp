/*
 * Tests what the preset table functions return for a Device number, in range or not. In the
 * per-Device tables the number picks one list of ten rows with mode -1, and a negative number
 * finds nothing. In the Delay, Reverb and pitch tables the rows carry their Device as mode, and a
 * negative number returns a joined list. A number past the last Device gives an empty list in both
 * kinds. The Doppler orbit rows are grouped by a path instead. Results belong to the caller, which
 * the last test proves by changing them and calling again.
 */
#include <gtest/gtest.h>

#include "PresetTestSupport.h"
#include "effects/presets/EffectFactoryPresetTables.h"

#include <algorithm>
#include <climits>

using namespace kelvo;
using namespace kelvo::presettest;

namespace
{
using TableFn = List (*) (int);

// What the tests need to know of one table. The field devices is a count, so the valid numbers run
// from 0 to devices - 1.
struct PerDeviceTable
{
    const char* name;
    TableFn fn;
    int devices;
};

// The tables that keep one list of ten rows per Device.
const PerDeviceTable perDeviceTables[] = {
    {"phaser", phaserFactoryPresets, 4},
    {"flanger", flangerFactoryPresets, 5},
    {"chorus", chorusFactoryPresets, 5},
    {"doubler", doublerFactoryPresets, 3},
    {"rotarySpeaker", rotarySpeakerFactoryPresets, 2},
    {"ringMod", ringModFactoryPresets, 1},
    {"tremolo", tremoloFactoryPresets, 4},
    {"vibrato", vibratoFactoryPresets, 4},
    {"frequencyShifter", frequencyShifterFactoryPresets, 2},
    {"scanner", scannerFactoryPresets, 1},
    {"phaseModulator", phaseModulatorFactoryPresets, 1},
    {"combModulator", combModulatorFactoryPresets, 2},
};

// The tables that keep the Device in every row, four Devices of ten rows.
const std::pair<const char*, TableFn> pitchTables[] = {
    {"pitchShift", pitchShiftFactoryPresets},
    {"pitchHarmony", pitchHarmonyFactoryPresets},
    {"octaver", octaverFactoryPresets},
    {"pitchCorrection", pitchCorrectionFactoryPresets},
};

// Counts instead of searching, because a joined list may hold one name several times.
int countName (const List& list, const char* name)
{
    return (int)std::count_if (list.begin (), list.end (), [name] (const auto& r) { return r.name == name; });
}
} // namespace

TEST (EffectPresetTables, PerDeviceTablesAnswerTheirDevicesOnly)
{
    for (const auto& t : perDeviceTables)
    {
        SCOPED_TRACE (t.name);
        // t.devices is the first number past the end, for example 4 for the phaser. INT_MAX would
        // expose arithmetic on the number before the range check.
        for (const int d : {-1000, -1, t.devices, t.devices + 1, INT_MAX})
            EXPECT_TRUE (t.fn (d).empty ()) << d;
        for (int d = 0; d < t.devices; ++d)
        {
            const auto rows = t.fn (d);
            ASSERT_EQ (rows.size (), 10u) << d;
            // The row does not record which Device it belongs to; only the caller's argument
            // tells.
            for (const auto& row : rows)
                EXPECT_EQ (row.mode, -1) << row.name;
            // A list never holds a name twice.
            auto names = namesOf (rows);
            // adjacent_find compares neighbours only, so equal names must first be brought
            // together.
            std::sort (names.begin (), names.end ());
            EXPECT_EQ (std::adjacent_find (names.begin (), names.end ()), names.end ()) << d;
        }
    }
}

TEST (EffectPresetTables, AFirstCallWithAnInvalidDeviceStillBuildsEveryList)
{
    // The invalid Device must stay first in each pair: that call may be the one that builds the
    // lists, and the valid call after it shows that they are all there.
    EXPECT_TRUE (combModulatorFactoryPresets (7).empty ());
    EXPECT_EQ (namesOf (combModulatorFactoryPresets (1)).front (), "Sub");
    EXPECT_TRUE (vibratoFactoryPresets (-5).empty ());
    EXPECT_EQ (namesOf (vibratoFactoryPresets (2)).front (), "Gentle");
}

TEST (EffectPresetTables, DelayLeavesOutItsGranularDeviceWhenAskedForAll)
{
    const auto all = delayFactoryPresets (-1);
    ASSERT_EQ (all.size (), 70u);
    EXPECT_EQ (all.front ().name, "Clean Eighth");
    EXPECT_EQ (all.back ().name, "Pitch Spiral");
    // Rows lie in Device order, ten to a Device, so the index divided by ten is the mode: 9 gives
    // 0, 10 gives 1 and 69 gives 6.
    for (size_t i = 0; i < all.size (); ++i)
        EXPECT_EQ (all[i].mode, (int)i / 10) << i;
    EXPECT_EQ (countName (all, "Slap"), 2);
    // A name alone does not identify a Delay row: index 5 belongs to Device 0 and index 50 is the
    // first row of Device 5.
    EXPECT_EQ (all[5].name, "Slap");
    EXPECT_EQ (all[50].name, "Slap");
    // -1 is not a special value; the lowest int reaches the same seventy rows.
    EXPECT_EQ (delayFactoryPresets (INT_MIN).size (), 70u);

    const auto granular = delayFactoryPresets (7);
    ASSERT_EQ (granular.size (), 10u);
    EXPECT_EQ (granular.front ().name, "Soft Grains");
    EXPECT_EQ (granular.back ().name, "Granular Chaos");
    for (const auto& row : granular)
        EXPECT_EQ (row.mode, 7);

    for (const int d : {8, 9, INT_MAX})
        EXPECT_TRUE (delayFactoryPresets (d).empty ()) << d;
}

TEST (EffectPresetTables, ReverbAnswersANegativeDeviceWithAllRows)
{
    for (const int d : {-1, -2, INT_MIN})
    {
        const auto all = reverbFactoryPresets (d);
        // Unlike the Delay list, this one leaves no Device out: eight times ten rows, so the last
        // mode is 7.
        ASSERT_EQ (all.size (), 80u);
        EXPECT_EQ (all.front ().name, "Small Room");
        EXPECT_EQ (all.back ().name, "Huge");
        EXPECT_EQ (all.back ().mode, 7);
        for (size_t i = 0; i < all.size (); ++i)
            EXPECT_EQ (all[i].mode, (int)i / 10);
        EXPECT_EQ (countName (all, "Wide"), 6);
        EXPECT_EQ (countName (all, "Dark"), 6);
    }
    const auto shimmer = reverbFactoryPresets (3);
    ASSERT_EQ (shimmer.size (), 10u);
    EXPECT_EQ (shimmer.front ().name, "Subtle");
    EXPECT_EQ (shimmer.back ().name, "Maximum");
    for (const auto& row : shimmer)
        EXPECT_EQ (row.mode, 3);
    EXPECT_TRUE (reverbFactoryPresets (8).empty ());

    // The two functions must agree in all three cases: the joined list for negatives, ten rows for
    // 0 to 7 and nothing from 8 on.
    for (const int d : {-1000, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, INT_MAX})
        EXPECT_EQ (reverbFactoryPresetsForDevice (d), reverbFactoryPresets (d)) << d;
}

TEST (EffectPresetTables, DefaultDelayRowIsRowZeroSyncedOnAnEighth)
{
    for (int d = 0; d <= 7; ++d)
    {
        SCOPED_TRACE (d);
        const auto plain = delayFactoryPresets (d);
        const auto withDefault = defaultDelayEffectPresets (d);
        ASSERT_EQ (withDefault.size (), 10u);
        EXPECT_EQ (withDefault[0].name, "Default");
        EXPECT_EQ (withDefault[0].mode, d);

        // The two pairs go after the row's own pairs, E before A, and replace nothing. Completion
        // lets the later of a repeated key win, so they override an earlier E or A.
        auto expected = plain[0].values;
        expected.push_back ({"E", 100.0f});
        // Division 5 ("1/8") of twelve: (5 - 1) / 10 of the knob.
        expected.push_back ({"A", 40.0f});
        EXPECT_EQ (withDefault[0].values, expected);
        for (size_t i = 1; i < 10; ++i)
            EXPECT_EQ (withDefault[i], plain[i]);
    }
    // Each call extends a fresh copy.
    EXPECT_EQ (defaultDelayEffectPresets (1)[0].values.size (), 11u);
    // Nine pairs of the table row and two added ones make 11. A second call that extended the
    // stored row instead of a copy would give 13.
    EXPECT_EQ (defaultDelayEffectPresets (1)[0].values.size (), 11u);
    EXPECT_EQ (at (defaultDelayEffectPresets (0)[0], "A"), 40.0f);

    // There is no first row to rename here, so the empty list has to pass through without an
    // access to element 0.
    for (const int d : {8, INT_MAX})
        EXPECT_TRUE (defaultDelayEffectPresets (d).empty ()) << d;
    // A negative Device reaches the whole Delay list; only its first row changes.
    const auto all = defaultDelayEffectPresets (-1000);
    ASSERT_EQ (all.size (), 70u);
    EXPECT_EQ (all[0].name, "Default");
    // Index 10 is the first row of Device 1 and keeps its name, so the change goes by position in
    // the list and not by Device.
    EXPECT_EQ (all[10].name, "Tape Slap");
}

TEST (EffectPresetTables, PitchTablesFilterByTheDeviceInEachRow)
{
    // Read as firstRows[t][d], with t in the order of pitchTables; the two arrays must be
    // reordered together.
    const char* firstRows[4][4] = {
        {"Fifth Up", "Fifth Up", "Fifth Up", "Fifth Up"},
        {"Third Up", "C Major Third", "C Major Above", "C Major Up"},
        {"Sub", "Sub", "Sine Sub", "Sub"},
        {"Chromatic", "Chromatic", "Chromatic", "Chromatic"},
    };
    for (int t = 0; t < 4; ++t)
    {
        const auto& [name, fn] = pitchTables[t];
        SCOPED_TRACE (name);
        for (const int d : {-1, -2, INT_MIN})
        {
            const auto all = fn (d);
            ASSERT_EQ (all.size (), 40u);
            for (size_t i = 0; i < all.size (); ++i)
                EXPECT_EQ (all[i].mode, (int)i / 10);
        }
        for (int d = 0; d < 4; ++d)
        {
            const auto rows = fn (d);
            ASSERT_EQ (rows.size (), 10u);
            EXPECT_EQ (rows.front ().name, firstRows[t][d]);
            // The first names can be equal in all four Devices, as with "Fifth Up", so only the
            // modes prove that the right ten rows were picked.
            for (const auto& row : rows)
                EXPECT_EQ (row.mode, d);
        }
        for (const int d : {4, 99, INT_MAX})
            EXPECT_TRUE (fn (d).empty ()) << d;
    }
}

TEST (EffectPresetTables, DopplerOrbitRowsGroupByThePathTheirKnobFSelects)
{
    const int expectedCounts[] = {0, 1, 2, 1, 1, 1, 2, 2, 0}; // paths -1 .. 7
    // Path p is read at index p + 1: path -1 uses entry 0 and path 6 uses entry 7, which is 2. The
    // counts add up to 10, the size of the whole table.
    for (int p = -1; p <= 7; ++p)
        EXPECT_EQ ((int)dopplerOrbitFactoryPresetsForPath (p).size (), expectedCounts[p + 1]) << p;
    EXPECT_TRUE (dopplerOrbitFactoryPresetsForPath (INT_MIN).empty ());

    EXPECT_EQ (namesOf (dopplerOrbitFactoryPresetsForPath (1)),
               (std::vector<std::string>{"Orbit Classic", "Orbit Reverse"}));
    EXPECT_EQ (dopplerOrbitFactoryPresetsForPath (5).front ().name, "Random Organic");
    EXPECT_EQ (namesOf (dopplerOrbitFactoryPresetsForPath (6)),
               (std::vector<std::string>{"Extreme Warp", "Extreme Flyby"}));

    const auto all = dopplerOrbitFactoryPresets ();
    ASSERT_EQ (all.size (), 10u);
    ASSERT_EQ (pannerFactoryPresets ().size (), 10u);
    for (const auto& row : all)
        EXPECT_EQ (row.mode, -1);
}

TEST (EffectPresetTables, ChangingAResultLeavesLaterResultsAlone)
{
    // Each entry binds its argument, so the loop below can repeat a call without knowing which
    // table it reaches.
    std::vector<std::pair<const char*, std::function<List ()>>> calls;
    for (const auto& t : perDeviceTables)
        calls.emplace_back (t.name, [fn = t.fn] { return fn (0); });
    // The capture makes a named copy of the function pointer, since C++17 does not let a lambda
    // capture a structured binding directly.
    for (const auto& [name, fn] : pitchTables)
        calls.emplace_back (name, [fn = fn] { return fn (-1); });
    calls.emplace_back ("delay", [] { return delayFactoryPresets (-1); });
    calls.emplace_back ("delay 0", [] { return delayFactoryPresets (0); });
    calls.emplace_back ("defaultDelay", [] { return defaultDelayEffectPresets (0); });
    calls.emplace_back ("reverb", [] { return reverbFactoryPresets (-1); });
    calls.emplace_back ("reverbForDevice", [] { return reverbFactoryPresetsForDevice (2); });
    calls.emplace_back ("doppler", [] { return dopplerOrbitFactoryPresets (); });
    calls.emplace_back ("dopplerPath", [] { return dopplerOrbitFactoryPresetsForPath (1); });
    calls.emplace_back ("panner", [] { return pannerFactoryPresets (); });

    for (const auto& [name, fn] : calls)
    {
        SCOPED_TRACE (name);
        auto first = fn ();
        const auto untouched = first;
        // first[0] and pop_back need at least one row.
        ASSERT_FALSE (first.empty ());
        // The changes cover the name, the values, the mode and the length of the list, so storage
        // shared with the table at any of these levels would show in the next call.
        first[0].name = "changed";
        first[0].values.clear ();
        first[0].mode = 42;
        first.pop_back ();
        EXPECT_EQ (fn (), untouched);
    }
}
