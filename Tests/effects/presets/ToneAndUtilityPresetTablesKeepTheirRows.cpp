/*
 * Checks the contents of the preset tables: which knob keys a row has and in what order, the exact
 * values of sample rows, and rules that hold across whole blocks. Two tables feed the first two
 * tests, one with the key list for a range of Devices and one with complete rows to compare. The
 * later tests state rules directly, such as a knob that holds the Device position or rows that
 * repeat each other. Values are compared as exact floats, so the expected numbers must be written
 * with the same decimals as in the tables. A lookup of a missing key yields -1000, outside the 0
 * to 100 range, and so fails these comparisons.
 */
#include <gtest/gtest.h>

#include "PresetTestSupport.h"
#include "effects/presets/EffectFactoryPresetTables.h"

#include <set>

using namespace kelvo;
using namespace kelvo::presettest;

namespace
{
using TableFn = List (*) (int);

// One entry covers the Devices from firstDevice to lastDevice, both included, that share a key
// list. A table whose Devices differ in their knobs needs several entries, as the filter does: 0
// to 3, then 4, then 5.
struct DeviceKeys
{
    const char* label;
    TableFn fn;
    int firstDevice;
    int lastDevice;
    const char* keys;
};

// Ten keys, shared by the entries whose rows carry the full set from Mix to I.
const char* const mixToI = "Mix A B C D E F G H I";

// The order of the letters matters, because the keys are compared as a sequence. The noise gate
// and limiter entries have neither Mix nor F, so a row that gained one of them would fail.
const DeviceKeys deviceKeys[] = {
    {"compressor", compressorFactoryPresets, 0, 4, mixToI},
    {"noise gate", noiseGateFactoryPresets, 0, 4, "A B C D E G H"},
    {"limiter", limiterFactoryPresets, 0, 4, "A B C D E G H"},
    {"distortion", distortionFactoryPresets, 0, 4, mixToI},
    {"saturation", saturationFactoryPresets, 0, 3, mixToI},
    {"amp", ampFactoryPresets, 0, 3, mixToI},
    {"exciter", exciterFactoryPresets, 0, 2, mixToI},
    {"filter", filterFactoryPresets, 0, 3, mixToI},
    {"wah", filterFactoryPresets, 4, 4, "Mix A B C D E"},
    {"auto wah", filterFactoryPresets, 5, 5, mixToI},
    {"parametric eq", eqFactoryPresets, 0, 1, "Mix A B C D E F G H I J K L M N O P"},
    {"graphic eq", eqFactoryPresets, 2, 2, "Mix A B C D E F G H I J K L M"},
    {"dynamic eq", eqFactoryPresets, 3, 3, "Mix A B C D E F G H I J K L M N"},
    {"program eq", eqFactoryPresets, 4, 4, "Mix A B C D E F G H I J"},
    {"baxandall", eqFactoryPresets, 5, 5, mixToI},
    {"tilt eq", eqFactoryPresets, 6, 6, "Mix A B C D E F"},
    {"tone stack", eqFactoryPresets, 7, 7, mixToI},
    {"crusher", loFiFactoryPresets, 0, 0, "Mix A"},
    {"sample and hold", loFiFactoryPresets, 1, 1, "Mix A B C D E F"},
    {"resampler and first codecs", loFiFactoryPresets, 2, 4, "Mix A B C D E F G"},
    {"other lo-fi", loFiFactoryPresets, 5, 9, "Mix A B C D E F G H"},
    {"m/s width", utilityFactoryPresets, 0, 0, "A"},
    {"widths", utilityFactoryPresets, 1, 3, "A B C D E"},
    {"gain", utilityFactoryPresets, 4, 4, "A B C D"},
    {"channel", utilityFactoryPresets, 5, 5, "A B C"},
    {"polarity", utilityFactoryPresets, 6, 6, "Mix A B"},
    {"alignment and all-pass", utilityFactoryPresets, 7, 8, "Mix A B C D"},
    {"creative", creativeFactoryPresets, 0, 5, mixToI},
};

// index counts from 0 inside the list of one Device, not in the full table. pairs holds the whole
// row in its stored order, so a missing, extra or swapped pair fails just as a wrong value does.
struct SampleRow
{
    TableFn fn;
    int device;
    size_t index;
    const char* name;
    const char* pairs;
};

// Rows checked by hand against their tables, picked where a neighbouring row
// or column would differ; fractional cells are the floats nearest to the
// decimals written there.
const SampleRow sampleRows[] = {
    {compressorFactoryPresets, 0, 7, "Smooth", "Mix 100 A 45 B 54 C 55 D 78 E 100 F 0 G 50 H 50 I 50"},
    {compressorFactoryPresets, 1, 9, "Crush", "Mix 100 A 82 B 100 C 8 D 28 E 12 F 25 G 0 H 62 I 72"},
    {compressorFactoryPresets, 3, 6, "Peakier", "Mix 100 A 48 B 45 C 32 D 58 E 48 F 75 G 72 H 8 I 58"},
    {compressorFactoryPresets, 4, 8, "Parallel", "Mix 58 A 62 B 58 C 35 D 58 E 62 F 100 G 88 H 82 I 62"},
    {noiseGateFactoryPresets, 2, 4, "Wide Gap", "A 42 B 100 C 12 D 28 E 52 G 38 H 45"},
    {noiseGateFactoryPresets, 4, 8, "No Retrig", "A 62 B 8 C 35 D 45 E 82 G 72 H 0"},
    {limiterFactoryPresets, 0, 1, "-1dB", "A 91.667 B 0 C 50 D 50 E 50 G 50 H 50"},
    {limiterFactoryPresets, 2, 5, "Peak Margin", "A 100 B 28 C 72 D 62 E 100 G 88 H 100"},
    {limiterFactoryPresets, 3, 7, "Clip Unlinked", "A 91.667 B 42 C 55 D 58 E 72 G 72 H 0"},
    {limiterFactoryPresets, 4, 4, "Smooth", "A 83.333 B 32 C 45 D 88 E 42 G 100 H 100"},
    {distortionFactoryPresets, 2, 6, "Biased", "Mix 100 A 65 B 55 C 62 D 88 E 58 F 50 G 35 H 62 I 60"},
    {distortionFactoryPresets, 3, 3, "Half Minus", "Mix 100 A 45 B 62 C 72 D 48 E 100 F 75 G 100 H 55 I 55"},
    {saturationFactoryPresets, 1, 6, "Sat Dual Stage", "Mix 100 A 42 B 58 C 60 D 62 E 52 F 33.3333 G 100 H 78 I 60"},
    {saturationFactoryPresets, 2, 3, "Wide", "Mix 100 A 28 B 72 C 2 D 38 E 32 F 66.6667 G 0 H 68 I 55"},
    {ampFactoryPresets, 0, 8, "Parallel", "Mix 58 A 48 B 62 C 68 D 42 E 12 F 0 G 35 H 82 I 58"},
    {ampFactoryPresets, 2, 9, "Maximum", "Mix 100 A 100 B 100 C 0 D 100 E 100 F 66.6667 G 100 H 100 I 68"},
    {exciterFactoryPresets, 1, 4, "Narrow", "Mix 100 A 35 B 45 C 8 D 38 E 42 F 50 G 25 H 52 I 45"},
    {exciterFactoryPresets, 2, 6, "DeEssed", "Mix 100 A 38 B 45 C 38 D 72 E 35 F 100 G 100 H 55 I 48"},
    {filterFactoryPresets, 1, 7, "Auto", "Mix 100 A 35 B 55 C 0 D 35 E 100 F 82 G 18 H 68 I 65"},
    {filterFactoryPresets, 4, 7, "Soft Funk", "Mix 82 A 46 B 52 C 62 D 5 E 52"},
    {filterFactoryPresets, 5, 5, "Slow Bloom", "Mix 92 A 30 B 56 C 72 D 4 E 100 F 55 G 62 H 72 I 48"},
    {eqFactoryPresets, 0, 5, "Telephone",
     "Mix 100 A 45 B 53 C 25 D 50 E 58 F 68 G 44 H 84 I 55 J 48 K 45 L 52 M 28 N 50 O 76 P 50"},
    {eqFactoryPresets, 2, 8, "Narrow Cuts",
     "Mix 100 A 50 B 42 C 50 D 50 E 38 F 50 G 50 H 35 I 50 J 50 K 75 L 100 M 50"},
    {eqFactoryPresets, 3, 7, "Fast", "Mix 100 A 58 B 60 C 48 D 28 E 82 F 55 G 48 H 30 I 82 J 0 K 25 L 0 M 50 N 60"},
    {eqFactoryPresets, 4, 8, "Parallel", "Mix 58 A 62 B 35 C 30 D 58 E 76 F 38 G 30 H 72 I 55 J 50"},
    {eqFactoryPresets, 6, 7, "Steep", "Mix 100 A 68 B 50 C 100 D 85 E 0 F 50"},
    {eqFactoryPresets, 7, 9, "Extreme", "Mix 100 A 100 B 0 C 100 D 0 E 100 F 100 G 100 H 50 I 100"},
    {loFiFactoryPresets, 0, 7, "3 Bit", "Mix 100 A 87"},
    {loFiFactoryPresets, 2, 4, "Jitter", "Mix 100 A 48 B 52 C 18 D 100 E 55 F 50 G 28"},
    {loFiFactoryPresets, 5, 8, "Parallel", "Mix 55 A 82 B 82 C 78 D 72 E 72 F 50 G 48 H 82"},
    {loFiFactoryPresets, 8, 9, "Maximum", "Mix 100 A 100 B 100 C 100 D 100 E 100 F 50 G 0 H 100"},
    {utilityFactoryPresets, 1, 5, "Crossfeed", "A 58 B 42 C 0 D 72 E 48"},
    {utilityFactoryPresets, 3, 9, "Extreme", "A 100 B 0 C 100 D 100 E 0"},
    {utilityFactoryPresets, 5, 9, "Mono -6 Law", "A 16.667 B 50 C 0"},
    {utilityFactoryPresets, 6, 8, "Right -3dB", "Mix 100 A 66.667 B 37.5"},
    {utilityFactoryPresets, 7, 2, "Left 0.1ms", "Mix 100 A 0 B 2 C 50 D 50"},
    {utilityFactoryPresets, 8, 7, "Opposed Medium", "Mix 100 A 72 B 100 C 33.333 D 50"},
    {creativeFactoryPresets, 2, 8, "Slow Spectrum", "Mix 48 A 46 B 78 C 58 D 42 E 88 F 1 G 55 H 45 I 95"},
    {creativeFactoryPresets, 3, 4, "Slow Grains", "Mix 46 A 70 B 82 C 38 D 44 E 68 F 35 G 42 H 2 I 88"},
    {creativeFactoryPresets, 5, 6, "Positive Orbit", "Mix 44 A 62 B 42 C 62 D 18 E 82 F 10 G 20 H 20 I 32"},
};

// Asks for Devices 0 to deviceCount - 1 and takes the first row of each. Each of these lists must
// have a row, since front on an empty vector is undefined.
std::vector<std::string> firstNames (TableFn fn, int deviceCount)
{
    std::vector<std::string> names;
    for (int d = 0; d < deviceCount; ++d)
        names.push_back (fn (d).front ().name.toStdString ());
    return names;
}
} // namespace

