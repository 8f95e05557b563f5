// Block processing around the voices: the channel filter, program changes,
// power, the preset-load fade, the state lock, meters and the sub-block
// re-snapshot.
#include "processor/ProcessorRenderSupport.h"

#include <thread>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
int startedNotes (const FMProcessor& p)
{
    // Counts starts rather than sounding voices, so a note that has already ended would still
    // show.
    return (int)p.voiceAllocator.startCounter ();
}

juce::MidiBuffer programChange (int program)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, program), 0);
    return midi;
}
} // namespace

TEST (BlockProcessingRoutesAndGuards, ChannelFilterPassesTheChosenChannelAndAlwaysChannel16)
{
    struct Case
    {
        // The value is an index into the choices, so from 2 upwards it is the channel plus one: 4
        // selects channel 3.
        float choice; // "Off", "All", "1", "2", ...
        int channel;
        bool plays;
    };
    const Case cases[] = {
        {0.0f, 1, false}, {0.0f, 16, true}, {1.0f, 1, true},  {1.0f, 9, true},
        {4.0f, 3, true},  {4.0f, 2, false}, {4.0f, 16, true}, {2.0f, 1, true},
    };
    for (const auto& c : cases)
    {
        // A fresh processor for each case lets the start counter be compared with 0 or 1 directly.
        auto p = makePreparedProcessor ();
        setPlainValue (*p, "midiChannel", c.choice);
        renderBlocks (*p, 1, 512, noteOnAt (10, 60, 100, c.channel));
        EXPECT_EQ (startedNotes (*p), c.plays ? 1 : 0) << c.choice << " ch " << c.channel;
    }
}

TEST (BlockProcessingRoutesAndGuards, ProgramChangesStepWithWrap)
{
    struct Case
    {
        int first, second, step;
    };
    // The step is a direction, not a distance. 127 to 0 counts as one up and 0 to 127 as one down;
    // 0 to 100 also goes down, since 28 steps back is shorter than 100 forward.
    const Case cases[] = {{10, 11, 1}, {10, 9, -1}, {0, 127, -1}, {127, 0, 1}, {5, 5, 0}, {0, 100, -1}};
    for (const auto& c : cases)
    {
        auto p = makePreparedProcessor ();
        renderBlocks (*p, 1, 512, programChange (c.first));
        EXPECT_EQ (p->programChangeStep.load (), 0) << "the first program change only sets the reference";
        renderBlocks (*p, 1, 512, programChange (c.second));
        // exchange takes the pending step and leaves 0 behind, as a consumer of the step would.
        EXPECT_EQ (p->programChangeStep.exchange (0), c.step) << c.first << " -> " << c.second;
    }
}

TEST (BlockProcessingRoutesAndGuards, ProgramChangesStepAlsoOnFilteredChannels)
{
    auto p = makePreparedProcessor ();
    // The channel filter case above shows that this choice drops notes on channel 1, yet the
    // program changes on that channel still have to count.
    setPlainValue (*p, "midiChannel", 0.0f); // "Off"
    renderBlocks (*p, 1, 512, programChange (10));
    renderBlocks (*p, 1, 512, programChange (11));
    EXPECT_EQ (p->programChangeStep.load (), 1);
}

TEST (BlockProcessingRoutesAndGuards, NotesAtOnePositionAreHandledTogetherAfterOneRender)
{
    auto p = makePreparedProcessor ();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 100);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)100), 100);
    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8)100), 900); // beyond the block: at its end
    renderBlocks (*p, 1, 512, midi);
    const auto& voices = p->engineBlock.voices;
    // Both notes start at sample 100 and sound for the remaining 512 - 100 = 412 samples. A render
    // between the two events would not change that, but a wrong split position would.
    EXPECT_EQ (voices[0].samplesSinceStart, 412.0);
    EXPECT_EQ (voices[1].samplesSinceStart, 412.0);
    EXPECT_TRUE (voices[2].active);
    // Started after the last sample was rendered, so the voice is active without having advanced.
    EXPECT_EQ (voices[2].samplesSinceStart, 0.0);
}

