/*
 * Checks the small drawn buttons by setting their state directly and reading single pixels of a
 * snapshot. Expected colours come from the accent, its darker shades, the disabled colours and the
 * palette's iconInk, so a pixel tells which state the paint code chose. Sizes are set before each
 * snapshot, and the sample points are worked out from them. Where two inputs could decide the
 * look, a test sets them against each other to show which one wins. Placement, clamping and click
 * behaviour are checked without pixels.
 */
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/ThemePalette.h"

#include "ui/widgets/WidgetTestSupport.h"

namespace kelvo
{
namespace
{
using test::pixelNear;

const juce::Colour accent (0xff349aba);
// Fully transparent, the colour of snapshot pixels that were never painted.
const juce::Colour nothing (0x00000000);

TEST (IconButtonsBehaviour, CornerBadgeOverhangsTheCard)
{
    juce::Component parent, card, badge;
    parent.setSize (400, 300);
    parent.addAndMakeVisible (badge);
    parent.addAndMakeVisible (card);
    // Hidden first, so that the visibility checked below is the work of placeCornerBadge.
    badge.setVisible (false);
    placeCornerBadge (badge, { 100, 50, 200, 115 });
    // The card's right edge is 100 + 200 = 300 and its top is 50. With an overhang of 3, a 14 px
    // badge starts at 300 + 3 - 14 = 289 and 50 - 3 = 47.
    EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (289, 47, 14, 14));
    EXPECT_TRUE (badge.isVisible());
    // The badge was added before the card and so began at index 0, behind it. Later children are
    // drawn on top.
    EXPECT_EQ (parent.getIndexOfChildComponent (&badge), 1); // in front of the card
    EXPECT_FALSE (badge.hasKeyboardFocus (false));
}

TEST (IconButtonsBehaviour, DiceFaceIsClampedToOneToSix)
{
    struct FaceCase
    {
        int given, shown;
    };
    const FaceCase cases[] = { { 0, 1 }, { -3, 1 }, { 1, 1 }, { 4, 4 }, { 6, 6 }, { 9, 6 } };
    for (const auto& c : cases)
    {
        MinimalDiceButton dice (accent);
        dice.setFace (c.given);
        EXPECT_EQ (dice.face, c.shown) << c.given;
    }
    // A die that was never given a face shows 5, which the stacked test relies on.
    EXPECT_EQ (MinimalDiceButton (accent).face, 5);
}

// Pips of a 30 x 30 die: L = 8.4, R = 21.6; pip rows over the face height 21:
// T = 5.88, B = 15.12, centre (15, 10.5).
bool pipAt (const juce::Image& image, float x, float y)
{
    // Takes a position in drawing coordinates. Pixel n has its centre at n + 0.5, so half a pixel
    // is taken off before rounding: x = 8.4 becomes 7.9 and then pixel 8.
    return test::colourNear (image.getPixelAt (juce::roundToInt (x - 0.5f), juce::roundToInt (y - 0.5f)),
                             themePalette().iconInk, 12);
}

TEST (IconButtonsBehaviour, DicePipsPerFace)
{
    // The seven pip places in the groups that appear together: corners2 is top left with bottom
    // right, corners4 the other two corners, and middles the two at the sides at half height.
    struct PipCase
    {
        int face;
        bool centre, corners2, corners4, middles;
    };
    // The groups add up to the face: 3 is the centre plus one pair, 5 the centre plus two pairs,
    // and 6 three pairs without the centre.
    const PipCase cases[] = { { 1, true, false, false, false }, { 2, false, true, false, false },
                              { 3, true, true, false, false },  { 4, false, true, true, false },
                              { 5, true, true, true, false },   { 6, false, true, true, true } };
    for (const auto& c : cases)
    {
        MinimalDiceButton dice (accent);
        dice.setSize (30, 30);
        dice.setFace (c.face);
        const auto image = test::snapshotOf (dice);
        // EXPECT_EQ against the table also fails on a pip that should not be there, not just on a
        // missing one.
        EXPECT_EQ (pipAt (image, 15.0f, 10.5f), c.centre) << "face " << c.face;
        EXPECT_EQ (pipAt (image, 8.4f, 5.88f), c.corners2) << "face " << c.face;
        EXPECT_EQ (pipAt (image, 21.6f, 15.12f), c.corners2) << "face " << c.face;
        EXPECT_EQ (pipAt (image, 21.6f, 5.88f), c.corners4) << "face " << c.face;
        EXPECT_EQ (pipAt (image, 8.4f, 15.12f), c.corners4) << "face " << c.face;
        EXPECT_EQ (pipAt (image, 8.4f, 10.5f), c.middles) << "face " << c.face;
        EXPECT_EQ (pipAt (image, 21.6f, 10.5f), c.middles) << "face " << c.face;
    }
}

TEST (IconButtonsBehaviour, StackedDieFaceAndNoWave)
{
    MinimalDiceButton dice (accent);
    dice.setSize (30, 30);
    // The face number is left at its default of 5, so both the centre pip and the top left pip
    // have to show.
    dice.stacked = true;
    const auto image = test::snapshotOf (dice);
    // s = 3.3: the face is (0, 6.6, 23.4, 23.4); its pips use the whole face height.
    EXPECT_TRUE (pipAt (image, 0.5f * 23.4f, 6.6f + 0.5f * 23.4f));
    // 0.28 x 23.4 = 6.55, so this pip is centred at (6.55, 13.15).
    EXPECT_TRUE (pipAt (image, 0.28f * 23.4f, 6.6f + 0.28f * 23.4f));
    // Right of the face only the two outlines behind it show; top-left is empty.
    EXPECT_TRUE (pixelNear (image, 1, 1, nothing, 0));
    // The face itself fills its left edge at mid-height.
    EXPECT_TRUE (test::colourNear (image.getPixelAt (1, 18), test::faceColourAt (makeColourShades (accent).darker, 18.0f, 6.6f, 23.4f), 2));
}

TEST (IconButtonsBehaviour, PowerButtonFollowsLitUnlessItToggles)
{
    // The stroke covers x from 1.9 to 4.1 here, so pixel 2 is wholly inked and can be compared
    // with a tolerance of 0.
    auto inkAtLeft = [] (MinimalPowerButton& b) {
        b.setSize (30, 30);
        // The arc's leftmost point (3, 15), stroke 2.2 wide.
        return test::snapshotOf (b).getPixelAt (2, 15);
    };
    MinimalPowerButton button (accent);
    EXPECT_TRUE (button.lit);
    EXPECT_TRUE (test::colourNear (inkAtLeft (button), accent, 0));

    button.lit = false;
    // lit and the toggle state now disagree, so the colour shows which of them is read. While
    // clicks do not toggle the button, it is lit.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (test::colourNear (inkAtLeft (button), disabledAccentColours().base, 0));

    // Nothing else changes: lit is still false and the toggle state still true, yet the ink turns
    // to the accent because the toggle state now decides.
    button.setClickingTogglesState (true);
    EXPECT_TRUE (test::colourNear (inkAtLeft (button), accent, 0));
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_TRUE (test::colourNear (inkAtLeft (button), disabledAccentColours().base, 0));
}

TEST (IconButtonsBehaviour, PowerButtonImageOpacity)
{
    juce::Image logo (juce::Image::ARGB, 30, 30, true);
    // An opaque white image makes the alpha of a snapshot pixel equal to the opacity it was drawn
    // with, for example 0.92 x 255 = 235 after rounding.
    logo.clear (logo.getBounds(), juce::Colour (0xffffffff));
    MinimalPowerButton button (accent);
    button.setSize (30, 30);
    button.setImage (logo);
    button.lit = false;
    // The mouse is over the button while it is unlit, to show that hovering does not raise the
    // opacity as it does when lit.
    button.setState (juce::Button::buttonOver);
    // Unlit: 0.28 whatever the mouse does.
    EXPECT_NEAR (test::snapshotOf (button).getPixelAt (15, 15).getAlpha(), juce::roundToInt (0.28f * 255.0f), 2);
    button.lit = true;
    button.setState (juce::Button::buttonNormal);
    EXPECT_NEAR (test::snapshotOf (button).getPixelAt (15, 15).getAlpha(), juce::roundToInt (0.92f * 255.0f), 2);
    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (test::snapshotOf (button).getPixelAt (15, 15).getAlpha(), 255);
    button.setState (juce::Button::buttonDown);
    EXPECT_NEAR (test::snapshotOf (button).getPixelAt (15, 15).getAlpha(), juce::roundToInt (0.78f * 255.0f), 2);
    // Clipped to corners of 0.2 x width.
    EXPECT_EQ (test::snapshotOf (button).getPixelAt (0, 0).getAlpha(), 0);
}

TEST (IconButtonsBehaviour, LimiterFlipsOnEveryClickWithoutBackground)
{
    MasterLimiterButton limiter (accent);
    limiter.setSize (30, 16);
    EXPECT_TRUE (limiter.getClickingTogglesState());
    EXPECT_FALSE (limiter.getToggleState());
    // Two clicks in a row have to switch on and off again, so the state depends on the one before
    // and not on the click alone.
    test::releasePressAt (limiter, { 15.0f, 8.0f });
    EXPECT_TRUE (limiter.getToggleState());
    test::releasePressAt (limiter, { 15.0f, 8.0f });
    EXPECT_FALSE (limiter.getToggleState());

    // Clears any hover or pressed state left by the clicks, so the colours below are those at
    // rest.
    limiter.setState (juce::Button::buttonNormal);
    for (bool on : { false, true })
    {
        limiter.setToggleState (on, juce::dontSendNotification);
        const auto image = test::snapshotOf (limiter);
        EXPECT_TRUE (pixelNear (image, 0, 0, nothing, 0));
        EXPECT_TRUE (pixelNear (image, 29, 15, nothing, 0));
        // The brightest text pixel is the ink: the accent when on, the grey when off.
        juce::Colour strongest = nothing;
        // Glyph edges are antialiased and partly transparent, so the most opaque pixel is the
        // closest to the pure ink. Its alpha is then forced to 1 to compare the colour alone. If
        // no text were drawn, strongest would stay transparent black and miss the accent.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 30; ++x)
                if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                    strongest = image.getPixelAt (x, y);
        EXPECT_TRUE (test::colourNear (strongest.withAlpha (1.0f), on ? accent : disabledAccentColours().darker, 8));
    }
}

TEST (IconButtonsBehaviour, AddButtonArmsFramedAndPlain)
{
    MinimalAddButton framed (accent);
    framed.framed = true;
    framed.setSize (28, 28);
    const auto f = test::snapshotOf (framed);
    const auto face = makeColourShades (accent).dark; // not highlighted: 0.28 darker
    // Arms 6 px from the centre (14, 14), stroke 3.6 px.
    EXPECT_TRUE (pixelNear (f, 13, 9, themePalette().iconInk, 2));
    EXPECT_TRUE (pixelNear (f, 13, 18, themePalette().iconInk, 2));
    // The arm is 3.6 px wide and ends flat: a round cap would add 1.8 px, reach up to y = 6.2 and
    // ink this pixel.
    EXPECT_TRUE (pixelNear (f, 13, 6, face, 2));  // beyond the arm end at 8
    EXPECT_TRUE (pixelNear (f, 17, 10, face, 2)); // beyond half the stroke

    MinimalAddButton plain (accent);
    plain.setSize (40, 40);
    const auto p = test::snapshotOf (plain);
    // Arms of 7 around (20, 20), stroke 2.5, no background.
    EXPECT_TRUE (pixelNear (p, 19, 14, accent, 2));
    // The upper arm ends at 20 - 7 = 13, so row 11 is clear of it.
    EXPECT_TRUE (pixelNear (p, 19, 11, nothing, 0));
    EXPECT_TRUE (pixelNear (p, 5, 5, nothing, 0));
}

TEST (IconButtonsBehaviour, CaretLeftWinsOverRight)
{
    // Makes a new caret for each set of flags, so two images can differ only through the flags.
    auto render = [] (bool up, bool right, bool left) {
        MinimalCaretButton caret (up, accent);
        caret.pointsRight = right;
        caret.pointsLeft = left;
        caret.setSize (24, 24);
        return test::snapshotOf (caret);
    };
    // With both flags set, the picture has to equal the left caret pixel for pixel. The count
    // against the right caret shows that the two directions do look different.
    const auto both = render (false, true, true);
    const auto left = render (false, false, true);
    const auto right = render (false, true, false);
    int differsFromLeft = 0, differsFromRight = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
        {
            differsFromLeft += both.getPixelAt (x, y) != left.getPixelAt (x, y);
            differsFromRight += both.getPixelAt (x, y) != right.getPixelAt (x, y);
        }
    EXPECT_EQ (differsFromLeft, 0);
    EXPECT_GT (differsFromRight, 0);
    // Left caret: apex at (12 - 3, 12).
    EXPECT_TRUE (pixelNear (left, 9, 11, accent, 40));
}

TEST (IconButtonsBehaviour, FramedFacesUseTheDarkenedColourUntilHovered)
{
    MinimalCloseButton close (accent);
    close.framed = true;
    close.setSize (24, 24);
    // The sample lies on the face, clear of the glyph, so it shows the background shade alone.
    EXPECT_TRUE (pixelNear (test::snapshotOf (close), 12, 3, makeColourShades (accent).dark, 0));
    close.setState (juce::Button::buttonOver);
    EXPECT_TRUE (pixelNear (test::snapshotOf (close), 12, 3, accent, 0));

    // Has its face without a framed flag being set, unlike the close button above.
    CardInfoButton info (accent);
    info.setSize (14, 14);
    EXPECT_TRUE (pixelNear (test::snapshotOf (info), 3, 7, makeColourShades (accent).dark, 0));
}

TEST (IconButtonsBehaviour, SettingsGearWithHole)
{
    MinimalSettingsButton settings (accent);
    settings.setSize (30, 30);
    settings.selected = true;
    const auto image = test::snapshotOf (settings);
    // Face in the base shade when selected; the gear's hole shows the face.
    EXPECT_TRUE (pixelNear (image, 1, 15, test::faceColourAt (accent, 15, 30), 2));
    // Same row as the sample at the left edge, so the vertical gradient gives both the same
    // colour, and a filled hole would show iconInk instead.
    EXPECT_TRUE (pixelNear (image, 15, 15, test::faceColourAt (accent, 15, 30), 2));
    EXPECT_TRUE (pixelNear (image, 15, 9, themePalette().iconInk, 0));
}

TEST (IconButtonsBehaviour, MenuLinesInkFollowsHighlight)
{
    MinimalMenuButton menu (accent);
    menu.setSize (24, 24);
    // Lines at y = 4 + 16 x 0.5 = 12, 2 px thick: rows 11 and 12.
    EXPECT_TRUE (pixelNear (test::snapshotOf (menu), 12, 11, makeColourShades (accent).dark, 0));
    // Only the mouse state changes here. The ink goes from the dark shade to the full accent,
    // while row 9, between the lines, stays empty.
    menu.setState (juce::Button::buttonOver);
    EXPECT_TRUE (pixelNear (test::snapshotOf (menu), 12, 11, accent, 0));
    EXPECT_TRUE (pixelNear (test::snapshotOf (menu), 12, 9, nothing, 0));
}
} // namespace
} // namespace kelvo
