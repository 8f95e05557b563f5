// MIDI and MPE input: one handler for every message that reaches the engine,
// the per-channel expression state and the MPE zones.
#include "processor/CommonSynthProcessor.h"

#include "fm/FMSynthTraits.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
int clampChannel (int channel) noexcept
{
    return std::clamp (channel, 1, 16);
}

int channelOf (const juce::MidiMessage& message) noexcept
{
    return (message.getRawData ()[0] & 0x0F) + 1;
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

template <typename Traits>
void CommonSynthProcessor<Traits>::handleMidiMessage (const juce::MidiMessage& message, int samplePosition,
                                                      bool fromUserInterface) noexcept
{
    juce::ignoreUnused (samplePosition);
    if (message.getRawDataSize () < 1)
        return;

    auto& cfg = expressionInput;
    auto& ch = channelExpression;
    const double neutral = cfg.neutralSlide ();
    const bool generating = isArpeggiatorOrSequencerOn ();
    const int channel = channelOf (message);
    const int c = channel - 1;
    auto& voices = engineBlock.voices;

    midiControllerState.handleMidiMessage (message);

    if (cfg.isMpe ())
    {
        ch.zoneLayout.processNextMidiEvent (message);
        if (message.isController ())
            updateVoicePitchBends ();
    }

    const bool controller = message.isController ();
    const int controllerNumber = controller ? message.getControllerNumber () : -1;

    if (controllerNumber == 123 || controllerNumber == 120)
    {
        generatedNotePressure = 0.0;
        generatedNoteSlide = neutral;
        fadeOutAllVoices (voiceAllocator.stealFadeLength ());
        return;
    }

    if (message.isAftertouch ())
    {
        const int value = message.getAfterTouchValue ();
        if (generating)
        {
            generatedNotePressure = std::min (value, 127) / 127.0;
            setVoicePolyPressure (-1, channel, value);
        }
        else
        {
            setVoicePolyPressure (message.getNoteNumber (), channel, value);
        }
        return;
    }

    if (message.isChannelPressure ())
    {
        const double p = std::min (message.getChannelPressureValue (), 127) / 127.0;
        ch.channelPressure[c] = p;
        if (!generating)
        {
            applyChannelPressureToVoices (channel, p);
        }
        else
        {
            generatedNotePressure = p;
            for (auto& voice : voices)
                if (voice.active && !voice.released)
                    voice.pressureTarget = p;
        }
        return;
    }

    if (message.isPitchWheel ())
    {
        const double b = (message.getPitchWheelValue () - 8192) / 8192.0;
        ch.channelPitchBend[c] = b;
        ch.lastPitchBend = b;
        engineBlock.settings.pitchBend = b;
        updateVoicePitchBends ();
        return;
    }

    if (controllerNumber == 121)
    {
        ch.channelPitchBend[c] = 0.0;
        ch.channelPressure[c] = 0.0;
        ch.lastSlideControllerValue[c] = 0;
        ch.slideReference[c] = 0;
        ch.slideReferenceCaptured[c] = false;
        ch.slideReceived[c] = false;
        ch.channelSlide[c] = neutral;
        if (cfg.expressionMode == standardExpressionMode)
        {
            engineBlock.settings.pitchBend = 0.0;
            ch.lastPitchBend = 0.0;
        }
        resetVoiceExpressionForChannel (channel);
        generatedNotePressure = 0.0;
        generatedNoteSlide = neutral;
        if (generating)
            for (auto& voice : voices)
                if (voice.active && !voice.released && voice.channel == 16)
                {
                    voice.pressureTarget = 0.0;
                    voice.slideTarget = generatedNoteSlide;
                }
        updateVoicePitchBends ();
        return;
    }

    const bool isNoteOff = message.isNoteOff (true);
    const bool noteOnMessage = message.isNoteOn (false);
    if (isNoteOff)
        ch.slideReceived[c] = false;

    if (controller && controllerNumber == cfg.slideController)
    {
        const int v = message.getControllerValue ();
        ch.lastSlideControllerValue[c] = v;
        ch.slideReceived[c] = true;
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
        return;
    }

    if (!isNoteOff && !noteOnMessage)
        return;

    // Generated notes come back on channel 16 and sound directly.
    if (generating && channel != 16)
    {
        routeHeldNote (message, channel);
        return;
    }

    if (isNoteOff)
        noteOff (channel, message.getNoteNumber (), message.getVelocity ());
    else
        noteOn (channel, message.getNoteNumber (), message.getVelocity (), fromUserInterface);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::routeHeldNote (const juce::MidiMessage& message, int channel) noexcept
{
    if (message.isNoteOn (false))
    {
        captureSlideAtNoteOn (channel);
        generatedNoteSlide = channelExpressionValue (channelExpression.channelSlide, channel);
    }
    const int note = message.getNoteNumber ();
    const bool pressed = message.isNoteOn (false);
    bool anyHeld;
    if (BlockParameterPointers::isOn (blockParameters.arpOn))
    {
        arpeggiatorState.removeHeldNote (note);
        if (pressed)
            arpeggiatorState.addHeldNote (note, message.getVelocity ());
        anyHeld = arpeggiatorState.heldCount > 0;
    }
    else
    {
        if (pressed)
            sequencerState.heldKeys.push (note);
        else
            sequencerState.heldKeys.remove (note);
        anyHeld = sequencerState.heldKeys.count > 0;
    }
    // With no key left, the next generated notes start from neutral expression.
    if (!anyHeld)
    {
        generatedNotePressure = 0.0;
        generatedNoteSlide = expressionInput.neutralSlide ();
    }
}

template <typename Traits> void CommonSynthProcessor<Traits>::updateExpressionInputConfig () noexcept
{
    const auto& p = blockParameters;
    auto& cfg = expressionInput;
    auto& ch = channelExpression;

    const int mode = roundedClamped (p.expressionMode, mpeLowerExpressionMode, 0, 4);
    const int bendRange = roundedClamped (p.pitchBendRange, 2, 1, 96);
    const int mpeRange = roundedClamped (p.mpePitchBendRange, 48, 1, 96);
    const int lowerMembers = roundedClamped (p.mpeLowerMembers, 15, 1, 15);
    const int upperMembers = roundedClamped (p.mpeUpperMembers, 15, 1, 15);
    const int slideCc = roundedClamped (p.slideController, 74, 0, 127);
    const int slideMode = roundedClamped (p.slideMode, slideDevice, 0, 3);
    const double slideRange = std::clamp ((double)BlockParameterPointers::read (p.slideRange, 100.0f), 0.0, 100.0);
    const double tuneLock = std::clamp ((double)BlockParameterPointers::read (p.tuneLock, 0.0f), 0.0, 100.0);

    engineBlock.settings.centredSlide = slideMode == slideAppRelativeBi;

    if (cfg.applied && mode == cfg.expressionMode && bendRange == cfg.pitchBendRange &&
        mpeRange == cfg.mpePitchBendRange && lowerMembers == cfg.mpeLowerMembers &&
        upperMembers == cfg.mpeUpperMembers && slideCc == cfg.slideController && slideMode == cfg.slideMode &&
        std::abs (slideRange - cfg.slideRange) < 0.0001 && std::abs (tuneLock - cfg.tuneLock) < 0.0001)
        return;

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
        for (auto& voice : engineBlock.voices)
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
        const int lower = std::min (lowerMembers, 13);
        const int upper = std::min (upperMembers, 14 - lower);
        ch.zoneLayout.setLowerZone (lower, mpeRange, bendRange);
        ch.zoneLayout.setUpperZone (std::max (upper, 1), mpeRange, bendRange);
    }

    if (tuneLockChanged)
    {
        for (auto& voice : engineBlock.voices)
            if (voice.active)
                voice.bendUnlocked = tuneLock <= 0.0;
        updateVoicePitchBends ();
    }
    else if (slideRangeChanged || slideModeChanged)
    {
        updateVoicePitchBends ();
    }
}

template <typename Traits> int CommonSynthProcessor<Traits>::getSlideController () const
{
    return roundedClamped (getRawParameterValue ("slideController"), 74, 0, 127);
}

template <typename Traits> int CommonSynthProcessor<Traits>::getActivePitchBendRange () const
{
    const auto* modeValue = getRawParameterValue ("expressionMode");
    const int mode = modeValue != nullptr ? (int)std::lround (modeValue->load ()) : standardExpressionMode;
    const bool mpe = mode == mpeLowerExpressionMode || mode == mpeUpperExpressionMode || mode == mpeBothExpressionMode;
    const auto* range = getRawParameterValue (mpe ? "mpePitchBendRange" : "pitchBendRange");
    if (range == nullptr)
        return 2;
    return std::max (1, (int)std::lround (range->load ()));
}

template <typename Traits> int CommonSynthProcessor<Traits>::getMpeMemberChannel (int index) const
{
    const auto* modeValue = getRawParameterValue ("expressionMode");
    if (modeValue == nullptr)
        return 1;
    const int mode = (int)std::lround (modeValue->load ());
    if (mode == mpeLowerExpressionMode || mode == mpeBothExpressionMode)
    {
        const int members = roundedClamped (getRawParameterValue ("mpeLowerMembers"), 15, 1, 15);
        return index < 0 ? 2 : 2 + std::min (index, members - 1);
    }
    if (mode == mpeUpperExpressionMode)
    {
        const int members = roundedClamped (getRawParameterValue ("mpeUpperMembers"), 15, 1, 15);
        return index < 0 ? 15 : 15 - std::min (index, members - 1);
    }
    return 1;
}

template <typename Traits> juce::MPEZone CommonSynthProcessor<Traits>::mpeZoneForChannel (int c) const noexcept
{
    const int mode = expressionInput.expressionMode;
    const auto& layout = channelExpression.zoneLayout;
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
    return juce::MPEZone (juce::MPEZone::Type::lower, 0, 48, 2);
}

template <typename Traits>
double CommonSynthProcessor<Traits>::channelExpressionValue (const double (&values)[16], int channel) const noexcept
{
    const int c = clampChannel (channel);
    switch (expressionInput.expressionMode)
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

template <typename Traits> double CommonSynthProcessor<Traits>::slideValueForChannel (int channel) const noexcept
{
    const int c = clampChannel (channel) - 1;
    const auto& ch = channelExpression;
    const double cur = ch.lastSlideControllerValue[c];
    const double ref = ch.slideReference[c];
    const double up = std::clamp ((cur - ref) / std::max (127.0 - ref, 24.0), 0.0, 1.0);
    switch (expressionInput.slideMode)
    {
    case slideDevice:
        return cur / 127.0;
    case slideAppUni:
        return ch.slideReferenceCaptured[c] ? up : 0.0;
    case slideAppRelativeBi:
        if (!ch.slideReferenceCaptured[c])
            return 0.5;
        return 0.5 + 0.5 * up - 0.5 * std::clamp ((ref - cur) / std::max (ref, 24.0), 0.0, 1.0);
    default:
        return 0.0;
    }
}

template <typename Traits> void CommonSynthProcessor<Traits>::captureSlideAtNoteOn (int channel) noexcept
{
    const int mode = expressionInput.slideMode;
    if (mode != slideAppUni && mode != slideAppRelativeBi)
        return;
    const int c = clampChannel (channel);
    auto& ch = channelExpression;
    ch.slideReference[c - 1] = ch.lastSlideControllerValue[c - 1];
    ch.slideReferenceCaptured[c - 1] = ch.slideReceived[c - 1];
    ch.slideReceived[c - 1] = false;
    ch.channelSlide[c - 1] = expressionInput.neutralSlide ();
    resetVoiceSlideForChannel (c);
}

template <typename Traits> double CommonSynthProcessor<Traits>::voicePitchBendSemitones (FMVoice& voice) noexcept
{
    const auto& cfg = expressionInput;
    const auto& ch = channelExpression;
    const int c = voice.channel;
    const auto zone = mpeZoneForChannel (c);

    if (zone.isActive () && zone.isUsingChannelAsMemberChannel (c))
    {
        const double master = zone.masterPitchbendRange * ch.channelPitchBend[zone.getMasterChannel () - 1];
        const double x = zone.perNotePitchbendRange * ch.channelPitchBend[c - 1];
        const double t = cfg.tuneLock;
        if (t > 0.0 && t >= 100.0)
        {
            voice.bendUnlocked = false;
            return master;
        }
        // Below the threshold the note keeps its played pitch, so a finger
        // resting on the key does not detune it.
        if (t > 0.0 && t < 100.0 && !voice.bendUnlocked && std::abs (x) < t / 100.0)
            return master;
        voice.bendUnlocked = true;
        const double whole = roundHalfAway (x);
        return master + whole + (x - whole) * cfg.slideRange / 100.0;
    }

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

template <typename Traits> void CommonSynthProcessor<Traits>::updateVoicePitchBends () noexcept
{
    for (auto& voice : engineBlock.voices)
        if (voice.active)
            voice.noteBendTarget = voicePitchBendSemitones (voice);
}

namespace
{
// Calls apply on every sounding voice that a message on channel c reaches.
template <typename Processor, typename Apply>
void forVoicesOfChannel (Processor& processor, int channel, Apply&& apply) noexcept
{
    const int c = clampChannel (channel);
    const auto& cfg = processor.expressionInput;
    const auto& layout = processor.channelExpression.zoneLayout;
    for (auto& voice : processor.engineBlock.voices)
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
                if (!zone.isActive () || (zone.isLowerZone () ? !lowerOn : !upperOn))
                    continue;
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
} // namespace

template <typename Traits>
void CommonSynthProcessor<Traits>::applyChannelPressureToVoices (int channel, double pressure) noexcept
{
    forVoicesOfChannel (*this, channel, [pressure] (FMVoice& v) { v.pressureTarget = pressure; });
}

template <typename Traits> void CommonSynthProcessor<Traits>::applySlideToVoices (int channel, double slide) noexcept
{
    forVoicesOfChannel (*this, channel, [slide] (FMVoice& v) { v.slideTarget = slide; });
}

template <typename Traits> void CommonSynthProcessor<Traits>::resetVoiceExpressionForChannel (int channel) noexcept
{
    const double neutral = expressionInput.neutralSlide ();
    forVoicesOfChannel (*this, channel,
                        [neutral] (FMVoice& v)
                        {
                            v.pressureTarget = 0.0;
                            v.slideTarget = neutral;
                        });
}

template <typename Traits> void CommonSynthProcessor<Traits>::resetVoiceSlideForChannel (int channel) noexcept
{
    const double neutral = expressionInput.neutralSlide ();
    forVoicesOfChannel (*this, channel, [neutral] (FMVoice& v) { v.slideTarget = neutral; });
}

template <typename Traits>
double CommonSynthProcessor<Traits>::setVoicePolyPressure (int note, int channel, int value) noexcept
{
    const double p = std::clamp (value, 0, 127) / 127.0;
    for (auto& voice : engineBlock.voices)
        if (voice.active && !voice.released && (note < 0 || (voice.note == note && voice.channel == channel)))
            voice.pressureTarget = p;
    return p;
}

using FMCommon = CommonSynthProcessor<FMSynthTraits>;
template void FMCommon::handleMidiMessage (const juce::MidiMessage&, int, bool) noexcept;
template void FMCommon::routeHeldNote (const juce::MidiMessage&, int) noexcept;
template void FMCommon::updateExpressionInputConfig () noexcept;
template int FMCommon::getSlideController () const;
template int FMCommon::getActivePitchBendRange () const;
template int FMCommon::getMpeMemberChannel (int) const;
template juce::MPEZone FMCommon::mpeZoneForChannel (int) const noexcept;
template double FMCommon::channelExpressionValue (const double (&)[16], int) const noexcept;
template double FMCommon::slideValueForChannel (int) const noexcept;
template void FMCommon::captureSlideAtNoteOn (int) noexcept;
template double FMCommon::voicePitchBendSemitones (FMVoice&) noexcept;
template void FMCommon::updateVoicePitchBends () noexcept;
template void FMCommon::applyChannelPressureToVoices (int, double) noexcept;
template void FMCommon::applySlideToVoices (int, double) noexcept;
template void FMCommon::resetVoiceExpressionForChannel (int) noexcept;
template void FMCommon::resetVoiceSlideForChannel (int) noexcept;
template double FMCommon::setVoicePolyPressure (int, int, int) noexcept;
} // namespace kelvo
