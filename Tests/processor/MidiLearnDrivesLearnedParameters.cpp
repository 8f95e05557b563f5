/*
 * Ties controllers to parameters and checks what they then move. startMidiLearn leaves an entry
 * waiting, the next controller that arrives in a rendered block completes it, and later values set
 * a parameter, toggle a switch or, for the sustain pedal, drive a fixed modulation source.
 * Assignments are kept as lines of a text file that a processor reads when it is constructed, so a
 * test that needs a file writes it first. The tests share that file on disk, which is why the
 * fixture removes its folder before and after each one.
 */
#include <gtest/gtest.h>

#include "engine/OnOffParameter.h"
#include "processor/ProcessorRenderSupport.h"
#include "processor/UserSettingsFiles.h"

using namespace kelvo;
using namespace kelvo::test;

namespace
{
juce::File learnFile ()
{
    return juce::File ("~/.config/Kelvo Audio/Settings/Kelvo Vorrel-midi-learn.txt");
}

// Sends the message through a whole 64-sample block, the way a host would, so its effect can be
// read as soon as this returns.
void sendController (FMProcessor& p, int controller, int value, int channel = 1)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, value), 0);
    Rendered out;
    renderBlock (p, out, 64, midi);
}

// A switch of the main tree that nothing else reacts to.
OnOffParameter* someSwitch (FMProcessor& p)
{
    // Takes the first switch in parameter order that passes the exclusions, or nullptr if none
    // does, so callers must check the result.
    for (auto* parameter : p.getParameters ())
        if (auto* b = dynamic_cast<OnOffParameter*> (parameter))
            if (b->getParameterID () != "power" && b->getParameterID () != "arpOn" && b->getParameterID () != "seqOn" &&
                !b->getParameterID ().contains ("Mode"))
                return b;
    return nullptr;
}

class MidiLearn : public ::testing::Test
{
protected:
    void SetUp () override { learnFile ().getParentDirectory ().deleteRecursively (); }
    void TearDown () override { learnFile ().getParentDirectory ().deleteRecursively (); }
};
} // namespace

TEST_F (MidiLearn, LearnedControllerSetsTheParameterAndIsSavedOnce)
{
    auto p = makePreparedProcessor ();
    ASSERT_NE (p->startMidiLearn ("filterCutoff", "filterCutoffMode"), nullptr);
    // The first learn takes slot 0 of the table and waits there; -1 means that no entry is
    // waiting.
    EXPECT_EQ (p->midiLearn.pendingIndex (), 0);

    sendController (*p, 74, 127);
    EXPECT_EQ (p->midiLearn.pendingIndex (), -1);
    // The message that completes the learn also sets the parameter: 127 gives the top of the range
    // at once.
    EXPECT_FLOAT_EQ (p->getRawParameterValue ("filterCutoff")->load (), 100.0f);

    p->saveMidiLearnAssignments ();
    ASSERT_TRUE (learnFile ().existsAsFile ());
    // The fields are controller, parameter, enabled flag and mode parameter, and each line ends in
    // CR LF.
    EXPECT_EQ (learnFile ().loadFileAsString (), "74|filterCutoff|1|filterCutoffMode\r\n");

    // Without a change, a further save leaves the file alone.
    const auto past = juce::Time (2001, 0, 1, 0, 0);
    // With the file time set far back, even a rewrite with the same content would show as a newer
    // time.
    ASSERT_TRUE (learnFile ().setLastModificationTime (past));
    p->saveMidiLearnAssignments ();
    EXPECT_EQ (learnFile ().getLastModificationTime (), past);
}

TEST_F (MidiLearn, ControllerValueMapsOntoTheNormalisedRange)
{
    auto p = makePreparedProcessor ();
    p->startMidiLearn ("filterCutoff", "filterCutoffMode");
    sendController (*p, 20, 1); // completes the learn
    auto* parameter = p->getParameter ("filterCutoff");
    // The list ends with 1 because the check after the loop expects the parameter to rest at
    // 1/127.
    for (int value : {0, 64, 127, 1})
    {
        sendController (*p, 20, value);
        EXPECT_FLOAT_EQ (parameter->getValue (), (float)value / 127.0f) << value;
    }
    // Other controllers leave it alone, on any channel the learned one moves it.
    sendController (*p, 21, 127);
    EXPECT_FLOAT_EQ (parameter->getValue (), 1.0f / 127.0f);
    sendController (*p, 20, 127, 9);
    EXPECT_FLOAT_EQ (parameter->getValue (), 1.0f);
}

