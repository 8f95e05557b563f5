/*
 * Copies a pattern into the sequencer's parameters: the step count and rate first, then the steps.
 * It writes 32 steps whatever the count, so a shorter pattern leaves no values of the previous one
 * behind its end.
 */
#include "ui/sounddesign/SequencerPatterns.h"

#include "processor/FMProcessor.h"

namespace kelvo
{
void applySequencerPattern (CommonSynthProcessor<FMSynthTraits>& processor, const SequencerPattern& pattern)
{
    setParameterValueWithoutGesture (processor, "seqLength", (float) pattern.stepCount);
    setParameterValueWithoutGesture (processor, "seqRateDivisionIndex", (float) pattern.rateDivisionIndex);
    for (int k = 0; k < 32; ++k)
    {
        const auto& step = pattern.steps[k];
        // Step numbers in the IDs start at 0, so the first offset goes to "seqStep0Offset".
        const juce::String prefix = "seqStep" + juce::String (k);
        setParameterValueWithoutGesture (processor, prefix + "Offset", (float) step.offset);
        setParameterValueWithoutGesture (processor, prefix + "Octave", (float) step.octave);
        setParameterValueWithoutGesture (processor, prefix + "Velocity", (float) step.velocity);
        setParameterValueWithoutGesture (processor, prefix + "Length", step.length);
        setParameterValueWithoutGesture (processor, prefix + "Enabled", step.enabled ? 1.0f : 0.0f);
    }
}
} // namespace kelvo
