#pragma once

#include "engine/ParameterRow.h"

namespace kelvo
{
// The controls the layout builder creates itself, in creation order, split at
// the points where the other builders are called.
struct GlobalParameterRows
{
    const ParameterRow* rows;
    size_t size;
};

GlobalParameterRows globalParametersBeforeFM (); // power .. wheelCurve
GlobalParameterRows panSpreadOrderParameters (); // only when the FM layout has panSpread
GlobalParameterRows globalParametersAfterFM ();  // glideMs .. reverbDecay's Mode family
GlobalParameterRows envelopeModeParameters ();   // the four envelope Mode families, last of all

const juce::StringArray& midiChannelNames ();
const juce::StringArray& expressionModeNames ();
const juce::StringArray& slideModeNames ();
const juce::StringArray& expressionCurveNames ();
const juce::StringArray& panSpreadKeyboardModeNames ();
const juce::StringArray& playModeNames ();
} // namespace kelvo
