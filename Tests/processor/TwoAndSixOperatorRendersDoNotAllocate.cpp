// The two- and six-operator engines render without allocating, on every path:
// built-in and custom routings, per-note routing and operator values, unison,
// pulse and feedback.
#include "../processor/EngineSnapshotTestSupport.h"
#include "../support/AllocationCounter.h"
#include "fm/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;

// Each variant gets a fresh processor just to turn parameters into engine settings; a separately
// started voice is then rendered sample by sample with those settings.
TEST (TwoAndSixOperatorRendersDoNotAllocate, EveryPathOfBothEngines)
{
    using Parameters = std::vector<std::pair<const char*, float>>;
    const Parameters common = {{"detuneSpread", 60.0f}, {"detuneSpreadModeOn", 1.0f}, {"pwm", 40.0f},
                               {"pwmModeOn", 1.0f},     {"stereoWidth", 70.0f},       {"stereoWidthModeOn", 1.0f}};
    // operatorCount is a choice index: 0 selects two operators, 2 selects six. Each engine appears
    // once with its built-in routing and once with a custom one.
    const Parameters variants[] = {
        {{"operatorCount", 0.0f}, {"op2Level", 80.0f}, {"op1Drift", 30.0f}, {"op1KeyTrack", 50.0f}},
        {{"operatorCount", 0.0f}, {"twoOperatorRoutingCustom", 1.0f}, {"twoOperatorOp2ModOp1ModeAt", 1.0f}},
        {{"operatorCount", 2.0f},
         {"sixOperatorAlgorithm", 5.0f},
         {"sixOperatorFeedback", 6.0f},
         {"sixOperatorOp2OutputLevel", 90.0f},
         {"sixOperatorOp1RatioModeAt", 1.0f}},
        {{"operatorCount", 2.0f},
         {"sixOperatorRoutingCustom", 1.0f},
         {"sixOperatorOp2ModOp1ModeAt", 1.0f},
         {"sixOperatorOp1OutputLevelModeAt", 1.0f}},
    };
    for (const auto& variant : variants)
    {
        auto p = makeProcessor ();
        for (const auto* list : {&common, &variant})
            for (const auto& [id, value] : *list)
                setPlain (*p, id, value);
        // The settings read below reflect the parameters only after a block has run.
        runBlock (*p);
        // The per-note paths are really taken.
        const EngineSettings& s = settingsOf (*p);
        if (s.engineOperatorCount == 2 && s.twoOperatorCustom)
            EXPECT_TRUE (s.twoOperatorRoutingModulated);
        // The third variant must set the per-note flag of modulation entry 0, the fourth the one
        // of its custom routing.
        if (s.engineOperatorCount == 6)
            EXPECT_TRUE (s.sixOperatorCustom ? s.sixOperatorRoutingPerNote : s.sixOperatorModulation[0].perNote);

        FMVoice voice;
        startNote (voice, 64, 100);
        voice.pressure = voice.pressureTarget = 0.6;
        // Created after the setup and the note start, so that their allocations stay out of the
        // count.
        AllocationCounter counter;
        float l = 0.0f, r = 0.0f;
        for (int n = 0; n < 4800; ++n)
        {
            // 3600 of 4800 samples hold the note for 75 ms at 48 kHz; the remaining 25 ms cover
            // the release.
            if (n == 3600)
                voice.released = true;
            renderOne (settingsOf (*p), voice, 48000.0, l, r);
        }
        EXPECT_EQ (counter.count (), 0) << settingsOf (*p).engineOperatorCount;
        EXPECT_TRUE (std::isfinite (l) && std::isfinite (r));
    }
}
