/*
 * Builds the parameters of a Mode family: a run of switches, then one float for Min. Each ID is
 * the mode ID plus a suffix, so changing a suffix changes the parameter's identity in hosts and
 * saved states. Both suffix tables are read with the same index and must keep the same order.
 */
#include "engine/ParameterTrees.h"

#include "engine/OnOffParameter.h"

namespace kelvo
{
const char* const modeFlagSuffixes[numModeFlags] = {
    "On", "At", "Slide", "Wheel", "Expression", "Velocity", "Swell", "Lfo", "Invert", "Min",
};

const char* const modeFlagNameSuffixes[numModeFlags] = {
    " On", " AT", " Slide", " Wheel", " Expression", " Velocity", " Swell", " LFO", " Invert", " Min",
};

void appendModeParameters (ParameterList& list, const juce::String& modeId, bool defaultOn)
{
    // The last flag, Min, is a percentage and is added after the loop.
    for (int flag = 0; flag < numModeFlags - 1; ++flag)
    {
        const auto id = modeId + modeFlagSuffixes[flag];
        list.push_back (std::make_unique<OnOffParameter> (juce::ParameterID{id, 0}, modeId + modeFlagNameSuffixes[flag],
                                                          flag == 0 ? defaultOn : false));
    }

    // The lower end of the modulated range, in percent of the control's value.
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{modeId + "Min", 0}, modeId + " Min",
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f), 0.0f));
}
} // namespace kelvo
