// The engine parameter reader: assignments, amounts, the three modulation forms,
// the read log and the lookups of the modulation-mode table.
#include "EngineSnapshotTestSupport.h"
#include "engine/EngineParameterReader.h"
#include "engine/EngineSettings.h"
#include "fm/FMVoiceControlFrame.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
// The assignment is switched on but has no source yet; each test enables the ones it needs. `min`
// is a fraction, so 0.25 here is the 25 that the mode's Min parameter would show.
ModulationAssignment onWith (float min = 0.0f)
{
    ModulationAssignment a;
    a.on = true;
    a.min = min;
    return a;
}

// Every test gets a fresh pair of settings and reader. The reader holds only a pointer to the
// settings, and the voice and range forms write their slot values and flags there, so that link
// must be set before those calls.
struct ReaderFixture : ::testing::Test
{
    EngineSettings settings;
    EngineParameterReader reader;
    void SetUp () override { reader.settings = &settings; }
};
} // namespace

TEST (ExpressionCurve, ShapesAndLimitsTheSource)
{
    // Shape 2 mirrors the square: 1 - (1 - 0.5) x (1 - 0.5) = 0.75. Shape 1 is the plain square,
    // and its input of 1.5 is limited to 1 rather than returned as 2.25.
    EXPECT_FLOAT_EQ (applyExpressionCurve (0.5f, 2), 0.75f);
    EXPECT_FLOAT_EQ (applyExpressionCurve (1.5f, 1), 1.0f);
    EXPECT_FLOAT_EQ (applyExpressionCurve (0.5f, 1), 0.25f);
    EXPECT_FLOAT_EQ (applyExpressionCurve (0.5f, 3), 0.5f);
    // The 2.5 is 3 - 2 x 0.25, so shape 3 fits x squared times (3 - 2x); the same formula gives
    // 0.25 x 2 = 0.5 for the row above. An unknown shape such as 7 passes the source through, and
    // negative input ends at 0.
    EXPECT_FLOAT_EQ (applyExpressionCurve (0.25f, 3), 0.25f * 0.25f * 2.5f);
    EXPECT_FLOAT_EQ (applyExpressionCurve (0.3f, 7), 0.3f);
    EXPECT_FLOAT_EQ (applyExpressionCurve (-0.3f, 0), 0.0f);
}

TEST_F (ReaderFixture, OnWithoutSourceKeepsTheValueAndOffGatesTheMix)
{
    auto a = onWith (0.25f);
    EXPECT_EQ (reader.applyModulation (a, 80.0f), 80.0f);
    EXPECT_EQ (reader.applyGatedModulation (a, 80.0f), 80.0f);
    // An assignment that is off ignores its enabled wheel. The plain form then leaves the value
    // alone, while the gated form returns 0, so switching a mix's assignment off removes the
    // effect.
    a.on = false;
    a.wheel = true;
    EXPECT_EQ (reader.applyModulation (a, 80.0f), 80.0f);
    EXPECT_EQ (reader.applyGatedModulation (a, 80.0f), 0.0f);
    // The range form returns nothing; its result lands in the slot arrays. Off means target 0 and
    // an inactive slot.
    reader.applyRangeModulation (0, a, 40.0f);
    EXPECT_EQ (settings.slotTarget[0], 0.0f);
    EXPECT_FALSE (settings.slotActive[0]);
}

TEST_F (ReaderFixture, MinAndInvertScaleBetweenMinAndValue)
{
    struct Case
    {
        float amount;
        bool invert;
        float expected;
    };
    // Min 25: amount a gives v x (0.25 + 0.75 a), inverted v x (1 - 0.75 a).
    for (Case c : {Case{0.5f, false, 0.625f}, Case{0.5f, true, 0.625f}, Case{1.0f, true, 0.25f},
                   Case{0.0f, false, 0.25f}, Case{0.0f, true, 1.0f}})
    {
        auto a = onWith (0.25f);
        a.wheel = true;
        a.invert = c.invert;
        reader.sources[wheelSource] = c.amount;
        // At amount 0.5 both directions meet: 0.25 + 0.375 and 1 - 0.375 are both 0.625, giving
        // 125 of 200. Only the end points tell them apart: full amount inverted falls to 50, and
        // zero amount inverted stays at 200.
        EXPECT_FLOAT_EQ (reader.applyModulation (a, 200.0f), 200.0f * c.expected) << c.amount << " " << c.invert;
    }
}

