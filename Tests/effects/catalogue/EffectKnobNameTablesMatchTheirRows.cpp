/*
 * Checks the tables that name an effect's knobs, where each table is a function from a row number
 * to a fixed-size array of strings. allTables() brings the thirty tables, whose arrays differ in
 * size, to one common shape, so that a test can loop over them or fetch one through table().
 * Expected rows are written as short strings such as "G=Age|H=Wow/Flutter", which expectRow()
 * splits with parseExpected() and compares knob by knob. Further tests tie the row counts to the
 * device lists and check the functions that turn an effect type or a knob value into a row. The
 * list of tables is the only shared state and is constant once built, so the tests can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/catalogue/EffectParameterNames.h"

#include <functional>
#include <limits>
#include <map>

using namespace kelvo;

namespace
{
// One knob-name table in a form that no longer depends on its array size. The macro below fills
// the fields by position, so their order here must match the order there.
struct Table
{
    // The key that table() searches for, and the text that failure messages print.
    const char* name;
    // Position i in this string is the knob that element i of a row names. With "GHI", element 1
    // belongs to knob H.
    const char* letters;
    // Rows 0 to rows - 1 hold names; a higher row number is still a legal argument and must give
    // empty names.
    uint32_t rows;
    // Returns a vector because the tables' arrays have different lengths, from 3 names for "GHI"
    // to 16 for "ABCDEFGHIJKLMNOP".
    std::function<std::vector<juce::String> (uint32_t)> names;
};

// Turns a table function into the common type. The compiler deduces n from the function's return
// type, so no caller has to state the number of knobs.
template <size_t n>
std::function<std::vector<juce::String> (uint32_t)> wrap (std::array<juce::String, n> (*fn) (uint32_t))
{
    // The lambda holds the plain function pointer by value, so it can outlive this call without
    // referring to a local.
    return [fn] (uint32_t row)
    {
        // The copy keeps the order and the full length n for every row, also one past the end.
        // expectRow() relies on this when it compares the number of names with the number of
        // letters.
        const auto a = fn (row);
        return std::vector<juce::String> (a.begin (), a.end ());
    };
}

// Builds a Table from the stem that the three identifiers share. KELVO_TABLE (delayDevice) uses
// delayDeviceParameterLetters, delayDeviceParameterRows and delayDeviceParameterNames, and joins
// the quoted stem to "ParameterNames" to get the lookup key "delayDeviceParameterNames". A table
// that does not follow this naming pattern will not compile here.
#define KELVO_TABLE(base)                                                                                              \
    Table                                                                                                              \
    {                                                                                                                  \
#base "ParameterNames", base##ParameterLetters, base##ParameterRows, wrap(base##ParameterNames)                \
    }

// Gives every caller the same list by reference. A new table has to be entered here and in the
// cases of LettersAndRowCounts, which compares the two sizes.
const std::vector<Table>& allTables ()
{
    // Built once, on the first call, and kept until the program ends, so the references that
    // table() hands out stay valid in every test.
    static const std::vector<Table> tables = {
        KELVO_TABLE (delayDevice),
        KELVO_TABLE (phaserDevice),
        KELVO_TABLE (flangerDevice),
        KELVO_TABLE (chorusDevice),
        KELVO_TABLE (doublerDevice),
        KELVO_TABLE (rotarySpeakerDevice),
        KELVO_TABLE (tremoloDevice),
        KELVO_TABLE (ringModDevice),
        KELVO_TABLE (pitchShiftDevice),
        KELVO_TABLE (vibratoDevice),
        KELVO_TABLE (frequencyShifterDevice),
        KELVO_TABLE (scannerDevice),
        KELVO_TABLE (dopplerOrbitDevice),
        KELVO_TABLE (phaseModulatorDevice),
        KELVO_TABLE (combModulatorDevice),
        KELVO_TABLE (pitchHarmonyDevice),
        KELVO_TABLE (octaverDevice),
        KELVO_TABLE (pitchCorrectionDevice),
        KELVO_TABLE (compressorDevice),
        KELVO_TABLE (distortionDevice),
        KELVO_TABLE (filterDevice),
        KELVO_TABLE (noiseGateDevice),
        KELVO_TABLE (limiterDevice),
        KELVO_TABLE (saturationDevice),
        KELVO_TABLE (ampDevice),
        KELVO_TABLE (exciterDevice),
        KELVO_TABLE (creativeDevice),
        KELVO_TABLE (eqEngine),
        KELVO_TABLE (loFiEngine),
        KELVO_TABLE (utilityEngine),
    };
    return tables;
}
#undef KELVO_TABLE

// Finds a table by its full name with a linear search. Converting to juce::String makes the
// comparison one of text, not of pointers.
const Table& table (const char* name)
{
    for (const auto& t : allTables ())
        if (juce::String (t.name) == name)
            return t;
    // ADD_FAILURE marks the test as failed but does not leave the function, so a valid reference
    // must still be returned. Later checks then run against the first table and may report more
    // mismatches; the "no table" message is the one to follow up.
    ADD_FAILURE () << "no table " << name;
    return allTables ().front ();
}

// "G=Age|H=Wow/Flutter" -> letter -> name; every letter not listed is empty.
std::map<char, juce::String> parseExpected (const char* listed)
{
    // A repeated letter would overwrite its earlier entry, because the letter is the key.
    std::map<char, juce::String> out;
    // Splits at "|" only, so spaces and slashes stay part of a name. From "H=Wow/Flutter" the
    // first character becomes the key 'H' and everything after the first "=" becomes the value
    // "Wow/Flutter". An item without "=" would give its letter an empty name.
    for (const auto& item : juce::StringArray::fromTokens (listed, "|", ""))
        if (item.isNotEmpty ())
            out[(char)item[0]] = item.fromFirstOccurrenceOf ("=", false, false);
    return out;
}

// Compares a whole row, not just the listed knobs: a name that turns up on an unlisted letter
// fails as well as a missing or wrong one.
void expectRow (const Table& t, uint32_t row, const char* listed)
{
    const auto expected = parseExpected (listed);
    const auto names = t.names (row);
    const juce::String letters (t.letters);
    // The loop below indexes names by the position of a letter, so both must have the same length.
    // On a mismatch ASSERT_EQ returns from this function only, and the calling test goes on with
    // its next row.
    ASSERT_EQ ((int)names.size (), letters.length ()) << t.name;
    // The loop below walks the table's own letters and would never look at an expected entry for a
    // letter the table lacks. This check reports such an entry, for instance a "J" listed for a
    // table with "GHI".
    for (const auto& [letter, name] : expected)
        EXPECT_GE (letters.indexOfChar ((juce::juce_wchar)letter), 0) << t.name << " has no knob " << letter;
    // Goes through the table's letters in order, so i is both the position of the letter and the
    // index of its name.
    for (int i = 0; i < letters.length (); ++i)
    {
        const auto it = expected.find ((char)letters[i]);
        // A letter that is absent from the expected text must have an empty name.
        const juce::String want = it == expected.end () ? juce::String () : it->second;
        EXPECT_EQ (names[(size_t)i], want) << t.name << " row " << row << " knob " << (char)letters[i];
    }
}
} // namespace

// Pins the letters and the row count of each table as literals, so that a change to either has to
// be made on purpose in two places.
TEST (EffectKnobNameTables, LettersAndRowCounts)
{
    struct Case
    {
        const char* name;
        const char* letters;
        uint32_t rows;
    };
    // The order of these cases does not matter, since each table is looked up by name.
    const Case cases[] = {
        {"delayDeviceParameterNames", "GHI", 8},
        {"phaserDeviceParameterNames", "HIJ", 8},
        {"flangerDeviceParameterNames", "IJK", 7},
        {"chorusDeviceParameterNames", "CDEFGH", 5},
        {"doublerDeviceParameterNames", "DEF", 7},
        {"rotarySpeakerDeviceParameterNames", "DEF", 7},
        {"tremoloDeviceParameterNames", "GHIJKLMNOP", 4},
        {"ringModDeviceParameterNames", "GHI", 7},
        {"pitchShiftDeviceParameterNames", "CDEGHI", 4},
        {"vibratoDeviceParameterNames", "GHI", 7},
        {"frequencyShifterDeviceParameterNames", "GHI", 7},
        {"scannerDeviceParameterNames", "GHI", 6},
        {"dopplerOrbitDeviceParameterNames", "GHI", 7},
        {"phaseModulatorDeviceParameterNames", "GHI", 6},
        {"combModulatorDeviceParameterNames", "GHI", 7},
        {"pitchHarmonyDeviceParameterNames", "ABCDEGHI", 4},
        {"octaverDeviceParameterNames", "ABCDEGHI", 4},
        {"pitchCorrectionDeviceParameterNames", "ABCDEGHI", 4},
        {"compressorDeviceParameterNames", "ABCDEGHI", 5},
        {"distortionDeviceParameterNames", "ABCDEGHI", 5},
        {"filterDeviceParameterNames", "ABCDEFGHI", 6},
        {"noiseGateDeviceParameterNames", "ABCDEGHI", 5},
        {"limiterDeviceParameterNames", "ABCDEGHI", 5},
        {"saturationDeviceParameterNames", "ABCDEGHI", 4},
        {"ampDeviceParameterNames", "ABCDEGHI", 4},
        {"exciterDeviceParameterNames", "ABCDEGHI", 3},
        {"creativeDeviceParameterNames", "ABCDEFGHI", 6},
        {"eqEngineParameterNames", "ABCDEFGHIJKLMNOP", 8},
        {"loFiEngineParameterNames", "ABCDEFGHIJKLMNOP", 10},
        {"utilityEngineParameterNames", "ABCDEFGHIJKLMNOP", 13},
    };
    // Catches a table that was added to allTables() but has no case here. The opposite, a case
    // whose name is not in the list, is reported by table().
    ASSERT_EQ (std::size (cases), allTables ().size ());
    for (const auto& c : cases)
    {
        const auto& t = table (c.name);
        // One side is a juce::String so that the characters are compared; two plain char pointers
        // would be compared by address.
        EXPECT_EQ (juce::String (t.letters), c.letters) << c.name;
        EXPECT_EQ (t.rows, c.rows) << c.name;
    }
}

// For these tables the row number is the device's index in its name list, so a device added to the
// list needs a row in the table too. The phaser, flanger and other tables that go by algorithm are
// left out.
TEST (EffectKnobNameTables, DeviceIndexedTablesHaveOneRowPerDevice)
{
    struct Case
    {
        const char* name;
        int devices;
    };
    const Case cases[] = {
        {"delayDeviceParameterNames", delayDeviceNames ().size ()},
        {"chorusDeviceParameterNames", chorusDeviceNames ().size ()},
        {"tremoloDeviceParameterNames", tremoloDeviceNames ().size ()},
        {"pitchShiftDeviceParameterNames", pitchShiftDeviceNames ().size ()},
        {"pitchHarmonyDeviceParameterNames", pitchHarmonyDeviceNames ().size ()},
        {"octaverDeviceParameterNames", octaverDeviceNames ().size ()},
        {"pitchCorrectionDeviceParameterNames", pitchCorrectionDeviceNames ().size ()},
        {"compressorDeviceParameterNames", compressorDeviceNames ().size ()},
        {"distortionDeviceParameterNames", distortionDeviceNames ().size ()},
        {"filterDeviceParameterNames", filterDeviceNames ().size ()},
        {"noiseGateDeviceParameterNames", noiseGateDeviceNames ().size ()},
        {"limiterDeviceParameterNames", limiterDeviceNames ().size ()},
        {"saturationDeviceParameterNames", saturationDeviceNames ().size ()},
        {"ampDeviceParameterNames", ampDeviceNames ().size ()},
        {"exciterDeviceParameterNames", exciterDeviceNames ().size ()},
        {"creativeDeviceParameterNames", creativeDeviceNames ().size ()},
    };
    // The cast brings the unsigned row count to the int that StringArray::size() returns, which
    // avoids a comparison of mixed signs.
    for (const auto& c : cases)
        EXPECT_EQ ((int)table (c.name).rows, c.devices) << c.name;

    // The family tables have one row per family engine.
    auto familySize = [] (const juce::StringArray& (*list) (int), std::initializer_list<int> types)
    {
        int n = 0;
        for (int t : types)
            n += list (t).size ();
        return n;
    };
    // LettersAndRowCounts pins this table at 8 rows, so the six EQ types must offer 8 devices
    // between them.
    EXPECT_EQ ((int)eqEngineParameterRows, familySize (eqFamilyDeviceNames, {14, 30, 31, 32, 33, 34}));
    EXPECT_EQ ((int)loFiEngineParameterRows, familySize (loFiFamilyDeviceNames, {17, 35, 36, 37, 38}));
    // By the same count, six utility types must share 13 devices.
    EXPECT_EQ ((int)utilityEngineParameterRows, familySize (utilityFamilyDeviceNames, {18, 39, 40, 41, 42, 43}));
}

// A row number may come from outside the valid range, and the answer must then be empty names and
// not a read past the table's end.
TEST (EffectKnobNameTables, RowsPastTheEndAreEmpty)
{
    for (const auto& t : allTables ())
    {
        // Tries the first invalid row, the one after it and the largest uint32_t, which is also
        // what -1 becomes when cast. A bounds check written as row + 1 > rows would wrap to 0 at
        // that last value and let it through.
        for (const uint32_t row : {t.rows, t.rows + 1, 4294967295u})
            for (const auto& name : t.names (row))
                EXPECT_TRUE (name.isEmpty ()) << t.name << " row " << row;

        // The loop above cannot tell whether the row count is too high, since an unfilled row is
        // empty as well. Requiring at least one name in the last row shows that the count ends on
        // a real row.
        bool lastRowNamesSomething = false;
        // The subtraction needs at least one row, because 0 - 1 would wrap to the largest
        // uint32_t. The smallest count pinned in LettersAndRowCounts is 3.
        for (const auto& name : t.names (t.rows - 1))
            lastRowNamesSomething = lastRowNamesSomething || name.isNotEmpty ();
        EXPECT_TRUE (lastRowNamesSomething) << t.name;
    }
}

// Spot checks of the names themselves, with at least one row from each table. Each case is a full
// row, so a knob that should have no name is covered by being left out.
TEST (EffectKnobNameTables, SelectedRows)
{
    struct Case
    {
        const char* name;
        uint32_t row;
        const char* names;
    };
    // Where a long text is broken over two source lines, the compiler joins the adjacent literals:
    // "H=Stereo " and "Spread" become "H=Stereo Spread". The space before the break is part of the
    // name.
    const Case cases[] = {
        {"delayDeviceParameterNames", 0, ""},
        {"delayDeviceParameterNames", 1, "G=Age|H=Wow/Flutter|I=Head Spread"},
        {"delayDeviceParameterNames", 7, "G=Grain Size|H=Scatter|I=Grain Motion"},
        {"phaserDeviceParameterNames", 3, "H=Stage Spread|I=Skew|J=Resonance Color"},
        {"phaserDeviceParameterNames", 4, "H=Asymmetry|I=Throb|J=Vintage Color"},
        {"phaserDeviceParameterNames", 7, "H=Drift Depth|I=Drift Speed|J=Independence"},
        {"flangerDeviceParameterNames", 1, "I=Polarity|J=Zero Range|K=Stereo Skew"},
        {"flangerDeviceParameterNames", 5, "I=Tap Spread|J=Phase Spread|K=Tap Weight"},
        {"chorusDeviceParameterNames", 0, "C=Base Dly|D=Stereo|E=Wet Tone|H=Shape"},
        {"chorusDeviceParameterNames", 4, "C=Base Dly|D=Stereo|E=Clock Spr|F=Tap Spread"},
        {"doublerDeviceParameterNames", 3, "D=Base Cents|E=Window|F=Stereo Asymmetry"},
        {"rotarySpeakerDeviceParameterNames", 0, ""},
        {"rotarySpeakerDeviceParameterNames", 6, "D=Orbit Warp|E=Band Separation|F=Counter Rotation"},
        {"tremoloDeviceParameterNames", 0, ""},
        {"tremoloDeviceParameterNames", 2, "G=Rise Lag|H=Fall Lag|I=Response Curve"},
        {"tremoloDeviceParameterNames", 3,
         "G=Swing|H=Smooth|I=Step 1|J=Step 2|K=Step 3|L=Step 4|M=Step 5|N=Step 6|O=Step 7|P=Step 8"},
        {"ringModDeviceParameterNames", 5, "G=Input Rectification|H=Carrier Rectification|I=Rectify Mode"},
        {"ringModDeviceParameterNames", 6, "G=Random Depth|H=Random Speed|I=LFO Depth"},
        {"pitchShiftDeviceParameterNames", 0, "C=Window"},
        {"pitchShiftDeviceParameterNames", 1, "C=Phase Lock|D=Spectral Smooth|E=Transient Reset|G=Output Trim"},
        {"pitchShiftDeviceParameterNames", 3,
         "C=Formant|D=Envelope Width|E=Phase Lock|G=Transient Reset|H=Spectral Smooth|I=Output Trim"},
        {"vibratoDeviceParameterNames", 0, "G=Stereo Phase"},
        {"vibratoDeviceParameterNames", 6, "G=Warp|H=Rate Mod|I=Stereo Chaos"},
        {"frequencyShifterDeviceParameterNames", 0, "G=Output Trim"},
        {"frequencyShifterDeviceParameterNames", 4, "G=Direction|H=Sweep Range|I=Sweep Speed"},
        {"scannerDeviceParameterNames", 5, "G=Trajectory Warp|H=Fast Range|I=Stereo Skew"},
        {"dopplerOrbitDeviceParameterNames", 4, "G=Separation|H=Crossing Offset|I=Opposed Direction"},
        {"phaseModulatorDeviceParameterNames", 4, "G=Stage Count|H=Stage Spread|I=Stage Depth Falloff"},
        {"combModulatorDeviceParameterNames", 0, "G=Wet Polarity|H=Output Level|I=Delay Smoothing"},
        {"combModulatorDeviceParameterNames", 6, "G=Drift Depth|H=Drift Speed|I=Smoothness"},
        {"pitchHarmonyDeviceParameterNames", 2,
         "A=Root|B=Chord Type|C=Voice 1 Target|D=Voice 2 Target|E=Voice 2 Level|G=Grain Window|H=Stereo "
         "Spread|I=Output Trim"},
        {"octaverDeviceParameterNames", 3,
         "A=Sub Level|B=Second Sub Level|C=Tracking Filter|D=Tracker Lag|E=Instability|G=Wave Blend|H=Gate|I=Output "
         "Trim"},
        {"pitchCorrectionDeviceParameterNames", 3,
         "A=Key|B=Scale|C=Strength|D=Region Speed|E=Region Width|G=Pitch Window|H=Transient|I=Output"},
        {"compressorDeviceParameterNames", 0, "A=Sustain|B=Level|C=Attack|D=Release|E=Knee"},
        {"compressorDeviceParameterNames", 2,
         "A=Input|B=Ratio|C=Attack|D=Release|E=Character|G=Detector Drive|H=Program Release|I=Output"},
        {"distortionDeviceParameterNames", 4,
         "A=Fold Amount|B=Tone|C=Out Comp|D=Bias|E=Symmetry|G=Fold Depth|H=Fold Softness|I=Output Trim"},
        {"filterDeviceParameterNames", 3,
         "A=Cutoff|B=Resonance|C=Mode|D=Drive|E=Slope|F=Env Amount|G=Env Attack|H=Env Release|I=Sensitivity"},
        {"filterDeviceParameterNames", 4, "A=Position|B=Resonance|C=Range|D=Drive|E=Character"},
        {"filterDeviceParameterNames", 5,
         "A=Base|B=Resonance|C=Sweep Range|D=Drive|E=Direction|F=Sensitivity|G=Attack|H=Release|I=Character"},
        {"noiseGateDeviceParameterNames", 3,
         "A=Threshold|B=Release|C=Detector HPF|D=Detector LPF|E=Range|G=Hold|H=Hysteresis|I=Output Trim"},
        {"limiterDeviceParameterNames", 0, "A=Ceiling|B=Input Gain"},
        {"limiterDeviceParameterNames", 4,
         "A=Ceiling|B=Loudness / Drive|C=Target Density|D=Release|E=Punch|G=Loudness Speed|H=Stereo Link|I=Output "
         "Trim"},
        {"saturationDeviceParameterNames", 3,
         "A=Drive|B=Tone|C=Core Saturation|D=Hysteresis|E=LF Flux|G=Air Loss|H=Output Comp|I=Output Trim"},
        {"ampDeviceParameterNames", 3,
         "A=Gain|B=Tone|C=Preamp Drive|D=Power Drive|E=Sag|G=Presence|H=Output Comp|I=Output"},
        {"exciterDeviceParameterNames", 1, "A=Amount|B=Center|C=Width|D=Drive|E=Dynamic|G=Stereo|H=Output Trim|I=Edge"},
        {"creativeDeviceParameterNames", 5,
         "A=Shift Center|B=Range|C=Motion Amount|D=Motion Speed|E=Stereo Opposition|F=Feedback|G=Press|H=Event "
         "Jump|I=Damping"},
        {"eqEngineParameterNames", 1,
         "A=Low|B=High|C=Band 1 Freq|D=Band 2 Freq|E=Band 3 Gain|F=Band 3 Freq|G=Band 4 Gain|H=Band 4 Freq|I=Band 1 "
         "Q|J=Band 2 Q|K=Band 3 Q|L=Band 4 Q|M=HP Freq|N=HP Slope|O=LP Freq|P=LP Slope"},
        {"eqEngineParameterNames", 5,
         "A=Low Gain|B=Low Frequency|C=High Gain|D=High Frequency|E=Mid Gain|F=Mid Pivot|G=Shelf "
         "Slope|H=Drive|I=Output"},
        {"eqEngineParameterNames", 7,
         "A=Bass|B=Mid|C=Treble|D=Low Crossover|E=High Crossover|F=Interaction|G=Drive|H=Output|I=Mid Shift"},
        {"loFiEngineParameterNames", 0, "A=Bit Depth"},
        {"loFiEngineParameterNames", 4,
         "A=Bit Depth|B=Adaptation|C=Predictor|D=Pre-Emphasis|E=Tone|F=Output|G=Stereo Link"},
        {"loFiEngineParameterNames", 9,
         "A=Density|B=Length|C=Repeats|D=Reverse|E=Jitter|F=Output|G=Stereo Swap|H=Trigger Mode"},
        {"utilityEngineParameterNames", 0, "A=Width|B=Bass Mono"},
        {"utilityEngineParameterNames", 3,
         "A=Low Width|B=Mid Width|C=High Width|D=Low Crossover|E=High Crossover|F=Output"},
        {"utilityEngineParameterNames", 6, "A=Polarity|B=Output"},
        {"utilityEngineParameterNames", 9, "A=Reference|B=Sensitivity|C=Smoothing"},
        {"utilityEngineParameterNames", 12, "A=Smoothing|B=Range"},
    };
    // A failed ASSERT inside expectRow() ends only that call, so one bad row does not hide the
    // rows after it.
    for (const auto& c : cases)
        expectRow (table (c.name), c.row, c.names);
}

// Covers utility rows 1, 2, 4, 5, 7 and 8, which SelectedRows does not list. Since the table has
// the letters A to P, the four names expected for row 5 also demand that E to P are empty.
TEST (EffectKnobNameTables, UtilityEnginesNameTheKnobsTheyRead)
{
    // These engines read their knobs on other letters than their names' order
    // suggests; each name stands on the letter the engine reads, and a knob the
    // engine ignores stays unnamed.
    const auto& t = table ("utilityEngineParameterNames");
    // Haas Width: A delayed-signal amount, B delay time, C delayed channel,
    // D crossfeed, E bass-mono crossover, F output trim.
    expectRow (t, 1, "A=Amount|B=Delay|C=Side|D=Crossfeed|E=Bass Mono|F=Output");
    // All-Pass Decorrelator: B sets the all-pass base, C the stage count.
    expectRow (t, 2, "A=Amount|B=Frequency|C=Stages|D=Spread|E=Bass Mono|F=Output");
    // Gain Utility: E is the glide time; F is not read.
    expectRow (t, 4, "A=Gain|B=Fine|C=Left Trim|D=Right Trim|E=Glide");
    // Channel Utility: C the mono-sum law, D the output gain; E is not read.
    expectRow (t, 5, "A=Mode|B=Balance|C=Mono Law|D=Output");
    // Time Alignment: D the output gain; E is not read.
    expectRow (t, 7, "A=Delay Side|B=Delay|C=Fractional|D=Output");
    // All-Pass Phase: B the channel choice, C the stage count, D the output gain.
    expectRow (t, 8, "A=Frequency|B=Channel|C=Stages|D=Output");
}

// The family mappers turn an effect type and a device number into the row of the family table.
// Going through them checks that both sides number the engines alike, which a test with fixed row
// numbers cannot show.
TEST (EffectKnobNameTables, FamilyTablesFollowTheEngineMappers)
{
    // Type 17 with device 0 must give the names that SelectedRows expects on row 0.
    expectRow (table ("loFiEngineParameterNames"), (uint32_t)loFiFamilyEngine (17, 0), "A=Bit Depth");
    expectRow (table ("loFiEngineParameterNames"), (uint32_t)loFiFamilyEngine (35, 2),
               "A=Reduction|B=Interpolation|C=Drift|D=Jitter|E=Pre Filter|F=Output|G=Stereo Offset");
    expectRow (table ("eqEngineParameterNames"), (uint32_t)eqFamilyEngine (33, 6),
               "A=Tilt|B=Pivot|C=Slope|D=Depth|E=Drive|F=Output");
    // Type 42 with device 9 must give the names that SelectedRows expects on row 9 of the same
    // table.
    expectRow (table ("utilityEngineParameterNames"), (uint32_t)utilityFamilyEngine (42, 9),
               "A=Reference|B=Sensitivity|C=Smoothing");
    expectRow (table ("utilityEngineParameterNames"), (uint32_t)utilityFamilyEngine (43, 11), "A=Window|B=Smoothing");
}

// Writes into the array from one call and then asks for the same row again. The second call must
// still answer "Age", so a caller may alter its result without affecting others.
TEST (EffectKnobNameTables, EachCallBuildsItsOwnList)
{
    auto first = delayDeviceParameterNames (1);
    first[0] = "changed";
    EXPECT_EQ (delayDeviceParameterNames (1)[0], "Age");
}

// Tremolo and chorus have seven algorithms but only four and five rows, so an algorithm's index
// cannot serve as its row and a function has to translate.
TEST (EffectKnobNameTables, TremoloAndChorusRowsFromTheirAlgorithmKnobs)
{
    // The knob value of algorithm k of 7 is 100 * k / 6; the row follows the
    // algorithm's device.
    struct Case
    {
        float knob;
        // Both effects are asked with the same knob value, since both spread seven algorithms over
        // 0 to 100.
        uint32_t tremoloRow, chorusRow;
    };
    // In algorithm order 0 to 6 the expected tremolo rows are 0, 1, 0, 2, 0, 3, 0 and the chorus
    // rows 0, 0, 1, 2, 3, 4, 0. A knob value becomes an index as value * 6 / 100, rounded to the
    // nearest with ties to even. NaN needs its own case because converting it to an integer is
    // undefined in C++.
    const Case cases[] = {
        {0.0f, 0, 0},          {100.0f / 6.0f, 1, 0}, // Harmonic Tremolo / Tri
        {25.0f, 0, 1},                                // 1.5 goes to 2: Bias Tremolo / Ensemble
        {50.0f, 2, 2},                                // Optical Tremolo / Vintage BBD
        {400.0f / 6.0f, 0, 3},                        // Auto-Pan / Spatial
        {83.0f, 3, 4},                                // 4.98 goes to 5: Pattern / String Ens
        {100.0f, 0, 0},                               // Random Tremolo / Drift
        {250.0f, 0, 0},                               // limited to 100
        {-10.0f, 0, 0},        {std::numeric_limits<float>::quiet_NaN (), 0, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (tremoloParameterRowForAlgorithmKnob (c.knob), c.tremoloRow) << c.knob;
        EXPECT_EQ (chorusParameterRowForAlgorithmKnob (c.knob), c.chorusRow) << c.knob;
    }
    // The rows are the ones named after the algorithms' devices.
    EXPECT_EQ (tremoloDeviceParameterNames (tremoloParameterRowForAlgorithmKnob (50.0f))[0], "Rise Lag");
    // The chorus letters start at C, so index 4 is knob G. A knob at 50 is algorithm 3, which uses
    // row 2.
    EXPECT_EQ (chorusDeviceParameterNames (chorusParameterRowForAlgorithmKnob (50.0f))[4], "Asymmetry");
}
