// Which slot a note takes, what happens to the voice it replaces, and the
// Mono and Legato play modes.
#include "processor/ProcessorRenderSupport.h"

#include <cmath>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
// Equal temperament around note 69 at 440 Hz: note 60 gives 440 * 2^(-9/12), about 261.63 Hz. The
// division by 12.0 is in floating point, since an integer one would drop the steps between
// octaves.
double frequencyOf (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

// Hands the event straight to the handler, so a test can look at the voices before a single sample
// has been rendered.
void play (FMProcessor& p, int note, int channel = 1, int velocity = 100)
{
    p.handleMidiMessage (juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity), 0, false);
}

void release (FMProcessor& p, int note, int channel = 1)
{
    p.handleMidiMessage (juce::MidiMessage::noteOff (channel, note), 0, false);
}

// Sixteen held notes 40..55 in slots 0..15, rendered for a while.
std::unique_ptr<FMProcessor> sixteenHeld ()
{
    auto p = makePreparedProcessor (48000.0, 512);
    renderBlocks (*p, 1, 512);
    // The order matters: later tests rely on slot s holding note 40 + s.
    for (int k = 0; k < 16; ++k)
        play (*p, 40 + k);
    // 2048 samples, about 43 ms, so the voices are sounding when a test takes over.
    renderBlocks (*p, 4, 512);
    return p;
}
} // namespace

TEST (VoiceAllocationStealsAndFades, ChooseVoicePrefersFreeThenSilentReleasedThenOldestReleasedThenQuietest)
{
    // Each row keeps the candidates of the lower ranks in place, so rank alone decides. In the
    // first row slot 9 wins although slot 4 is silent, 2 and 3 are released and 7 is the quietest
    // held voice.
    struct Case
    {
        const char* name;
        int freeSlot;             // made inactive, -1 none
        int silentReleased;       // released with a level below 0.00003
        int releasedA, releasedB; // released, audible; A started earlier than B
        int quiet;                // lowest level
        int expected;
    };
    const Case cases[] = {
        {"free slot first", 9, 4, 2, 3, 7, 9},
        {"then a silent released voice", -1, 4, 2, 3, 7, 4},
        {"then the oldest released voice", -1, -1, 6, 3, 7, 3},
        {"then the quietest", -1, -1, -1, -1, 7, 7},
    };
    for (const auto& c : cases)
    {
        // A new processor for each row, because the flags and levels set below would otherwise
        // carry over into the next one.
        auto p = sixteenHeld ();
        auto& voices = p->engineBlock.voices;
        // Distinct levels from 0.10 to 0.25 replace the rendered ones, all far above the silence
        // limit. The special cases below then override single slots, so this has to come first.
        for (int s = 0; s < 16; ++s)
            p->voiceAllocator.setLevel (s, 0.1f + 0.01f * (float)s);
        if (c.freeSlot >= 0)
            voices[(size_t)c.freeSlot].active = false;
        if (c.silentReleased >= 0)
        {
            voices[(size_t)c.silentReleased].released = true;
            p->voiceAllocator.setLevel (c.silentReleased, 0.00001f);
        }
        if (c.releasedA >= 0)
        {
            // The lower start order is the older voice: 50 beats 100, so the third row expects
            // slot 3, not 6.
            voices[(size_t)c.releasedA].released = voices[(size_t)c.releasedB].released = true;
            p->voiceAllocator.setStartOrder (c.releasedA, 100);
            p->voiceAllocator.setStartOrder (c.releasedB, 50); // B is the older one
        }
        // 0.001 is the lowest level of the held voices but still above 0.00003. Slot 7 is never
        // released, so it wins only when no slot is free or released.
        p->voiceAllocator.setLevel (c.quiet, 0.001f);
        EXPECT_EQ (p->chooseVoice (), c.expected) << c.name;
    }
}

TEST (VoiceAllocationStealsAndFades, EqualLevelsStealTheOlderVoice)
{
    auto p = sixteenHeld ();
    for (int s = 0; s < 16; ++s)
        p->voiceAllocator.setLevel (s, 0.2f);
    // Slot 5 is a hair louder than the rest, so a strict search for the lowest level would pass it
    // over. Only its age can make it the choice.
    p->voiceAllocator.setLevel (5, 0.2f + 1e-8f); // within the tolerance: counts as equal
    p->voiceAllocator.setStartOrder (5, 0);
    EXPECT_EQ (p->chooseVoice (), 5);
}

