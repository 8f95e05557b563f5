// The computer-key poll with the desktop's own key map: keys pressed on the
// X server (xdotool changes its key map) play whether or not the window has
// the focus. Needs a display; the CTest entry runs it under Xvfb.

#include "VirtualKeyboardTestSupport.h"

#include <chrono>
#include <cstdlib>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
bool haveDisplayAndXdotool ()
{
    return std::getenv ("DISPLAY") != nullptr && std::system ("command -v xdotool >/dev/null 2>&1") == 0;
}

// Runs the message loop until the log holds `count` messages; returns the
// milliseconds that took (or -1 after the time-out).
double waitForMessages (const MidiLog& log, size_t count, int timeoutMs)
{
    const auto start = std::chrono::steady_clock::now ();
    for (;;)
    {
        const double elapsed = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now () - start).count ();
        if (log.messages.size () >= count)
            return elapsed;
        if (elapsed > timeoutMs)
            return -1.0;
        juce::MessageManager::getInstance ()->runDispatchLoopUntil (1);
    }
}

void runKeyboardWithXdotool (bool focused)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirtualKeyboard keyboard (juce::Colour (0xff4fb3c8));
    MidiLog log;
    log.attach (keyboard);
    keyboard.setSize (698, 201);
    juce::DocumentWindow window ("Keys", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (&keyboard, true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
    keyboard.togglePower ();
    if (focused)
    {
        window.toFront (true);
        keyboard.grabKeyboardFocus ();
        // A focus change lets go of every held key, so the window manager's
        // focus hand-over has to be over before the key goes down.
        // On a loaded machine a late focus event can still arrive after the first grab has
        // landed, so the focus must have held for 300 ms in a row (up to 3 s in all).
        int heldMs = 0;
        for (int i = 0; i < 300 && heldMs < 300; ++i)
        {
            juce::MessageManager::getInstance ()->runDispatchLoopUntil (10);
            if (keyboard.hasKeyboardFocus (false))
                heldMs += 10;
            else
            {
                heldMs = 0;
                keyboard.grabKeyboardFocus ();
            }
        }
        EXPECT_TRUE (keyboard.hasKeyboardFocus (false));
    }
    else
        juce::MessageManager::getInstance ()->runDispatchLoopUntil (300);
    log.clear ();

    ASSERT_EQ (std::system ("xdotool keydown z"), 0);
    const double onAfter = waitForMessages (log, 1, 1000);
    ASSERT_GE (onAfter, 0.0) << "no note-on";
    // Two polls of 16 ms, with a little room for a loaded test machine.
    EXPECT_LE (onAfter, 32.0 + 16.0);
    EXPECT_EQ (log.messages[0], (std::vector<int> { 0x90, 60, 96 }));

    ASSERT_EQ (std::system ("xdotool keyup z"), 0);
    ASSERT_GE (waitForMessages (log, 2, 1000), 0.0) << "no note-off";
    EXPECT_EQ (log.messages[1], (std::vector<int> { 0x80, 60, 0 }));
    juce::MessageManager::getInstance ()->runDispatchLoopUntil (50);
    EXPECT_EQ (log.messages, (Bytes { { 0x90, 60, 96 }, { 0x80, 60, 0 } }));
    window.clearContentComponent ();
}
} // namespace

TEST (VirtualKeyboardX11, KeyDownOnTheServerPlaysWithoutFocus)
{
    if (!haveDisplayAndXdotool ())
        GTEST_SKIP () << "needs a display and xdotool";
    runKeyboardWithXdotool (false);
}

TEST (VirtualKeyboardX11, KeyDownOnTheServerPlaysWithFocus)
{
    if (!haveDisplayAndXdotool ())
        GTEST_SKIP () << "needs a display and xdotool";
    runKeyboardWithXdotool (true);
}

TEST (VirtualKeyboardX11, CharacterTheLayoutCannotTypeIsUp)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP () << "needs a display";
    auto keys = makePhysicalKeyState ();
    keys->refresh ();
    EXPECT_FALSE (keys->isCharacterDown (0x2603)); // a snowman has no key
    EXPECT_FALSE (keys->isCharacterDown (0));
}