TEST (BlockProcessingRoutesAndGuards, PowerOffSilencesDropsMidiAndResets)
{
    auto p = makePreparedProcessor ();
    ASSERT_GT (renderBlocks (*p, 10, 512, noteOnAt (0, 60)).peak (), 0.1f);
    p->presetFadeRequested = true; // a pending fade completes at once
    setPlainValue (*p, "power", 0.0f);
    // Note 60 is still held from before and note 64 arrives while the power is off; neither may
    // leave an active voice.
    const auto off = renderBlocks (*p, 4, 512, noteOnAt (0, 64));
    EXPECT_EQ (off.peak (), 0.0f);
    EXPECT_EQ (activeVoiceCount (*p), 0);
    EXPECT_TRUE (p->presetFadeComplete.load ());
    EXPECT_EQ (p->outputPeak.load (), 0.0f);
    // The limiter delays the sound, so old samples left in its look-ahead would be heard when the
    // power returns.
    EXPECT_EQ (p->masterLimiter.lookahead.left[0], 0.0f);

    // Lifted before switching on, because a standing fade request would keep the output silent.
    p->presetFadeRequested = false;
    setPlainValue (*p, "power", 1.0f);
    EXPECT_GT (renderBlocks (*p, 10, 512, noteOnAt (0, 64)).peak (), 0.1f);
}

TEST (BlockProcessingRoutesAndGuards, PresetFadeReachesExactSilenceWithin10msAndFadesBackIn)
{
    auto p = makePreparedProcessor (48000.0, 512);
    ASSERT_GT (renderBlocks (*p, 10, 512, noteOnAt (0, 60)).peak (), 0.1f);

    // Cleared first, so that a true value afterwards can only come from the block that does the
    // fade.
    p->presetFadeComplete = false;
    p->presetFadeRequested = true;
    Rendered out;
    renderBlock (*p, out, 512);
    const int rampSamples = (int)(0.01 * 48000.0);
    // The first samples still sound, which tells a ramp from a hard cut. The ramp lasts 480
    // samples at 48 kHz, so it ends inside this block of 512 and the rest must be exactly 0.
    EXPECT_GT (out.peak (0, 10), 0.0f);
    EXPECT_EQ (out.peak ((size_t)rampSamples), 0.0f);
    EXPECT_TRUE (p->presetFadeComplete.load ());
    renderBlock (*p, out, 512);
    // The second block follows the first in the same output, so it begins at sample 512. Silence
    // lasts as long as the request stands.
    EXPECT_EQ (out.peak (512), 0.0f);
    EXPECT_TRUE (p->presetFadeComplete.load ());

    // The editor applies the preset, asks for a reset and lifts the request.
    p->resetRequested = true;
    // Both flags change before the next block runs, so the fade-in does not bring back the old
    // note.
    p->presetFadeRequested = false;
    const auto back = renderBlocks (*p, 10, 512, noteOnAt (0, 62));
    EXPECT_FALSE (p->presetFadeComplete.load ());
    EXPECT_GT (back.peak (), 0.1f);
    EXPECT_EQ (p->engineBlock.voices[0].note, 62); // the held note was reset, the new one took slot 0
}

