#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
// The rules for what a user may call a preset, a bank and a category. They
// depend on nothing but the text, so that the import readers can use them
// without the library.

// Empty when the name is acceptable, else the message for the user. A maximum
// of 0 checks only for emptiness and control characters.
juce::String validatePresetName (const juce::String& text, int maximumLength);
constexpr int maximumPresetNameLength = 64;
constexpr int maximumBankTitleLength = 40;

// A category that is usable as it is as a file name.
bool isValidPresetCategory (const juce::String& text);
} // namespace kelvo
