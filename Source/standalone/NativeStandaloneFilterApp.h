#pragma once

#include "processor/StandaloneSettingsFile.h"
#include "standalone/NativeStandaloneFilterWindow.h"
#include "standalone/WindowsStartupWindow.h"

namespace juce
{
// What tests change about the start-up, to act on the splash while it is up
// and to show that the program starts without one. Only a test program sets
// them; the shipped program starts with none.
struct StandaloneStartupHooks
{
    kelvo::WindowsStartupWindow::Fault splashFault = kelvo::WindowsStartupWindow::Fault::none;
    // Start-up takes this much longer, with the splash up.
    int holdMilliseconds = 0;
};

// The standalone program's application: shows the start-up splash while the
// instrument and the audio device are prepared, quits when the user closes the
// splash, and otherwise shows the main window with power and effects on.
class NativeStandaloneFilterApp : public JUCEApplication
{
public:
    explicit NativeStandaloneFilterApp (StandaloneStartupHooks hooks = {});
    ~NativeStandaloneFilterApp () override;

    const String getApplicationName () override;
    const String getApplicationVersion () override;
    bool moreThanOneInstanceAllowed () override { return true; }
    void initialise (const String& commandLine) override;
    void shutdown () override;
    void anotherInstanceStarted (const String&) override {}
    void systemRequestedQuit () override;

    // The main window, or none when there is no display.
    NativeStandaloneFilterWindow* createWindow ();
    StandalonePluginHolder* createPluginHolder ();

    // Switches "power" and "effectsEnabled" on where they are below half way.
    static void switchOnPowerAndEffects (AudioProcessor& processor);

private:
    void saveHolderStates ();
    // The settings file, checked and opened on first use.
    PropertiesFile& userSettings ();
    // On a first start with a JACK server running, the JACK client to play
    // into; otherwise empty, and the framework's default device is opened.
    String firstStartJackOutput ();

    const StandaloneStartupHooks startupHooks;
    PropertiesFile::Options settingsOptions;
    std::unique_ptr<kelvo::GuardedPropertiesFile> settingsFile;
    std::unique_ptr<NativeStandaloneFilterWindow> mainWindow;
    std::unique_ptr<StandalonePluginHolder> pluginHolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativeStandaloneFilterApp)
};
} // namespace juce
