/*
 * Pins which factory presets each effect type offers, in what order, and how the curated lists are
 * drawn from them. Expected lists are built straight from the preset tables and compared whole
 * with what the lookup by type returns, so a moved, missing or repeated row fails. The curated
 * tests then look at completed rows, which carry a full set of keys and a Device number. Adding
 * presets to a table means updating the pinned counts here as well.
 */
#include <gtest/gtest.h>

#include "PresetTestSupport.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetLookup.h"

#include <initializer_list>

using namespace kelvo;
using namespace kelvo::presettest;

namespace
{
// Appends the lists in the order given and keeps duplicates, so comparing with the result also
// checks row order.
List joined (std::initializer_list<List> lists)
{
    List all;
    for (const auto& list : lists)
        all.insert (all.end (), list.begin (), list.end ());
    return all;
}

// The lookup's side of the family comparison: the rows of each type, one type after another.
List defaultsOfTypes (std::initializer_list<int> types)
{
    List all;
    for (const int type : types)
    {
        const auto list = effectFactoryPresetsForType (type);
        all.insert (all.end (), list.begin (), list.end ());
    }
    return all;
}
} // namespace

TEST (DefaultPresetLists, EveryTypeHasItsPinnedNumberOfPresets)
{
    // Index: effect type 1..46.
    const size_t counts[] = {
        70, 80, 10, 10, 10, 10, 10, 10, 10, 40, // 1 Delay .. 10 Pitch Shift
        50, 50, 60, 20, 50, 50, 10, 40, 10, 10, // 11 Compressor .. 20 Frequency Shifter
        10, 10, 10, 10, 40, 40, 40, 40, 30, 10, // 21 Scanner .. 30 Graphic EQ
        10, 20, 10, 10, 20, 30, 20, 20, 10, 10, // 31 Dynamic EQ .. 40 Stereo / Mono
        30, 0,  0,  10, 40, 60,                 // 41 Phase / Polarity .. 46 Creative
    };
    size_t total = 0;
    for (int type = 1; type <= 46; ++type)
    {
        const auto size = effectFactoryPresetsForType (type).size ();
        // Types count from 1 and the array from 0, so type 11 reads counts[10], which is 50.
        EXPECT_EQ (size, counts[type - 1]) << type;
        total += size;
    }
    // The five lines of the table add up to 260 + 350 + 240 + 160 + 140. A count edited together
    // with its preset list still has to be carried into this total.
    EXPECT_EQ (total, 1150u);
    EXPECT_TRUE (effectFactoryPresetsForType (42).empty ());
    EXPECT_TRUE (effectFactoryPresetsForType (43).empty ());
    // The loop above reads only the factory lists, so the curated lists of the two empty types are
    // checked here.
    EXPECT_TRUE (curatedEffectPresetsForType (42).empty ());
    EXPECT_TRUE (curatedEffectPresetsForType (43).empty ());
}

TEST (DefaultPresetLists, TypesOfOneTableAskItForAllTheirRows)
{
    using T = InstrumentEffectType;
    // An argument of -1 asks a table for the rows of all its Devices; 0 and up picks one.
    const std::pair<T, List> expected[] = {
        {T::Compressor, compressorFactoryPresets (-1)}, {T::Distortion, distortionFactoryPresets (-1)},
        {T::Filter, filterFactoryPresets (-1)},         {T::NoiseGate, noiseGateFactoryPresets (-1)},
        {T::Limiter, limiterFactoryPresets (-1)},       {T::Saturation, saturationFactoryPresets (-1)},
        {T::AmpPreamp, ampFactoryPresets (-1)},         {T::Exciter, exciterFactoryPresets (-1)},
        {T::Creative, creativeFactoryPresets (-1)},
    };
    for (const auto& [type, list] : expected)
        EXPECT_EQ (effectFactoryPresetsForType (toInt (type)), list) << toInt (type);
    // Drive rows come with their Device; the Compressor's carry none.
    EXPECT_EQ (effectFactoryPresetsForType (12).back ().mode, 4);
    EXPECT_EQ (effectFactoryPresetsForType (11).back ().mode, -1);
}

