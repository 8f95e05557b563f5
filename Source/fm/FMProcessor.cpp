#include "fm/FMProcessor.h"

namespace kelvo
{
FMProcessor::FMProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

bool FMProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.inputBuses.isEmpty() && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void FMProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}

juce::AudioProcessorEditor* FMProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
} // namespace kelvo

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new kelvo::FMProcessor();
}
