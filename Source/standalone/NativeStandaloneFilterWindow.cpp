#include "standalone/NativeStandaloneFilterWindow.h"

#include "platform/NativeWindowState.h"

#include <utility>

namespace juce
{
NativeStandaloneFilterWindow::NativeStandaloneFilterWindow (const String& title, Colour backgroundColour,
                                                            PropertySet* settings,
                                                            const String& preferredDefaultDeviceName)
    : StandaloneFilterWindow (title, backgroundColour, settings, false, preferredDefaultDeviceName, nullptr, {}, true)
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
        toggleKioskMode ();
        return true;
    }
    return false;
}

void NativeStandaloneFilterWindow::toggleKioskMode ()
{
    auto& desktop = Desktop::getInstance ();
    auto* peer = getPeer ();
    if (desktop.getKioskModeComponent () == this || kioskPending)
    {
        // Back to the window as it was before, maximised again if it was.
        kioskPending = false;
        maximiseAfterKiosk = std::exchange (maximisedBeforeKiosk, Maximised::no);
        if (desktop.getKioskModeComponent () == this)
        {
            leavingKiosk = true;
            desktop.setKioskModeComponent (nullptr);
        }
        followUpChecksLeft = 20;
        startTimer (100);
        return;
    }

    if (isFullScreen ())
    {
        maximisedBeforeKiosk = Maximised::byFramework;
        setFullScreen (false);
    }
    else if (peer != nullptr && kelvo::isNativeWindowMaximised (peer->getNativeHandle ()))
    {
        // Maximised from the title bar: the window manager would hold the
        // window at the maximised size, so it is restored first, and kiosk mode
        // waits until the window has its normal size (which kiosk mode brings
        // back when it ends).
        maximisedBeforeKiosk = Maximised::byWindowManager;
        kelvo::setNativeWindowMaximised (peer->getNativeHandle (), false);
        kioskPending = true;
        followUpChecksLeft = 10;
        startTimer (100);
        return;
    }
    else
    {
        maximisedBeforeKiosk = Maximised::no;
    }
    maximiseAfterKiosk = Maximised::no;
    sizeBeforeKiosk = getBounds ().withZeroOrigin ();
    desktop.setKioskModeComponent (this);
}

void NativeStandaloneFilterWindow::enterPendingKioskMode ()
{
    if (!kioskPending)
        return;
    // The last follow-up look enters it anyway: a window manager that keeps the
    // window maximised must not leave F11 without effect.
    if (!isRestoredAndSettled () && followUpChecksLeft > 1)
        return;
    kioskPending = false;
    maximiseAfterKiosk = Maximised::no;
    sizeBeforeKiosk = getBounds ().withZeroOrigin ();
    Desktop::getInstance ().setKioskModeComponent (this);
}

void NativeStandaloneFilterWindow::maximiseAgainOnceKioskModeHasEnded ()
{
    if (maximiseAfterKiosk == Maximised::no)
        return;
    auto* peer = getPeer ();
    // The last follow-up look maximises it anyway.
    if ((leavingKiosk || !isRestoredAndSettled ()) && followUpChecksLeft > 1)
        return;
    const auto how = std::exchange (maximiseAfterKiosk, Maximised::no);
    maximiseRequested = true;
    if (how == Maximised::byFramework)
        setFullScreen (true);
    else if (peer != nullptr)
        kelvo::setNativeWindowMaximised (peer->getNativeHandle (), true);
}

void NativeStandaloneFilterWindow::followKioskModeExit ()
{
    if (!leavingKiosk)
        return;
    // Kiosk mode has ended when the display has the window at its size from
    // before and the framework has read that in; the last follow-up look ends
    // the wait anyway.
    auto* peer = getPeer ();
    const auto area =
        peer != nullptr ? kelvo::getNativeWindowArea (peer->getNativeHandle ()) : kelvo::NativeWindowArea{};
    const auto before = Desktop::getInstance ().getDisplays ().logicalToPhysical (sizeBeforeKiosk);
    if ((area.width == before.getWidth () && area.height == before.getHeight () && boundsHaveSettled ()) ||
        followUpChecksLeft <= 1)
        leavingKiosk = false;
}

bool NativeStandaloneFilterWindow::isRestoredAndSettled ()
{
    auto* peer = getPeer ();
    return peer != nullptr && !kelvo::isNativeWindowMaximised (peer->getNativeHandle ()) && boundsHaveSettled ();
}

bool NativeStandaloneFilterWindow::boundsHaveSettled ()
{
    auto* peer = getPeer ();
    if (peer == nullptr)
        return false;
    const auto area = kelvo::getNativeWindowArea (peer->getNativeHandle ());
    const auto bounds = Desktop::getInstance ().getDisplays ().logicalToPhysical (getBounds ());
    return area.x == bounds.getX () && area.y == bounds.getY () && area.width == bounds.getWidth () &&
           area.height == bounds.getHeight ();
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
    followUpChecksLeft = 10;
    startTimer (100);
    followMaximisedState ();
    StandaloneFilterWindow::resized ();
    hideOptionsButton ();
}

void NativeStandaloneFilterWindow::timerCallback ()
{
    followKioskModeExit ();
    followMaximisedState ();
    enterPendingKioskMode ();
    maximiseAgainOnceKioskModeHasEnded ();
    // The window manager's last resize may wait unread in the framework's
    // queue; it is read before the next look.
    if (auto* peer = getPeer ())
        kelvo::wakeForWaitingWindowEvents (peer->getNativeHandle ());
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
                            maximiseRequested = false;
                            if (!aspectRatioSuspended)
                                savedAspectRatio = limits->getFixedAspectRatio ();
                            limits->setFixedAspectRatio (0.0);
                            aspectRatioSuspended = true;
                        }
                        // Put back only once the window's bounds are the
                        // display's and no change of kiosk mode or maximised
                        // state is under way: the framework can meanwhile
                        // read in a size from before the window manager's
                        // answer, and held to the aspect ratio the window
                        // would resize itself away from where it is going.
                        // The last follow-up look puts it back anyway.
                        else if (aspectRatioSuspended &&
                                 ((!isChangingState () && boundsHaveSettled ()) || followUpChecksLeft <= 1))
                        {
                            maximiseRequested = false;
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
