#pragma once

#include "presets/PresetInfo.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace kelvo
{
// The bank that only the read-only factory library may use.
inline const char* const factoryBankId = "c8951212-1b45-4bf3-a808-fc275637b06a";
// The factory bank's plain starting point, "Init": the layout defaults, played
// on a first start.
inline const char* const factoryInitPresetId = "6a0f3c2e-41d8-4b7a-9e25-3f1c8d7b5a01";
// Where every user preset without a bank of its own goes.
inline const char* const defaultUserBankId = "5a5c631b-7d96-4d84-945c-99db5f7b7860";

// One bank of the library.
struct PresetBankInfo
{
    juce::String bankId;
    juce::String title;
    bool factory = false; // at least one of its presets comes from the factory library
};

// A 36-character lower-case dashed UUID that is not all zeros.
bool isValidPresetUuid (const juce::String& text);

// The stable ID of a file that predates preset IDs, computed from its content.
juce::String legacyPresetId (const juce::XmlElement& preset);

// Fills in a missing preset ID (legacy ID), bank ID and bank title; true when
// both IDs are then valid.
bool ensurePresetIdentity (juce::XmlElement& preset, bool factory);

// bank ID + "/" + preset ID + ".xml"
juce::String presetRelativePath (const juce::String& bankId, const juce::String& presetId);

// The banks of a preset list, in the order of their first preset.
std::vector<PresetBankInfo> collectPresetBanks (const std::vector<PresetInfo>& presets);

// A parameter ID in words ("filterCutoff" -> "filter cutoff", "lfoRate" -> "LFO rate").
juce::String readableParameterName (const juce::String& parameterId);

// The description of a preset that has none of its own.
juce::String generatePresetDescription (const juce::XmlElement& preset, const juce::String& category);
} // namespace kelvo
