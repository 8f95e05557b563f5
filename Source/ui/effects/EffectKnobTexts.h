#pragma once

// The value texts of effect card knobs and the parsers of typed values: plain
// functions of the knob's percent value (0..100).

#include "effects/catalogue/InstrumentEffectType.h"

#include <juce_core/juce_core.h>

namespace kelvo
{
// Delay knob "A": a division name when synced, else 20..1000 ms.
juce::String delayTimeText (float percent, bool synced);
float delayTimeValue (const juce::String& text, bool synced, float current);
// Knob "A" of the syncable-rate types: the rate's period in ms, or a division when synced.
juce::String effectRatePeriodText (InstrumentEffectType type, float percent, bool synced);
float effectRatePeriodValue (InstrumentEffectType type, const juce::String& text, bool synced, float current);
// The Delay pitch knob: -12.0 st .. 12.0 st.
juce::String delayPitchText (float percent);
float delayPitchValue (const juce::String& text);
// Pitch Shift "A" (0.0 .. 12.0) and "B" (0.0 .. -12.0) semitones.
juce::String semitonesUpText (float percent);
float semitonesUpValue (const juce::String& text);
juce::String semitonesDownText (float percent);
float semitonesDownValue (const juce::String& text);
// The Reverb low cut knob "I": 20 Hz .. 600 Hz.
juce::String reverbLowCutText (float percent);
float reverbLowCutValue (const juce::String& text);
} // namespace kelvo
