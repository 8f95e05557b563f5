/*
 * Runs the arpeggiator block by block and compares the notes it emits, with their sample
 * positions, against worked-out values. Tests press keys on the state, set parameters in the store
 * and let the rig advance its clock and collect events. With the rig's defaults, 120 BPM and a
 * rate of half a beat, a step lasts 12000 samples. The first step sounds at sample 0 and the
 * countdown starts only with the next block, so step k falls at 512 + k x 12000, and the run
 * lengths are built from that sum.
 */
#include "processor/ArpeggiatorState.h"
#include "support/AllocationCounter.h"

#include "GeneratedNoteSupport.h"

#include <gtest/gtest.h>

namespace kelvo::test
{
namespace
{
constexpr double rate = 48000.0;
constexpr int C = 60, E = 64, G = 67;

// Parameters are bound once in the constructor; a test can then change the store at any time and
// the following block picks up the new value.
struct ArpRig
{
    RawParameterStore store;
    ArpeggiatorState state;
    std::vector<NoteEvent> events;
    // Samples processed so far, which is also the absolute position of the next block's first
    // sample.
    long now = 0;
    float tempo = 120.0f;

    ArpRig ()
    {
        store.set ("arpOn", 1.0f);
        store.set ("arpMode", 0.0f);
        store.set ("arpRatePercent", 40.0f);
        store.set ("arpPatternLength", 8.0f);
        // Steps 0 to 7 pick the first held note and later ones are rests, so a test sets only the
        // steps it is about.
        for (int i = 0; i < numArpeggiatorSteps; ++i)
        {
            const juce::String prefix = "arpStep" + juce::String (i);
            store.set (prefix + "Note", i < 8 ? 1.0f : 0.0f);
            store.set (prefix + "Velocity", 100.0f);
            // In steps, so the default gate is 6000 samples at the default tempo and rate.
            store.set (prefix + "Length", 0.5f);
            store.set (prefix + "Octave", 0.0f);
        }
        bindArpeggiatorParameters (state, [this] (const juce::String& id) { return store.find (id); });
    }

    void block (int n)
    {
        juce::MidiBuffer midi;
        // The same buffer serves as input and output. It holds no input notes, since keys are
        // pressed directly on the state.
        processArpeggiator (state, tempo, n, rate, midi, midi);
        // Positions in the buffer count from the start of the block. They are shifted by now, so
        // the clock may move on only after this call.
        collectNotes (midi, now, events);
        now += n;
    }

    // The last block is shortened to end exactly on the requested sample: 12612 samples are 24
    // blocks of 512 and one of 324.
    void run (long samples, int blockSize = 512)
    {
        const long end = now + samples;
        while (now < end)
            block ((int)std::min<long> (blockSize, end - now));
    }