TEST (ToneAndUtilityPresetRows, EveryRowOfADeviceCarriesItsKeysInOrder)
{
    for (const auto& d : deviceKeys)
        for (int device = d.firstDevice; device <= d.lastDevice; ++device)
        {
            // The label alone would be ambiguous for an entry that spans several Devices, so the
            // trace adds the number.
            SCOPED_TRACE (std::string (d.label) + " " + std::to_string (device));
            const auto rows = d.fn (device);
            ASSERT_EQ (rows.size (), 10u);
            std::set<juce::String> names;
            for (const auto& row : rows)
            {
                // Comparing sequences also rejects a key that appears twice, which a lookup by key
                // would hide by returning the last pair.
                EXPECT_EQ (keysOf (row), splitKeys (d.keys)) << row.name;
                // insert reports false in second when the name is already in the set. The set is
                // new for each Device, so the same name may appear under different Devices.
                EXPECT_TRUE (names.insert (row.name).second) << "repeated " << row.name;
                for (const auto& [key, value] : row.values)
                {
                    // Both ends are allowed: 0 and 100 are ordinary knob positions.
                    EXPECT_GE (value, 0.0f) << row.name << " " << key;
                    EXPECT_LE (value, 100.0f) << row.name << " " << key;
                }
            }
        }
}

