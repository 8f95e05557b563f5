// MIDI and MPE input: bends, zones, tune lock, slide modes and pressure routing.
#include "fm/VoiceTestSupport.h"
#include "processor/ProcessorRenderSupport.h"

#include <cmath>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
// The 14-bit wheel value runs from 0 to 16383 with 8192 as the centre, so the downward side has
// 8192 steps and the upward side only 8191.
juce::MidiMessage bend (int channel, int value)
{
    return juce::MidiMessage::pitchWheel (channel, value);
}

// A prepared processor with the parameters set and applied by one block.
std::unique_ptr<FMProcessor> processorWith (std::initializer_list<std::pair<const char*, float>> values)
{
    auto p = makePreparedProcessor (48000.0, 512);
    for (const auto& [id, value] : values)
        setPlainValue (*p, id, value);
    // Messages passed straight to handleMidiMessage do not run a block, so the changed parameters
    // must have reached the MIDI input before a test sends its first note.
    renderBlocks (*p, 1, 512);
    return p;
}

// Plays note 69 on the channel, then the bend, and measures the settled pitch.
double settledPitch (FMProcessor& p, int channel, int bendValue)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (channel, 69, (juce::uint8)127), 0);
    // The bend comes 100 samples after the note, so it moves a voice that is already sounding.
    midi.addEvent (bend (channel, bendValue), 100);
    // 60 blocks of 512 give 30720 samples, just enough to reach sample 30000. Measuring from
    // sample 20000 skips the first 0.4 s, where the pitch may still be moving.
    const auto out = renderBlocks (p, 60, 512, midi);
    return zeroCrossingFrequency (out.left, 20000, 30000, 48000.0);
}

// Returns a reference into the processor, so it must not outlive p. With no active voice it falls
// back to voice 0, and the caller's expectation then runs on an idle voice.
FMVoice& firstActive (FMProcessor& p)
{
    for (auto& v : p.engineBlock.voices)
        if (v.active)
            return v;
    return p.engineBlock.voices[0];
}
} // namespace

TEST (MidiAndMpeInputShapeTheVoices, PerNoteBendInTheLowerZoneFollowsTheMemberChannel)
{
    // Default "MPE Lower": a bend of 12288 is half the per-note range of 48.
    auto p = processorWith ({});
    // (12288 - 8192) / 8192 x 48 = 24 semitones, two octaves above 440 Hz: 1760 Hz.
    EXPECT_NEAR (settledPitch (*p, 2, 12288), 440.0 * std::pow (2.0, 24.0 / 12.0), 0.5);
    EXPECT_DOUBLE_EQ (firstActive (*p).noteBendTarget, 24.0);
    EXPECT_TRUE (firstActive (*p).bendUnlocked);
}

TEST (MidiAndMpeInputShapeTheVoices, FullTuneLockKeepsThePlayedPitch)
{
    // The same bend as in the test above, which moved the note by 24 semitones there; at 100 %
    // lock the target must stay at zero.
    auto p = processorWith ({{"tuneLock", 100.0f}});
    EXPECT_NEAR (settledPitch (*p, 2, 12288), 440.0, 0.2);
    EXPECT_DOUBLE_EQ (firstActive (*p).noteBendTarget, 0.0);
}

TEST (MidiAndMpeInputShapeTheVoices, StandardModeBendsByThePitchBendRange)
{
    auto p = processorWith ({{"expressionMode", 0.0f}});
    // The highest wheel value is 8191 steps above the centre, so a full upward bend ends one step
    // short of the 2 semitones, at about 1.99976.
    const double semitones = 2.0 * 8191.0 / 8192.0;
    EXPECT_NEAR (settledPitch (*p, 1, 16383), 440.0 * std::pow (2.0, semitones / 12.0), 0.3); // about 493.9
}

TEST (MidiAndMpeInputShapeTheVoices, TuneLockThresholdAndSlideRangeRounding)
{
    // With slideRange below 100 the bend is pulled towards its nearest whole semitone, and
    // slideRange is the share of the remaining distance that is kept.
    struct Case
    {
        float tuneLock, slideRange;
        int bendValue; // per-note range 48
        double expected;
    };
    // Per-note range 48: a bend of 64 is 0.375 semitone, a bend of 256 is 1.5.
    const Case cases[] = {
        {80.0f, 100.0f, 8192 + 64, 0.0},  // below the 0.8 semitone threshold: still locked
        {0.0f, 100.0f, 8192 + 64, 0.375}, // no lock: bends at once
        {80.0f, 100.0f, 8192 + 256, 1.5}, // past the threshold: follows
        {0.0f, 0.0f, 8192 + 256, 2.0},    // whole semitones only, halves away from zero
        {0.0f, 50.0f, 8192 + 256, 1.75},  // 2 + (1.5 - 2) x 50 %
        {0.0f, 0.0f, 8192 - 256, -2.0},
    };
    for (const auto& c : cases)
    {
        // Each case gets a new processor, because a voice that one case has unlocked would spoil
        // the threshold check of the next.
        auto p = processorWith ({{"tuneLock", c.tuneLock}, {"slideRange", c.slideRange}});
        p->handleMidiMessage (juce::MidiMessage::noteOn (3, 60, (juce::uint8)100), 0, false);
        // The target is set while the message is handled, so it can be read without rendering a
        // block.
        p->handleMidiMessage (bend (3, c.bendValue), 0, false);
        EXPECT_DOUBLE_EQ (firstActive (*p).noteBendTarget, c.expected) << c.tuneLock << " " << c.bendValue;
    }
}