    std::vector<int> playedNotes () const { return noteNumbers (noteOns (events)); }
};
} // namespace

TEST (ArpeggiatorStepTiming, StepsFollowTheRateDivisionAndTheFirstStepRule)
{
    // 120 BPM: one beat is 24000 samples at 48 kHz.
    struct Case
    {
        float percent;
        double beats;
    };
    // The rates lie ten percent apart. 44 falls between two of them and must give the same half
    // beat as 40.
    const Case cases[] = {{0.0f, 1.0 / 6.0}, {10.0f, 0.25}, {20.0f, 0.375},     {30.0f, 1.0 / 3.0},
                          {40.0f, 0.5},      {50.0f, 0.75}, {60.0f, 2.0 / 3.0}, {70.0f, 1.0},
                          {80.0f, 1.5},      {90.0f, 2.0},  {100.0f, 4.0},      {44.0f, 0.5}};
    for (const auto& c : cases)
    {
        ArpRig rig;
        rig.store.set ("arpRatePercent", c.percent);
        rig.state.addHeldNote (C, 100);
        const double step = c.beats * 24000.0;
        const int blockSize = 500;
        // The first block, four steps and a spare block: enough for the four note-ons read below,
        // which come at 0 and at one, two and three steps after the first block.
        rig.run ((long)(blockSize + 4 * step) + blockSize, blockSize);
        const auto ons = noteOns (rig.events);
        ASSERT_GE (ons.size (), 4u) << c.percent;
        // The first step sounds at sample 0; the countdown to the second starts
        // with the next block.
        EXPECT_EQ (ons[0].sample, 0) << c.percent;
        EXPECT_NEAR ((double)ons[1].sample, blockSize + step, 1.0) << c.percent;
        EXPECT_NEAR ((double)(ons[2].sample - ons[1].sample), step, 1.0) << c.percent;
        EXPECT_NEAR ((double)(ons[3].sample - ons[2].sample), step, 1.0) << c.percent;
        for (const auto& e : rig.events)
            EXPECT_EQ (e.channel, 16);
    }
}

// Rates outside 0 to 100 are held to the nearest end: -20 acts like 0 and 250 like 100.
TEST (ArpeggiatorStepTiming, RateZeroIsTheShortestDivisionNeverFree)
{
    EXPECT_NEAR (arpeggiatorStepBeats (0.0f), 1.0 / 6.0, 1.0e-7);
    EXPECT_NEAR (arpeggiatorStepBeats (-20.0f), 1.0 / 6.0, 1.0e-7);
    EXPECT_DOUBLE_EQ (arpeggiatorStepBeats (100.0f), 4.0);
    EXPECT_DOUBLE_EQ (arpeggiatorStepBeats (250.0f), 4.0);
}

TEST (ArpeggiatorModes, ListModesWalkTheHeldNotes)
{
    struct Case
    {
        ArpMode mode;
        std::vector<int> pressed;
        // Empty means that no fixed order is expected, only that no note comes twice in a row.
        std::vector<int> expected;
    };
    // Turning modes do not repeat the note they turn on: C E G goes back with E, not with a second
    // G. A single key leaves nowhere to go and simply repeats. The pressed order matters for
    // asPlayed alone.
    const Case cases[] = {
        {ArpMode::up, {G, C, E}, {C, E, G, C, E}},
        {ArpMode::down, {C, E, G}, {G, E, C, G, E}},
        {ArpMode::upDown, {C, E, G}, {C, E, G, E, C, E, G}},
        {ArpMode::downUp, {C, E, G}, {G, E, C, E, G, E}},
        {ArpMode::asPlayed, {G, C, E}, {G, C, E, G, C}},
        {ArpMode::up, {C}, {C, C, C}},
        {ArpMode::down, {C}, {C, C, C}},
        {ArpMode::upDown, {C}, {C, C, C}},
        {ArpMode::downUp, {C}, {C, C, C}},
        {ArpMode::asPlayed, {C}, {C, C, C}},
        {ArpMode::random, {C}, {C, C, C}},
        {ArpMode::random, {C, G}, {}}, // checked below: alternates
    };
    for (const auto& c : cases)
    {
        ArpRig rig;
        rig.store.set ("arpMode", (float)c.mode);
        for (int note : c.pressed)
            rig.state.addHeldNote (note, 90);
        const size_t count = c.expected.empty () ? 8 : c.expected.size ();
        // Ends half a step before one note too many. For five notes the last starts at 48512, the
        // run stops at 54512 and a sixth would come at 60512.
        rig.run (512 + (long)count * 12000 - 6000);
        auto played = rig.playedNotes ();
        ASSERT_EQ (played.size (), count) << (int)c.mode;
        if (!c.expected.empty ())
            EXPECT_EQ (played, c.expected) << (int)c.mode;
        else
            for (size_t i = 1; i < played.size (); ++i)
                EXPECT_NE (played[i], played[i - 1]);
        // List modes pass on the key's own velocity. The pattern's step velocity of 100 would turn
        // 90 into 71 if it were applied here.
        for (const auto& e : noteOns (rig.events))
            EXPECT_EQ (e.velocity, 90);
    }
}

TEST (ArpeggiatorModes, ListModesReleaseThePreviousNoteAtTheNextStep)
{
    ArpRig rig;
    rig.state.addHeldNote (C, 100);
    rig.state.addHeldNote (E, 100);
    // Steps fall at 0, 12512 and 24512, and the run ends at 24612, which gives three note-ons and
    // two note-offs.
    rig.run (512 + 2 * 12000 + 100);
    // on C, then at every later step the off of the previous note before the new on.
    ASSERT_EQ (rig.events.size (), 5u);
    EXPECT_TRUE (rig.events[0].isOn);
    // The off must come first although both share a sample: were the same pitch repeated, an off
    // behind the new on would silence it.
    for (int i : {1, 3})
    {
        EXPECT_FALSE (rig.events[i].isOn);
        EXPECT_EQ (rig.events[i].note, rig.events[i - 1].note);
        EXPECT_TRUE (rig.events[i + 1].isOn);
        EXPECT_EQ (rig.events[i].sample, rig.events[i + 1].sample);
    }
}

TEST (ArpeggiatorModes, ReleasingOneOfSeveralKeysEndsItsNoteAtTheNextStep)
{
    ArpRig rig;
    rig.state.addHeldNote (C, 100);
    rig.state.addHeldNote (E, 100);
    rig.run (512 + 12000 + 100); // C, then E sounding
    rig.state.removeHeldNote (E);
    const size_t before = rig.events.size ();
    // Stops at 18612, midway through the step that began at 12512. The next 6000 samples pass the
    // step at 24512.
    rig.run (6000);
    EXPECT_EQ (rig.events.size (), before); // E still sounds
    rig.run (6000);
    ASSERT_EQ (rig.events.size (), before + 2);
    EXPECT_FALSE (rig.events[before].isOn);
    EXPECT_EQ (rig.events[before].note, E);
    EXPECT_EQ (rig.events[before].sample, 512 + 2 * 12000);
    EXPECT_EQ (rig.events[before + 1].note, C);
}

TEST (ArpeggiatorHeldNotes, SortedByPitchWithPlayOrderStamps)
{
    ArpeggiatorState state;
    state.addHeldNote (G, 10);
    state.addHeldNote (C, 0);   // clamped to 1
    state.addHeldNote (E, 200); // clamped to 127
    ASSERT_EQ (state.heldCount, 3);
    EXPECT_EQ (state.heldNotes[0].note, C);
    EXPECT_EQ (state.heldNotes[1].note, E);
    EXPECT_EQ (state.heldNotes[2].note, G);
    EXPECT_EQ (state.heldNotes[0].velocity, 1);
    EXPECT_EQ (state.heldNotes[1].velocity, 127);
    // Stamps count presses from 1, whatever the pitch: G has 1, C has 2, E has 3, so pressing G
    // again gives 4.
    EXPECT_EQ (state.heldNotes[0].playOrder, 2u);
    EXPECT_EQ (state.heldNotes[2].playOrder, 1u);

    // A re-pressed note moves to the end of the play order and occurs once.
    state.addHeldNote (G, 50);
    EXPECT_EQ (state.heldCount, 3);
    EXPECT_EQ (state.heldNotes[2].playOrder, 4u);
    EXPECT_EQ (state.heldNotes[2].velocity, 50);

    state.removeHeldNote (E);
    ASSERT_EQ (state.heldCount, 2);
    EXPECT_EQ (state.heldNotes[1].note, G);
    state.removeHeldNote (100); // not held: nothing changes
    EXPECT_EQ (state.heldCount, 2);
}

TEST (ArpeggiatorHeldNotes, SeventeenthNoteIsIgnoredUntilOneIsReleased)
{
    ArpeggiatorState state;
    // Tries notes 40 to 56. The sixteen places go to 40 to 55, and 56 is dropped, not exchanged
    // for another.
    for (int i = 0; i < 17; ++i)
        state.addHeldNote (40 + i, 100);
    ASSERT_EQ (state.heldCount, 16);
    EXPECT_EQ (state.heldNotes[15].note, 55);
    state.removeHeldNote (40);
    // The dropped note was not remembered; a free place helps only a new press.
    state.addHeldNote (56, 100);
    EXPECT_EQ (state.heldCount, 16);
    EXPECT_EQ (state.heldNotes[15].note, 56);
}

TEST (ArpeggiatorModes, AsPlayedFollowsARePress)
{
    ArpRig rig;
    rig.store.set ("arpMode", (float)ArpMode::asPlayed);
    for (int note : {G, C, E})
        rig.state.addHeldNote (note, 100);
    // Releasing and pressing C again gives it a newer stamp than E, so the order G C E becomes G E
    // C.
    rig.state.removeHeldNote (C);
    rig.state.addHeldNote (C, 100);
    rig.run (512 + 3 * 12000 - 6000);
    EXPECT_EQ (rig.playedNotes (), (std::vector<int>{G, E, C}));
}

TEST (ArpeggiatorModes, StepPositionIsAnIndexIntoThePitchSortedList)
{
    ArpRig rig;
    for (int note : {C, E, G})
        rig.state.addHeldNote (note, 100);
    // The next position is now 2, which would be G. The new low note moves every other note up one
    // place, so position 2 holds E and E sounds again.
    rig.run (512 + 12000 + 100);     // C, E
    rig.state.addHeldNote (57, 100); // A below: A C E G
    rig.run (12000);
    EXPECT_EQ (rig.playedNotes (), (std::vector<int>{C, E, E}));
}

TEST (ArpeggiatorModes, StepUpAndDownRampTheChordVelocity)
{
    struct Case
    {
        ArpMode mode;
        std::vector<int> velocities; // per step, every note of the chord
    };
    // 100 x (0.25 + 0.75 x f), halves to even: f = 1/4, 2/4, 3/4, 4/4.
    const Case cases[] = {{ArpMode::stepUp, {44, 62, 81, 100, 44}}, {ArpMode::stepDown, {100, 81, 62, 44, 100}}};
    for (const auto& c : cases)
    {
        ArpRig rig;
        rig.store.set ("arpMode", (float)c.mode);
        // The ramp is as long as the number of held notes. Step two of four gives 100 x 0.625 =
        // 62.5, which rounds to the even 62, and the fifth step starts over.
        for (int note : {48, 52, 55, 60})
            rig.state.addHeldNote (note, 100);
        // The fifth chord starts at 48512 and still sounds when the run ends, so its four
        // note-ons, the last four events, are left out of the matching check.
        rig.run (512 + 4 * 12000 + 100);
        const auto ons = noteOns (rig.events);
        ASSERT_EQ (ons.size (), 4 * c.velocities.size ());
        for (size_t step = 0; step < c.velocities.size (); ++step)
        {
            for (size_t i = 0; i < 4; ++i)
            {
                EXPECT_EQ (ons[step * 4 + i].velocity, c.velocities[step]) << step;
                EXPECT_EQ (ons[step * 4 + i].sample, ons[step * 4].sample);
            }
        }
        // Each chord is released at the next step.
        EXPECT_TRUE (everyNoteOnIsMatched (std::vector<NoteEvent> (rig.events.begin (), rig.events.end () - 4)));
    }
}

TEST (ArpeggiatorPattern, StepValuesShapeTheNotes)
{
    struct Case
    {
        int heldNote, heldVelocity;
        float stepNote, stepVelocity, stepOctave;
        int expectedNote, expectedVelocity;
    };
    // In numbers: octave +2 on note 120 would be 144, -2 on note 10 would be -14, and velocity 1 x
    // 1 / 127 would round to 0.
    const Case cases[] = {
        {60, 64, 1, 100, 0, 60, 50},     // round(100 x 64 / 127) = round(50.39)
        {60, 1, 1, 1, 0, 60, 1},         // never 0
        {120, 100, 1, 127, 2, 127, 100}, // octave +2 clamps at 127
        {10, 127, 1, 127, -2, 0, 127},   // and -2 at 0
        {60, 127, 1, 127, 1, 72, 127},
    };
    for (const auto& c : cases)
    {
        ArpRig rig;
        rig.store.set ("arpMode", (float)ArpMode::pattern);
        rig.store.set ("arpPatternLength", 1.0f);
        rig.store.set ("arpStep0Note", c.stepNote);
        rig.store.set ("arpStep0Velocity", c.stepVelocity);
        rig.store.set ("arpStep0Octave", c.stepOctave);
        rig.state.addHeldNote (c.heldNote, c.heldVelocity);
        // Shorter than the gate and the step, so exactly one note-on can occur.
        rig.run (100);
        const auto ons = noteOns (rig.events);
        ASSERT_EQ (ons.size (), 1u);
        EXPECT_EQ (ons[0].note, c.expectedNote);
        EXPECT_EQ (ons[0].velocity, c.expectedVelocity);
    }
}

TEST (ArpeggiatorPattern, NotePicksTheHeldPositionAndZeroIsARest)
{
    ArpRig rig;
    rig.store.set ("arpMode", (float)ArpMode::pattern);
    rig.store.set ("arpPatternLength", 4.0f);
    // A step's number n picks position (n - 1) mod the held count. With C and G held, 2 gives
    // position 1, the G, and 1 gives position 0, the C. After four steps the pattern starts again
    // with the 3.
    const float notes[] = {3, 0, 2, 1};
    for (int i = 0; i < 4; ++i)
        rig.store.set ("arpStep" + juce::String (i) + "Note", notes[i]);
    rig.state.addHeldNote (C, 100);
    rig.state.addHeldNote (G, 100);
    std::vector<int> steps;
    rig.block (512);
    steps.push_back (rig.state.currentStep.load ());
    for (int i = 0; i < 4; ++i)
    {
        // Each run ends exactly where a step falls due, and that step is expected to be counted
        // already: after 512 + 12000 samples currentStep is 1.
        rig.run (12000);
        steps.push_back (rig.state.currentStep.load ());
    }
    // (3 - 1) mod 2 = 0: the lowest; the rest plays nothing but still counts.
    EXPECT_EQ (rig.playedNotes (), (std::vector<int>{C, G, C, C}));
    EXPECT_EQ (steps, (std::vector<int>{0, 1, 2, 3, 0}));
}

TEST (ArpeggiatorPattern, GateEndsTheNoteByItself)
{
    // The gate in steps, kept within 0.02..2; one step is 12000 samples.
    struct Case
    {
        float length;
        double expectedSamples;
    };
    const Case cases[] = {{0.5f, 6000.0}, {0.02f, 240.0}, {2.0f, 24000.0}, {0.01f, 240.0}, {3.0f, 24000.0}};
    for (const auto& c : cases)
    {
        ArpRig rig;
        rig.store.set ("arpMode", (float)ArpMode::pattern);
        rig.store.set ("arpPatternLength", 2.0f);
        // Picks E, so the measured note differs from the C of step 0 and can be told apart by
        // pitch alone.
        rig.store.set ("arpStep1Note", 2.0f);
        rig.store.set ("arpStep1Length", c.length);
        rig.state.addHeldNote (C, 100);
        rig.state.addHeldNote (E, 100);
        rig.run (512 + 12000 + 24000 + 100);
        // The second step (E) starts mid-block, where the count runs at once.
        long on = -1, off = -1;
        // Takes the first E and the first off after it. The two-step pattern plays E again at
        // 36512, just inside the run, and a gate of two steps ends at that same sample.
        for (const auto& e : rig.events)
        {
            if (e.note != E)
                continue;
            if (e.isOn && on < 0)
                on = e.sample;
            else if (!e.isOn && on >= 0 && off < 0)
                off = e.sample;
        }
        ASSERT_GE (off, 0) << c.length;
        EXPECT_EQ (on, 512 + 12000);
        EXPECT_NEAR ((double)(off - on), c.expectedSamples, 1.0) << c.length;
    }
}

TEST (ArpeggiatorPattern, FifthOverlappingNoteCutsTheOneNearestItsEnd)
{
    // The tempo doubles at every step, so gates set at the slower tempi still
    // run when later steps start; by the fifth step four notes sound.
    ArpRig rig;
    rig.store.set ("arpMode", (float)ArpMode::pattern);
    rig.store.set ("arpPatternLength", 5.0f);
    // The second note is the one to be cut: 1.8 x 24000 = 43200 samples from 48001 ends at 91201,
    // ahead of the 96001 of the other three.
    const float lengths[] = {2.0f, 1.8f, 2.0f, 2.0f, 0.5f};
    for (int i = 0; i < 5; ++i)
    {
        // Step i picks the held note at position i, so each step has a pitch of its own and the
        // note-off shows which one was cut.
        rig.store.set ("arpStep" + juce::String (i) + "Note", (float)(i + 1));
        rig.store.set ("arpStep" + juce::String (i) + "Length", lengths[i]);
    }
    const int held[] = {60, 62, 64, 65, 67};
    for (int note : held)
        rig.state.addHeldNote (note, 100);

    // Steps at 0, 48001, 72001, 84001, 90001 (see the block lengths): step
    // lengths 48000, 24000, 12000, 6000 samples. Ends: 96001, 91201, 96001, 96001.
    rig.tempo = 30.0f;
    rig.block (1);
    rig.tempo = 60.0f;
    // This block and those after it end ten samples past the step they contain. The step thus
    // takes its length from its own block's tempo, and the next tempo can be set before the
    // following step.
    rig.block (48010);
    rig.tempo = 120.0f;
    rig.block (24000);
    rig.tempo = 240.0f;
    rig.block (12000);
    // Ends at 90011, before any gate has run out, so a single note-off must come from the fifth
    // note needing room.
    rig.block (6000);

    const auto ons = noteOns (rig.events);
    ASSERT_EQ (ons.size (), 5u);
    const long starts[] = {0, 48001, 72001, 84001, 90001};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (ons[i].sample, starts[i]);
        EXPECT_EQ (ons[i].note, held[i]);
    }
    std::vector<NoteEvent> offs;
    for (const auto& e : rig.events)
        if (!e.isOn)
            offs.push_back (e);
    ASSERT_EQ (offs.size (), 1u);
    EXPECT_EQ (offs[0].note, 62);
    EXPECT_EQ (offs[0].sample, 90001);
}