TEST (ToneAndUtilityPresetRows, SampleRowsMatchTheirTables)
{
    for (const auto& s : sampleRows)
    {
        SCOPED_TRACE (s.name);
        const auto rows = s.fn (s.device);
        // Stops before the index is used if the list is too short.
        ASSERT_LT (s.index, rows.size ());
        EXPECT_EQ (rows[s.index].name, s.name);
        // An exact comparison works because pairsOf turns the text into the nearest float, the
        // same float that a literal with those decimals gives.
        EXPECT_EQ (rows[s.index].values, pairsOf (s.pairs));
    }
}

TEST (ToneAndUtilityPresetRows, DecimalCellsAreTheFloatsNearestTheirDecimals)
{
    // Nearest to the written decimal, not to the fraction it stands for.
    const float minusOneDb = at (limiterFactoryPresets (0)[1], "A");
    // 275 / 3 is 91.66666..., about 0.0003 below 91.667. Floats of this size lie less than 0.00001
    // apart, so the two are different values and the next line can tell them apart.
    EXPECT_EQ (minusOneDb, 91.667f);
    EXPECT_NE (minusOneDb, (float)(275.0 / 3.0));
    const float tubeSaturation = at (saturationFactoryPresets (1)[0], "F");
    // Here the gap to 100 / 3 is only about 0.00003, still several float steps wide. Rewriting the
    // cell as a computed fraction would therefore break this check.
    EXPECT_EQ (tubeSaturation, 33.3333f);
    EXPECT_NE (tubeSaturation, (float)(100.0 / 3.0));
    EXPECT_EQ (at (ampFactoryPresets (2)[0], "F"), 66.6667f);
    EXPECT_EQ (at (utilityFactoryPresets (5)[5], "A"), 83.333f);
    // 37.5 has an exact binary form, so no rounding is involved in this one.
    EXPECT_EQ (at (utilityFactoryPresets (4)[2], "A"), 37.5f);
}

