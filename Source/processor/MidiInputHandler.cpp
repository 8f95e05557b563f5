/*
 * Turns MIDI messages into per-channel bend, pressure and slide, passes these to the sounding
 * voices as targets, and tells the caller which note action remains. updateConfig copies the block
 * parameters into the configuration and rebuilds the MPE zones, and both decide which voices a
 * channel reaches and how its values combine. New and legato notes read the stored channel state,
 * so expression sent ahead of a note still counts. While a generator runs, separate pressure and
 * slide values carry the expression of the played keys over to the generated notes, which are
 * recognised by channel 16.
 */
#include "processor/MidiInputHandler.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
// Channels count from 1 while the state arrays count from 0; the clamp keeps channel - 1 within 0
// to 15.
int clampChannel (int channel) noexcept
{
    return std::clamp (channel, 1, 16);
}

int roundedClamped (const std::atomic<float>* p, int fallback, int lo, int hi) noexcept
{
    if (p == nullptr)
        return std::clamp (fallback, lo, hi);
    return std::clamp ((int)std::lround (p->load (std::memory_order_relaxed)), lo, hi);
}

// Rounding half away from zero, as the per-note bend's whole semitones do.
double roundHalfAway (double x) noexcept
{
    return (double)std::lround (x);
}
} // namespace

