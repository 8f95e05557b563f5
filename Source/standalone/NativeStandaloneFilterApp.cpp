/*
 * Runs the standalone program from splash to exit around one settings file. Start-up builds a
 * window with its own plug-in holder, or a bare holder when there is no display, then switches
 * power and effects on. Either way the JACK output is looked up before the device opens and
 * settled after it. On exit the holders' states go into the settings before the holders are
 * destroyed, and the file is written last.
 */
#include "standalone/NativeStandaloneFilterApp.h"

#include "standalone/FirstStartAudioDevice.h"
#include "standalone/WindowsStartupWindow.h"
#include "ui/widgets/ThemePalette.h"

#include <optional>
#include <system_error>

namespace juce
{
NativeStandaloneFilterApp::NativeStandaloneFilterApp (StandaloneStartupHooks hooks) : startupHooks (hooks)
{
    auto& options = settingsOptions;
    options.applicationName = "Kelvo Vorrel";
    options.filenameSuffix = ".settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = PropertiesFile::storeAsXML;
    options.processLock = nullptr;
}

PropertiesFile& NativeStandaloneFilterApp::userSettings ()
{
    if (settingsFile == nullptr)
        settingsFile = kelvo::openStandaloneSettings (settingsOptions);
    return *settingsFile;
}

NativeStandaloneFilterApp::~NativeStandaloneFilterApp ()
{
    // The holders use the settings file without owning it, so they must go while it still exists.
    // After shutdown() both pointers are already null.
    pluginHolder = nullptr;
    mainWindow = nullptr;
}

const String NativeStandaloneFilterApp::getApplicationName ()
{
    return "Kelvo Vorrel";
}

const String NativeStandaloneFilterApp::getApplicationVersion ()
{
    return "1.0.7";
}

void NativeStandaloneFilterApp::initialise (const String&)
{
    std::optional<kelvo::WindowsStartupWindow> splash;
    try
    {
        splash.emplace (getApplicationName (), startupHooks.splashFault);
    }
    catch (const std::system_error&)
    {
        // No thread for the splash: start without one.
        splash.reset ();
    }

    // Emptied first, because reset (createWindow ()) alone would build the new window, and open
    // its audio device, while the old one still held its own.
    mainWindow.reset ();
    mainWindow.reset (createWindow ());
    if (startupHooks.holdMilliseconds > 0)
        Thread::sleep (startupHooks.holdMilliseconds);

    if (splash.has_value ())
    {
        splash->close ();
        if (splash->closedByUser ())
        {
            // quit () only asks the message loop to stop, so the return is what keeps the window
            // from being shown.
            quit ();
            return;
        }
    }

    StandalonePluginHolder* holder = nullptr;
    if (mainWindow != nullptr)
    {
        mainWindow->setVisible (true);
        holder = mainWindow->getPluginHolder ();
    }
    else
    {
        pluginHolder.reset (createPluginHolder ());
        holder = pluginHolder.get ();
    }
    // The holder has loaded the saved plug-in state by now, so a saved "off" is overridden here.
    if (holder != nullptr && holder->processor != nullptr)
        switchOnPowerAndEffects (*holder->processor);
}

NativeStandaloneFilterWindow* NativeStandaloneFilterApp::createWindow ()
{
    if (Desktop::getInstance ().getDisplays ().displays.isEmpty ())
        return nullptr;
    const auto jackOutput = firstStartJackOutput ();
    auto* window = new NativeStandaloneFilterWindow (getApplicationName (), kelvo::themePalette ()[0],
                                                     &userSettings (), jackOutput);
    if (auto* holder = window->getPluginHolder (); holder != nullptr && jackOutput.isNotEmpty ())
        kelvo::settleFirstStartOnJack (holder->deviceManager);
    return window;
}

StandalonePluginHolder* NativeStandaloneFilterApp::createPluginHolder ()
{
    const auto jackOutput = firstStartJackOutput ();
    // The false leaves ownership with settingsFile; the final true lets the holder open MIDI
    // inputs by itself.
    auto* holder = new StandalonePluginHolder (&userSettings (), false, jackOutput, nullptr, {}, true);
    if (jackOutput.isNotEmpty ())
        kelvo::settleFirstStartOnJack (holder->deviceManager);
    return holder;
}

String NativeStandaloneFilterApp::firstStartJackOutput ()
{
    // Null where JUCE is built without JACK, which gives an empty name. This instance serves only
    // the scan.
    const std::unique_ptr<AudioIODeviceType> jack (AudioIODeviceType::createAudioIODeviceType_JACK ());
    return kelvo::firstStartJackOutput (&userSettings (), jack.get ());
}

void NativeStandaloneFilterApp::switchOnPowerAndEffects (AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters ())
        if (auto* ranged = dynamic_cast<RangedAudioParameter*> (parameter))
        {
            const auto id = ranged->getParameterID ();
            // Values are normalised: 0.0 becomes 1.0, while 0.5 stays as it is.
            if ((id == "power" || id == "effectsEnabled") && ranged->getValue () < 0.5f)
                ranged->setValueNotifyingHost (1.0f);
        }
}

void NativeStandaloneFilterApp::saveHolderStates ()
{
    if (pluginHolder != nullptr)
    {
        pluginHolder->saveAudioDeviceState ();
        pluginHolder->savePluginState ();
    }
    if (mainWindow != nullptr)
        if (auto* holder = mainWindow->getPluginHolder ())
        {
            holder->saveAudioDeviceState ();
            holder->savePluginState ();
        }
}

void NativeStandaloneFilterApp::shutdown ()
{
    saveHolderStates ();
    pluginHolder = nullptr;
    mainWindow = nullptr;
    // Does not wait for the delayed save of 3000 ms, which might not come before the program ends.
    if (settingsFile != nullptr)
        settingsFile->saveIfNeeded ();
}

void NativeStandaloneFilterApp::systemRequestedQuit ()
{
    saveHolderStates ();
    // True when something modal was open. It needs the message loop to close, so the quit is asked
    // for again after 100 ms, and the states are saved again then.
    if (ModalComponentManager::getInstance ()->cancelAllModalComponents ())
    {
        Timer::callAfterDelay (100,
                               []
                               {
                                   // Looked up when the timer fires, because the application may
                                   // be gone by then.
                                   if (auto* app = JUCEApplicationBase::getInstance ())
                                       app->systemRequestedQuit ();
                               });
        return;
    }
    quit ();
}
} // namespace juce
