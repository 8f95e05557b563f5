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

    // The editor belongs to the interface layer above the processor, so the
    // program's entry point (or a test) names the function that builds it.
    // Without one the framework's generic editor lists every host parameter.
    using EditorFactory = juce::AudioProcessorEditor* (*) (FMProcessor&);
    static void setEditorFactory (EditorFactory factory) noexcept;
    static EditorFactory getEditorFactory () noexcept;

    juce::AudioProcessorEditor* createEditor () override;
};
} // namespace kelvo
