/*
 * Checks the curve preview and the LFO icon, first as plain functions from number to number and
 * then as pixels. The drawing tests set public fields, give the component a size and take a
 * snapshot, so the size has to be set before the snapshot and fixes all expected coordinates.
 * Pixel (x, y) covers x to x + 1 and y to y + 1, which is why samples sit half a pixel off the
 * geometry they test. A tolerance of 0 is used where a pixel is wholly covered or wholly empty,
 * and a wider one where antialiasing mixes colours.
 */
#include "ui/widgets/CurvePreview.h"
#include "ui/widgets/LfoWaveformIcon.h"
#include "ui/widgets/ThemePalette.h"

#include "ui/widgets/WidgetTestSupport.h"

namespace kelvo
{
namespace
{
using test::pixelNear;

TEST (CurveAndLfoPreviews, CurveValues)
{
    struct CurveCase
    {
        int type;
        float t, value;
    };
    // At t = 0.5, type 1 gives 0.5 x 0.5 = 0.25 and type 2 gives 1 - 0.25 = 0.75. Types 7 and -1
    // are outside the known range and return t unchanged.
    const CurveCase cases[] = {
        { 0, 0.25f, 0.25f }, { 1, 0.5f, 0.25f }, { 2, 0.5f, 0.75f }, { 3, 0.25f, 0.15625f }, // (3 - 0.5) x 0.0625
        { 3, 0.5f, 0.5f },   { 7, 0.3f, 0.3f },  { -1, 0.8f, 0.8f }, { 1, 1.0f, 1.0f },     { 2, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (CurvePreview::curveValue (c.type, c.t), c.value) << c.type << " " << c.t;
}

TEST (CurveAndLfoPreviews, UnknownTypeDrawsTheDiagonal)
{
    // Builds a fresh preview for each call, so the images can differ only through the type.
    auto render = [] (int type) {
        CurvePreview preview;
        preview.curveColour = juce::Colour (0xff349aba);
        preview.curveType = type;
        preview.setSize (80, 50);
        return test::snapshotOf (preview);
    };
    const auto linear = render (0), unknown = render (7), easeIn = render (1);
    int differs = 0, differsFromEaseIn = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 80; ++x)
        {
            differs += linear.getPixelAt (x, y) != unknown.getPixelAt (x, y);
            differsFromEaseIn += linear.getPixelAt (x, y) != easeIn.getPixelAt (x, y);
        }
    EXPECT_EQ (differs, 0);
    // Guards the check above: if the type had no effect on the drawing, zero differences would
    // prove nothing.
    EXPECT_GT (differsFromEaseIn, 0);

    // Box in insetFill; the diagonal from (6, 46) to (74, 4) passes (40, 25).
    EXPECT_TRUE (pixelNear (linear, 2, 25, themePalette().insetFill, 0));
    // The pixel's centre is (40.5, 24.5), where the diagonal is at y = 24.7. The stroke's edge may
    // blend with the box, hence the tolerance.
    EXPECT_TRUE (test::colourNear (linear.getPixelAt (40, 24), juce::Colour (0xff349aba), 24));
    EXPECT_TRUE (pixelNear (linear, 20, 10, themePalette().insetFill, 0));
}

TEST (CurveAndLfoPreviews, TinyCurveCollapsesToAPoint)
{
    CurvePreview preview;
    preview.curveColour = juce::Colour (0xffffffff);
    // The curve is inset by 6 at the sides and 4 at top and bottom, so 12 x 8 leaves an area of 0
    // x 0 at (6, 4). Pixels that are not opaque are let through because the box may cover its
    // corners only in part.
    preview.setSize (12, 8);
    const auto image = test::snapshotOf (preview);
    // Everything of the stroke lies within its rounded caps around (6, 4).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            if (std::abs (x + 0.5f - 6.0f) > 1.6f || std::abs (y + 0.5f - 4.0f) > 1.6f)
                EXPECT_TRUE (test::colourNear (image.getPixelAt (x, y), themePalette().insetFill, 0)
                             || image.getPixelAt (x, y).getAlpha() < 0xff)
                    << x << "," << y;
}

TEST (CurveAndLfoPreviews, IconBoxAndChoices)
{
    EXPECT_EQ (LfoWaveformIcon::iconBox (100.0f, 50.0f), juce::Rectangle<float> (44.0f, 23.5f, 12.0f, 5.0f));
    // A component too small for the icon gets a box of width 0, not a negative one.
    EXPECT_EQ (LfoWaveformIcon::iconBox (10.0f, 10.0f).getWidth(), 0.0f);

    struct ChoiceCase
    {
        int choice, waveform;
    };
    // Choice 3 maps to waveform 4, not 3, and choices outside 0 to 3 fall back to waveform 1.
    for (const auto& c : { ChoiceCase { 0, 0 }, ChoiceCase { 1, 1 }, ChoiceCase { 2, 2 }, ChoiceCase { 3, 4 },
                           ChoiceCase { 4, 1 }, ChoiceCase { -1, 1 } })
        EXPECT_EQ (LfoWaveformIcon::waveformForChoice (c.choice), c.waveform) << c.choice;

    LfoWaveformIcon icon;
    EXPECT_EQ (icon.waveform, 0);
    // Both start as true so that the call has to overwrite them. With both false, clicks pass
    // through the icon to what lies beneath.
    bool self = true, children = true;
    icon.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (CurveAndLfoPreviews, NoWaveformPaintsNothing)
{
    // 0 is the default, 3 is the gap between the drawn waveforms 2 and 4, and 9 is past the end.
    for (int waveform : { 0, 3, 9 })
    {
        LfoWaveformIcon icon;
        icon.waveform = waveform;
        icon.setSize (100, 50);
        const auto image = test::snapshotOf (icon);
        int painted = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                painted += image.getPixelAt (x, y).getAlpha() != 0;
        EXPECT_EQ (painted, 0) << waveform;
    }
}

TEST (CurveAndLfoPreviews, SquareAndSawStrokes)
{
    LfoWaveformIcon icon;
    icon.setSize (200, 100);
    // Box (87, 40, 26, 12): L 87, M 100, R 113, T 40, B 52.
    icon.waveform = 4;
    const auto square = test::snapshotOf (icon);
    // The samples lie just left of or just above the line they test, so full white needs a stroke
    // that reaches a whole pixel to that side.
    EXPECT_TRUE (pixelNear (square, 86, 46, juce::Colour (0xffffffff), 0)); // rising edge at L
    EXPECT_TRUE (pixelNear (square, 93, 39, juce::Colour (0xffffffff), 0)); // top from L to M
    EXPECT_TRUE (pixelNear (square, 106, 51, juce::Colour (0xffffffff), 0)); // bottom from M to R
    EXPECT_TRUE (pixelNear (square, 93, 51, juce::Colour (0x00000000), 0));

    icon.waveform = 2;
    const auto saw = test::snapshotOf (icon);
    EXPECT_TRUE (pixelNear (saw, 99, 46, juce::Colour (0xffffffff), 0)); // the drop at M
    EXPECT_TRUE (pixelNear (saw, 86, 39, juce::Colour (0x00000000), 0));

    icon.waveform = 1;
    const auto sine = test::snapshotOf (icon);
    // Peak of the sine at t = 0.24: (87 + 6.24, 46 - sin(0.48 pi) x 6).
    EXPECT_TRUE (test::colourNear (sine.getPixelAt (93, 40), juce::Colour (0xffffffff), 60));
}
} // namespace
} // namespace kelvo
