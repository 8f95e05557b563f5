/*
 * Checks how normalizeEffectSlotSettings turns a slot record with an earlier knob layout into the
 * current one, with separate rules for each effect type. Each test builds a record, normalises it
 * and looks at the knobs that should have moved, been reset or stayed. Some types carry a marker
 * knob that tells a converted record from an unconverted one. The last test sweeps types, devices
 * and marker values to show that a second pass changes nothing.
 */
#include <gtest/gtest.h>

#include "effects/core/EffectSlotSettings.h"

using namespace kelvo;

namespace
{
// Fills A with 10, B with 11 and so on, then applies the given knobs, which therefore win. A knob
// a test does not name keeps its fill value, which is why untouched knobs are expected at 10 for A
// or 14 for E.
EffectSlotSettings record (uint32_t type, int device, std::initializer_list<std::pair<char, float>> knobs = {})
{
    EffectSlotSettings s;
    s.type = type;
    s.device = device;
    s.mix = 80.0f;
    for (int i = 0; i < effectMacroCount; ++i)
        s.macros[(size_t)i] = 10.0f + (float)i; // distinct values reveal moved knobs
    for (auto [letter, value] : knobs)
        s.macro (letter) = value;
    return s;
}

// Compares floats exactly, because a record that needs no conversion must come back bit for bit. A
// field missing from this list could change without any test here noticing.
bool sameRecord (const EffectSlotSettings& a, const EffectSlotSettings& b)
{
    return a.type == b.type && a.device == b.device && a.mix == b.mix && a.macros == b.macros &&
           a.tempoSync == b.tempoSync;
}
} // namespace

TEST (EffectSlotSettingsNormalisation, DelayBecomesClassicWithSections)
{
    // P 30 is below the marker value of 99, so the record is converted: device 1 becomes 0 and P
    // becomes 100, which makes the second pass below leave it alone.
    auto tape = normalizeEffectSlotSettings (record (1, 1, {{'P', 30}}));
    EXPECT_EQ (tape.device, 0);
    EXPECT_EQ (tape.macro ('P'), 100.0f);
    EXPECT_EQ (tape.macro ('G'), 50.0f);
    EXPECT_EQ (tape.macro ('H'), 0.0f);
    EXPECT_EQ (tape.macro ('I'), 0.0f);
    EXPECT_EQ (tape.macro ('J'), 0.0f);
    EXPECT_EQ (tape.macro ('K'), 0.0f);
    EXPECT_EQ (tape.macro ('L'), 50.0f);
    EXPECT_EQ (tape.macro ('M'), 50.0f);
    EXPECT_EQ (tape.macro ('A'), 10.0f);
    EXPECT_TRUE (sameRecord (normalizeEffectSlotSettings (tape), tape));

    auto multi = normalizeEffectSlotSettings (record (1, 3, {{'G', 20}, {'H', 70}, {'I', 40}}));
    EXPECT_EQ (multi.macro ('J'), 100.0f);
    EXPECT_EQ (multi.macro ('K'), 20.0f);
    EXPECT_EQ (multi.macro ('L'), 70.0f);
    EXPECT_EQ (multi.macro ('M'), 40.0f);
    EXPECT_EQ (multi.macro ('G'), 50.0f);
    EXPECT_EQ (multi.macro ('H'), 0.0f);
    EXPECT_EQ (multi.macro ('I'), 0.0f);

    auto pitch = normalizeEffectSlotSettings (record (1, 6, {{'G', 20}, {'H', 70}, {'I', 40}}));
    EXPECT_EQ (pitch.macro ('G'), 20.0f);
    EXPECT_EQ (pitch.macro ('H'), 70.0f);
    EXPECT_EQ (pitch.macro ('I'), 40.0f);
    EXPECT_EQ (pitch.macro ('J'), 0.0f);
    EXPECT_EQ (pitch.macro ('L'), 50.0f);

    // The limit is inclusive: P 99 already counts as current and is not even raised to 100, while
    // 98.9 is converted.
    const auto current = record (1, 0, {{'P', 99}});
    EXPECT_TRUE (sameRecord (normalizeEffectSlotSettings (current), current));
    auto almost = normalizeEffectSlotSettings (record (1, 0, {{'P', 98.9f}}));
    EXPECT_EQ (almost.macro ('G'), 50.0f);
    EXPECT_EQ (almost.macro ('P'), 100.0f);
}

