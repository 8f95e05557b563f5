/*
 * Checks a second group of preset tables for their keys, fixed knob values, sample rows and names.
 * The first two tests are driven by tables of expected data, while the others state rules that
 * hold within one effect or between neighbouring rows. Two effects, the doppler orbit and the
 * panner, have functions without a Device argument and are therefore tested apart from those
 * tables. The last test turns knob A into a pitch class and compares it with the note in the name
 * of the row. Knob values are compared as exact floats, apart from that conversion, which rounds.
 */
#include <gtest/gtest.h>

#include "PresetTestSupport.h"
#include "effects/presets/EffectFactoryPresetTables.h"

#include <cmath>
#include <map>

using namespace kelvo;
using namespace kelvo::presettest;

namespace
{
using TableFn = List (*) (int);

// A device of -1 asks for the rows of all Devices at once, which suits a table whose Devices share
// one key list.
struct DeviceKeys
{
    const char* label;
    TableFn fn;
    int device;
    const char* keys;
    const char* fixedKey; // nullptr when the Device has no fixed value
    float fixed;
};

// For most entries F marks the Device and holds one value in all of its rows, such as 16.6667 for
// the second Tremolo Device. The last four tables have no F, so their fixed value is unused.
const DeviceKeys deviceKeys[] = {
    {"Tremolo Classic", tremoloFactoryPresets, 0, "Mix A B C D E F", "F", 0},
    {"Tremolo Harmonic", tremoloFactoryPresets, 1, "A B C D E F G H I J K L M N O", "F", 16.6667f},
    {"Tremolo Optical", tremoloFactoryPresets, 2, "A B C D E F G H I J K L M N O", "F", 50},
    {"Tremolo Pattern", tremoloFactoryPresets, 3, "A B C D E F G H I J K L M N O", "F", 83.3333f},
    {"Vibrato Classic", vibratoFactoryPresets, 0, "Mix A B C D E F G", "F", 0},
    {"Vibrato Tape", vibratoFactoryPresets, 1, "A B C D E F G H", "F", 16.6667f},
    {"Vibrato BBD", vibratoFactoryPresets, 2, "A B C D E F G H", "F", 33.3333f},
    {"Vibrato Warped", vibratoFactoryPresets, 3, "A B C D E F G H", "F", 100},
    {"Frequency Shifter Classic", frequencyShifterFactoryPresets, 0, "Mix A B F G", "F", 0},
    {"Frequency Shifter Barberpole", frequencyShifterFactoryPresets, 1, "A B F G H", "F", 66.6667f},
    {"Scanner", scannerFactoryPresets, 0, "Mix A B C D E F G H I", "F", 20},
    {"Phase Modulator", phaseModulatorFactoryPresets, 0, "Mix A B C D E F G H I", "F", 0},
    {"Comb Modulator", combModulatorFactoryPresets, 0, "Mix A B C D F G H I", "F", 0},
    {"Tuned Resonator", combModulatorFactoryPresets, 1, "A B C D F G H", "F", 66.6667f},
    {"Pitch Shift", pitchShiftFactoryPresets, -1, "A B C D E G H", nullptr, 0},
    {"Pitch Harmony", pitchHarmonyFactoryPresets, -1, "A B C D E G H", nullptr, 0},
    {"Octaver", octaverFactoryPresets, -1, "A B C D E G H", nullptr, 0},
    {"Pitch Correction", pitchCorrectionFactoryPresets, -1, "A B C D E G H", nullptr, 0},
};

// index counts from 0 within the rows returned for device. pairs must list the complete row in
// order, because the whole sequence is compared.
struct SampleRow
{
    TableFn fn;
    int device;
    size_t index;
    const char* name;
    const char* pairs;
};

// Rows checked by hand against their tables; fractional cells are the floats
// nearest to the decimals written there.
const SampleRow sampleRows[] = {
    {tremoloFactoryPresets, 0, 9, "Hard Chop", "Mix 72 A 62 B 100 C 0 D 50 E 0 F 0"},
    {tremoloFactoryPresets, 3, 5, "Swing",
     "A 55 B 100 C 0 D 0 E 100 F 83.3333 G 72 H 5 I 100 J 0 K 65 L 0 M 100 N 35 O 0"},
    {vibratoFactoryPresets, 0, 9, "Extreme", "Mix 100 A 72 B 88 C 65 D 67 E 0 F 0 G 100"},
    {vibratoFactoryPresets, 2, 3, "Clock", "A 50 B 35 C 60 D 33 E 0 F 33.3333 G 8 H 72"},
    {frequencyShifterFactoryPresets, 0, 1, "-5Hz", "Mix 65 A 48.4 B 50 F 0 G 50"},
    {frequencyShifterFactoryPresets, 0, 4, "+5Hz", "Mix 65 A 51.6 B 50 F 0 G 50"},
    {frequencyShifterFactoryPresets, 1, 7, "Metallic", "A 62 B 50 F 66.6667 G 100 H 75"},
    {scannerFactoryPresets, 0, 8, "Sync", "Mix 78 A 50 B 48 C 48 D 55 E 100 F 20 G 48 H 52 I 42"},
    {phaseModulatorFactoryPresets, 0, 8, "Deep", "Mix 82 A 44 B 78 C 50 D 70 E 0 F 0 G 58 H 68 I 52"},
    {combModulatorFactoryPresets, 0, 4, "Hollow", "Mix 60 A 58 B 72 C 42 D 42 F 0 G 0 H 58 I 30"},
    {combModulatorFactoryPresets, 1, 7, "Glide", "A 55 B 90 C 48 D 65 F 66.6667 G 50 H 100"},
    {pitchShiftFactoryPresets, 2, 7, "Aged Tape Shift", "A 100 B 0 C 58 D 100 E 18 G 20 H 62"},
    {pitchShiftFactoryPresets, 0, 4, "Dual Fifth", "A 58.333 B 58.333 C 40 D 50 E 50 G 50 H 50"},
    {pitchHarmonyFactoryPresets, 0, 8, "Wide Harmony", "A 79.167 B 20.833 C 72 D 52 E 100 G 100 H 75"},
    {pitchHarmonyFactoryPresets, 1, 4, "D Dorian Third", "A 18.182 B 66.667 C 64.3 D 50 E 0 G 48 H 35"},
    {pitchHarmonyFactoryPresets, 1, 7, "A Minor Below Fifth", "A 81.818 B 33.333 C 35.7 D 21.4 E 55 G 48 H 68"},
    {pitchHarmonyFactoryPresets, 2, 5, "B Diminished", "A 100 B 83.333 C 66.667 D 100 E 72 G 52 H 75"},
    {octaverFactoryPresets, 2, 3, "Saw", "A 82 B 32 C 18 D 100 E 18 G 28 H 68"},
    {octaverFactoryPresets, 3, 9, "Broken", "A 100 B 100 C 100 D 100 E 100 G 50 H 0"},
    {pitchCorrectionFactoryPresets, 0, 2, "A Minor", "A 81.818 B 50 C 62 D 42 E 22 G 48 H 50"},
    {pitchCorrectionFactoryPresets, 3, 9, "Experimental", "A 0 B 0 C 100 D 8 E 100 G 18 H 18"},
};

// Maps a knob position to the nearest of the steps from 0 to steps. For 81.818 and 11 steps the
// product is 8.99998, which rounds to 9; a plain cast would cut it to 8.
int nearestStep (float value, float steps)
{
    return (int)std::lround (steps * value / 100.0f);
}
} // namespace

