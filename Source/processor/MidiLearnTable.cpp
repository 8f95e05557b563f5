// The MIDI-learn table: learned controllers drive their parameters on the
// audio thread, and the table is kept per user in the MIDI-learn file.
#include "processor/MidiLearnTable.h"

#include "processor/UserSettingsFiles.h"

#include <vector>

namespace kelvo
{
namespace
{
constexpr int sustainPedalController = 64;

// The no-binding value of a control's fixed modulation source.
constexpr float noFixedSource = -1.0f;
} // namespace

MidiLearnAssignment* MidiLearnTable::find (const juce::String& parameterId)
{
    for (auto& entry : entries)
        if (entry.parameterId == parameterId)
            return &entry;
    return nullptr;
}

int MidiLearnTable::indexOf (const MidiLearnAssignment* entry) const noexcept
{
    for (int i = 0; i < numMidiLearnAssignments; ++i)
        if (&entries[(size_t)i] == entry)
            return i;
    return -1;
}

MidiLearnAssignment* MidiLearnTable::assign (const juce::String& parameterId, const juce::String& modeId)
{
    for (auto& entry : entries)
    {
        if (entry.parameterId.isNotEmpty ())
            continue;
        entry.parameterId = parameterId;
        entry.modeId = modeId;
        entry.parameter.store (targets.findParameter != nullptr ? targets.findParameter (parameterId) : nullptr);
        entry.fixedSourceTarget.store (
            targets.findFixedSource != nullptr ? targets.findFixedSource (parameterId, modeId) : nullptr);
        entry.pedalValue.store (0.0f);
        entry.enabled.store (true);
        return &entry;
    }
    return nullptr;
}

void MidiLearnTable::writeFile ()
{
    std::vector<MidiLearnFileEntry> lines;
    for (const auto& entry : entries)
    {
        const int cc = entry.cc.load ();
        if (entry.parameterId.isEmpty () || cc < 0)
            continue;
        lines.push_back ({cc, entry.parameterId, entry.enabled.load (), entry.modeId});
    }
    saveMidiLearnFile (lines);
}

void MidiLearnTable::writeFileIfChanged ()
{
    bool changed = false;
    for (int i = 0; i < numMidiLearnAssignments; ++i)
        changed = changed || entries[(size_t)i].cc.load () != savedCc[(size_t)i];
    if (!changed)
        return;
    for (int i = 0; i < numMidiLearnAssignments; ++i)
        savedCc[(size_t)i] = entries[(size_t)i].cc.load ();
    writeFile ();
}

void MidiLearnTable::readFile ()
{
    savedCc.fill (-1);
    for (const auto& line : loadMidiLearnFile ())
    {
        auto* entry = assign (line.parameterId, line.modeId);
        if (entry == nullptr)
            break; // the table is full; further lines are dropped
        entry->cc.store (line.cc);
        entry->enabled.store (line.enabled);
        if (line.cc == sustainPedalController && line.enabled)
            if (auto* target = entry->fixedSourceTarget.load ())
                target->store (0.0f); // the pedal counts as up until it moves
    }
    for (int i = 0; i < numMidiLearnAssignments; ++i)
        savedCc[(size_t)i] = entries[(size_t)i].cc.load ();
}

MidiLearnAssignment* MidiLearnTable::start (const juce::String& parameterId, const juce::String& modeId)
{
    auto* entry = find (parameterId);
    if (entry == nullptr)
        entry = assign (parameterId, modeId);
    if (entry == nullptr)
        return nullptr;

    if (auto* target = entry->fixedSourceTarget.load ())
        target->store (noFixedSource);
    markSnapshotDirty ();
    if (modeId.isNotEmpty ())
    {
        entry->modeId = modeId;
        entry->fixedSourceTarget.store (
            targets.findFixedSource != nullptr ? targets.findFixedSource (parameterId, modeId) : nullptr);
    }
    entry->cc.store (-1);
    entry->enabled.store (true);
    const int index = indexOf (entry);
    savedCc[(size_t)index] = -1; // saved again once a controller is learned
    pendingSlot.store (index);
    return entry;
}

void MidiLearnTable::setEnabled (const juce::String& parameterId, bool on)
{
    auto* entry = find (parameterId);
    if (entry == nullptr)
        return;
    entry->enabled.store (on);
    if (entry->cc.load () == sustainPedalController)
        if (auto* target = entry->fixedSourceTarget.load ())
            target->store (on ? entry->pedalValue.load () : noFixedSource);
    markSnapshotDirty ();
    writeFile ();
}

void MidiLearnTable::cancel (const juce::String& parameterId)
{
    int index = pendingSlot.load ();
    if (index < 0 || index >= numMidiLearnAssignments)
        return;
    auto& entry = entries[(size_t)index];
    if (entry.parameterId != parameterId)
        return;
    // The audio thread may complete the learn at this moment; whoever takes the
    // pending index first wins.
    if (!pendingSlot.compare_exchange_strong (index, -1))
        return;

    if (auto* target = entry.fixedSourceTarget.load ())
        target->store (noFixedSource);
    markSnapshotDirty ();
    entry.cc.store (-1);
    entry.parameter.store (nullptr);
    entry.fixedSourceTarget.store (nullptr);
    entry.parameterId.clear ();
    entry.modeId.clear ();
    writeFile ();
}

void MidiLearnTable::applyController (int controller, int value) noexcept
{
    // A waiting learn takes the first controller that arrives, on any channel.
    // The pending index is taken by compare-and-exchange so that a cancel on the
    // message thread and this completion never both succeed.
    int pending = pendingSlot.load ();
    if (pending >= 0 && pending < numMidiLearnAssignments && pendingSlot.compare_exchange_strong (pending, -1))
        entries[(size_t)pending].cc.store (controller);

    const bool pressed = value >= 64;
    for (auto& entry : entries)
    {
        const int cc = entry.cc.load ();
        if (controller == sustainPedalController && cc == sustainPedalController)
            entry.pedalValue.store (pressed ? 1.0f : 0.0f);

        auto* parameter = entry.parameter.load ();
        if (!entry.enabled.load () || cc != controller || parameter == nullptr)
            continue;

        if (parameter->isBoolean ())
        {
            // Buttons toggle once per press of the controller.
            if (pressed && !entry.lastPressed)
            {
                parameter->setValueNotifyingHost (parameter->getValue () >= 0.5f ? 0.0f : 1.0f);
                markForHost (*parameter);
                markSnapshotDirty ();
            }
            entry.lastPressed = pressed;
            continue;
        }

        auto* target = entry.fixedSourceTarget.load ();
        if (controller == sustainPedalController && target != nullptr)
        {
            // A learned sustain pedal switches the control's modulation, not its value.
            target->store (entry.pedalValue.load ());
            markSnapshotDirty ();
            continue;
        }

        parameter->setValueNotifyingHost ((float)value / 127.0f);
        markForHost (*parameter);
        markSnapshotDirty ();
    }
}
} // namespace kelvo