TEST (EffectSlotSettingsNormalisation, ReverbChorusAndSimpleResets)
{
    auto cloud = normalizeEffectSlotSettings (record (2, 4));
    EXPECT_EQ (cloud.device, 3);
    EXPECT_EQ (cloud.macro ('G'), 50.0f);
    EXPECT_EQ (cloud.macro ('H'), 35.0f);
    auto gated = normalizeEffectSlotSettings (record (2, 7));
    EXPECT_EQ (gated.device, 0);
    for (int d : {0, 2, 3})
        EXPECT_TRUE (sameRecord (normalizeEffectSlotSettings (record (2, d)), record (2, d)));

    const auto currentChorus = record (5, 0, {{'I', 33.333332f}});
    EXPECT_TRUE (sameRecord (normalizeEffectSlotSettings (currentChorus), currentChorus));
    // C and D each move up one letter. D has to reach E before C overwrites it, or E would get 61
    // instead of 62.
    auto oldChorus = normalizeEffectSlotSettings (record (5, 0, {{'C', 61}, {'D', 62}, {'I', 0}}));
    EXPECT_EQ (oldChorus.macro ('D'), 61.0f);
    EXPECT_EQ (oldChorus.macro ('E'), 62.0f);
    EXPECT_EQ (oldChorus.macro ('C'), 50.0f);
    EXPECT_EQ (oldChorus.macro ('F'), 50.0f);
    EXPECT_EQ (oldChorus.macro ('G'), 20.0f);
    EXPECT_EQ (oldChorus.macro ('I'), 33.333332f);

    // One knob per type is cleared. The fill values are all nonzero, so a missed reset shows, and
    // device 1 must survive.
    const std::pair<uint32_t, char> resets[] = {{3, 'G'}, {4, 'H'}, {7, 'C'}, {8, 'F'}, {9, 'F'}, {20, 'F'}};
    for (auto [type, letter] : resets)
    {
        auto s = normalizeEffectSlotSettings (record (type, 1));
        EXPECT_EQ (s.macro (letter), 0.0f) << type;
        EXPECT_EQ (s.device, 1) << type;
    }
    EXPECT_EQ (normalizeEffectSlotSettings (record (17, 2)).device, 0);

    for (uint32_t t : {0u, 6u, 10u, 12u, 13u, 14u, 15u, 16u, 18u, 19u, 21u, 30u, 46u})
        EXPECT_TRUE (sameRecord (normalizeEffectSlotSettings (record (t, 2)), record (t, 2))) << t;
}

TEST (EffectSlotSettingsNormalisation, CompressorModelsConvertToOneEngine)
{
    // 12.4 lies just below 12.5, where the first model begins, so only F is cleared and the other
    // knobs keep their values.
    auto noModel = normalizeEffectSlotSettings (record (11, 0, {{'F', 12.4f}}));
    EXPECT_EQ (noModel.macro ('F'), 0.0f);
    EXPECT_EQ (noModel.macro ('A'), 10.0f);
    EXPECT_EQ (noModel.macro ('E'), 14.0f);

    // Model 1 (F 12.5): A 20, C 30, D 40, E 60, I 50.
    auto m1 = normalizeEffectSlotSettings (
        record (11, 0, {{'A', 20}, {'C', 30}, {'D', 40}, {'E', 60}, {'F', 12.5f}, {'I', 50}}));
    const float threshold = -4.0f - 0.44f * 20.0f; // -12.8 dB
    // Solves -12 - 0.3 x A = threshold for the new A: (12.8 - 12) / 0.3 is about 2.67. The new B
    // below depends on this result, so A has to be worked out first.
    const float newA = (-threshold - 12.0f) / 0.3f;
    EXPECT_FLOAT_EQ (m1.macro ('A'), newA);
    EXPECT_FLOAT_EQ (m1.macro ('B'), ((0.18f * 50.0f - 6.0f) - 0.08f * newA) / 0.24f + 50.0f);
    EXPECT_FLOAT_EQ (m1.macro ('C'), (0.798f * 30.0f + 0.2f - 1.0f) / 0.99f);
    EXPECT_FLOAT_EQ (m1.macro ('D'), (7.85f * 40.0f + 15.0f - 20.0f) / 4.8f);
    EXPECT_FLOAT_EQ (m1.macro ('E'), 45.0f);
    // F 0 reads as no model, so a second pass cannot convert the knobs again.
    EXPECT_EQ (m1.macro ('F'), 0.0f);

    // Model 4 (F 100): results are limited to 0..100, E becomes 50.
    auto m4 = normalizeEffectSlotSettings (
        record (11, 0, {{'A', 100}, {'C', 100}, {'D', 100}, {'E', 10}, {'F', 100}, {'I', 0}}));
    EXPECT_FLOAT_EQ (m4.macro ('A'), (40.0f - 12.0f) / 0.3f); // threshold -6 - 34 dB
    EXPECT_FLOAT_EQ (m4.macro ('B'), 0.0f);
    EXPECT_FLOAT_EQ (m4.macro ('C'), 100.0f);
    EXPECT_FLOAT_EQ (m4.macro ('D'), 100.0f);
    EXPECT_FLOAT_EQ (m4.macro ('E'), 50.0f);
}

TEST (EffectSlotSettingsNormalisation, NormalisingTwiceEqualsOnce)
{
    const float probes[] = {0.0f, 12.5f, 33.333332f, 50.0f, 98.9f, 100.0f};
    for (uint32_t type = 0; type <= 46; ++type)
        for (int device = 0; device <= 10; ++device)
            for (float p : probes)
            {
                auto once = normalizeEffectSlotSettings (record (type, device, {{'F', p}, {'I', p}, {'P', p}}));
                EXPECT_TRUE (sameRecord (normalizeEffectSlotSettings (once), once))
                    << type << " " << device << " " << p;
            }
}
