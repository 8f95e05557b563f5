/*
 * Tests the rows of the Chorus, Doubler, Flanger, Phaser, rotary speaker and ring modulator tables
 * against a written description of each Device. An entry of the devices array says which function
 * and Device number to call and what must come back, and the first two tests walk that array, so a
 * new entry is covered by both without further code. The later tests hold relations that an entry
 * cannot express, such as two rows that differ in one knob. Values are compared as exact floats,
 * so the digits written here must produce the same float as those in the tables.
 */
#include <gtest/gtest.h>

#include "PresetTestSupport.h"
#include "effects/catalogue/EffectMacroDescriptor.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/presets/EffectFactoryPresetTables.h"

#include <map>
#include <set>

using namespace kelvo;
using namespace kelvo::presettest;

namespace
{
using Names = std::vector<std::string>;
using NameSet = std::set<std::string>;
using TableFn = List (*) (int);

// A knob that a Device uses as an on and off switch. An empty set means that the knob must be 0 in
// all ten rows, as with F in Flanger Tape.
struct Switch
{
    const char* key;
    NameSet on; // 100 in these rows, 0 in the others
};

// The expected content of one Device's list. Entries are filled by position, so a field that is
// added or moved here has to be added or moved in each entry as well.
struct ModulationDevice
{
    const char* label;
    InstrumentEffectType type;
    TableFn fn;
    int device;
    // In table order: the names are compared as one list, so moving a row counts as a change.
    Names rows;
    const char* keys;      // keys of every row; empty when rows differ
    const char* fixedKey;  // the "Algorithm" knob
    float fixed;           // the position of the algorithm named like the Device
    const char* algorithm; // that algorithm's choice text
    std::vector<Switch> switches;
    // Full texts of the first and the last row, which pin these two exactly. The rows between them
    // are held to their names, keys, range and switches.
    const char* first;
    const char* last;
};

// These are the floats nearest to one third, two thirds and five sixths of 100. They cannot be
// swapped with the shorter 33.3333f or 66.6667f of other entries, which are different floats and
// would fail the exact comparison.
const float third = 33.333332f, twoThirds = 66.666664f, fiveSixths = 83.333336f;

// The fixed position stands three times in an entry: in fixed and in the first and last texts.
// Chorus Ensemble, for example, has third as well as "I 33.333332" twice, and a new position must
// be written in all three places.
const ModulationDevice devices[] = {
    {"Chorus Classic",
     InstrumentEffectType::Chorus,
     chorusFactoryPresets,
     0,
     {"Subtle", "Warm", "Wide", "Slow", "Fast", "Deep", "Triangle", "Dark", "Air", "Extreme"},
     "Mix A B C D E H I",
     "I",
     0,
     "Classic",
     {{"H", {"Triangle", "Extreme"}}},
     "Mix 25 A 18 B 20 C 35 D 55 E 85 H 0 I 0",
     "Mix 60 A 55 B 100 C 72 D 100 E 92 H 100 I 0"},
    {"Chorus Ensemble",
     InstrumentEffectType::Chorus,
     chorusFactoryPresets,
     1,
     {"Gentle Warble", "Subtle Shimmer", "Vintage Rack", "Slow Detune", "Bright Sparkle", "Wide Stereo", "80s Chorus",
      "Thick Doubling", "Lush Ensemble", "Deep Ensemble"},
     "",
     "I",
     third,
     "Ensemble",
     {},
     "Mix 25 A 15 B 25 I 33.333332",
     "Mix 60 A 28 B 85 C 100 E 95 I 33.333332"},
    {"Chorus Vintage BBD",
     InstrumentEffectType::Chorus,
     chorusFactoryPresets,
     2,
     {"Gentle", "Warm Poly", "Dark Vintage", "Bright 80s", "Slow Deep", "Driven", "Asymmetric", "Triangle",
      "Fast Vibrato", "Thick Analog"},
     "Mix A B C D E F G H I",
     "I",
     50,
     "Vintage BBD",
     {{"H", {"Triangle", "Thick Analog"}}},
     "Mix 28 A 20 B 28 C 42 D 100 E 38 F 14 G 50 H 0 I 50",
     "Mix 60 A 16 B 88 C 62 D 100 E 78 F 52 G 62 H 100 I 50"},
    {"Chorus Spatial",
     InstrumentEffectType::Chorus,
     chorusFactoryPresets,
     3,
     {"Subtle", "Wide", "Ultra Wide", "Clean Keys", "Warm Pad", "Tight", "Crossfeed", "Dark Width", "Motion",
      "Maximum"},
     "Mix A B C D E F I",
     "I",
     twoThirds,
     "Spatial",
     {},
     "Mix 22 A 24 B 12 C 42 D 54 E 30 F 82 I 66.666664",
     "Mix 58 A 42 B 72 C 56 D 100 E 100 F 68 I 66.666664"},
    {"Chorus String Ensemble",
     InstrumentEffectType::Chorus,
     chorusFactoryPresets,
     4,
     {"Gentle", "Classic", "Silky", "Slow Swarm", "Bright", "Wide", "Dense Clocks", "Soft Pad", "Fast Swirl",
      "Deep Machine"},
     "Mix A B C D E F I",
     "I",
     fiveSixths,
     "String Ens",
     {},
     "Mix 30 A 24 B 34 C 42 D 82 E 30 F 36 I 83.333336",
     "Mix 62 A 46 B 92 C 62 D 100 E 88 F 100 I 83.333336"},

    {"Doubler Classic ADT",
     InstrumentEffectType::Doubler,
     doublerFactoryPresets,
     0,
     {"Subtle", "Tight", "Vocal", "Wide", "Soft Drift", "Slow Thick", "Centered", "Stereo", "Deep", "Maximum"},
     "Mix A B C",
     "C",
     0,
     "Classic ADT",
     {},
     "Mix 22 A 8 B 6 C 0",
     "Mix 65 A 100 B 100 C 0"},
    {"Doubler Tape ADT",
     InstrumentEffectType::Doubler,
     doublerFactoryPresets,
     1,
     {"Tight", "Vocal", "Warm", "Old", "Wow", "Flutter", "Wide", "Dream", "Worn", "Broken"},
     "A B C D E",
     "C",
     33.3333f,
     "Tape ADT",
     {},
     "A 18 B 12 C 33.3333 D 25 E 18",
     "A 95 B 95 C 33.3333 D 100 E 100"},
    {"Doubler Detune",
     InstrumentEffectType::Doubler,
     doublerFactoryPresets,
     2,
     {"Subtle", "Vocal", "Wide", "Detune", "Stable", "Moving", "Asym", "Silk", "Huge", "Warp"},
     "A B C D E",
     "C",
     50,
     "Detune",
     {},
     "A 20 B 8 C 50 D 50 E 55",
     "A 100 B 100 C 50 D 100 E 35"},

    {"Flanger Classic",
     InstrumentEffectType::Flanger,
     flangerFactoryPresets,
     0,
     {"Subtle", "Jet", "Negative", "Wide", "Slow", "Fast", "Triangle", "Dark", "Resonant", "Maximum"},
     "Mix A B C D E F G H",
     "H",
     0,
     "Classic",
     {{"F", {"Triangle", "Maximum"}}},
     "Mix 25 A 15 B 30 C 50 D 18 E 55 F 0 G 18 H 0",
     "Mix 72 A 48 B 100 C 95 D 35 E 100 F 100 G 45 H 0"},
    {"Flanger Through-Zero",
     InstrumentEffectType::Flanger,
     flangerFactoryPresets,
     1,
     {"Gentle", "Deep", "Inverted", "Stereo", "Slow", "Fast", "Resonant", "Negative", "Jet", "Abyss"},
     "A B C D E F G H I J",
     "H",
     16.6667f,
     "Through Zero",
     {{"F", {}}, {"I", {"Deep", "Inverted", "Slow", "Resonant", "Jet", "Abyss"}}},
     "A 18 B 55 C 50 D 35 E 55 F 0 G 18 H 16.6667 I 0 J 35",
     "A 12 B 100 C 90 D 50 E 100 F 0 G 42 H 16.6667 I 100 J 100"},
    {"Flanger Tape",
     InstrumentEffectType::Flanger,
     flangerFactoryPresets,
     2,
     {"Soft", "Reel", "Wide", "Wow", "Flutter", "Old Tape", "Negative", "Jet", "Dream", "Breakdown"},
     "A B C D E F G H I J",
     "H",
     33.3333f,
     "Tape",
     {{"F", {}}},
     "A 18 B 42 C 55 D 38 E 55 F 0 G 28 H 33.3333 I 35 J 28",
     "A 42 B 88 C 82 D 55 E 100 F 0 G 68 H 33.3333 I 95 J 100"},
    {"Flanger Barberpole",
     InstrumentEffectType::Flanger,
     flangerFactoryPresets,
     3,
     {"Endless Up", "Endless Down", "Slow Rise", "Slow Fall", "Wide", "Dark", "Metallic", "Negative", "Jet",
      "Infinite Fall"},
     "A B C D E F G H I J",
     "H",
     66.6667f,
     "Barberpole",
     {{"F", {}}, {"I", {"Endless Up", "Slow Rise", "Wide", "Metallic", "Jet"}}},
     "A 18 B 58 C 55 D 25 E 65 F 0 G 20 H 66.6667 I 100 J 55",
     "A 10 B 100 C 88 D 34 E 100 F 0 G 42 H 66.6667 I 0 J 100"},
    {"Flanger Multi-Tap",
     InstrumentEffectType::Flanger,
     flangerFactoryPresets,
     4,
     {"Soft", "Wide", "Dense", "Slow", "Fast", "Metallic", "Triangle", "Negative", "Jet", "Machine"},
     "A B C D E F G H I J",
     "H",
     83.3333f,
     "MultiTap",
     {{"F", {"Triangle", "Machine"}}},
     "A 18 B 42 C 50 D 25 E 65 F 0 G 20 H 83.3333 I 35 J 42",
     "A 55 B 90 C 88 D 38 E 100 F 100 G 45 H 83.3333 I 100 J 100"},

    {"Phaser Classic",
     InstrumentEffectType::Phaser,
     phaserFactoryPresets,
     0,
     {"Gentle", "Four Stage", "Six Stage", "Eight Stage", "Ten Stage", "Slow", "Wide", "Low Center", "High Center",
      "Resonant"},
     "Mix A B C D E F G",
     "G",
     0,
     "Classic",
     {},
     "Mix 28 A 12 B 32 C 8 D 33 E 55 F 45 G 0",
     "Mix 55 A 35 B 82 C 72 D 100 E 58 F 72 G 0"},
    {"Phaser Vibe",
     InstrumentEffectType::Phaser,
     phaserFactoryPresets,
     1,
     {"Gentle", "Classic", "Throb", "Slow", "Wide", "Dark", "Bright", "Deep", "Fast", "Psyche"},
     "A B C D E F G H I",
     "G",
     57.1429f,
     "Vibe",
     {{"D", {}}},
     "A 12 B 35 C 8 D 0 E 45 F 45 G 57.1429 H 35 I 25",
     "A 42 B 96 C 62 D 0 E 45 F 80 G 57.1429 H 100 I 100"},
    {"Phaser Barberpole",
     InstrumentEffectType::Phaser,
     phaserFactoryPresets,
     2,
     {"Up", "Down", "Slow Up", "Slow Down", "Wide", "Dark", "Bright", "Resonant", "Rise", "Fall"},
     "A B C D E F G H I",
     "G",
     71.4286f,
     "Barberpole",
     {{"D", {}}, {"H", {"Up", "Slow Up", "Wide", "Bright", "Resonant", "Rise"}}},
     "A 16 B 55 C 20 D 0 E 55 F 60 G 71.4286 H 100 I 55",
     "A 22 B 92 C 72 D 0 E 60 F 100 G 71.4286 H 0 I 100"},
    {"Phaser Formant",
     InstrumentEffectType::Phaser,
     phaserFactoryPresets,
     3,
     {"Soft", "Vocal", "Wide", "Ah", "Ee", "Dark", "Cross", "Skew", "Motion", "Alien"},
     "A B C D E F G H I",
     "G",
     85.7143f,
     "Formant",
     {{"D", {}}},
     "A 12 B 38 C 12 D 0 E 50 F 50 G 85.7143 H 30 I 50",
     "A 55 B 98 C 78 D 0 E 52 F 100 G 85.7143 H 100 I 100"},

    {"Rotary Dual Rotor",
     InstrumentEffectType::RotarySpeaker,
     rotarySpeakerFactoryPresets,
     0,
     {"Chorale", "Slow", "Ballad", "Medium", "Fast", "Rock", "Deep", "Gentle", "Brake", "Full"},
     "Mix A B C",
     "C",
     0,
     "Classic Dual Rotor",
     {},
     "Mix 55 A 18 B 58 C 0",
     "Mix 75 A 100 B 100 C 0"},
    {"Rotary Single Rotor",
     InstrumentEffectType::RotarySpeaker,
     rotarySpeakerFactoryPresets,
     1,
     {"Gentle", "Slow", "Smooth", "Wide", "Fast", "Reverse", "Heavy", "Doppler", "Brake", "Extreme"},
     "A B C D E",
     "C",
     16.6667f,
     "Single Rotor",
     {},
     "A 22 B 35 C 16.6667 D 25 E 35",
     "A 100 B 100 C 16.6667 D 100 E 100"},

    {"Ring Mod",
     InstrumentEffectType::RingMod,
     ringModFactoryPresets,
     0,
     {"Soft Bell", "Bright Bell", "Triangle", "Square", "Stereo", "Low Hz", "High Hz", "Ratio Low", "Ratio High",
      "Driven"},
     "Mix A B C D E F",
     "F",
     0,
     "Classic",
     {},
     "Mix 42 A 43 B 3 C 0 D 50 E 0 F 0",
     "Mix 65 A 52 B 72 C 100 D 80 E 0 F 0"},
};

// Returns a reference into the given list, which must therefore outlive the use of the result. If
// a name occurs twice, the first row is returned.
const EffectFactoryPreset& rowNamed (const List& rows, const char* name)
{
    for (const auto& row : rows)
        if (row.name == name)
            return row;
    // Records a failure without leaving the function, so a row still has to be returned. The list
    // must not be empty, since front is then undefined.
    ADD_FAILURE () << "no row " << name;
    return rows.front ();
}

// The keys in which two rows differ.
std::set<std::string> differingKeys (const EffectFactoryPreset& a, const EffectFactoryPreset& b)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : a.values)
        if (valueOf (b, key.toRawUTF8 ()) != value)
            keys.insert (key.toStdString ());
    // The first pass looks only at keys that a holds, so this one is needed for keys that stand in
    // b alone. A key found by both passes is kept once: I 100 against I 0 gives just "I".
    for (const auto& [key, value] : b.values)
        if (valueOf (a, key.toRawUTF8 ()) != value)
            keys.insert (key.toStdString ());
    return keys;
}
} // namespace