// The order of the checks matters. The fixed controllers 120, 121 and 123 are tested before the
// configurable slide controller, so they keep their meaning even if the slide is assigned to one
// of them. Note messages come last, after the state they depend on.
MidiInputHandler::NoteEvent MidiInputHandler::handle (const juce::MidiMessage& message, bool fromUserInterface,
                                                      bool generating) noexcept
{
    if (message.getRawDataSize () < 1)
        return NoteEvent::none;

    auto& ch = expression;
    const double neutral = cfg.neutralSlide ();
    const int channel = channelOf (message);
    const int c = channel - 1;

    controllerState.handleMidiMessage (message);

    if (cfg.isMpe ())
    {
        ch.zoneLayout.processNextMidiEvent (message);
        // MPE configuration and bend-range messages arrive as controllers and may have just
        // changed a zone, so the bends are worked out again from the new layout.
        if (message.isController ())
            updateVoicePitchBends ();
    }

    const bool controller = message.isController ();
    const int controllerNumber = controller ? message.getControllerNumber () : -1;

    // All notes off (123) and all sound off (120) are treated alike.
    if (controllerNumber == 123 || controllerNumber == 120)
    {
        generatedNotePressure = 0.0;
        generatedNoteSlide = neutral;
        return NoteEvent::allNotesOff;
    }

    if (message.isAftertouch ())
    {
        const int value = message.getAfterTouchValue ();
        if (generating)
        {
            generatedNotePressure = std::min (value, 127) / 127.0;
            // Generated notes need not match the number of the key being pressed, so -1 addresses
            // all held voices.
            setVoicePolyPressure (-1, channel, value);
        }
        else
        {
            setVoicePolyPressure (message.getNoteNumber (), channel, value);
        }
        return NoteEvent::none;
    }

    if (message.isChannelPressure ())
    {
        const double p = std::min (message.getChannelPressureValue (), 127) / 127.0;
        // Stored whether or not a generator runs, because notes that start later read it from
        // here.
        ch.channelPressure[c] = p;
        if (!generating)
        {
            applyChannelPressureToVoices (channel, p);
        }
        else
        {
            generatedNotePressure = p;
            // The key's channel is not that of the generated notes, so its pressure goes to all
            // held voices instead of being matched by channel.
            for (auto& voice : voices)
                if (voice.active && !voice.released)
                    voice.pressureTarget = p;
        }
        return NoteEvent::none;
    }

    if (message.isPitchWheel ())
    {
        // The 14-bit wheel value is centred on 8192: 0 gives -1, 8192 gives 0 and 16383 gives just
        // under 1.
        const double b = (message.getPitchWheelValue () - 8192) / 8192.0;
        ch.channelPitchBend[c] = b;
        // In standard mode all voices follow this one value, so the channel that moved its wheel
        // last decides.
        ch.lastPitchBend = b;
        settings.pitchBend = b;
        updateVoicePitchBends ();
        return NoteEvent::none;
    }

    if (controllerNumber == 121)
    {
        // Reset all controllers: the channel's stored state goes first, since the bend update at
        // the end of this branch reads it.
        ch.channelPitchBend[c] = 0.0;
        ch.channelPressure[c] = 0.0;
        ch.lastSlideControllerValue[c] = 0;
        ch.slideReference[c] = 0;
        ch.slideReferenceCaptured[c] = false;
        ch.slideReceived[c] = false;
        ch.channelSlide[c] = neutral;
        // In the other modes the last bend may have come from another channel, which this reset
        // does not concern.
        if (cfg.expressionMode == standardExpressionMode)
        {
            settings.pitchBend = 0.0;
            ch.lastPitchBend = 0.0;
        }
        resetVoiceExpressionForChannel (channel);
        generatedNotePressure = 0.0;
        generatedNoteSlide = neutral;
        // In the multi-channel and MPE modes a reset on the key's channel may not reach the
        // generated voices on 16, so they are reset explicitly.
        if (generating)
            for (auto& voice : voices)
                if (voice.active && !voice.released && voice.channel == 16)
                {
                    voice.pressureTarget = 0.0;
                    voice.slideTarget = generatedNoteSlide;
                }
        updateVoicePitchBends ();
        return NoteEvent::none;
    }

    // A note-on with velocity 0 counts as a note-off and not as a note-on, so at most one of the
    // two flags is set.
    const bool isNoteOff = message.isNoteOff (true);
    const bool noteOnMessage = message.isNoteOn (false);
    // Slide movement from the note that ends must not serve as the next note's reference; only a
    // value sent after this point can.
    if (isNoteOff)
        ch.slideReceived[c] = false;

    if (controller && controllerNumber == cfg.slideController)
    {
        const int v = message.getControllerValue ();
        ch.lastSlideControllerValue[c] = v;
        ch.slideReceived[c] = true;
        // If no slide came ahead of the note, its first slide message becomes the reference. The
        // note therefore starts at neutral wherever the finger lands.
        if (!ch.slideReferenceCaptured[c] && (cfg.slideMode == slideAppUni || cfg.slideMode == slideAppRelativeBi))
        {
            ch.slideReference[c] = v;
            ch.slideReferenceCaptured[c] = true;
        }
        // The on-screen keyboard sends its slide as an absolute position.
        const double s = fromUserInterface ? v / 127.0 : slideValueForChannel (channel);
        ch.channelSlide[c] = s;
        applySlideToVoices (channel, s);
        if (generating)
        {
            generatedNoteSlide = s;
            for (auto& voice : voices)
                if (voice.active && !voice.released && voice.channel == 16)
                    voice.slideTarget = s;
        }
        return NoteEvent::none;
    }

    if (!isNoteOff && !noteOnMessage)
        return NoteEvent::none;

    // Generated notes come back on channel 16 and sound directly.
    if (generating && channel != 16)
        return NoteEvent::generatorKey;

    return isNoteOff ? NoteEvent::noteOff : NoteEvent::noteOn;
}

// The capture has to come first: in the two relative slide modes it returns the channel to
// neutral, and that neutral value is what the generated notes then take. In device mode the
// capture does nothing and the current slide is used.
void MidiInputHandler::takeGeneratorKeyExpression (int channel) noexcept
{
    captureSlideAtNoteOn (channel);
    generatedNoteSlide = channelExpressionValue (expression.channelSlide, channel);
}

void MidiInputHandler::resetGeneratedExpression () noexcept
{
    generatedNotePressure = 0.0;
    generatedNoteSlide = cfg.neutralSlide ();
}

