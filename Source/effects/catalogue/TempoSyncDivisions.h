#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
constexpr int tempoSyncDivisionCount = 12;

// Lengths in beats (quarter notes), parallel to tempoSyncDivisionNames();
// index 0 "Free" has no length.
extern const float tempoSyncDivisionBeats[tempoSyncDivisionCount];

// "Free", "1/16T" … "1 bar".
const juce::StringArray& tempoSyncDivisionNames ();

// Knob percent -> division 1..11; the knob never selects "Free".
int tempoSyncDivisionIndex (float percent) noexcept;

// Division index -> the knob percent that selects it.
float tempoSyncDivisionPercent (int index) noexcept;
} // namespace kelvo
