// Which knobs each effect card builds, and which row of its type's knob-name
// table the slot's Device or mode knob selects.

#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/catalogue/EffectMacroDescriptor.h"
#include "effects/catalogue/EffectParameterNames.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "ui/effects/EffectCardKnobList.h"

#include <gtest/gtest.h>

namespace kelvo
{
namespace
{
juce::StringArray keysOf (int type)
{
    juce::StringArray keys;
    for (const auto& spec : effectCardKnobSpecs (type))
        keys.add (spec.key);
    return keys;
}

// The letters a card leaves out, written down per type.
juce::String hiddenFor (int type)
{
    switch (type)
    {
    case 1:
    case 8:
    case 19:
    case 21:
    case 22:
    case 23:
        return "EF";
    case 44:
        return "E";
    case 2:
    case 9:
    case 10:
    case 11:
    case 12:
    case 15:
    case 16:
    case 20:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 45:
        return "F";
    case 3:
        return "G";
    case 4:
        return "H";
    case 5:
        return "I";
    case 6:
    case 7:
        return "C";
    case 13:
        return "J";
    default:
        return "";
    }
}

TEST (EffectCardKnobList, DelayShowsItsKnobsWithoutTheSyncAndModeLetters)
{
    EXPECT_EQ (keysOf (1), juce::StringArray ({"Mix", "A", "B", "C", "D", "G", "H", "I", "J", "K", "L", "M"}));
    const auto specs = effectCardKnobSpecs (1);
    EXPECT_EQ (specs[0].caption, "DELAY");
    EXPECT_EQ (specs[1].caption, effectMacroALabel (1));
    EXPECT_EQ (specs[2].caption, effectMacroBLabel (1));
    // Delay "D" is a two-way choice.
    EXPECT_EQ (specs[4].choices, juce::StringArray ({"Normal", "Ping-Pong"}));
}

TEST (EffectCardKnobList, EveryTypeShowsMixABAndItsUnhiddenLetters)
{
    for (int type = 1; type < instrumentEffectTypeCount; ++type)
    {
        SCOPED_TRACE (type);
        const auto keys = keysOf (type);
        if (type == toInt (InstrumentEffectType::ParametricEq))
        {
            EXPECT_TRUE (keys.isEmpty ());
            continue;
        }
        ASSERT_GE (keys.size (), 3);
        EXPECT_EQ (keys[0], "Mix");
        EXPECT_EQ (keys[1], "A");
        EXPECT_EQ (keys[2], "B");
        const auto hidden = hiddenFor (type);
        int next = 3;
        for (const auto& extra : effectExtraMacros (type))
        {
            EXPECT_EQ (isHiddenEffectCardLetter (type, extra.letter), hidden.contains (extra.letter)) << extra.letter;
            if (hidden.contains (extra.letter))
                EXPECT_FALSE (keys.contains (extra.letter)) << extra.letter;
            else
                EXPECT_EQ (keys[next++], extra.letter);
        }
        EXPECT_EQ (next, keys.size ());
    }
    EXPECT_TRUE (effectCardKnobSpecs (0).empty ());
    EXPECT_TRUE (effectCardKnobSpecs (47).empty ());
    EXPECT_EQ (effectCardKnobSpecs (7)[0].caption, "DUAL ROTARY");
}

TEST (EffectCardKnobList, WatchedValueOfEachType)
{
    struct Case
    {
        int type;
        const char* key;
    };
    const Case cases[] = {{1, "Device"}, {2, "Device"},  {3, "G"},       {4, "H"},  {5, "I"},
                          {6, "C"},      {7, "C"},       {8, "F"},       {9, "F"},  {10, "Device"},
                          {11, "F"},     {12, "Device"}, {14, "Device"}, {19, "F"}, {21, "F"},
                          {24, "F"},     {35, "Device"}, {43, "Device"}, {0, ""},   {44, ""}};
    for (const auto& c : cases)
        EXPECT_EQ (effectRelabelWatchedKey (c.type), c.key) << c.type;
}

TEST (EffectCardKnobList, RowRules)
{
    struct Case
    {
        int type;
        float value;
        int row;
    };
    const Case cases[] = {
        // Modes: nearest of value x (modes - 1) / 100.
        {19, 33.0f, 2}, // Vibrato: 1.98
        {19, 100.0f, 6},
        {19, 8.0f, 0},  // 0.48
        {3, 100.0f, 7}, // Phaser, eight modes
        {3, 50.0f, 4},  // 3.5, ties to even
        {4, 100.0f, 6}, // Flanger
        {6, 75.0f, 4},  // Doubler "C": 4.5 to even
        {24, 66.7f, 4}, // Comb Modulator 4.002
        // The Tremolo and Chorus table rows are Devices of the mode.
        {8, 83.0f, 3}, // mode 5 "Pattern"
        {8, 16.7f, 1}, // mode 1
        {8, 33.4f, 0}, // mode 2 shares Device 0
        {8, -20.0f, 0},
        {5, 50.0f, 2},  // Chorus mode 3
        {5, 100.0f, 0}, // mode 6
        // Choice rule with the algorithm count for the single-Device types.
        {9, 100.0f, 6}, // Ring Mod, seven algorithms
        {9, 50.0f, 3},
        {21, 100.0f, 5}, // Scanner, six
        {23, 60.0f, 3},  // Phase Modulator: 3.0
        {11, 25.0f, 1},  // Compressor: five variants
        {22, 50.0f, 3},  // Doppler Orbit: seven
        // Devices: nearest, clamped to the device count.
        {1, 7.0f, 7},
        {1, 9.0f, 7},
        {12, -1.0f, 0},
        {12, 2.5f, 2}, // ties to even
        {29, 5.0f, 2}, // Exciter, three devices
        {46, 5.0f, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ (effectRelabelRow (c.type, c.value), c.row) << "type " << c.type << " value " << c.value;

    // The families map the Device onto their engine.
    for (int device = 0; device < 3; ++device)
    {
        EXPECT_EQ (effectRelabelRow (14, (float)device), eqFamilyEngine (14, device));
        EXPECT_EQ (effectRelabelRow (35, (float)device), loFiFamilyEngine (35, device));
        EXPECT_EQ (effectRelabelRow (40, (float)device), utilityFamilyEngine (40, device));
    }
    EXPECT_EQ (effectRelabelRow (0, 1.0f), -1);
    EXPECT_EQ (effectRelabelRow (44, 1.0f), -1);
}

TEST (EffectCardKnobList, RelabelledLettersAreKnobsOfTheCard)
{
    // Every name lands on a knob the card builds (the families name all
    // sixteen letters, of which a card shows its own).
    for (int type = 1; type < instrumentEffectTypeCount; ++type)
    {
        if (isEqFamilyType (type) || isLoFiFamilyType (type) || isUtilityFamilyType (type))
            continue;
        const auto relabel = effectCardRelabel (type, 0.0f);
        if (!relabel.applies)
            continue;
        const auto keys = keysOf (type);
        EXPECT_EQ (relabel.names.size (), relabel.letters.length ()) << type;
        for (int j = 0; j < relabel.letters.length (); ++j)
            EXPECT_TRUE (keys.contains (juce::String::charToString (relabel.letters[j])))
                << "type " << type << " letter " << juce::String::charToString (relabel.letters[j]);
    }
}

juce::StringArray asArray (const std::array<juce::String, 3>& names)
{
    return {names[0], names[1], names[2]};
}

TEST (EffectCardKnobList, RelabelNamesAndPositions)
{
    const auto vibrato = effectCardRelabel (19, 33.0f);
    ASSERT_TRUE (vibrato.applies);
    EXPECT_EQ (vibrato.letters, "GHI");
    EXPECT_EQ (vibrato.names, asArray (vibratoDeviceParameterNames (2)));
    EXPECT_FALSE (vibrato.captionsOnly);
    EXPECT_FALSE (vibrato.shapeCaption.has_value ());

    const auto phaser = effectCardRelabel (3, 100.0f);
    EXPECT_EQ (phaser.letters, "HIJ");
    EXPECT_EQ (phaser.names, asArray (phaserDeviceParameterNames (7)));

    // Tremolo: "Pattern" has no shape knob "D".
    const auto pattern = effectCardRelabel (8, 83.0f);
    EXPECT_EQ (pattern.letters, "GHIJKLMNOP");
    EXPECT_EQ (pattern.names.size (), 10);
    EXPECT_EQ (pattern.names[0], tremoloDeviceParameterNames (3)[0]);
    ASSERT_TRUE (pattern.shapeCaption.has_value ());
    EXPECT_EQ (*pattern.shapeCaption, "");
    EXPECT_EQ (effectCardRelabel (8, 0.0f).shapeCaption.value_or ("none"), "SHAPE");

    // Reverb: fixed pairs at 6 and 7, captions only.
    const auto reverse = effectCardRelabel (2, 5.0f);
    EXPECT_EQ (reverse.letters, "GH");
    EXPECT_EQ (reverse.names, juce::StringArray ({"Rise", "Smear"}));
    EXPECT_TRUE (reverse.captionsOnly);
    EXPECT_EQ (effectCardRelabel (2, 7.0f).names, juce::StringArray ({"Gate Length", "Gate Shape"}));

    EXPECT_TRUE (effectCardRelabel (25, 1.0f).captionsOnly);
    EXPECT_FALSE (effectCardRelabel (27, 1.0f).captionsOnly);
    EXPECT_EQ (effectCardRelabel (13, 0.0f).letters, "ABCDEFGHI");
    EXPECT_EQ (effectCardRelabel (14, 1.0f).names.size (), 16);
    EXPECT_FALSE (effectCardRelabel (44, 0.0f).applies);
}
} // namespace
} // namespace kelvo
