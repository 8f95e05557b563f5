#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/ThemePalette.h"

#include "ui/widgets/WidgetTestSupport.h"

#include <cmath>

namespace kelvo
{
namespace
{
using test::pixelNear;

int countOutlinePoints (const juce::Path& path, int& subPaths)
{
    int points = 0;
    subPaths = 0;
    for (juce::Path::Iterator it (path); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            ++subPaths;
        if (subPaths == 1 && (it.elementType == juce::Path::Iterator::startNewSubPath
                              || it.elementType == juce::Path::Iterator::lineTo))
            ++points;
    }
    return points;
}

TEST (DrawingHelpersGeometry, GearHasThirtyTwoOutlinePointsAndAHole)
{
    const auto gear = makeGearPath ({ 10.0f, 10.0f }, 8.0f);
    EXPECT_FALSE (gear.isUsingNonZeroWinding());

    juce::Path::Iterator it (gear);
    ASSERT_TRUE (it.next());
    ASSERT_EQ (it.elementType, juce::Path::Iterator::startNewSubPath);
    // (10 + 5.92 sin(-0.27), 10 - 5.92 cos(-0.27))
    EXPECT_NEAR (it.x1, 10.0f + 5.92f * std::sin (-0.27f), 1.0e-4f);
    EXPECT_NEAR (it.y1, 10.0f - 5.92f * std::cos (-0.27f), 1.0e-4f);
    EXPECT_NEAR (it.x1, 8.42f, 0.01f);
    EXPECT_NEAR (it.y1, 4.29f, 0.01f);

    int subPaths = 0;
    EXPECT_EQ (countOutlinePoints (gear, subPaths), 32);
    EXPECT_EQ (subPaths, 2); // the outline and the hole

    // Even-odd leaves the centre empty; non-zero winding would fill it.
    EXPECT_FALSE (gear.contains (10.0f, 10.0f));
    EXPECT_TRUE (gear.contains (10.0f, 10.0f - 0.55f * 8.0f));
    auto nonZero = gear;
    nonZero.setUsingNonZeroWinding (true);
    EXPECT_TRUE (nonZero.contains (10.0f, 10.0f));
}

TEST (DrawingHelpersGeometry, IconButtonFrameSquareAndFace)
{
    juce::Image image (juce::Image::ARGB, 30, 20, true);
    juce::Graphics g (image);
    const juce::Colour colour (0xff349aba);
    const auto inner = drawIconButtonFrame (g, { 0, 0, 30, 20 }, colour, true);
    EXPECT_EQ (inner, juce::Rectangle<float> (6.0f, 1.0f, 18.0f, 18.0f));

    // A circle of diameter 18 centred at (15, 10): filled at the centre, not at the square's corner.
    EXPECT_TRUE (pixelNear (image, 15, 10, colour, 0));
    EXPECT_TRUE (pixelNear (image, 6, 1, juce::Colour (0x00000000), 0));
    EXPECT_TRUE (pixelNear (image, 3, 10, juce::Colour (0x00000000), 0));

    // The graphics is left in iconInk for the glyph.
    g.fillRect (0, 0, 2, 2);
    EXPECT_TRUE (pixelNear (image, 0, 0, themePalette().iconInk, 0));
}

TEST (DrawingHelpersGeometry, IconButtonFrameOffIsDarkened)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    drawIconButtonFrame (g, { 0, 0, 20, 20 }, juce::Colour (0xff349aba), false);
    // 0.28 darker: each channel x 0.78125, truncated.
    EXPECT_TRUE (pixelNear (image, 10, 10, juce::Colour (0xff287891), 0));
}

TEST (DrawingHelpersGeometry, IconButtonFrameOnOnePixelFillsNothing)
{
    juce::Image image (juce::Image::ARGB, 3, 3, true);
    juce::Graphics g (image);
    const auto inner = drawIconButtonFrame (g, { 1, 1, 1, 1 }, juce::Colour (0xffffffff), true);
    EXPECT_EQ (inner.getWidth(), 0.0f);
    EXPECT_EQ (inner.getHeight(), 0.0f);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE (pixelNear (image, x, y, juce::Colour (0x00000000), 0));
}

TEST (DrawingHelpersGeometry, HoverBackgroundGradientAndState)
{
    // Idle: the darker shade 0xff216378, from 0xff2d6b7f at the top to 0xff1f5d71 at the bottom.
    juce::Image image (juce::Image::ARGB, 400, 40, true);
    {
        juce::Graphics g (image);
        drawButtonHoverBackground (g, { 0.0f, 0.0f, 400.0f, 40.0f }, juce::Colour (0xff349aba), false, false, false);
    }
    EXPECT_TRUE (pixelNear (image, 200, 0, juce::Colour (0xff2d6b7f), 1));
    EXPECT_TRUE (pixelNear (image, 200, 39, juce::Colour (0xff1f5d71), 1));
    // Half way down: the mean of the two ends.
    EXPECT_TRUE (pixelNear (image, 200, 20, juce::Colour (0xff266478), 1));
    // Rounded corners of a quarter of the height: the very corner stays empty.
    EXPECT_TRUE (pixelNear (image, 0, 0, juce::Colour (0x00000000), 0));

    struct StateCase
    {
        bool active, highlighted, down;
        juce::uint32 face;
    };
    const StateCase cases[] = {
        { true, false, false, 0xff349aba }, // base when active
        { false, false, true, 0xff349aba }, // base when down
        { false, true, false, 0xff287891 }, // dark when highlighted
        { false, false, false, 0xff216378 }, // darker otherwise
    };
    for (const auto& c : cases)
    {
        juce::Image face (juce::Image::ARGB, 40, 200, true);
        {
            juce::Graphics g (face);
            drawButtonHoverBackground (g, { 0.0f, 0.0f, 40.0f, 200.0f }, juce::Colour (0xff349aba), c.active,
                                       c.highlighted, c.down);
        }
        EXPECT_TRUE (pixelNear (face, 20, 100, test::faceColourAt (juce::Colour (c.face), 100, 200), 2))
            << c.active << c.highlighted << c.down;
    }
}

TEST (DrawingHelpersGeometry, PresetNameLabelIsAPlainLabel)
{
    PresetNameLabel label;
    EXPECT_TRUE (label.getName().isEmpty());
    EXPECT_TRUE (label.getText().isEmpty());
    label.setText ("Glass Bells", juce::sendNotificationSync);
    EXPECT_EQ (label.getText(), "Glass Bells");
}
} // namespace
} // namespace kelvo
