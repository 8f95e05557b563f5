/*
 * Feeds peak samples to VolumeLevelIndicator and calls its timer callback by hand, so the metering
 * is checked without waiting for real time. A tick averages the samples gathered since the last
 * one, moves the smoothed level 15 % of the way to that mean, turns it into decibels with a floor
 * of -60 and updates label and slider when the change is large enough. A tick with no samples
 * changes nothing. The drawing tests then read pixels of the bar, which is filled up to the level
 * in coloured zones.
 */
#include "ui/widgets/ThemePalette.h"
#include "ui/widgets/VolumeLevelIndicator.h"

#include "ui/widgets/WidgetTestSupport.h"

#include <cmath>

namespace kelvo
{
namespace
{
const juce::Colour accent (0xff349aba);

// One refresh tick with the given peak sample.
void tick (VolumeLevelIndicator& meter, float level)
{
    meter.addPeakSample (level);
    meter.timerCallback();
}

TEST (VolumeLevelIndicatorMetering, StartsSilentWithItsTimer)
{
    VolumeLevelIndicator meter (accent);
    EXPECT_EQ (meter.getLevelLabel().getText(), "-60.0");
    EXPECT_EQ (meter.refreshIntervalMilliseconds(), 166);
    EXPECT_DOUBLE_EQ (meter.getLevelSlider().getValue(), -60.0);
    EXPECT_DOUBLE_EQ (meter.getLevelSlider().getMinimum(), -60.0);
    EXPECT_DOUBLE_EQ (meter.getLevelSlider().getMaximum(), 2.0);
    EXPECT_DOUBLE_EQ (meter.getLevelSlider().getInterval(), 0.1);
    EXPECT_EQ (meter.getLevelSlider().getSliderStyle(), juce::Slider::LinearBarVertical);
    bool clicks = true, childClicks = true;
    meter.getLevelSlider().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_EQ (test::hex (meter.getLevelLabel().findColour (juce::Label::textColourId)), "0xff73b9cf");
    EXPECT_FLOAT_EQ (meter.getLevelLabel().getMinimumHorizontalScale(), 1.0f);
}

TEST (VolumeLevelIndicatorMetering, FirstTickAveragesAndSmooths)
{
    VolumeLevelIndicator meter (accent);
    // Two samples averaging 0.5: smoothed 0.15 x 0.5 = 0.075, 20 log10(0.075) = -22.5 dB.
    meter.addPeakSample (0.25f);
    // Taking the larger sample instead of the mean would give 0.15 x 0.75 = 0.1125, or -19.0 dB,
    // so these two values tell the two methods apart.
    meter.addPeakSample (0.75f);
    meter.timerCallback();
    const double expected = 20.0 * std::log10 (0.075);
    EXPECT_EQ (meter.getLevelLabel().getText(), juce::String (expected, 1));
    EXPECT_NEAR (meter.getLevelSlider().getValue(), expected, 0.05 + 1e-9);
}

TEST (VolumeLevelIndicatorMetering, NoSamplesLeaveTheBarAsItIs)
{
    VolumeLevelIndicator meter (accent);
    tick (meter, 0.5f);
    const auto text = meter.getLevelLabel().getText();
    const auto value = meter.getLevelSlider().getValue();
    // An empty tick is not a silent one: a sample of 0 would pull the level down by 1.41 dB.
    meter.timerCallback();
    meter.timerCallback();
    EXPECT_EQ (meter.getLevelLabel().getText(), text);
    EXPECT_DOUBLE_EQ (meter.getLevelSlider().getValue(), value);
}

TEST (VolumeLevelIndicatorMetering, FullScaleConvergesToZeroNeverNegativeZero)
{
    VolumeLevelIndicator meter (accent);
    double smoothed = 0.0;
    for (int n = 1; n <= 200; ++n)
    {
        tick (meter, 1.0f);
        // Repeats the meter's smoothing beside it: 0.15 after the first tick, 0.2775 after the
        // second, and 1 - 0.85^n after n.
        smoothed += (1.0 - smoothed) * 0.15;
        const auto text = meter.getLevelLabel().getText();
        // Just below full scale the level is a tiny negative number such as -0.04 dB, which one
        // decimal would print with a minus sign.
        EXPECT_NE (text, "-0.0") << "tick " << n;
        // The readout lags the exact level by less than the 0.1 dB update step.
        const double db = juce::jmax (-60.0, 20.0 * std::log10 (smoothed));
        // 0.151 is the 0.1 dB update step plus 0.05 for rounding to one decimal, with a small
        // margin.
        EXPECT_NEAR (text.getDoubleValue(), db, 0.151) << "tick " << n;
    }
    EXPECT_EQ (meter.getLevelLabel().getText(), "0.0");
    EXPECT_NEAR (meter.getLevelSlider().getValue(), 0.0, 1e-9);
}

TEST (VolumeLevelIndicatorMetering, SilenceAfterLoudFallsByTheSmoothingFactor)
{
    VolumeLevelIndicator meter (accent);
    for (int n = 0; n < 200; ++n)
        tick (meter, 1.0f);
    // Each silent tick keeps 85 % of the level: -1.41 dB per tick.
    tick (meter, 0.0f);
    EXPECT_EQ (meter.getLevelLabel().getText(), juce::String (20.0 * std::log10 (0.85), 1));
    tick (meter, 0.0f);
    EXPECT_EQ (meter.getLevelLabel().getText(), juce::String (20.0 * std::log10 (0.85 * 0.85), 1));
    for (int n = 0; n < 200; ++n)
        tick (meter, 0.0f);
    // At 1.41 dB a tick the floor is reached after about 43 silent ticks, so 200 are plenty. The
    // floor also covers a level of zero, whose logarithm is minus infinity.
    EXPECT_EQ (meter.getLevelLabel().getText(), "-60.0");
    EXPECT_DOUBLE_EQ (meter.getLevelSlider().getValue(), -60.0);
}

TEST (VolumeLevelIndicatorMetering, SmallChangesLeaveTheReadout)
{
    VolumeLevelIndicator meter (accent);
    // Settle at -20 dB (0.1 linear).
    for (int n = 0; n < 300; ++n)
        tick (meter, 0.1f);
    const auto settled = meter.getLevelLabel().getText();
    EXPECT_EQ (settled, "-20.0");
    // 0.1 x 1.005 moves the smoothed level by 0.15 x 0.0005 = 0.007 dB: no update.
    tick (meter, 0.1005f);
    EXPECT_EQ (meter.getLevelLabel().getText(), settled);
    // A jump to 0.2 moves it by 20 log10(0.115 / 0.1) = 1.2 dB.
    tick (meter, 0.2f);
    EXPECT_NE (meter.getLevelLabel().getText(), settled);
}

TEST (VolumeLevelIndicatorMetering, LayoutPutsTheLabelBelowTheBar)
{
    VolumeLevelIndicator meter (accent);
    meter.setSize (40, 200);
    EXPECT_EQ (meter.getLevelLabel().getBounds(), juce::Rectangle<int> (0, 184, 40, 16));
    EXPECT_EQ (meter.getLevelSlider().getBounds(), juce::Rectangle<int> (0, 0, 40, 184));
    meter.setSize (40, 12); // less than 16 high: all label
    EXPECT_EQ (meter.getLevelLabel().getBounds(), juce::Rectangle<int> (0, 0, 40, 12));
    // The label takes its 16 px first, or the whole height when there is less, so the bar is left
    // with nothing.
    EXPECT_EQ (meter.getLevelSlider().getHeight(), 0);
}

TEST (VolumeLevelIndicatorMetering, FullLevelShowsTheZonesAtTheirHeights)
{
    VolumeLevelIndicator meter (accent);
    meter.setSize (40, 200);
    for (int n = 0; n < 200; ++n)
        tick (meter, 1.0f);
    const auto image = test::snapshotOf (meter);

    // The bar area of the 184 px slider: top 4, height 176, bottom 180; L dB at 180 - (L + 60) x 176 / 62.
    auto yOf = [] (double db) { return 180.0 - (db + 60.0) * 176.0 / 62.0; };
    // Sampling midway between two limits keeps clear of the zone edges. For 0 and -2 dB the rows
    // are about 9.7 and 15.4, so row 13 is read.
    auto rowBetween = [&] (double upperDb, double lowerDb) { return juce::roundToInt ((yOf (upperDb) + yOf (lowerDb)) / 2.0); };
    const int x = 20;
    EXPECT_TRUE (test::pixelNear (image, x, rowBetween (0.0, -2.0), juce::Colour (0xffdf4b47), 0));
    EXPECT_TRUE (test::pixelNear (image, x, rowBetween (-2.0, -6.0), juce::Colour (0xffe58a32), 0));
    EXPECT_TRUE (test::pixelNear (image, x, rowBetween (-6.0, -12.0), juce::Colour (0xffe0c342), 0));
    EXPECT_TRUE (test::pixelNear (image, x, rowBetween (-12.0, -60.0), accent, 0));
    // Above the level edge (0 dB) and outside the fill columns: nothing.
    EXPECT_TRUE (test::pixelNear (image, x, juce::roundToInt (yOf (1.5)), juce::Colour (0x00000000), 0));
    // The fill covers columns 9 to 30, 22 px centred in a width of 40. Row 100 is near -31.8 dB,
    // inside the lowest zone.
    EXPECT_TRUE (test::pixelNear (image, 8, 100, juce::Colour (0x00000000), 0));
    EXPECT_TRUE (test::pixelNear (image, 9, 100, accent, 0));
    EXPECT_TRUE (test::pixelNear (image, 30, 100, accent, 0));
    EXPECT_TRUE (test::pixelNear (image, 31, 100, juce::Colour (0x00000000), 0));
}

TEST (VolumeLevelIndicatorMetering, SilentBarIsEmpty)
{
    VolumeLevelIndicator meter (accent);
    meter.setSize (40, 200);
    const auto image = test::snapshotOf (meter);
    // Rows stop at 184 because the label with its text starts there. At -60 dB the fill has no
    // height.
    for (int y = 0; y < 184; y += 7)
        EXPECT_TRUE (test::pixelNear (image, 20, y, juce::Colour (0x00000000), 0));
}

TEST (VolumeLevelIndicatorMetering, BarDrawsOnlyVerticalStyles)
{
    OutputMeterLookAndFeel lookAndFeel (accent);
    juce::Slider slider;
    slider.setRange (-60.0, 2.0, 0.1);
    slider.setValue (0.0);
    for (auto style : { juce::Slider::LinearHorizontal, juce::Slider::LinearBar, juce::Slider::Rotary })
    {
        juce::Image image (juce::Image::ARGB, 40, 100, true);
        juce::Graphics g (image);
        lookAndFeel.drawLinearSlider (g, 0, 0, 40, 100, 50.0f, 0.0f, 100.0f, style, slider);
        EXPECT_TRUE (test::pixelNear (image, 20, 80, juce::Colour (0x00000000), 0)) << static_cast<int> (style);
    }
    juce::Image image (juce::Image::ARGB, 40, 100, true);
    juce::Graphics g (image);
    lookAndFeel.drawLinearSlider (g, 0, 0, 40, 100, 50.0f, 0.0f, 100.0f, juce::Slider::LinearVertical, slider);
    // The same call with a vertical style does paint this pixel, so the empty results above come
    // from the style and not from the arguments.
    EXPECT_TRUE (test::pixelNear (image, 20, 80, accent, 0));
}
} // namespace
} // namespace kelvo