TEST (ModulationPresetRows, EveryDeviceKeepsItsNamesKeysFixedValueAndSwitches)
{
    for (const auto& device : devices)
    {
        SCOPED_TRACE (device.label);
        const auto rows = device.fn (device.device);
        // Stops before front and back could be called on an empty list. A failure here ends the
        // whole test, so the Devices after this one are not checked in that run.
        ASSERT_EQ (namesOf (rows), device.rows);
        // Pairs are compared in order, so the keys of a row must also keep their sequence.
        EXPECT_EQ (rows.front ().values, pairsOf (device.first));
        EXPECT_EQ (rows.back ().values, pairsOf (device.last));

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            const std::string name = row.name.toStdString ();
            // The Device is chosen by the argument of the call and is not written into the row.
            EXPECT_EQ (row.mode, -1);
            // An empty text switches this check off. Only Chorus Ensemble uses that, because its
            // rows do not share one set of keys; a separate test below spells them out row by row.
            if (*device.keys != 0)
            {
                EXPECT_EQ (keysOf (row), splitKeys (device.keys));
            }
            EXPECT_EQ (at (row, device.fixedKey), device.fixed);
            for (const auto& [key, value] : row.values)
            {
                EXPECT_GE (value, 0.0f) << key;
                EXPECT_LE (value, 100.0f) << key;
                // The fixed knob may stand at a fraction such as 16.6667, so it is exempt from the
                // whole number rule. It still has to lie within 0 to 100.
                if (key != device.fixedKey)
                {
                    EXPECT_TRUE (isWhole (value)) << key << " " << value;
                }
            }
            // A switch is tested in both directions. For Flanger Classic, F must be 100 in
            // "Triangle" and "Maximum" and 0 in the eight other rows, so a switch left on by
            // mistake fails as well.
            for (const auto& s : device.switches)
            {
                EXPECT_EQ (at (row, s.key), s.on.count (name) ? 100.0f : 0.0f) << s.key;
            }
        }
    }
}