TEST (ToneAndUtilityPresetRows, KnobsThatCarryTheDeviceHoldItsPosition)
{
    // Five Devices spread over 0 to 100 give steps of 25: Device 3 must hold 75 in F. These
    // products are exact in float.
    for (int d = 0; d < 5; ++d)
        for (const auto& row : compressorFactoryPresets (d))
            EXPECT_EQ (at (row, "F"), 25.0f * (float)d) << d << " " << row.name;

    // The place in each list is the Device number and its length is the number of Devices tested.
    // Four Devices give thirds, written with four decimals as in the tables, and three give
    // halves.
    const std::pair<TableFn, std::vector<float>> drive[] = {
        {distortionFactoryPresets, {0, 25, 50, 75, 100}},
        {saturationFactoryPresets, {0, 33.3333f, 66.6667f, 100}},
        {ampFactoryPresets, {0, 33.3333f, 66.6667f, 100}},
        {exciterFactoryPresets, {0, 50, 100}},
    };
    for (const auto& [fn, positions] : drive)
        for (size_t d = 0; d < positions.size (); ++d)
            for (const auto& row : fn ((int)d))
                EXPECT_EQ (at (row, "F"), positions[d]) << d << " " << row.name;
}

TEST (ToneAndUtilityPresetRows, FixedKnobsAndMixesStandWhereTheTablesPutThem)
{
    // The functions share one pointer type, so a braced list can hold them and the same checks run
    // on both. Only Device 0 is asked for: elsewhere these knobs vary, as the compressor sample
    // with G 0 and H 62 shows.
    for (const auto fn : {compressorFactoryPresets, distortionFactoryPresets})
        for (const auto& row : fn (0))
            for (const char* key : {"G", "H", "I"})
                EXPECT_EQ (at (row, key), 50.0f) << row.name << " " << key;
    for (const auto& row : noiseGateFactoryPresets (0))
        for (const char* key : {"G", "H"})
            EXPECT_EQ (at (row, key), 50.0f) << row.name << " " << key;
    for (const auto& row : limiterFactoryPresets (0))
        for (const char* key : {"C", "D", "E", "G", "H"})
            EXPECT_EQ (at (row, key), 50.0f) << row.name << " " << key;
    // The ceilings are looked up as exact floats, so 91.667 must not be replaced by a fraction. A
    // row without A reads -1000, which is not in the set.
    const std::set<float> ceilings{100.0f, 91.667f, 83.333f, 75.0f};
    for (const auto& row : limiterFactoryPresets (-1))
        EXPECT_EQ (ceilings.count (at (row, "A")), 1u) << row.name;

    // Mode 0 is left out because its rows carry only Mix and A, so reading F there would give
    // -1000.
    for (int mode = 1; mode <= 9; ++mode)
    {
        const auto rows = loFiFactoryPresets (mode);
        for (size_t i = 0; i < rows.size (); ++i)
        {
            EXPECT_EQ (at (rows[i], "F"), 50.0f) << mode << " " << rows[i].name;
            // Only the row at index 8 is mixed below 100. Its Mix is 55 in modes 3 and 5 and 58 in
            // the others.
            const float parallelMix = (mode == 3 || mode == 5) ? 55.0f : 58.0f;
            EXPECT_EQ (at (rows[i], "Mix"), i == 8 ? parallelMix : 100.0f) << mode << " " << rows[i].name;
        }
        EXPECT_EQ (rows[8].name, "Parallel");
        // Mode 6 is the one exception to the plain name.
        EXPECT_EQ (rows[9].name, mode == 6 ? "Noise Maximum" : "Maximum");
    }

    for (const auto& row : eqFactoryPresets (-1))
    {
        // The name is the only sign of a reduced Mix here, so renaming such a row changes which
        // value is expected of it.
        const bool parallel = row.name == "Parallel";
        EXPECT_EQ (at (row, "Mix"), parallel ? 58.0f : 100.0f) << row.mode << " " << row.name;
        if (parallel)
        {
            // Limits the name, and with it the Mix of 58, to Devices 4 and 7. The same name in
            // another block would fail here even with a matching Mix.
            EXPECT_TRUE (row.mode == 4 || row.mode == 7) << row.mode;
        }
    }
    for (int engine = 0; engine < 8; ++engine)
        EXPECT_EQ (eqFactoryPresets (engine).back ().name, "Extreme") << engine;

    // The creative rows have no common Mix value, so only the band is fixed, with 28 and 62 both
    // allowed.
    for (const auto& row : creativeFactoryPresets (-1))
    {
        EXPECT_GE (at (row, "Mix"), 28.0f) << row.name;
        EXPECT_LE (at (row, "Mix"), 62.0f) << row.name;
    }
}

