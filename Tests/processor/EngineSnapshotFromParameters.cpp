// The per-block snapshot turns the real parameters into engine values.
#include "../fm/VoiceTestSupport.h"
#include "EngineSnapshotTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvo;
using namespace kelvo::test;

// Sets parameters on a real processor, runs one snapshot and compares the engine settings with
// values worked out by hand. Control goes from setPlain through runBlock to settingsOf, which
// returns a reference to the live settings, so a later block changes what it shows. Wheel position
// and voice pressure are not parameters and are written straight into the processor before the
// block. Loops over cases build a new processor each time, while tests that change one thing
// between two blocks keep the same one.
TEST (EngineSnapshotFromParameters, DefaultsGiveTheFourOperatorChain)
{
    auto p = makeProcessor ();
    runBlock (*p);
    const auto& s = settingsOf (*p);

    EXPECT_EQ (s.engineOperatorCount, 4);
    // The first index is the modulating operator, the second its target, both from zero: [1][0] is
    // 2 -> 1. Comparing all 16 entries also catches a connection that should not be there.
    for (int n = 0; n < 4; ++n)
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ (s.fourOperatorConnections[n][m], (n == 1 && m == 0) || (n == 2 && m == 1) || (n == 3 && m == 2))
                << n << "," << m;
    // Operator 1 alone is heard; the other three act as modulators.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (s.fourOperatorOutputs[k], k == 0) << k;

    // A voice rendering with these settings plans operators 4, 3, 2, 1.
    FMVoice voice;
    startNote (voice, 60, 100);
    float l = 0.0f, r = 0.0f;
    // The plan is cached by rendering, so a sample has to be rendered before the cache can be
    // inspected.
    renderOne (s, voice, 48000.0, l, r);
    ASSERT_TRUE (voice.planCacheValid);
    // Entries count from zero, so 3 is operator 4. Modulators come before their targets, so each
    // operator finds its input already computed.
    EXPECT_EQ (voice.planCacheOrder[0], 3);
    EXPECT_EQ (voice.planCacheOrder[1], 2);
    EXPECT_EQ (voice.planCacheOrder[2], 1);
    EXPECT_EQ (voice.planCacheOrder[3], 0);

    // Tone group, envelope scales and tail at their defaults.
    EXPECT_FLOAT_EQ (s.toneAmount, 0.65f);
    EXPECT_FLOAT_EQ (s.modAmount, 0.55f);
    EXPECT_EQ (s.attackScale, 1.0f);
    EXPECT_EQ (s.releaseScale, 1.0f);
    // Longest operator release 0.2 s at release scale 1.
    EXPECT_NEAR (s.releaseTailSeconds, 0.2f, 1.0e-6f);
    EXPECT_FALSE (s.slotHasPerNoteFlag (EngineSettings::vibratoSlot));
    EXPECT_FALSE (s.slotActive[EngineSettings::vibratoSlot]);
    EXPECT_FLOAT_EQ (s.fourOperator.attackMs[0].value, 4.0f);
    EXPECT_FLOAT_EQ (s.fourOperator.level[0].value, 100.0f);
    EXPECT_FLOAT_EQ (s.fourOperatorRoutingValues[1][0].value, 100.0f);
}

TEST (EngineSnapshotFromParameters, OutputGainsFollowTheirLevels)
{
    auto p = makeProcessor ();
    setPlain (*p, "volumeDb", -6.0f);
    runBlock (*p);
    // volumeModeOn is on without sources: 10^(-6 / 20).
    EXPECT_NEAR (p->masterVolumeTarget, std::pow (10.0f, -0.3f), 1.0e-6f);
    // A check against a plain number, so that a slip in the formula above would show: 10^-0.3 is
    // about 0.5012.
    EXPECT_NEAR (p->masterVolumeTarget, 0.501f, 0.001f);
    // The volume change must not leak into the instrument level, which stays at unity.
    EXPECT_FLOAT_EQ (p->instrumentLevelTarget, 1.0f);
}