TEST_F (ReaderFixture, FixedSourceOfZeroCountsAsASource)
{
    auto a = onWith (0.4f);
    // Zero is a real source position; "no fixed source" is -1, as the mode table tests below show.
    // Testing for a value above zero would lose this case: amount 0 must give 50 x 0.4 = 20, not
    // the untouched 50.
    a.fixedSource = 0.0f;
    EXPECT_TRUE (a.hasSource ());
    EXPECT_FLOAT_EQ (reader.applyModulation (a, 50.0f), 50.0f * 0.4f);
    a.invert = true;
    EXPECT_FLOAT_EQ (reader.applyModulation (a, 50.0f), 50.0f);
    a.fixedSource = 1.0f;
    EXPECT_FLOAT_EQ (reader.applyModulation (a, 50.0f), 50.0f * 0.4f);
}

TEST_F (ReaderFixture, AmountIsTheLargestEnabledSourceAndRecordsItsBits)
{
    auto log = std::make_unique<ParameterReadLog> ();
    reader.log = log.get ();
    auto a = onWith ();
    a.slide = a.lfo = true;
    reader.sources[slideSource] = 0.2f;
    reader.sources[lfoSource] = 0.7f;
    reader.sources[wheelSource] = 0.9f; // not enabled
    // The sources are not added up: 0.2 + 0.7 would give 0.9, the same wrong answer as counting
    // the disabled wheel.
    EXPECT_FLOAT_EQ (reader.modulationAmount (a), 0.7f);
    // The log keeps a bit for each enabled source, including the slide that lost to the LFO,
    // because a later move of either can change the maximum.
    EXPECT_EQ (log->sourceBits, (uint32_t)(slideBit | lfoBit));
}

TEST_F (ReaderFixture, VoiceModulationHandsPerNoteSourcesToTheVoice)
{
    // Pressure on the cutoff with the wheel at 0.5 and Min 20: the voice moves from
    // the wheel-scaled base at zero pressure to the set value at full pressure.
    auto a = onWith (0.2f);
    a.pressure = a.wheel = true;
    reader.sources[wheelSource] = 0.5f;
    // The work is split in two: the return value is what the voice reaches at full pressure, and
    // `slotBase` is where it sits at zero pressure. Pressure itself is left out of the reader's
    // result.
    const float field = reader.applyVoiceModulation (EngineSettings::filterCutoffSlot, a, 80.0f);
    EXPECT_FLOAT_EQ (field, 80.0f);
    EXPECT_TRUE (settings.pressureFlag[EngineSettings::filterCutoffSlot]);
    // The wheel covers half of the 0.8 above Min, so g is 0.4 and the base is 80 x 0.6 = 48.
    const float g = 0.5f * 0.8f;
    EXPECT_FLOAT_EQ (settings.slotBase[EngineSettings::filterCutoffSlot], 80.0f * (0.2f + g));

    FMVoiceControlFrame silent, full;
    full.pressure = 1.0;
    const auto slot = EngineSettings::filterCutoffSlot;
    EXPECT_NEAR (settings.voiceModulatedValue (slot, silent, settings.slotBase[slot], field), 80.0 * 0.6, 1.0e-5);
    EXPECT_NEAR (settings.voiceModulatedValue (slot, full, settings.slotBase[slot], field), 80.0, 1.0e-5);

    // Inverted: the field carries the value at full pressure (v x min).
    a.invert = true;
    EXPECT_FLOAT_EQ (reader.applyVoiceModulation (slot, a, 80.0f), 80.0f * 0.2f);
    EXPECT_FLOAT_EQ (settings.slotBase[slot], 80.0f * (1.0f - g));

    // Without a per-note source the flags clear and the global form applies.
    a.pressure = false;
    a.invert = false;
    // With only the wheel left, the result is the finished value, 48. The pressure flag must be
    // cleared on this path, or the setting from the earlier calls would keep the voice modulating.
    EXPECT_FLOAT_EQ (reader.applyVoiceModulation (slot, a, 80.0f), 80.0f * (0.2f + g));
    EXPECT_FALSE (settings.pressureFlag[slot]);
}

