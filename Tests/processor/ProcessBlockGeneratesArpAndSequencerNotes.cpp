// The arpeggiator and the sequencer inside block processing: the notes they
// write on channel 16 are captured from the block's MIDI buffer after both
// have run, before the event walk plays them.
#include "processor/ProcessorRenderSupport.h"

#include "GeneratedNoteSupport.h"
#include "support/AllocationCounter.h"

#include <random>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
// Every block in these tests has this length, so a block start is a multiple of 512 on the hosts'
// clock.
constexpr int blockSize = 512;

// Uses the processor's hook in block processing to copy generated events out of the MIDI buffer.
// collectNotes gets the block's start, so the events of successive blocks add up to one list with
// absolute sample times.
class CapturingProcessor : public FMProcessor
{
public:
    std::vector<NoteEvent> generated;
    // Has to be set before processBlock runs, because the hook reads it during that call.
    // Host::block does this.
    long blockStart = 0;

    void processBlockHook (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        collectNotes (midi, blockStart, generated);
    }
};

// Plays the part of the plugin host. A test queues keys at absolute samples, changes parameters
// between blocks, and runs blocks; now is the first sample of the next block and moves on only in
// block ().
struct Host
{
    std::unique_ptr<CapturingProcessor> p = std::make_unique<CapturingProcessor> ();
    // Entries stay here after they were sent. Each block picks those inside its own range, so a
    // key queued for a sample before now is never delivered.
    std::vector<std::pair<long, juce::MidiMessage>> input; // absolute sample, message
    long now = 0;

    Host ()
    {
        p->setPlayConfigDetails (0, 2, 48000.0, blockSize);
        p->prepareToPlay (48000.0, blockSize);
    }

    void set (const juce::String& id, float value) { setPlainValue (*p, id, value); }
    // Input goes in on channel 1, which keeps it distinct from the generated notes on channel 16.
    // The velocity matters for note-ons only.
    void key (long sample, int note, bool on, int velocity = 100)
    {
        input.push_back ({sample, on ? juce::MidiMessage::noteOn (1, note, (juce::uint8)velocity)
                                     : juce::MidiMessage::noteOff (1, note)});
    }

    void block ()
    {
        juce::MidiBuffer midi;
        // The range is half open: with now at 512, sample 1023 goes in at offset 511, while sample
        // 1024 waits for the next block and arrives there at offset 0.
        for (const auto& [sample, message] : input)
            if (sample >= now && sample < now + blockSize)
                midi.addEvent (message, (int)(sample - now));
        juce::AudioBuffer<float> buffer (2, blockSize);
        p->blockStart = now;
        p->processBlock (buffer, midi);
        now += blockSize;
    }

    // Runs whole blocks only and so may go past the target: from 0, runUntil (1000) runs two
    // blocks and leaves now at 1024. Tests that count notes need room for this overshoot.
    void runUntil (long sample)
    {
        while (now < sample)
            block ();
    }

    std::vector<NoteEvent> ons () const { return noteOns (p->generated); }
};

// Arpeggiator on, and one block for block processing to see the change.
void arpOnWithMode (Host& host, ArpMode mode, float rate = 40.0f)
{
    host.set ("arpOn", 1.0f);
    host.set ("arpMode", (float)mode);
    host.set ("arpRatePercent", rate);
    host.block ();
}
} // namespace

// Presses one key and measures the distance between arpeggiator notes. At this tempo 40 percent
// gives half a beat, 70 percent a whole beat and 0 percent a sixth of a beat.
TEST (ProcessBlockGeneratesArpNotes, StepsFollowTheRateAtTheTempo)
{
    // 120 BPM at 48 kHz: a beat is 24000 samples.
    struct Case
    {
        float percent;
        long stepSamples;
    };
    const Case cases[] = {{40.0f, 12000}, {70.0f, 24000}, {0.0f, 4000}};
    for (const auto& c : cases)
    {
        Host host;
        arpOnWithMode (host, ArpMode::up, c.percent);
        const long pressBlock = host.now;
        host.key (pressBlock + 40, 60, true);
        // The first note comes one block after pressBlock, so three more steps end inside this
        // range, with a block to spare.
        host.runUntil (pressBlock + 2 * blockSize + 3 * c.stepSamples + 10);
        const auto ons = host.ons ();
        ASSERT_GE (ons.size (), 4u) << c.percent;
        // A key of the block's MIDI input is first heard at sample 0 of the next block.
        EXPECT_EQ (ons[0].sample, pressBlock + blockSize) << c.percent;
        // Starts at 2, so the distances compared are those from the second to the third and from
        // the third to the fourth note.
        for (size_t i = 2; i < 4; ++i)
            EXPECT_EQ (ons[i].sample - ons[i - 1].sample, c.stepSamples) << c.percent;
        // The captured list holds note-offs too, so this covers the channel of both kinds of
        // event.
        for (const auto& e : host.p->generated)
            EXPECT_EQ (e.channel, 16);
    }
}

