// The tutorial view on its own: page clamping and arrows, the page
// indicator and titles, the click wording of the texts, the buttons list in
// one or two columns and the live demo knob.

#include "ui/editor/HelpTutorialView.h"

#include <gtest/gtest.h>

namespace kelvo
{
namespace
{
AccentColours testColours ()
{
    return AccentColours (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
}

// The page-button kinds of the standalone editor's bar, in bar order.
const std::vector<int> barKinds{0, 1, 8, 9, 3, 4, 11, 12, 14};

// The constructor fixes the size before a test touches the view, so tests can read bounds and
// geometry straight away. Everything here sits 16 pixels in from the edges, which is why the tests
// work with width - 32 and height - 32: the default 698 x 600 leaves 666 x 568.
struct HelpView
{
    explicit HelpView (int width = 698, int height = 600, std::vector<int> kinds = barKinds)
        : view (testColours (), std::move (kinds))
    {
        // JUCE calls resized () inside setSize when the size changes. A new component is already 0
        // x 0, so a view made with 0 x 0 gets no such call.
        view.setSize (width, height);
    }
    HelpTutorialView view;
};

TEST (HelpTutorialView, SetPageClampsAndFadesTheArrowThatLeadsNowhere)
{
    const struct
    {
        int requested, shown;
        const char* title;
        const char* indicator;
    } cases[] = {
        {-1, 0, "EASILY ASSIGN THE KNOBS", "1 / 3"},
        {0, 0, "EASILY ASSIGN THE KNOBS", "1 / 3"},
        {1, 1, "BUTTONS, PINS AND DICE", "2 / 3"},
        {2, 2, "EFFECTS", "3 / 3"},
        {7, 2, "EFFECTS", "3 / 3"},
    };
    // One view goes through all the rows in turn, so a row also checks that the previous page's
    // state is undone: going from page 0 to page 1 has to enable the left arrow again.
    HelpView h;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        h.view.setPage (c.requested);
        EXPECT_EQ (h.view.getPage (), c.shown);
        EXPECT_EQ (h.view.pageTitle (), c.title);
        EXPECT_EQ (h.view.pageIndicatorText (), c.indicator);
        // Pages are numbered 0 to 2. The left arrow is off on page 0, the right one on page 2, and
        // on page 1 both are on.
        const bool previous = c.shown != 0, next = c.shown != 2;
        EXPECT_EQ (h.view.previousButton.isEnabled (), previous);
        EXPECT_EQ (h.view.nextButton.isEnabled (), next);
        // Alpha is kept as a byte.
        EXPECT_NEAR (h.view.previousButton.getAlpha (), previous ? 1.0f : 0.3f, 1.0f / 255.0f);
        // 0.3 of 255 is 76.5, which a byte can't hold, so the value read back is slightly off; one
        // step of 1/255 is allowed.
        EXPECT_NEAR (h.view.nextButton.getAlpha (), next ? 1.0f : 0.3f, 1.0f / 255.0f);
    }
}

TEST (HelpTutorialView, ArrowsSitFortyPixelsEitherSideOfTheCentre)
{
    HelpView h (698, 600);
    const int W = 698 - 32, H = 600 - 32;
    // The arrow's side is a twelfth of the inner height, held between 28 and 42. Here 568 / 12
    // gives 47, so s is 42.
    const int s = juce::jlimit (28, 42, H / 12);
    // The centre is at x = 16 + 333 = 349. The left arrow spans 267 to 309 and the right one
    // starts at 389, which leaves 80 pixels between them for the page indicator's side of the
    // layout, and both end at the bottom margin.
    EXPECT_EQ (h.view.previousButton.getBounds (), juce::Rectangle<int> (16 + W / 2 - 40 - s, 16 + H - s, s, s));
    EXPECT_EQ (h.view.nextButton.getBounds (), juce::Rectangle<int> (16 + W / 2 + 40, 16 + H - s, s, s));
    EXPECT_EQ (h.view.previousButton.text, "<");
    EXPECT_EQ (h.view.nextButton.text, ">");
}

// The case of the first letter is carried over (Tap to Click, tap to click), while all-capitals
// TAP stays as it is. A hyphen or a digit before the word doesn't stop the change, but a letter on
// either side does, apart from the listed endings.
TEST (HelpTutorialView, TouchWordsReadAsMouseWords)
{
    const struct
    {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"Double-tap; Tapped taps TAP", "Double-click; Clicked clicks TAP"},
        {"tap Tap tapping Tapping", "click Click clicking Clicking"},
        {"tapped, taps. Taps!", "clicked, clicks. Clicks!"},
        // Only whole words change.
        {"tape untapped taptap tappings", "tape untapped taptap tappings"},
        {"tap-tap 2tap", "click-click 2click"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (HelpTutorialView::toMouseWording (juce::String::fromUTF8 (c.stored)),
                   juce::String::fromUTF8 (c.shown))
            << c.stored;
}

// These are the stored texts: kind 3 still says "Tap it again", so turning it into mouse wording
// is a separate step. A kind without a text gives an empty string, and 10 shows that such gaps
// also occur between valid kinds.
TEST (HelpTutorialView, PageButtonTextsByIconKind)
{
    EXPECT_EQ (HelpTutorialView::pageButtonText (0), "Browse - find and load presets.");
    EXPECT_EQ (HelpTutorialView::pageButtonText (3),
               "Effects - the effect chain. Tap it again to switch all effects off or on.");
    EXPECT_EQ (HelpTutorialView::pageButtonText (14), "Help - this guide.");
    for (const int kind : {10, -1, 15, 99})
        EXPECT_TRUE (HelpTutorialView::pageButtonText (kind).isEmpty ()) << kind;
}

// The limit applies to the inner width, not the view's: 592 - 32 = 560 still gives one column and
// 593 - 32 = 561 gives two. Extra entries change the number of rows but not the number of columns.
TEST (HelpTutorialView, TheButtonsListUsesTwoColumnsOnlyAbove560)
{
    const struct
    {
        int width;
        bool visualization, keys;
        int columns;
    } cases[] = {{592, false, false, 1}, {593, false, false, 2}, {592, true, false, 1},
                 {900, true, false, 2},  {900, true, true, 2},   {592, false, true, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + (c.visualization ? " with visualization" : "") +
                      (c.keys ? " with keys" : ""));
        // A new view is made for each row, and the two availability flags are set before the page
        // is chosen, so page 1 is laid out with its final set of entries.
        HelpView h (c.width, 600);
        h.view.setVisualizationAvailable (c.visualization);
        h.view.setPerformanceKeysAvailable (c.keys);
        h.view.setPage (1);
        const auto& m = h.view.geometry;
        const int W = c.width - 32;
        // Logo, the page buttons, settings and, when the bar has them, the
        // visualization and the performance keys.
        const int N = (int)barKinds.size () + 2 + (c.visualization ? 1 : 0) + (c.keys ? 1 : 0);
        // The nine bar kinds with logo and settings make 11 entries, and 13 with both optional
        // ones.
        ASSERT_EQ ((int)m.listTextAreas.size (), N);
        EXPECT_EQ (h.view.scopeDemo.isVisible (), c.visualization);
        EXPECT_EQ (h.view.keysDemo.isVisible (), c.keys);
        for (const auto& text : m.listTexts)
            EXPECT_FALSE (text.isEmpty ());

        // The order of this vector is the expected order of the list, because the position checks
        // below work from the index alone. It reaches N entries when the view has made one button
        // for each kind in barKinds.
        std::vector<juce::Component*> entries{&h.view.logoDemo};
        for (auto& b : h.view.pageButtons)
            entries.push_back (b.get ());
        entries.push_back (&h.view.settingsDemo);
        if (c.visualization)
            entries.push_back (&h.view.scopeDemo);
        if (c.keys)
            entries.push_back (&h.view.keysDemo);
        // Rows per column, rounded up: 11 entries in two columns give (11 + 1) / 2 = 6, so entries
        // 0 to 5 go left and 6 to 10 right. With one column R equals N.
        const int R = (N + c.columns - 1) / c.columns;
        for (int k = 0; k < N; ++k)
        {
            auto* e = entries[(size_t)k];
            EXPECT_TRUE (e->isVisible ()) << k;
            // k / R is the column number. At a width of 593, W / 2 is 280, so entry 6 has to start
            // at x = 16 + 280 = 296.
            EXPECT_EQ (e->getX (), 16 + (k / R) * (W / c.columns)) << k;
        }
        // Rows fill the first column before the second starts at the top.
        EXPECT_GT (entries[1]->getY (), entries[0]->getY ());
        // With one column R is N, one past the last entry, so this index is valid only for two
        // columns.
        if (c.columns == 2)
            EXPECT_EQ (entries[(size_t)R]->getY (), entries[0]->getY ());
    }
}

TEST (HelpTutorialView, EachPageShowsItsOwnDemos)
{
    // The same view is turned from page to page, so the checks also fail if a page leaves its
    // demos visible, or its knob cards in the list, after it has been left.
    HelpView h;
    for (int page = 0; page < 3; ++page)
    {
        SCOPED_TRACE (page);
        h.view.setPage (page);
        EXPECT_EQ (h.view.knobDemo.knob->isVisible (), page == 0);
        EXPECT_EQ (h.view.knobDemo.badge->isVisible (), page == 0);
        EXPECT_EQ (h.view.effectsPinDemo.isVisible (), page == 1);
        EXPECT_EQ (h.view.randomPresetDemo.isVisible (), page == 1);
        EXPECT_EQ (h.view.pageButtons.front ()->isVisible (), page == 1);
        EXPECT_EQ (h.view.effectCard.isVisible (), page == 2);
        EXPECT_EQ (h.view.removeDemo.isVisible (), page == 2);
        EXPECT_EQ (h.view.mixKnobDemo->isVisible (), page == 2);
        EXPECT_EQ (h.view.knobCards.size (), page == 0 ? 1u : 0u);
    }
    // The copies only show; the knob and the card answer the mouse.
    auto clicks = [] (juce::Component& c)
    {
        // JUCE returns two flags, one for the component and one for its children. Either is enough
        // to count as answering the mouse. The flags don't depend on visibility, so components of
        // other pages can be checked while page 2 is shown.
        bool self = false, children = false;
        c.getInterceptsMouseClicks (self, children);
        return self || children;
    };
    EXPECT_FALSE (clicks (h.view.logoDemo));
    EXPECT_FALSE (clicks (h.view.removeDemo));
    EXPECT_FALSE (clicks (h.view.presetNameDemo));
    EXPECT_TRUE (clicks (*h.view.knobDemo.badge));
    EXPECT_TRUE (clicks (h.view.effectCard));
    EXPECT_TRUE (h.view.effectsPinDemo.powerOn);
    EXPECT_EQ (h.view.effectsPinDemo.indicatorPlacement, 1);
}

TEST (HelpTutorialView, TheKnobCellScalesItsDesignBox)
{
    HelpView h (698, 600);
    h.view.setPage (0);
    const auto& m = h.view.geometry;
    const int U = m.U, W = m.W;
    // V is the height kept free above the cell. With U = 350, for instance, 350 / 7 = 50 lies
    // within 44 to 64, so V is 58; the outer jmin keeps V from exceeding U in a very low view.
    const int V = juce::jmin (U, juce::jlimit (44, 64, U / 7) + 8);
    // The cell keeps the 114 : 119 shape and is limited by the free height or by a third of the
    // width. With U = 350 and W = 666 the height would allow 292 * 114 / 119 = 279, so the 222 of
    // W / 3 wins and the cell becomes 231 high.
    const int w = juce::jmin ((U - V) * 114 / 119, W / 3);
    const int cellHeight = w * 119 / 114;
    EXPECT_EQ (m.knobCell, juce::Rectangle<int> (16, m.Y + V + (U - V - cellHeight) / 2, w, cellHeight));
    // The 114 x 115 card of the design box, scaled to the cell's width.
    const float s = juce::jmin (w / 114.0f, cellHeight / 119.0f);
    // The scale is the smaller of the two ratios because cellHeight was rounded down: 222 / 114 is
    // 1.947 but 231 / 119 is 1.941. The scaled card is then rounded outwards to whole pixels.
    const auto expected = juce::Rectangle<float> (0, 0, 114, 115)
                              .transformedBy (juce::AffineTransform::scale (s).translated ((float)m.knobCell.getX (),
                                                                                          (float)m.knobCell.getY ()))
                              .getSmallestIntegerContainer ();
    ASSERT_EQ (h.view.knobCards.size (), 1u);
    EXPECT_EQ (h.view.knobCards.front (), expected);
}

// The badge table of the first page is read in full at the sizes the editor
// gives the view (standalone and plug-in, and a larger window): no
// description loses its end to an ellipsis.
TEST (HelpTutorialView, EveryBadgeDescriptionIsShownInFull)
{
    // Wrapping may drop or move white space, so it is left out of the comparison. An ellipsis is
    // not white space and would still show up as a difference.
    auto visibleCharacters = [] (const juce::String& text) {
        return text.removeCharacters (" \t\r\n");
    };
    const std::pair<int, int> sizes[] = {{726, 432}, {726, 428}, {1089, 648}};
    for (const auto& size : sizes)
    {
        HelpView h (size.first, size.second);
        h.view.setPage (0);
        for (size_t row = 0; row < HelpTutorialView::numBadgeRows; ++row)
        {
            // The glyphs the view lays out are read back as characters, so the test sees the text
            // after fitting, not the text that was asked for.
            auto lines = h.view.badgeDescriptionLayout (row);
            juce::String shown;
            for (int i = 0; i < lines.getNumGlyphs (); ++i)
                shown += juce::String::charToString (lines.getGlyph (i).getCharacter ());
            const auto text = HelpTutorialView::badgeDescription (row);
            // An empty description would match an empty layout and pass the comparison unnoticed.
            ASSERT_TRUE (text.isNotEmpty ()) << row;
            EXPECT_EQ (visibleCharacters (shown), visibleCharacters (text)) << size.first << " x " << size.second
                                                                             << ", row " << row;
            // Each line stays inside the row.
            const auto box = lines.getBoundingBox (0, -1, true);
            // Nine rows share the height U, and the extra pixel below allows for rounding.
            const float rowHeight = static_cast<float> (h.view.geometry.U) / 9.0f;
            EXPECT_LE (box.getHeight (), rowHeight + 1.0f) << size.first << " x " << size.second << ", row " << row;
        }
    }
}

TEST (HelpTutorialView, TurningTheDemoKnobMovesTheBadgesSecondValue)
{
    HelpView h;
    auto& badge = *h.view.knobDemo.badge;
    EXPECT_TRUE (badge.modulationOn);
    EXPECT_TRUE (badge.atActive);
    EXPECT_FLOAT_EQ (badge.minAmount, 0.25f);
    EXPECT_FLOAT_EQ (badge.liveValue, 0.7f);
    EXPECT_DOUBLE_EQ (h.view.knobDemo.knob->getValue (), 70.0);
    // The badge shows the knob's value divided by 100, so 40 becomes 0.4. The synchronous
    // notification matters: the badge has to be updated before setValue returns, as no message
    // loop runs here.
    h.view.knobDemo.knob->setValue (40.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (badge.liveValue, 0.4f);
    EXPECT_FLOAT_EQ (badge.minAmount, 0.25f);
}

TEST (HelpTutorialView, PaintsEveryPageAtAnySize)
{
    for (const auto size : {juce::Point<int> (698, 600), juce::Point<int> (300, 200), juce::Point<int> (0, 0)})
        for (int page = 0; page < 3; ++page)
        {
            HelpView h (size.x, size.y);
            h.view.setPage (page);
            // An image needs at least one pixel each way, so the 0 x 0 view is painted into a 1 x
            // 1 image. That case checks just that painting gets through.
            juce::Image image (juce::Image::ARGB, juce::jmax (1, size.x), juce::jmax (1, size.y), true);
            juce::Graphics g (image);
            // Paints the view with its children directly into the image, so no window is needed.
            h.view.paintEntireComponent (g, true);
            // The point (2, 2) lies in the 16 pixel margin, where no content is laid out.
            if (size.x > 0)
                EXPECT_EQ (image.getPixelAt (2, 2), themePalette ().windowBackground);
        }
}
} // namespace
} // namespace kelvo