TEST_F (ReaderFixture, RangeModulationRunsFromMinTimesHundredToTheValue)
{
    auto a = onWith (0.1f);
    EXPECT_TRUE (!a.hasSource ());
    // Without a source the target is the set value itself, and Min plays no part.
    reader.applyRangeModulation (0, a, 60.0f);
    EXPECT_EQ (settings.slotTarget[0], 60.0f);
    EXPECT_TRUE (settings.slotActive[0]);

    a.wheel = true;
    reader.sources[wheelSource] = 0.5f;
    reader.applyRangeModulation (0, a, 60.0f);
    // Min 0.1 stands for 10 on the 0 to 100 scale, not for a tenth of the value: halfway from 10
    // to 60 is 35.
    EXPECT_FLOAT_EQ (settings.slotTarget[0], 10.0f + 50.0f * 0.5f);

    a.velocity = true;
    // Velocity is a per-note source, so the slot changes form: the wheel result 35 becomes the
    // base, 60 the end point, and `slotActive`, left true by the calls above, goes back to false.
    reader.applyRangeModulation (0, a, 60.0f);
    EXPECT_TRUE (settings.velocityFlag[0]);
    EXPECT_FALSE (settings.slotActive[0]);
    EXPECT_FLOAT_EQ (settings.slotBase[0], 35.0f);
    EXPECT_FLOAT_EQ (settings.slotTarget[0], 60.0f);
}

TEST (ParameterReadLogOverflow, TheReadBeyondCapacityIsDroppedAndMarked)
{
    auto log = std::make_unique<ParameterReadLog> ();
    std::atomic<float> value{3.0f};
    EngineParameterReader reader;
    reader.log = log.get ();
    // Repeated reads of one parameter are not merged; each takes an entry, so a single atomic can
    // fill the log exactly.
    for (size_t i = 0; i < ParameterReadLog::capacity; ++i)
        reader.readValue (&value);
    EXPECT_EQ (log->count, ParameterReadLog::capacity);
    EXPECT_FALSE (log->overflow);
    EXPECT_FALSE (log->parametersChanged ());
    // The value has not moved, yet the log now reports a change: with a read missing, it can no
    // longer prove that everything stayed the same.
    reader.readValue (&value);
    EXPECT_EQ (log->count, ParameterReadLog::capacity);
    EXPECT_TRUE (log->overflow);
    EXPECT_TRUE (log->parametersChanged ());
}

TEST (ParameterReadLogChangeTest, EmptyOrChangedLogsCountAsChanged)
{
    auto log = std::make_unique<ParameterReadLog> ();
    std::atomic<float> a{1.0f}, b{2.0f};
    // A log without entries proves nothing either, so it counts as changed.
    EXPECT_TRUE (log->parametersChanged ());
    EngineParameterReader reader;
    reader.log = log.get ();
    reader.readValue (&a);
    reader.readValue (&b);
    EXPECT_FALSE (log->parametersChanged ());
    // The log compares its recorded values with the live atomics, so the store shows up without
    // another read.
    b.store (2.5f);
    EXPECT_TRUE (log->parametersChanged ());

    // A value that is not a number is read as 0 (and the raw value keeps counting as changed).
    std::atomic<float> bad{std::numeric_limits<float>::quiet_NaN ()};
    EXPECT_EQ (reader.readValue (&bad), 0.0f);
    // A null parameter reads as 0 and leaves no entry; the three counted below are `a`, `b` and
    // `bad`.
    EXPECT_EQ (reader.readParameter (static_cast<const std::atomic<float>*> (nullptr)), 0.0f);
    EXPECT_EQ (log->count, 3u);
}

