// The FM transfer: engine selection, per-note records, routing plans, the
// routing signature and the release tail.
#include "../processor/EngineSnapshotTestSupport.h"
#include "fm/FMEngineSettingsTransfer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
// Drives the FM transfer through a whole processor: parameters are written, a block is run and the
// resulting settings are read. Several tests run a block with the defaults first, because a later
// block with another engine leaves some records untouched and those need known contents. Operators
// are numbered from 1 in parameter IDs and from 0 in the settings, and in routing tables the first
// index is the modulator and the second its target.
constexpr double pi = 3.14159265358979323846;
}

TEST (FMEngineSettingsTransferRules, OperatorCountIndexSelectsTheEngine)
{
    // The index maps to 2 x (index + 1) operators: 0 to 2, 1 to 4 and 2 to 6.
    for (auto [index, count] : {std::pair{0.0f, 2}, std::pair{1.0f, 4}, std::pair{2.0f, 6}})
    {
        auto p = makeProcessor ();
        setPlain (*p, "operatorCount", index);
        runBlock (*p);
        EXPECT_EQ (settingsOf (*p).engineOperatorCount, count) << index;
    }
}

TEST (FMEngineSettingsTransferRules, TwoOperatorAlgorithmIsClampedToOneOrTwo)
{
    for (auto [raw, number] : {std::pair{2.0f, 2}, std::pair{0.0f, 1}, std::pair{3.0f, 2}})
    {
        auto p = makeProcessor ();
        // Written raw because setPlain converts through the parameter's own range, and 0 and 3
        // have to reach the transfer unchanged. They come out as 1 and 2.
        setRaw (*p, "twoOperatorAlgorithm", raw);
        runBlock (*p);
        EXPECT_EQ (settingsOf (*p).twoOperatorAlgorithmNumber, number) << raw;
    }
}

TEST (FMEngineSettingsTransferRules, SixOperatorsLeaveTheFourOperatorRecordsAlone)
{
    auto p = makeProcessor ();
    // Fills the four-operator records from the defaults, so that the next block has something to
    // leave alone.
    runBlock (*p);
    setPlain (*p, "operatorCount", 2.0f);
    setPlain (*p, "op1Level", 40.0f);
    setPlain (*p, "op3VelocitySensitivity", 5.0f);
    runBlock (*p);
    const auto& s = settingsOf (*p);
    EXPECT_EQ (s.engineOperatorCount, 6);
    // Still the 100 of the first block: with six operators selected, the new op1Level of 40 is not
    // copied into the record.
    EXPECT_FLOAT_EQ (s.fourOperator.level[0].value, 100.0f);
    // Velocity sensitivities are shared between the engines, so this change does arrive. Index 2
    // is operator 3.
    EXPECT_FLOAT_EQ (s.velocitySensitivities[2], 5.0f);
    EXPECT_EQ (s.releaseTailSeconds, 60.0f);
    EXPECT_EQ (s.sixOperatorAlgorithmNumber, 32);
    EXPECT_FLOAT_EQ (s.sixOperatorGain, 0.13f);
    EXPECT_FALSE (s.twoOperatorRoutingModulated);
}

TEST (FMEngineSettingsTransferRules, TwoOperatorsChangeOnlyOperatorsOneAndTwo)
{
    auto p = makeProcessor ();
    // The first block stores the default levels, against which the untouched operator 3 is
    // compared.
    runBlock (*p);
    setPlain (*p, "operatorCount", 0.0f);
    setPlain (*p, "op2Level", 30.0f);
    setPlain (*p, "op3Level", 60.0f);
    runBlock (*p);
    const auto& s = settingsOf (*p);
    // The two-operator engine uses the first two four-operator records, so op2Level arrives as 30.
    // Record 2 keeps the 0 of the first block, although op3Level is now 60.
    EXPECT_FLOAT_EQ (s.fourOperator.level[1].value, 30.0f);
    EXPECT_FLOAT_EQ (s.fourOperator.level[2].value, 0.0f);
    // Default two-operator routing: 2 -> 1, operator 1 heard; order (1, 0).
    EXPECT_EQ (s.twoOperatorPlan.carrierMask, 1);
    // Operator 2 comes first because operator 1 needs its output.
    EXPECT_EQ (s.twoOperatorPlan.order[0], 1);
    EXPECT_EQ (s.twoOperatorPlan.order[1], 0);
    EXPECT_DOUBLE_EQ (s.twoOperatorPlan.modulation[1][0], 1.0);
    // The edge 2 -> 1 runs along the processing order, so it needs no delayed feedback.
    EXPECT_FALSE (s.twoOperatorPlan.feedbackEdge[1][0]);
}