TEST_F (MidiLearn, LearnedControllersWorkOnChannelsTheFilterDrops)
{
    auto p = makePreparedProcessor ();
    setPlainValue (*p, "midiChannel", 0.0f); // "Off"
    p->startMidiLearn ("filterCutoff", {});
    // The channel filter is off, yet this one message both completes the learn and sets the value.
    sendController (*p, 30, 127, 2);
    EXPECT_EQ (p->findMidiLearnAssignment ("filterCutoff")->cc.load (), 30);
    EXPECT_FLOAT_EQ (p->getParameter ("filterCutoff")->getValue (), 1.0f);
}

TEST_F (MidiLearn, LearnedButtonTogglesOncePerPress)
{
    auto p = makePreparedProcessor ();
    auto* button = someSwitch (*p);
    ASSERT_NE (button, nullptr);
    const bool initial = button->get ();
    p->startMidiLearn (button->getParameterID (), {});
    // The learning message itself is a press: the first toggle.
    const struct
    {
        int value;
        bool toggled; // state relative to the start
    } steps[] = {{100, true}, {127, true}, {64, true}, {63, true}, {64, false}, {0, false}, {127, true}};
    // A press is a rise to 64 or more after a value below it. 100 toggles, 127 and 64 count as
    // still held, 63 releases without toggling, 64 toggles back, 0 releases and 127 toggles again.
    for (const auto& s : steps)
    {
        sendController (*p, 80, s.value);
        EXPECT_EQ (button->get (), s.toggled ? !initial : initial) << s.value;
    }
}

TEST_F (MidiLearn, SustainPedalSwitchesTheFixedSourceAndLeavesTheValue)
{
    auto p = makePreparedProcessor ();
    auto* fixed = p->findModulationModeEntry ("filterCutoff", "filterCutoffMode");
    ASSERT_NE (fixed, nullptr);
    auto* parameter = p->getParameter ("filterCutoff");
    const float value = parameter->getValue ();

    p->startMidiLearn ("filterCutoff", "filterCutoffMode");
    // -1 means that the pedal does not drive the source; learned, it gives 1 from 64 upwards and 0
    // below.
    EXPECT_EQ (fixed->load (), -1.0f);
    sendController (*p, 64, 127);
    EXPECT_EQ (fixed->load (), 1.0f);
    sendController (*p, 64, 10);
    EXPECT_EQ (fixed->load (), 0.0f);
    sendController (*p, 64, 64);
    EXPECT_EQ (fixed->load (), 1.0f);
    // The pedal acts only on the fixed source, so the parameter itself must be exactly where it
    // was.
    EXPECT_EQ (parameter->getValue (), value);

    p->setMidiLearnEnabled ("filterCutoff", false);
    EXPECT_EQ (fixed->load (), -1.0f);
    // A disabled entry does not move its source, but the pedal position is still recorded:
    // enabling it below gives 0, not the 1 from before.
    sendController (*p, 64, 0);
    EXPECT_EQ (fixed->load (), -1.0f);
    p->setMidiLearnEnabled ("filterCutoff", true);
    EXPECT_EQ (fixed->load (), 0.0f); // the pedal as last seen
    // The test never calls saveMidiLearnAssignments, yet the file already holds the assignment,
    // with flag 1 because it is enabled again.
    EXPECT_EQ (learnFile ().loadFileAsString (), "64|filterCutoff|1|filterCutoffMode\r\n");
}

TEST_F (MidiLearn, TwoEntriesOnOneControllerBothFollow)
{
    auto p = makePreparedProcessor ();
    p->startMidiLearn ("filterCutoff", {});
    sendController (*p, 7, 0);
    p->startMidiLearn ("filterResonance", {});
    // One message does two jobs: it completes the learn for the resonance and moves the cutoff,
    // which the message before had set to 0.
    sendController (*p, 7, 127);
    EXPECT_FLOAT_EQ (p->getParameter ("filterCutoff")->getValue (), 1.0f);
    EXPECT_FLOAT_EQ (p->getParameter ("filterResonance")->getValue (), 1.0f);
}

TEST_F (MidiLearn, AFullTableRefusesAFurtherLearn)
{
    auto p = makePreparedProcessor ();
    // The names need not belong to real parameters. No controller is sent, so entries that never
    // got one must still keep their slots while the waiting index moves on to the newest.
    for (int i = 0; i < numMidiLearnAssignments; ++i)
        ASSERT_NE (p->startMidiLearn ("control" + juce::String (i), {}), nullptr) << i;
    EXPECT_EQ (p->midiLearn.pendingIndex (), numMidiLearnAssignments - 1);
    EXPECT_EQ (p->startMidiLearn ("filterCutoff", {}), nullptr);
    EXPECT_EQ (p->findMidiLearnAssignment ("filterCutoff"), nullptr);
    // The refused learn must not disturb the entry that is still waiting.
    EXPECT_EQ (p->midiLearn.pendingIndex (), numMidiLearnAssignments - 1);
}

