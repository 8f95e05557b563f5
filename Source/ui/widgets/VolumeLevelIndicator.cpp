/*
 * Turns linear peak samples into a smoothed dB level and draws it as a zoned vertical bar with a
 * number below. Samples pile up in a sum and a count until the timer averages and clears them,
 * smooths the result and stores it in the slider, whose value the look and feel reads back when
 * painting. The sum is shared without a lock, so samples must come from the message thread, where
 * the timer runs.
 */
#include "ui/widgets/VolumeLevelIndicator.h"

#include "ui/widgets/ThemePalette.h"

#include <cmath>

namespace kelvo
{
namespace
{
// Zones must meet end to end and cover the slider's range, since a gap would stay unpainted.
struct LevelZone
{
    float fromDb, toDb;
    juce::uint32 argb; // 0 = the meter's own colour
};

// Bottom to top.
constexpr LevelZone levelZones[] = {
    { -60.0f, -12.0f, 0 },
    { -12.0f, -6.0f, 0xffe0c342 },
    { -6.0f, -2.0f, 0xffe58a32 },
    { -2.0f, 2.0f, 0xffdf4b47 },
};
} // namespace

OutputMeterLookAndFeel::OutputMeterLookAndFeel (juce::Colour meterColour) : colour (meterColour)
{
    // The framework frames a bar slider without a text box in this colour;
    // the meter draws no frame.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
}

juce::Slider::SliderLayout OutputMeterLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

void OutputMeterLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float,
                                               float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearVertical && style != juce::Slider::LinearBarVertical)
        return;

    const float left = static_cast<float> (x + 8);
    const float top = static_cast<float> (y + 4);
    const float barWidth = static_cast<float> (juce::jmax (width - 16, 0));
    const float h = static_cast<float> (juce::jmax (height - 8, 0));
    const float bottom = top + h;

    const float span = static_cast<float> (VolumeLevelIndicator::maximumDb - VolumeLevelIndicator::minimumDb);
    // Y grows downwards. With h = 124 and bottom = 128, one dB is 2 pixels, so -12 dB lies at 32
    // and -6 dB at 20.
    auto yForDb = [&] (float db) { return bottom - (db - static_cast<float> (VolumeLevelIndicator::minimumDb)) * h / span; };

    // The level edge follows the slider's value on the same inset scale as the zones.
    const float levelEdge = juce::jlimit (top, bottom, yForDb (static_cast<float> (slider.getValue())));

    const float fillX = left + 1.0f;
    const float fillW = barWidth - 2.0f;
    if (fillW <= 0.0f)
        return;

    for (const auto& zone : levelZones)
    {
        // Cuts the zone off at the level. In that example -9 dB puts the edge at 26: the -12 to -6
        // zone fills 26 to 32, while the next one gets 26 to 20, a negative height, and is
        // skipped.
        const float upper = juce::jmax (levelEdge, yForDb (zone.toDb));
        const float lower = juce::jmin (bottom, yForDb (zone.fromDb));
        if (lower - upper > 0.0f)
        {
            g.setColour (zone.argb == 0 ? colour : juce::Colour (zone.argb));
            g.fillRect (juce::Rectangle<float> (fillX, upper, fillW, lower - upper));
        }
    }
}

VolumeLevelIndicator::VolumeLevelIndicator (juce::Colour colour) : meterLookAndFeel (colour)
{
    levelSlider.setSliderStyle (juce::Slider::LinearBarVertical);
    levelSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    levelSlider.setRange (minimumDb, maximumDb, 0.1);
    levelSlider.setScrollWheelEnabled (false);
    levelSlider.setInterceptsMouseClicks (false, false);
    levelSlider.setLookAndFeel (&meterLookAndFeel);
    levelSlider.setValue (minimumDb, juce::dontSendNotification);
    addAndMakeVisible (levelSlider);

    levelLabel.setFont (juce::Font (15.0f));
    levelLabel.setJustificationType (juce::Justification::centred);
    levelLabel.setBorderSize (juce::BorderSize<int> (0));
    levelLabel.setMinimumHorizontalScale (1.0f);
    levelLabel.setColour (juce::Label::textColourId, makeColourShades (colour).light);
    // The timer writes the text only when the level moves, so silence from the start would leave
    // the label empty.
    levelLabel.setText ("-60.0", juce::dontSendNotification);
    addAndMakeVisible (levelLabel);

    startTimer (timerMilliseconds);
}

VolumeLevelIndicator::~VolumeLevelIndicator()
{
    stopTimer();
    levelSlider.setLookAndFeel (nullptr);
}

void VolumeLevelIndicator::addPeakSample (float level)
{
    peakSum += level;
    peakCount += 1;
}

void VolumeLevelIndicator::resized()
{
    const int w = getWidth(), h = getHeight();
    const int labelHeight = juce::jmin (h, 16);
    levelLabel.setBounds (0, h - labelHeight, w, labelHeight);
    levelSlider.setBounds (0, 0, w, h - labelHeight);
}

void VolumeLevelIndicator::timerCallback()
{
    // No samples leaves the readout where it is instead of counting as silence, and keeps a zero
    // count out of the division.
    if (peakCount <= 0)
        return;

    const float average = peakSum / static_cast<float> (peakCount);
    peakSum = 0.0f;
    peakCount = 0;

    // Each tick closes 15% of the gap. From silence, a steady 1.0 gives 0.15, then 0.2775, or
    // about -16.5 and -11.1 dB.
    smoothedLevel += (average - smoothedLevel) * 0.15f;

    // The floor keeps log10 away from zero; silence gives -120 dB here and -60 after the clamps.
    float db = 20.0f * std::log10 (juce::jmax (smoothedLevel, 1.0e-6f));
    db = juce::jmax (db, -100.0f);
    db = juce::jmax (db, static_cast<float> (minimumDb));

    // The slider holds its value on a 0.1 dB grid while dB is exact, and the
    // float smoothing stops a hair short of full scale; without a small
    // allowance a steady full-scale signal would stall the readout at "-0.1".
    if (std::abs (static_cast<double> (db) - levelSlider.getValue()) >= updateThresholdDb - gridAllowanceDb)
    {
        // The slider limits this to +2 dB, but the label takes db itself, so a hotter signal still
        // shows its number.
        levelSlider.setValue (db, juce::dontSendNotification);
        // Keeps a minus sign off a level that rounds to zero, such as -0.04.
        const float shown = std::abs (db) < 0.05f ? 0.0f : db;
        levelLabel.setText (juce::String (shown, 1), juce::dontSendNotification);
    }
}
} // namespace kelvo