TEST (FMEngineSettingsTransferRules, SelfEntriesAreScaledByPiOrTwoPi)
{
    auto p = makeProcessor ();
    setPlain (*p, "operatorCount", 0.0f);
    setPlain (*p, "twoOperatorOp1ModOp1", 50.0f);
    runBlock (*p);
    // An operator modulating itself has its amount scaled to an angle: 50 gives 0.5 x pi, about
    // 1.571, in the two-operator engine.
    EXPECT_NEAR (settingsOf (*p).twoOperatorPlan.modulation[0][0], 0.5 * pi, 1.0e-9);
    EXPECT_TRUE (settingsOf (*p).twoOperatorPlan.selfModulation[0]);
    EXPECT_FALSE (settingsOf (*p).twoOperatorPlan.selfModulation[1]);

    setPlain (*p, "operatorCount", 2.0f);
    setPlain (*p, "sixOperatorOp1ModOp1", 50.0f);
    setPlain (*p, "sixOperatorOp1Output", 0.0f);
    runBlock (*p);
    // The same 50 is worth twice as much with six operators: 0.5 x 2 pi, about 3.142.
    EXPECT_NEAR (settingsOf (*p).sixOperatorPlan.modulation[0][0], 0.5 * 2.0 * pi, 1.0e-9);
    // With operator 1's output off, no bit is left in the mask: the other five are not heard in
    // this routing.
    EXPECT_EQ (settingsOf (*p).sixOperatorPlan.carrierMask, 0);
}

TEST (FMEngineSettingsTransferRules, SixOperatorChainPlansFromSixDownToOne)
{
    auto p = makeProcessor ();
    setPlain (*p, "operatorCount", 2.0f);
    setPlain (*p, "sixOperatorOp2ModOp1", 0.0f);
    // Builds the chain 6 -> 5 -> 4 -> 3 -> 2 -> 1: k = 2 writes sixOperatorOp2ModOp1 and k = 6
    // writes sixOperatorOp6ModOp5.
    for (int k = 2; k <= 6; ++k)
        setPlain (*p, "sixOperatorOp" + juce::String (k) + "ModOp" + juce::String (k - 1), 60.0f);
    runBlock (*p);
    const auto& plan = settingsOf (*p).sixOperatorPlan;
    // In a chain each operator waits for the one above it, which leaves a single valid order: 5
    // (operator 6) first, 0 (operator 1) last.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (plan.order[i], 5 - i) << i;
}