TEST (MidiAndMpeInputShapeTheVoices, MasterBendMovesEveryMemberEvenWhenLocked)
{
    // The lock holds back only the bend of the note's own channel. The master channel's bend is
    // added on top, so a locked chord still bends as a whole.
    auto p = processorWith ({{"tuneLock", 100.0f}});
    p->handleMidiMessage (juce::MidiMessage::noteOn (2, 60, (juce::uint8)100), 0, false);
    p->handleMidiMessage (bend (1, 16383), 0, false);
    // Master range = pitchBendRange (2).
    EXPECT_DOUBLE_EQ (firstActive (*p).noteBendTarget, 2.0 * 8191.0 / 8192.0);
}

TEST (MidiAndMpeInputShapeTheVoices, ChannelPressureReachesTheVoicesOfItsZone)
{
    // Three members make channels 2 to 4 the zone, with channel 1 as its master.
    auto p = processorWith ({{"mpeLowerMembers", 3.0f}});
    for (int channel : {2, 3})
        p->handleMidiMessage (juce::MidiMessage::noteOn (channel, 60 + channel, (juce::uint8)100), 0, false);
    // The notes were sent in channel order to an idle engine, so voice 0 plays channel 2 and voice
    // 1 plays channel 3.
    auto& voices = p->engineBlock.voices;

    p->handleMidiMessage (juce::MidiMessage::channelPressureChange (3, 127), 0, false);
    EXPECT_DOUBLE_EQ (voices[0].pressureTarget, 0.0);
    EXPECT_DOUBLE_EQ (voices[1].pressureTarget, 1.0);

    // Master pressure replaces the pressure of the members and is not added to it: voice 1 falls
    // from 1.0 to 64/127.
    p->handleMidiMessage (juce::MidiMessage::channelPressureChange (1, 64), 0, false); // master channel
    EXPECT_DOUBLE_EQ (voices[0].pressureTarget, 64.0 / 127.0);
    EXPECT_DOUBLE_EQ (voices[1].pressureTarget, 64.0 / 127.0);

    p->handleMidiMessage (juce::MidiMessage::channelPressureChange (8, 10), 0, false); // outside the zone
    EXPECT_DOUBLE_EQ (voices[0].pressureTarget, 64.0 / 127.0);
}

TEST (MidiAndMpeInputShapeTheVoices, BothZonesShareTheChannels)
{
    auto p = processorWith ({{"expressionMode", 4.0f}});
    // 13 lower members, 1 upper member and the two master channels 1 and 16 use up all 16
    // channels.
    EXPECT_EQ (p->midiInput.channelExpression ().zoneLayout.getLowerZone ().numMemberChannels, 13);
    EXPECT_EQ (p->midiInput.channelExpression ().zoneLayout.getUpperZone ().numMemberChannels, 1);
}

TEST (MidiAndMpeInputShapeTheVoices, SlideModesMeasureFromTheirReference)
{
    struct Case
    {
        float slideMode;
        int reference; // sent before the note; -1 for none
        int value;
        double expected;
    };
    // "App Uni" scales the way left above the reference: (112 - 100) / (127 - 100) = 0.444. "App
    // Relative Bi" rests at 0.5, and ten steps down give about 0.292.
    const Case cases[] = {
        {1.0f, -1, 127, 1.0},                   // "Device": absolute
        {2.0f, 100, 112, 12.0 / 27.0},          // "App Uni": up from the reference
        {3.0f, 10, 0, 0.5 - 0.5 * 10.0 / 24.0}, // "App Relative Bi": down from it
        {2.0f, -1, 90, 0.0},                    // first slide after the note becomes the reference
    };
    for (const auto& c : cases)
    {
        auto p = processorWith ({{"slideMode", c.slideMode}});
        // The reference has to arrive before the note, since the note takes the last slide value
        // as its starting point. Without one, the first slide after the note gives 0 whatever its
        // value, here 90.
        if (c.reference >= 0)
            p->handleMidiMessage (juce::MidiMessage::controllerEvent (2, 74, c.reference), 0, false);
        p->handleMidiMessage (juce::MidiMessage::noteOn (2, 60, (juce::uint8)100), 0, false);
        p->handleMidiMessage (juce::MidiMessage::controllerEvent (2, 74, c.value), 0, false);
        // channelSlide counts channels from zero, so index 1 is channel 2. The channel and its
        // sounding voice must agree.
        EXPECT_NEAR (p->midiInput.channelExpression ().channelSlide[1], c.expected, 1e-12) << c.slideMode;
        EXPECT_NEAR (firstActive (*p).slideTarget, c.expected, 1e-12) << c.slideMode;
    }
}

