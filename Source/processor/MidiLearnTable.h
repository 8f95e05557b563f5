#pragma once

#include "processor/DeferredHostNotifications.h"
#include "processor/MidiLearnAssignment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

namespace kelvo
{
// The learned controllers and the per-user MIDI-learn file. The audio thread
// reads only the entries' atomics and the pending index; the IDs and the
// controller numbers last written to the file belong to the message thread.
class MidiLearnTable
{
public:
    // What the table needs of the instrument, bound once at construction.
    struct Targets
    {
        std::function<juce::RangedAudioParameter*(const juce::String& parameterId)> findParameter;
        // The control's fixed modulation source; null when it has none.
        std::function<std::atomic<float>*(const juce::String& parameterId, const juce::String& modeId)> findFixedSource;
        // Raised whenever a learned controller moves something the engine reads.
        std::atomic<bool>* snapshotDirty = nullptr;
        // Told of every parameter a learned controller moves: the change is
        // made on the audio thread, and the host hears it from the message thread.
        DeferredHostNotifications* hostNotifications = nullptr;
    };

    void bind (Targets newTargets) { targets = std::move (newTargets); }

    // The first entry learned on or learning for that parameter, or null.
    MidiLearnAssignment* find (const juce::String& parameterId);
    int indexOf (const MidiLearnAssignment* entry) const noexcept;
    // Claims the first free entry for the parameter (its controller stays as it
    // was); null when all entries are in use.
    MidiLearnAssignment* assign (const juce::String& parameterId, const juce::String& modeId);

    // Writes every learned entry to the file now.
    void writeFile ();
    // Writes the file only when a controller number changed since the last write.
    void writeFileIfChanged ();
    // Fills the table from the file.
    void readFile ();

    // A control's learn badge: start waiting, switch on or off, cancel a wait.
    MidiLearnAssignment* start (const juce::String& parameterId, const juce::String& modeId);
    void setEnabled (const juce::String& parameterId, bool on);
    void cancel (const juce::String& parameterId);

    // Audio thread: one controller message of the host's or device's MIDI.
    void applyController (int controller, int value) noexcept;

    const MidiLearnAssignment& entry (int index) const { return entries[(size_t)index]; }
    // The entry waiting for a controller; -1 when none waits.
    int pendingIndex () const noexcept { return pendingSlot.load (); }
    // The controller number of an entry as last written to the file.
    int savedController (int index) const noexcept { return savedCc[(size_t)index]; }

    // Read by the interface through the processor's midiLearnAssignments and
    // pendingLearnSlot; written only through the operations above.
    std::array<MidiLearnAssignment, numMidiLearnAssignments> entries;
    std::atomic<int> pendingSlot{-1};

private:
    void markSnapshotDirty () noexcept
    {
        if (targets.snapshotDirty != nullptr)
            targets.snapshotDirty->store (true);
    }
    void markForHost (const juce::AudioProcessorParameter& parameter) noexcept
    {
        if (targets.hostNotifications != nullptr)
            targets.hostNotifications->markChanged (parameter);
    }

    std::array<int, numMidiLearnAssignments> savedCc{};
    Targets targets;
};
} // namespace kelvo