TEST (FMEngineSettingsTransferRules, PerNoteRecordsTakeTheirFloorFromMin)
{
    auto p = makeProcessor ();
    // Pressure on a routing entry, Min 0, raw 80: base 0, value 80.
    setPlain (*p, "op2ModOp1", 80.0f);
    setPlain (*p, "op2ModOp1ModeAt", 1.0f);
    // Wheel on the detune (a range around zero), Min 25, wheel 0.5, value 20:
    // t = -50 + 100 x 0.25 = -25; value = -25 + 45 x 0.5.
    setPlain (*p, "op1Detune", 20.0f);
    setPlain (*p, "op1DetuneModeWheel", 1.0f);
    setPlain (*p, "op1DetuneModeMin", 25.0f);
    // Wheel on a ratio with Min 0 at wheel 0 gives 0; pressure with Min 0 a floor of 0.125.
    setPlain (*p, "op3RatioModeWheel", 1.0f);
    setPlain (*p, "op4RatioModeAt", 1.0f);
    p->snapshotWheel = 0.5f;
    runBlock (*p);
    const auto& s = settingsOf (*p);

    const auto& routing = s.fourOperatorRoutingValues[1][0];
    EXPECT_EQ (routing.base, 0.0f);
    EXPECT_FLOAT_EQ (routing.value, 80.0f);
    EXPECT_TRUE (routing.pressure);
    EXPECT_FALSE (routing.invert);
    // The connection counts as present although its base is 0; otherwise pressure could never
    // bring it in.
    EXPECT_TRUE (s.fourOperatorConnections[1][0]);

    EXPECT_FLOAT_EQ (s.fourOperator.detune[0].value, -2.5f);
    // The wheel is the same for the whole block, so nothing is left for the voice to add, and base
    // and value agree.
    EXPECT_EQ (s.fourOperator.detune[0].base, s.fourOperator.detune[0].value);
    EXPECT_FLOAT_EQ (s.fourOperator.ratio[2].value, 0.5f);
    // Pressure is the per-note case, so base and value differ: the ratio runs from 0.125 without
    // pressure up to the set 1.
    EXPECT_FLOAT_EQ (s.fourOperator.ratio[3].base, 0.125f);
    EXPECT_FLOAT_EQ (s.fourOperator.ratio[3].value, 1.0f);

    p->snapshotWheel = 0.0f;
    // s and routing refer to the live settings, so the checks above have to come before this
    // block.
    runBlock (*p);
    EXPECT_EQ (settingsOf (*p).fourOperator.ratio[2].value, 0.0f);
}

TEST (FMEngineSettingsTransferRules, ReleaseTailIsTheLongestScaledOperatorRelease)
{
    // Release scale is 2^releaseTime, so an offset of 1 doubles it: 3.15 x 2 - 0.15 = 6.15 s.
    for (auto [releaseTime, expected] : {std::pair{0.0f, 3.0}, std::pair{1.0f, (3.0 + 0.15) * 2.0 - 0.15}})
    {
        auto p = makeProcessor ();
        setPlain (*p, "op1ReleaseSec", 0.2f);
        setPlain (*p, "op2ReleaseSec", 0.2f);
        // The longest release sits on a middle operator, so looking at the first or last one would
        // not find it. Operator 3 counts even though its default level is 0.
        setPlain (*p, "op3ReleaseSec", 3.0f);
        setPlain (*p, "op4ReleaseSec", 0.01f);
        setPlain (*p, "releaseTime", releaseTime);
        runBlock (*p);
        EXPECT_NEAR (settingsOf (*p).releaseTailSeconds, expected, 1.0e-5) << releaseTime;
    }
}

TEST (FMEngineSettingsTransferRules, SignatureFollowsTheRoutingOfTheSelectedEngine)
{
    auto p = makeProcessor ();
    runBlock (*p);
    // Taken as a copy, since the settings behind the reference change with the next block.
    const auto fourDefault = settingsOf (*p).routingSignature;
    setPlain (*p, "sixOperatorAlgorithm", 5.0f);
    runBlock (*p);
    // The six-operator algorithm is not part of the signature while four operators are selected,
    // so changing it must not start a crossfade.
    EXPECT_EQ (settingsOf (*p).routingSignature, fourDefault);
    setPlain (*p, "op4Output", 1.0f);
    runBlock (*p);
    const auto fourChanged = settingsOf (*p).routingSignature;
    EXPECT_NE (fourChanged, fourDefault);
    setPlain (*p, "op4Output", 0.0f);
    runBlock (*p);
    // Restoring the routing restores the signature: it depends on the routing itself, not on how
    // many changes led there.
    EXPECT_EQ (settingsOf (*p).routingSignature, fourDefault);

    setPlain (*p, "operatorCount", 2.0f);
    runBlock (*p);
    // The algorithm 5 written earlier takes effect now that its engine is selected.
    const auto sixAt5 = settingsOf (*p).routingSignature;
    setPlain (*p, "sixOperatorAlgorithm", 6.0f);
    runBlock (*p);
    EXPECT_NE (settingsOf (*p).routingSignature, sixAt5);
    EXPECT_NE (sixAt5, fourDefault);
}

