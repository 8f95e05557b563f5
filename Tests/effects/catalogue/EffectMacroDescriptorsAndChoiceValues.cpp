/*
 * Checks how a choice knob's option is stored as a number from 0 to 100 and read back, and which
 * knobs each effect type shows. Knobs A and B get their labels from two functions of their own,
 * while effectExtraMacros() returns a list of descriptors, each with a letter, a label and its
 * choices, for the knobs from C on. The tests look descriptors up by letter and compare them with
 * literals, with the device lists and with the knob-name tables. Those comparisons keep separately
 * written tables in step, because a choice's position also serves as a device or row number.
 */
#include <gtest/gtest.h>

#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/catalogue/EffectMacroDescriptor.h"
#include "effects/catalogue/EffectParameterNames.h"
#include "effects/catalogue/InstrumentEffectType.h"

#include <cmath>
#include <limits>

using namespace kelvo;

namespace
{
// Returns a pointer into the given list, or nullptr if no descriptor has the letter. The pointer
// is good only while that list exists and is unchanged, so the callers keep the list in a local
// variable or use the result within the same expression.
const EffectMacroDescriptor* findDescriptor (const std::vector<EffectMacroDescriptor>& list, const char* letter)
{
    for (const auto& d : list)
        if (d.letter == letter)
            return &d;
    return nullptr;
}

// Joins the letters in list order, so comparing the result checks the order of the knobs as well
// as which ones exist.
juce::String lettersOf (const std::vector<EffectMacroDescriptor>& list)
{
    juce::String letters;
    for (const auto& d : list)
        letters << d.letter;
    return letters;
}
} // namespace

// Option k of n is stored as 100 * k / (n - 1), which puts the first option at 0 and the last at
// 100.
TEST (EffectChoiceValues, OptionKOfNIsStoredAsItsShareOfTheRange)
{
    // The Phaser's four "Stages" options.
    EXPECT_FLOAT_EQ (effectChoiceValue (0, 4), 0.0f);
    // Thirds have no exact float form, so EXPECT_FLOAT_EQ allows a difference of a few units in
    // the last place.
    EXPECT_FLOAT_EQ (effectChoiceValue (1, 4), 100.0f / 3.0f);
    EXPECT_FLOAT_EQ (effectChoiceValue (2, 4), 200.0f / 3.0f);
    EXPECT_FLOAT_EQ (effectChoiceValue (3, 4), 100.0f);
    EXPECT_FLOAT_EQ (effectChoiceValue (1, 2), 100.0f);
    // 100 * 3 / 6 = 50, the middle of seven options.
    EXPECT_FLOAT_EQ (effectChoiceValue (3, 7), 50.0f);
    // A single option, and options past either end.
    EXPECT_EQ (effectChoiceValue (0, 1), 0.0f);
    // With one option the divisor n - 1 would be 0, so this case needs an answer of its own, which
    // is 0 for any k.
    EXPECT_EQ (effectChoiceValue (5, 1), 0.0f);
    EXPECT_EQ (effectChoiceValue (-1, 4), 0.0f);
    // Option 9 of 4 is limited to the last option, 3, and so stored as 100.
    EXPECT_EQ (effectChoiceValue (9, 4), 100.0f);
}

