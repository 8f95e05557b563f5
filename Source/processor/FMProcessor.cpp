#include "processor/FMProcessor.h"

namespace kelvo
{
juce::AudioProcessorEditor* FMProcessor::createEditor ()
{
    // The framework's generic editor lists every host-visible parameter.
    return new juce::GenericAudioProcessorEditor (*this);
}
} // namespace kelvo
