#include "standalone/NativeStandaloneFilterApp.h"

#include "platform/PhysicalKeysX11.h"
#include "standalone/WindowsStartupWindow.h"
#include "ui/widgets/ThemePalette.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

namespace juce
{
namespace
{
// Tests make the splash fail through the environment, to show that the program
// then starts without one.
kelvo::WindowsStartupWindow::Fault splashFaultFromEnvironment ()
{
    const char* value = std::getenv ("KELVO_TEST_SPLASH_FAULT");
    if (value == nullptr)
        return kelvo::WindowsStartupWindow::Fault::none;
    if (std::strcmp (value, "thread") == 0)
        return kelvo::WindowsStartupWindow::Fault::threadDoesNotStart;
    if (std::strcmp (value, "display") == 0)
        return kelvo::WindowsStartupWindow::Fault::noDisplay;
    return kelvo::WindowsStartupWindow::Fault::none;
}

// Tests lengthen the start-up through the environment (at most 10 s), so that
// they can act on the splash while it is up.
void holdStartupForTests ()
{
    if (const char* value = std::getenv ("KELVO_TEST_STARTUP_HOLD_MS"))
        Thread::sleep (jlimit (0, 10000, String (value).getIntValue ()));
}
} // namespace

NativeStandaloneFilterApp::NativeStandaloneFilterApp ()
{
    PropertiesFile::Options options;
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
    appProperties.setStorageParameters (options);
}

NativeStandaloneFilterApp::~NativeStandaloneFilterApp ()
{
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
    // The program's own windows read the computer keys from the desktop, by
    // where they stand, whatever window has the focus.
    kelvo::setPhysicalKeyStateFactory (&kelvo::makeDesktopKeyState);
    std::optional<kelvo::WindowsStartupWindow> splash;
    try
    {
        splash.emplace (getApplicationName (), splashFaultFromEnvironment ());
    }
    catch (const std::system_error&)
    {
        // No thread for the splash: start without one.
        splash.reset ();
    }

    mainWindow.reset ();
    mainWindow.reset (createWindow ());
    holdStartupForTests ();

    if (splash.has_value ())
    {
        splash->close ();
        if (splash->closedByUser ())
        {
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
    if (holder != nullptr && holder->processor != nullptr)
        switchOnPowerAndEffects (*holder->processor);
}

NativeStandaloneFilterWindow* NativeStandaloneFilterApp::createWindow ()
{
    if (Desktop::getInstance ().getDisplays ().displays.isEmpty ())
        return nullptr;
    return new NativeStandaloneFilterWindow (getApplicationName (), kelvo::themePalette ()[0],
                                             appProperties.getUserSettings ());
}

StandalonePluginHolder* NativeStandaloneFilterApp::createPluginHolder ()
{
    return new StandalonePluginHolder (appProperties.getUserSettings (), false, {}, nullptr, {}, true);
}

void NativeStandaloneFilterApp::switchOnPowerAndEffects (AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters ())
        if (auto* ranged = dynamic_cast<RangedAudioParameter*> (parameter))
        {
            const auto id = ranged->getParameterID ();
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
    appProperties.saveIfNeeded ();
}

void NativeStandaloneFilterApp::systemRequestedQuit ()
{
    saveHolderStates ();
    if (ModalComponentManager::getInstance ()->cancelAllModalComponents ())
    {
        Timer::callAfterDelay (100,
                               []
                               {
                                   if (auto* app = JUCEApplicationBase::getInstance ())
                                       app->systemRequestedQuit ();
                               });
        return;
    }
    quit ();
}
} // namespace juce

// The framework's standalone entry creates the application through this.
juce::JUCEApplicationBase* juce_CreateApplication ()
{
    return new juce::NativeStandaloneFilterApp ();
}