// The way back is value * (n - 1) / 100, rounded and kept within 0 to n - 1. Ties go to the even
// neighbour, unlike std::round, which would send 0.5 to 1.
TEST (EffectChoiceValues, ValueShowsTheNearestOptionWithTiesToEven)
{
    struct Case
    {
        float value;
        int options, expected;
    };
    // Away from a tie the nearest option wins: 83 of 7 options is 4.98 and gives 5, 16 of 7 is
    // 0.96 and gives 1, and 63 of 5 is 2.52 and gives 3. A count of 1 or 0 options must give index
    // 0 whatever the value.
    const Case cases[] = {
        {25.0f, 3, 0},                 // 0.5 goes to the even 0
        {75.0f, 3, 2},                 // 1.5 goes to 2
        {50.0f, 2, 0},                 // 0.5 goes to 0, although a switch engine reads 50 as on
        {50.1f, 2, 1},  {62.5f, 5, 2}, // 2.5 goes to 2
        {63.0f, 5, 3},  {75.0f, 7, 4}, // 4.5 goes to 4
        {25.0f, 7, 2},                 // 1.5 goes to 2
        {83.0f, 7, 5},  {16.0f, 7, 1},  {0.0f, 8, 0},  {100.0f, 8, 7},
        {-20.0f, 4, 0}, {250.0f, 4, 3}, {70.0f, 1, 0}, {70.0f, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ (effectChoiceIndex (c.value, c.options), c.expected) << c.value << " of " << c.options;

    // NaN fails every ordered comparison, so a plain range limit may let it through to the integer
    // conversion, where the result is undefined. Index 0 is the required answer.
    EXPECT_EQ (effectChoiceIndex (std::numeric_limits<float>::quiet_NaN (), 4), 0);
    // Infinite values must behave like any other value beyond the range and end on the last or the
    // first option.
    EXPECT_EQ (effectChoiceIndex (std::numeric_limits<float>::infinity (), 4), 3);
    EXPECT_EQ (effectChoiceIndex (-std::numeric_limits<float>::infinity (), 4), 0);
}

// Saving and loading a choice must not move it. With 12 options the step is 100 / 11, about 9.09,
// so float rounding stays far below the half step that would change the index.
TEST (EffectChoiceValues, EveryStoredOptionReadsBackAsItself)
{
    for (int n = 1; n <= 12; ++n)
        for (int k = 0; k < n; ++k)
            EXPECT_EQ (effectChoiceIndex (effectChoiceValue (k, n), n), k) << k << " of " << n;
}

// Types outside 1 to 46 have no labels of their own and fall back to the plain letters "A" and
// "B".
TEST (EffectMacroDescriptors, KnobAAndBLabels)
{
    struct Case
    {
        int type;
        const char* a;
        const char* b;
    };
    const Case cases[] = {
        {1, "Step", "Feedback"},
        {7, "Speed", "Depth"},
        {9, "Freq", "Drive"},
        {11, "Sustain", "Level"},
        {16, "Ceiling", "Gain"},
        {17, "Bit Depth", ""},
        {22, "Speed", "Doppler"},
        {25, "Voice 1 Interval", "Voice 2 Interval"},
        {30, "31 Hz", "62 Hz"},
        {36, "Degradation", "Companding"},
        {41, "Polarity", "Delay Side"},
        {43, "Window", "Hold"},
        {45, "Key", "Scale"},
        {46, "Time", "Feedback"},
        {0, "A", "B"},
        {-1, "A", "B"},
        {47, "A", "B"},
        {100, "A", "B"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (effectMacroALabel (c.type), juce::String (c.a)) << c.type;
        EXPECT_EQ (effectMacroBLabel (c.type), juce::String (c.b)) << c.type;
    }
}

// A list may have gaps: type 20 starts at F, and type 24 has no E. Code that reads a list must
// therefore go by letter and not by position.
TEST (EffectMacroDescriptors, LettersOfEachType)
{
    struct Case
    {
        int type;
        const char* letters;
    };
    const Case cases[] = {
        {1, "CDEGHIJKLM"},
        {2, "CDEGHI"},
        {3, "CDEFGHIJ"},
        {4, "CDEFGHIJK"},
        {8, "CDEFGHIJKLMNOP"},
        {10, "CDEFGHI"},
        {20, "FGHI"},
        {24, "CDFGHI"},
        {31, "CDEFGHIJKLMN"},
        {30, "CDEFGHIJKLM"},
        {42, "C"},
        {43, "C"},
        {44, "CDEGHI"},
        {14, ""},
        {17, ""},
        {0, ""},
        {-1, ""},
        {47, ""},
        {100, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (lettersOf (effectExtraMacros (c.type)), juce::String (c.letters)) << c.type;
}

// The order and the range hold for all types from 1 to 46, not just for those spelled out above.
TEST (EffectMacroDescriptors, LettersAscendWithinCAndP)
{
    for (int type = 1; type <= 46; ++type)
    {
        const auto list = effectExtraMacros (type);
        // Starting at 'B' makes the first letter at least 'C', since A and B are labelled
        // elsewhere. The strict comparison also rules out duplicates, so the first hit in
        // findDescriptor() is the only one.
        char previous = 'B';
        for (const auto& d : list)
        {
            // The checks below look at the first character only, so a longer letter text has to be
            // caught here.
            ASSERT_EQ (d.letter.length (), 1) << type;
            const char letter = (char)d.letter[0];
            EXPECT_GT (letter, previous) << type;
            EXPECT_LE (letter, 'P') << type;
            previous = letter;
            EXPECT_NE (d.choices.size (), 1) << type << d.letter; // a choice knob has at least two options
        }
    }
}

TEST (EffectMacroDescriptors, SelectedDescriptorsOfTheTable)
{
    const auto tremolo = effectExtraMacros (8);
    // C to P makes 14 knobs. ASSERT stops the test on another size, which also keeps front() and
    // back() from being called on an empty vector.
    ASSERT_EQ (tremolo.size (), 14u);
    EXPECT_EQ (tremolo.front ().letter, "C");
    EXPECT_EQ (tremolo.front ().label, "Stereo");
    EXPECT_EQ (tremolo.back ().letter, "P");
    EXPECT_EQ (tremolo.back ().label, "Step 8");
    // The order of the choices counts, because a stored value stands for a position: with five
    // options, 50 is index 2, "Square".
    EXPECT_EQ (findDescriptor (tremolo, "D")->choices,
               juce::StringArray ({"Sine", "Triangle", "Square", "Saw Up", "Saw Down"}));

    for (int type : {42, 43})
    {
        const auto list = effectExtraMacros (type);
        ASSERT_EQ (list.size (), 1u);
        EXPECT_EQ (list[0].letter, "C");
        EXPECT_EQ (list[0].label, "Smoothing");
        EXPECT_TRUE (list[0].choices.isEmpty ());
    }

    // These types do have a descriptor for F, but one without label or choices. Finding a
    // descriptor is thus no proof that the knob has a name.
    for (int type : {15, 16, 45})
    {
        const auto list = effectExtraMacros (type);
        const auto* f = findDescriptor (list, "F");
        ASSERT_NE (f, nullptr) << type;
        EXPECT_TRUE (f->label.isEmpty ()) << type;
        EXPECT_TRUE (f->choices.isEmpty ()) << type;
    }

    const auto pitchShift = effectExtraMacros (10);
    EXPECT_EQ (findDescriptor (pitchShift, "G")->label, "Output Trim");
    EXPECT_EQ (findDescriptor (pitchShift, "I")->label, "Output Trim");

    const auto distortion = effectExtraMacros (12);
    // E and G are both called "Character", yet E is a choice of three and G has no choices.
    EXPECT_EQ (findDescriptor (distortion, "E")->label, "Character");
    EXPECT_EQ (findDescriptor (distortion, "E")->choices, juce::StringArray ({"Soft", "Hard Clip", "Diode"}));
    EXPECT_EQ (findDescriptor (distortion, "G")->label, "Character");
    EXPECT_TRUE (findDescriptor (distortion, "G")->choices.isEmpty ());

    const auto delay = effectExtraMacros (1);
    EXPECT_EQ (findDescriptor (delay, "D")->choices, juce::StringArray ({"Normal", "Ping-Pong"}));
    EXPECT_EQ (findDescriptor (delay, "E")->choices, juce::StringArray ({"Free", "Synced"}));
    EXPECT_EQ (findDescriptor (delay, "M")->label, "Tap Density");

    const auto filter = effectExtraMacros (13);
    EXPECT_EQ (findDescriptor (filter, "C")->choices, juce::StringArray ({"Lowpass", "Bandpass", "Highpass"}));
    EXPECT_EQ (findDescriptor (filter, "E")->choices, juce::StringArray ({"12dB", "24dB"}));

    const auto dynamicEq = effectExtraMacros (31);
    EXPECT_EQ (findDescriptor (dynamicEq, "L")->choices, juce::StringArray ({"Above", "Below"}));
    EXPECT_EQ (findDescriptor (dynamicEq, "N")->label, "Detector Sensitivity");

    // The list is a temporary here. It lives until the end of the full expression, so the pointer
    // from findDescriptor() is still valid when choices is compared.
    EXPECT_EQ (findDescriptor (effectExtraMacros (3), "D")->choices, juce::StringArray ({"4", "6", "8", "10"}));
    EXPECT_EQ (findDescriptor (effectExtraMacros (9), "E")->choices, juce::StringArray ({"Hz", "Ratio"}));
    EXPECT_EQ (findDescriptor (effectExtraMacros (44), "I")->label, "Crossfeed");
    EXPECT_EQ (findDescriptor (effectExtraMacros (38), "H")->label, "Irregularity");
    EXPECT_EQ (findDescriptor (effectExtraMacros (46), "I")->label, "Event");
}

// A descriptor must stay usable after the list it came from is gone.
TEST (EffectMacroDescriptors, CopiesOwnTheirStrings)
{
    auto list = effectExtraMacros (3);
    EffectMacroDescriptor copy = *findDescriptor (list, "G");
    // Destroys the original descriptors. A copy that merely pointed at their text would be left
    // dangling.
    list.clear ();
    EXPECT_EQ (copy.label, "Algorithm");
    EXPECT_EQ (copy.choices.size (), 8);
    EXPECT_EQ (copy.choices[7], "Drift");
    // Each call builds its own list.
    auto first = effectExtraMacros (1);
    first[0].label = "changed";
    EXPECT_EQ (effectExtraMacros (1)[0].label, "Damping");
}

// Where a knob selects a device, its choices must equal the device list in content and order,
// because the chosen index is taken as the device number.
TEST (EffectMacroDescriptors, DeviceChoicesAreTheDeviceLists)
{
    struct Case
    {
        int type;
        const char* letter;
        const char* label;
        // A pointer to the function that returns the list, called when the case is compared.
        const juce::StringArray& (*devices) ();
    };
    const Case cases[] = {
        {10, "F", "Plugin", pitchShiftDeviceNames},      {11, "F", "Plugin", compressorDeviceNames},
        {12, "F", "Plugin", distortionDeviceNames},      {26, "F", "Plugin", octaverDeviceNames},
        {27, "F", "Plugin", saturationDeviceNames},      {28, "F", "Plugin", ampDeviceNames},
        {29, "F", "Plugin", exciterDeviceNames},         {25, "F", "Mode", pitchHarmonyDeviceNames},
        {22, "F", "Algorithm", dopplerOrbitDeviceNames},
    };
    for (const auto& c : cases)
    {
        const auto list = effectExtraMacros (c.type);
        const auto* d = findDescriptor (list, c.letter);
        // The lines below dereference d, so a missing letter has to end the test here.
        ASSERT_NE (d, nullptr) << c.type;
        EXPECT_EQ (d->label, c.label) << c.type;
        EXPECT_EQ (d->choices, c.devices ()) << c.type;
    }
}

TEST (EffectMacroDescriptors, AlgorithmChoicesMatchTheirKnobNameTables)
{
    // Each algorithm-indexed knob-name table has one row per option of the
    // type's algorithm knob; the Compressor's table one per "Plugin" option.
    struct Case
    {
        int type;
        const char* letter;
        uint32_t rows;
    };
    // Each letter is the knob that holds the type's algorithm or "Plugin" choice, and it differs
    // between types: G for type 3, H for type 4, C for types 6 and 7.
    const Case cases[] = {
        {3, "G", phaserDeviceParameterRows},
        {4, "H", flangerDeviceParameterRows},
        {6, "C", doublerDeviceParameterRows},
        {7, "C", rotarySpeakerDeviceParameterRows},
        {9, "F", ringModDeviceParameterRows},
        {19, "F", vibratoDeviceParameterRows},
        {20, "F", frequencyShifterDeviceParameterRows},
        {21, "F", scannerDeviceParameterRows},
        {22, "F", dopplerOrbitDeviceParameterRows},
        {23, "F", phaseModulatorDeviceParameterRows},
        {24, "F", combModulatorDeviceParameterRows},
        {11, "F", compressorDeviceParameterRows},
    };
    for (const auto& c : cases)
    {
        const auto list = effectExtraMacros (c.type);
        const auto* d = findDescriptor (list, c.letter);
        ASSERT_NE (d, nullptr) << c.type;
        EXPECT_EQ ((uint32_t)d->choices.size (), c.rows) << c.type;
    }
    // Tremolo and Chorus pick their rows from seven algorithms.
    EXPECT_EQ (findDescriptor (effectExtraMacros (8), "F")->choices.size (), 7);
    // The chorus table has five rows for these seven options, as algorithms 0, 1 and 6 share row
    // 0. chorusParameterRowForAlgorithmKnob() makes the translation.
    EXPECT_EQ (findDescriptor (effectExtraMacros (5), "I")->choices.size (), 7);
}

// Runs from -1 to 47, so that a number beyond each end of the valid types is covered too.
TEST (EffectMacroDescriptors, TempoSyncTypesHaveTheirRateModeSwitchOnE)
{
    for (int type = -1; type <= 47; ++type)
    {
        const auto list = effectExtraMacros (type);
        const auto* e = findDescriptor (list, "E");
        // The null test comes first, so a type without knob E counts as having no switch and its
        // label is never read.
        const bool isRateMode = e != nullptr && e->label == "Rate Mode";
        // Checks both directions: a syncable type without the switch fails, and so does a switch
        // on a type that is not syncable.
        EXPECT_EQ (isRateMode, effectHasSyncableRate (type)) << type;
        if (isRateMode)
        {
            // Reached only when e is not null. The texts must match exactly; the delay's "Free"
            // and "Synced" on E are a different pair.
            EXPECT_EQ (e->choices, juce::StringArray ({"Free", "Sync"})) << type;
        }
    }
}

// Before a device is chosen, a card shows the default labels. These must agree with row 0, or with
// the row of the type's default device.
TEST (EffectMacroDescriptors, DefaultLabelsAreTheFirstVariantsNames)
{
    // Where a type's default labels are the names of its first device or
    // engine, every name of that row stands on the same letter by default.
    struct Case
    {
        int type;
        const char* letters;
        // The element names[i] belongs to the knob letters[i], as in the tables themselves.
        std::vector<juce::String> names;
    };
    // A generic lambda, because each table returns an array type of its own size. It copies the
    // strings, so the case does not depend on the temporary array.
    auto asVector = [] (const auto& array) { return std::vector<juce::String> (array.begin (), array.end ()); };
    const Case cases[] = {
        {11, compressorDeviceParameterLetters, asVector (compressorDeviceParameterNames (0))},
        {12, distortionDeviceParameterLetters, asVector (distortionDeviceParameterNames (0))},
        {15, noiseGateDeviceParameterLetters, asVector (noiseGateDeviceParameterNames (0))},
        {25, pitchHarmonyDeviceParameterLetters, asVector (pitchHarmonyDeviceParameterNames (0))},
        {26, octaverDeviceParameterLetters, asVector (octaverDeviceParameterNames (0))},
        {27, saturationDeviceParameterLetters, asVector (saturationDeviceParameterNames (0))},
        {28, ampDeviceParameterLetters, asVector (ampDeviceParameterNames (0))},
        {29, exciterDeviceParameterLetters, asVector (exciterDeviceParameterNames (0))},
        {45, pitchCorrectionDeviceParameterLetters, asVector (pitchCorrectionDeviceParameterNames (0))},
    };
    // Starts from the types whose first row is the default and then adds the EQ and lo-fi types,
    // whose row has to be worked out from their default device.
    std::vector<Case> all (std::begin (cases), std::end (cases));
    for (int type : {30, 31, 32, 33, 34}) // the Parametric EQ has a card of its own
        all.push_back (
            {type, eqEngineParameterLetters,
             asVector (eqEngineParameterNames ((uint32_t)eqFamilyEngine (type, defaultEffectDevice (type))))});
    // Five types share the lo-fi table, so the mapper picks the row that belongs to each type's
    // default device.
    for (int type : {17, 35, 36, 37, 38})
        all.push_back (
            {type, loFiEngineParameterLetters,
             asVector (loFiEngineParameterNames ((uint32_t)loFiFamilyEngine (type, defaultEffectDevice (type))))});

    for (const auto& c : all)
    {
        const auto list = effectExtraMacros (c.type);
        // For type 11 the first name is "Sustain" on letter A, which effectMacroALabel (11) must
        // return as well.
        for (size_t i = 0; i < c.names.size (); ++i)
        {
            // A knob without a name in this row sets no demand on the default label.
            if (c.names[i].isEmpty ())
                continue;
            const char letter = c.letters[i];
            // Stays empty if the list has no descriptor for the letter. The comparison below then
            // fails, since the names that get this far are not empty.
            juce::String label;
            if (letter == 'A')
                label = effectMacroALabel (c.type);
            else if (letter == 'B')
                label = effectMacroBLabel (c.type);
            else if (const auto* d = findDescriptor (list, juce::String::charToString (letter).toRawUTF8 ()))
                label = d->label;
            EXPECT_EQ (label, c.names[i]) << c.type << " " << letter;
        }
    }
}
