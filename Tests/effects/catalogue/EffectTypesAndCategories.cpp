/*
 * Pins the lookup tables of the effect catalogue to fixed values: names, categories, default
 * devices and macro values, tempo divisions and the engine row of each type. The lookups are
 * called with plain numbers and the tests share no state. Type 0 is the empty slot and 1 to 46 are
 * the effects. Many tests also try numbers just outside that range, where a lookup has to give an
 * empty or default answer.
 */
#include <gtest/gtest.h>

#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/catalogue/EffectTypeTable.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/catalogue/TempoSyncDivisions.h"

using namespace kelvo;

TEST (EffectTypesAndCategories, NamesAndDisplayNames)
{
    // The name list and the display names are separate texts and may differ: type 7 is "Rotary
    // Speaker" in the first and "Dual Rotary" in the second.
    const auto& names = instrumentEffectTypeNames ();
    ASSERT_EQ (names.size (), 47);
    EXPECT_EQ (names[0], "None");
    EXPECT_EQ (names[1], "Delay");
    EXPECT_EQ (names[7], "Rotary Speaker");
    EXPECT_EQ (names[36], "Codec / Digital Degradation");
    EXPECT_EQ (names[46], "Creative");
    EXPECT_EQ (effectTypeDisplayName (7), "Dual Rotary");
    EXPECT_EQ (effectTypeDisplayName (28), "Amp / Preamp");
    EXPECT_EQ (effectTypeDisplayName (47), "");
    EXPECT_EQ (effectTypeDisplayName (-1), "");
}

TEST (EffectTypesAndCategories, CategoriesPartitionTheTypes)
{
    EXPECT_EQ (effectCategoryName (0), "");
    EXPECT_EQ (effectCategoryName (47), "");
    EXPECT_EQ (effectCategoryName (22), "Spatial");
    EXPECT_EQ (effectCategoryName (44), "Spatial");
    EXPECT_EQ (effectCategoryName (24), "Modulation");

    // Order matters twice here: the categories are compared with the catalogue position by
    // position, and the vector comparison also needs the types of a category in exactly this
    // sequence.
    const std::pair<const char*, std::vector<int>> expected[] = {
        {"Time", {1, 2}},
        {"Modulation", {3, 4, 5, 6, 7, 8, 9, 19, 20, 21, 23, 24}},
        {"Spatial", {22, 44}},
        {"Pitch", {10, 25, 26, 45}},
        {"Tone / Drive", {12, 13, 27, 28, 29}},
        {"EQ", {14, 30, 31, 32, 33, 34}},
        {"Dynamics", {11, 15, 16}},
        {"Lo-Fi", {17, 35, 36, 37, 38}},
        {"Utility", {18, 39, 40, 41, 42, 43}},
        {"Creative", {46}},
    };
    const auto& order = effectCategories ();
    ASSERT_EQ (order.size (), 10);
    size_t total = 0;
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_EQ (order[(int)i], expected[i].first);
        EXPECT_EQ (effectTypesInCategory (expected[i].first), expected[i].second) << expected[i].first;
        total += expected[i].second.size ();
    }
    // The sizes add up as 2 + 12 + 2 + 4 + 5 + 6 + 3 + 5 + 6 + 1 = 46, one place for each type
    // except 0. A new type needs an entry above and a new total.
    EXPECT_EQ (total, 46u);
    // Category lookup is case-sensitive. The empty name must find nothing, although it is what
    // effectCategoryName returns for type 0.
    EXPECT_TRUE (effectTypesInCategory ("time").empty ());
    EXPECT_TRUE (effectTypesInCategory ("").empty ());
}