// The key arrives on channel 1 but the only voice plays on channel 16, which shows that the voice
// was started by the arpeggiator's note and not by the key.
TEST (ProcessBlockGeneratesArpNotes, GeneratedNotesSoundAndTheHeldKeyDoesNot)
{
    Host host;
    arpOnWithMode (host, ArpMode::up);
    host.key (host.now, 60, true);
    host.block ();
    EXPECT_EQ (activeVoiceCount (*host.p), 0); // the key itself starts no voice
    host.block ();
    ASSERT_EQ (activeVoiceCount (*host.p), 1);
    for (const auto& v : host.p->engineBlock.voices)
        if (v.active)
        {
            EXPECT_EQ (v.channel, 16);
            EXPECT_EQ (v.note, 60);
        }
}

// A key from the on-screen queue reaches the arpeggiator before it generates this block's notes,
// so its note is at sample 0 of the same block. A key in the block's MIDI input is heard one block
// later.
TEST (ProcessBlockGeneratesArpNotes, OnScreenKeyboardKeyIsHeardInTheSameBlock)
{
    Host host;
    arpOnWithMode (host, ArpMode::up);
    const long block = host.now;
    host.p->uiMidiQueue.push (juce::MidiMessage::noteOn (1, 64, (juce::uint8)100));
    host.block ();
    ASSERT_EQ (host.ons ().size (), 1u);
    EXPECT_EQ (host.ons ()[0].sample, block);
    EXPECT_EQ (host.ons ()[0].note, 64);
}

TEST (ProcessBlockGeneratesArpNotes, ModesPlayTheHeldKeysInTheirOrder)
{
    struct Case
    {
        ArpMode mode;
        std::vector<int> pressed;
        std::vector<int> expected;
    };
    // upDown does not repeat its turning points: 60, 64, 67, 64 is one cycle, then 60 starts the
    // next. The other two cases press the same keys in the same order, so only the mode decides
    // between sorted and pressed order.
    const Case cases[] = {
        {ArpMode::upDown, {60, 64, 67}, {60, 64, 67, 64, 60, 64, 67}},
        {ArpMode::up, {67, 60, 64}, {60, 64, 67}},
        {ArpMode::asPlayed, {67, 60, 64}, {67, 60, 64}},
    };
    for (const auto& c : cases)
    {
        Host host;
        arpOnWithMode (host, c.mode);
        for (size_t i = 0; i < c.pressed.size (); ++i)
            host.key (host.now + 10 * (long)i, c.pressed[i], true);
        const long first = host.now + blockSize;
        // Ends after the last expected note and well before the next. For seven notes the last is
        // 72000 samples after the first; the run ends at 72412, rounded up to 72704, and an eighth
        // would come at 84000.
        host.runUntil (first + blockSize + (long)(c.expected.size () - 1) * 12000 - 100);
        EXPECT_EQ (noteNumbers (host.ons ()), c.expected) << (int)c.mode;
    }
}

TEST (ProcessBlockGeneratesArpNotes, StepUpRampsTheChordVelocity)
{
    Host host;
    arpOnWithMode (host, ArpMode::stepUp);
    for (int note : {48, 52, 55, 60})
        host.key (host.now, note, true, 100);
    // The chord sounds at the start of the next block and then every 12000 samples, so this length
    // holds four steps of four notes, which makes the 16 below.
    host.runUntil (host.now + 2 * blockSize + 3 * 12000 + 10);
    const auto ons = host.ons ();
    ASSERT_EQ (ons.size (), 16u);
    // 100 x (0.25 + 0.75 x (k + 1) / 4), halves to even.
    const int expected[] = {44, 62, 81, 100};
    // Notes arrive in groups of four, one chord per step, so i / 4 is the step. Step 0 gives
    // 43.75, rounded to 44; step 1 gives 62.5, which goes to the even 62.
    for (size_t i = 0; i < ons.size (); ++i)
        EXPECT_EQ (ons[i].velocity, expected[i / 4]) << i;
}

