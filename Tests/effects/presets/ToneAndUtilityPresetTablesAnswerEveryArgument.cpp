/*
 * Calls twelve preset lookup functions with valid, negative and too large Device numbers and
 * checks which rows come back. One table describes each function by its Device count and its kind,
 * and two tests loop over it: one for the answer to an argument, one for the independence of
 * returned lists. The full list from an argument of -1 is the reference; a single Device must
 * equal its block of ten rows in that list. The tests between them pin names, modes and knob
 * values of chosen tables, so a wrong block that is consistent with itself still fails.
 */
#include <gtest/gtest.h>

#include "PresetTestSupport.h"
#include "effects/presets/EffectFactoryPresetTables.h"

#include <climits>

using namespace kelvo;
using namespace kelvo::presettest;

namespace
{
using TableFn = List (*) (int);

// The kind decides two expectations: the mode stored in a row, and the answer to a Device number
// past the end.
enum class Kind
{
    deviceInRow, // rows carry their Device; past the last Device: nothing
    sliced,      // rows carry -1; past the last Device: the last Device
    stamped,     // sliced, and handed out with the Device of their block
};

// deviceCount drives the expected size, the loop over Devices and the first argument past the end,
// so it must change together with the table it describes.
struct TableCase
{
    const char* label;
    TableFn fn;
    int deviceCount;
    Kind kind;
};

const TableCase tableCases[] = {
    {"compressor", compressorFactoryPresets, 5, Kind::sliced},
    {"noise gate", noiseGateFactoryPresets, 5, Kind::deviceInRow},
    {"limiter", limiterFactoryPresets, 5, Kind::deviceInRow},
    {"distortion", distortionFactoryPresets, 5, Kind::stamped},
    {"saturation", saturationFactoryPresets, 4, Kind::stamped},
    {"amp", ampFactoryPresets, 4, Kind::stamped},
    {"exciter", exciterFactoryPresets, 3, Kind::stamped},
    {"filter", filterFactoryPresets, 6, Kind::deviceInRow},
    {"eq", eqFactoryPresets, 8, Kind::deviceInRow},
    {"lo-fi", loFiFactoryPresets, 10, Kind::deviceInRow},
    {"utility", utilityFactoryPresets, 9, Kind::deviceInRow},
    {"creative", creativeFactoryPresets, 6, Kind::deviceInRow},
};

// Device 3 gives rows 30 to 39. The caller must have checked the size of the list first, since the
// iterators are not bounded here.
List block (const List& all, int device)
{
    return List (all.begin () + device * 10, all.begin () + device * 10 + 10);
}
} // namespace

TEST (ToneAndUtilityPresetTables, EveryArgumentGetsTheRowsItsTableKindPromises)
{
    for (const auto& t : tableCases)
    {
        SCOPED_TRACE (t.label);
        const auto all = t.fn (-1);
        // This must be an assertion that stops the test: the block comparisons below index by
        // deviceCount and would run off a shorter list.
        ASSERT_EQ (all.size (), (size_t)t.deviceCount * 10);
        for (const int negative : {-2, -7, -1000, INT_MIN})
            EXPECT_EQ (t.fn (negative), all) << negative;

        // Row 37 belongs to Device 3 because 37 / 10 is 3 in integer division. A sliced table has
        // -1 there instead.
        for (size_t i = 0; i < all.size (); ++i)
            EXPECT_EQ (all[i].mode, t.kind == Kind::sliced ? -1 : (int)(i / 10)) << all[i].name;

        for (int d = 0; d < t.deviceCount; ++d)
            EXPECT_EQ (t.fn (d), block (all, d)) << d;

        // The arguments start exactly one past the last Device, 5 for the compressor, to catch an
        // off-by-one bound. INT_MAX catches a bound computed as device * 10, which would overflow.
        for (const int beyond : {t.deviceCount, t.deviceCount + 1, 1000, INT_MAX})
        {
            if (t.kind == Kind::deviceInRow)
            {
                EXPECT_TRUE (t.fn (beyond).empty ()) << beyond;
            }
            else
            {
                EXPECT_EQ (t.fn (beyond), t.fn (t.deviceCount - 1)) << beyond;
            }
        }
    }
}

