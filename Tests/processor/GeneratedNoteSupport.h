#pragma once

// Plain parameter values for the arpeggiator and sequencer engines, and a
// record of the note messages they write, with block positions made absolute.
#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace kelvo::test
{
// Raw values by ID; an ID that was never set does not exist.
struct RawParameterStore
{
    std::map<juce::String, std::unique_ptr<std::atomic<float>>> values;

    void set (const juce::String& id, float value)
    {
        auto& slot = values[id];
        if (slot == nullptr)
            slot = std::make_unique<std::atomic<float>> (value);
        else
            slot->store (value);
    }

    std::atomic<float>* find (const juce::String& id) const
    {
        auto it = values.find (id);
        return it != values.end () ? it->second.get () : nullptr;
    }
};

struct NoteEvent
{
    long sample = 0; // absolute, counted over all blocks
    int channel = 0;
    int note = 0;
    int velocity = 0; // 0 for a note-off
    bool isOn = false;
};

// Every note message of a block, shifted by the block's start.
inline void collectNotes (const juce::MidiBuffer& midi, long blockStart, std::vector<NoteEvent>& out,
                          bool onlyChannel16 = true)
{
    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage ();
        if (!m.isNoteOnOrOff ())
            continue;
        if (onlyChannel16 && m.getChannel () != 16)
            continue;
        out.push_back ({blockStart + metadata.samplePosition, m.getChannel (), m.getNoteNumber (),
                        m.isNoteOn () ? (int)m.getVelocity () : 0, m.isNoteOn ()});
    }
}

inline std::vector<NoteEvent> noteOns (const std::vector<NoteEvent>& events)
{
    std::vector<NoteEvent> result;
    for (const auto& e : events)
        if (e.isOn)
            result.push_back (e);
    return result;
}

inline std::vector<int> noteNumbers (const std::vector<NoteEvent>& events)
{
    std::vector<int> result;
    for (const auto& e : events)
        result.push_back (e.note);
    return result;
}

// True when every note-on is followed, sooner or later, by a note-off of the
// same note and channel.
inline bool everyNoteOnIsMatched (const std::vector<NoteEvent>& events, juce::String* problem = nullptr)
{
    std::map<std::pair<int, int>, int> sounding;
    for (const auto& e : events)
    {
        auto& count = sounding[{e.channel, e.note}];
        if (e.isOn)
            ++count;
        else if (count > 0)
            --count;
    }
    for (const auto& [key, count] : sounding)
    {
        if (count != 0)
        {
            if (problem != nullptr)
                *problem = "note " + juce::String (key.second) + " left sounding";
            return false;
        }
    }
    return true;
}
} // namespace kelvo::test