TEST (EffectTypesAndCategories, SyncableRatesDefaultDevicesAndSlotPrefix)
{
    // The range runs past both ends of the catalogue, so unknown types must report false as well.
    for (int t = -2; t < 50; ++t)
    {
        const bool syncable = t == 8 || t == 19 || t == 21 || t == 22 || t == 23 || t == 44;
        EXPECT_EQ (effectHasSyncableRate (t), syncable) << t;
    }
    const std::pair<int, int> devices[] = {{30, 2}, {31, 3}, {32, 4}, {33, 6}, {34, 7}, {35, 1}, {36, 3},
                                           {37, 6}, {38, 8}, {39, 4}, {40, 5}, {41, 6}, {42, 9}, {43, 10},
                                           {14, 0}, {17, 0}, {18, 0}, {1, 0},  {-1, 0}, {47, 0}};
    for (auto [type, device] : devices)
        EXPECT_EQ (defaultEffectDevice (type), device) << type;
    // Slots count from 0 in code but from 1 in the text, so slot 0 ends in 1 and slot 7 in 8.
    EXPECT_EQ (appendSlotNumber (0, "effectSlot"), "effectSlot1");
    EXPECT_EQ (appendSlotNumber (7, "effectSlot"), "effectSlot8");
}

TEST (DefaultMacroValues, OverridesOnTopOfFifty)
{
    for (int t : {-1, 0, 18, 30, 35, 36, 37, 38, 39, 40, 41, 42, 43, 46, 47})
        for (float v : defaultEffectMacroValues (t))
            EXPECT_EQ (v, 50.0f) << t;

    // The position is the macro letter counted from A, so the last value, 100, is macro P. The
    // delay normalisation treats a P of 99 or more as the current layout, so a fresh delay with
    // these defaults is not converted.
    const std::array<float, 16> delay{40, 50, 50, 0, 50, 0, 50, 0, 0, 0, 0, 50, 50, 50, 50, 100};
    EXPECT_EQ (defaultEffectMacroValues (1), delay);

    const auto phaser = defaultEffectMacroValues (3);
    EXPECT_EQ (phaser[3], 100.0f / 3.0f);
    const auto dynEq = defaultEffectMacroValues (31);
    EXPECT_EQ (dynEq[11], 0.0f);
    EXPECT_EQ (dynEq[12], 50.0f);
    EXPECT_EQ (defaultEffectMacroValues (25)[0], 66.667f);
    // These are the same six types that effectHasSyncableRate accepts. Each starts with macro E,
    // index 4, at 100.
    for (int t : {8, 19, 21, 22, 23, 44})
        EXPECT_EQ (defaultEffectMacroValues (t)[4], 100.0f) << t;
}

TEST (DefaultMacroValues, ParametricEqBandsOnLogScale)
{
    const auto eq = defaultEffectMacroValues (14);
    // The four values equal 100 x log (r) / log (1000) for r = 6, 30, 120 and 400, so equal knob
    // steps are equal ratios.
    EXPECT_FLOAT_EQ (eq[2], 25.938372f);
    EXPECT_FLOAT_EQ (eq[3], 49.237373f);
    EXPECT_FLOAT_EQ (eq[5], 69.30604f);
    EXPECT_FLOAT_EQ (eq[7], 86.73533f);
    // Rounding the default to a whole percent would move the band, so the fraction has to survive.
    EXPECT_NE (eq[2], std::round (eq[2]));
    EXPECT_EQ (eq[12], 0.0f);
    EXPECT_EQ (eq[14], 100.0f);
    EXPECT_EQ (eq[15], 0.0f);
}

