/*
 * Turns four numbers, load and level each as current value and maximum, into label text. The
 * numbers are plain public fields, so whoever writes them must call refreshReadouts before the
 * labels follow. A reset button drops its maximum to the floor, 0 percent or -1000 dB, and
 * setPresetMeasurements replaces both maxima when another preset becomes current.
 */
#include "ui/presets/PresetMeasurementStrip.h"

#include <cmath>

namespace kelvo
{
PresetMeasurementStrip::PresetMeasurementStrip ()
{
    for (auto* label : {&cpuNowLabel, &cpuMaxLabel, &levelNowLabel, &levelMaxLabel})
    {
        label->setColour (juce::Label::textColourId, themePalette ()[7]);
        label->setFont (juce::Font (10.0f, juce::Font::bold));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    cpuResetButton.onClick = [this]
    {
        cpuMax = 0.0f;
        refreshReadouts ();
    };
    levelResetButton.onClick = [this]
    {
        levelMax = -1000.0f;
        refreshReadouts ();
    };
    addAndMakeVisible (cpuResetButton);
    addAndMakeVisible (levelResetButton);
    refreshReadouts ();
}

void PresetMeasurementStrip::setPresetMeasurements (const juce::String& presetId, const juce::String& bankId,
                                                    float cpuPercent, float outputDb)
{
    // The list calls this on each rebuild, so the key guards the measured maxima. An empty preset
    // ID skips the guard, and the maxima are then taken again on each call.
    const auto key = presetId + "/" + bankId;
    if (presetId.isNotEmpty () && key == measuredPresetKey)
        return;
    measuredPresetKey = key;
    // A negative load, such as the -1 passed for an unsaved sound, becomes 0.
    cpuMax = juce::jmax (cpuPercent, 0.0f);
    levelMax = outputDb;
    refreshReadouts ();
}

juce::String PresetMeasurementStrip::formatLevelText (float db)
{
    if (db > -1000.0f) // false for a NaN as well
        return juce::String (db, 1) + " dB";
    return "-INF dB";
}

void PresetMeasurementStrip::refreshReadouts ()
{
    cpuNowLabel.setText ("CPU " + juce::String (cpuNow, 1) + "%", juce::dontSendNotification);
    cpuMaxLabel.setText ("MAX " + juce::String (cpuMax, 1) + "%", juce::dontSendNotification);
    levelNowLabel.setText (formatLevelText (levelNow), juce::dontSendNotification);
    levelMaxLabel.setText ("MAX " + formatLevelText (levelMax), juce::dontSendNotification);
}

void PresetMeasurementStrip::resized ()
{
    // 62 is two 26-pixel buttons plus five gaps of 2. A strip 302 wide gives each label 240 / 4 =
    // 60.
    const int w = juce::jmax ((getWidth () - 62) / 4, 42);
    const int h = getHeight ();
    int x = 0;
    auto place = [&] (juce::Component& c, int width, int inset)
    {
        // Below 230 pixels the 42-pixel minimum no longer fits, and the last parts shrink, down to
        // zero, instead of running past the edge.
        const int taken = juce::jmax (0, juce::jmin (width, getWidth () - x));
        c.setBounds (x, inset, taken, juce::jmax (0, h - 2 * inset));
        x += taken;
    };
    auto gap = [&] { x += juce::jmax (0, juce::jmin (2, getWidth () - x)); };
    place (cpuResetButton, 26, 1);
    gap ();
    place (cpuNowLabel, w, 0);
    gap ();
    place (cpuMaxLabel, w, 0);
    gap ();
    place (levelResetButton, 26, 1);
    gap ();
    place (levelNowLabel, w, 0);
    gap ();
    place (levelMaxLabel, w, 0);
}
} // namespace kelvo
