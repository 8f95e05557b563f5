#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace kelvo
{
// One knob setting of a preset: a key ("Mix" or a single letter "A".."P") and
// its value on the knob's 0..100 scale.
using EffectPresetValue = std::pair<juce::String, float>;
using EffectPresetValues = std::vector<EffectPresetValue>;

// A named setting of an insert slot's knobs for one effect type, together with
// the Device it was made for. A record is a plain value: copies share nothing
// that a change to one of them could reach.
struct EffectFactoryPreset
{
    // Rows of tables that keep one list per Device carry no Device of their
    // own: their mode is -1 and the list they come from names it.
    EffectFactoryPreset (juce::String presetName, EffectPresetValues presetValues, int presetMode = -1) noexcept
        : name (std::move (presetName)), values (std::move (presetValues)), mode (presetMode)
    {
    }

    juce::String name;         // display name; names repeat across Devices
    EffectPresetValues values; // in the order written; readers apply them in order, the later of a repeated key wins
    int mode = -1;             // Device index of the type, or -1 when the row stores none
};

bool operator== (const EffectFactoryPreset& a, const EffectFactoryPreset& b);
bool operator!= (const EffectFactoryPreset& a, const EffectFactoryPreset& b);

// Pair builders for writing rows. Whole percentages become the float of the
// same value; a float is stored with its bits unchanged.
EffectPresetValue makeMixValue (int percent);
EffectPresetValue makeEffectValue (const char* key, int percent);
EffectPresetValue makeEffectValueFloat (const char* key, float value);

// Appends (key, value) after every earlier pair and returns the new pair.
EffectPresetValue& appendEffectValue (EffectPresetValues& values, const char* key, float value);
} // namespace kelvo
