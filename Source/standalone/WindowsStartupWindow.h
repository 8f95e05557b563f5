#pragma once

#include "platform/NativeSplashWindow.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace kelvo
{
// The small window shown while the standalone program builds the instrument
// and opens the audio device. Start-up blocks the message thread, so the
// window lives on a thread of its own with its own display connection, and
// tells the application afterwards whether the user closed it.
class WindowsStartupWindow
{
public:
    // Ways to make the splash fail on purpose, so that tests can show that the
    // program starts without one.
    enum class Fault
    {
        none,
        threadDoesNotStart, // the constructor fails as if no thread could be had
        noDisplay           // the splash thread finds no display
    };

    struct State
    {
        juce::String title;
        // The native window's handle; 0 before it exists and after it is gone.
        std::atomic<std::uint64_t> window{0};
        std::atomic<bool> closeRequested{false};
        std::atomic<bool> closedByUser{false};
        // How close reaches the splash thread's event loop.
        SplashWakeSignal wake;
        Fault fault = Fault::none;
    };

    // Starts the splash thread. Throws std::system_error when no thread can be
    // started (the caller starts without a splash).
    explicit WindowsStartupWindow (const juce::String& title, Fault fault = Fault::none);
    ~WindowsStartupWindow ();

    // Asks the splash to go and waits for its thread to end; a second call does
    // nothing. Must not be called from the splash thread.
    void close ();

    bool closedByUser () const noexcept { return state->closedByUser.load (); }

    // The splash's size in pixels at a given dots-per-inch scale.
    static int scaledWidth (double scale) noexcept { return (int)(360.0 * scale); }
    static int scaledHeight (double scale) noexcept { return (int)(140.0 * scale); }

    static constexpr const char* windowClassName = "KelvoStandaloneStartup";
    static constexpr const char* text = "Initializing audio...";
    static constexpr std::uint32_t backgroundColour = 0x191e21; // RGB(25, 30, 33)
    static constexpr std::uint32_t textColour = 0xdce1e4;       // RGB(220, 225, 228)

    std::shared_ptr<State> state;

private:
    static void run (std::shared_ptr<State> state);

    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (WindowsStartupWindow)
};
} // namespace kelvo
