/*
 * Tests how an effect type number is turned into preset rows, and how a sparse row is completed
 * for its type. Two lookups return lists: effectFactoryPresetsForType passes on the rows as a
 * table holds them, and curatedEffectPresetsForType returns rows that are already completed.
 * normalizeEffectFactoryPreset takes a type and one row and returns a new row with Mix first, then
 * A to P, and a mode of 0 or more. Expected values come from the table functions, from
 * defaultEffectMacroValues or from short key and value texts that pairsOf parses, so numbers
 * written in such a text must follow a change to a default or a rule.
 */
#include <gtest/gtest.h>

#include "PresetTestSupport.h"
#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetLookup.h"

using namespace kelvo;
using namespace kelvo::presettest;

namespace
{
// Seventeen keys, one for each pair of a completed row. The loops below that stop at 16 count the
// same letters without Mix.
const char* const allKeys = "Mix A B C D E F G H I J K L M N O P";

// The default mode of -1 is that of a row which names no Device, as the rows of the per-Device
// tables do; completion settles such a row on Device 0 in the types tried here.
EffectFactoryPreset rowOf (const char* pairs, int mode = -1)
{
    return EffectFactoryPreset ("Row", pairsOf (pairs), mode);
}

// Completes the defaults of a type by hand: mix, then "A".."P".
EffectPresetValues defaultsOf (int type, float mix)
{
    // Mix takes index 0, so macro m ends at index m + 1. Completed rows are compared with this
    // list pair by pair, which makes the order part of the expectation.
    EffectPresetValues values{{"Mix", mix}};
    const auto macros = defaultEffectMacroValues (type);
    // The key is worked out from the index: m 0 gives "A", m 5 gives "F" and m 15 gives "P".
    for (int m = 0; m < 16; ++m)
        values.emplace_back (juce::String::charToString ((juce::juce_wchar) ('A' + m)), macros[(size_t)m]);
    return values;
}

} // namespace

TEST (EffectPresetLookup, TypesWithoutPresetsGiveEmptyLists)
{
    // An empty list is also a normal answer inside the range of types: 42 and 43 lie between types
    // that other tests complete, yet have no rows. The far values make sure that a number is
    // checked before it is used as an index.
    for (const int type : {-1000, -1, 0, 42, 43, 47, 1000})
    {
        EXPECT_TRUE (effectFactoryPresetsForType (type).empty ()) << type;
        EXPECT_TRUE (curatedEffectPresetsForType (type).empty ()) << type;
    }
}

TEST (EffectPresetLookup, DefaultListsAskTheirTablesForTheirDevices)
{
    using T = InstrumentEffectType;
    // With -1 a table joins the rows of several Devices, which works for tables whose rows carry
    // their Device. The others are asked for a single Device. For the Chorus that is Device 1, not
    // 0, so its default list is the Ensemble one.
    const std::pair<T, List> expected[] = {
        {T::Delay, delayFactoryPresets (-1)},
        {T::Reverb, reverbFactoryPresets (-1)},
        {T::Phaser, phaserFactoryPresets (0)},
        {T::Flanger, flangerFactoryPresets (0)},
        {T::Chorus, chorusFactoryPresets (1)},
        {T::Doubler, doublerFactoryPresets (0)},
        {T::RotarySpeaker, rotarySpeakerFactoryPresets (0)},
        {T::Tremolo, tremoloFactoryPresets (0)},
        {T::RingMod, ringModFactoryPresets (0)},
        {T::PitchShift, pitchShiftFactoryPresets (-1)},
        {T::Vibrato, vibratoFactoryPresets (0)},
        {T::FrequencyShifter, frequencyShifterFactoryPresets (0)},
        {T::Scanner, scannerFactoryPresets (0)},
        {T::DopplerOrbit, dopplerOrbitFactoryPresets ()},
        {T::PhaseModulator, phaseModulatorFactoryPresets (0)},
        {T::CombModulator, combModulatorFactoryPresets (0)},
        {T::PitchHarmony, pitchHarmonyFactoryPresets (-1)},
        {T::Octaver, octaverFactoryPresets (-1)},
        {T::Panner, pannerFactoryPresets ()},
        {T::PitchCorrection, pitchCorrectionFactoryPresets (-1)},
    };
    for (const auto& [type, list] : expected)
    {
        EXPECT_EQ (effectFactoryPresetsForType (toInt (type)), list) << toInt (type);
        // Keeps the comparison above from passing with two empty lists.
        EXPECT_FALSE (list.empty ());
    }
    // Seven Devices of ten rows; the Delay table leaves its eighth Device out of the joined list.
    EXPECT_EQ (effectFactoryPresetsForType (1).size (), 70u);
    EXPECT_EQ (effectFactoryPresetsForType (25).size (), 40u);
}

