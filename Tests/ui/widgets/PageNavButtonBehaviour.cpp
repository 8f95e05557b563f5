/*
 * Checks a page button that can carry a pin with a click zone of its own: where a click goes, how
 * the area is divided and which colours are painted. A click is a press and release at a point,
 * and counters show whether the page or the pin callback ran. Placement 1 puts the pin at the
 * right, 0 above and 2 at the left, and the zones follow from that and the size. The painting
 * tests render the button to an image and compare single pixels.
 */
#include "ui/widgets/PageNavButton.h"
#include "ui/widgets/ThemePalette.h"

#include "ui/widgets/WidgetTestSupport.h"

namespace kelvo
{
namespace
{
using test::pixelNear;
using test::releasePressAt;

const juce::Colour accent (0xff349aba);

// A button with both callbacks counted. They capture this, so the object has to stay where it was
// built; the tests make it in place.
struct PinnedButton
{
    explicit PinnedButton (int placement, int w, int h) : button (1, accent)
    {
        button.setSize (w, h);
        button.indicatorPlacement = placement;
        // Without this call, clicks at the pin's place go to onClick, even with a pin callback
        // set.
        button.enablePowerToggle();
        button.onClick = [this] { ++pageClicks; };
        button.onPowerClick = [this] { ++pinClicks; };
    }

    PageNavButton button;
    int pageClicks = 0;
    int pinClicks = 0;
};

TEST (PageNavButtonBehaviour, PinZoneRightOfTheIconTakesItsOwnClicks)
{
    struct ClickCase
    {
        float x;
        int pageClicks, pinClicks;
    };
    // 60 x 40 with the pin at the right: the zone is (40, 0, 20, 40).
    const ClickCase cases[] = { { 45.0f, 0, 1 }, { 40.0f, 0, 1 }, { 59.5f, 0, 1 }, { 39.0f, 1, 0 }, { 10.0f, 1, 0 } };
    // A new button for each point keeps the counts at 0 or 1. The zone includes its left edge: 40
    // goes to the pin, 39 to the page.
    for (const auto& c : cases)
    {
        PinnedButton b (1, 60, 40);
        releasePressAt (b.button, { c.x, 20.0f });
        EXPECT_EQ (b.pageClicks, c.pageClicks) << "x = " << c.x;
        EXPECT_EQ (b.pinClicks, c.pinClicks) << "x = " << c.x;
        // The page callback is back in place after a pin click.
        ASSERT_TRUE (b.button.onClick != nullptr);
    }
}

TEST (PageNavButtonBehaviour, PinClickStillReachesListeners)
{
    PinnedButton b (1, 60, 40);
    // A pin click still runs through the button's normal click, so listeners hear it; only onClick
    // is left out.
    struct Counter : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    } listener;
    b.button.addListener (&listener);
    releasePressAt (b.button, { 45.0f, 20.0f });
    b.button.removeListener (&listener);
    EXPECT_EQ (listener.clicks, 1);
    EXPECT_EQ (b.pageClicks, 0);
    EXPECT_EQ (b.pinClicks, 1);
    EXPECT_FALSE (b.button.isDown());
}

TEST (PageNavButtonBehaviour, WithoutPinOrCallbackClicksGoToOnClick)
{
    // A pin click needs both the pin and its callback. This button has only the callback, the next
    // one only the pin, and in both cases the click falls back to onClick instead of being lost.
    PageNavButton plain (3, accent);
    plain.setSize (60, 40);
    int pageClicks = 0, pinClicks = 0;
    plain.onClick = [&] { ++pageClicks; };
    plain.onPowerClick = [&] { ++pinClicks; };
    plain.indicatorPlacement = 1;
    releasePressAt (plain, { 45.0f, 20.0f }); // no pin enabled
    EXPECT_EQ (pageClicks, 1);
    EXPECT_EQ (pinClicks, 0);

    PageNavButton noCallback (3, accent);
    noCallback.setSize (60, 40);
    noCallback.indicatorPlacement = 1;
    noCallback.enablePowerToggle();
    int clicks = 0;
    noCallback.onClick = [&] { ++clicks; };
    releasePressAt (noCallback, { 45.0f, 20.0f });
    EXPECT_EQ (clicks, 1);
}

TEST (PageNavButtonBehaviour, IndicatorAndZonesPerPlacement)
{
    // The icon takes a square as wide as the height, 40, and the pin zone the 20 left over. The 11
    // x 10 indicator ends 1 before the edge, 60 - 11 - 1 = 48, and is centred in height, (40 - 10)
    // / 2 = 15.
    PinnedButton right (1, 60, 40);
    EXPECT_EQ (right.button.indicatorBounds(), juce::Rectangle<float> (48.0f, 15.0f, 11.0f, 10.0f));
    EXPECT_EQ (right.button.iconArea(), juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 40.0f));
    EXPECT_EQ (right.button.powerClickZone(), juce::Rectangle<float> (40.0f, 0.0f, 20.0f, 40.0f));

