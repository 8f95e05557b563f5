/*
 * Checks the preset record and the helpers that build its key and value pairs: default mode,
 * independent copies, exact floats and append order.
 */
#include <gtest/gtest.h>

#include "effects/presets/EffectFactoryPreset.h"

#include <cstring>

using namespace kelvo;

TEST (EffectFactoryPresetRecord, ConstructionWithoutModeStoresNoDevice)
{
    EffectPresetValues values{makeMixValue (30), makeEffectValue ("A", 12)};
    juce::String name ("Subtle");
    // Name and values are moved in, so the checks below read only the row and not the emptied
    // sources.
    const EffectFactoryPreset row (std::move (name), std::move (values));
    EXPECT_EQ (row.name, "Subtle");
    EXPECT_EQ (row.mode, -1);
    ASSERT_EQ (row.values.size (), 2u);
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ (row.values[1], (EffectPresetValue{"A", 12.0f}));

    const EffectFactoryPreset withMode ("Hall", {makeMixValue (25)}, 3);
    EXPECT_EQ (withMode.mode, 3);
}

TEST (EffectFactoryPresetRecord, ACopyOwnsItsPairs)
{
    const EffectFactoryPreset source ("Wide", {makeMixValue (40), makeEffectValue ("A", 20), makeEffectValue ("B", 60)},
                                      2);
    EffectFactoryPreset copy = source;
    EXPECT_EQ (copy, source);

    // The copy is changed and the source examined, which would expose any storage shared by the
    // two.
    copy.values.clear ();
    copy.name = "Other";
    ASSERT_EQ (source.values.size (), 3u);
    EXPECT_EQ (source.name, "Wide");
    EXPECT_EQ (source.values[2], (EffectPresetValue{"B", 60.0f}));
    EXPECT_NE (copy, source);
}

TEST (EffectPresetPairs, WholePercentagesBecomeEqualFloats)
{
    EXPECT_EQ (makeMixValue (100), (EffectPresetValue{"Mix", 100.0f}));
    EXPECT_EQ (makeEffectValue ("A", 0), (EffectPresetValue{"A", 0.0f}));
}

TEST (EffectPresetPairs, FloatValuesKeepTheirBits)
{
    const auto pair = makeEffectValueFloat ("F", 16.6667f);
    EXPECT_EQ (pair.first, "F");
    const float expected = 16.6667f;
    // Compares the bytes, so even the smallest change in rounding fails.
    EXPECT_EQ (std::memcmp (&pair.second, &expected, sizeof (float)), 0);
    // 16.6667f and 100 / 6 are different floats, so a stored value can't be replaced by the
    // computed fraction.
    EXPECT_NE (pair.second, 100.0f / 6.0f);
}

TEST (EffectPresetPairs, AppendingKeepsEarlierPairsInOrder)
{
    EffectPresetValues values;
    appendEffectValue (values, "E", 100.0f);
    ASSERT_EQ (values.size (), 1u);

    auto& added = appendEffectValue (values, "A", 40.0f);
    ASSERT_EQ (values.size (), 2u);
    EXPECT_EQ (values[0], (EffectPresetValue{"E", 100.0f}));
    EXPECT_EQ (values[1], (EffectPresetValue{"A", 40.0f}));
    // Writing through the returned reference must reach the stored pair, and it is done before the
    // next append can move the pairs.
    added.second = 41.0f;
    EXPECT_EQ (values.back ().second, 41.0f);

    // A key may repeat: the pair goes at the end all the same.
    appendEffectValue (values, "E", 0.0f);
    // Three pairs and not two: the second "E" doesn't replace the first, which stays at 100.
    EXPECT_EQ (values.size (), 3u);
    EXPECT_EQ (values[2], (EffectPresetValue{"E", 0.0f}));
}