TEST (TransferredPresetTables, EveryRowOfADeviceCarriesItsKeysAndFixedValue)
{
    for (const auto& d : deviceKeys)
    {
        SCOPED_TRACE (d.label);
        const auto rows = d.fn (d.device);
        // Without this an empty list would pass, since the loop below would have nothing to check.
        // The number of rows is not fixed here.
        ASSERT_FALSE (rows.empty ());
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            EXPECT_EQ (keysOf (row), splitKeys (d.keys));
            // Comparing a C string pointer with nullptr skips the tables that have no fixed knob;
            // passing the null pointer on to the lookup would not be valid.
            if (d.fixedKey != nullptr)
            {
                EXPECT_EQ (at (row, d.fixedKey), d.fixed);
            }
            for (const auto& [key, value] : row.values)
            {
                EXPECT_GE (value, 0.0f) << key;
                EXPECT_LE (value, 100.0f) << key;
            }
        }
    }
}

TEST (TransferredPresetTables, SampleRowsMatchTheirTables)
{
    for (const auto& s : sampleRows)
    {
        SCOPED_TRACE (s.name);
        const auto rows = s.fn (s.device);
        ASSERT_LT (s.index, rows.size ());
        EXPECT_EQ (rows[s.index].name, s.name);
        EXPECT_EQ (rows[s.index].values, pairsOf (s.pairs));
    }
    // These two lie 0.6 to either side of 50, closer to the middle than the sample rows at 48.4
    // and 51.6.
    EXPECT_EQ (at (frequencyShifterFactoryPresets (0)[2], "A"), 49.4f);
    EXPECT_EQ (at (frequencyShifterFactoryPresets (0)[3], "A"), 50.6f);
}

