/*
 * Sorts parameters between the visible and the hidden tree by the spelling of the ID alone; the
 * first matching test answers.
 */
#include "processor/ParameterTreeSplit.h"

#include "fm/FMSynthTraits.h"

namespace kelvo
{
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
            // Exactly one character may follow the slot number: "effectSlot3P" passes,
            // "effectSlot3Q" and "effectSlot12A" do not.
            if (id.length () == prefix.length () + 1 && id.startsWith (prefix))
            {
                const auto letter = id.getLastCharacter ();
                if (letter >= 'A' && letter <= 'P')
                    return true;
            }
        }
    }

    // Every suffix test below needs "Mode" in the ID, so other IDs leave before any string is
    // built.
    if (!id.contains ("Mode"))
        return false;

    for (const auto* suffix : modeFlagSuffixes)
        if (id.endsWith (juce::String ("Mode") + suffix))
            return true;

    return false;
}
} // namespace kelvo
