/*
 * Drives the learn chips of two parameter knobs with simulated pointer events and checks what
 * reaches the processor's assignment table, its pending slot and the learn file. A double tap
 * claims or reuses a table entry and makes it the pending one, and the next
 * applyMidiLearnController gives that entry its controller. A single tap cancels or toggles,
 * depending on the state held in the badge. The knobs are not on screen, so some tests set that
 * badge state by hand. The last test skips the pointer and calls the badge callbacks while a
 * second thread feeds in controllers.
 */
#include <gtest/gtest.h>

#include "ui/widgets/KnobCells.h"
#include "ui/widgets/ParamKnob.h"

#include "processor/FMProcessor.h"
#include "ui/widgets/KnobTestSupport.h"

#include <atomic>
#include <thread>

namespace kelvo
{
namespace
{
using Chip = ThreeStateModButton::Chip;

// The static local gives every knob in the run the same object, so the returned reference stays
// valid after the call.
const AccentColours& colours()
{
    static const AccentColours accent (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
    return accent;
}

// juce::File expands the leading ~ to the home directory. The path has to be the one the processor
// uses, because the tests compare the contents of what it saved.
juce::File learnFile()
{
    return juce::File ("~/.config/Kelvo Audio/Settings/Kelvo Vorrel-midi-learn.txt");
}

// The learn file is read when the processor is built: it starts absent.
struct CleanLearnFile
{
    CleanLearnFile() { learnFile().deleteFile(); }
    // Removes what a test saved, so the next processor does not start with its assignments.
    ~CleanLearnFile() { learnFile().deleteFile(); }
};

// Holds two independent knobs on one processor, so a test can let one knob act while the other
// owns the pending learn.
class ParamKnobMidiLearnFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.setSize (400, 300);
        glide = makeParamKnob (processor, parent, colours(), "glideMs", "glideMode", "Glide", false);
        cutoff = makeParamKnob (processor, parent, colours(), "filterCutoff", "filterCutoffMode", "Cutoff", false);
        KnobCardList cards;
        layoutParamKnobCell (glide, 20, 40, cards);
        layoutParamKnobCell (cutoff, 140, 40, cards);
    }

    static juce::Point<float> learnChip (ParamKnob& record)
    {
        return record.badge->chipRectangle (Chip::learn).getCentre();
    }
    // The second press carries a click count of 2 and is followed by an explicit mouseDoubleClick,
    // because events sent straight to the badge bypass JUCE's own click counting.
    static void doubleTapLearn (ParamKnob& record)
    {
        auto& badge = *record.badge;
        test::tap (badge, learnChip (record));
        badge.mouseDown (test::pointerEvent (badge, learnChip (record), learnChip (record),
                                             juce::ModifierKeys::leftButtonModifier, 2));
        badge.mouseDoubleClick (test::pointerEvent (badge, learnChip (record), learnChip (record),
                                                    juce::ModifierKeys::leftButtonModifier, 2));
        badge.mouseUp (test::pointerEvent (badge, learnChip (record), learnChip (record),
                                           juce::ModifierKeys::leftButtonModifier, 2));
    }
    static void tapLearn (ParamKnob& record) { test::tap (*record.badge, learnChip (record)); }

    // Counts table entries by parameter id: 0 means nothing is claimed, 1 is the normal case, and
    // 2 would mean a repeated learn took a second entry.
    int entriesFor (const juce::String& id)
    {
        int n = 0;
        for (const auto& entry : processor.midiLearnAssignments)
            n += entry.parameterId == id ? 1 : 0;
        return n;
    }

