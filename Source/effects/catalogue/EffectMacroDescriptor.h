#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace kelvo
{
// One macro knob beyond A and B as the effect card presents it by default.
struct EffectMacroDescriptor
{
    juce::String letter;       // "C".."P": the knob's parameter suffix and preset key
    juce::String label;        // default label; may be empty
    juce::StringArray choices; // option texts, option 0 first; empty for a continuous knob
};

// Default label of knob A; "A" for None and a value outside the catalogue.
juce::String effectMacroALabel (int type);

// Default label of knob B; "B" for None and a value outside the catalogue (the Bitcrusher's is empty).
juce::String effectMacroBLabel (int type);

// The further knobs a type presents, letters ascending; empty outside the catalogue
// and for the Parametric EQ and the Bitcrusher.
std::vector<EffectMacroDescriptor> effectExtraMacros (int type);

// A knob with n named options stores option k as 100 * k / (n - 1) percent
// (0 when n is 1). A stored value names the option nearest to
// (n - 1) * value / 100, ties to the even option, clamped to 0..n - 1.
// Engines that compare a two-option knob with 50 read exactly 50 as the second
// option, where this rule shows the first.
float effectChoiceValue (int option, int optionCount) noexcept;
int effectChoiceIndex (float value, int optionCount) noexcept;
} // namespace kelvo