TEST (VoiceAllocationStealsAndFades, TheSeventeenthNoteStealsAndTheStolenVoiceFinishesInATailSlot)
{
    auto p = sixteenHeld ();
    auto& voices = p->engineBlock.voices;
    for (int s = 0; s < 16; ++s)
        ASSERT_TRUE (voices[(size_t)s].active && voices[(size_t)s].note == 40 + s);

    // Slot 3 becomes the only released voice, and nothing is rendered before the next note, so it
    // is neither free nor silent when that note needs a slot.
    release (*p, 43); // slot 3, still audible
    play (*p, 70);
    EXPECT_EQ (voices[3].note, 70);
    EXPECT_FALSE (voices[3].released);
    // The move happens within the note-on itself: slot 16, the first tail slot, already holds the
    // old note.
    EXPECT_TRUE (voices[16].active);
    EXPECT_TRUE (voices[16].released);
    EXPECT_EQ (voices[16].note, 43);

    // The stolen voice sounds on from the tail slot until its release ends it.
    const auto out = renderBlocks (*p, 2, 512);
    EXPECT_GT (p->voiceAllocator.levelOf (16), 0.0f);
    // 76800 samples, 1.6 s, outlast the release. The tail slot ends by itself while the held note
    // in slot 3 goes on.
    renderBlocks (*p, 150, 512);
    EXPECT_FALSE (voices[16].active);
    EXPECT_TRUE (voices[3].active);
}

TEST (VoiceAllocationStealsAndFades, WithEveryTailSlotBusyTheQuietestTailIsOverwritten)
{
    auto p = sixteenHeld ();
    auto& voices = p->engineBlock.voices;
    // Fills tail slots 16 to 19 with copies of a sounding voice, marked by notes 116 to 119 so
    // that an overwritten one can be told apart.
    for (int t = 16; t < 20; ++t)
    {
        voices[(size_t)t] = voices[0];
        voices[(size_t)t].note = 100 + t;
        p->voiceAllocator.setLevel (t, 0.5f);
    }
    p->voiceAllocator.setLevel (18, 0.01f);
    EXPECT_EQ (p->moveVoiceToTailSlot (2), 18);
    EXPECT_EQ (voices[18].note, 42);
    // The voice in slot 2 was still held, so it is the move that marks the copy as released.
    EXPECT_TRUE (voices[18].released);
}

TEST (VoiceAllocationStealsAndFades, ARepeatedNoteFadesTheEarlierVoiceIn2ms)
{
    auto p = makePreparedProcessor (48000.0, 512);
    renderBlocks (*p, 1, 512);
    play (*p, 60);
    renderBlocks (*p, 2, 512);
    play (*p, 60);
    auto& voices = p->engineBlock.voices;
    // 96 samples at 48 kHz.
    const int fade = (int)(0.002 * 48000.0);
    EXPECT_EQ (p->voiceAllocator.fadeOutLengthOf (0), fade);
    EXPECT_EQ (p->voiceAllocator.fadeOutRemainingOf (0), fade);
    EXPECT_TRUE (voices[1].active);

    Rendered out;
    renderBlock (*p, out, fade); // counts down to 0
    EXPECT_TRUE (voices[0].active);
    // A remaining count of 0 does not yet end the voice; the 97th sample does.
    renderBlock (*p, out, 1);
    EXPECT_FALSE (voices[0].active);
    EXPECT_TRUE (voices[1].active);
}

TEST (VoiceAllocationStealsAndFades, NoteOffReleasesTheLaterOfTwoEqualNotesAndIgnoresUnknownNotes)
{
    auto p = makePreparedProcessor (48000.0, 512);
    renderBlocks (*p, 1, 512);
    play (*p, 60);
    play (*p, 60);
    release (*p, 61);
    auto& voices = p->engineBlock.voices;
    EXPECT_FALSE (voices[0].released);
    EXPECT_FALSE (voices[1].released);
    // One note-off ends one voice. The earlier voice keeps its released flag unset, as its
    // fade-out was started by the repeated note-on.
    release (*p, 60);
    EXPECT_FALSE (voices[0].released);
    EXPECT_TRUE (voices[1].released);
}

TEST (VoiceAllocationStealsAndFades, VelocityScalesBySensitivity)
{
    struct Case
    {
        float sensitivity;
        int velocity;
        double expected;
    };
    // The gain is 1 - (1 - velocity / 127) * sensitivity. At sensitivity 0.5 and velocity 1 that
    // is 1 - 0.992 * 0.5, about 0.504; at sensitivity 0 velocity has no effect.
    const Case cases[] = {
        {0.0f, 10, 1.0}, {1.0f, 64, 64.0 / 127.0}, {0.5f, 0 + 1, 1.0 - (1.0 - 1.0 / 127.0) * 0.5}, {1.0f, 127, 1.0}};
    for (const auto& c : cases)
    {
        auto p = makePreparedProcessor (48000.0, 512);
        setPlainValue (*p, "velocitySensitivity", c.sensitivity);
        p->smoothersNeedReset = true; // no 20 ms ramp toward the new value
        renderBlocks (*p, 1, 512);
        play (*p, 60, 1, c.velocity);
        EXPECT_NEAR (p->engineBlock.voices[0].velocity, c.expected, 1e-6) << c.sensitivity;
    }
}