// Sets the current values together with their targets, so a new note starts right at its
// expression instead of gliding from what the voice held before.
void MidiInputHandler::applyNoteStart (FMVoice& voice, bool generating) noexcept
{
    // Generated notes take the expression of the keys that drive the generator.
    if (!generating)
    {
        voice.pressure = voice.pressureTarget = channelExpressionValue (expression.channelPressure, voice.channel);
        voice.slide = voice.slideTarget = channelExpressionValue (expression.channelSlide, voice.channel);
    }
    else
    {
        voice.pressure = voice.pressureTarget = generatedNotePressure;
        voice.slide = voice.slideTarget = generatedNoteSlide;
    }

    // Must precede the bend calculation, which reads this flag and may change it. With a positive
    // tune lock the note starts locked.
    voice.bendUnlocked = cfg.tuneLock <= 0.0;
    voice.noteBend = voice.noteBendTarget = voicePitchBendSemitones (voice);
}

// Moves only the targets: the voice is already sounding, and jumping its current values would be
// heard as a step. A positive tune lock takes hold again for the new note.
void MidiInputHandler::applyLegatoRetarget (FMVoice& voice) noexcept
{
    voice.pressureTarget = channelExpressionValue (expression.channelPressure, voice.channel);
    voice.slideTarget = channelExpressionValue (expression.channelSlide, voice.channel);
    voice.bendUnlocked = cfg.tuneLock <= 0.0;
    voice.noteBendTarget = voicePitchBendSemitones (voice);
}

void MidiInputHandler::updateConfig (const BlockParameterPointers& p) noexcept
{
    auto& ch = expression;

    const int mode = roundedClamped (p.expressionMode, mpeLowerExpressionMode, 0, 4);
    const int bendRange = roundedClamped (p.pitchBendRange, 2, 1, 96);
    const int mpeRange = roundedClamped (p.mpePitchBendRange, 48, 1, 96);
    const int lowerMembers = roundedClamped (p.mpeLowerMembers, 15, 1, 15);
    const int upperMembers = roundedClamped (p.mpeUpperMembers, 15, 1, 15);
    const int slideCc = roundedClamped (p.slideController, 74, 0, 127);
    const int slideMode = roundedClamped (p.slideMode, slideDevice, 0, 3);
    const double slideRange = std::clamp ((double)BlockParameterPointers::read (p.slideRange, 100.0f), 0.0, 100.0);
    const double tuneLock = std::clamp ((double)BlockParameterPointers::read (p.tuneLock, 0.0f), 0.0, 100.0);

    // Written before the early return, so it is refreshed on each call.
    settings.centredSlide = slideMode == slideAppRelativeBi;

    // Unchanged settings end here, which keeps held slide references and zone changes intact. The
    // applied flag forces the first call through, so the zones get built even when the parameters
    // equal the stored defaults.
    if (cfg.applied && mode == cfg.expressionMode && bendRange == cfg.pitchBendRange &&
        mpeRange == cfg.mpePitchBendRange && lowerMembers == cfg.mpeLowerMembers &&
        upperMembers == cfg.mpeUpperMembers && slideCc == cfg.slideController && slideMode == cfg.slideMode &&
        std::abs (slideRange - cfg.slideRange) < 0.0001 && std::abs (tuneLock - cfg.tuneLock) < 0.0001)
        return;

    // These comparisons need the old configuration, so they come before it is overwritten.
    const bool slideModeChanged = slideMode != cfg.slideMode;
    const bool slideRangeChanged = std::abs (slideRange - cfg.slideRange) >= 0.0001;
    const bool tuneLockChanged = std::abs (tuneLock - cfg.tuneLock) >= 0.0001;

    cfg.expressionMode = mode;
    cfg.pitchBendRange = bendRange;
    cfg.mpePitchBendRange = mpeRange;
    cfg.mpeLowerMembers = lowerMembers;
    cfg.mpeUpperMembers = upperMembers;
    cfg.slideController = slideCc;
    cfg.slideMode = slideMode;
    cfg.slideRange = slideRange;
    cfg.tuneLock = tuneLock;
    cfg.applied = true;

    if (slideModeChanged)
    {
        for (int i = 0; i < 16; ++i)
        {
            // References belong to the old mode and are dropped. Device mode resumes from the last
            // controller value, so a stored 127 gives 1.0, while the relative modes start from
            // their neutral position.
            ch.slideReferenceCaptured[i] = false;
            switch (slideMode)
            {
            case slideDevice:
                ch.channelSlide[i] = ch.lastSlideControllerValue[i] / 127.0;
                break;
            case slideAppRelativeBi:
                ch.channelSlide[i] = 0.5;
                break;
            default:
                ch.channelSlide[i] = 0.0;
                break;
            }
        }
        for (auto& voice : voices)
            if (voice.active)
                voice.slideTarget = channelExpressionValue (ch.channelSlide, voice.channel);
    }

    // Zone changes from MPE configuration messages last only until here.
    ch.zoneLayout.clearAllZones ();
    if (mode == mpeLowerExpressionMode)
    {
        ch.zoneLayout.setLowerZone (lowerMembers, mpeRange, bendRange);
    }
    else if (mode == mpeUpperExpressionMode)
    {
        ch.zoneLayout.setUpperZone (upperMembers, mpeRange, bendRange);
    }
    else if (mode == mpeBothExpressionMode)
    {
        // Two masters leave 14 of the 16 channels for members. The lower zone is served first but
        // capped at 13, so the upper keeps at least one: 15 and 15 become 13 and 1, while 7 and 15
        // become 7 and 7.
        const int lower = std::min (lowerMembers, 13);
        const int upper = std::min (upperMembers, 14 - lower);
        ch.zoneLayout.setLowerZone (lower, mpeRange, bendRange);
        ch.zoneLayout.setUpperZone (std::max (upper, 1), mpeRange, bendRange);
    }

    if (tuneLockChanged)
    {
        // The lock state is set anew before the bends are recalculated. With a positive lock,
        // sounding notes are held again until their own bend reaches the new threshold.
        for (auto& voice : voices)
            if (voice.active)
                voice.bendUnlocked = tuneLock <= 0.0;
        updateVoicePitchBends ();
    }
    else if (slideRangeChanged || slideModeChanged)
    {
        updateVoicePitchBends ();
    }
}

