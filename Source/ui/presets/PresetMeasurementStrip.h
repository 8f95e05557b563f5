#pragma once

#include "ui/widgets/PresetAndVisualizationButtons.h"
#include "ui/widgets/ThemePalette.h"

namespace kelvo
{
// The current preset's processor load and output level, each now and at its
// maximum, with a reset key per maximum. The maxima start from what the
// preset file stored and rise with what the processor measures.
class PresetMeasurementStrip : public juce::Component
{
public:
    PresetMeasurementStrip ();
    // The header passes its colours; the strip draws in the palette's text colour.
    explicit PresetMeasurementStrip (const AccentColours&) : PresetMeasurementStrip () {}

    // Takes the stored maxima of another preset; the same stored preset again
    // keeps what was measured meanwhile.
    void setPresetMeasurements (const juce::String& presetId, const juce::String& bankId, float cpuPercent,
                                float outputDb);
    void refreshReadouts ();
    void resized () override;

    // "-12.3 dB"; "-INF dB" at -1000 dB or below (no signal) and for a NaN.
    static juce::String formatLevelText (float db);

    juce::Label cpuNowLabel, cpuMaxLabel, levelNowLabel, levelMaxLabel;
    PresetMeasurementResetButton cpuResetButton, levelResetButton;
    juce::String measuredPresetKey;
    float cpuNow = 0.0f;
    float cpuMax = 0.0f;
    float levelNow = -1000.0f;
    float levelMax = -1000.0f;
};
} // namespace kelvo
