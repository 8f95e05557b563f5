/*
 * Checks every delay and reverb factory preset against tables written out by hand, one entry for
 * each of the eight Devices. For each Device the names are compared first, since the later delay
 * checks look rows up by name. The first and last rows are then compared value by value, and the
 * rows between them only against rules: which keys they have, whole percentages, switch positions
 * and limits. A renamed or reordered preset therefore has to be changed in the table here too,
 * including any set or map that mentions it.
 */
#include <gtest/gtest.h>

#include "PresetTestSupport.h"
#include "effects/presets/EffectFactoryPresetTables.h"

#include <map>
#include <set>

using namespace kelvo;
using namespace kelvo::presettest;

namespace
{
using Names = std::vector<std::string>;
using NameSet = std::set<std::string>;

// What one delay Device must offer. The two sets hold names out of rows; a row that is missing
// from a set must have that switch at 0, so a misspelt name makes the real row fail.
struct DelayDevice
{
    Names rows;
    NameSet pingPong; // D 100
    NameSet synced;   // E 100
    // The full values of the first and last rows, as alternating keys and numbers that pairsOf
    // turns into pairs.
    const char* first;
    const char* last;
};

// Indexed by the Device number, so the order of the entries matters. The sets and the texts have
// to agree: "Feedback Edge" closes Device 0, stands in its pingPong set and has D 100 in its last
// text.
const DelayDevice delayDevices[8] = {
    {{"Clean Eighth", "Dotted Echo", "Dark Quarter", "Ping Pong", "Wide Long", "Slap", "Dub", "Bright Repeat",
      "Soft Space", "Feedback Edge"},
     {"Ping Pong", "Wide Long", "Soft Space", "Feedback Edge"},
     {"Clean Eighth", "Dotted Echo", "Dark Quarter", "Ping Pong"},
     "Mix 35 A 50 B 32 C 12 D 0 E 100 G 0 H 0 I 0",
     "Mix 60 A 48 B 92 C 55 D 100 E 0 G 0 H 0 I 0"},
    {{"Tape Slap", "Warm Echo", "Old Machine", "Wow Echo", "Flutter Head", "Tape Ping Pong", "Dark Reel",
      "Multi Head Feel", "Dream Tape", "Runaway Tape"},
     {"Tape Ping Pong", "Dream Tape"},
     {},
     "Mix 32 A 10 B 18 C 22 D 0 E 0 G 30 H 20 I 20",
     "Mix 65 A 52 B 90 C 70 D 0 E 0 G 82 H 70 I 50"},
    {{"Analog Short", "Bucket Warm", "Dark Analog", "BBD Ping Pong", "Clock Wobble", "Companded", "Murky Echo",
      "Analog Space", "Short Dirty", "BBD Edge"},
     {"BBD Ping Pong", "Analog Space", "BBD Edge"},
     {},
     "Mix 32 A 18 B 24 C 48 D 0 E 0 G 40 H 15 I 35",
     "Mix 62 A 48 B 90 C 80 D 100 E 0 G 95 H 45 I 78"},
    {{"Four Taps", "Rhythmic Wide", "Odd Pattern", "Tap Cascade", "Sparse Pattern", "Stereo Taps", "Dark Rhythm",
      "Ambient Taps", "Fast Pattern", "Tap Storm"},
     {"Tap Cascade", "Ambient Taps", "Tap Storm"},
     {"Rhythmic Wide", "Odd Pattern", "Dark Rhythm"},
     "Mix 38 A 52 B 36 C 30 D 0 E 0 G 0 H 55 I 70",
     "Mix 65 A 58 B 88 C 55 D 100 E 0 G 72 H 100 I 100"},
    {{"Diffuse Echo", "Soft Diffusion", "Reverb Delay", "Ambient Smear", "Infinite Diffusion", "Diffuse Ping Pong",
      "Dark Cloud Echo", "Roomy Repeat", "Long Wash", "Ghost Tail"},
     {"Ambient Smear", "Infinite Diffusion", "Diffuse Ping Pong", "Ghost Tail"},
     {},
     "Mix 40 A 50 B 42 C 35 D 0 E 0 G 28 H 22 I 35",
     "Mix 60 A 55 B 84 C 76 D 100 E 0 G 88 H 100 I 92"},
    {{"Slap", "Swell", "Wide", "Backward Dark", "Dream Reverse", "Reverse Ping", "Slow Swell", "Smear Reverse",
      "Reverse Space", "Reverse Chaos"},
     {"Reverse Ping", "Reverse Space", "Reverse Chaos"},
     {},
     "Mix 35 A 18 B 22 C 30 D 0 E 0 G 25 H 5 I 20",
     "Mix 72 A 55 B 90 C 50 D 100 E 0 G 88 H 95 I 100"},
    {{"Fifth Up", "Octave Up", "Octave Down", "Subtle Lift", "Pitch Ping Pong", "Falling Echo", "Shimmer Delay",
      "Detuned Steps", "Dark Pitch", "Pitch Spiral"},
     {"Pitch Ping Pong", "Shimmer Delay", "Pitch Spiral"},
     {},
     "Mix 42 A 48 B 45 C 35 D 0 E 0 G 79 H 100 I 10",
     "Mix 68 A 58 B 88 C 58 D 100 E 0 G 100 H 100 I 65"},
    {{"Soft Grains", "Grain Echo", "Scattered", "Wide Granular", "Cloud Grains", "Tiny Grains", "Slow Smear",
      "Grain Ping Pong", "Dark Cloud", "Granular Chaos"},
     {"Wide Granular", "Grain Ping Pong", "Granular Chaos"},
     {},
     "Mix 42 A 48 B 40 C 38 D 0 E 0 G 35 H 18 I 28",
     "Mix 72 A 55 B 88 C 62 D 100 E 0 G 25 H 100 I 100"},
};

// What one reverb Device must offer, with first and last in the same text form as for the delays.
struct ReverbDevice
{
    Names rows;
    // The largest D a row may have, itself included: the last Device allows 8 and its "Huge" row
    // uses exactly 8.
    float maxPreDelay;
    const char* first;
    const char* last;
};

// Indexed by the Device number. Names such as "Wide" and "Dark" occur under several Devices, so a
// name alone doesn't identify a row.
const ReverbDevice reverbDevices[8] = {
    {{"Small Room", "Studio", "Large", "Cathedral", "Bright Long", "Dry Studio", "Dark Hall", "Wide Hall", "Slow Bloom",
      "Long Wash"},
     45,
     "Mix 25 A 28 B 20 C 30 D 4 E 85 G 50 H 25",
     "Mix 48 A 96 B 92 C 48 D 25 E 100 G 50 H 45"},
    {{"Vocal", "Drum", "Bright", "Dark", "Long", "Short Plate", "Smooth Plate", "Wide Plate", "Dark Long",
      "Huge Plate"},
     45,
     "Mix 32 A 45 B 38 C 24 D 8 E 92 G 72 H 20",
     "Mix 50 A 92 B 94 C 38 D 22 E 100 G 100 H 48"},
    {{"Small", "Amp", "Bright", "Dark", "Boing", "Loose", "Tight", "Wide", "Long", "Character"},
     5,
     "Mix 22 A 20 B 18 C 42 D 0 E 58 G 28 H 10",
     "Mix 38 A 58 B 55 C 36 D 2 E 76 G 78 H 42"},
    {{"Subtle", "Halo", "Bright", "Deep", "Heaven", "Light", "Warm", "Wide", "Slow", "Maximum"},
     45,
     "Mix 32 A 62 B 58 C 38 D 18 E 100 G 22 H 24",
     "Mix 64 A 100 B 100 C 28 D 40 E 100 G 100 H 62"},
    {{"Soft", "Wide", "Dark", "Moving", "Long", "Dry Bed", "Bloom", "Frozen", "Motion", "Infinite"},
     45,
     "Mix 24 A 62 B 58 C 52 D 15 E 100 G 68 H 28",
     "Mix 40 A 100 B 100 C 58 D 32 E 100 G 100 H 68"},
    {{"Soft", "Swell", "Dark", "Wide", "Dream", "Slow Rise", "Smear", "Chamber", "Long", "Huge"},
     45,
     "Mix 24 A 32 B 36 C 42 D 4 E 90 G 58 H 25",
     "Mix 42 A 100 B 92 C 62 D 28 E 100 G 96 H 72"},
    {{"Room", "Studio", "Chamber", "Dark", "Large", "Tight", "Bright", "Dense", "Wide", "Huge"},
     45,
     "Mix 18 A 25 B 30 C 35 D 2 E 88 G 35 H 55",
     "Mix 34 A 100 B 92 C 52 D 25 E 100 G 92 H 100"},
    {{"Tight", "Snare", "80s", "Long", "Hard Cut", "Short", "Dark", "Wide", "Soft", "Huge"},
     8,
     "Mix 40 A 30 B 28 C 40 D 0 E 85 G 15 H 55",
     "Mix 68 A 72 B 65 C 42 D 8 E 100 G 85 H 55"},
};

// Uses EXPECT throughout, so one bad value doesn't hide others in the same row. Both limits are
// inclusive, because switches sit at exactly 0 or 100.
void expectWholePercentages (const EffectFactoryPreset& row)
{
    for (const auto& [key, value] : row.values)
    {
        EXPECT_TRUE (isWhole (value)) << row.name << " " << key << " " << value;
        EXPECT_GE (value, 0.0f) << row.name << " " << key;
        EXPECT_LE (value, 100.0f) << row.name << " " << key;
    }
}
} // namespace