TEST (ToneAndUtilityPresetTables, CompressorClampsHighDevicesAndKeepsModeMinusOne)
{
    // The first row is called Gentle in both the first and the last block, so the name alone can't
    // tell them apart. Knob A does: 25 here, 22 in the first block.
    const auto last = compressorFactoryPresets (4);
    EXPECT_EQ (compressorFactoryPresets (5), last);
    EXPECT_EQ (compressorFactoryPresets (2147483647), last);
    ASSERT_EQ (last.size (), 10u);
    EXPECT_EQ (last.front ().name, "Gentle");
    EXPECT_EQ (at (last.front (), "A"), 25.0f);
    EXPECT_EQ (last.back ().name, "Heavy");

    const auto all = compressorFactoryPresets (-1000);
    ASSERT_EQ (all.size (), 50u);
    for (const auto& row : all)
        EXPECT_EQ (row.mode, -1) << row.name;
    EXPECT_EQ (all.front ().name, "Gentle");
    EXPECT_EQ (at (all.front (), "A"), 22.0f);
    EXPECT_EQ (at (all.front (), "F"), 0.0f);
    EXPECT_EQ (all.back ().name, "Heavy");
    EXPECT_EQ (at (all.back (), "A"), 82.0f);
    EXPECT_EQ (at (all.back (), "F"), 100.0f);
}

TEST (ToneAndUtilityPresetTables, GateAndLimiterHaveNothingPastTheirLastDevice)
{
    EXPECT_TRUE (noiseGateFactoryPresets (5).empty ());
    EXPECT_TRUE (limiterFactoryPresets (5).empty ());
    const auto gate = noiseGateFactoryPresets (3);
    ASSERT_EQ (gate.size (), 10u);
    EXPECT_EQ (gate.front ().name, "Vocal");
    EXPECT_EQ (gate.back ().name, "Surgical");
    for (const auto& row : gate)
        EXPECT_EQ (row.mode, 3);
    EXPECT_EQ (limiterFactoryPresets (-2).size (), 50u);
}

TEST (ToneAndUtilityPresetTables, DriveRowsSelectTheirOwnDevice)
{
    const auto last = distortionFactoryPresets (4);
    const auto beyond = distortionFactoryPresets (9);
    EXPECT_EQ (beyond, last);
    for (const auto& row : beyond)
        EXPECT_EQ (row.mode, 4) << row.name;

    const auto all = distortionFactoryPresets (-7);
    ASSERT_EQ (all.size (), 50u);
    // Counts rows by mode. The two assertions in the loop keep the mode within 0 to 4 before it is
    // used as an index.
    int perMode[5] = {};
    for (const auto& row : all)
    {
        ASSERT_GE (row.mode, 0);
        ASSERT_LE (row.mode, 4);
        ++perMode[row.mode];
    }
    for (const int count : perMode)
        EXPECT_EQ (count, 10);
    EXPECT_EQ (all.front ().name, "Soft");
    EXPECT_EQ (all.back ().name, "Maximum");
    EXPECT_EQ (at (all.back (), "F"), 100.0f);

    // F carries the Device position in steps of 25, so Device 2 reads 50.
    for (const auto& row : distortionFactoryPresets (2))
    {
        EXPECT_EQ (row.mode, 2);
        EXPECT_EQ (at (row, "F"), 50.0f);
    }
    EXPECT_EQ (saturationFactoryPresets (4), saturationFactoryPresets (3));
    EXPECT_EQ (ampFactoryPresets (4), ampFactoryPresets (3));
    EXPECT_EQ (exciterFactoryPresets (3), exciterFactoryPresets (2));
    EXPECT_EQ (exciterFactoryPresets (3).front ().mode, 2);
}

TEST (ToneAndUtilityPresetTables, FamilyTablesAnswerByEngine)
{
    const auto minimumPhase = eqFactoryPresets (0);
    const auto linearPhase = eqFactoryPresets (1);
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ (linearPhase.size (), minimumPhase.size ());
    for (size_t i = 0; i < linearPhase.size (); ++i)
    {
        EXPECT_EQ (linearPhase[i].name, minimumPhase[i].name);
        EXPECT_EQ (linearPhase[i].values, minimumPhase[i].values);
        EXPECT_EQ (linearPhase[i].mode, 1);
        EXPECT_EQ (minimumPhase[i].mode, 0);
    }
    EXPECT_TRUE (eqFactoryPresets (8).empty ());
    EXPECT_EQ (eqFactoryPresets (3).front ().name, "Vocal Control");

    // The tuner and meter engines have no presets.
    for (int engine = 9; engine <= 12; ++engine)
        EXPECT_TRUE (utilityFactoryPresets (engine).empty ()) << engine;
    EXPECT_TRUE (loFiFactoryPresets (10).empty ());
}

TEST (ToneAndUtilityPresetTables, ReturnedListsAreCopies)
{
    for (const auto& t : tableCases)
    {
        SCOPED_TRACE (t.label);
        const auto before = t.fn (-1);
        // Changes a name, a value, a mode and the length of one returned list, then asks again. A
        // function that handed out shared storage would show at least one of these changes in the
        // fresh lists.
        auto changed = t.fn (0);
        changed[0].name = "Changed";
        changed[0].values.front ().second = 12.5f;
        changed[0].mode = 77;
        changed.pop_back ();
        EXPECT_EQ (t.fn (-1), before);
        EXPECT_EQ (t.fn (0), block (before, 0));
    }
}
