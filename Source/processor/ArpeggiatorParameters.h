#pragma once

#include "engine/ParameterTrees.h"

namespace kelvo
{
constexpr int numArpeggiatorSteps = 32;

// The nine arpeggiator modes, "Up" to "Pattern"; the index is arpMode's value.
const juce::StringArray& arpModeNames ();

// The four on-screen keyboard settings (octaves and velocities of both rows).
void addVirtualKeyboardParameters (ParameterList& list);

// arpOn, arpMode, arpRatePercent, arpPatternLength, then the 32 pattern steps
// (Note, Velocity, Length, Octave each; step numbers in IDs count from 0).
void addArpeggiatorParameters (ParameterList& list);
} // namespace kelvo
