// The standalone program's main window and application rules: F11 kiosk mode
// (also from a window maximised from its title bar),
// the editor's aspect ratio set aside while maximised, no "Options" button,
// the device state saved at once on every change, power and effects on at start.
#include "ShownStandaloneWindow.h"
#include "platform/NativeWindowState.h"
#include "standalone/NativeStandaloneFilterApp.h"
#include "standalone/NativeStandaloneFilterWindow.h"
#include "standalone/X11TestDisplay.h"

#include <gtest/gtest.h>

#include <functional>

using namespace juce;
using kelvo::test::runTool;

namespace
{
using kelvo::test::pump;
using kelvo::test::pumpUntil;

RangedAudioParameter* parameterWithId (AudioProcessor& processor, const String& id)
{
    for (auto* parameter : processor.getParameters ())
        if (auto* ranged = dynamic_cast<RangedAudioParameter*> (parameter))
            if (ranged->getParameterID () == id)
                return ranged;
    return nullptr;
}

bool anOptionsButtonIsVisible (Component& window)
{
    for (auto* child : window.getChildren ())
        if (auto* button = dynamic_cast<TextButton*> (child))
            if (button->getButtonText () == "Options" && button->isVisible ())
                return true;
    return false;
}

class MainWindow : public ::testing::Test
{
protected:
    void SetUp () override
    {
        KELVO_SKIP_WITHOUT_WINDOW_MANAGER ();
        PropertiesFile::Options options;
        options.applicationName = "Kelvo Vorrel";
        options.filenameSuffix = ".settings";
        options.millisecondsBeforeSaving = 3000;
        options.storageFormat = PropertiesFile::storeAsXML;
        // A name of its own, so that test processes running side by side never share one.
        settingsFile =
            File::getSpecialLocation (File::tempDirectory).getChildFile ("window-" + Uuid ().toString () + ".settings");
        settings = std::make_unique<PropertiesFile> (settingsFile, options);
        window = std::make_unique<NativeStandaloneFilterWindow> ("Kelvo Vorrel", Colour (0xff1a1d21), settings.get ());
    }

    void TearDown () override
    {
        window = nullptr;
        settings = nullptr;
        settingsFile.deleteFile ();
    }

    ComponentBoundsConstrainer* editorConstrainer ()
    {
        auto* processor = window->getAudioProcessor ();
        auto* editor = processor != nullptr ? processor->getActiveEditor () : nullptr;
        return editor != nullptr ? editor->getConstrainer () : nullptr;
    }

    File settingsFile;
    std::unique_ptr<PropertiesFile> settings;
    std::unique_ptr<NativeStandaloneFilterWindow> window;
};
} // namespace

TEST_F (MainWindow, StaysHiddenUntilShown)
{
    pump (100);
    EXPECT_FALSE (window->isVisible ());
    // Not mapped on the display either, until the application shows it.
    auto* peer = window->getPeer ();
    ASSERT_NE (peer, nullptr);
    kelvo::testing::X11TestDisplay x;
    const auto handle = (std::uint64_t) (pointer_sized_int)peer->getNativeHandle ();
    EXPECT_FALSE (x.describe (handle).viewable);
    window->setVisible (true);
    EXPECT_TRUE (pumpUntil ([&] { return x.describe (handle).viewable; }, 2000));
}

TEST_F (MainWindow, NoOptionsButtonAfterStartOrAnyResize)
{
    EXPECT_FALSE (anOptionsButtonIsVisible (*window));
    window->setVisible (true);
    pump (100);
    EXPECT_FALSE (anOptionsButtonIsVisible (*window));
    for (auto size : {Point<int> (900, 650), Point<int> (700, 500), Point<int> (1200, 700)})
    {
        window->setSize (size.x, size.y);
        pump (30);
        EXPECT_FALSE (anOptionsButtonIsVisible (*window));
    }
    EXPECT_TRUE (window->isUsingNativeTitleBar ());
    EXPECT_TRUE (window->isResizable ());
}

