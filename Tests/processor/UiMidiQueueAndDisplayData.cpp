// The on-screen keyboard's MIDI queue, the scope ring and voice records, and
// the effect slots' voice-activity summary.
#include "processor/ProcessorRenderSupport.h"

using namespace kelvo;
using namespace kelvo::test;

// Drives a prepared processor block by block and reads back what the audio side leaves for the
// editor and the effects. Messages pushed into the on-screen keyboard's queue wait there until the
// next rendered block takes them, ahead of that block's own MIDI. An overflow is remembered in a
// flag, which the next block acts on by resetting every voice, and preparing again clears both
// queue and flag. The scope ring and voice records fill while a flag on the scope is set, and the
// activity summary is updated once per block.
TEST (UiMidiQueueAndDisplayData, AFullQueueOverflowsAndTheNextBlockPlaysThenResets)
{
    auto p = makePreparedProcessor ();
    // Notes run from 36 to 95 and repeat (i = 60 gives 36 again), so the counter checked below
    // counts note starts, not different notes.
    for (int i = 0; i < 2047; ++i)
        ASSERT_TRUE (p->uiMidiQueue.push (juce::MidiMessage::noteOn (1, 36 + i % 60, (juce::uint8)100))) << i;
    EXPECT_FALSE (p->uiMidiQueue.overflow.load ());
    EXPECT_FALSE (p->uiMidiQueue.push (juce::MidiMessage::noteOn (1, 100, (juce::uint8)100)));
    EXPECT_TRUE (p->uiMidiQueue.overflow.load ());

    renderBlocks (*p, 1, 512);
    EXPECT_EQ (p->voiceAllocator.startCounter (), 2047u); // every waiting note was played
    EXPECT_EQ (activeVoiceCount (*p), 0);                 // and then every voice was reset
    EXPECT_EQ (p->uiMidiQueue.numWaiting (), 0);
    EXPECT_FALSE (p->uiMidiQueue.overflow.load ());
}

TEST (UiMidiQueueAndDisplayData, QueuedNotesComeBeforeTheBlocksOwnMidiAndBypassTheChannelFilter)
{
    auto p = makePreparedProcessor ();
    setPlainValue (*p, "midiChannel", 0.0f); // "Off"
    p->uiMidiQueue.push (juce::MidiMessage::noteOn (1, 50, (juce::uint8)100));
    // Both notes must sound, because the order is read from the voice slots: 50 takes slot 0 and
    // 70 slot 1.
    renderBlocks (*p, 1, 512, noteOnAt (0, 70, 100, 16));
    EXPECT_EQ (p->engineBlock.voices[0].note, 50);
    EXPECT_EQ (p->engineBlock.voices[1].note, 70);
}

TEST (UiMidiQueueAndDisplayData, PrepareDiscardsWaitingMessages)
{
    auto p = makePreparedProcessor ();
    p->uiMidiQueue.push (juce::MidiMessage::noteOn (1, 50, (juce::uint8)100));
    // One message does not fill the queue, so the flag is set by hand to show that preparing
    // clears it too.
    p->uiMidiQueue.overflow = true;
    p->prepareToPlay (48000.0, 512);
    EXPECT_EQ (p->uiMidiQueue.numWaiting (), 0);
    EXPECT_FALSE (p->uiMidiQueue.overflow.load ());
    renderBlocks (*p, 1, 512);
    EXPECT_EQ (p->voiceAllocator.startCounter (), 0u);
}

TEST (UiMidiQueueAndDisplayData, ScopeRingKeepsTheFirst8192AndReadsTheLatest)
{
    ScopeBuffer scope;
    std::vector<float> left (10000), right (10000);
    // Each sample holds its own index, negated on the right. Reading 2 at index 2 therefore rules
    // out both the right channel and an average, which would be 0.
    for (int i = 0; i < 10000; ++i)
        left[(size_t)i] = (float)i, right[(size_t)i] = -(float)i;
    left[3] = std::numeric_limits<float>::quiet_NaN ();
    scope.write (left.data (), right.data (), 10000);

    std::vector<float> read (9000, -1.0f);
    // Refused reads consume nothing: the full 8192 samples are still there for the third call.
    EXPECT_EQ (scope.readLatest (nullptr, 100), 0);
    EXPECT_EQ (scope.readLatest (read.data (), 0), 0);
    EXPECT_EQ (scope.readLatest (read.data (), 8192), 8192);
    EXPECT_EQ (read[2], 2.0f);
    EXPECT_EQ (read[3], 0.0f); // not a number is stored as 0
    EXPECT_EQ (read[8191], 8191.0f);
    EXPECT_EQ (scope.readLatest (read.data (), 8192), 0);

    // Reading fewer than are waiting skips the oldest and consumes them all.
    scope.write (left.data (), right.data (), 100);
    EXPECT_EQ (scope.readLatest (read.data (), 10), 10);
    EXPECT_EQ (read[0], 90.0f);
    EXPECT_EQ (scope.readLatest (read.data (), 10), 0);
}