TEST (ArpeggiatorRun, StopsWithNoteOffsAtSampleZero)
{
    struct Case
    {
        ArpMode mode;
        bool switchOff; // else the last key is released
    };
    const Case cases[] = {{ArpMode::up, true},      {ArpMode::up, false},      {ArpMode::stepUp, true},
                          {ArpMode::pattern, true}, {ArpMode::pattern, false}, {ArpMode::random, false}};
    for (const auto& c : cases)
    {
        ArpRig rig;
        rig.store.set ("arpMode", (float)c.mode);
        // Gates of two steps make both pattern notes overlap at the stop, so more than one note
        // has to be released there.
        rig.store.set ("arpStep0Length", 2.0f);
        rig.store.set ("arpStep1Length", 2.0f);
        rig.state.addHeldNote (C, 100);
        rig.state.addHeldNote (E, 100);
        // Stops 3000 samples into the second step, where no step or gate end falls due. A note-off
        // at the next block's start can then only come from the stop.
        rig.run (512 + 12000 + 3000);
        if (c.switchOff)
            rig.store.set ("arpOn", 0.0f);
        else
            rig.state.clearHeldNotes ();
        const long stopBlock = rig.now;
        rig.block (512);
        for (const auto& e : rig.events)
            if (e.sample >= stopBlock)
                EXPECT_FALSE (e.isOn);
        EXPECT_TRUE (everyNoteOnIsMatched (rig.events)) << (int)c.mode;
        for (const auto& e : rig.events)
            if (e.sample >= stopBlock)
                EXPECT_EQ (e.sample, stopBlock);
        // -1 marks that no step is playing; together with started being false, the next run begins
        // afresh.
        EXPECT_EQ (rig.state.currentStep.load (), -1);
        EXPECT_FALSE (rig.state.started);
    }
}