TEST_F (MainWindow, F11TogglesKioskModeAndModifiedF11IsLeftAlone)
{
    window->setVisible (true);
    pump (200);
    auto* constrainer = editorConstrainer ();
    ASSERT_NE (constrainer, nullptr);
    const double ratio = constrainer->getFixedAspectRatio ();
    ASSERT_GT (ratio, 0.0);
    const auto before = window->getBounds ();
    auto* peer = window->getPeer ();
    ASSERT_NE (peer, nullptr);

    for (auto modifier : {ModifierKeys::shiftModifier, ModifierKeys::ctrlModifier, ModifierKeys::altModifier})
    {
        EXPECT_FALSE (window->keyPressed (KeyPress (KeyPress::F11Key, ModifierKeys (modifier), 0)));
        EXPECT_EQ (Desktop::getInstance ().getKioskModeComponent (), nullptr);
    }

    // F11 as a key press reaches the window through the editor.
    peer->handleKeyPress (KeyPress (KeyPress::F11Key));
    pump (200);
    EXPECT_EQ (Desktop::getInstance ().getKioskModeComponent (), window.get ());
    EXPECT_EQ (window->getBounds (), Desktop::getInstance ().getDisplays ().getPrimaryDisplay ()->totalArea);
    EXPECT_TRUE (window->isAspectRatioSuspended ());
    EXPECT_EQ (constrainer->getFixedAspectRatio (), 0.0);

    peer = window->getPeer ();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (KeyPress (KeyPress::F11Key));
    EXPECT_EQ (Desktop::getInstance ().getKioskModeComponent (), nullptr);
    // The aspect ratio comes back once the window manager has given the
    // window its size back, which can take long on a busy machine.
    EXPECT_TRUE (pumpUntil ([&] { return !window->isAspectRatioSuspended (); }, 15000));
    EXPECT_EQ (window->getBounds (), before);
    EXPECT_FALSE (window->isAspectRatioSuspended ());
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio (), ratio);
}

TEST_F (MainWindow, F11OnAMaximisedWindowRestoresItForKioskModeAndMaximisesItAfter)
{
    window->setVisible (true);
    pump (300);
    const auto normal = window->getBounds ();
    const auto handle = [this]
    { return window->getPeer () != nullptr ? window->getPeer ()->getNativeHandle () : nullptr; };
    const auto id = "0x" + String::toHexString ((pointer_sized_int)handle ());
    auto& desktop = Desktop::getInstance ();
    const auto screen = desktop.getDisplays ().getPrimaryDisplay ()->totalArea;
    const auto workArea = desktop.getDisplays ().getPrimaryDisplay ()->userArea;
    // The window manager's answers can take long on a busy machine (and under
    // the sanitizers); what is checked is where the window ends up.
    constexpr int windowManagerAnswers = 15000;

    const struct
    {
        const char* how;
        bool byTheFramework;
        std::function<bool (bool)> maximise;
    } ways[] = {
        // The title bar's button: the window manager maximises, and the
        // framework's own full-screen flag knows nothing of it.
        {"from the title bar", false,
         [&] (bool on)
         {
             return runTool (
                 {"wmctrl", "-i", "-r", id, "-b", String (on ? "add" : "remove") + ",maximized_vert,maximized_horz"});
         }},
        {"by the framework", true,
         [&] (bool on)
         {
             window->setFullScreen (on);
             return true;
         }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.how);
        ASSERT_TRUE (way.maximise (true));
        // Waits for the whole maximised size inside the work area: the window
        // manager moves the frame and resizes the window in separate steps.
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                const auto bounds = window->getBounds ();
                return kelvo::isNativeWindowMaximised (handle ()) && workArea.contains (bounds) &&
                       bounds.getWidth () > normal.getWidth () && bounds.getHeight () > normal.getHeight ();
            },
            windowManagerAnswers))
            << window->getBounds ().toString ();
        pump (200);
        ASSERT_EQ (window->isFullScreen (), way.byTheFramework);
        const auto maximised = window->getBounds ();
        ASSERT_NE (maximised, screen) << "the panel's room is not the whole screen";

        window->getPeer ()->handleKeyPress (KeyPress (KeyPress::F11Key));
        EXPECT_TRUE (pumpUntil (
            [&]
            {
                return desktop.getKioskModeComponent () == window.get () &&
                       !kelvo::isNativeWindowMaximised (handle ()) && window->getBounds () == screen;
            },
            windowManagerAnswers))
            << window->getBounds ().toString ();
        EXPECT_TRUE (window->isAspectRatioSuspended ());

        window->getPeer ()->handleKeyPress (KeyPress (KeyPress::F11Key));
        EXPECT_TRUE (pumpUntil (
            [&]
            {
                return desktop.getKioskModeComponent () == nullptr && kelvo::isNativeWindowMaximised (handle ()) &&
                       window->getBounds () == maximised;
            },
            windowManagerAnswers))
            << window->getBounds ().toString ();
        EXPECT_TRUE (window->isAspectRatioSuspended ());

        // Restored the same way, the window has its size from before.
        ASSERT_TRUE (way.maximise (false));
        // (Where it goes is the window manager's choice: it may keep the
        // frame, not the window, where it was.)
        EXPECT_TRUE (pumpUntil (
            [&]
            {
                return window->getBounds ().withZeroOrigin () == normal.withZeroOrigin () &&
                       !window->isAspectRatioSuspended () && !kelvo::isNativeWindowMaximised (handle ());
            },
            windowManagerAnswers))
            << window->getBounds ().toString () << " instead of " << normal.toString ();
        // The window manager's last steps of the restore are let through
        // before the next way maximises the window again.
        pump (500);
    }
}