// The family types, taken in type order, run their engines in engine order,
// so together they hand out each family table exactly once.
TEST (DefaultPresetLists, FamilyTypesTogetherOfferTheirWholeTable)
{
    // The types must be listed in ascending order, because the rows are compared in sequence: 20 +
    // 10 + 10 + 20 + 10 + 10 gives the 80 EQ rows.
    EXPECT_EQ (defaultsOfTypes ({14, 30, 31, 32, 33, 34}), eqFactoryPresets (-1));
    EXPECT_EQ (defaultsOfTypes ({17, 35, 36, 37, 38}), loFiFactoryPresets (-1));
    EXPECT_EQ (defaultsOfTypes ({18, 39, 40, 41}), utilityFactoryPresets (-1));

    // Engine numbers run through the whole family and don't restart for each type: type 32 begins
    // at engine 4.
    EXPECT_EQ (effectFactoryPresetsForType (14), joined ({eqFactoryPresets (0), eqFactoryPresets (1)}));
    EXPECT_EQ (effectFactoryPresetsForType (32), joined ({eqFactoryPresets (4), eqFactoryPresets (5)}));
    EXPECT_EQ (effectFactoryPresetsForType (36),
               joined ({loFiFactoryPresets (3), loFiFactoryPresets (4), loFiFactoryPresets (5)}));
    EXPECT_EQ (effectFactoryPresetsForType (18), joined ({utilityFactoryPresets (0), utilityFactoryPresets (1),
                                                          utilityFactoryPresets (2), utilityFactoryPresets (3)}));
    const auto polarity = effectFactoryPresetsForType (41);
    // front and back are undefined on an empty list, so a wrong size has to end the test here.
    ASSERT_EQ (polarity.size (), 30u);
    EXPECT_EQ (polarity.front ().name, "Normal");
    EXPECT_EQ (polarity.back ().name, "Opposed Four Stage");
    EXPECT_EQ (effectFactoryPresetsForType (17), loFiFactoryPresets (0));
}

TEST (CuratedPresetLists, CompressorOffersItsFirstDeviceCompleted)
{
    const auto curated = curatedEffectPresetsForType (11);
    const auto first = compressorFactoryPresets (0);
    ASSERT_EQ (curated.size (), 10u);
    // Both sizes are asserted because the loop below indexes first with curated's range.
    ASSERT_EQ (first.size (), 10u);
    EXPECT_EQ (effectFactoryPresetsForType (11).size (), 50u);
    for (size_t i = 0; i < curated.size (); ++i)
    {
        // The expected row goes through the same completion, so this line pins which row was taken
        // and in what order. The lines below pin what completion must produce.
        EXPECT_EQ (curated[i], normalizeEffectFactoryPreset (11, first[i]));
        EXPECT_EQ (curated[i].name, first[i].name);
        // Completion fills in Device 0, although the table's rows carry no Device.
        EXPECT_EQ (curated[i].mode, 0);
        // Mix and sixteen letters make 17 keys, the same number the family rows are checked for
        // below.
        EXPECT_EQ (keysOf (curated[i]), splitKeys ("Mix A B C D E F G H I J K L M N O P"));
    }
    // "Gentle" keeps its own knobs: the first Device needs no conversion.
    EXPECT_EQ (at (curated[0], "Mix"), 100.0f);
    EXPECT_EQ (at (curated[0], "A"), 22.0f);
    EXPECT_EQ (at (curated[0], "E"), 55.0f);
    EXPECT_EQ (at (curated[0], "F"), 0.0f);
}

TEST (CuratedPresetLists, FamilyRowsKeepTheEngineTheySelect)
{
    // Completing a family row keeps its family-wide engine as the Device.
    for (const int type : {31, 36, 41})
        for (const auto& row : curatedEffectPresetsForType (type))
        {
            // A mode of -1 would mean that the row had lost its engine.
            EXPECT_GE (row.mode, 0) << type << " " << row.name;
            EXPECT_EQ (keysOf (row).size (), 17u);
        }
    const auto codec = curatedEffectPresetsForType (36);
    ASSERT_EQ (codec.size (), 30u);
    // Type 36 takes engines 3, 4 and 5 of its family, so its first row says 3, not 0, and its last
    // says 5.
    EXPECT_EQ (codec[0].mode, 3);
    EXPECT_EQ (codec[29].mode, 5);
    const auto drive = curatedEffectPresetsForType (28);
    ASSERT_EQ (drive.size (), 40u);
    // Index 39 is the last of the 40 rows and belongs to the fourth Device, counted from 0.
    EXPECT_EQ (drive[39].mode, 3);
}
