#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
// Draws the meter's bar: the level filled through coloured zones near full scale.
class OutputMeterLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit OutputMeterLookAndFeel (juce::Colour meterColour = juce::Colour (0xff349aba));

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    // The bar spans the whole slider, so the zones sit where the meter's own
    // geometry puts them.
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    juce::Colour colour;
};

// The output level meter: a vertical bar from -60 dB to +2 dB with a dB
// readout below it. Fed peak samples by the editor's refresh timer, it
// averages, smooths and shows them about six times a second.
class VolumeLevelIndicator : public juce::Component, private juce::Timer
{
public:
    explicit VolumeLevelIndicator (juce::Colour colour);
    ~VolumeLevelIndicator() override;

    // One linear peak sample, 1.0 = full scale.
    void addPeakSample (float level);

    void resized() override;

    static constexpr int timerMilliseconds = 166;
    static constexpr double minimumDb = -60.0;
    static constexpr double maximumDb = 2.0;
    // Readout and bar follow changes of at least this much.
    static constexpr double updateThresholdDb = 0.1;
    static constexpr double gridAllowanceDb = 0.001;

    // Read-only views for the owner's layout and for tests.
    const juce::Slider& getLevelSlider() const noexcept { return levelSlider; }
    const juce::Label& getLevelLabel() const noexcept { return levelLabel; }

    int refreshIntervalMilliseconds() const noexcept { return getTimerInterval(); }

    // The refresh step the timer runs; public so that it can be driven directly.
    void timerCallback() override;

private:
    OutputMeterLookAndFeel meterLookAndFeel;
    juce::Slider levelSlider;
    juce::Label levelLabel;
    float peakSum = 0.0f;
    float smoothedLevel = 0.0f;
    int peakCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeLevelIndicator)
};
} // namespace kelvo