TEST (ProcessBlockGeneratesArpNotes, PatternScalesVelocityAndClampsTheOctave)
{
    struct Case
    {
        int key, keyVelocity;
        float stepVelocity, stepOctave;
        int expectedNote, expectedVelocity;
    };
    // In the first case 64 x 100 / 127 is about 50.4, heard as 50. In the second, two octaves up
    // from 120 would be 144, so the note stops at 127, the highest MIDI note.
    const Case cases[] = {{60, 64, 100, 0, 60, 50}, {120, 127, 127, 2, 127, 127}};
    for (const auto& c : cases)
    {
        Host host;
        host.set ("arpStep0Velocity", c.stepVelocity);
        host.set ("arpStep0Octave", c.stepOctave);
        arpOnWithMode (host, ArpMode::pattern);
        host.key (host.now, c.key, true, c.keyVelocity);
        // One block takes in the key and the next plays step 0. The following step is thousands of
        // samples away, so exactly one note-on is expected.
        host.runUntil (host.now + 2 * blockSize);
        const auto ons = host.ons ();
        ASSERT_EQ (ons.size (), 1u);
        EXPECT_EQ (ons[0].note, c.expectedNote);
        EXPECT_EQ (ons[0].velocity, c.expectedVelocity);
    }
}

// Covers a single-note mode, a chord mode and the pattern mode. Switching off while keys are still
// held must end the sounding notes at sample 0 of the next block and start no new ones.
TEST (ProcessBlockGeneratesArpNotes, SwitchingOffReleasesEveryNoteAtTheNextBlock)
{
    for (const auto mode : {ArpMode::up, ArpMode::stepDown, ArpMode::pattern})
    {
        Host host;
        host.set ("arpStep0Length", 2.0f);
        host.set ("arpStep1Length", 2.0f);
        arpOnWithMode (host, mode);
        host.key (host.now, 60, true);
        host.key (host.now, 67, true);
        // Runs past the second step, which falls about 12000 samples after the first note, so the
        // switch goes off in the middle of a running arpeggio.
        host.runUntil (host.now + 2 * blockSize + 12000 + 100);
        ASSERT_FALSE (host.ons ().empty ());
        host.set ("arpOn", 0.0f);
        const long offBlock = host.now;
        host.block ();
        EXPECT_TRUE (everyNoteOnIsMatched (host.p->generated)) << (int)mode;
        for (const auto& e : host.p->generated)
            if (e.sample >= offBlock)
            {
                EXPECT_FALSE (e.isOn);
                EXPECT_EQ (e.sample, offBlock);
            }
    }
}

// Unlike the arpeggiator with block input, the sequencer starts at the key's own sample, and the
// next step is counted from there and not from a block or beat boundary.
TEST (ProcessBlockGeneratesSequencerNotes, FirstNoteAtTheKeyAndOneStepLater)
{
    Host host;
    host.set ("seqOn", 1.0f);
    host.set ("seqStep0Enabled", 1.0f);
    host.set ("seqStep1Enabled", 1.0f);
    host.block ();
    const long start = host.now;
    host.key (start + 100, 60, true);
    host.runUntil (start + 12100 + 10);
    const auto ons = host.ons ();
    ASSERT_EQ (ons.size (), 2u);
    EXPECT_EQ (ons[0].sample, start + 100);
    EXPECT_EQ (ons[1].sample, start + 12100); // "1/8" at 120 BPM and 48 kHz
}

TEST (ProcessBlockGeneratesSequencerNotes, OffsetAndOctaveTransposeTheKey)
{
    Host host;
    host.set ("seqOn", 1.0f);
    host.set ("seqStep0Enabled", 1.0f);
    host.set ("seqStep0Offset", 7.0f);
    host.set ("seqStep0Octave", 1.0f);
    host.block ();
    host.key (host.now, 60, true);
    host.block ();
    ASSERT_EQ (host.ons ().size (), 1u);
    // 60 plus an offset of 7 plus one octave of 12 gives 79.
    EXPECT_EQ (host.ons ()[0].note, 79);
}

