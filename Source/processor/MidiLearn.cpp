// The MIDI-learn table: learned controllers drive their parameters on the
// audio thread, and the table is kept per user in the MIDI-learn file.
#include "processor/CommonSynthProcessor.h"

#include "fm/FMSynthTraits.h"
#include "processor/UserSettingsFiles.h"

namespace kelvo
{
namespace
{
constexpr int sustainPedalController = 64;

// The no-binding value of a control's fixed modulation source.
constexpr float noFixedSource = -1.0f;
} // namespace

template <typename Traits>
MidiLearnAssignment* CommonSynthProcessor<Traits>::findMidiLearnAssignment (const juce::String& parameterId)
{
    for (auto& entry : midiLearnAssignments)
        if (entry.parameterId == parameterId)
            return &entry;
    return nullptr;
}

template <typename Traits>
int CommonSynthProcessor<Traits>::indexOfMidiLearnAssignment (const MidiLearnAssignment* entry) const noexcept
{
    for (int i = 0; i < numMidiLearnAssignments; ++i)
        if (&midiLearnAssignments[(size_t)i] == entry)
            return i;
    return -1;
}

template <typename Traits>
MidiLearnAssignment* CommonSynthProcessor<Traits>::assignMidiLearnSlot (const juce::String& parameterId,
                                                                        const juce::String& modeId)
{
    for (auto& entry : midiLearnAssignments)
    {
        if (entry.parameterId.isNotEmpty ())
            continue;
        entry.parameterId = parameterId;
        entry.modeId = modeId;
        entry.parameter.store (getParameter (parameterId));
        entry.fixedSourceTarget.store (findModulationModeEntry (parameterId, modeId));
        entry.pedalValue.store (0.0f);
        entry.enabled.store (true);
        return &entry;
    }
    return nullptr;
}

template <typename Traits> void CommonSynthProcessor<Traits>::collectMidiLearnAssignments ()
{
    std::vector<MidiLearnFileEntry> entries;
    for (const auto& entry : midiLearnAssignments)
    {
        const int cc = entry.cc.load ();
        if (entry.parameterId.isEmpty () || cc < 0)
            continue;
        entries.push_back ({cc, entry.parameterId, entry.enabled.load (), entry.modeId});
    }
    saveMidiLearnFile (entries);
}

template <typename Traits> void CommonSynthProcessor<Traits>::saveMidiLearnAssignments ()
{
    bool changed = false;
    for (int i = 0; i < numMidiLearnAssignments; ++i)
        changed = changed || midiLearnAssignments[(size_t)i].cc.load () != savedCc[(size_t)i];
    if (!changed)
        return;
    for (int i = 0; i < numMidiLearnAssignments; ++i)
        savedCc[(size_t)i] = midiLearnAssignments[(size_t)i].cc.load ();
    collectMidiLearnAssignments ();
}

template <typename Traits> void CommonSynthProcessor<Traits>::loadMidiLearnAssignments ()
{
    savedCc.fill (-1);
    for (const auto& line : loadMidiLearnFile ())
    {
        auto* entry = assignMidiLearnSlot (line.parameterId, line.modeId);
        if (entry == nullptr)
            break; // the table is full; further lines are dropped
        entry->cc.store (line.cc);
        entry->enabled.store (line.enabled);
        if (line.cc == sustainPedalController && line.enabled)
            if (auto* target = entry->fixedSourceTarget.load ())
                target->store (0.0f); // the pedal counts as up until it moves
    }
    for (int i = 0; i < numMidiLearnAssignments; ++i)
        savedCc[(size_t)i] = midiLearnAssignments[(size_t)i].cc.load ();
}

template <typename Traits>
MidiLearnAssignment* CommonSynthProcessor<Traits>::startMidiLearn (const juce::String& parameterId,
                                                                   const juce::String& modeId)
{
    auto* entry = findMidiLearnAssignment (parameterId);
    if (entry == nullptr)
        entry = assignMidiLearnSlot (parameterId, modeId);
    if (entry == nullptr)
        return nullptr;

    if (auto* target = entry->fixedSourceTarget.load ())
        target->store (noFixedSource);
    engineSnapshotDirty.store (true);
    if (modeId.isNotEmpty ())
    {
        entry->modeId = modeId;
        entry->fixedSourceTarget.store (findModulationModeEntry (parameterId, modeId));
    }
    entry->cc.store (-1);
    entry->enabled.store (true);
    const int index = indexOfMidiLearnAssignment (entry);
    savedCc[(size_t)index] = -1; // saved again once a controller is learned
    pendingLearnSlot.store (index);
    return entry;
}

template <typename Traits>
void CommonSynthProcessor<Traits>::setMidiLearnEnabled (const juce::String& parameterId, bool on)
{
    auto* entry = findMidiLearnAssignment (parameterId);
    if (entry == nullptr)
        return;
    entry->enabled.store (on);
    if (entry->cc.load () == sustainPedalController)
        if (auto* target = entry->fixedSourceTarget.load ())
            target->store (on ? entry->pedalValue.load () : noFixedSource);
    engineSnapshotDirty.store (true);
    collectMidiLearnAssignments ();
}

template <typename Traits> void CommonSynthProcessor<Traits>::cancelMidiLearn (const juce::String& parameterId)
{
    int index = pendingLearnSlot.load ();
    if (index < 0 || index >= numMidiLearnAssignments)
        return;
    auto& entry = midiLearnAssignments[(size_t)index];
    if (entry.parameterId != parameterId)
        return;
    // The audio thread may complete the learn at this moment; whoever takes the
    // pending index first wins.
    if (!pendingLearnSlot.compare_exchange_strong (index, -1))
        return;

    if (auto* target = entry.fixedSourceTarget.load ())
        target->store (noFixedSource);
    engineSnapshotDirty.store (true);
    entry.cc.store (-1);
    entry.parameter.store (nullptr);
    entry.fixedSourceTarget.store (nullptr);
    entry.parameterId.clear ();
    entry.modeId.clear ();
    collectMidiLearnAssignments ();
}

template <typename Traits>
void CommonSynthProcessor<Traits>::applyMidiLearnController (int controller, int value) noexcept
{
    // A waiting learn takes the first controller that arrives, on any channel.
    // The pending index is taken by compare-and-exchange so that a cancel on the
    // message thread and this completion never both succeed.
    int pending = pendingLearnSlot.load ();
    if (pending >= 0 && pending < numMidiLearnAssignments && pendingLearnSlot.compare_exchange_strong (pending, -1))
        midiLearnAssignments[(size_t)pending].cc.store (controller);

    const bool pressed = value >= 64;
    for (auto& entry : midiLearnAssignments)
    {
        const int cc = entry.cc.load ();
        if (controller == sustainPedalController && cc == sustainPedalController)
            entry.pedalValue.store (pressed ? 1.0f : 0.0f);

        auto* parameter = entry.parameter.load ();
        if (!entry.enabled.load () || cc != controller || parameter == nullptr)
            continue;

        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        {
            // Buttons toggle once per press of the controller.
            if (pressed && !entry.lastPressed)
            {
                parameter->setValueNotifyingHost (parameter->getValue () >= 0.5f ? 0.0f : 1.0f);
                engineSnapshotDirty.store (true);
            }
            entry.lastPressed = pressed;
            continue;
        }

        auto* target = entry.fixedSourceTarget.load ();
        if (controller == sustainPedalController && target != nullptr)
        {
            // A learned sustain pedal switches the control's modulation, not its value.
            target->store (entry.pedalValue.load ());
            engineSnapshotDirty.store (true);
            continue;
        }

        parameter->setValueNotifyingHost ((float)value / 127.0f);
        engineSnapshotDirty.store (true);
    }
}

using FMCommon = CommonSynthProcessor<FMSynthTraits>;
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