    // The icon square sits at the bottom, from 54 - 40 = 14, with the indicator centred above it
    // at (40 - 11) / 2 = 14.5. The click zone is the indicator grown by 3 on each side, so its
    // top, 1 - 3 = -2, lies outside the button.
    PinnedButton above (0, 40, 54);
    EXPECT_EQ (above.button.iconArea(), juce::Rectangle<float> (0.0f, 14.0f, 40.0f, 40.0f));
    EXPECT_EQ (above.button.indicatorBounds(), juce::Rectangle<float> (14.5f, 1.0f, 11.0f, 10.0f));
    EXPECT_EQ (above.button.powerClickZone(), juce::Rectangle<float> (11.5f, -2.0f, 17.0f, 16.0f));

    PinnedButton left (2, 60, 40);
    // 1.4 times the size of the other placements.
    EXPECT_EQ (left.button.indicatorBounds(), juce::Rectangle<float> (1.0f, 13.0f, 15.4f, 14.0f));
    EXPECT_EQ (left.button.iconArea(), juce::Rectangle<float> (20.0f, 0.0f, 40.0f, 40.0f));
    EXPECT_EQ (left.button.powerClickZone(), juce::Rectangle<float> (0.0f, 0.0f, 20.0f, 40.0f));

    // Without a pin no room is set aside: the icon area is the whole 60 x 40, not a square.
    PageNavButton unpinned (0, accent);
    unpinned.setSize (60, 40);
    EXPECT_EQ (unpinned.iconArea(), juce::Rectangle<float> (0.0f, 0.0f, 60.0f, 40.0f));
}

TEST (PageNavButtonBehaviour, ClickZoneAbove)
{
    struct ClickCase
    {
        juce::Point<float> p;
        int pinClicks;
    };
    // Zone (11.5, -2, 17, 16): left and top inclusive, right and bottom exclusive.
    const ClickCase cases[] = { { { 11.5f, 0.0f }, 1 }, { { 28.4f, 13.9f }, 1 }, { { 28.5f, 5.0f }, 0 },
                                { { 20.0f, 14.0f }, 0 }, { { 11.4f, 5.0f }, 0 } };
    // The right edge is 11.5 + 17 = 28.5 and the bottom -2 + 16 = 14. A point outside the zone
    // must still count once, as a page click.
    for (const auto& c : cases)
    {
        PinnedButton b (0, 40, 54);
        releasePressAt (b.button, c.p);
        EXPECT_EQ (b.pinClicks, c.pinClicks) << c.p.toString();
        EXPECT_EQ (b.pageClicks, 1 - c.pinClicks) << c.p.toString();
    }
}