TEST (DelayPresetRows, EveryDeviceKeepsItsNamesKeysAndSwitches)
{
    // The G expected of each row of Device 6. "Fifth Up" and "Pitch Spiral" also appear in that
    // Device's first and last texts, with 79 and 100, and must be kept equal to them.
    const std::map<std::string, float> pitchG = {
        {"Fifth Up", 79},         {"Octave Up", 100},    {"Octave Down", 0},     {"Subtle Lift", 58},
        {"Pitch Ping Pong", 100}, {"Falling Echo", 25},  {"Shimmer Delay", 100}, {"Detuned Steps", 54},
        {"Dark Pitch", 83},       {"Pitch Spiral", 100},
    };
    for (int d = 0; d < 8; ++d)
    {
        // The checks below don't print the Device, so the trace adds its number to a failure.
        SCOPED_TRACE (d);
        const auto& device = delayDevices[d];
        const auto rows = delayFactoryPresets (d);
        // Has to stop the test on a mismatch: front and back need a list that isn't empty, and the
        // lookups by name need the expected names. The Devices after a failing one are then not
        // checked.
        ASSERT_EQ (namesOf (rows), device.rows);
        EXPECT_EQ (rows.front ().values, pairsOf (device.first));
        EXPECT_EQ (rows.back ().values, pairsOf (device.last));
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            // The sets and the map are keyed by std::string, while the preset holds its name as
            // another string type.
            const std::string name = row.name.toStdString ();
            EXPECT_EQ (row.mode, d);
            // Nine keys, with no F among them.
            EXPECT_EQ (keysOf (row), splitKeys ("Mix A B C D E G H I"));
            expectWholePercentages (row);
            // D is either fully on or fully off: under Device 3 "Tap Cascade" needs 100 and "Four
            // Taps" needs 0, and a value between them fails for either.
            EXPECT_EQ (at (row, "D"), device.pingPong.count (name) ? 100.0f : 0.0f);
            // Only Devices 0 and 3 have synced rows. The set is empty for the other six, which
            // makes 0 the only value accepted there.
            EXPECT_EQ (at (row, "E"), device.synced.count (name) ? 100.0f : 0.0f);
            if (d == 0)
            {
                EXPECT_EQ (at (row, "G"), 0.0f);
                EXPECT_EQ (at (row, "H"), 0.0f);
                EXPECT_EQ (at (row, "I"), 0.0f);
            }
            if (d == 6)
            {
                // at throws for a name that isn't in the map; the comparison of names above
                // guarantees that all ten are known.
                EXPECT_EQ (at (row, "G"), pitchG.at (name));
            }
        }
    }
}

TEST (ReverbPresetRows, EveryDeviceKeepsItsNamesKeysAndRanges)
{
    for (int d = 0; d < 8; ++d)
    {
        SCOPED_TRACE (d);
        const auto& device = reverbDevices[d];
        const auto rows = reverbFactoryPresets (d);
        // Fatal for the same reason as in the delay test: the next two lines read the first and
        // the last row.
        ASSERT_EQ (namesOf (rows), device.rows);
        EXPECT_EQ (rows.front ().values, pairsOf (device.first));
        EXPECT_EQ (rows.back ().values, pairsOf (device.last));
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            EXPECT_EQ (row.mode, d);
            // Eight keys: the delay's set without I.
            EXPECT_EQ (keysOf (row), splitKeys ("Mix A B C D E G H"));
            expectWholePercentages (row);
            // A limit, not a fixed value: under Device 2 any D from 0 to 5 passes, and its
            // "Character" row has 2.
            EXPECT_LE (at (row, "D"), device.maxPreDelay);
            if (d == 0)
            {
                // The first and last texts already fix G at 50 for this Device; this extends it to
                // the eight rows between them.
                EXPECT_EQ (at (row, "G"), 50.0f);
            }
        }
    }
}
