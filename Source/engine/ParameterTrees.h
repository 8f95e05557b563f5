#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvo
{
// The parameter list that the layout builder fills before it is split into the
// host-visible tree and the hidden one.
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

// Appends the ten modulation flags of a control to the list under construction.
using AddModeParameters = std::function<void (const juce::String& modeId, bool defaultOn)>;
using MakeFloatAttributes = std::function<juce::AudioParameterFloatAttributes (const juce::String& label)>;

inline const juce::String mainTreeType{"PARAMETERS"};
inline const juce::String internalTreeType{"INTERNAL_PARAMETERS"};

// The ten flags of a Mode family, in creation order, and the text each adds to
// the mode ID in the display name.
constexpr int numModeFlags = 10;
extern const char* const modeFlagSuffixes[numModeFlags];
extern const char* const modeFlagNameSuffixes[numModeFlags];

// Appends the Mode family of modeId (its ten parameters) to list.
void appendModeParameters (ParameterList& list, const juce::String& modeId, bool defaultOn);

} // namespace kelvo