    // Declaration order matters here: cleanFile is built before the processor, so no old file can
    // be read, and destroyed after it, so the file is removed last. The knobs come last and are
    // therefore destroyed before the parent and processor they were made with.
    CleanLearnFile cleanFile;
    FMProcessor processor;
    juce::Component parent;
    ParamKnob glide, cutoff;
};

TEST_F (ParamKnobMidiLearnFixture, DoubleTapClaimsOneEntryAndRepeatsReuseIt)
{
    doubleTapLearn (glide);
    const int pending = processor.pendingLearnSlot.load();
    ASSERT_GE (pending, 0);
    ASSERT_LT (pending, numMidiLearnAssignments);
    // A reference to the slot, not a copy, so the later checks of entry see how the same slot
    // changes through all three learns.
    const auto& entry = processor.midiLearnAssignments[(size_t) pending];
    EXPECT_EQ (entry.parameterId, "glideMs");
    EXPECT_EQ (entry.modeId, "glideMode");
    // -1 marks an entry that has no controller yet; it is already enabled while it waits.
    EXPECT_EQ (entry.cc.load(), -1);
    EXPECT_TRUE (entry.enabled.load());
    EXPECT_TRUE (glide.badge->midiLearnActive);
    EXPECT_EQ (glide.badge->learnChipText(), "...");

    doubleTapLearn (glide);
    EXPECT_EQ (processor.pendingLearnSlot.load(), pending);
    EXPECT_EQ (entriesFor ("glideMs"), 1);

    // A learned entry is reused too, and waits again without its controller.
    processor.applyMidiLearnController (21, 90);
    EXPECT_EQ (entry.cc.load(), 21);
    EXPECT_EQ (processor.pendingLearnSlot.load(), -1);
    doubleTapLearn (glide);
    EXPECT_EQ (processor.pendingLearnSlot.load(), pending);
    EXPECT_EQ (entry.cc.load(), -1);
    EXPECT_EQ (entriesFor ("glideMs"), 1);
}

TEST_F (ParamKnobMidiLearnFixture, CancelFromAnotherKnobChangesNothing)
{
    doubleTapLearn (glide);
    const int pending = processor.pendingLearnSlot.load();
    // With this flag set, a single tap means cancel. The pending entry belongs to glide, though,
    // so cutoff's cancel must neither free it nor write the file.
    cutoff.badge->midiLearnActive = true; // as if it showed learning
    tapLearn (cutoff);
    EXPECT_EQ (processor.pendingLearnSlot.load(), pending);
    EXPECT_EQ (processor.midiLearnAssignments[(size_t) pending].parameterId, "glideMs");
    EXPECT_FALSE (learnFile().existsAsFile());
}

TEST_F (ParamKnobMidiLearnFixture, CancelFreesTheEntryAndSavesTheAssignedOnes)
{
    doubleTapLearn (cutoff);
    processor.applyMidiLearnController (74, 100); // cutoff learns controller 74
    doubleTapLearn (glide);
    const int pending = processor.pendingLearnSlot.load();
    ASSERT_GE (pending, 0);

    tapLearn (glide);
    EXPECT_EQ (processor.pendingLearnSlot.load(), -1);
    // Freeing a slot clears both the id and the parameter pointer; the index in pending is still
    // good for looking at the emptied slot.
    EXPECT_TRUE (processor.midiLearnAssignments[(size_t) pending].parameterId.isEmpty());
    EXPECT_EQ (processor.midiLearnAssignments[(size_t) pending].parameter.load(), nullptr);
    EXPECT_EQ (entriesFor ("glideMs"), 0);
    EXPECT_FALSE (glide.badge->midiLearnActive);
    EXPECT_EQ (glide.badge->learnChipText(), "LRN");
    ASSERT_TRUE (learnFile().existsAsFile());
    // One line per entry that has a controller: controller, parameter id, enabled as 1 or 0, mode
    // id, ended by CR LF. The cancelled glide entry had no controller and leaves no line.
    EXPECT_EQ (learnFile().loadFileAsString(), "74|filterCutoff|1|filterCutoffMode\r\n");
}

TEST_F (ParamKnobMidiLearnFixture, FullTableLeavesEverythingAsItWas)
{
    // Each placeholder id is different, so each call takes a slot of its own until none is left.
    // The loop at the end expects them in index order.
    for (int i = 0; i < numMidiLearnAssignments; ++i)
        ASSERT_NE (processor.assignMidiLearnSlot ("placeholder" + juce::String (i), {}), nullptr);
    doubleTapLearn (glide);
    EXPECT_EQ (processor.pendingLearnSlot.load(), -1);
    EXPECT_EQ (entriesFor ("glideMs"), 0);
    for (int i = 0; i < numMidiLearnAssignments; ++i)
        EXPECT_EQ (processor.midiLearnAssignments[(size_t) i].parameterId, "placeholder" + juce::String (i));
}

TEST_F (ParamKnobMidiLearnFixture, ToggleOnTheSustainPedalDrivesTheFixedSource)
{
    auto* target = processor.findModulationModeEntry ("glideMs", "glideMode");
    ASSERT_NE (target, nullptr);
    doubleTapLearn (glide);
    // The controller value is scaled to 0..1, so 127 is stored as a pedalValue of 1.0.
    processor.applyMidiLearnController (64, 127); // learns the pedal, held down
    const auto* entry = processor.findMidiLearnAssignment ("glideMs");
    ASSERT_NE (entry, nullptr);
    ASSERT_EQ (entry->cc.load(), 64);
    EXPECT_FLOAT_EQ (entry->pedalValue.load(), 1.0f);

    // Still marked as learning, the badge would take the tap as a cancel. Clearing the flag and
    // giving it a controller makes the tap a toggle.
    glide.badge->midiLearnActive = false;
    glide.badge->learnedController = 64;
    tapLearn (glide); // off
    EXPECT_FALSE (glide.badge->assignmentEnabled);
    EXPECT_FALSE (entry->enabled.load());
    // Switching off writes -1 to the target, while the entry keeps its pedalValue; that is how
    // switching on again gives 1.0 without a new pedal event.
    EXPECT_FLOAT_EQ (target->load(), -1.0f);
    EXPECT_EQ (learnFile().loadFileAsString(), "64|glideMs|0|glideMode\r\n");

    tapLearn (glide); // on again: the pedal's value
    EXPECT_TRUE (entry->enabled.load());
    EXPECT_FLOAT_EQ (target->load(), 1.0f);
    EXPECT_EQ (learnFile().loadFileAsString(), "64|glideMs|1|glideMode\r\n");

    // Another controller leaves the target alone.
    doubleTapLearn (cutoff);
    processor.applyMidiLearnController (11, 10);
    cutoff.badge->midiLearnActive = false;
    cutoff.badge->learnedController = 11;
    auto* cutoffTarget = processor.findModulationModeEntry ("filterCutoff", "filterCutoffMode");
    ASSERT_NE (cutoffTarget, nullptr);
    // Taken after the learn and before the tap, so the comparison covers the toggle alone. The
    // saved line for controller 11 still changes to disabled.
    const float untouched = cutoffTarget->load();
    tapLearn (cutoff);
    EXPECT_FLOAT_EQ (cutoffTarget->load(), untouched);
    EXPECT_EQ (learnFile().loadFileAsString(), "64|glideMs|1|glideMode\r\n11|filterCutoff|0|filterCutoffMode\r\n");
}

TEST_F (ParamKnobMidiLearnFixture, RefreshLeavesAHiddenBadgeAlone)
{
    doubleTapLearn (cutoff);
    processor.applyMidiLearnController (74, 100);
    // Puts the badge out of step with the table, which holds 74, so a refresh that did write to it
    // would show.
    cutoff.badge->learnedController = -1;
    // Not on screen: the badge is not touched.
    refreshMidiLearnBadge (processor, cutoff);
    EXPECT_EQ (cutoff.badge->learnedController, -1);
}

//==============================================================================
// Threads: run this under ThreadSanitizer as well.
class SanitizedMidiLearnThreads : public ParamKnobMidiLearnFixture
{
};

// Which controller lands in which learn depends on timing, so only rules that hold for every
// interleaving are checked. Use no ASSERT before the join: it would return early and destroy a
// joinable thread, which ends the program.
TEST_F (SanitizedMidiLearnThreads, LearnsCancelsAndTogglesWhileControllersArrive)
{
    std::atomic<bool> stop { false };
    std::thread audio ([this, &stop] {
        int i = 0;
        while (! stop.load())
        {
            // Every third event is controller 64, which has its own path to the fixed source; the
            // others run through 1..100, with values 0..127.
            processor.applyMidiLearnController (i % 3 == 0 ? 64 : 1 + i % 100, i % 128);
            ++i;
        }
    });

    for (int i = 0; i < 10000; ++i)
    {
        // Knob and action repeat every six rounds: glide cancels at 0, toggles at 4 and is left
        // pending at 2; cutoff toggles at 1, cancels at 3 and is left pending at 5.
        auto& record = i % 2 == 0 ? glide : cutoff;
        record.badge->onMidiLearnStart();
        switch (i % 3)
        {
            case 0: record.badge->onMidiLearnCancel(); break;
            case 1: record.badge->onMidiLearnToggle (i % 4 == 1); break;
            default: break;
        }
    }
    stop.store (true);
    // The table is read only after the join, when no other thread can be changing it.
    audio.join();

    const int pending = processor.pendingLearnSlot.load();
    EXPECT_GE (pending, -1);
    EXPECT_LT (pending, numMidiLearnAssignments);
    for (const auto& entry : processor.midiLearnAssignments)
        EXPECT_TRUE (entry.parameterId.isEmpty() || entry.parameterId == "glideMs" || entry.parameterId == "filterCutoff");
    EXPECT_LE (entriesFor ("glideMs"), 1);
    EXPECT_LE (entriesFor ("filterCutoff"), 1);
}
} // namespace
} // namespace kelvo