TEST (TransferredPresetTables, SwitchesAndFixedKnobsHoldWhereTheRowsSayTheyDo)
{
    // Devices 1 and 2 leave these six knobs at 50. Device 3 is not included because it uses them:
    // its Swing row has J 0, K 65 and M 100.
    for (int d = 1; d <= 2; ++d)
        for (const auto& row : tremoloFactoryPresets (d))
            for (const char* key : {"J", "K", "L", "M", "N", "O"})
                EXPECT_EQ (at (row, key), 50.0f) << d << " " << row.name << " " << key;
    for (const auto& row : vibratoFactoryPresets (0))
        EXPECT_EQ (at (row, "Mix"), 100.0f) << row.name;

    // E acts as a switch in these rows, either 0 or 100, and the row named Sync is the only one
    // that turns it on.
    for (const auto fn : {scannerFactoryPresets, phaseModulatorFactoryPresets})
        for (const auto& row : fn (0))
            EXPECT_EQ (at (row, "E"), row.name == "Sync" ? 100.0f : 0.0f) << row.name;

    const auto doppler = dopplerOrbitFactoryPresets ();
    for (const auto& row : doppler)
    {
        EXPECT_EQ (keysOf (row), splitKeys ("Mix A B C D E F G H I")) << row.name;
        EXPECT_EQ (at (row, "E"), row.name == "Pass Sync" ? 100.0f : 0.0f) << row.name;
    }
    // The row is compared in full, so its Mix of 86 and its F of 33.3333 are pinned as well.
    EXPECT_EQ (doppler[3].values, pairsOf ("Mix 86 A 45 B 62 C 30 D 82 E 0 F 33.3333 G 62 H 100 I 50"));

    const auto panner = pannerFactoryPresets ();
    // The panner rows have no C and no F, so the key list jumps from B to D and from E to G.
    for (const auto& row : panner)
    {
        EXPECT_EQ (keysOf (row), splitKeys ("Mix A B D E G H I")) << row.name;
        EXPECT_EQ (at (row, "Mix"), 100.0f) << row.name;
        // Two rows switch E on here, against one in the doppler table.
        const bool synced = row.name == "Pan Sync" || row.name == "Pan Extreme";
        EXPECT_EQ (at (row, "E"), synced ? 100.0f : 0.0f) << row.name;
    }
    EXPECT_EQ (panner[5].values, pairsOf ("Mix 100 A 58 B 88 D 50 E 0 G 100 H 50 I 8"));

    // Pairs that differ in one knob only.
    auto withoutKey = [] (EffectFactoryPreset row, const char* key)
    {
        // remove_if moves the pairs to keep to the front and erase drops the rest, so the order of
        // the kept pairs stays. The row was passed by value, which leaves the lists used below
        // unchanged.
        row.values.erase (
            std::remove_if (row.values.begin (), row.values.end (), [key] (const auto& p) { return p.first == key; }),
            row.values.end ());
        return row.values;
    };
    EXPECT_EQ (withoutKey (doppler[1], "I"), withoutKey (doppler[2], "I"));
    EXPECT_EQ (at (doppler[1], "I") - at (doppler[2], "I"), 100.0f);
    EXPECT_EQ (withoutKey (panner[2], "H"), withoutKey (panner[3], "H"));
    // 25 and 75 lie equally far from the middle at 50, so the two panner rows mirror each other in
    // H.
    EXPECT_EQ (at (panner[2], "H"), 25.0f);
    EXPECT_EQ (at (panner[3], "H"), 75.0f);
    const auto vintage = octaverFactoryPresets (3);
    EXPECT_EQ (withoutKey (vintage[2], "G"), withoutKey (vintage[3], "G"));
}

