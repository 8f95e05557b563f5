/*
 * Creates the plug-in's processor and its editor; the caller takes ownership of each.
 */
#include "fm/FMProcessor.h"

#include "ui/editor/FMEditor.h"

namespace kelvo
{
juce::AudioProcessorEditor* FMProcessor::createEditor ()
{
    return new FMEditor (*this);
}
} // namespace kelvo

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter ()
{
    return new kelvo::FMProcessor ();
}