TEST_F (MainWindow, MaximisingSetsTheAspectRatioAsideAndRestoringBringsItBack)
{
    window->setVisible (true);
    pump (300);
    auto* constrainer = editorConstrainer ();
    ASSERT_NE (constrainer, nullptr);
    const double ratio = constrainer->getFixedAspectRatio ();
    ASSERT_GT (ratio, 0.0);
    const auto id = "0x" + String::toHexString ((pointer_sized_int)window->getPeer ()->getNativeHandle ());

    ASSERT_TRUE (runTool ({"wmctrl", "-i", "-r", id, "-b", "add,maximized_vert,maximized_horz"}));
    EXPECT_TRUE (pumpUntil ([&] { return window->isAspectRatioSuspended (); }));
    EXPECT_EQ (constrainer->getFixedAspectRatio (), 0.0);

    // A second maximise while suspended keeps the first saved ratio.
    ASSERT_TRUE (runTool ({"wmctrl", "-i", "-r", id, "-b", "add,maximized_vert,maximized_horz"}));
    pump (200);

    ASSERT_TRUE (runTool ({"wmctrl", "-i", "-r", id, "-b", "remove,maximized_vert,maximized_horz"}));
    EXPECT_TRUE (pumpUntil ([&] { return !window->isAspectRatioSuspended (); }));
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio (), ratio);
}

TEST_F (MainWindow, EveryDeviceChangeSavesTheFileAtOnce)
{
    ASSERT_FALSE (settingsFile.existsAsFile ());
    const auto start = Time::getMillisecondCounter ();
    window->getDeviceManager ().sendChangeMessage ();
    ASSERT_TRUE (pumpUntil ([&] { return settingsFile.existsAsFile (); }, 1000));
    EXPECT_LT (Time::getMillisecondCounter () - start, 3000u); // not the delayed save
    const auto xml = parseXML (settingsFile);
    ASSERT_NE (xml, nullptr);
    bool hasAudioSetup = false, hasMute = false;
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
    {
        hasAudioSetup = hasAudioSetup || value->getStringAttribute ("name") == "audioSetup";
        hasMute = hasMute || value->getStringAttribute ("name") == "shouldMuteInput";
    }
    EXPECT_TRUE (hasAudioSetup);
    EXPECT_TRUE (hasMute);
}

TEST (SwitchOnPowerAndEffects, ValuesBelowHalfAreSwitchedOnOthersAreLeftAlone)
{
    std::unique_ptr<AudioProcessor> processor (createPluginFilter ());
    ASSERT_NE (processor, nullptr);
    auto* power = parameterWithId (*processor, "power");
    auto* effects = parameterWithId (*processor, "effectsEnabled");
    ASSERT_NE (power, nullptr);
    ASSERT_NE (effects, nullptr);
    RangedAudioParameter* other = nullptr;
    for (auto* parameter : processor->getParameters ())
        if (auto* ranged = dynamic_cast<RangedAudioParameter*> (parameter))
            if (ranged != power && ranged != effects && other == nullptr)
                other = ranged;
    ASSERT_NE (other, nullptr);

    for (float start : {0.0f, 0.25f, 0.49f, 0.5f, 1.0f})
    {
        power->setValueNotifyingHost (start);
        effects->setValueNotifyingHost (start);
        other->setValueNotifyingHost (0.0f);
        const float powerBefore = power->getValue ();
        const float effectsBefore = effects->getValue ();
        NativeStandaloneFilterApp::switchOnPowerAndEffects (*processor);
        EXPECT_EQ (power->getValue (), powerBefore < 0.5f ? 1.0f : powerBefore) << start;
        EXPECT_EQ (effects->getValue (), effectsBefore < 0.5f ? 1.0f : effectsBefore) << start;
        EXPECT_EQ (other->getValue (), 0.0f) << start;
    }
}
