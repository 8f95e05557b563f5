/*
 * Tests by ID whether a parameter lies in a pinned group and uses that test to filter a snapshot
 * tree, child by child, on its way back into the processor.
 */
#include "ui/sounddesign/PinnedParameters.h"

#include "processor/CommonSynthProcessor.h"

namespace kelvo
{
bool isPinnedParameterId (const CommonSynthProcessor<FMSynthTraits>& processor, const juce::String& id)
{
    if (processor.effectsPinned)
    {
        if (processor.isPinnedEffectParameter (id) || id == "effectsEnabled")
            return true;
        // Matched by prefix, so IDs such as "effectSlot3Mix" count without being listed.
        for (const char* prefix : {"effectSlot", "echo", "phaser", "flanger", "reverb"})
            if (id.startsWith (prefix))
                return true;
    }
    if (processor.sequencerPinned)
    {
        if (id == "standaloneTempoBpm")
            return true;
        for (const char* prefix : {"arp", "seq", "virtualKeyboard"})
            if (id.startsWith (prefix))
                return true;
    }
    return false;
}

void restorePinnedParameters (CommonSynthProcessor<FMSynthTraits>& processor, const juce::ValueTree& snapshot)
{
    if (!processor.effectsPinned && !processor.sequencerPinned)
        return;
    for (const auto& child : snapshot)
    {
        // A child without a value is skipped, since its missing property would convert to 0 and
        // overwrite the parameter.
        const auto id = child.getProperty ("id").toString ();
        if (!child.hasProperty ("value") || !isPinnedParameterId (processor, id))
            continue;
        setParameterValueWithoutGesture (processor, id, static_cast<float> ((double)child.getProperty ("value")));
    }
}
} // namespace kelvo