juce::MPEZone MidiInputHandler::mpeZoneForChannel (int c) const noexcept
{
    const int mode = cfg.expressionMode;
    const auto& layout = expression.zoneLayout;
    if (mode == mpeLowerExpressionMode || mode == mpeBothExpressionMode)
    {
        const auto lower = layout.getLowerZone ();
        if (lower.isActive () && lower.isUsing (c))
            return lower;
    }
    if (mode == mpeUpperExpressionMode || mode == mpeBothExpressionMode)
    {
        const auto upper = layout.getUpperZone ();
        if (upper.isActive () && upper.isUsing (c))
            return upper;
    }
    // A zone without members is inactive, so callers must check isActive before they use its
    // ranges or master channel.
    return juce::MPEZone (juce::MPEZone::Type::lower, 0, 48, 2);
}

// Combines the stored values as the mode requires: standard takes the highest of all sixteen
// channels, multi-channel takes the note's own, and an MPE member takes the larger of its own and
// its master's. With 0.3 on the master and 0.6 on the member the result is 0.6. A master channel,
// or one outside the zones, uses its own value.
double MidiInputHandler::channelExpressionValue (const double (&values)[16], int channel) const noexcept
{
    const int c = clampChannel (channel);
    switch (cfg.expressionMode)
    {
    case standardExpressionMode:
        return *std::max_element (values, values + 16);
    case multiExpressionMode:
        return values[c - 1];
    default:
    {
        const auto zone = mpeZoneForChannel (c);
        if (zone.isActive () && zone.isUsingChannelAsMemberChannel (c))
            return std::max (values[zone.getMasterChannel () - 1], values[c - 1]);
        return values[c - 1];
    }
    }
}

