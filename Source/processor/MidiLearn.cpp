// The processor's MIDI-learn operations, all handed to its table.
#include "processor/CommonSynthProcessor.h"

#include "fm/FMSynthTraits.h"

namespace kelvo
{
// The lambdas capture this and the table keeps raw pointers to two members, so the processor must
// outlive its table. Bind before loading: entries look up their parameter when claimed, and one
// left with a null parameter ignores its controller.
template <typename Traits> void CommonSynthProcessor<Traits>::bindMidiLearnTable ()
{
    MidiLearnTable::Targets targets;
    targets.findParameter = [this] (const juce::String& id) { return getParameter (id); };
    targets.findFixedSource = [this] (const juce::String& id, const juce::String& modeId)
    { return findModulationModeEntry (id, modeId); };
    targets.snapshotDirty = &engineSnapshotDirty;
    targets.hostNotifications = &hostNotifications;
    midiLearn.bind (std::move (targets));
}

template <typename Traits>
MidiLearnAssignment* CommonSynthProcessor<Traits>::findMidiLearnAssignment (const juce::String& parameterId)
{
    return midiLearn.find (parameterId);
}

// Compares addresses, so null or a pointer from outside the table gives -1.
template <typename Traits>
int CommonSynthProcessor<Traits>::indexOfMidiLearnAssignment (const MidiLearnAssignment* entry) const noexcept
{
    return midiLearn.indexOf (entry);
}

// Does not look for an existing entry: a second call with the same ID claims another one, which
// find never reaches.
template <typename Traits>
MidiLearnAssignment* CommonSynthProcessor<Traits>::assignMidiLearnSlot (const juce::String& parameterId,
                                                                        const juce::String& modeId)
{
    return midiLearn.assign (parameterId, modeId);
}

template <typename Traits> void CommonSynthProcessor<Traits>::collectMidiLearnAssignments ()
{
    midiLearn.writeFile ();
}

// Compares controller numbers only. An enabled switch goes unnoticed here, which is why
// setMidiLearnEnabled writes the file itself.
template <typename Traits> void CommonSynthProcessor<Traits>::saveMidiLearnAssignments ()
{
    midiLearn.writeFileIfChanged ();
}

// Adds to the free entries without clearing used ones, so loading twice would duplicate
// assignments.
template <typename Traits> void CommonSynthProcessor<Traits>::loadMidiLearnAssignments ()
{
    midiLearn.readFile ();
}

// Only one entry waits at a time; a second start takes over the pending index. Returns null when
// the table is full.
template <typename Traits>
MidiLearnAssignment* CommonSynthProcessor<Traits>::startMidiLearn (const juce::String& parameterId,
                                                                   const juce::String& modeId)
{
    return midiLearn.start (parameterId, modeId);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::setMidiLearnEnabled (const juce::String& parameterId, bool on)
{
    midiLearn.setEnabled (parameterId, on);
}

// Acts only while this parameter is the one waiting, then frees its entry; a completed assignment
// stays.
template <typename Traits> void CommonSynthProcessor<Traits>::cancelMidiLearn (const juce::String& parameterId)
{
    midiLearn.cancel (parameterId);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::applyMidiLearnController (int controller, int value) noexcept
{
    midiLearn.applyController (controller, value);
}

using FMCommon = CommonSynthProcessor<FMSynthTraits>;
// The template bodies live in this source file, so each member needs an explicit instantiation
// here for other sources to link against it.
template void FMCommon::bindMidiLearnTable ();
template MidiLearnAssignment* FMCommon::findMidiLearnAssignment (const juce::String&);
template int FMCommon::indexOfMidiLearnAssignment (const MidiLearnAssignment*) const noexcept;
template MidiLearnAssignment* FMCommon::assignMidiLearnSlot (const juce::String&, const juce::String&);
template void FMCommon::collectMidiLearnAssignments ();
template void FMCommon::saveMidiLearnAssignments ();
template void FMCommon::loadMidiLearnAssignments ();
template MidiLearnAssignment* FMCommon::startMidiLearn (const juce::String&, const juce::String&);
template void FMCommon::setMidiLearnEnabled (const juce::String&, bool);
template void FMCommon::cancelMidiLearn (const juce::String&);
template void FMCommon::applyMidiLearnController (int, int) noexcept;
} // namespace kelvo
