/*
 * Exercises the look-and-feel and the small label and panel helpers that share its colours and
 * fonts. Some tests ask for a computed value, such as a colour, a font height or a rectangle,
 * while others paint into an image and probe chosen pixels. Where a look-and-feel is attached to a
 * component it is detached again before the test ends, because components only keep a reference to
 * it. The numbers in the tables and comments are the contract for the limits, fallbacks and
 * insets.
 */
#include "ui/widgets/RoundedTextBoxLookAndFeel.h"
#include "ui/widgets/ThemePalette.h"

#include "ui/widgets/WidgetTestSupport.h"

namespace kelvo
{
namespace
{
using test::hex;
using test::pixelNear;

const AccentColours editorAccent (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));

TEST (RoundedLookAndFeelHelpers, AccentColoursOfTheEditor)
{
    RoundedTextBoxLookAndFeel lookAndFeel;
    lookAndFeel.applyAccentColours (editorAccent);
    EXPECT_EQ (hex (lookAndFeel.findColour (juce::ScrollBar::thumbColourId)), "0xff349aba");
    EXPECT_EQ (hex (lookAndFeel.findColour (RoundedTextBoxLookAndFeel::sectionCaptionColourId)), "0xff1f5c70");
    EXPECT_EQ (hex (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId)), "0xff22262c");
    EXPECT_EQ (hex (lookAndFeel.findColour (juce::PopupMenu::textColourId)), "0xff73b9cf");
    // The highlight is the primary accent darkened by 0.28, for example 154 / 1.28 = 120.3 -> 0x78
    // for green, and not the dark companion 0xff1f5c70 that the accent set carries.
    EXPECT_EQ (hex (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId)), "0xff287891");
    // 0xff73b9cf brightened by 0.3: 255 - (255 - c) x 0.7692308 -> 147, 201, 218.
    EXPECT_EQ (hex (lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId)), "0xff93c9da");
    EXPECT_EQ (RoundedTextBoxLookAndFeel::sectionCaptionColourId, 0x2f010001);
}

TEST (RoundedLookAndFeelHelpers, ComboBoxFontHeights)
{
    RoundedTextBoxLookAndFeel lookAndFeel;
    struct FontCase
    {
        int boxHeight;
        juce::var fontHeight;
        float expected;
    };
    const FontCase cases[] = {
        { 30, juce::var(), 16.0f },          // 0.85 x 30 = 25.5, limited to 16
        { 10, juce::var(), 8.5f },           // 0.85 x 10
        { 30, juce::var (12), 12.0f },
        { 30, juce::var (0), 0.1f },         // clamped below
        { 30, juce::var (50000.0), 10000.0f }, // clamped above
        { 30, juce::var ("13.5"), 13.5f },   // read as a number
    };
    for (const auto& c : cases)
    {
        juce::ComboBox box;
        box.setSize (100, c.boxHeight);
        // A void entry leaves the property unset and so tests the height derived from the box. A
        // property that is present replaces that rule along with its limit of 16, and a 0 counts
        // as a given height, not as a missing one.
        if (! c.fontHeight.isVoid())
            box.getProperties().set ("fontHeight", c.fontHeight);
        EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), c.expected) << c.boxHeight << " " << c.fontHeight.toString();
    }
}

TEST (RoundedLookAndFeelHelpers, ComboBoxMenuOpensInsideTheTopLevelComponent)
{
    RoundedTextBoxLookAndFeel lookAndFeel;
    juce::Component topLevel, page;
    juce::ComboBox box;
    juce::Label label;
    topLevel.setSize (400, 300);
    page.setBounds (10, 10, 300, 200);
    box.setBounds (5, 5, 120, 24);
    topLevel.addAndMakeVisible (page);
    page.addAndMakeVisible (box);

    // The box sits two levels deep, so the expected parent is the outermost component and not the
    // page that directly holds it. Only the options are inspected; no menu is opened.
    const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getParentComponent(), &topLevel);
    EXPECT_EQ (options.getTargetComponent(), &box);
}

TEST (RoundedLookAndFeelHelpers, LabelBackgroundIsARoundedBox)
{
    RoundedTextBoxLookAndFeel lookAndFeel;
    juce::Label label ({}, "");
    label.setSize (80, 24);
    label.setLookAndFeel (&lookAndFeel);

    const auto transparent = test::snapshotOf (label);
    // The label has no text, so with a transparent background nothing at all may be painted,
    // neither at the corners nor in the middle.
    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (40, 12), juce::Point<int> (79, 23) })
        EXPECT_TRUE (pixelNear (transparent, p.x, p.y, juce::Colour (0x00000000), 0));

    label.setColour (juce::Label::backgroundColourId, juce::Colour (0xff22262c));
    const auto opaque = test::snapshotOf (label);
    EXPECT_TRUE (pixelNear (opaque, 40, 12, juce::Colour (0xff22262c), 0));
    EXPECT_TRUE (pixelNear (opaque, 0, 12, juce::Colour (0xff22262c), 0));
    // The 4 px corner leaves the corner pixel (almost) empty.
    EXPECT_LT (opaque.getPixelAt (0, 0).getAlpha(), 0x30);
    label.setLookAndFeel (nullptr);
}