// The second key, 5 samples after the first, neither restarts the run nor adds a note, so two
// events remain: one note-on, and its note-off at the sample where the last held key goes up.
TEST (ProcessBlockGeneratesSequencerNotes, ReleasingEveryKeyEndsTheNotesAtThatSample)
{
    Host host;
    host.set ("seqOn", 1.0f);
    host.set ("seqStep0Enabled", 1.0f);
    host.set ("seqStep0Length", 2.0f);
    host.block ();
    const long start = host.now;
    host.key (start, 60, true);
    host.key (start + 5, 64, true);
    host.key (start + 300, 60, false);
    host.key (start + 300, 64, false);
    host.runUntil (start + 3000);
    const auto& events = host.p->generated;
    ASSERT_EQ (events.size (), 2u);
    EXPECT_TRUE (events[0].isOn);
    EXPECT_FALSE (events[1].isOn);
    EXPECT_EQ (events[1].sample, start + 300);
}

// The fixed seed makes a failure repeatable. The generator is not seeded again between rounds, so
// the four rounds go through different sequences on fresh processors.
TEST (ProcessBlockGeneratesNotes, NothingHangsAfterRandomChanges)
{
    // Keys, arpeggiator and sequencer switches, modes and rates change at
    // random; at the end everything is switched off and released.
    std::mt19937 random (20261221u);
    for (int round = 0; round < 4; ++round)
    {
        Host host;
        for (int i = 0; i < 32; ++i)
        {
            host.set ("seqStep" + juce::String (i) + "Enabled", 1.0f);
            host.set ("seqStep" + juce::String (i) + "Length", 2.0f);
            host.set ("arpStep" + juce::String (i) + "Note", (float)(i % 5));
            host.set ("arpStep" + juce::String (i) + "Length", 2.0f);
        }
        host.set ("arpPatternLength", 13.0f);
        host.set ("seqRateDivisionIndex", 0.0f);
        // Mirrors which of the twelve keys is down, so that each toggle sends the opposite event
        // and the end of the round knows what is left to release.
        bool held[12] = {};
        for (int b = 0; b < 160; ++b)
        {
            // One draw decides on at most one parameter change per block: 4 in 100 for each
            // switch, 6 for the mode, 4 for the rate and 2 for the sequencer's division. The other
            // 80 leave the parameters alone.
            const auto r = random () % 100;
            if (r < 4)
                host.set ("arpOn", (float)(random () % 2));
            else if (r < 8)
                host.set ("seqOn", (float)(random () % 2));
            else if (r < 14)
                host.set ("arpMode", (float)(random () % arpModeCount));
            else if (r < 18)
                host.set ("arpRatePercent", (float)(random () % 30));
            else if (r < 20)
                host.set ("seqRateDivisionIndex", (float)(random () % 4));
            for (int k = 0; k < 3; ++k)
            {
                const int key = (int)(random () % 12);
                host.key (host.now + (long)(random () % blockSize), 60 + key, !held[key]);
                held[key] = !held[key];
            }
            host.block ();
        }
        host.set ("arpOn", 0.0f);
        host.set ("seqOn", 0.0f);
        for (int key = 0; key < 12; ++key)
            if (held[key])
                host.key (host.now, 60 + key, false);
        host.runUntil (host.now + 4 * blockSize);

        ASSERT_FALSE (host.ons ().empty ());
        juce::String problem;
        EXPECT_TRUE (everyNoteOnIsMatched (host.p->generated, &problem)) << round << ": " << problem;
        // A voice may still sound its release after the last block; one that is active without
        // being released would be a hanging note.
        for (const auto& v : host.p->engineBlock.voices)
            EXPECT_TRUE (!v.active || v.released) << round << " note " << v.note;
    }
}