TEST (VoiceAllocationStealsAndFades, MonoGlidesFromThePreviousNoteAndReturnsToTheHeldKey)
{
    auto p = makePreparedProcessor (48000.0, 512);
    setPlainValue (*p, "playMode", 1.0f); // "Mono"
    renderBlocks (*p, 1, 512);
    auto& voices = p->engineBlock.voices;

    play (*p, 60);
    EXPECT_DOUBLE_EQ (voices[0].frequency, 440.0); // glides from the last note started, 440 Hz at first
    play (*p, 64);
    EXPECT_EQ (voices[1].note, 64);
    // The glide starts at the pitch of note 60, not at the 440 Hz where voice 0 still stands, as
    // no block has been rendered between the two notes.
    EXPECT_DOUBLE_EQ (voices[1].frequency, frequencyOf (60));
    EXPECT_DOUBLE_EQ (voices[1].targetFrequency, frequencyOf (64));
    EXPECT_EQ (p->voiceAllocator.fadeOutLengthOf (0), (int)(0.005 * 48000.0));

    release (*p, 64); // back to the key still held
    // Returning to a held key starts a further voice in Mono, here in slot 2.
    EXPECT_EQ (voices[2].note, 60);
    EXPECT_FALSE (voices[2].released);
    release (*p, 60);
    EXPECT_TRUE (voices[2].released);
}

TEST (VoiceAllocationStealsAndFades, LegatoRetargetsTheVoiceWithACrossfade)
{
    auto p = makePreparedProcessor (48000.0, 512);
    setPlainValue (*p, "playMode", 2.0f); // "Legato"
    renderBlocks (*p, 1, 512);
    auto& voices = p->engineBlock.voices;
    const int steal = (int)(0.005 * 48000.0);

    play (*p, 60);
    renderBlocks (*p, 2, 512);
    const double phaseClock = voices[0].samplesSinceStart;
    play (*p, 64);
    EXPECT_EQ (voices[0].note, 64); // the same voice, not restarted
    EXPECT_EQ (voices[0].samplesSinceStart, phaseClock);
    EXPECT_DOUBLE_EQ (voices[0].targetFrequency, frequencyOf (64));
    // The retargeted voice fades in over the same 240 samples in which the copy of its old sound
    // fades out.
    EXPECT_EQ (p->voiceAllocator.fadeInRemainingOf (0), steal);
    EXPECT_EQ (voices[16].note, 60); // the old sound fades out in a tail slot
    EXPECT_EQ (p->voiceAllocator.fadeOutRemainingOf (16), steal);
    EXPECT_FALSE (voices[1].active);

    release (*p, 64);
    EXPECT_EQ (voices[0].note, 60);
    EXPECT_FALSE (voices[0].released);
}

TEST (VoiceAllocationStealsAndFades, TheMonoStackHoldsEightKeys)
{
    MonoNoteStack stack;
    // Notes 60 to 68 are nine presses for eight places, so 60 drops out at the bottom.
    for (int k = 0; k < 9; ++k)
        stack.press (60 + k, 1, 100);
    EXPECT_EQ (stack.count, 8);
    EXPECT_EQ (stack.entries[0].note, 61); // the oldest went
    EXPECT_EQ (stack.top ().note, 68);
    stack.press (63, 1, 20); // a held key moves to the top with its new velocity
    EXPECT_EQ (stack.top ().note, 63);
    EXPECT_EQ (stack.top ().velocity, 20);
    EXPECT_EQ (stack.count, 8);
}

TEST (VoiceAllocationStealsAndFades, PitchOrderPanSpreadsFromTheCentre)
{
    auto p = makePreparedProcessor (48000.0, 512);
    setPlainValue (*p, "panSpreadPitchMode", 1.0f);
    renderBlocks (*p, 1, 512);
    // Played out of pitch order, so that slot order and pitch order differ.
    play (*p, 67);
    play (*p, 60);
    play (*p, 64);
    p->spreadPanByPitchOrder ();
    const auto& voices = p->engineBlock.voices;
    // The lowest bit of a voice's seed picks its side: odd gives the negative one.
    auto sign = [] (const FMVoice& v) { return (v.seed & 1u) != 0 ? -1.0 : 1.0; };
    EXPECT_EQ (voices[1].pitchOrderPan, 0.0); // lowest note: centre
    // Rank counts, not interval: 64 lies 4/7 of the way from 60 to 67 but, as the middle of three
    // notes, gets exactly 0.5.
    EXPECT_EQ (voices[2].pitchOrderPan, 0.5 * sign (voices[2]));
    EXPECT_EQ (voices[0].pitchOrderPan, 1.0 * sign (voices[0])); // highest: a full side
}