TEST (ToneAndUtilityPresetRows, FirstRowsAreTheStartingPresetsOfTheirDevices)
{
    // Comparing the whole vector ties each name to its Device: Warm LP must come from Device 1,
    // not merely appear somewhere.
    EXPECT_EQ (firstNames (filterFactoryPresets, 6), (std::vector<std::string>{"Lowpass", "Warm LP", "Smooth", "Clean",
                                                                               "Classic Pedal", "Classic Auto Wah"}));
    EXPECT_EQ (firstNames (creativeFactoryPresets, 6),
               (std::vector<std::string>{"Harmonic Glass", "Matrix Echo", "Living Spectrum", "Soft Grains",
                                         "Soft Evolution", "Gentle Drift"}));
    EXPECT_EQ (namesOf (utilityFactoryPresets (4)),
               (std::vector<std::string>{"Unity", "-12 dB", "-6 dB", "+6 dB", "+12 dB", "Fine +1", "Left -3",
                                         "Right -3", "Smooth", "Maximum"}));
    EXPECT_EQ (namesOf (ampFactoryPresets (0)).back (), "Hot");
    EXPECT_EQ (namesOf (ampFactoryPresets (0))[8], "Parallel");
    for (const auto& row : saturationFactoryPresets (1))
        EXPECT_TRUE (row.name.startsWith ("Sat ")) << row.name;
    // With -1 the blocks are joined in Device order, so front is the first row of Device 0 and
    // back is the last row of the last Device. These lines would catch blocks joined in another
    // order.
    EXPECT_EQ (loFiFactoryPresets (-1).front ().name, "Clean");
    EXPECT_EQ (loFiFactoryPresets (-1).back ().name, "Maximum");
    EXPECT_EQ (utilityFactoryPresets (-1).front ().name, "Mono");
    EXPECT_EQ (utilityFactoryPresets (-1).back ().name, "Opposed Four Stage");
    EXPECT_EQ (filterFactoryPresets (-1).back ().name, "Extreme Envelope");
    EXPECT_EQ (creativeFactoryPresets (-1).back ().name, "Frequency Collapse");
}