TEST (TransferredPresetTables, NamesThatDifferBetweenDevicesStandAsListed)
{
    // Device 2 uses the short name at index 4 where the other three have the longer one. Making
    // the names uniform would break this test.
    EXPECT_EQ (pitchShiftFactoryPresets (2)[4].name, "Dual");
    for (const int d : {0, 1, 3})
        EXPECT_EQ (pitchShiftFactoryPresets (d)[4].name, "Dual Fifth") << d;
    EXPECT_EQ (pitchCorrectionFactoryPresets (0)[4].name, "G Mixolydian");
    for (const int d : {1, 2, 3})
        EXPECT_EQ (pitchCorrectionFactoryPresets (d)[4].name, "G Mixo") << d;
    EXPECT_EQ (namesOf (vibratoFactoryPresets (3)),
               (std::vector<std::string>{"Gentle", "Bent", "Rate", "Stereo", "Triangle", "Saw", "Slow", "Sync", "Deep",
                                         "Maximum"}));
    EXPECT_EQ (namesOf (frequencyShifterFactoryPresets (1)),
               (std::vector<std::string>{"Rise Slow", "Fall Slow", "Rise", "Fall", "Narrow", "Wide", "Negative",
                                         "Metallic", "Fast", "Extreme"}));
}

// A row named for a key or root ("A Minor Third", "B Diminished") selects
// that pitch class: the nearest integer to 11 x A / 100, counted from C.
TEST (TransferredPresetTables, KeyAwarePitchRowsSelectTheKeyTheyAreNamedFor)
{
    // Counts semitones from C and lists just the notes that are looked up by the name filter
    // below. A row named for another note would not be recognised until that note is added here.
    const std::map<char, int> pitchClass = {{'C', 0}, {'D', 2}, {'G', 7}, {'A', 9}, {'B', 11}};
    // Device 0 of the harmony table is left out, so its A is not read as a key.
    const std::pair<TableFn, int> keyAware[] = {
        {pitchHarmonyFactoryPresets, 1},    {pitchHarmonyFactoryPresets, 2},    {pitchHarmonyFactoryPresets, 3},
        {pitchCorrectionFactoryPresets, 0}, {pitchCorrectionFactoryPresets, 1}, {pitchCorrectionFactoryPresets, 2},
        {pitchCorrectionFactoryPresets, 3},
    };
    int named = 0;
    for (const auto& [fn, device] : keyAware)
        for (const auto& row : fn (device))
        {
            const std::string name = row.name.toStdString ();
            // 75 would give 11 x 75 / 100 = 8.25, which rounds to 8, a pitch class that none of
            // the listed notes has.
            EXPECT_NE (at (row, "A"), 75.0f) << name;
            // Accepts names such as A Minor: one listed letter, a space, then more text. Dual
            // fails on its second character. The length test comes first, so name[1] is read only
            // when it exists.
            if (name.size () > 2 && name[1] == ' ' && pitchClass.count (name[0]))
            {
                ++named;
                // For D Dorian Third, A is 18.182, the product is 2.00002 and the result is 2, the
                // value listed for D.
                EXPECT_EQ (nearestStep (at (row, "A"), 11.0f), pitchClass.at (name[0])) << device << " " << name;
            }
        }
    // Requires exactly 35 recognised rows. Without the count, renamed rows could slip past the
    // filter and the pitch check would pass with fewer rows or none.
    EXPECT_EQ (named, 8 + 7 + 4 + 4 * 4);

    // The minor-scale rows without a note name share the A minor setting.
    EXPECT_EQ (at (pitchCorrectionFactoryPresets (0)[7], "A"), 81.818f);
    // 81.818 rounds to pitch class 9, the same as the rows named for A. The filter above skips
    // these rows, so the value is checked directly.
    EXPECT_EQ (at (pitchCorrectionFactoryPresets (3)[7], "A"), 81.818f);
}
