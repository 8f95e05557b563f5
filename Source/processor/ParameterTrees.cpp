/*
 * Creates the group of modulation parameters that goes with one mode ID, and recognises such
 * parameters again by their endings. Both directions read the same suffix table, so an ending
 * added there changes what is created and what counts as internal.
 */
#include "processor/ParameterTrees.h"

#include "fm/FMSynthTraits.h"

namespace kelvo
{
// Order matters: the first entry takes the caller's default, the last is the percentage rather
// than a switch, and the display names below are matched by index.
const char* const modeFlagSuffixes[numModeFlags] = {
    "On", "At", "Slide", "Wheel", "Expression", "Velocity", "Swell", "Lfo", "Invert", "Min",
};

const char* const modeFlagNameSuffixes[numModeFlags] = {
    " On", " AT", " Slide", " Wheel", " Expression", " Velocity", " Swell", " LFO", " Invert", " Min",
};

// The mode ID has to end in "Mode" for the results to count as internal: "volumeMode" gives
// "volumeModeOn", which the suffix test finds.
void appendModeParameters (ParameterList& list, const juce::String& modeId, bool defaultOn)
{
    // Stops one short because the last suffix, "Min", is added afterwards as a float.
    for (int flag = 0; flag < numModeFlags - 1; ++flag)
    {
        const auto id = modeId + modeFlagSuffixes[flag];
        list.push_back (std::make_unique<juce::AudioParameterBool> (
            juce::ParameterID{id, 0}, modeId + modeFlagNameSuffixes[flag], flag == 0 ? defaultOn : false));
    }

    // The lower end of the modulated range, in percent of the control's value.
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{modeId + "Min", 0}, modeId + " Min",
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f), 0.0f));
}

bool isInternalParameterId (const juce::String& id)
{
    if (isFMOperatorParameterId (id))
        return true;

    if (id.startsWith ("arpStep") || id.startsWith ("seqStep") || id.startsWith ("seqLane"))
        return true;

    if (id.startsWith ("effectSlot"))
    {
        for (int n = 1; n <= 8; ++n)
        {
            const juce::String prefix = "effectSlot" + juce::String (n);
            if (id == prefix + "Device")
                return true;
            if (id.length () == prefix.length () + 1 && id.startsWith (prefix))
            {
                const auto letter = id.getLastCharacter ();
                if (letter >= 'A' && letter <= 'P')
                    return true;
            }
        }
    }

    if (!id.contains ("Mode"))
        return false;

    // An ID that merely ends in "Mode", such as "slideMode", matches no suffix and stays visible.
    for (const auto* suffix : modeFlagSuffixes)
        if (id.endsWith (juce::String ("Mode") + suffix))
            return true;

    return false;
}
} // namespace kelvo