// Rows with the same values under different names are presets of their own.
TEST (ToneAndUtilityPresetRows, DocumentedDuplicateRowsStayInTheirPlaces)
{
    // Only the values are compared, since the names differ and whole rows would be unequal. The
    // names are checked beside them so that the indexes are known to point at the intended rows.
    const auto width = utilityFactoryPresets (0);
    EXPECT_EQ (width[4].name, "Wide");
    EXPECT_EQ (width[6].name, "Mono Bass");
    EXPECT_EQ (width[4].values, width[6].values);
    EXPECT_EQ (width[8].name, "Parallel");
    EXPECT_EQ (width[9].name, "Maximum");
    EXPECT_EQ (width[8].values, width[9].values);
    const auto gain = utilityFactoryPresets (4);
    // Indexes 3 and 8 are the rows named +6 dB and Smooth.
    EXPECT_EQ (gain[3].values, gain[8].values);

    // The text leaves out Mix and F because limiter rows have neither. Device 0 is missing from
    // the list below because its C, D, E, G and H stay at 50, so it can't have such a row.
    const auto allHundred = pairsOf ("A 100 B 100 C 100 D 100 E 100 G 100 H 100");
    const std::pair<int, const char*> limiterMaxima[] = {
        {1, "Maximum"}, {2, "Peak Maximum"}, {3, "Clip Maximum"}, {4, "Extreme"}};
    for (const auto& [device, name] : limiterMaxima)
    {
        const auto row = limiterFactoryPresets (device).back ();
        EXPECT_EQ (row.name, name);
        EXPECT_EQ (row.values, allHundred) << name;
    }

    // Name and values match, so mode is what tells the two rows apart: 0 for one, 3 for the other.
    const auto stateVariable = filterFactoryPresets (0).back ();
    const auto sallenKey = filterFactoryPresets (3).back ();
    EXPECT_EQ (stateVariable.name, "Extreme");
    EXPECT_EQ (sallenKey.name, "Extreme");
    EXPECT_EQ (stateVariable.values, sallenKey.values);
    EXPECT_EQ (stateVariable.mode, 0);
    EXPECT_EQ (sallenKey.mode, 3);

    // The last rows of modes 5, 7 and 9 share one set of values. Editing one of them alone breaks
    // this check.
    const auto lowBitrate = loFiFactoryPresets (5).back ();
    EXPECT_EQ (loFiFactoryPresets (7).back ().values, lowBitrate.values);
    EXPECT_EQ (loFiFactoryPresets (9).back ().values, lowBitrate.values);

    // Same name, different values.
    const auto matrixBloom = creativeFactoryPresets (1)[4];
    // The two rows sit at different indexes, 4 and 7, in their Devices. Any code that finds a
    // preset by name alone would confuse them.
    const auto diffusionBloom = creativeFactoryPresets (4)[7];
    EXPECT_EQ (matrixBloom.name, "Event Bloom");
    EXPECT_EQ (diffusionBloom.name, "Event Bloom");
    EXPECT_NE (matrixBloom.values, diffusionBloom.values);
}
