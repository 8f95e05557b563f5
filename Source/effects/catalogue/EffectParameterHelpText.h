#pragma once

#include "effects/catalogue/InstrumentEffectType.h"

#include <juce_core/juce_core.h>

namespace kelvo
{
// The help text of an effect card's knob, chosen by the label the card shows
// (exact, case-sensitive) and, for "Time", "Feedback" and "Depth", by the
// type. Empty for any other label; the card then uses its own sentence.
juce::String effectParameterHelpText (InstrumentEffectType type, const juce::String& label);

// Every label that has a help text, in comparison order.
juce::StringArray effectParameterHelpLabels ();
} // namespace kelvo
