// The start-up splash is a real window on its own thread: sized by the
// desktop's dots per inch, centred in the work area, painted in its colours,
// closed by the owner or by the user (who then makes the program quit).
#include "standalone/WindowsStartupWindow.h"
#include "standalone/X11TestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <system_error>
#include <thread>

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
template <typename Condition> bool waitFor (Condition condition, int milliseconds = 5000)
{
    const auto end = std::chrono::steady_clock::now () + std::chrono::milliseconds (milliseconds);
    while (!condition ())
    {
        if (std::chrono::steady_clock::now () > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return true;
}

class StartupSplash : public ::testing::Test
{
protected:
    void SetUp () override
    {
        if (!x.isOpen ())
            GTEST_SKIP () << "no display";
    }
    void TearDown () override
    {
        if (x.isOpen ())
            x.setXftDpi (0);
    }

    // Waits until the splash is mapped and painted.
    X11WindowInfo waitForSplash ()
    {
        X11WindowInfo info;
        waitFor (
            [&]
            {
                info = x.findByClass (WindowsStartupWindow::windowClassName);
                return info.viewable;
            });
        return info;
    }

    X11TestDisplay x;
};
} // namespace

TEST_F (StartupSplash, SizeFollowsTheDotsPerInchAndItIsCentredInTheWorkArea)
{
    const struct
    {
        int dpi, width, height;
    } cases[] = {{0, 360, 140}, {96, 360, 140}, {120, 450, 175}, {144, 540, 210}};
    for (const auto& c : cases)
    {
        x.setXftDpi (c.dpi);
        WindowsStartupWindow splash ("Kelvo Vorrel");
        const auto info = waitForSplash ();
        ASSERT_TRUE (info.viewable) << c.dpi;
        EXPECT_EQ (info.width, c.width) << c.dpi;
        EXPECT_EQ (info.height, c.height) << c.dpi;
        // The window (with a frame, the frame's corner) sits where the centring puts it.
        const auto area = x.workArea ();
        EXPECT_EQ (info.x - info.frameLeft, (area.right - c.width + area.left) / 2) << c.dpi;
        EXPECT_EQ (info.y - info.frameTop, (area.bottom - c.height + area.top) / 2) << c.dpi;
        splash.close ();
        EXPECT_FALSE (splash.closedByUser ());
        EXPECT_EQ (x.findByClass (WindowsStartupWindow::windowClassName).id, 0u);
    }
}

TEST_F (StartupSplash, PaintsItsBackgroundAndTheTextInItsColours)
{
    WindowsStartupWindow splash ("Kelvo Vorrel");
    const auto info = waitForSplash ();
    ASSERT_TRUE (info.viewable);
    std::this_thread::sleep_for (std::chrono::milliseconds (200)); // the first paint
    EXPECT_EQ (x.pixel (info.id, 4, 4), 0x191e21u);
    EXPECT_EQ (x.pixel (info.id, info.width - 5, info.height - 5), 0x191e21u);
    // The text: some pixels of the middle row in the text colour, none at the sides.
    int inked = 0;
    for (int px = 0; px < info.width; ++px)
        for (int py = info.height / 2 - 6; py <= info.height / 2 + 6; ++py)
            if (x.pixel (info.id, px, py) == 0xdce1e4u)
            {
                ++inked;
                EXPECT_GT (px, info.width / 4);
                EXPECT_LT (px, info.width * 3 / 4);
            }
    EXPECT_GT (inked, 20);
}

TEST_F (StartupSplash, TheUserClosingItIsReported)
{
    WindowsStartupWindow splash ("Kelvo Vorrel");
    const auto info = waitForSplash ();
    ASSERT_TRUE (info.viewable);
    x.sendDeleteWindow (info.id);
    ASSERT_TRUE (waitFor ([&] { return splash.state->window.load () == 0; }));
    EXPECT_TRUE (splash.closedByUser ());
    const auto start = std::chrono::steady_clock::now ();
    splash.close (); // the thread has ended already
    EXPECT_LT (std::chrono::steady_clock::now () - start, std::chrono::milliseconds (500));
    EXPECT_TRUE (splash.closedByUser ());
    splash.close (); // a second close does nothing
}

TEST_F (StartupSplash, ACloseBeforeTheWindowExistsEndsTheThread)
{
    for (int i = 0; i < 5; ++i)
    {
        WindowsStartupWindow splash ("Kelvo Vorrel");
        splash.close ();
        EXPECT_FALSE (splash.closedByUser ());
        EXPECT_EQ (splash.state->window.load (), 0u);
        EXPECT_EQ (x.findByClass (WindowsStartupWindow::windowClassName).id, 0u);
    }
}

TEST_F (StartupSplash, FaultsLeaveNoSplashAndNoUserClose)
{
    EXPECT_THROW (WindowsStartupWindow ("Kelvo Vorrel", WindowsStartupWindow::Fault::threadDoesNotStart),
                  std::system_error);
    WindowsStartupWindow splash ("Kelvo Vorrel", WindowsStartupWindow::Fault::noDisplay);
    splash.close ();
    EXPECT_FALSE (splash.closedByUser ());
    EXPECT_EQ (x.findByClass (WindowsStartupWindow::windowClassName).id, 0u);
}

TEST_F (StartupSplash, ItsTitleIsTheGivenOne)
{
    WindowsStartupWindow splash ("Kelvo Vorrel");
    const auto info = waitForSplash ();
    ASSERT_TRUE (info.viewable);
    EXPECT_EQ (x.findViewableByTitleExceptClass ("Kelvo Vorrel", "Kelvo Vorrel").id, info.id);
}
