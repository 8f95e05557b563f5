#include "standalone/NativeStandaloneFilterWindow.h"

#include "platform/NativeWindowState.h"

namespace juce
{
NativeStandaloneFilterWindow::NativeStandaloneFilterWindow (const String& title, Colour backgroundColour,
                                                            PropertySet* settings)
    : StandaloneFilterWindow (title, backgroundColour, settings, false, {}, nullptr, {}, true)
{
    // Changing the title bar or the resizing of a window on the desktop brings
    // it to the front, which on Linux maps it: the window stays hidden until
    // the application shows it, so it leaves the desktop for these changes.
    const bool wasOnDesktop = isOnDesktop ();
    removeFromDesktop ();
    setUsingNativeTitleBar (true);
    setTitleBarButtonsRequired (
        DocumentWindow::minimiseButton | DocumentWindow::maximiseButton | DocumentWindow::closeButton, true);
    setResizable (true, false);
    if (wasOnDesktop)
        addToDesktop ();
    if (auto* holder = getPluginHolder ())
        holder->deviceManager.addChangeListener (this);
    constructed = true;
    hideOptionsButton ();
}

NativeStandaloneFilterWindow::~NativeStandaloneFilterWindow ()
{
    stopTimer ();
    auto& desktop = Desktop::getInstance ();
    if (desktop.getKioskModeComponent () == this)
        desktop.setKioskModeComponent (nullptr);
    if (auto* holder = getPluginHolder ())
        holder->deviceManager.removeChangeListener (this);
}

bool NativeStandaloneFilterWindow::keyPressed (const KeyPress& key)
{
    const auto modifiers = key.getModifiers ();
    if (key.getKeyCode () == KeyPress::F11Key && !modifiers.isShiftDown () && !modifiers.isCtrlDown () &&
        !modifiers.isAltDown ())
    {
        auto& desktop = Desktop::getInstance ();
        const bool inKiosk = desktop.getKioskModeComponent () == this;
        if (!inKiosk && isFullScreen ())
            setFullScreen (false);
        desktop.setKioskModeComponent (inKiosk ? nullptr : this);
        return true;
    }
    return false;
}

bool NativeStandaloneFilterWindow::isShownMaximised ()
{
    if (isFullScreen ())
        return true;
    if (auto* peer = getPeer ())
        return kelvo::isNativeWindowMaximised (peer->getNativeHandle ());
    return false;
}

void NativeStandaloneFilterWindow::resized ()
{
    followMaximisedState ();
    followUpChecksLeft = 10;
    startTimer (100);
    StandaloneFilterWindow::resized ();
    hideOptionsButton ();
}

void NativeStandaloneFilterWindow::timerCallback ()
{
    followMaximisedState ();
    if (--followUpChecksLeft <= 0)
        stopTimer ();
}

void NativeStandaloneFilterWindow::followMaximisedState ()
{
    // The framework window is still being built: its holder and editor are not
    // all there yet.
    if (constructed)
        if (auto* holder = getPluginHolder ())
            if (auto* processor = holder->processor.get ())
                if (auto* editor = processor->getActiveEditor ())
                    if (auto* limits = editor->getConstrainer ())
                    {
                        const bool kiosk = Desktop::getInstance ().getKioskModeComponent () == this;
                        if (kiosk || isShownMaximised ())
                        {
                            if (!aspectRatioSuspended)
                                savedAspectRatio = limits->getFixedAspectRatio ();
                            limits->setFixedAspectRatio (0.0);
                            aspectRatioSuspended = true;
                        }
                        else if (aspectRatioSuspended)
                        {
                            limits->setFixedAspectRatio (jmax (savedAspectRatio, 0.0));
                            aspectRatioSuspended = false;
                        }
                    }
}

void NativeStandaloneFilterWindow::changeListenerCallback (ChangeBroadcaster*)
{
    auto* holder = getPluginHolder ();
    if (holder == nullptr)
        return;
    holder->saveAudioDeviceState ();
    if (auto* file = dynamic_cast<PropertiesFile*> (holder->settings.get ()))
        file->saveIfNeeded ();
}

void NativeStandaloneFilterWindow::hideOptionsButton ()
{
    for (auto* child : getChildren ())
        if (auto* button = dynamic_cast<TextButton*> (child))
            if (button->getButtonText () == "Options")
                button->setVisible (false);
}
} // namespace juce