TEST (ModulationModeTable, FindsTheFixedSourceOfAControl)
{
    auto p = makeProcessor ();
    auto* release = p->findModulationModeEntry ("releaseTime", "");
    ASSERT_NE (release, nullptr);
    // The pointers themselves are compared: the lookup must return the very atomic the cache
    // holds, so that a fixed source stored through one is seen through the other.
    EXPECT_EQ (release, p->readerCaches.findModeEntry ("releaseMode")->fixedSource.get ());
    EXPECT_EQ (release->load (), -1.0f);

    // The control's ending is replaced to form the mode ID: "echoTimeMs" leads to "echoTimeMode"
    // and "volumeDb" to "volumeMode".
    auto* echoTime = p->findModulationModeEntry ("echoTimeMs", "");
    ASSERT_NE (echoTime, nullptr);
    EXPECT_EQ (echoTime, p->readerCaches.findModeEntry ("echoTimeMode")->fixedSource.get ());
    EXPECT_EQ (p->findModulationModeEntry ("volumeDb", ""),
               p->readerCaches.findModeEntry ("volumeMode")->fixedSource.get ());
    EXPECT_EQ (p->findModulationModeEntry ("filterCutoff", ""),
               p->readerCaches.findModeEntry ("filterCutoffMode")->fixedSource.get ());
    EXPECT_EQ (p->findModulationModeEntry ("op1Level", "op1LevelMode"),
               p->readerCaches.findModeEntry ("op1LevelMode")->fixedSource.get ());
    EXPECT_EQ (p->findModulationModeEntry ("noSuchControl", "noSuchMode"), nullptr);

    // Both are only beginnings of longer IDs, so a match on a prefix would fail here.
    EXPECT_EQ (p->readerCaches.findModeEntry ("arp"), nullptr);
    EXPECT_EQ (p->readerCaches.findModeEntry ("echo"), nullptr);
    // This is the sum of the two counts asserted in ParameterManifest.cpp, 127 + 4218, so a change
    // to the layout must update both places.
    EXPECT_EQ (p->readerCaches.numCachedParameters (), 4345u);
}

TEST (ModulationModeTable, SlotKnobsReachTheirFixedSource)
{
    auto p = makeProcessor ();
    // The index counts from 0 while the IDs count from 1, so 2 is "effectSlot3". Within a slot,
    // entry 0 is Mix and the lettered knobs follow, which puts D at 4.
    const auto& pointers = p->effectChain.slotPointers (2);
    EXPECT_EQ (pointers.fixedSource[4], p->readerCaches.findModeEntry ("effectSlot3DMode")->fixedSource.get ());
    EXPECT_EQ (pointers.fixedSource[0], p->readerCaches.findModeEntry ("effectSlot3MixMode")->fixedSource.get ());
}

TEST (ModulationModeTable, ReaderReadsAssignmentsByModeId)
{
    auto p = makeProcessor ();
    // These are plain units: a Min of 30 is read back as the fraction 0.3. The On switch is not
    // set because it already starts at 1.
    setPlain (*p, "filterCutoffModeWheel", 1.0f);
    setPlain (*p, "filterCutoffModeMin", 30.0f);
    EngineSettings settings;
    EngineParameterReader reader;
    reader.settings = &settings;
    reader.parameters = &p->mainTree;
    reader.caches = &p->readerCaches;
    const auto a = reader.readModulationAssignment ("filterCutoffMode");
    EXPECT_TRUE (a.on);
    EXPECT_TRUE (a.wheel);
    EXPECT_FALSE (a.pressure);
    EXPECT_FLOAT_EQ (a.min, 0.3f);
    EXPECT_EQ (a.fixedSource, -1.0f);
    EXPECT_FLOAT_EQ (reader.readParameter ("filterCutoff"), 100.0f);
    EXPECT_EQ (reader.readParameter ("noSuchParameter"), 0.0f);
    // An unknown mode reads as off with a fixed source of -1, so it cannot act as a source stuck
    // at zero.
    const auto missing = reader.readModulationAssignment ("noSuchMode");
    EXPECT_FALSE (missing.on);
    EXPECT_EQ (missing.fixedSource, -1.0f);
    EXPECT_EQ (p->readModeAssignment ("filterCutoffMode").min, a.min);
}