TEST_F (MidiLearn, CancelFreesTheWaitingEntry)
{
    auto p = makePreparedProcessor ();
    const float before = p->getParameter ("filterCutoff")->getValue ();
    p->startMidiLearn ("filterCutoff", "filterCutoffMode");
    p->cancelMidiLearn ("filterResonance"); // not the waiting control: nothing
    EXPECT_EQ (p->midiLearn.pendingIndex (), 0);
    p->cancelMidiLearn ("filterCutoff");
    EXPECT_EQ (p->midiLearn.pendingIndex (), -1);
    EXPECT_EQ (p->findMidiLearnAssignment ("filterCutoff"), nullptr);
    // With the entry gone, a controller that would have completed the learn must move nothing.
    sendController (*p, 74, 127);
    EXPECT_EQ (p->getParameter ("filterCutoff")->getValue (), before);
    EXPECT_EQ (learnFile ().loadFileAsString (), "");
}

TEST_F (MidiLearn, FileFillsAtMostTheTableAndSkipsMalformedLines)
{
    learnFile ().getParentDirectory ().createDirectory ();
    // Three lines to be skipped: one without separators, one with an empty parameter name and one
    // with a negative controller. They must not use up slots, so "control0" still lands in entry
    // 0.
    juce::String text = "junk\r\n74||1|x\r\n-1|filterCutoff|1|x\r\n";
    for (int i = 0; i < 70; ++i)
        text << juce::String (i) << "|control" << i << "|" << (i % 2) << "|mode" << i << "\r\n";
    ASSERT_TRUE (learnFile ().replaceWithText (text));

    // Never prepared: the constructor alone has to fill the table.
    FMProcessor p;
    for (int i = 0; i < numMidiLearnAssignments; ++i)
    {
        const auto& entry = p.midiLearn.entry (i);
        EXPECT_EQ (entry.parameterId, "control" + juce::String (i));
        EXPECT_EQ (entry.modeId, "mode" + juce::String (i));
        EXPECT_EQ (entry.cc.load (), i);
        EXPECT_EQ (entry.enabled.load (), i % 2 == 1);
        EXPECT_EQ (p.midiLearn.savedController (i), i);
    }
    EXPECT_EQ (p.findMidiLearnAssignment ("control64"), nullptr);
}

TEST_F (MidiLearn, LoadedAssignmentDrivesItsParameterAndPedalStartsUp)
{
    learnFile ().getParentDirectory ().createDirectory ();
    // The first line stops after the parameter name, and it must still load as an enabled
    // assignment.
    ASSERT_TRUE (learnFile ().replaceWithText ("74|filterCutoff\r\n64|filterResonance|1|filterResonanceMode\r\n"));
    auto p = makePreparedProcessor ();
    auto* fixed = p->findModulationModeEntry ("filterResonance", "filterResonanceMode");
    ASSERT_NE (fixed, nullptr);
    // No pedal message has arrived yet, so the source starts at 0, as for a raised pedal, and not
    // at the -1 of an undriven one.
    EXPECT_EQ (fixed->load (), 0.0f);
    sendController (*p, 74, 0);
    EXPECT_EQ (p->getParameter ("filterCutoff")->getValue (), 0.0f);
}

#include "support/AllocationCounter.h"

TEST_F (MidiLearn, LearnedControllersAllocateNothingOnTheAudioThread)
{
    auto p = makePreparedProcessor ();
    p->startMidiLearn ("filterCutoff", "filterCutoffMode");
    // The learns are completed here, before counting starts, so that only the use of learned
    // controllers is measured.
    sendController (*p, 74, 0);
    p->startMidiLearn ("filterResonance", "filterResonanceMode");
    sendController (*p, 64, 0);
    if (auto* button = someSwitch (*p))
    {
        p->startMidiLearn (button->getParameterID (), {});
        sendController (*p, 80, 0);
    }

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    // The values fall on both sides of 64, so the pedal and the switch go through press, release
    // and press again while the cutoff moves each time.
    for (int value : {127, 3, 90})
    {
        midi.clear ();
        for (int cc : {74, 64, 80})
            midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, value), 0);
        // Created after the events are added, so filling the MIDI buffer is not counted.
        test::AllocationCounter counter;
        p->processBlock (buffer, midi);
        EXPECT_EQ (counter.count (), 0) << value;
    }
    // Shows that the controllers really had an effect; a block that ignored them would allocate
    // nothing either.
    EXPECT_FLOAT_EQ (p->getParameter ("filterCutoff")->getValue (), 90.0f / 127.0f);
}
