#pragma once

#include "engine/EngineSettings.h"
#include "fm/FMVoice.h"
#include "processor/BlockParameterPointers.h"
#include "processor/ChannelExpressionState.h"
#include "processor/EngineBlock.h"
#include "processor/MidiControllerState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace kelvo
{
// The MIDI and MPE input (audio thread): controllers, per-channel bend,
// pressure and slide, the MPE zones, and what the sounding voices take from
// them. It turns each message into expression and tells the caller which note
// event, if any, the message carries; voices start and stop elsewhere.
class MidiInputHandler
{
public:
    using Voices = std::array<FMVoice, numEngineVoices>;

    // What a message asks of the voices beyond its expression.
    enum class NoteEvent
    {
        none,
        allNotesOff, // controller 120 or 123: every playable voice fades out
        noteOn,
        noteOff,
        generatorKey, // a key for the running arpeggiator or sequencer
    };

    // Binds the voices and the engine record (bend, slide centring) it writes.
    MidiInputHandler (Voices& boundVoices, EngineSettings& boundSettings) noexcept
        : voices (boundVoices), settings (boundSettings)
    {
    }

    // One message; generating: the arpeggiator or the sequencer runs.
    NoteEvent handle (const juce::MidiMessage& message, bool fromUserInterface, bool generating) noexcept;
    static int channelOf (const juce::MidiMessage& message) noexcept { return (message.getRawData ()[0] & 0x0F) + 1; }

    // The input parameters into the handler's copy and the MPE zones.
    void updateConfig (const BlockParameterPointers& parameters) noexcept;

    // A played key's slide starts from neutral in the relative slide modes.
    void captureSlideAtNoteOn (int channel) noexcept;
    // The expression a newly started voice sounds with, and the one a voice
    // retargeted in Legato glides to.
    void applyNoteStart (FMVoice& voice, bool generating) noexcept;
    void applyLegatoRetarget (FMVoice& voice) noexcept;

    // The expression the generators' notes take: from the key just pressed, or
    // neutral (no key held, a reset).
    void takeGeneratorKeyExpression (int channel) noexcept;
    void resetGeneratedExpression () noexcept;

    // The wheel and expression followers, one step per sample.
    void smoothControllers (int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            controllerState.smooth ();
    }

    const MidiControllerState& controllers () const noexcept { return controllerState; }
    const ChannelExpressionState& channelExpression () const noexcept { return expression; }
    const ExpressionInputConfig& config () const noexcept { return cfg; }
    double generatedPressure () const noexcept { return generatedNotePressure; }
    double generatedSlide () const noexcept { return generatedNoteSlide; }

private:
    juce::MPEZone mpeZoneForChannel (int channel) const noexcept;
    double channelExpressionValue (const double (&values)[16], int channel) const noexcept;
    double slideValueForChannel (int channel) const noexcept;
    double voicePitchBendSemitones (FMVoice& voice) noexcept;
    void updateVoicePitchBends () noexcept;
    // Calls apply on every sounding voice that a message on the channel reaches.
    template <typename Apply> void forVoicesOfChannel (int channel, Apply&& apply) noexcept;
    void applyChannelPressureToVoices (int channel, double pressure) noexcept;
    void applySlideToVoices (int channel, double slide) noexcept;
    void resetVoiceExpressionForChannel (int channel) noexcept;
    void resetVoiceSlideForChannel (int channel) noexcept;
    void setVoicePolyPressure (int note, int channel, int value) noexcept;

    Voices& voices;
    EngineSettings& settings;

    MidiControllerState controllerState;
    ChannelExpressionState expression;
    ExpressionInputConfig cfg;
    double generatedNotePressure = 0.0;
    double generatedNoteSlide = 0.0;
};
} // namespace kelvo
