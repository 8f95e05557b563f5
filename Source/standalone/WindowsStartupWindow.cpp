/*
 * Shows a small start-up window from a thread of its own. The constructor fills a shared state and
 * starts the thread, which creates the window and handles its events until it no longer exists.
 * Closing sets a flag in that state, wakes the event loop if a window is stored, and joins the
 * thread.
 */
#include "standalone/WindowsStartupWindow.h"

#include <system_error>

namespace kelvo
{
WindowsStartupWindow::WindowsStartupWindow (const juce::String& title, Fault fault) : state (std::make_shared<State> ())
{
    state->title = title;
    state->fault = fault;
    if (fault == Fault::threadDoesNotStart)
        throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
    // The title and fault are set before the thread starts, and the thread holds its own reference
    // to the state.
    thread = std::thread (&WindowsStartupWindow::run, state);
}

WindowsStartupWindow::~WindowsStartupWindow ()
{
    close ();
}

void WindowsStartupWindow::close ()
{
    // Publish the request before looking for the window: either the window is
    // seen here and woken, or the splash thread sees the request right after
    // storing its window and destroys it itself.
    state->closeRequested.store (true);
    if (state->window.load () != 0)
        state->wake.raise ();
    if (thread.joinable ())
        thread.join ();
}

void WindowsStartupWindow::run (std::shared_ptr<State> state)
{
    NativeSplashWindow native;
    // Returning here leaves the stored handle at 0, so close skips the wake and only joins.
    if (state->fault == Fault::noDisplay || !native.connect ())
        return;

    const SplashWorkArea area = native.workArea ();
    const double scale = native.dotsPerInchScale ();
    const int width = scaledWidth (scale);
    const int height = scaledHeight (scale);
    // Centres the splash: a work area from 0 to 1920 at scale 1 gives (1920 - 360 + 0) / 2 = 780.
    const int x = (area.right - width + area.left) / 2;
    const int y = (area.bottom - height + area.top) / 2;

    SplashLook look;
    look.title = state->title.toStdString ();
    look.windowClass = windowClassName;
    look.text = text;
    look.background = backgroundColour;
    look.ink = textColour;
    const std::uint64_t handle = native.create (look, x, y, width, height);
    if (handle == 0)
        return;

    state->window.exchange (handle);
    if (state->closeRequested.load ())
        native.destroy ();
    else
        native.show ();

    while (native.exists ())
    {
        switch (native.waitForEvent (state->wake))
        {
        case NativeSplashWindow::Event::closeBox:
            state->closedByUser.store (true);
            native.destroy ();
            break;
        case NativeSplashWindow::Event::wokenUp:
            // A wake without a close request keeps the window, and the loop waits again.
            if (state->closeRequested.load ())
                native.destroy ();
            break;
        case NativeSplashWindow::Event::gone:
            native.destroy ();
            break;
        }
    }
    state->window.store (0);
}
} // namespace kelvo