TEST (EffectPresetLookup, CuratedDelayRowsCompleteToTheCurrentLayout)
{
    // The four names are settings of one Device, not Devices of their own. The first row has D, H
    // and J at 0; Ping Pong raises D to 100, Multi Tap J and Pitch Shift H.
    const auto curated = curatedEffectPresetsForType (1);
    ASSERT_EQ (namesOf (curated), (std::vector<std::string>{"Delay", "Ping Pong", "Multi Tap", "Pitch Shift"}));
    EXPECT_EQ (curated[0].values,
               pairsOf ("Mix 30 A 40 B 35 C 35 D 0 E 100 F 0 G 50 H 0 I 0 J 0 K 0 L 50 M 50 N 50 O 50 P 100"));
    EXPECT_EQ (curated[2].values,
               pairsOf ("Mix 35 A 70 B 35 C 35 D 0 E 100 F 0 G 50 H 0 I 0 J 100 K 0 L 80 M 100 N 50 O 50 P 100"));
    EXPECT_EQ (at (curated[1], "D"), 100.0f);
    EXPECT_EQ (at (curated[3], "G"), 100.0f);
    EXPECT_EQ (at (curated[3], "H"), 100.0f);
    for (const auto& row : curated)
        EXPECT_EQ (row.mode, 0) << row.name;
}

TEST (EffectPresetLookup, CuratedReverbRowsAreNamedForTheirDevice)
{
    const auto curated = curatedEffectPresetsForType (2);
    // Three Devices of ten rows each. The assertion protects the indexing in the loop below.
    ASSERT_EQ (curated.size (), 30u);
    const std::pair<int, const char*> devices[] = {{0, "Hall"}, {2, "Spring"}, {3, "Shimmer"}};
    for (int block = 0; block < 3; ++block)
    {
        const auto& [device, deviceName] = devices[block];
        const auto table = reverbFactoryPresets (device);
        for (size_t i = 0; i < 10; ++i)
        {
            // Blocks of ten follow the order of the devices array: block 1 with i 4 reads index
            // 14, which must be the fifth Spring row.
            const auto& row = curated[(size_t)block * 10 + i];
            // Table names repeat between Reverb Devices ("Wide" stands six times among the eighty
            // rows), so the curated name carries the Device's name in front.
            EXPECT_EQ (row.name, juce::String (deviceName) + " / " + table[i].name);
            EXPECT_EQ (row.mode, device);
            EXPECT_EQ (row, normalizeEffectFactoryPreset (2, EffectFactoryPreset (row.name, table[i].values, device)));
        }
    }
    // The table rows keep their plain names.
    EXPECT_EQ (reverbFactoryPresets (2)[0].name, "Small");
}

TEST (EffectPresetLookup, OtherCuratedListsAreTheirDefaultListsCompleted)
{
    // Starts at 3 because the Delay (1) and the Reverb (2) have curated lists that differ from
    // their default lists. Types without presets pass with two empty lists.
    for (int type = 3; type <= 46; ++type)
    {
        // The Compressor offers its first Device only (checked with its table).
        if (type == toInt (InstrumentEffectType::Compressor))
            continue;
        SCOPED_TRACE (type);
        const auto defaults = effectFactoryPresetsForType (type);
        const auto curated = curatedEffectPresetsForType (type);
        ASSERT_EQ (curated.size (), defaults.size ());
        for (size_t i = 0; i < curated.size (); ++i)
            EXPECT_EQ (curated[i], normalizeEffectFactoryPreset (type, defaults[i]));
    }
    // The rows come from table Device 1 with mode -1, and completion settles them on Device 0,
    // which is why the mode is 0 here.
    const auto chorus = curatedEffectPresetsForType (5);
    ASSERT_EQ (chorus.size (), 10u);
    EXPECT_EQ (chorus[0].name, "Gentle Warble");
    EXPECT_EQ (chorus[0].mode, 0);
}