// Ties the positions in the tables to the choice lists of the catalogue. When a choice is added to
// or removed from a list, an unchanged position can fall on another text, and the rows would then
// select a different algorithm; this test fails in that case.
TEST (ModulationPresetRows, TheFixedValueSelectsTheAlgorithmNamedLikeTheDevice)
{
    for (const auto& device : devices)
    {
        SCOPED_TRACE (device.label);
        // Stays empty when no macro of the type has the fixed letter. The assertion below catches
        // that before an index is computed for an empty list.
        juce::StringArray choices;
        for (const auto& macro : effectExtraMacros (toInt (device.type)))
            if (macro.letter == device.fixedKey)
                choices = macro.choices;
        ASSERT_FALSE (choices.isEmpty ());
        // The position runs from 0 to 100 whatever the length of the list, so the number of
        // choices is needed to turn it into an index.
        const int index = effectChoiceIndex (device.fixed, choices.size ());
        EXPECT_EQ (choices[index], device.algorithm);
    }
}

// Covers the Device whose key text is empty in the devices array. Rows 0 to 4 hold only Mix, A, B
// and I, and the later ones add C, E or both.
TEST (ModulationPresetRows, ChorusEnsembleAddsVoicesAndSpreadToItsLaterRows)
{
    const auto rows = chorusFactoryPresets (1);
    ASSERT_EQ (rows.size (), 10u);
    const char* keys[10] = {"Mix A B I",   "Mix A B I",   "Mix A B I",   "Mix A B I",     "Mix A B I",
                            "Mix A B E I", "Mix A B C I", "Mix A B C I", "Mix A B C E I", "Mix A B C E I"};
    // A 0 in these two arrays stands for a key that the row does not have, not for a knob at 0.
    // They must agree with the key texts above: row 5 has E 100 and no C, row 6 has C 65 and no E,
    // and row 8 has C 80 and E 90.
    const float voices[10] = {0, 0, 0, 0, 0, 0, 65, 90, 80, 100};
    const float spread[10] = {0, 0, 0, 0, 0, 100, 0, 0, 90, 95};
    for (size_t i = 0; i < rows.size (); ++i)
    {
        SCOPED_TRACE (rows[i].name);
        EXPECT_EQ (keysOf (rows[i]), splitKeys (keys[i]));
        // The key comparison has already shown that the key is absent where the entry is 0, so
        // there is no value to read.
        if (voices[i] > 0)
        {
            EXPECT_EQ (at (rows[i], "C"), voices[i]);
        }
        if (spread[i] > 0)
        {
            EXPECT_EQ (at (rows[i], "E"), spread[i]);
        }
    }
}

