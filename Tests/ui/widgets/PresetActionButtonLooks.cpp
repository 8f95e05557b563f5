/*
 * Renders the preset action button into images and compares single pixels or whole pictures with
 * colours worked out from the accent. The properties text, arrowDirection, fontHeight, selected
 * and flat are set directly, and the mouse state is forced through render, so no real pointer is
 * needed. Font and ink rules are checked through textFont and inkColour without painting.
 */
#include "ui/widgets/PresetActionButton.h"
#include "ui/widgets/ThemePalette.h"

#include "ui/widgets/WidgetTestSupport.h"

namespace kelvo
{
namespace
{
using test::hex;
using test::pixelNear;

const juce::Colour accent (0xff349aba);
const juce::Colour nothing (0x00000000);

// Walks the bounds of a, so both images should have the same size: pixels of b beyond them are not
// counted, and where b is smaller juce::Image returns transparent.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y);
    return count;
}

// The state stays on the button after the call. The default argument therefore matters: a plain
// render puts a pressed or hovered button back to normal first.
juce::Image render (PresetActionButton& b, juce::Button::ButtonState state = juce::Button::buttonNormal)
{
    b.setState (state);
    return test::snapshotOf (b);
}

TEST (PresetActionButtonLooks, DefaultsAndName)
{
    PresetActionButton b ("Load", accent);
    EXPECT_EQ (b.text, "Load");
    EXPECT_TRUE (b.getButtonText().isEmpty());
    EXPECT_TRUE (b.getName().isEmpty());
    EXPECT_EQ (b.arrowDirection, 0);
    EXPECT_EQ (b.fontHeight, 0.0f);
    EXPECT_FALSE (b.selected);
    EXPECT_FALSE (b.flat);
    EXPECT_EQ (b.getNumChildComponents(), 0);
}

TEST (PresetActionButtonLooks, FontHeightRule)
{
    PresetActionButton b ("Load", accent);
    b.setSize (80, 28);
    // With fontHeight at 0 the text takes half the button's height, 28 / 2 = 14. Any positive
    // value is used as it is, whatever the height.
    EXPECT_FLOAT_EQ (b.textFont().getHeight(), 14.0f);
    EXPECT_TRUE (b.textFont().isBold());
    b.fontHeight = 11.0f;
    EXPECT_FLOAT_EQ (b.textFont().getHeight(), 11.0f);
    b.setSize (80, 60);
    EXPECT_FLOAT_EQ (b.textFont().getHeight(), 11.0f);
    b.fontHeight = -2.0f;
    // A negative height counts as unset, so the rule falls back to 60 / 2 = 30.
    EXPECT_FLOAT_EQ (b.textFont().getHeight(), 30.0f);
}

TEST (PresetActionButtonLooks, InkPerLook)
{
    PresetActionButton b ("Load", accent);
    EXPECT_EQ (hex (b.inkColour (false, false)), hex (themePalette().iconInk));
    // Without flat, hover and press leave the ink alone.
    EXPECT_EQ (hex (b.inkColour (true, true)), hex (themePalette().iconInk));
    b.flat = true;
    EXPECT_EQ (hex (b.inkColour (false, false)), "0xff349aba");
    // Worked for red, 0x34 = 52: 255 - 203 / 1.12 = 73.75, cut to 73 = 0x49.
    EXPECT_EQ (hex (b.inkColour (true, false)), "0xff49a4c1"); // 255 - (255 - c) / 1.12
    EXPECT_EQ (hex (b.inkColour (false, true)), "0xff2d85a1"); // c / 1.15
    // Pressed wins over hovered when both are set.
    EXPECT_EQ (hex (b.inkColour (true, true)), "0xff2d85a1");
    b.selected = true;
    EXPECT_EQ (hex (b.inkColour (false, false)), "0xff349aba");
}

TEST (PresetActionButtonLooks, SelectedFillEqualsPressedFill)
{
    // The empty text keeps glyphs out of the image, so the centre pixel shows the fill alone.
    PresetActionButton b ("", accent);
    b.setSize (80, 28);
    b.selected = true;
    const auto selected = render (b);
    b.selected = false;
    const auto pressed = render (b, juce::Button::buttonDown);
    EXPECT_EQ (differingPixels (selected, pressed), 0);
    EXPECT_TRUE (pixelNear (selected, 40, 14, test::faceColourAt (accent, 14, 28), 2));
    const auto idle = render (b);
    EXPECT_TRUE (pixelNear (idle, 40, 14, test::faceColourAt (makeColourShades (accent).darker, 14, 28), 2));
    const auto hovered = render (b, juce::Button::buttonOver);
    EXPECT_TRUE (pixelNear (hovered, 40, 14, test::faceColourAt (makeColourShades (accent).dark, 14, 28), 2));
}

TEST (PresetActionButtonLooks, FlatLookPaintsNoBackground)
{
    PresetActionButton b ("X", accent);
    b.setSize (80, 28);
    b.flat = true;
    // Selected would fill the other look with the base shade; here it must paint nothing either.
    b.selected = true;
    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        const auto image = render (b, state);
        // Both points lie near the edges, clear of the centred letter, and the tolerance of 0
        // demands full transparency.
        EXPECT_TRUE (pixelNear (image, 3, 14, nothing, 0));
        EXPECT_TRUE (pixelNear (image, 76, 3, nothing, 0));
    }
}

TEST (PresetActionButtonLooks, ArrowReplacesTheText)
{
    PresetActionButton withText ("Next", accent);
    PresetActionButton withoutText ("", accent);
    for (auto* b : { &withText, &withoutText })
    {
        b->setSize (40, 28);
        b->flat = true;
        b->arrowDirection = 1;
    }
    // One button has a text and the other has none, so equal images prove that the text is not
    // drawn beside the arrow.
    EXPECT_EQ (differingPixels (render (withText), render (withoutText)), 0);

    // Right chevron: apex at (20 + 0.6 x 4.76, 14); left: at (20 - 2.856, 14).
    const auto right = render (withoutText);
    // The apex at x = 22.86 falls in pixel 22, and row 13 lies just above the centre line at y =
    // 14. The wide tolerance leaves room for antialiasing at the tip.
    EXPECT_TRUE (test::colourNear (right.getPixelAt (22, 13), accent, 60));
    EXPECT_TRUE (pixelNear (right, 16, 13, nothing, 0));
    withoutText.arrowDirection = -1;
    const auto left = render (withoutText);
    EXPECT_TRUE (test::colourNear (left.getPixelAt (17, 13), accent, 60));
    EXPECT_TRUE (pixelNear (left, 23, 13, nothing, 0));

    // Back to 0: the text shows again.
    withText.arrowDirection = 0;
    EXPECT_GT (differingPixels (render (withText), right), 0);
}

} // namespace
} // namespace kelvo
