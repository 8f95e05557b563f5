#pragma once

#include "presets/PresetHost.h"
#include "presets/PresetInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace kelvo
{
// Turns a library preset into the parameter state the instrument loads
// (message thread): finds and reads the file, checks it, and merges it onto
// the defaults. It only reads the instrument; the processor swaps the result
// in under its state lock.
class PresetLoader
{
public:
    explicit PresetLoader (PresetHost& instrument) : host (instrument) {}

    // The layout defaults the merge starts from, taken once at construction.
    void setDefaultState (const juce::ValueTree& state) { defaults = state; }
    const juce::ValueTree& defaultState () const { return defaults; }

    // The library entry with both IDs and its document, whose root must carry
    // the instrument's state tag; a failure saying why, with nothing read, otherwise.
    juce::Result readLibraryPreset (const juce::String& presetId, const juce::String& bankId, const juce::String& stateTag,
                            PresetInfo& entry, std::unique_ptr<juce::XmlElement>& document) const;

    // The parsed preset as a state tree ready to merge: a valid "PARAMETERS"
    // document of this instrument whose choices all exist, its effect slots in
    // the current layout. Invalid when any check refuses, with the reason in refusal.
    juce::ValueTree checkPreset (const juce::XmlElement& preset, juce::String& refusal) const;

    // Which groups keep their current values through a load.
    struct Pins
    {
        bool effects = false;
        bool sequencer = false;
        // Further IDs that the effects pin keeps.
        std::function<bool (const juce::String& id)> isPinnedEffectParameter;
    };

    // The defaults overwritten by the preset's values (snapped into each
    // range), with the per-user input settings, the output level and the
    // pinned groups taken from the current state. Invalid when the preset or
    // the default state is.
    juce::ValueTree merge (const juce::ValueTree& preset, const Pins& pins) const;

private:
    PresetHost& host;
    juce::ValueTree defaults;
};
} // namespace kelvo