TEST (ProcessBlockGeneratesNotes, HeldKeysGoToTheRunningGenerator)
{
    for (const char* generator : {"arpOn", "seqOn"})
    {
        Host host;
        host.set (generator, 1.0f);
        host.set ("seqStep0Enabled", 1.0f);
        host.block ();
        const bool arp = juce::String (generator) == "arpOn";
        // Reads the held-key count of the generator under test, so one sequence of checks serves
        // both.
        auto held = [&] { return arp ? host.p->arpeggiatorState.heldCount : host.p->sequencerState.heldKeys.count; };

        host.key (host.now, 60, true);
        host.key (host.now + 1, 64, true);
        host.block ();
        EXPECT_EQ (held (), 2) << generator;
        if (!arp)
            EXPECT_EQ (host.p->sequencerState.heldKeys.last, 64);

        // Pressure goes to the generated notes; it stays while a key is held
        // and returns to 0 with the last release.
        host.p->handleMidiMessage (juce::MidiMessage::channelPressureChange (1, 127), 0, false);
        // The highest MIDI pressure, 127, maps to 1.0.
        EXPECT_DOUBLE_EQ (host.p->midiInput.generatedPressure (), 1.0);
        host.key (host.now, 60, false);
        host.block ();
        EXPECT_EQ (held (), 1) << generator;
        EXPECT_DOUBLE_EQ (host.p->midiInput.generatedPressure (), 1.0);
        host.key (host.now, 64, false);
        host.block ();
        EXPECT_EQ (held (), 0) << generator;
        EXPECT_DOUBLE_EQ (host.p->midiInput.generatedPressure (), 0.0);

        // A change of the switches forgets held keys.
        host.key (host.now, 62, true);
        host.block ();
        EXPECT_EQ (held (), 1);
        host.set (generator, 0.0f);
        host.block ();
        // Both states are checked whichever generator ran; -1 in last stands for no key.
        EXPECT_EQ (host.p->arpeggiatorState.heldCount, 0);
        EXPECT_EQ (host.p->sequencerState.heldKeys.last, -1);
    }
}

// The on-screen key carries no position within the block, so the run begins at the block's first
// sample.
TEST (ProcessBlockGeneratesSequencerNotes, OnScreenKeyStartsTheRunAtSampleZero)
{
    Host host;
    host.set ("seqOn", 1.0f);
    host.set ("seqStep0Enabled", 1.0f);
    host.block ();
    const long block = host.now;
    host.p->uiMidiQueue.push (juce::MidiMessage::noteOn (1, 62, (juce::uint8)100));
    host.block ();
    ASSERT_EQ (host.ons ().size (), 1u);
    EXPECT_EQ (host.ons ()[0].sample, block);
    EXPECT_EQ (host.ons ()[0].note, 62);
}

TEST (ProcessBlockGeneratesNotes, RunningGeneratorsAllocateNothing)
{
    // The host's buffer has room; the generated notes go into it.
    for (const char* generator : {"arpOn", "seqOn"})
    {
        // A processor without the capturing hook, because the growing list of captured notes would
        // itself allocate inside processBlock.
        auto p = makePreparedProcessor (48000.0, blockSize);
        setPlainValue (*p, generator, 1.0f);
        setPlainValue (*p, "arpMode", (float)ArpMode::stepUp);
        setPlainValue (*p, "arpRatePercent", 0.0f);
        setPlainValue (*p, "seqRateDivisionIndex", 0.0f);
        for (int i = 0; i < 8; ++i)
            setPlainValue (*p, "seqStep" + juce::String (i) + "Enabled", 1.0f);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Reserved once, ahead of the loop; clear () keeps the storage, so adding events to the
        // buffer does not have to grow it.
        midi.ensureSize (8192);
        for (int b = 0; b < 200; ++b)
        {
            midi.clear ();
            const int note = 48 + b % 12;
            const uint8_t on[3] = {0x90, (uint8_t)note, 100};
            // Releases the key pressed seven blocks earlier: block 0 presses 48, and block 7
            // releases 48 + 12 % 12, which is 48 again. Several keys therefore overlap all the
            // time once the loop is under way.
            const uint8_t off[3] = {0x80, (uint8_t)(48 + (b + 5) % 12), 0};
            midi.addEvent (on, 3, (b * 37) % blockSize);
            midi.addEvent (off, 3, (b * 53) % blockSize);
            if (b == 100)
                p->uiMidiQueue.push (juce::MidiMessage::noteOn (1, 90, (juce::uint8)80));
            // Created after the input is written, so that only processBlock lies between its start
            // and the check.
            AllocationCounter counter;
            p->processBlock (buffer, midi);
            if (b >= 20) // after warm-up
                ASSERT_EQ (counter.count (), 0) << generator << " block " << b;
        }
        // Shows that voices really started; without it, generators that stayed silent would also
        // pass the allocation check.
        EXPECT_GE (p->voiceAllocator.startCounter (), 20u) << generator;
    }
}
