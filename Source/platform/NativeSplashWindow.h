#pragma once

#include <cstdint>
#include <string>

namespace kelvo
{
// A plain native window drawn without the framework: the standalone program
// shows it from a thread of its own while the message thread is busy building
// the instrument. Every call except SplashWakeSignal::raise belongs to the one
// thread that made the object; the window shares nothing with the framework's
// own display connection.

// The usable part of the primary display (without panels and docks), in pixels.
struct SplashWorkArea
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

// What the splash shows. Colours are 0xRRGGBB.
struct SplashLook
{
    std::string title;
    std::string windowClass;
    std::string text;
    std::uint32_t background = 0;
    std::uint32_t ink = 0xffffff;
};

// A wake-up that another thread raises and the splash loop waits on together
// with its display connection, so that no window call crosses threads.
class SplashWakeSignal
{
public:
    SplashWakeSignal ();
    ~SplashWakeSignal ();

    bool isValid () const noexcept { return fd >= 0; }
    // Safe from any thread.
    void raise () noexcept;
    // Swallows raised wake-ups (splash thread).
    void drain () noexcept;
    int handle () const noexcept { return fd; }

private:
    int fd = -1;
    SplashWakeSignal (const SplashWakeSignal&) = delete;
    SplashWakeSignal& operator= (const SplashWakeSignal&) = delete;
};

class NativeSplashWindow
{
public:
    NativeSplashWindow ();
    // Destroys a window that is still there and closes the connection.
    ~NativeSplashWindow ();

    // Opens a connection of its own to the display; false when there is none.
    bool connect ();

    // The primary display's work area (the whole display when the window
    // manager publishes none).
    SplashWorkArea workArea () const;

    // Dots per inch of the desktop / 96 (the desktop's "Xft.dpi" setting), 1.0
    // when unset or unreadable.
    double dotsPerInchScale () const;

    // A titled window with a close box only, of fixed size, not yet shown.
    // Returns its handle, 0 on failure.
    std::uint64_t create (const SplashLook& look, int x, int y, int width, int height);
    void show ();
    void destroy ();
    bool exists () const noexcept;

    enum class Event
    {
        closeBox, // the user asked the window to close
        wokenUp,  // the wake signal was raised
        gone      // the window was destroyed from outside
    };

    // Handles the window's events (painting included) until one of the above
    // happens.
    Event waitForEvent (SplashWakeSignal& wake);

private:
    struct Impl;
    Impl* impl = nullptr;
    NativeSplashWindow (const NativeSplashWindow&) = delete;
    NativeSplashWindow& operator= (const NativeSplashWindow&) = delete;
};
} // namespace kelvo
