#pragma once

// The standalone program's main window shown on the test display, with a
// settings file of its own so that test processes side by side never share
// one, and the editor it holds. Tests skip without a display or a window
// manager: outside an application the framework has no X error handler, and
// its window-state queries fail on a display without one.
#include "standalone/NativeStandaloneFilterWindow.h"
#include "ui/instrument/FMEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelvo::test
{
inline bool runTool (const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start (command) && process.waitForProcessToFinish (5000) && process.getExitCode () == 0;
}

// Skips the test when the display or the window manager is missing.
#define KELVO_SKIP_WITHOUT_WINDOW_MANAGER()                                                                            \
    do                                                                                                                 \
    {                                                                                                                  \
        if (juce::Desktop::getInstance ().getDisplays ().displays.isEmpty ())                                          \
            GTEST_SKIP () << "no display";                                                                             \
        if (!kelvo::test::runTool ({"wmctrl", "-m"}))                                                                  \
            GTEST_SKIP () << "needs a window manager and wmctrl";                                                      \
    } while (false)

class ShownStandaloneWindow : public ::testing::Test
{
protected:
    void SetUp () override
    {
        KELVO_SKIP_WITHOUT_WINDOW_MANAGER ();
        juce::PropertiesFile::Options options;
        options.applicationName = "Kelvo Vorrel";
        options.filenameSuffix = ".settings";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        settingsFile = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("shown-window-" + juce::Uuid ().toString () + ".settings");
        settings = std::make_unique<juce::PropertiesFile> (settingsFile, options);
        window = std::make_unique<juce::NativeStandaloneFilterWindow> ("Kelvo Vorrel", juce::Colour (0xff1a1d21),
                                                                       settings.get ());
        window->setVisible (true);
        juce::MessageManager::getInstance ()->runDispatchLoopUntil (200);
    }

    void TearDown () override
    {
        window = nullptr;
        settings = nullptr;
        settingsFile.deleteFile ();
    }

    FMEditor* editor ()
    {
        auto* processor = window->getAudioProcessor ();
        return processor != nullptr ? dynamic_cast<FMEditor*> (processor->getActiveEditor ()) : nullptr;
    }

    juce::File settingsFile;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<juce::NativeStandaloneFilterWindow> window;
};
// Runs the message loop for this long.
inline void pump (int milliseconds)
{
    juce::MessageManager::getInstance ()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until the condition holds, or false after this long.
template <typename Condition> bool pumpUntil (Condition condition, int milliseconds = 5000)
{
    const auto end = juce::Time::getMillisecondCounter () + (juce::uint32)milliseconds;
    while (!condition ())
    {
        if (juce::Time::getMillisecondCounter () > end)
            return false;
        pump (20);
    }
    return true;
}

} // namespace kelvo::test