TEST (RoundedLookAndFeelHelpers, OutlineOnlyWhileEditing)
{
    RoundedTextBoxLookAndFeel lookAndFeel;
    juce::Label label ({}, "");
    label.setSize (80, 24);
    label.setColour (juce::Label::outlineColourId, juce::Colour (0xffff0000));
    juce::Image image (juce::Image::ARGB, 80, 24, true);
    {
        // The inner scope destroys the graphics context before the image is read, so that drawing
        // is complete by then. The label has no open editor, and the pixel probed is on the top
        // edge, where an outline would run.
        juce::Graphics g (image);
        lookAndFeel.drawLabel (g, label);
    }
    EXPECT_TRUE (pixelNear (image, 40, 0, juce::Colour (0x00000000), 0));
}

TEST (RoundedLookAndFeelHelpers, ShrinkLoopStepsDownToThreeQuarters)
{
    const juce::Font font (20.0f);
    const juce::String text = "Frequency modulation";
    const float fullWidth = font.getStringWidthFloat (text);

    // Fits: unchanged.
    EXPECT_FLOAT_EQ (RoundedTextBoxLookAndFeel::shrunkFontHeight (font, text, fullWidth + 1.0f), 20.0f);
    // Can never fit: three quarters exactly.
    EXPECT_FLOAT_EQ (RoundedTextBoxLookAndFeel::shrunkFontHeight (font, text, 1.0f), 15.0f);

    // In between: the first height of the 6 % steps at which it fits.
    const float available = fullWidth * 0.85f;
    const float result = RoundedTextBoxLookAndFeel::shrunkFontHeight (font, text, available);
    // The steps from 20 are 18.8, 17.67, 16.61, 15.61 and then the floor of 15. If the width
    // scales with the height, 85 % of it is first met at 16.61, a factor of 0.831. The loop
    // measures each height, because real text widths need not scale exactly.
    float expected = 20.0f;
    for (;;)
    {
        juce::Font trial (font);
        trial.setHeight (expected);
        if (expected <= 15.0f || trial.getStringWidthFloat (text) <= available)
            break;
        expected = juce::jmax (0.94f * expected, 15.0f);
    }
    EXPECT_FLOAT_EQ (result, expected);
    // These two bounds prove that the chosen width really falls between the cases above, so that
    // the loop is tested and not just its ends.
    EXPECT_LT (result, 20.0f);
    EXPECT_GT (result, 15.0f);
}

