// The FM part of the snapshot runs again only when something it read changed.
#include "../processor/EngineSnapshotTestSupport.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

TEST (FMTransferRunsOnlyWhenItsInputsChange, HundredUnchangedBlocksRunItOnce)
{
    auto p = makeProcessor ();
    for (int block = 0; block < 100; ++block)
        runBlock (*p);
    EXPECT_EQ (p->engineSnapshot.snapshotRuns, 100u);
    EXPECT_EQ (p->engineSnapshot.fmRuns, 1u);
    EXPECT_FALSE (p->engineSnapshot.fmLog.overflow);
    EXPECT_GT (p->engineSnapshot.fmLog.count, 0u);
}

TEST (FMTransferRunsOnlyWhenItsInputsChange, AnFMParameterChangeRunsItOnceMore)
{
    auto p = makeProcessor ();
    runBlock (*p);
    setPlain (*p, "op3Ratio", 2.0f);
    runBlock (*p);
    runBlock (*p);
    EXPECT_EQ (p->engineSnapshot.fmRuns, 2u);
    EXPECT_FLOAT_EQ (settingsOf (*p).fourOperator.ratio[2].value, 2.0f);
}

TEST (FMTransferRunsOnlyWhenItsInputsChange, TheWheelRerunsItOnlyWhenAnFMControlUsesIt)
{
    auto p = makeProcessor ();
    runBlock (*p);
    p->snapshotWheel = 0.7f;
    runBlock (*p);
    p->snapshotWheel = 0.2f;
    runBlock (*p);
    EXPECT_EQ (p->engineSnapshot.fmRuns, 1u);

    // op1Level with the wheel: the next block reruns for the parameter change,
    // then every wheel move reruns it, and a still wheel does not.
    setPlain (*p, "op1LevelModeWheel", 1.0f);
    runBlock (*p);
    EXPECT_EQ (p->engineSnapshot.fmRuns, 2u);
    EXPECT_NE (p->engineSnapshot.fmLog.sourceBits & wheelBit, 0u);
    EXPECT_FLOAT_EQ (settingsOf (*p).fourOperator.level[0].value, 100.0f * 0.2f);

    p->snapshotWheel = 0.9f;
    runBlock (*p);
    EXPECT_EQ (p->engineSnapshot.fmRuns, 3u);
    EXPECT_FLOAT_EQ (settingsOf (*p).fourOperator.level[0].value, 100.0f * 0.9f);
    runBlock (*p);
    EXPECT_EQ (p->engineSnapshot.fmRuns, 3u);
}

TEST (FMTransferRunsOnlyWhenItsInputsChange, AnOverflowedLogCountsAsChanged)
{
    auto p = makeProcessor ();
    runBlock (*p);
    p->engineSnapshot.fmLog.overflow = true;
    runBlock (*p);
    EXPECT_EQ (p->engineSnapshot.fmRuns, 2u);
}

TEST (FMTransferRunsOnlyWhenItsInputsChange, ALearnedPedalOnAnFMControlIsPartOfTheLog)
{
    auto p = makeProcessor ();
    runBlock (*p);
    auto* pedal = p->findModulationModeEntry ("op1Level", "op1LevelMode");
    ASSERT_NE (pedal, nullptr);
    pedal->store (0.0f); // held pedal source at 0: the level drops to its Min (0)
    runBlock (*p);
    EXPECT_EQ (p->engineSnapshot.fmRuns, 2u);
    EXPECT_EQ (settingsOf (*p).fourOperator.level[0].value, 0.0f);
}