TEST (ModulationPresetRows, FlangerNegativeRowsHoldTheLowestFeedback)
{
    // The C value of the "Negative" row for Devices 0 to 4, in that order.
    const float negative[5] = {28, 22, 28, 22, 25};
    for (int d = 0; d < 5; ++d)
    {
        SCOPED_TRACE (d);
        // Kept in a local variable because rowNamed returns a reference into it.
        const auto rows = flangerFactoryPresets (d);
        EXPECT_EQ (at (rowNamed (rows, "Negative"), "C"), negative[d]);
        for (const auto& row : rows)
            if (row.name != "Negative")
            {
                // Strictly greater, so no other row may share the lowest value. In Device 0 the
                // first row has C 50 and the last C 95, both above the 28 of "Negative".
                EXPECT_GT (at (row, "C"), negative[d]) << row.name;
            }
    }
}

// The two rows of a pair must stay equal in all other knobs, so an edit to one of them has to be
// repeated in the other.
TEST (ModulationPresetRows, DirectionPairsDifferInTheirSwitchAlone)
{
    const auto flanger = flangerFactoryPresets (3);
    // Equality with a set of one key also rejects two identical rows, for which the set of
    // differences would be empty.
    const std::set<std::string> onlyI{"I"}, onlyH{"H"};
    EXPECT_EQ (differingKeys (rowNamed (flanger, "Endless Up"), rowNamed (flanger, "Endless Down")), onlyI);
    EXPECT_EQ (differingKeys (rowNamed (flanger, "Slow Rise"), rowNamed (flanger, "Slow Fall")), onlyI);

    const auto phaser = phaserFactoryPresets (2);
    EXPECT_EQ (differingKeys (rowNamed (phaser, "Up"), rowNamed (phaser, "Down")), onlyH);
    EXPECT_EQ (differingKeys (rowNamed (phaser, "Slow Up"), rowNamed (phaser, "Slow Down")), onlyH);
    EXPECT_EQ (differingKeys (rowNamed (phaser, "Rise"), rowNamed (phaser, "Fall")), onlyH);
}

