/*
 * Loads a step pattern into the synth by writing its mode, length and steps straight into the
 * parameters.
 */
#include "ui/performance/ArpPatterns.h"

#include "processor/FMProcessor.h"

namespace kelvo
{
void applyArpPattern (CommonSynthProcessor<FMSynthTraits>& processor, const ArpPattern& pattern)
{
    // Mode 8 is the step pattern mode.
    setParameterValueWithoutGesture (processor, "arpMode", 8.0f);
    setParameterValueWithoutGesture (processor, "arpPatternLength", (float) pattern.length);
    // Steps past the pattern's length are written too, so none keeps a value from the pattern
    // loaded before.
    for (int i = 0; i < 32; ++i)
    {
        const auto& step = pattern.steps[i];
        const juce::String prefix = "arpStep" + juce::String (i);
        setParameterValueWithoutGesture (processor, prefix + "Note", (float) step.note);
        setParameterValueWithoutGesture (processor, prefix + "Velocity", (float) step.velocity);
        setParameterValueWithoutGesture (processor, prefix + "Length", step.length);
        setParameterValueWithoutGesture (processor, prefix + "Octave", (float) step.octave);
    }
}
} // namespace kelvo
