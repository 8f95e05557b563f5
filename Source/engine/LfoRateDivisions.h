#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
// The LFO's tempo-synced rates: 14 divisions from "1/16T" to "4 bars".
constexpr int numLfoRateDivisions = 14;
const juce::StringArray& lfoRateDivisionNames ();
extern const float lfoRateDivisionBeats[numLfoRateDivisions];

// The division an lfoRatePercent value selects: value / 10, halves to even,
// within 0..13.
int lfoRateDivisionIndex (float value);

// The lfoRatePercent value that shows a division's name ("1/16" -> 10), with
// letter case and surrounding spaces ignored; other text is read as the
// value itself, a plain number within 0..130.
float lfoRateValueFromText (const juce::String& text);
} // namespace kelvo