TEST (EngineSnapshotFromParameters, TransposeBecomesAnActiveShiftSlot)
{
    struct Case
    {
        float transpose;
        bool modeOn;
        float up, down;
        bool upActive, downActive;
    };
    // The sign picks the slot and the slot holds the magnitude: -5 gives down = 5 and up = 0, 7
    // gives up = 7 and down = 0. With the family's On flag off, 7 has no effect and neither slot
    // is active.
    for (Case c : {Case{-5.0f, true, 0.0f, 5.0f, false, true}, Case{7.0f, true, 7.0f, 0.0f, true, false},
                   Case{7.0f, false, 0.0f, 0.0f, false, false}})
    {
        auto p = makeProcessor ();
        setPlain (*p, "bend", c.transpose);
        setPlain (*p, "bendModeOn", c.modeOn ? 1.0f : 0.0f);
        runBlock (*p);
        const auto& s = settingsOf (*p);
        EXPECT_EQ (s.slotTarget[EngineSettings::bendUpSlot], c.up) << c.transpose;
        EXPECT_EQ (s.slotTarget[EngineSettings::bendDownSlot], c.down) << c.transpose;
        EXPECT_EQ (s.slotActive[EngineSettings::bendUpSlot], c.upActive) << c.transpose;
        EXPECT_EQ (s.slotActive[EngineSettings::bendDownSlot], c.downActive) << c.transpose;
    }
}

TEST (EngineSnapshotFromParameters, TransposeWithTheWheelScalesFromItsMin)
{
    // Transpose 12, Min 50 (lo = -24 + 48 x 0.5 = 0), wheel at 0.5: r = 6.
    auto p = makeProcessor ();
    setPlain (*p, "bend", 12.0f);
    setPlain (*p, "bendModeWheel", 1.0f);
    setPlain (*p, "bendModeMin", 50.0f);
    // The wheel is read during the snapshot, so it has to be set before the block runs. From the
    // floor 0, the target is 0 + (12 - 0) x 0.5 = 6.
    p->snapshotWheel = 0.5f;
    runBlock (*p);
    EXPECT_EQ (settingsOf (*p).slotTarget[EngineSettings::bendUpSlot], 6.0f);
    EXPECT_TRUE (settingsOf (*p).slotActive[EngineSettings::bendUpSlot]);
}

TEST (EngineSnapshotFromParameters, PlayModeSetsMonoRetriggerAndGlide)
{
    struct Case
    {
        float mode;
        bool mono, retrigger;
    };
    // Mode 0 is not mono, 1 is mono with retrigger and 2 is mono without it.
    for (Case c : {Case{0.0f, false, false}, Case{1.0f, true, true}, Case{2.0f, true, false}})
    {
        auto p = makeProcessor ();
        setPlain (*p, "playMode", c.mode);
        runBlock (*p);
        const auto& s = settingsOf (*p);
        EXPECT_EQ (s.monoMode, c.mono) << c.mode;
        EXPECT_EQ (s.monoRetrigger, c.retrigger) << c.mode;
        // Glide is enabled exactly in the mono modes, but the glide time is filled in for mode 0
        // as well.
        EXPECT_EQ (s.glideEnabled, c.mono) << c.mode;
        EXPECT_FLOAT_EQ (s.glideSeconds, 0.06f);
    }
}

TEST (EngineSnapshotFromParameters, EnvelopeOffsetsAreScalesOfTwo)
{
    auto p = makeProcessor ();
    setPlain (*p, "attackTime", 1.0f);
    setPlain (*p, "releaseTime", -4.0f);
    setPlain (*p, "sustainLevel", -50.0f);
    runBlock (*p);
    const auto& s = settingsOf (*p);
    // Time offsets are exponents of two: 1 gives 2^1 = 2 and -4 gives 2^-4 = 0.0625. The sustain
    // offset is linear instead, with -50 becoming -0.5.
    EXPECT_FLOAT_EQ (s.attackScale, 2.0f);
    EXPECT_FLOAT_EQ (s.releaseScale, 0.0625f);
    EXPECT_FLOAT_EQ (s.sustainOffset, -0.5f);
    // The FM part replaces the estimate 0.0625 x 10.15 - 0.15 by the operators'
    // longest release: (0.2 + 0.15) x 0.0625 - 0.15 < 0, so 0.
    EXPECT_EQ (s.releaseTailSeconds, 0.0f);
}

TEST (EngineSnapshotFromParameters, PanSpreadModeFromKeyboardAndPitchOrder)
{
    struct Case
    {
        float keyboard, pitch;
        int expected;
    };
    // The two order settings merge into one mode: pitch alone gives 1, keyboard alone 2, both 3
    // and neither 0.
    for (Case c : {Case{2.0f, 1.0f, 3}, Case{0.0f, 1.0f, 1}, Case{1.0f, 0.0f, 2}, Case{0.0f, 0.0f, 0}})
    {
        auto p = makeProcessor ();
        setPlain (*p, "panSpreadKeyboardMode", c.keyboard);
        setPlain (*p, "panSpreadPitchMode", c.pitch);
        runBlock (*p);
        EXPECT_EQ (settingsOf (*p).panSpreadMode, c.expected) << c.keyboard << " " << c.pitch;
    }
}