TEST (PageNavButtonBehaviour, SetPowerOnAndEnableToggle)
{
    PageNavButton b (12, accent);
    EXPECT_FALSE (b.powerOn);
    EXPECT_FALSE (b.hasPowerToggle);
    b.setPowerOn (true);
    EXPECT_TRUE (b.powerOn);
    // Repeating this call or enablePowerToggle keeps the state; neither one toggles.
    b.setPowerOn (true);
    EXPECT_TRUE (b.powerOn);
    b.enablePowerToggle();
    b.enablePowerToggle();
    EXPECT_TRUE (b.hasPowerToggle);
    EXPECT_TRUE (b.getName().isEmpty());
}

TEST (PageNavButtonBehaviour, BackgroundCoversOnlyTheIconSquare)
{
    PinnedButton b (1, 60, 40);
    const auto image = test::snapshotOf (b.button);
    const auto darker = makeColourShades (accent).darker;
    // An unselected face uses the darker shade of the accent. The expected colour is taken for row
    // 20 of a face 40 high, the row of the sampled pixels.
    EXPECT_TRUE (pixelNear (image, 2, 20, test::faceColourAt (darker, 20, 40), 2));
    EXPECT_TRUE (pixelNear (image, 38, 20, test::faceColourAt (darker, 20, 40), 2));
    // Right of the square, away from the pin: nothing.
    EXPECT_TRUE (pixelNear (image, 44, 35, juce::Colour (0x00000000), 0));
    EXPECT_TRUE (pixelNear (image, 44, 5, juce::Colour (0x00000000), 0));
}

TEST (PageNavButtonBehaviour, InactiveSelectedDrawsGreyUnselected)
{
    PageNavButton b (1, accent);
    b.setSize (40, 40);
    b.selected = true;
    // The inactive look wins over the selection: the face gets the darker, unselected shade of the
    // grey. With the look active again, the selected face takes the accent itself.
    b.activeLook = false;
    b.indicatorPlacement = 1;
    const auto image = test::snapshotOf (b);
    EXPECT_TRUE (pixelNear (image, 2, 20, test::faceColourAt (makeColourShades (disabledAccentColours().base).darker, 20, 40), 2));

    b.activeLook = true;
    const auto selectedImage = test::snapshotOf (b);
    EXPECT_TRUE (pixelNear (selectedImage, 2, 20, test::faceColourAt (accent, 20, 40), 2));
}

TEST (PageNavButtonBehaviour, PinKeepsItsColourWhenInactive)
{
    PinnedButton b (1, 60, 40);
    b.button.activeLook = false;
    b.button.setPowerOn (true);
    const auto image = test::snapshotOf (b.button);
    // The upright pin turned to point left: its needle runs along the box's
    // centre line from the head towards the icon.
    bool foundAccent = false;
    // The loops cover the indicator box, which starts at (48, 15) and is 11 x 10. One matching
    // pixel is enough, since the test is about the colour and not the pin's exact outline.
    for (int x = 48; x < 60; ++x)
        for (int y = 15; y < 25; ++y)
            if (test::colourNear (image.getPixelAt (x, y), accent, 10))
                foundAccent = true;
    EXPECT_TRUE (foundAccent);
}

TEST (PageNavButtonBehaviour, UnknownIconDrawsOnlyTheBackground)
{
    // No icon belongs to 15, so a grid of points across the middle has to show the bare face.
    PageNavButton unknown (15, accent);
    unknown.setSize (40, 40);
    const auto a = test::snapshotOf (unknown);
    const auto darker = makeColourShades (accent).darker;
    for (int y = 8; y < 32; y += 3)
        for (int x = 8; x < 32; x += 3)
            EXPECT_TRUE (pixelNear (a, x, y, test::faceColourAt (darker, y, 40), 2));
    // The counterpart: a known icon does leave lit pixels in the middle, so the bare face above is
    // not what each number gives.
    PageNavButton known (1, accent);
    known.setSize (40, 40);
    const auto k = test::snapshotOf (known);
    int inked = 0;
    for (int y = 6; y < 34; ++y)
        for (int x = 6; x < 34; ++x)
            if (test::colourNear (k.getPixelAt (x, y), themePalette().litInk, 12))
                ++inked;
    EXPECT_GT (inked, 10);
}
} // namespace
} // namespace kelvo