TEST (EffectPresetCompletion, EveryRowCompletesToSeventeenPairsAndIsStable)
{
    for (int type = -1; type <= 47; ++type)
    {
        SCOPED_TRACE (type);
        auto rows = effectFactoryPresetsForType (type);
        const auto curated = curatedEffectPresetsForType (type);
        // Curated rows are completed already, so adding them also runs completion on its own
        // output.
        rows.insert (rows.end (), curated.begin (), curated.end ());
        for (const auto& row : rows)
        {
            const auto once = normalizeEffectFactoryPreset (type, row);
            EXPECT_EQ (once.name, row.name);
            EXPECT_EQ (keysOf (once), splitKeys (allKeys)) << row.name;
            EXPECT_GE (once.mode, 0) << row.name;
            // Completion must be stable: a second pass may not move a value again, for example by
            // shifting a row to another layout twice.
            EXPECT_EQ (normalizeEffectFactoryPreset (type, once), once) << row.name;
        }
        // Checks the list as the lookup returns it, before this test completes anything.
        for (const auto& row : curated)
            EXPECT_EQ (keysOf (row), splitKeys (allKeys)) << row.name;
    }
}

TEST (EffectPresetCompletion, AnEmptyRowTakesTheTypeDefaults)
{
    // The Doubler's defaults pass the slot-settings normaliser unchanged.
    const auto doubler = normalizeEffectFactoryPreset (6, rowOf (""));
    EXPECT_EQ (doubler.values, defaultsOf (6, 50.0f));
    EXPECT_EQ (doubler.mode, 0);

    // Pitch types: no row sets Mix or F; they come from the defaults.
    const auto pitch = normalizeEffectFactoryPreset (10, pitchShiftFactoryPresets (2)[0]);
    EXPECT_EQ (at (pitch, "Mix"), 50.0f);
    EXPECT_EQ (at (pitch, "F"), defaultEffectMacroValues (10)[5]);
    EXPECT_EQ (at (pitch, "I"), defaultEffectMacroValues (10)[8]);
    EXPECT_EQ (pitch.mode, 2);
}

TEST (EffectPresetCompletion, EffectsThatAreNotABlendCompleteToFullMix)
{
    for (const int type : {15, 16, 18, 39, 40})
    {
        // The full mix is a default and not a forced value: an empty row gets 100, while a row
        // that sets Mix keeps its 35.
        EXPECT_EQ (at (normalizeEffectFactoryPreset (type, rowOf ("")), "Mix"), 100.0f) << type;
        EXPECT_EQ (at (normalizeEffectFactoryPreset (type, rowOf ("Mix 35")), "Mix"), 35.0f) << type;
    }
    for (const int type : {1, 2, 5, 6, 11, 12, 14, 17, 19, 41, 44, 46})
        EXPECT_EQ (at (normalizeEffectFactoryPreset (type, rowOf ("")), "Mix"), 50.0f) << type;
}

TEST (EffectPresetCompletion, RateSyncedTypesAndTheDelayAlwaysSync)
{
    // E is forced here, not just filled in: the row asks for 0 and still ends at 100.
    for (const int type : {1, 8, 19, 21, 22, 23, 44})
        EXPECT_EQ (at (normalizeEffectFactoryPreset (type, rowOf ("E 0")), "E"), 100.0f) << type;
    // The same row keeps its 0 in these types, so the 100 above comes from a rule of the type.
    for (const int type : {2, 3, 6, 20, 24, 25})
        EXPECT_EQ (at (normalizeEffectFactoryPreset (type, rowOf ("E 0")), "E"), 0.0f) << type;
}