double MidiInputHandler::slideValueForChannel (int channel) const noexcept
{
    const int c = clampChannel (channel) - 1;
    const auto& ch = expression;
    const double cur = ch.lastSlideControllerValue[c];
    const double ref = ch.slideReference[c];
    // Travel above the reference, scaled to the room left up to 127: from 40, a value of 80 gives
    // 40 / 87, about 0.46. The minimum divisor of 24 tames references near the top: from 120, the
    // full 127 gives only 7 / 24, about 0.29.
    const double up = std::clamp ((cur - ref) / std::max (127.0 - ref, 24.0), 0.0, 1.0);
    switch (cfg.slideMode)
    {
    case slideDevice:
        return cur / 127.0;
    case slideAppUni:
        return ch.slideReferenceCaptured[c] ? up : 0.0;
    case slideAppRelativeBi:
        if (!ch.slideReferenceCaptured[c])
            return 0.5;
        // At most one of the two parts is above zero, so the result moves up or down from 0.5.
        // With reference 64, a value of 32 gives 0.5 - 0.5 * 0.5 = 0.25, and 0 gives 0.
        return 0.5 + 0.5 * up - 0.5 * std::clamp ((ref - cur) / std::max (ref, 24.0), 0.0, 1.0);
    default:
        return 0.0;
    }
}

// Makes the channel's present slide position the zero point of a new note in the two relative
// modes; the other modes work with absolute positions and return at once.
void MidiInputHandler::captureSlideAtNoteOn (int channel) noexcept
{
    const int mode = cfg.slideMode;
    if (mode != slideAppUni && mode != slideAppRelativeBi)
        return;
    const int c = clampChannel (channel);
    auto& ch = expression;
    ch.slideReference[c - 1] = ch.lastSlideControllerValue[c - 1];
    // The reference is final only if a slide value arrived since the channel's last note-off or
    // capture. Otherwise the old position is stale, and handle takes the first slide message
    // instead. The flag is cleared only after it is read.
    ch.slideReferenceCaptured[c - 1] = ch.slideReceived[c - 1];
    ch.slideReceived[c - 1] = false;
    ch.channelSlide[c - 1] = cfg.neutralSlide ();
    resetVoiceSlideForChannel (c);
}

// Returns the voice's bend in semitones and, as a side effect, updates its tune lock flag. Zone
// members add the master's bend to their own; the lock and the slide range act on the note's own
// part only, so the master wheel works even on a locked note.
double MidiInputHandler::voicePitchBendSemitones (FMVoice& voice) noexcept
{
    const auto& ch = expression;
    const int c = voice.channel;
    const auto zone = mpeZoneForChannel (c);

    if (zone.isActive () && zone.isUsingChannelAsMemberChannel (c))
    {
        const double master = zone.masterPitchbendRange * ch.channelPitchBend[zone.getMasterChannel () - 1];
        const double x = zone.perNotePitchbendRange * ch.channelPitchBend[c - 1];
        const double t = cfg.tuneLock;
        // A lock of 100 holds the note for good, however far its own bend goes.
        if (t > 0.0 && t >= 100.0)
        {
            voice.bendUnlocked = false;
            return master;
        }
        // Below the threshold the note keeps its played pitch, so a finger
        // resting on the key does not detune it.
        if (t > 0.0 && t < 100.0 && !voice.bendUnlocked && std::abs (x) < t / 100.0)
            return master;
        // Once the threshold is reached the note stays unlocked, so bending back towards the
        // centre stays smooth. A lock of 30 lets go at 0.3 semitones.
        voice.bendUnlocked = true;
        const double whole = roundHalfAway (x);
        // The slide range scales only the distance from the nearest semitone. At 50, a bend of 2.4
        // gives 2 + 0.4 * 0.5 = 2.2; at 0 it snaps to 2, and at 100 it passes unchanged.
        return master + whole + (x - whole) * cfg.slideRange / 100.0;
    }

    // Voices that are not on a member channel are not subject to the tune lock.
    voice.bendUnlocked = true;
    const int cc = clampChannel (c);
    switch (cfg.expressionMode)
    {
    case standardExpressionMode:
        return cfg.pitchBendRange * ch.lastPitchBend;
    case multiExpressionMode:
        return cfg.pitchBendRange * ch.channelPitchBend[cc - 1];
    default:
        if (zone.isActive () && zone.getMasterChannel () == cc)
            return zone.masterPitchbendRange * ch.channelPitchBend[cc - 1];
        return cfg.pitchBendRange * ch.channelPitchBend[cc - 1];
    }
}

