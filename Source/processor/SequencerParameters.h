#pragma once

#include "engine/ParameterTrees.h"

namespace kelvo
{
constexpr int numSequencerSteps = 32;
constexpr int numSequencerRates = 12;

// The twelve step rates, "1/32" to "1 bar"; the index is seqRateDivisionIndex's value.
const juce::StringArray& sequencerRateNames ();
// Beats per step, in the order of sequencerRateNames.
extern const float sequencerRateBeats[numSequencerRates];

// seqOn, seqRateDivisionIndex, seqLength, then the 32 steps (Offset, Octave,
// Velocity, Length, Enabled each; step numbers in IDs count from 0).
void addSequencerParameters (ParameterList& list);
} // namespace kelvo
