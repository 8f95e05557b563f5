#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

// Needs the audio utilities above.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace juce
{
// The standalone program's main window: the framework's standalone window with
// a native title bar, F11 kiosk mode, the editor's fixed aspect ratio set aside
// while maximised, the window kept inside the display's work area, its
// position saved where the window manager puts it back, the device set-up
// saved on every change, and without the framework's "Options" menu (the
// device settings live in the editor).
class NativeStandaloneFilterWindow : public StandaloneFilterWindow, private ChangeListener, private Timer
{
public:
    // Builds the framework window (which creates the holder and the processor,
    // restores the saved device set-up and state and opens MIDI inputs). The
    // preferred device is opened when no set-up is saved.
    NativeStandaloneFilterWindow (const String& title, Colour backgroundColour, PropertySet* settings,
                                  const String& preferredDefaultDeviceName = {});
    ~NativeStandaloneFilterWindow () override;

    bool keyPressed (const KeyPress& key) override;
    void resized () override;
    void visibilityChanged () override;

    void hideOptionsButton ();

    bool isAspectRatioSuspended () const noexcept { return aspectRatioSuspended; }

    // F11: kiosk mode on, or off again. A maximised window (by the framework
    // or from its title bar) is restored before kiosk mode and maximised again
    // after it.
    void toggleKioskMode ();

private:
    void changeListenerCallback (ChangeBroadcaster* source) override;
    bool isShownMaximised ();
    // Sets the editor's aspect ratio aside while maximised or full screen and
    // brings it back afterwards.
    void followMaximisedState ();
    // A window manager may report the maximised state only after the resize
    // it caused, so the state is looked at again for a moment after each one;
    // each look also has the framework read window events left waiting in
    // its queue, so that the window's size follows the window manager's.
    void timerCallback () override;
    int followUpChecksLeft = 0;

    AudioProcessorEditor* activeEditor ();
    // The window manager's frame, once it has told its size.
    BorderSize<int> frameBorder ();
    // Where the editor may reach with the window's top-left corner where it
    // is (inside the work area) and the window, with the window manager's
    // frame, inside the work area of the display it is on.
    Rectangle<int> editorRoomInWorkArea ();
    // Keeps the window inside the work area whenever its size changes: the
    // editor may grow only as far as the work area has room for it both ways
    // (its fixed aspect ratio then limits the other side, as the editor's
    // constrainer keeps it), and a larger one (a strip of keys added, a
    // first size larger than a small screen) is made smaller at once. Set
    // aside while maximised, in kiosk mode, and while either changes.
    void limitToWorkArea ();
    // The limit alone, from where the window stands now; the constrainer it
    // set, or none while the limit is set aside.
    ComponentBoundsConstrainer* updateEditorLimit ();
    BorderSize<int> frameOfLastLimit;
    // The editor's own largest size, which the work area's limit replaces
    // and which comes back while maximised or in kiosk mode.
    juce::Point<int> editorOwnMaximum;
    bool editorLimited = false;
    // The position the window was restored at is checked once the window
    // manager has framed the window: a window that would stand partly off
    // the work area is moved onto it.
    void pullRestoredWindowOntoWorkArea ();
    bool restoredPlacementPending = true;

    // Enters kiosk mode once the window manager has restored the window that
    // F11 found maximised.
    void enterPendingKioskMode ();
    // Whether the window manager no longer holds the window maximised and the
    // window's bounds have settled: the framework takes its bounds from the
    // window manager's answers, which can come after the state, and kiosk
    // mode keeps (and gives back) these bounds.
    bool isRestoredAndSettled ();
    // Whether the window's bounds are where the display has the window.
    bool boundsHaveSettled ();
    // Ends the wait for the window manager to take the window out of kiosk
    // mode once the window has its size from before.
    void followKioskModeExit ();
    bool isChangingState () const noexcept
    {
        return kioskPending || leavingKiosk || maximiseAfterKiosk != Maximised::no || maximiseRequested;
    }
    void maximiseAgainOnceKioskModeHasEnded ();
    enum class Maximised
    {
        no,
        byFramework,
        byWindowManager
    };
    Maximised maximisedBeforeKiosk = Maximised::no;
    // Set when kiosk mode ends on a window that was maximised before it: the
    // window is maximised again once the window manager has taken it out of
    // kiosk mode, as a request sent before that would be undone by it.
    Maximised maximiseAfterKiosk = Maximised::no;
    juce::Rectangle<int> sizeBeforeKiosk;
    bool kioskPending = false;
    // Kiosk mode has ended and the window manager has not yet given the
    // window its size from before back.
    bool leavingKiosk = false;
    // Maximised again after kiosk mode, and not yet seen maximised.
    bool maximiseRequested = false;

    double savedAspectRatio = 0.0;
    bool aspectRatioSuspended = false;
    bool constructed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativeStandaloneFilterWindow)
};
} // namespace juce
