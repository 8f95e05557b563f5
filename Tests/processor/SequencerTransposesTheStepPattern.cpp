/*
 * Drives the step sequencer with scripted key presses and checks the notes it generates to the
 * exact sample. A rig keeps the parameter store, the sequencer state and a running sample clock
 * across blocks; each block turns the due keys into MIDI, passes the buffer through
 * processSequencer and appends the resulting notes with absolute times. Parameters are bound once,
 * and tests then change the store, so the sequencer has to see later values through that binding.
 * Most timings build on 12000-sample steps, the rig's default at 120 BPM.
 */
#include "processor/SequencerState.h"
#include "support/AllocationCounter.h"

#include "GeneratedNoteSupport.h"

#include <gtest/gtest.h>

namespace kelvo::test
{
namespace
{
constexpr double rate = 48000.0;

// A key press or release on the rig's absolute clock, not relative to a block.
struct KeyMessage
{
    long sample; // absolute
    int note;
    bool on;
    int channel = 1;
};

struct SeqRig
{
    RawParameterStore store;
    SequencerState state;
    std::vector<NoteEvent> events;
    std::vector<KeyMessage> keys; // waiting, in the order they arrive
    long now = 0;
    float tempo = 120.0f;

    SeqRig ()
    {
        // Defaults for a plain pattern: eight enabled steps that all play the root at velocity 100
        // with a gate of half a step, 6000 samples. Tests override just what they examine.
        store.set ("seqOn", 1.0f);
        store.set ("seqRateDivisionIndex", 5.0f); // "1/8": 12000 samples at 120 BPM
        store.set ("seqLength", 8.0f);
        store.set ("midiChannel", 1.0f); // "All"
        for (int i = 0; i < numSequencerSteps; ++i)
        {
            const juce::String prefix = "seqStep" + juce::String (i);
            store.set (prefix + "Offset", 0.0f);
            store.set (prefix + "Octave", 0.0f);
            store.set (prefix + "Velocity", 100.0f);
            store.set (prefix + "Length", 0.5f);
            store.set (prefix + "Enabled", 1.0f);
        }
        bindSequencerParameters (
            state, [this] (const juce::String& id) { return store.find (id); }, 0, 60);
    }

    // Sets one field of a step counted from 0: step 2 and "Offset" address "seqStep2Offset".
    void step (int i, const char* field, float value) { store.set ("seqStep" + juce::String (i) + field, value); }

    void block (int n)
    {
        juce::MidiBuffer midi;
        for (const auto& k : keys)
        {
            // The window includes now and excludes now + n, so a key on a block boundary is sent
            // once, in the later block, at offset 0. Keys stay in the list after being sent.
            if (k.sample >= now && k.sample < now + n)
            {
                const auto m = k.on ? juce::MidiMessage::noteOn (k.channel, k.note, (juce::uint8)100)
                                    : juce::MidiMessage::noteOff (k.channel, k.note);
                midi.addEvent (m, (int)(k.sample - now));
            }
        }
        processSequencer (tempo, state, midi, n, rate);
        // Must run before now advances, since now is the start time that makes the buffer's
        // offsets absolute.
        collectNotes (midi, now, events);
        now += n;
    }