TEST (EffectPresetCompletion, OnlyMixAndSingleLettersAThroughPAreRead)
{
    const auto plain = normalizeEffectFactoryPreset (6, rowOf ("Mix 30 A 20"));
    // The extra keys all carry 90, so a single one read as Mix or A would break the equality with
    // the plain row.
    EffectFactoryPreset noisy ("Row", pairsOf ("Mix 30 A 20 mix 90 a 90 Q 90 AB 90"), -1);
    // Added by hand because the space-separated text cannot express an empty key or one that ends
    // in a space. "Mix " must not be trimmed into Mix.
    noisy.values.emplace_back ("", 90.0f);
    noisy.values.emplace_back ("Mix ", 90.0f);
    EXPECT_EQ (normalizeEffectFactoryPreset (6, noisy), plain);

    // The later of a repeated key wins.
    const auto repeated = normalizeEffectFactoryPreset (6, rowOf ("A 10 Mix 20 A 70 Mix 45"));
    EXPECT_EQ (at (repeated, "A"), 70.0f);
    EXPECT_EQ (at (repeated, "Mix"), 45.0f);

    // Every letter lands on its own knob.
    const auto letters = normalizeEffectFactoryPreset (
        6, rowOf ("A 1 B 2 C 3 D 4 E 5 F 6 G 7 H 8 I 9 J 10 K 11 L 12 M 13 N 14 O 15 P 16"));
    // The sixteen values differ, so two swapped letters would show. A with 1 is read at index 1
    // and P with 16 at index 16.
    for (int m = 0; m < 16; ++m)
        EXPECT_EQ (letters.values[(size_t)m + 1].second, (float)(m + 1));
}

TEST (EffectPresetCompletion, ModeBecomesTheDeviceTheNormaliserLeaves)
{
    EXPECT_EQ (normalizeEffectFactoryPreset (25, rowOf ("A 50", -1)).mode, 0);
    EXPECT_EQ (normalizeEffectFactoryPreset (25, rowOf ("A 50", -7)).mode, 0);
    EXPECT_EQ (normalizeEffectFactoryPreset (25, rowOf ("A 50", 3)).mode, 3);
    // Reverb Devices outside Hall, Spring and Shimmer fold onto them.
    EXPECT_EQ (normalizeEffectFactoryPreset (2, reverbFactoryPresets (4)[0]).mode, 3);
    // The fold is not a clamp to the nearest number: Device 7 goes to 0, while Device 4 goes to 3.
    EXPECT_EQ (normalizeEffectFactoryPreset (2, reverbFactoryPresets (7)[0]).mode, 0);
    // A Delay row without P is of the older layout: Device 0 with P 100.
    const auto tape = normalizeEffectFactoryPreset (1, delayFactoryPresets (1)[0]);
    EXPECT_EQ (tape.mode, 0);
    EXPECT_EQ (at (tape, "P"), 100.0f);
    EXPECT_EQ (at (tape, "G"), 50.0f);
}

TEST (EffectPresetCompletion, NormaliserRulesReachTheCompletedRow)
{
    // Tremolo and the frequency shifter drop F; the Vibrato keeps it.
    EXPECT_EQ (at (normalizeEffectFactoryPreset (8, tremoloFactoryPresets (3)[0]), "F"), 0.0f);
    EXPECT_EQ (at (normalizeEffectFactoryPreset (20, frequencyShifterFactoryPresets (1)[0]), "F"), 0.0f);
    EXPECT_EQ (at (normalizeEffectFactoryPreset (19, vibratoFactoryPresets (3)[0]), "F"), 100.0f);

    // A Chorus row of another algorithm moves to the Ensemble layout.
    const auto vintage = normalizeEffectFactoryPreset (5, chorusFactoryPresets (2)[0]);
    // The row arrives with C 42, D 100, E 38 and I 50. C and D move up one letter, C is filled
    // with 50, and the old E of 38 does not stay in E.
    EXPECT_EQ (at (vintage, "I"), 33.333332f);
    EXPECT_EQ (at (vintage, "C"), 50.0f);
    EXPECT_EQ (at (vintage, "D"), 42.0f);  // the row's old C
    EXPECT_EQ (at (vintage, "E"), 100.0f); // the row's old D

    // The Delay "Default" row ends with A 40 and E 100.
    const auto def = normalizeEffectFactoryPreset (1, defaultDelayEffectPresets (0)[0]);
    // The row has E and A appended at its end, and the later of a repeated key wins, so 40 holds
    // whatever A stood earlier in the row.
    EXPECT_EQ (at (def, "A"), 40.0f);
    EXPECT_EQ (at (def, "E"), 100.0f);
}

TEST (EffectPresetCompletion, TheSourceRowIsNotChanged)
{
    const auto row = tremoloFactoryPresets (1)[0];
    const auto copy = row;
    (void)normalizeEffectFactoryPreset (8, row);
    EXPECT_EQ (row, copy);
}
