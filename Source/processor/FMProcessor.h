#pragma once

#include "fm/FMSynthTraits.h"
#include "processor/CommonSynthProcessor.h"

namespace kelvo
{
extern template class CommonSynthProcessor<FMSynthTraits>;

// The instrument: the synth processor with the FM engine's parameters.
class FMProcessor : public CommonSynthProcessor<FMSynthTraits>
{
public:
    FMProcessor () = default;

    juce::AudioProcessorEditor* createEditor () override;
};
} // namespace kelvo