TEST (EngineSnapshotFromParameters, BuiltInEffectMixesAreGatedByTheirModeOn)
{
    auto p = makeProcessor ();
    setPlain (*p, "echoOn", 1.0f);
    runBlock (*p);
    EXPECT_TRUE (settingsOf (*p).echoOn);
    // Switching the echo on is not enough to hear it: until echoMixModeOn is set, the mix reaches
    // the engine as 0.
    EXPECT_EQ (settingsOf (*p).echoMix, 0.0f);
    EXPECT_EQ (settingsOf (*p).reverbMix, 0.0f);
    setPlain (*p, "echoMixModeOn", 1.0f);
    runBlock (*p);
    // The On flag is the one thing changed between the blocks. The test writes neither the mix nor
    // the time, so 30 and 250 ms are the parameters' defaults.
    EXPECT_FLOAT_EQ (settingsOf (*p).echoMix, 30.0f);
    EXPECT_FLOAT_EQ (settingsOf (*p).echoTimeMs, 250.0f);
}

TEST (EngineSnapshotFromParameters, GlidePressureShortensTheGlideToATenth)
{
    auto p = makeProcessor ();
    setPlain (*p, "playMode", 1.0f);
    setPlain (*p, "glideModeAt", 1.0f);
    setPlain (*p, "glideMs", 200.0f);
    // Pressure comes from a voice here, so the voice is marked active and given full pressure
    // before the block runs.
    p->engineBlock.voices[0].active = true;
    p->engineBlock.voices[0].pressure = 1.0;
    runBlock (*p);
    // Full pressure leaves a tenth of the set time: 200 ms becomes 20 ms.
    EXPECT_NEAR (settingsOf (*p).glideSeconds, 0.2f * 0.1f, 1.0e-6f);
    setPlain (*p, "glideMs", 1.0f);
    runBlock (*p);
    // A tenth of 1 ms would be 0.0001 s; the result stops at a floor of 1 ms.
    EXPECT_FLOAT_EQ (settingsOf (*p).glideSeconds, 0.001f);
    EXPECT_FLOAT_EQ (p->engineSnapshot.publishedPressure.load (), 1.0f);
}

TEST (EngineSnapshotFromParameters, VoicePressureFlagsTheCutoffAndTheWheelSetsItsBase)
{
    // Pressure and wheel on the cutoff: the base carries the wheel-scaled cutoff,
    // the field the set cutoff; a voice at zero pressure hears the former.
    auto p = makeProcessor ();
    setPlain (*p, "filterCutoff", 80.0f);
    setPlain (*p, "filterCutoffModeAt", 1.0f);
    setPlain (*p, "filterCutoffModeWheel", 1.0f);
    p->snapshotWheel = 0.5f;
    runBlock (*p);
    const auto& s = settingsOf (*p);
    // Pressure differs from voice to voice, so the block marks the slot and leaves that part to
    // the voices. The wheel is common to them and is already worked into the base: 80 x 0.5 = 40.
    EXPECT_TRUE (s.pressureFlag[EngineSettings::filterCutoffSlot]);
    EXPECT_FLOAT_EQ (s.filterCutoff, 80.0f);
    EXPECT_FLOAT_EQ (s.slotBase[EngineSettings::filterCutoffSlot], 80.0f * 0.5f);
    EXPECT_TRUE (s.filterEnabled);
}

TEST (EngineSnapshotFromParameters, EffectSourceBitsCollectOnlyTheEffectControls)
{
    auto p = makeProcessor ();
    setPlain (*p, "reverbSizeModeLfo", 1.0f);
    setPlain (*p, "filterCutoffModeWheel", 1.0f);
    runBlock (*p);
    // The cutoff belongs to the filter, not to the effects, so its wheel bit shows up in the
    // general log but is absent from the effect bits.
    EXPECT_EQ (p->engineSnapshot.effectSourceBits, (uint32_t)lfoBit);
    EXPECT_EQ (p->engineSnapshot.generalLog.sourceBits, (uint32_t)(lfoBit | wheelBit));
}