    // The last block is shortened so the clock stops exactly at the end: run (3000) makes five
    // blocks of 512 and one of 440.
    void run (long samples, int blockSize = 512)
    {
        const long end = now + samples;
        while (now < end)
            block ((int)std::min<long> (blockSize, end - now));
    }
};
} // namespace

TEST (SequencerHeldNoteStack, NewestHeldKeyIsTheRoot)
{
    // Removing from an empty stack is harmless and leaves -1, the value for no held key.
    HeldNoteStack stack;
    stack.remove (60);
    EXPECT_EQ (stack.last, -1);
    for (int note = 60; note < 68; ++note)
        stack.push (note);
    EXPECT_EQ (stack.count, 8);
    // A ninth key becomes the root without being stored.
    stack.push (70);
    EXPECT_EQ (stack.count, 8);
    EXPECT_EQ (stack.last, 70);
    // Key 70 was never stored, so releasing it falls back to the top stored key, 67.
    stack.remove (70);
    EXPECT_EQ (stack.last, 67);
    // A re-press moves the key to the top.
    stack.push (62);
    EXPECT_EQ (stack.count, 8);
    EXPECT_EQ (stack.notes[7], 62);
    EXPECT_EQ (stack.last, 62);
    stack.remove (62);
    EXPECT_EQ (stack.last, 67);
    // Releasing a key below the top shrinks the stack but leaves the root alone.
    stack.remove (61);
    EXPECT_EQ (stack.count, 6);
    EXPECT_EQ (stack.last, 67);
    stack.clear ();
    EXPECT_EQ (stack.count, 0);
    EXPECT_EQ (stack.last, -1);
}

TEST (SequencerTiming, FirstStepAtTheKeyPressThenOneStepApart)
{
    // Beats per step x 24000 samples per beat (120 BPM, 48 kHz).
    struct Case
    {
        int rateIndex;
        double stepSamples;
    };
    const Case cases[] = {{0, 3000.0}, {1, 4000.0}, {5, 12000.0}, {8, 24000.0}, {11, 96000.0}};
    for (const auto& c : cases)
    {
        SeqRig rig;
        rig.store.set ("seqRateDivisionIndex", (float)c.rateIndex);
        rig.keys.push_back ({100, 60, true});
        // Ends 10 samples after the fourth onset and well before the fifth. With 4096-sample
        // blocks the shortest steps put two onsets, at 100 and 3100, into one block.
        rig.run (100 + (long)(3 * c.stepSamples) + 10, 4096);
        const auto ons = noteOns (rig.events);
        ASSERT_EQ (ons.size (), 4u) << c.rateIndex;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (ons[i].sample, 100 + (long)(i * c.stepSamples)) << c.rateIndex;
        for (const auto& e : rig.events)
            EXPECT_EQ (e.channel, 16);
    }
}

TEST (SequencerSteps, RootPlusOctaveAndOffset)
{
    struct Case
    {
        int key;
        float offset, octave;
        int expected;
    };
    // The note is key + 12 * octave + offset, held within 0 to 127: 60 + 12 + 7 = 79, 120 + 24 +
    // 11 = 155 becomes 127, and 5 - 24 = -19 becomes 0.
    const Case cases[] = {{60, 7, 1, 79}, {120, 11, 2, 127}, {5, 0, -2, 0}, {60, 0, 0, 60}, {48, 3, -1, 39}};
    for (const auto& c : cases)
    {
        SeqRig rig;
        rig.step (0, "Offset", c.offset);
        rig.step (0, "Octave", c.octave);
        rig.step (0, "Velocity", 90.0f);
        rig.keys.push_back ({0, c.key, true});
        // Far shorter than a step, so only step 0 sounds.
        rig.run (512);
        const auto ons = noteOns (rig.events);
        ASSERT_EQ (ons.size (), 1u);
        EXPECT_EQ (ons[0].note, c.expected);
        EXPECT_EQ (ons[0].velocity, 90);
    }
}

TEST (SequencerSteps, GateAndSilentSteps)
{
    // Steps of 12000 samples: step 1 is disabled, step 2 (note 62) rings for
    // two steps over the silent and the following step.
    SeqRig rig;
    rig.step (0, "Length", 0.25f);
    rig.step (1, "Enabled", 0.0f);
    rig.step (2, "Length", 2.0f);
    rig.step (2, "Offset", 2.0f);
    rig.keys.push_back ({0, 60, true});
    std::vector<int> shown;
    // Each stop lies in the middle of a step. The disabled step 1 must still be shown as the
    // current one.
    for (long until : {6000, 18000, 30000})
    {
        rig.run (until - rig.now);
        shown.push_back (rig.state.currentStep.load ());
    }
    rig.run (48100 - rig.now);
    const auto ons = noteOns (rig.events);
    ASSERT_EQ (ons.size (), 4u); // steps 0, 2, 3, 4
    EXPECT_EQ (ons[0].sample, 0);
    EXPECT_EQ (ons[1].sample, 24000);
    EXPECT_EQ (ons[1].note, 62);
    EXPECT_EQ (shown, (std::vector<int>{0, 1, 2}));
    long firstOff = -1, longOff = -1;
    for (const auto& e : rig.events)
    {
        if (e.isOn)
            continue;
        if (firstOff < 0)
            firstOff = e.sample;
        // Note 62 is unique to step 2; the other steps play 60, so its release can be told apart.
        if (e.note == 62)
            longOff = e.sample;
    }
    EXPECT_EQ (firstOff, 3000);
    EXPECT_EQ (longOff, 24000 + 2 * 12000);
}

TEST (SequencerSteps, AllStepsDisabledIsSilentButTheStepStillAdvances)
{
    SeqRig rig;
    for (int i = 0; i < numSequencerSteps; ++i)
        rig.step (i, "Enabled", 0.0f);
    rig.keys.push_back ({0, 60, true});
    rig.run (12000 * 3 + 10);
    EXPECT_TRUE (rig.events.empty ());
    // Steps begin at 0, 12000, 24000 and 36000, so the run ends just inside step 3.
    EXPECT_EQ (rig.state.currentStep.load (), 3);
}

TEST (SequencerSteps, LengthLimitsTheLoop)
{
    SeqRig rig;
    rig.store.set ("seqLength", 3.0f);
    for (int i = 0; i < numSequencerSteps; ++i)
        rig.step (i, "Offset", (float)(i % 12));
    rig.keys.push_back ({0, 60, true});
    rig.run (12000 * 6 + 10);
    // Seven onsets from 0 to 72000 wrap after three steps; offsets of step 3 and beyond are never
    // heard.
    EXPECT_EQ (noteNumbers (noteOns (rig.events)), (std::vector<int>{60, 61, 62, 60, 61, 62, 60}));
}

TEST (SequencerKeys, NewestKeyTransposesFromTheNextStep)
{
    SeqRig rig;
    rig.keys.push_back ({0, 60, true});
    rig.keys.push_back ({18000, 64, true});
    rig.keys.push_back ({42000, 64, false});
    rig.run (12000 * 5 + 10);
    // Onsets fall every 12000 samples. Key 64, pressed at 18000, is heard at 24000 and 36000;
    // after its release at 42000 the older held key 60 returns at 48000.
    EXPECT_EQ (noteNumbers (noteOns (rig.events)), (std::vector<int>{60, 60, 64, 64, 60, 60}));
    EXPECT_EQ (noteOns (rig.events)[2].sample, 24000); // no restart at the press
}

TEST (SequencerKeys, ReleasingEveryKeyStopsAtThatSampleAndTheNextRunStartsAtStepZero)
{
    SeqRig rig;
    rig.step (0, "Offset", 0.0f);
    rig.step (1, "Offset", 5.0f);
    rig.step (0, "Length", 2.0f);
    rig.step (1, "Length", 2.0f);
    // Step 0 plays 60 and would ring until 24000. Step 1 takes the newer root 62 plus 5, so 67
    // starts at 12000 and would ring until 36000.
    rig.keys.push_back ({0, 60, true});
    rig.keys.push_back ({10, 62, true});
    rig.keys.push_back ({12300, 60, false});
    rig.keys.push_back ({12300, 62, false});
    rig.keys.push_back ({20000, 62, true});
    rig.run (20100);

    // Two notes of gate 2 sound when the last key goes up: both end there.
    std::vector<NoteEvent> offs;
    for (const auto& e : rig.events)
        if (!e.isOn && e.sample < 20000)
            offs.push_back (e);
    ASSERT_EQ (offs.size (), 2u);
    for (const auto& e : offs)
        EXPECT_EQ (e.sample, 12300);
    const auto ons = noteOns (rig.events);
    ASSERT_EQ (ons.size (), 3u);
    // The old step grid would give its next onset at 24000, so a note at 20000 shows that the key
    // press began a new run.
    EXPECT_EQ (ons[2].sample, 20000);
    EXPECT_EQ (ons[2].note, 62); // step 0 again, no offset
}

TEST (SequencerKeys, ReleaseBeforePressAtOneSample)
{
    // Buffer order press-then-release; the release counts first, so the key
    // stays held and the run goes on.
    SeqRig rig;
    rig.keys.push_back ({0, 60, true});
    rig.keys.push_back ({5000, 60, true});
    rig.keys.push_back ({5000, 60, false});
    rig.run (12000 + 10);
    const auto ons = noteOns (rig.events);
    // Had the run stopped and restarted at 5000, there would be an onset there and the next at
    // 17000.
    ASSERT_EQ (ons.size (), 2u);
    EXPECT_EQ (ons[1].sample, 12000);
    EXPECT_TRUE (rig.state.started);
}

TEST (SequencerKeys, ChannelChoiceFiltersTheKeys)
{
    struct Case
    {
        float choice;
        int keyChannel;
        bool plays;
    };
    // Choice 0 accepts no channel, 1 accepts all but 16, and a higher choice accepts channel
    // choice - 1, so 4 means channel 3. Channel 16 carries the generated notes and is refused even
    // when choice 17 selects it.
    const Case cases[] = {{0.0f, 1, false}, {1.0f, 1, true},   {1.0f, 9, true},   {4.0f, 3, true},
                          {4.0f, 1, false}, {1.0f, 16, false}, {17.0f, 16, false}};
    for (const auto& c : cases)
    {
        SeqRig rig;
        rig.store.set ("midiChannel", c.choice);
        rig.keys.push_back ({50, 60, true, c.keyChannel});
        rig.run (1000);
        // (A key on channel 16 is itself in the buffer, so the run is asked.)
        EXPECT_EQ (rig.state.started, c.plays) << c.choice << " " << c.keyChannel;
        EXPECT_EQ (rig.state.currentStep.load (), c.plays ? 0 : -1);
    }
}

TEST (SequencerKeys, OnlyTheFirst128NoteMessagesOfABlockCount)
{
    SeqRig rig;
    // 64 press and release pairs use up the limit of 128 and leave no key held, so the press of 70
    // is the 129th message and would be the sole reason for a run.
    for (int i = 0; i < 64; ++i)
    {
        rig.keys.push_back ({2 * i, 50, true});
        rig.keys.push_back ({2 * i + 1, 50, false});
    }
    rig.keys.push_back ({200, 70, true});
    rig.block (1000);
    for (const auto& e : rig.events)
        EXPECT_NE (e.note, 70);
    EXPECT_FALSE (rig.state.started);
}

TEST (SequencerSteps, FifthOverlappingNoteCutsTheOneNearestItsEnd)
{
    // The tempo doubles at every step; steps at 0, 48000, 72000, 84000, 90000
    // with step lengths 48000, 24000, 12000, 6000. Ends: 96000, 91200, 96000, 96000.
    SeqRig rig;
    rig.store.set ("seqLength", 5.0f);
    const float lengths[] = {2.0f, 1.8f, 2.0f, 2.0f, 0.5f};
    const float offsets[] = {0, 2, 4, 5, 7};
    for (int i = 0; i < 5; ++i)
    {
        rig.step (i, "Length", lengths[i]);
        rig.step (i, "Offset", offsets[i]);
    }
    rig.keys.push_back ({0, 60, true});
    // The first block covers just the start of step 0. Each later tempo then applies from 10
    // samples after a step began, and the expected starts show that the running step keeps its
    // length: step 1 still comes at 48000.
    rig.tempo = 30.0f;
    rig.block (10);
    rig.tempo = 60.0f;
    rig.block (48000);
    rig.tempo = 120.0f;
    rig.block (24000);
    rig.tempo = 240.0f;
    rig.block (12000);
    rig.block (6000);
    const auto ons = noteOns (rig.events);
    ASSERT_EQ (ons.size (), 5u);
    const long starts[] = {0, 48000, 72000, 84000, 90000};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (ons[i].sample, starts[i]);
    std::vector<NoteEvent> offs;
    for (const auto& e : rig.events)
        if (!e.isOn)
            offs.push_back (e);
    // Four notes ring when the fifth starts at 90000. Note 62 would end first, at 91200, so it is
    // cut; the others last until 96000, past the end of the run.
    ASSERT_EQ (offs.size (), 1u);
    EXPECT_EQ (offs[0].note, 62);
    EXPECT_EQ (offs[0].sample, 90000);
}

TEST (SequencerRun, SwitchingOffReleasesAtSampleZero)
{
    SeqRig rig;
    rig.step (0, "Length", 2.0f);
    rig.keys.push_back ({0, 60, true});
    rig.run (3000);
    rig.store.set ("seqOn", 0.0f);
    rig.block (512);
    // The gate of two steps would last until 24000, so the release at 3000, the first sample of
    // the next block, comes from the switch alone.
    ASSERT_EQ (rig.events.size (), 2u);
    EXPECT_FALSE (rig.events[1].isOn);
    EXPECT_EQ (rig.events[1].sample, 3000);
    EXPECT_EQ (rig.state.currentStep.load (), -1);
}

TEST (SequencerRun, AllocatesNothing)
{
    SeqRig rig;
    juce::MidiBuffer midi;
    // Binding and reserving space happen before the counter exists, and the rig's own block method
    // is avoided because its buffers and event list allocate.
    midi.ensureSize (8192);
    AllocationCounter counter;
    for (int block = 0; block < 300; ++block)
    {
        midi.clear ();
        const uint8_t on[3] = {0x90, (uint8_t)(48 + block % 12), 100};
        // Releases the key pressed six blocks earlier, so presses, releases and held keys overlap
        // throughout the measured blocks.
        const uint8_t off[3] = {0x80, (uint8_t)(48 + (block + 6) % 12), 0};
        midi.addEvent (on, 3, block % 500);
        midi.addEvent (off, 3, (block * 7) % 500);
        processSequencer (120.0f, rig.state, midi, 512, rate);
    }
    EXPECT_EQ (counter.count (), 0);
}
} // namespace kelvo::test