// The height of the inked rows of a label's text.
int inkHeight (const juce::Image& image)
{
    // Minus one means that no inked row has been found yet, and a blank image gives 0. Rows are
    // visited downwards, so the last assignment to the bottom wins; ink in rows 5 to 12 gives 8.
    // The alpha threshold skips faint antialiased edges.
    int top = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0x80)
            {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

TEST (RoundedLookAndFeelHelpers, FixedFontSizeKeepsTheFullFont)
{
    RoundedTextBoxLookAndFeel lookAndFeel;
    // Twenty capitals at 20 px are far too wide for 120 px, so the text must shrink unless the
    // property forbids it. A row of H has a plain cap height, which makes its inked rows a measure
    // of the font size.
    auto render = [&] (bool fixed) {
        juce::Label label ({}, "HHHHHHHHHHHHHHHHHHHH");
        label.setFont (juce::Font (20.0f));
        label.setSize (120, 30);
        label.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
        if (fixed)
            label.getProperties().set ("fixedFontSize", true);
        label.setLookAndFeel (&lookAndFeel);
        auto image = test::snapshotOf (label);
        label.setLookAndFeel (nullptr);
        return image;
    };
    const int shrunk = inkHeight (render (false));
    const int fixed = inkHeight (render (true));
    // A blank picture would have height 0 and let the next comparison pass without showing
    // anything about shrinking.
    EXPECT_GT (shrunk, 0);
    EXPECT_GT (fixed, shrunk);
}

TEST (RoundedLookAndFeelHelpers, SectionLabelColourSources)
{
    juce::Component parent;
    juce::Component existing;
    // A child added beforehand makes the later index check meaningful: the new label has to be
    // placed last, in front of its sibling.
    parent.addAndMakeVisible (existing);

    const auto given = makeSectionLabel (parent, "OSCILLATOR", juce::Colour (0xff123456));
    EXPECT_EQ (hex (given->findColour (juce::Label::textColourId)), "0xff123456");
    EXPECT_EQ (given->getText(), "OSCILLATOR");
    EXPECT_TRUE (given->getName().isEmpty());
    EXPECT_EQ (given->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    EXPECT_FLOAT_EQ (given->getFont().getHeight(), 13.0f);
    EXPECT_TRUE (given->getFont().isBold());
    EXPECT_TRUE (given->isVisible());
    EXPECT_EQ (given->getParentComponent(), &parent);
    EXPECT_EQ (parent.getIndexOfChildComponent (given.get()), parent.getNumChildComponents() - 1);

    // No colour and no look-and-feel that defines the caption colour.
    const auto fallback = makeSectionLabel (parent, "A", juce::Colour (0x00000000));
    EXPECT_EQ (hex (fallback->findColour (juce::Label::textColourId)), "0xff9096a1");

    RoundedTextBoxLookAndFeel lookAndFeel;
    lookAndFeel.applyAccentColours (editorAccent);
    // The look-and-feel goes on the parent before the label is made, so that the caption colour
    // can be found through the parent.
    parent.setLookAndFeel (&lookAndFeel);
    const auto themed = makeSectionLabel (parent, "B", juce::Colour (0x00000000));
    EXPECT_EQ (hex (themed->findColour (juce::Label::textColourId)), "0xff1f5c70");
    // The look-and-feel was declared after the parent and is destroyed before it, so the parent
    // must let go of it here or it would refer to a dead object.
    parent.setLookAndFeel (nullptr);
}

TEST (RoundedLookAndFeelHelpers, CaptionLabelAndBoldFont)
{
    juce::Label label;
    styleCaptionLabel (label, "Depth");
    EXPECT_EQ (label.getText(), "Depth");
    EXPECT_EQ (hex (label.findColour (juce::Label::textColourId)), "0xffa7abb2");
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 13.0f);
    EXPECT_TRUE (label.getFont().isBold());
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centredLeft));

    const auto bold = boldLabelFont();
    EXPECT_TRUE (bold.isBold());
    // The height equals that of an untouched label, so switching to this font changes the weight
    // but not the size.
    EXPECT_FLOAT_EQ (bold.getHeight(), juce::Label().getFont().getHeight());
}

TEST (RoundedLookAndFeelHelpers, PanelCardIsInsetByEight)
{
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (image);
        drawPanelCard (g, { 0, 0, 100, 60 }, juce::Colour (0xff349aba));
    }
    EXPECT_TRUE (pixelNear (image, 50, 30, juce::Colour (0xff22262c), 0));
    // The card covers x 8 to 92 of the 100 px, so 4 and 95 fall into the margins. Probing at half
    // the height stays clear of the rounded corners.
    EXPECT_TRUE (pixelNear (image, 4, 30, juce::Colour (0x00000000), 0));
    EXPECT_TRUE (pixelNear (image, 95, 30, juce::Colour (0x00000000), 0));
    // The 1.3 px stroke on the left edge x = 8, in the 0.28-darker accent.
    EXPECT_TRUE (test::colourNear (image.getPixelAt (8, 30), juce::Colour (0xff287891), 40));
}

TEST (RoundedLookAndFeelHelpers, PanelHeaderRowLayout)
{
    juce::Component toggle, title;
    const auto rest = layoutPanelHeaderRow ({ 0, 0, 100, 100 }, toggle, title);
    // Inner (18, 14, 64, 72): toggle 30 wide, a 10 px gap, title 24 wide, row 32 high.
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (18, 14, 30, 32));
    EXPECT_EQ (title.getBounds(), juce::Rectangle<int> (58, 14, 24, 32));
    EXPECT_EQ (rest, juce::Rectangle<int> (18, 46, 64, 40));

    // The inner area is (28, 34, 364, 172). After the toggle and the gap 324 px remain, but the
    // title stops at 160, and the rest starts at 34 + 32 = 66 with 172 - 32 = 140 px of height.
    const auto wide = layoutPanelHeaderRow ({ 10, 20, 400, 200 }, toggle, title);
    EXPECT_EQ (title.getBounds(), juce::Rectangle<int> (68, 34, 160, 32));
    EXPECT_EQ (wide, juce::Rectangle<int> (28, 66, 364, 140));

    // Insets of 18 and 14 px a side exceed a 20 px square, so sizes must end at 0 and never go
    // negative.
    const auto tiny = layoutPanelHeaderRow ({ 0, 0, 20, 20 }, toggle, title);
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (18, 14, 0, 0));
    EXPECT_EQ (tiny, juce::Rectangle<int> (18, 14, 0, 0));
}
} // namespace
} // namespace kelvo
