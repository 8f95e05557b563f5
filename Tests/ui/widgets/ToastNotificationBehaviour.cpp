/*
 * Drives ToastNotification through its height rule, its dismissal, its mouse handling and its
 * painting. Height is worked out from a width passed in, so those tests need no parent and no
 * layout. Dismissal runs through the toast's timer: it starts with a ten-second interval, a click
 * brings the tick forward, and the tick stops the timer and calls onDismiss once. Tests either
 * pump the JUCE message loop to let real ticks arrive or call timerCallback() themselves.
 */
#include "ui/widgets/ThemePalette.h"
#include "ui/widgets/ToastNotification.h"

#include "ui/widgets/WidgetTestSupport.h"

namespace kelvo
{
namespace
{
const juce::Colour accent (0xff349aba);

// Newlines stand between the rows and not after the last one, so lines (3) is exactly three lines
// and adds no empty fourth.
juce::String lines (int count)
{
    juce::StringArray rows;
    for (int i = 0; i < count; ++i)
        rows.add ("Line " + juce::String (i + 1));
    return rows.joinIntoString ("\n");
}

TEST (ToastNotificationBehaviour, HeightIsSeventeenPixelsPerLineWithAtLeastThree)
{
    struct HeightCase
    {
        juce::String message;
        int width, height;
    };
    const HeightCase cases[] = {
        { "Saved.", 360, (3 + 4) * 17 },       // one short line: 119
        { "", 360, 119 },                      // empty
        { lines (3), 360, (3 + 4) * 17 },      // exactly three
        { lines (4), 360, (4 + 4) * 17 },      // one more line, 17 more pixels
        { lines (6), 360, (6 + 4) * 17 },      // six lines: 170
    };
    for (const auto& c : cases)
    {
        ToastNotification toast ("Title", c.message, accent);
        EXPECT_EQ (toast.getHeightForWidth (c.width), c.height) << c.message;
    }
}

TEST (ToastNotificationBehaviour, LongMessageWrapsAtTheTextWidth)
{
    const juce::String message = "Nothing was imported because the archive holds no preset file that this "
                                 "instrument can read, so the library is unchanged.";
    ToastNotification toast ("Import", message, accent);

    // The lines a 14 px font needs for the message at a text width of w - 42.
    auto linesAt = [&] (int width) {
        const float available = static_cast<float> (width - 42);
        // Total width over line width gives the fewest lines possible. At 800 the text has 758 px,
        // so the ideal count may be below three and the minimum applies; at 150 it has 108 px.
        return juce::roundToInt (std::ceil (juce::Font (14.0f).getStringWidthFloat (message) / available));
    };
    const int wide = 800, narrow = 150;
    EXPECT_EQ (toast.getHeightForWidth (wide), (std::max (3, linesAt (wide)) + 4) * 17);
    // Word wrapping can only add lines to the ideal count.
    EXPECT_GE (toast.getHeightForWidth (narrow), (linesAt (narrow) + 4) * 17);
    EXPECT_GT (toast.getHeightForWidth (narrow), toast.getHeightForWidth (wide));
    // The title never enters the height.
    ToastNotification longTitle (juce::String::repeatedString ("Title ", 40), message, accent);
    EXPECT_EQ (longTitle.getHeightForWidth (narrow), toast.getHeightForWidth (narrow));
}

TEST (ToastNotificationBehaviour, ClickDismissesExactlyOnceOnTheNextTick)
{
    juce::Component parent;
    parent.setSize (400, 300);
    auto toast = std::make_unique<ToastNotification> ("Title", "Message", accent);
    toast->setBounds (10, 10, 300, 119);
    parent.addAndMakeVisible (*toast);

    int dismissed = 0;
    // The count goes up before the reset, because deleting the toast may also destroy this lambda
    // and the references it holds.
    toast->onDismiss = [&] {
        ++dismissed;
        toast.reset(); // the owner deletes the toast from its callback
    };

    EXPECT_EQ (toast->dismissIntervalMilliseconds(), 10000);
    toast->mouseDown (test::mouseEventAt (*toast, { 50.0f, 50.0f }));
    EXPECT_EQ (dismissed, 0); // never inside the mouse event

    // Waits for about 100 x 5 = 500 ms at most and stops at the dismissal. That is far below ten
    // seconds, so the call must come from the click.
    for (int i = 0; i < 100 && dismissed == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (dismissed, 1);
    EXPECT_EQ (toast, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (dismissed, 1);
}

TEST (ToastNotificationBehaviour, WithoutAClickItClosesOnceAfterTenSeconds)
{
    ToastNotification toast ("Title", "Message", accent);
    int dismissed = 0;
    toast.onDismiss = [&] { ++dismissed; };

    EXPECT_EQ (ToastNotification::displayMilliseconds, 10000);
    EXPECT_EQ (toast.dismissIntervalMilliseconds(), 10000);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (dismissed, 0);

    // The ten-second tick.
    toast.timerCallback();
    EXPECT_EQ (dismissed, 1);
    EXPECT_EQ (toast.dismissIntervalMilliseconds(), 0); // stopped: no second call
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (dismissed, 1);
}

TEST (ToastNotificationBehaviour, TickWithoutCallbackIsHarmless)
{
    // onDismiss is left empty. Calling an empty std::function throws, so the tick has to check it
    // first, and it still has to stop the timer.
    ToastNotification toast ("Title", "Message", accent);
    toast.timerCallback();
    EXPECT_EQ (toast.dismissIntervalMilliseconds(), 0);
}

TEST (ToastNotificationBehaviour, ClicksOnTheToastNeverReachWhatIsBehind)
{
    juce::Component parent;
    parent.setSize (400, 300);
    // JUCE components start invisible, and getComponentAt() finds nothing in an invisible parent.
    parent.setVisible (true);
    juce::Component behind;
    behind.setBounds (parent.getLocalBounds());
    parent.addAndMakeVisible (behind);

    ToastNotification toast ("Title", "Message", accent);
    toast.setBounds (20, 20, 300, 119);
    parent.addAndMakeVisible (toast);
    bool self = false, children = true;
    toast.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_FALSE (children);

    // The toast covers x 20 to 319 and y 20 to 138; the first and last points lie one pixel inside
    // opposite corners.
    for (auto p : { juce::Point<int> (21, 21), juce::Point<int> (40, 40), juce::Point<int> (170, 80), juce::Point<int> (318, 137) })
        EXPECT_EQ (parent.getComponentAt (p), &toast) << p.toString();
    EXPECT_EQ (parent.getComponentAt (juce::Point<int> (5, 5)), &behind);
}

TEST (ToastNotificationBehaviour, PaintsTheCardInTheThemeColours)
{
    ToastNotification toast ("Title", "Message", accent);
    toast.setSize (300, 119);
    const auto image = test::snapshotOf (toast);
    EXPECT_TRUE (test::pixelNear (image, 150, 100, themePalette().cardFill, 0));
    // Outside the rounded corner nothing is painted.
    EXPECT_TRUE (test::pixelNear (image, 0, 0, juce::Colour (0x00000000), 0));
    // The border runs along x = 1 in the dark shade.
    EXPECT_TRUE (test::colourNear (image.getPixelAt (1, 60), makeColourShades (accent).dark, 60));
}
} // namespace
} // namespace kelvo
