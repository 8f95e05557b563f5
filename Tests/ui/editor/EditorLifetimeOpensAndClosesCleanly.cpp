// Opening and closing the editor on one processor. Meant to run under the
// address sanitizer as well, where a leak or a use after free fails it.

#include "EditorTestSupport.h"

#include "../widgets/WidgetTestSupport.h"

namespace kelvo
{
namespace
{
using namespace kelvo::test;

class EditorLifetime : public ::testing::Test
{
protected:
    FreshHome home;
};

TEST_F (EditorLifetime, OpensAndClosesTwentyTimesOnOneProcessor)
{
    for (const bool standalone : {true, false})
    {
        auto processor = makeProcessor (standalone);
        for (int i = 0; i < 20; ++i)
        {
            auto editor = openEditor (*processor);
            ASSERT_NE (editor, nullptr);
            // Each opening starts on Main with nothing waiting.
            EXPECT_EQ (editor->currentPage, 1);
            EXPECT_EQ (editor->pendingPresetStep, 0);
            editor->showToast ("Toast", "Shown while closing.");
            editor->navBar.effectsButton->onClick ();
            editor->mouseDown (mouseEventAt (editor->rootComponent, {3.0f, 3.0f}));
            runMessageLoop (5);
        }
        // Posted calls and timers of closed editors find nothing to touch.
        runMessageLoop (60);
    }
}

TEST_F (EditorLifetime, ClosingWhileALoadWaitsClearsTheFadeAndTheScopeFeed)
{
    auto processor = makeProcessor (true);
    auto editor = openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (processor->scopeBuffer, nullptr);

    // An audio block has just started, so the fade is not complete yet.
    processor->blockStartTime.store (juce::Time::getHighResolutionTicks ());
    ASSERT_FALSE (processor->isReadyForPresetLoad ());
    PresetInfo preset;
    preset.name = "Waiting";
    preset.presetId = "no-such-preset";
    preset.bankId = "no-such-bank";
    editor->startPresetLoad (preset);
    EXPECT_TRUE (editor->presetLoadPending);
    EXPECT_TRUE (processor->presetFadeRequested.load ());
    EXPECT_FALSE (processor->presetFadeComplete.load ());
    processor->scopeBuffer->visualizationActive.store (true);

    editor.reset ();
    EXPECT_FALSE (processor->presetFadeRequested.load ());
    EXPECT_FALSE (processor->scopeBuffer->visualizationActive.load ());
    // The 5 ms retry of the load runs into a closed editor and does nothing.
    processor->blockStartTime.store (0);
    runMessageLoop (40);
    EXPECT_FALSE (processor->presetFadeRequested.load ());
    EXPECT_EQ (processor->getCurrentPreset ().name.get (), "Init");
}

TEST_F (EditorLifetime, AStaleLoadIsDroppedAndAWaitingOneCompletesAfterTheFade)
{
    auto processor = makeProcessor (false);
    auto editor = openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    processor->blockStartTime.store (juce::Time::getHighResolutionTicks ());
    PresetInfo first, second;
    first.presetId = "first";
    second.presetId = "second";
    editor->startPresetLoad (first);
    editor->startPresetLoad (second);
    EXPECT_EQ (editor->presetLoadSerial, 2);
    EXPECT_TRUE (editor->presetLoadPending);

    // The audio thread acknowledges the fade: the latest request completes.
    processor->presetFadeComplete.store (true);
    runMessageLoop (60);
    EXPECT_FALSE (editor->presetLoadPending);
    EXPECT_FALSE (processor->presetFadeRequested.load ());
}
} // namespace
} // namespace kelvo