TEST (UiMidiQueueAndDisplayData, DisplayDataIsPublishedOnlyWhileTheVisualizationIsShown)
{
    auto p = makePreparedProcessor ();
    auto& scope = *p->scopeBuffer;
    // The note stays held, so voice 0 can be published later without a new note-on.
    renderBlocks (*p, 2, 512, noteOnAt (0, 64, 127));
    std::vector<float> read (8192);
    EXPECT_EQ (scope.readLatest (read.data (), 8192), 0);
    EXPECT_EQ (scope.voices[0].level.load (), 0.0f);

    scope.visualizationActive = true;
    renderBlocks (*p, 2, 512);
    // Two blocks of 512 make 1024; the two rendered before the flag was set are not in the ring.
    EXPECT_EQ (scope.readLatest (read.data (), 8192), 1024);
    EXPECT_EQ (scope.voices[0].note.load (), 64.0f);
    EXPECT_FLOAT_EQ (scope.voices[0].level.load (), 1.0f); // max(velocity, 0.05) while held
    EXPECT_EQ (scope.voices[1].level.load (), 0.0f);
    renderBlocks (*p, 1, 512, noteOffAt (0, 64));
    // A released voice keeps a record, at a fixed lower level instead of 0.
    EXPECT_FLOAT_EQ (scope.voices[0].level.load (), 0.3f);
    EXPECT_DOUBLE_EQ (scope.sampleRate.load (), 48000.0);
}

TEST (UiMidiQueueAndDisplayData, VoiceActivitySummarisesTheHeldVoicesPerBlock)
{
    auto p = makePreparedProcessor ();
    // This is a reference, so each render below changes what the checks read.
    const auto& a = p->effectChain.voiceActivity ();
    EXPECT_EQ (a.secondsSinceNoteOn, 1000.0f);
    EXPECT_EQ (a.newestFrequency, -1.0f);

    renderBlocks (*p, 1, 480);
    // 480 samples at 48000 Hz last 0.01 s, added to the starting value of 1000.
    EXPECT_FLOAT_EQ (a.secondsSinceNoteOn, 1000.01f);

    juce::MidiBuffer chord;
    chord.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8)127), 0);
    chord.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8)127), 10);
    renderBlocks (*p, 1, 480, chord);
    EXPECT_EQ (a.heldVoiceCount, 2);
    EXPECT_EQ (a.noteOnCounter, 2u);
    // The block with the note-on leaves this at 0, although the held time below already includes
    // that block's 0.01 s.
    EXPECT_EQ (a.secondsSinceNoteOn, 0.0f);
    EXPECT_NEAR (a.newestFrequency, 440.0f, 0.01f); // the later note
    EXPECT_FLOAT_EQ (a.heldSeconds, 0.01f);
    EXPECT_FALSE (a.noteOnThisBlock); // the flags last for the block only

    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::noteOff (1, 57), 0);
    off.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
    renderBlocks (*p, 1, 480, off);
    EXPECT_EQ (a.heldVoiceCount, 0);
    // Release time starts counting in the block after the release, which is why the next render
    // gives 0.01.
    EXPECT_EQ (a.secondsSinceAllReleased, 0.0f);
    EXPECT_EQ (a.heldSeconds, 0.0f);
    EXPECT_NEAR (a.newestFrequency, 440.0f, 0.01f); // kept from the last held voice
    renderBlocks (*p, 1, 480);
    EXPECT_FLOAT_EQ (a.secondsSinceAllReleased, 0.01f);
}