TEST (BlockProcessingRoutesAndGuards, ABusyStateLockGivesASilentBlockAndLosesItsMidi)
{
    auto p = makePreparedProcessor ();
    ASSERT_GT (renderBlocks (*p, 10, 512, noteOnAt (0, 60)).peak (), 0.1f);
    const auto before = p->blockStartTime.load ();
    Rendered out;
    {
        std::atomic<bool> held{false}, done{false};
        // The lock has to be held by another thread: a JUCE critical section is re-entrant, so a
        // try from the thread that already owns it would succeed.
        std::thread other (
            [&]
            {
                const juce::ScopedLock lock (p->stateLock);
                held = true;
                while (!done)
                    std::this_thread::yield ();
            });
        // Without this wait the block could run before the lock is taken and render normally.
        while (!held)
            std::this_thread::yield ();
        renderBlock (*p, out, 512, noteOnAt (0, 72));
        // Has to come before the join, since the other thread spins until it sees this flag.
        done = true;
        other.join ();
    }
    EXPECT_EQ (out.peak (), 0.0f);
    // An unchanged start time shows that the block gave up before recording itself.
    EXPECT_EQ (p->blockStartTime.load (), before);
    // Runs with the lock free again, to show that note 72 was dropped and not merely postponed.
    renderBlocks (*p, 1, 512);
    for (const auto& v : p->engineBlock.voices)
        EXPECT_FALSE (v.active && v.note == 72);
}

TEST (BlockProcessingRoutesAndGuards, MetersFollowThePeakAndDecay)
{
    auto p = makePreparedProcessor ();
    const auto out = renderBlocks (*p, 10, 512, noteOnAt (0, 60));
    // The hold has to match the highest sample of all ten blocks, not just of the last one.
    EXPECT_FLOAT_EQ (p->outputPeakHold.load (), out.peak ());
    EXPECT_GT (p->cpuLoadPercent.load (), 0.0f);
    EXPECT_GE (p->cpuLoadPeak.load (), p->cpuLoadPercent.load ());

    // A block of no samples: the meter decays by 0.85, the load stays.
    const float peak = p->outputPeak.load ();
    const float load = p->cpuLoadPercent.load ();
    Rendered none;
    renderBlock (*p, none, 0);
    EXPECT_FLOAT_EQ (p->outputPeak.load (), peak * 0.85f);
    EXPECT_EQ (p->cpuLoadPercent.load (), load);
}

TEST (BlockProcessingRoutesAndGuards, ThePlayModeOrArpeggiatorSwitchReleasesSoftly)
{
    auto p = makePreparedProcessor ();
    renderBlocks (*p, 2, 512, noteOnAt (0, 60));
    setPlainValue (*p, "playMode", 1.0f);
    renderBlocks (*p, 1, 64);
    // The voice in slot 0 gets a 5 ms fade, 240 samples at 48 kHz, in place of its normal release.
    EXPECT_EQ (p->voiceAllocator.fadeOutLengthOf (0), (int)(0.005 * 48000.0));
}

TEST (BlockProcessingRoutesAndGuards, TheRenderLoopReSnapshotsOnlyWhenSomethingMoved)
{
    // A block of 70 samples is three sub-blocks: 32, 32 and 6.
    struct Case
    {
        const char* name;
        int setup; // 0 nothing, 1 an edit raises the dirty flag, 2 a smoothed parameter ramps
        // The block's own snapshot is included, so the ramp's 3 means that one plus two more
        // across the three sub-blocks.
        uint64_t expectedRuns;
    };
    const Case cases[] = {
        {"nothing moves: only the block's own snapshot", 0, 1},
        {"an edit: once more in the first sub-block", 1, 2},
        {"a ramp: after every sub-block while it runs", 2, 3},
    };
    for (const auto& c : cases)
    {
        auto p = makePreparedProcessor ();
        setPlainValue (*p, "lfoWaveform", 0.0f); // keep the LFO out of it
        // Lets the processor settle first, so that changes left over from its preparation do not
        // add to the count.
        renderBlocks (*p, 1, 512);
        if (c.setup == 1)
            p->engineSnapshotDirty = true;
        if (c.setup == 2)
            setPlainValue (*p, "filterCutoff", 20.0f);
        // The counter keeps running over the processor's life, so the case is judged by the
        // difference.
        const auto before = p->engineSnapshot.snapshotRuns;
        renderBlocks (*p, 1, 70);
        EXPECT_EQ (p->engineSnapshot.snapshotRuns - before, c.expectedRuns) << c.name;
    }
}