TEST (TempoSyncDivisions, KnobToDivisionAndBack)
{
    // Divisions lie 10 percent apart starting at index 1, and a knob exactly halfway goes to the
    // even step: 15 is 1.5 steps, becomes 2 and gives index 3, while 25 is 2.5 steps, also becomes
    // 2 and gives index 3 again. Values outside 0 to 100 are limited first.
    const std::pair<float, int> cases[] = {{0, 1},  {5, 1},   {15, 3},   {25, 3},  {35, 5},  {70, 8},
                                           {75, 9}, {95, 11}, {100, 11}, {-20, 1}, {150, 11}};
    for (auto [v, idx] : cases)
        EXPECT_EQ (tempoSyncDivisionIndex (v), idx) << v;
    // Index 0, "Free", shares 0 percent with index 1, so it cannot be recovered from the knob.
    // That is why the round trip below starts at 1.
    EXPECT_EQ (tempoSyncDivisionPercent (0), 0.0f);
    EXPECT_EQ (tempoSyncDivisionPercent (1), 0.0f);
    EXPECT_EQ (tempoSyncDivisionPercent (8), 70.0f);
    EXPECT_EQ (tempoSyncDivisionPercent (11), 100.0f);
    EXPECT_EQ (tempoSyncDivisionPercent (12), 100.0f);
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ (tempoSyncDivisionIndex (tempoSyncDivisionPercent (i)), i);

    ASSERT_EQ (tempoSyncDivisionNames ().size (), 12);
    EXPECT_EQ (tempoSyncDivisionNames ()[0], "Free");
    EXPECT_EQ (tempoSyncDivisionNames ()[8], "1/4");
    EXPECT_EQ (tempoSyncDivisionNames ()[11], "1 bar");
    // Lengths are in quarter-note beats, so "1/4" is 1 and "1 bar" is 4.
    EXPECT_EQ (tempoSyncDivisionBeats[8], 1.0f);
    EXPECT_EQ (tempoSyncDivisionBeats[1], 1.0f / 6.0f);
    EXPECT_EQ (tempoSyncDivisionBeats[11], 4.0f);
}

TEST (EffectTypeTable, DeviceCountsAreTheLengthsOfTheMenus)
{
    // The row stores its device count apart from the menu, so adding a device name means changing
    // both.
    for (int type = 0; type < instrumentEffectTypeCount; ++type)
        EXPECT_EQ (effectTypeRow (type).deviceCount, effectDeviceNames (type).size ()) << "type " << type;
    EXPECT_EQ (effectDeviceNames (-1).size (), 0);
    EXPECT_EQ (effectDeviceNames (instrumentEffectTypeCount).size (), 0);
}

TEST (EffectTypeTable, AValueOutsideTheCatalogueReadsAsAnEmptySlot)
{
    for (const int type : {-1, instrumentEffectTypeCount, 1000})
    {
        const auto& row = effectTypeRow (type);
        EXPECT_EQ (row.type, InstrumentEffectType::None);
        EXPECT_EQ (row.engineChoice, EffectEngineChoice::none);
        EXPECT_EQ (row.group, EffectEngineGroup::none);
    }
}

// A family's types share its engine group and pick the engine by the family
// index; every group guards itself by the bit of one of its own types.
TEST (EffectTypeTable, FamiliesShareAGroupAndEveryGroupHasItsGuard)
{
    // Starts at 1 because the empty slot has no engine group.
    for (int type = 1; type < instrumentEffectTypeCount; ++type)
    {
        const auto& row = effectTypeRow (type);
        EXPECT_NE (row.group, EffectEngineGroup::none) << "type " << type;
        // Comparing two conditions tests both directions: a type in a shared family must choose by
        // family engine, and a type outside one must not.
        EXPECT_EQ (row.family != EffectEngineFamily::own, row.engineChoice == EffectEngineChoice::byFamilyEngine)
            << "type " << type;
        // A modeKnob of 0 means there is no such knob, so it must be nonzero exactly when the
        // engine is chosen by it.
        EXPECT_EQ (row.engineChoice == EffectEngineChoice::byModeKnob, row.modeKnob != 0) << "type " << type;
    }
    EXPECT_TRUE (isEqFamilyType (toInt (InstrumentEffectType::ToneStack)));
    EXPECT_TRUE (isLoFiFamilyType (toInt (InstrumentEffectType::DropoutDamage)));
    EXPECT_TRUE (isUtilityFamilyType (toInt (InstrumentEffectType::Metering)));
    EXPECT_FALSE (isEqFamilyType (toInt (InstrumentEffectType::Filter)));
    for (int g = 0; g < effectEngineGroupCount; ++g)
    {
        const auto group = static_cast<EffectEngineGroup> (g);
        EXPECT_EQ (effectTypeRow (toInt (effectEngineGroupGuard (group))).group, group) << "group " << g;
    }
}
