// The main window stays reachable: asked to grow beyond the display's work
// area (by a resize request, by a drag of its frame's corner, by the strip of
// keys the editor adds), it stops at the work area's edge with the editor's
// aspect ratio kept; a saved position that would put it off the work area is
// pulled back on, and one that fits is where the frame comes back. What is
// checked is the display's own view of the window (its geometry and the
// window manager's frame), under Xvfb with a window manager.
#include "ShownStandaloneWindow.h"
#include "standalone/NativeStandaloneFilterWindow.h"
#include "standalone/X11TestDisplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace juce;
using kelvo::test::runTool;

namespace
{
using kelvo::test::pump;
using kelvo::test::pumpUntil;

String hex (std::uint64_t id)
{
    return "0x" + String::toHexString ((int64)id);
}

class WindowOnScreen : public ::testing::Test
{
protected:
    void SetUp () override
    {
        KELVO_SKIP_WITHOUT_WINDOW_MANAGER ();
        ASSERT_TRUE (x.isOpen ());
        const auto area = x.workArea ();
        workArea = Rectangle<int>::leftTopRightBottom (area.left, area.top, area.right, area.bottom);
    }

    void TearDown () override { closeWindow (); }

    // A window as a start makes it, from a settings file that holds this
    // saved position (or none), shown and framed by the window manager.
    void openWindow (std::optional<Point<int>> savedPosition = {})
    {
        PropertiesFile::Options options;
        options.applicationName = "Kelvo Vorrel";
        options.filenameSuffix = ".settings";
        options.storageFormat = PropertiesFile::storeAsXML;
        if (settingsFile == File ())
            settingsFile = File::getSpecialLocation (File::tempDirectory)
                               .getChildFile ("on-screen-" + Uuid ().toString () + ".settings");
        settings = std::make_unique<PropertiesFile> (settingsFile, options);
        if (savedPosition)
        {
            settings->setValue ("windowX", savedPosition->x);
            settings->setValue ("windowY", savedPosition->y);
        }
        window = std::make_unique<NativeStandaloneFilterWindow> ("Kelvo Vorrel", Colour (0xff1a1d21), settings.get ());
        window->setVisible (true);
        ASSERT_NE (window->getPeer (), nullptr);
        id = (std::uint64_t) (pointer_sized_int)window->getPeer ()->getNativeHandle ();
        ASSERT_TRUE (pumpUntil ([&] { return x.describe (id).viewable && x.describe (id).frameTop > 0; }, 10000))
            << "the window manager did not frame the window";
        ASSERT_TRUE (settle ());
    }

    // Closes the window, which saves its position into the settings file.
    void closeWindow ()
    {
        window = nullptr;
        if (settings != nullptr)
            settings->saveIfNeeded ();
    }

    void deleteSettings ()
    {
        settings = nullptr;
        settingsFile.deleteFile ();
    }

    ~WindowOnScreen () override { deleteSettings (); }

    // The window with the window manager's frame, as the display has it.
    Rectangle<int> framed ()
    {
        const auto info = x.describe (id);
        return {info.x - info.frameLeft, info.y - info.frameTop, info.width + info.frameLeft + info.frameRight,
                info.height + info.frameTop + info.frameBottom};
    }

    // Waits until the display's geometry of the window has stayed the same
    // for half a second and the framework's bounds agree with it.
    bool settle ()
    {
        Rectangle<int> last;
        uint32 since = Time::getMillisecondCounter ();
        return pumpUntil (
            [&]
            {
                const auto now = framed ();
                if (now != last)
                {
                    last = now;
                    since = Time::getMillisecondCounter ();
                    return false;
                }
                const auto info = x.describe (id);
                const auto bounds = window->getBounds ();
                return Time::getMillisecondCounter () - since > 500 && bounds.getX () == info.x &&
                       bounds.getY () == info.y && bounds.getWidth () == info.width &&
                       bounds.getHeight () == info.height;
            },
            15000);
    }

    // Drags with the mouse from this point to the work area's bottom-right
    // corner, the program running meanwhile as it would under a player's hand.
    bool dragCorner (Point<int> from)
    {
        const auto to = workArea.getBottomRight () - Point<int> (1, 1);
        const auto middle = (from + to) / 2;
        bool done = runTool ({"xdotool", "mousemove", "--sync", String (from.x), String (from.y)});
        pump (300);
        done = done && runTool ({"xdotool", "mousedown", "1"});
        pump (300);
        for (const auto point : {middle, to})
        {
            done = done && runTool ({"xdotool", "mousemove", "--sync", String (point.x), String (point.y)});
            pump (300);
        }
        return runTool ({"xdotool", "mouseup", "1"}) && done;
    }

    AudioProcessorEditor* editor ()
    {
        auto* processor = window->getAudioProcessor ();
        return processor != nullptr ? processor->getActiveEditor () : nullptr;
    }