TEST (ModulationPresetRows, NamedRowsHoldTheirDefiningValues)
{
    // Classic phaser stages: 0, 33, 67, 100 for 4, 6, 8 and 10 stages.
    const std::map<std::string, float> stages = {
        {"Gentle", 33}, {"Four Stage", 0}, {"Six Stage", 33},  {"Eight Stage", 67}, {"Ten Stage", 100},
        {"Slow", 67},   {"Wide", 67},      {"Low Center", 67}, {"High Center", 67}, {"Resonant", 100},
    };
    // The rows without a stage count in their name use the same four positions; "Gentle" at 33,
    // for example, has six stages. stages.at throws for a name that the map lacks, so a renamed
    // row cannot slip through.
    for (const auto& row : phaserFactoryPresets (0))
    {
        EXPECT_EQ (at (row, "D"), stages.at (row.name.toStdString ())) << row.name;
    }

    // The list is a temporary that lives until the end of the expression, which is long enough for
    // at to read the value. The reference from rowNamed must not be stored here.
    EXPECT_EQ (at (rowNamed (doublerFactoryPresets (2), "Stable"), "B"), 0.0f);
    EXPECT_EQ (at (rowNamed (rotarySpeakerFactoryPresets (0), "Brake"), "A"), 0.0f);
    EXPECT_EQ (at (rowNamed (rotarySpeakerFactoryPresets (1), "Brake"), "A"), 0.0f);
}