// Released voices are included, so a note's tail still follows the wheel, unlike pressure and
// slide, which reach held voices only.
void MidiInputHandler::updateVoicePitchBends () noexcept
{
    for (auto& voice : voices)
        if (voice.active)
            voice.noteBendTarget = voicePitchBendSemitones (voice);
}

// Calls apply once for each held voice that a message on this channel concerns: all of them in
// standard mode, those on the same channel in multi-channel mode, and by zone in the MPE modes.
template <typename Apply> void MidiInputHandler::forVoicesOfChannel (int channel, Apply&& apply) noexcept
{
    const int c = clampChannel (channel);
    const auto& layout = expression.zoneLayout;
    for (auto& voice : voices)
    {
        if (!voice.active || voice.released)
            continue;
        bool reached = false;
        if (cfg.expressionMode == standardExpressionMode)
        {
            reached = true;
        }
        else if (cfg.expressionMode == multiExpressionMode)
        {
            reached = voice.channel == c;
        }
        else
        {
            const bool lowerOn =
                cfg.expressionMode == mpeLowerExpressionMode || cfg.expressionMode == mpeBothExpressionMode;
            const bool upperOn =
                cfg.expressionMode == mpeUpperExpressionMode || cfg.expressionMode == mpeBothExpressionMode;
            for (const auto& zone : {layout.getLowerZone (), layout.getUpperZone ()})
            {
                // MPE configuration messages can switch on a zone that the chosen mode does not
                // use, so the mode is checked as well.
                if (!zone.isActive () || (zone.isLowerZone () ? !lowerOn : !upperOn))
                    continue;
                // A master channel reaches each voice in its zone, while a member reaches only
                // voices on its own channel.
                if (c == zone.getMasterChannel ())
                    reached = reached || zone.isUsing (voice.channel);
                else if (zone.isUsingChannelAsMemberChannel (c))
                    reached = reached || voice.channel == c;
            }
        }
        if (reached)
            apply (voice);
    }
}

void MidiInputHandler::applyChannelPressureToVoices (int channel, double pressure) noexcept
{
    forVoicesOfChannel (channel, [pressure] (FMVoice& v) { v.pressureTarget = pressure; });
}

void MidiInputHandler::applySlideToVoices (int channel, double slide) noexcept
{
    forVoicesOfChannel (channel, [slide] (FMVoice& v) { v.slideTarget = slide; });
}

void MidiInputHandler::resetVoiceExpressionForChannel (int channel) noexcept
{
    const double neutral = cfg.neutralSlide ();
    forVoicesOfChannel (channel,
                        [neutral] (FMVoice& v)
                        {
                            v.pressureTarget = 0.0;
                            v.slideTarget = neutral;
                        });
}

void MidiInputHandler::resetVoiceSlideForChannel (int channel) noexcept
{
    const double neutral = cfg.neutralSlide ();
    forVoicesOfChannel (channel, [neutral] (FMVoice& v) { v.slideTarget = neutral; });
}

// Sets the pressure of the held voice with this note and channel. A negative note matches all held
// voices and ignores the channel, as needed for generated notes.
void MidiInputHandler::setVoicePolyPressure (int note, int channel, int value) noexcept
{
    const double p = std::clamp (value, 0, 127) / 127.0;
    for (auto& voice : voices)
        if (voice.active && !voice.released && (note < 0 || (voice.note == note && voice.channel == channel)))
            voice.pressureTarget = p;
}
} // namespace kelvo