    // Inside the work area, the editor at its aspect ratio (to rounding) and
    // the window round it, and (when it grew) as large as the work area
    // allows: at its right or bottom edge.
    void expectInsideAtTheEdgeWithTheAspectRatioKept (bool atTheEdge = true)
    {
        const auto now = framed ();
        EXPECT_TRUE (workArea.contains (now)) << now.toString () << " is not inside " << workArea.toString ();
        if (atTheEdge)
            EXPECT_TRUE (now.getRight () >= workArea.getRight () - 2 || now.getBottom () >= workArea.getBottom () - 2)
                << now.toString () << " stops short of the work area " << workArea.toString ();
        auto* e = editor ();
        ASSERT_NE (e, nullptr);
        const double ratio = e->getConstrainer ()->getFixedAspectRatio ();
        ASSERT_GT (ratio, 0.0);
        EXPECT_NEAR (e->getWidth (), e->getHeight () * ratio, 1.5) << e->getBounds ().toString ();
        // The window fits round the editor: no empty band beside or below it.
        const auto editorInWindow = window->getLocalArea (e, e->getLocalBounds ());
        const auto info = x.describe (id);
        EXPECT_TRUE (info.width == editorInWindow.getRight () && info.height == editorInWindow.getBottom ())
            << "a window of " << info.width << "x" << info.height << " does not fit round the editor at "
            << editorInWindow.toString ();
    }

    kelvo::testing::X11TestDisplay x;
    Rectangle<int> workArea;
    File settingsFile;
    std::unique_ptr<PropertiesFile> settings;
    std::unique_ptr<NativeStandaloneFilterWindow> window;
    std::uint64_t id = 0;
};
} // namespace

TEST_F (WindowOnScreen, GrowsNoFurtherThanTheWorkArea)
{
    const struct
    {
        const char* how;
        std::function<bool ()> grow;
    } ways[] = {
        {"a resize request larger than the screen",
         [this]
         {
             return runTool ({"xdotool", "windowsize", hex (id), String (workArea.getWidth () + 200),
                              String (workArea.getHeight () + 150)});
         }},
        // The bottom-right corner dragged to the screen's: held to the aspect
        // ratio, the window would grow past the bottom edge. The window
        // manager's grip at the frame's corner, and the editor's own corner
        // just inside the window.
        {"a drag of the frame's corner",
         [this] { return dragCorner (framed ().getBottomRight () - Point<int> (1, 2)); }},
        {"a drag of the editor's corner",
         [this]
         {
             const auto info = x.describe (id);
             return dragCorner (Point<int> (info.x + info.width - 3, info.y + info.height - 3));
         }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.how);
        openWindow (Point<int> (workArea.getX () + 40, workArea.getY () + 30));
        const auto before = framed ();
        ASSERT_TRUE (workArea.contains (before)) << before.toString ();
        ASSERT_TRUE (way.grow ());
        ASSERT_TRUE (settle ());
        EXPECT_GT (framed ().getWidth (), before.getWidth ()) << "the window did not grow at all";
        expectInsideAtTheEdgeWithTheAspectRatioKept ();
        closeWindow ();
    }
}

// The editor's strip of keys makes the window taller; a window that already
// fills the work area's height stays inside it at the new aspect ratio (and
// hiding the strip again makes it shorter).
TEST_F (WindowOnScreen, TheStripOfKeysKeepsAFullHeightWindowInside)
{
    openWindow (Point<int> (workArea.getX (), workArea.getY ()));
    ASSERT_TRUE (runTool (
        {"xdotool", "windowsize", hex (id), String (workArea.getWidth () * 2), String (workArea.getHeight () * 2)}));
    ASSERT_TRUE (settle ());
    expectInsideAtTheEdgeWithTheAspectRatioKept ();
    auto* fm = dynamic_cast<kelvo::FMEditor*> (editor ());
    ASSERT_NE (fm, nullptr);
    ASSERT_NE (fm->keysToggleButton, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i == 0 ? "strip shown" : "strip hidden");
        const double ratioBefore = fm->getConstrainer ()->getFixedAspectRatio ();
        fm->keysToggleButton->triggerClick ();
        ASSERT_TRUE (pumpUntil ([&] { return fm->getConstrainer ()->getFixedAspectRatio () != ratioBefore; }, 5000));
        ASSERT_TRUE (settle ());
        expectInsideAtTheEdgeWithTheAspectRatioKept (i == 0);
    }
}

// A saved position off the work area (another screen's, or a window pushed
// mostly off this one) is pulled back on; one that fits is where the frame
// comes back, and closing the window saves it unchanged.
TEST_F (WindowOnScreen, ASavedPositionComesBackOnTheWorkArea)
{
    const auto area = workArea;
    const struct
    {
        const char* what;
        Point<int> saved;
        bool fits;
    } cases[] = {
        {"far beyond the bottom right", {area.getRight () + 3000, area.getBottom () + 2000}, false},
        {"far beyond the top left", {area.getX () - 3000, area.getY () - 2000}, false},
        {"partly beyond the bottom right", {area.getRight () - 200, area.getBottom () - 150}, false},
        {"partly above the top", {area.getX () + 100, area.getY () - 15}, false},
        {"inside", {area.getX () + 60, area.getY () + 45}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openWindow (c.saved);
        const auto now = framed ();
        EXPECT_TRUE (workArea.contains (now)) << now.toString () << " is not inside " << workArea.toString ();
        if (c.fits)
            EXPECT_EQ (now.getTopLeft (), c.saved);
        closeWindow ();
        const Point<int> saved (settings->getIntValue ("windowX", -1), settings->getIntValue ("windowY", -1));
        EXPECT_EQ (saved, now.getTopLeft ()) << "the position saved is not the frame's";
        deleteSettings ();
    }
}