TEST (ModulationPresetRows, RingModRowsAreThoseOfItsTable)
{
    // The first and last texts repeat those of the "Ring Mod" entry in devices, so a change to
    // either row has to be made in both places. C moves in steps of 50, with 50 in "Triangle" and
    // 100 in "Square", and E is 100 only in "Ratio Low" and "Ratio High".
    const char* expected[10] = {
        "Mix 42 A 43 B 3 C 0 D 50 E 0 F 0",     "Mix 55 A 55 B 8 C 0 D 50 E 0 F 0",
        "Mix 50 A 48 B 10 C 50 D 50 E 0 F 0",   "Mix 48 A 46 B 8 C 100 D 50 E 0 F 0",
        "Mix 52 A 50 B 8 C 0 D 100 E 0 F 0",    "Mix 58 A 25 B 5 C 0 D 35 E 0 F 0",
        "Mix 58 A 78 B 12 C 0 D 65 E 0 F 0",    "Mix 52 A 18 B 5 C 0 D 45 E 100 F 0",
        "Mix 55 A 62 B 10 C 50 D 55 E 100 F 0", "Mix 65 A 52 B 72 C 100 D 80 E 0 F 0",
    };
    const auto rows = ringModFactoryPresets (0);
    // The loop takes its length from rows while expected has ten entries, so a longer list must
    // stop here before it reads past the array.
    ASSERT_EQ (rows.size (), 10u);
    for (size_t i = 0; i < rows.size (); ++i)
    {
        EXPECT_EQ (rows[i].values, pairsOf (expected[i])) << rows[i].name;
    }
}
