// MIDI and MPE input: every message that reaches the engine goes through the
// input handler, which reports the note event the processor then plays.
#include "processor/CommonSynthProcessor.h"

#include "fm/FMSynthTraits.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
// Reads a parameter as a whole number, rounding instead of truncating, so 73.6 becomes 74. A
// missing parameter gives the fallback, which is held to the same range.
int roundedClamped (const std::atomic<float>* p, int fallback, int lo, int hi) noexcept
{
    if (p == nullptr)
        return std::clamp (fallback, lo, hi);
    return std::clamp ((int)std::lround (p->load (std::memory_order_relaxed)), lo, hi);
}
} // namespace

template <typename Traits>
void CommonSynthProcessor<Traits>::handleMidiMessage (const juce::MidiMessage& message, int samplePosition,
                                                      bool fromUserInterface) noexcept
{
    juce::ignoreUnused (samplePosition);
    using NoteEvent = MidiInputHandler::NoteEvent;
    // Bend, pressure, slide and controller state are already updated when handle returns, so
    // messages that carry only expression end in none. With a generator running, a key on any
    // channel but 16 comes back as generatorKey and is listed as held instead of sounding.
    switch (midiInput.handle (message, fromUserInterface, isArpeggiatorOrSequencerOn ()))
    {
    case NoteEvent::allNotesOff:
        fadeOutAllVoices (voiceAllocator.stealFadeLength ());
        break;
    case NoteEvent::generatorKey:
        routeHeldNote (message, MidiInputHandler::channelOf (message));
        break;
    case NoteEvent::noteOff:
        noteOff (MidiInputHandler::channelOf (message), message.getNoteNumber (), message.getVelocity ());
        break;
    case NoteEvent::noteOn:
        noteOn (MidiInputHandler::channelOf (message), message.getNoteNumber (), message.getVelocity (),
                fromUserInterface);
        break;
    case NoteEvent::none:
        break;
    }
}

// Keeps the held-key list of the active generator current. The arpeggiator takes precedence: while
// it is on, the sequencer's list is not touched.
template <typename Traits>
void CommonSynthProcessor<Traits>::routeHeldNote (const juce::MidiMessage& message, int channel) noexcept
{
    // A note-on with velocity 0 counts as a release here and below. Only a real press hands its
    // channel's slide to the generated notes.
    if (message.isNoteOn (false))
        midiInput.takeGeneratorKeyExpression (channel);
    const int note = message.getNoteNumber ();
    const bool pressed = message.isNoteOn (false);
    bool anyHeld;
    if (BlockParameterPointers::isOn (blockParameters.arpOn))
    {
        // Removing first serves both cases: a release is done after it, and a repeated press
        // replaces its earlier entry along with the old velocity.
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
        midiInput.resetGeneratedExpression ();
}

template <typename Traits> void CommonSynthProcessor<Traits>::updateExpressionInputConfig () noexcept
{
    midiInput.updateConfig (blockParameters);
}

template <typename Traits> int CommonSynthProcessor<Traits>::getSlideController () const
{
    return roundedClamped (getRawParameterValue ("slideController"), 74, 0, 127);
}

// The three MPE modes use the per-note range and the other modes the ordinary one. A missing range
// parameter gives 2 semitones, and the result is at least 1.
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

// Picks the channel for the note with this index. Lower-zone members count up from 2, because
// channel 1 is the master, and upper-zone members count down from 15, below master 16. Indices
// past the last member share it: with 4 members, index 9 gives channel 5 in the lower zone and 12
// in the upper. With both zones on, the lower one is used; outside MPE the answer is 1.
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

using FMCommon = CommonSynthProcessor<FMSynthTraits>;
// The template bodies live in this .cpp, so other translation units can link to them only through
// these explicit instantiations. A member added here and used elsewhere needs its own line.
template void FMCommon::handleMidiMessage (const juce::MidiMessage&, int, bool) noexcept;
template void FMCommon::routeHeldNote (const juce::MidiMessage&, int) noexcept;
template void FMCommon::updateExpressionInputConfig () noexcept;
template int FMCommon::getSlideController () const;
template int FMCommon::getActivePitchBendRange () const;
template int FMCommon::getMpeMemberChannel (int) const;
} // namespace kelvo
