// The snapshot (with its FM and slot transfers) and the voice render allocate
// nothing: every parameter is reached through pointers bound at construction.
#include "../processor/EngineSnapshotTestSupport.h"
#include "../support/AllocationCounter.h"
#include "fm/VoiceTestSupport.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

TEST (EngineBlocksDoNotAllocate, SnapshotRunsWithEveryPartRecomputed)
{
    auto p = makeProcessor ();
    // Modulation everywhere the transfers look: a slot in use, wheel and pressure
    // sources, six- and two-operator routing in turn.
    setPlain (*p, "effectSlot1Type", 1.0f);
    setPlain (*p, "effectSlot2Type", 30.0f);
    setPlain (*p, "effectSlot2EModeWheel", 1.0f);
    setPlain (*p, "op1LevelModeWheel", 1.0f);
    setPlain (*p, "filterCutoffModeAt", 1.0f);
    setPlain (*p, "playMode", 1.0f);
    setPlain (*p, "glideModeWheel", 1.0f);
    runBlock (*p);

    for (float count : {1.0f, 2.0f, 0.0f})
    {
        setPlain (*p, "operatorCount", count);
        setPlain (*p, "twoOperatorRoutingCustom", 1.0f);
        setPlain (*p, "sixOperatorRoutingCustom", 1.0f);
        const auto runsBefore = p->engineSnapshot.fmRuns;
        AllocationCounter counter;
        for (int block = 0; block < 50; ++block)
        {
            p->snapshotWheel = 0.01f * block;
            p->parametersChanged = true;
            p->updateEngineSettings ();
        }
        EXPECT_EQ (counter.count (), 0) << count;
        EXPECT_EQ (p->engineSnapshot.fmRuns, runsBefore + 50);
    }
}

TEST (EngineBlocksDoNotAllocate, VoiceRenderOfTheSnapshotSettings)
{
    auto p = makeProcessor ();
    setPlain (*p, "detuneSpread", 50.0f);
    setPlain (*p, "detuneSpreadModeOn", 1.0f);
    setPlain (*p, "pwm", 40.0f);
    setPlain (*p, "pwmModeOn", 1.0f);
    setPlain (*p, "drive", 30.0f);
    runBlock (*p);
    FMVoice voice;
    startNote (voice, 64, 100);
    AllocationCounter counter;
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < 4800; ++n)
        renderOne (settingsOf (*p), voice, 48000.0, l, r);
    EXPECT_EQ (counter.count (), 0);
    EXPECT_TRUE (std::isfinite (l) && std::isfinite (r));
}