TEST (MidiAndMpeInputShapeTheVoices, OnScreenSlideIsAbsoluteInEveryMode)
{
    auto p = processorWith ({{"slideMode", 0.0f}});
    // The last argument marks the message as coming from the on-screen keyboard; the other tests
    // here pass false.
    p->handleMidiMessage (juce::MidiMessage::noteOn (2, 60, (juce::uint8)100), 0, true);
    p->handleMidiMessage (juce::MidiMessage::controllerEvent (2, 74, 64), 0, true);
    EXPECT_DOUBLE_EQ (firstActive (*p).slideTarget, 64.0 / 127.0);
}

TEST (MidiAndMpeInputShapeTheVoices, VelocityZeroIsANoteOffAndWheelSurvivesResetAllControllers)
{
    auto p = processorWith ({});
    p->handleMidiMessage (juce::MidiMessage::noteOn (2, 60, (juce::uint8)100), 0, false);
    p->handleMidiMessage (juce::MidiMessage::controllerEvent (2, 1, 127), 0, false);
    // Controller 121 is Reset All Controllers; the wheel has to keep the 127 it got just before.
    p->handleMidiMessage (juce::MidiMessage::controllerEvent (2, 121, 0), 0, false);
    EXPECT_FLOAT_EQ (p->midiInput.controllers ().wheel, 1.0f);
    p->handleMidiMessage (juce::MidiMessage::noteOn (2, 60, (juce::uint8)0), 0, false);
    EXPECT_TRUE (p->engineBlock.voices[0].released);
}

TEST (MidiAndMpeInputShapeTheVoices, MemberChannelsForTheOnScreenKeyboard)
{
    auto p = processorWith ({});
    // The index counts up from channel 2 and is clamped at both ends: 20 gives the last member, -1
    // the first.
    EXPECT_EQ (p->getMpeMemberChannel (0), 2);
    EXPECT_EQ (p->getMpeMemberChannel (20), 16);
    EXPECT_EQ (p->getMpeMemberChannel (-1), 2);
    EXPECT_EQ (p->getActivePitchBendRange (), 48);
    setPlainValue (*p, "expressionMode", 2.0f);
    setPlainValue (*p, "mpeUpperMembers", 4.0f);
    // The upper zone counts down from channel 15, so index 1 is channel 14. With four members,
    // index 9 is clamped to channel 12.
    EXPECT_EQ (p->getMpeMemberChannel (1), 14);
    EXPECT_EQ (p->getMpeMemberChannel (9), 12);
    // Without zones each index gives channel 1, and the range is the plain pitch bend range. No
    // block is rendered in between, so these getters follow the parameters at once.
    setPlainValue (*p, "expressionMode", 0.0f);
    EXPECT_EQ (p->getMpeMemberChannel (3), 1);
    EXPECT_EQ (p->getActivePitchBendRange (), 2);
    EXPECT_EQ (p->getSlideController (), 74);
}

TEST (MidiAndMpeInputShapeTheVoices, ZoneConfigurationMessagesLastUntilAnInputParameterChanges)
{
    auto p = processorWith ({});
    // A zone is configured by a series of controller messages, which must arrive complete and in
    // order.
    for (const auto metadata : juce::MPEMessages::setLowerZone (5))
        p->handleMidiMessage (metadata.getMessage (), 0, false);
    EXPECT_EQ (p->midiInput.channelExpression ().zoneLayout.getLowerZone ().numMemberChannels, 5);

    renderBlocks (*p, 1, 512); // nothing changed: the zones stay
    EXPECT_EQ (p->midiInput.channelExpression ().zoneLayout.getLowerZone ().numMemberChannels, 5);

    // Changing one input parameter rebuilds the whole layout from the parameters, so the 5 members
    // received by MIDI go back to 15.
    setPlainValue (*p, "pitchBendRange", 12.0f);
    renderBlocks (*p, 1, 512);
    EXPECT_EQ (p->midiInput.channelExpression ().zoneLayout.getLowerZone ().numMemberChannels, 15);
    EXPECT_EQ (p->midiInput.channelExpression ().zoneLayout.getLowerZone ().masterPitchbendRange, 12);
}

TEST (MidiAndMpeInputShapeTheVoices, AllNotesOffFadesEveryPlayableVoice)
{
    auto p = processorWith ({});
    for (int k = 0; k < 3; ++k)
        p->handleMidiMessage (juce::MidiMessage::noteOn (2 + k, 60 + k, (juce::uint8)100), 0, false);
    // Channel 9 holds none of the three notes, yet all of them must fade.
    p->handleMidiMessage (juce::MidiMessage::allNotesOff (9), 0, false);
    // No sample has been rendered since the message, so the whole fade is still to come. The 512
    // samples below are enough to finish it.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (p->voiceAllocator.fadeOutRemainingOf (k), p->voiceAllocator.stealFadeLength ());
    renderBlocks (*p, 1, 512);
    EXPECT_EQ (activeVoiceCount (*p), 0);
}