TEST (FMEngineSettingsTransferRules, SixOperatorPerNoteIgnoresTheOutputLevel)
{
    auto p = makeProcessor ();
    setPlain (*p, "operatorCount", 2.0f);
    setPlain (*p, "sixOperatorOp1OutputLevelModeAt", 1.0f);
    setPlain (*p, "sixOperatorOp2Rate1ModeVelocity", 1.0f);
    setPlain (*p, "sixOperatorOp3BreakPointModeWheel", 1.0f);
    runBlock (*p);
    const auto& s = settingsOf (*p);
    // Pressure on the output level is recorded with the level itself and does not mark the
    // operator's other controls as per-note.
    EXPECT_FALSE (s.sixOperatorModulation[0].perNote);
    EXPECT_TRUE (s.sixOperatorOutputLevels[0].pressure);
    // Velocity differs between notes, so one rate driven by it is enough to set the flag.
    EXPECT_TRUE (s.sixOperatorModulation[1].perNote);
    EXPECT_TRUE (s.sixOperatorModulation[2].scalingModulated);
    // The wheel moves the break point for all notes alike: the scaling is modulated, but not per
    // note.
    EXPECT_FALSE (s.sixOperatorModulation[2].perNote);
    EXPECT_FALSE (s.sixOperatorModulation[0].scalingModulated);
}

TEST (FMEngineSettingsTransferRules, ValuesThatAreNotNumbersReadAsZero)
{
    auto p = makeProcessor ();
    setRaw (*p, "op2ModOp1", std::numeric_limits<float>::quiet_NaN ());
    runBlock (*p);
    // This entry is 100 by default, so the 0 comes from the replacement. A NaN that got through
    // would fail too, as it equals nothing.
    EXPECT_EQ (settingsOf (*p).fourOperatorRoutingValues[1][0].value, 0.0f);
    EXPECT_FALSE (settingsOf (*p).fourOperatorConnections[1][0]);
}

TEST (FMEngineSettingsTransferRules, ToneGroupUsesItsSlots)
{
    auto p = makeProcessor ();
    setPlain (*p, "detuneSpread", 3.0f);
    setPlain (*p, "detuneSpreadModeOn", 1.0f);
    setPlain (*p, "modModeVelocity", 1.0f);
    setPlain (*p, "modModeMin", 20.0f);
    runBlock (*p);
    const auto& s = settingsOf (*p);
    EXPECT_TRUE (s.slotActive[EngineSettings::detuneSpreadSlot]);
    EXPECT_FLOAT_EQ (s.slotTarget[EngineSettings::detuneSpreadSlot], 3.0f);
    EXPECT_TRUE (s.velocityFlag[EngineSettings::modSlot]);
    EXPECT_FLOAT_EQ (s.modAmount, 0.55f);
    // The base is on the 0 to 100 scale while modAmount is a fraction: Min 20 of the default 55
    // gives 11, the amount at zero velocity.
    EXPECT_FLOAT_EQ (s.slotBase[EngineSettings::modSlot], 55.0f * 0.2f);
    // detuneSpreadModeOn off (its default): no spread, whatever the value.
    setPlain (*p, "detuneSpreadModeOn", 0.0f);
    runBlock (*p);
    EXPECT_FALSE (settingsOf (*p).slotActive[EngineSettings::detuneSpreadSlot]);
}
