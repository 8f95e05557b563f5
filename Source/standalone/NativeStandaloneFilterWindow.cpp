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
    // The editor's first size may be more than a small screen has room for.
    limitToWorkArea ();
}

NativeStandaloneFilterWindow::~NativeStandaloneFilterWindow ()
{
    stopTimer ();
    auto& desktop = Desktop::getInstance ();
    if (desktop.getKioskModeComponent () == this)
        desktop.setKioskModeComponent (nullptr);
    if (auto* holder = getPluginHolder ())
        holder->deviceManager.removeChangeListener (this);
    // The framework's window saves its position as it goes. A new window is
    // placed before the window manager has framed it, and the window manager
    // then puts the frame, not the window inside it, where it was asked to:
    // so the position kept is the frame's, or every start would move the
    // window down by the title bar. The window leaves the screen first, so
    // that the position given to it here moves nothing.
    if (isOnDesktop ())
    {
        const auto frame = frameBorder ();
        const auto framePosition = getPosition () - Point<int> (frame.getLeft (), frame.getTop ());
        removeFromDesktop ();
        setTopLeftPosition (framePosition);
    }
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
    // The editor follows the window's new size within the room the window
    // has where it now stands (a window manager may have moved it too).
    updateEditorLimit ();
    StandaloneFilterWindow::resized ();
    hideOptionsButton ();
    limitToWorkArea ();
}

void NativeStandaloneFilterWindow::visibilityChanged ()
{
    StandaloneFilterWindow::visibilityChanged ();
    // The window manager frames the window after it is shown: the follow-up
    // looks see the frame come and place the window inside the work area.
    if (isVisible ())
    {
        followUpChecksLeft = 20;
        startTimer (100);
    }
}

void NativeStandaloneFilterWindow::timerCallback ()
{
    followKioskModeExit ();
    followMaximisedState ();
    enterPendingKioskMode ();
    maximiseAgainOnceKioskModeHasEnded ();
    // The frame's size is known only once the window manager has framed the
    // window; the window is placed first, then held to the room it has
    // there. (A move alone changes no limit: a window the player pushes
    // partly off the screen keeps its size.)
    pullRestoredWindowOntoWorkArea ();
    if (frameBorder () != frameOfLastLimit)
        limitToWorkArea ();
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
                            // Full screen is more than the work area.
                            if (std::exchange (editorLimited, false))
                                limits->setMaximumSize (editorOwnMaximum.x, editorOwnMaximum.y);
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

AudioProcessorEditor* NativeStandaloneFilterWindow::activeEditor ()
{
    if (auto* holder = getPluginHolder ())
        if (auto* processor = holder->processor.get ())
            return processor->getActiveEditor ();
    return nullptr;
}

BorderSize<int> NativeStandaloneFilterWindow::frameBorder ()
{
    if (auto* peer = getPeer ())
        if (const auto frame = peer->getFrameSizeIfPresent ())
            return *frame;
    return {};
}

Rectangle<int> NativeStandaloneFilterWindow::editorRoomInWorkArea ()
{
    auto* editor = activeEditor ();
    const auto* display = Desktop::getInstance ().getDisplays ().getDisplayForRect (getScreenBounds ());
    if (editor == nullptr || display == nullptr)
        return {};
    // Around the editor: the frame, and inside the window whatever stands
    // above or beside it (the framework's notice of a muted input).
    const auto frame = frameBorder ();
    const auto editorInWindow = getLocalArea (editor, editor->getLocalBounds ());
    const auto area = display->userArea;
    const auto framed = frame.addedTo (getBounds ());
    const int left =
        jlimit (area.getX (), area.getRight (), framed.getX ()) + frame.getLeft () + editorInWindow.getX ();
    const int top = jlimit (area.getY (), area.getBottom (), framed.getY ()) + frame.getTop () + editorInWindow.getY ();
    return Rectangle<int>::leftTopRightBottom (left, top, jmax (left, area.getRight () - frame.getRight ()),
                                               jmax (top, area.getBottom () - frame.getBottom ()));
}

ComponentBoundsConstrainer* NativeStandaloneFilterWindow::updateEditorLimit ()
{
    auto* editor = constructed ? activeEditor () : nullptr;
    auto* limits = editor != nullptr ? editor->getConstrainer () : nullptr;
    if (limits == nullptr || aspectRatioSuspended || isChangingState () ||
        Desktop::getInstance ().getKioskModeComponent () == this)
        return nullptr;
    frameOfLastLimit = frameBorder ();
    const auto room = editorRoomInWorkArea ();
    if (room.isEmpty ())
        return nullptr;
    if (!std::exchange (editorLimited, true))
        editorOwnMaximum = {limits->getMaximumWidth (), limits->getMaximumHeight ()};
    const int width =
        jlimit (limits->getMinimumWidth (), jmax (limits->getMinimumWidth (), editorOwnMaximum.x), room.getWidth ());
    const int height =
        jlimit (limits->getMinimumHeight (), jmax (limits->getMinimumHeight (), editorOwnMaximum.y), room.getHeight ());
    if (limits->getMaximumWidth () != width || limits->getMaximumHeight () != height)
        limits->setMaximumSize (width, height);
    return limits;
}

void NativeStandaloneFilterWindow::limitToWorkArea ()
{
    auto* limits = updateEditorLimit ();
    auto* editor = activeEditor ();
    auto* content = getContentComponent ();
    if (limits == nullptr || editor == nullptr || content == nullptr)
        return;
    // The constrainer makes it as large as fits both ways at its aspect ratio.
    if (editor->getWidth () > limits->getMaximumWidth () || editor->getHeight () > limits->getMaximumHeight ())
        editor->setBoundsConstrained (editor->getBounds ());
    // A window manager's drag of the frame ends on the size the pointer
    // asked for; an editor already at its limit does not change, so the
    // framework does not fit the window round it again: that is done here.
    const auto editorInContent = content->getLocalArea (editor, editor->getLocalBounds ());
    if (content->getWidth () != editorInContent.getRight () || content->getHeight () != editorInContent.getBottom ())
        content->setSize (editorInContent.getRight (), editorInContent.getBottom ());
}

void NativeStandaloneFilterWindow::pullRestoredWindowOntoWorkArea ()
{
    if (!restoredPlacementPending || !isShowing ())
        return;
    auto* peer = getPeer ();
    // Waits for the frame (the last follow-up look goes on without one) and
    // for the window manager to leave the window alone.
    if (peer == nullptr || (!peer->getFrameSizeIfPresent () && followUpChecksLeft > 1) || isChangingState () ||
        aspectRatioSuspended)
        return;
    restoredPlacementPending = false;
    const auto* display = Desktop::getInstance ().getDisplays ().getDisplayForRect (getScreenBounds ());
    if (display == nullptr)
        return;
    const auto frame = frameBorder ();
    const auto framed = frame.addedTo (getBounds ());
    const auto area = display->userArea;
    // Left and top win where the window is larger than the work area, so its
    // title bar stays reachable.
    const int x = jmax (area.getX (), jmin (framed.getX (), area.getRight () - framed.getWidth ()));
    const int y = jmax (area.getY (), jmin (framed.getY (), area.getBottom () - framed.getHeight ()));
    if (x != framed.getX () || y != framed.getY ())
        setTopLeftPosition (x + frame.getLeft (), y + frame.getTop ());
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
