#include "standalone/NativeStandaloneFilterWindow.h"

#include "platform/NativeWindowState.h"

#include <utility>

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
        if (desktop.getKioskModeComponent () == this)
            desktop.setKioskModeComponent (nullptr);
        maximiseAfterKiosk = std::exchange (maximisedBeforeKiosk, Maximised::no);
        if (maximiseAfterKiosk != Maximised::no)
        {
            followUpChecksLeft = 20;
            startTimer (100);
        }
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
    // Kiosk mode has ended when the window manager has given the window its
    // size from before back; the last follow-up look maximises it anyway.
    const bool ended = isRestoredAndSettled () && getBounds ().withZeroOrigin () == sizeBeforeKiosk;
    if (!ended && followUpChecksLeft > 1)
        return;
    const auto how = std::exchange (maximiseAfterKiosk, Maximised::no);
    if (how == Maximised::byFramework)
        setFullScreen (true);
    else if (peer != nullptr)
        kelvo::setNativeWindowMaximised (peer->getNativeHandle (), true);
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
                            if (!aspectRatioSuspended)
                                savedAspectRatio = limits->getFixedAspectRatio ();
                            limits->setFixedAspectRatio (0.0);
                            aspectRatioSuspended = true;
                        }
                        // Put back only once the window's bounds are the
                        // display's: bounds from before the window manager's
                        // restore would be held to the aspect ratio, and the
                        // window would resize itself away from the restored
                        // size. The last follow-up look puts it back anyway.
                        else if (aspectRatioSuspended && (boundsHaveSettled () || followUpChecksLeft <= 1))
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
