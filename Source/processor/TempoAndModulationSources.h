#pragma once

#include "processor/ParameterTrees.h"

namespace kelvo
{
// The LFO's tempo-synced rates: 14 divisions from "1/16T" to "4 bars".
constexpr int numLfoRateDivisions = 14;
const juce::StringArray& lfoRateDivisionNames ();
extern const float lfoRateDivisionBeats[numLfoRateDivisions];

// The division an lfoRatePercent value selects: value / 10, halves to even,
// within 0..13.
int lfoRateDivisionIndex (float value);

// "1 bar" to "16 bars", the choices of swellBars.
const juce::StringArray& swellDurationNames ();
const juce::StringArray& lfoWaveformNames ();

// The tempo, LFO and swell parameters, in creation order.
void addTempoAndModulationSourceParameters (ParameterList& list, const AddModeParameters& addModeParameters);
} // namespace kelvo