TEST (ArpeggiatorRun, ModeChangeRestartsAndReleasesWhatTheOldRunSounds)
{
    const ArpMode changes[][2] = {
        {ArpMode::up, ArpMode::pattern}, {ArpMode::pattern, ArpMode::up}, {ArpMode::stepUp, ArpMode::down}};
    for (const auto& change : changes)
    {
        ArpRig rig;
        rig.store.set ("arpMode", (float)change[0]);
        rig.store.set ("arpStep0Length", 2.0f);
        rig.store.set ("arpStep1Length", 2.0f);
        rig.state.addHeldNote (C, 100);
        rig.state.addHeldNote (G, 100);
        rig.run (512 + 12000 + 3000);
        const size_t before = rig.events.size ();
        // The keys stay held, so the run has to restart within the next block and not merely stop.
        rig.store.set ("arpMode", (float)change[1]);
        const long restart = rig.now;
        rig.block (512);
        // Everything the old run sounded is released at sample 0, and the new
        // run's first step follows there.
        std::vector<NoteEvent> upToRestart;
        // Leaves out only the new run's note-ons, which may go on sounding, so each remaining
        // note-on must find its off.
        for (const auto& e : rig.events)
            if (e.sample < restart || !e.isOn)
                upToRestart.push_back (e);
        EXPECT_TRUE (everyNoteOnIsMatched (upToRestart)) << (int)change[0];
        ASSERT_GT (rig.events.size (), before);
        for (size_t i = before; i < rig.events.size (); ++i)
            EXPECT_EQ (rig.events[i].sample, restart);
        EXPECT_TRUE (rig.events.back ().isOn);
        // Down starts at the top of the list.
        if (change[1] == ArpMode::down)
            EXPECT_EQ (rig.events.back ().note, G);
    }
}

TEST (ArpeggiatorRun, AllocatesNothing)
{
    ArpRig rig;
    // Looked up before counting starts, so that the loop stores the mode directly without building
    // id strings, which could allocate.
    auto* mode = rig.store.find ("arpMode");
    for (int note : {C, E, G})
        rig.state.addHeldNote (note, 100);
    juce::MidiBuffer midi;
    // Reserved ahead because a growing buffer would allocate inside the loop; clear keeps the
    // storage.
    midi.ensureSize (4096);
    AllocationCounter counter;
    for (int block = 0; block < 200; ++block)
    {
        midi.clear ();
        // The mode moves on every 20 blocks, so block 45 runs mode 2. Changing it while notes
        // sound brings the restart and its releases into the count as well.
        mode->store ((float)(block / 20 % arpModeCount));
        processArpeggiator (rig.state, 120.0f, 512, rate, midi, midi);
    }
    EXPECT_EQ (counter.count (), 0);
}
} // namespace kelvo::test
