// The computer keys with the desktop's own key state and key map: keys that
// xdotool presses on the X server play while the instrument's window has the
// keyboard focus and not while another program's window has it, they are
// read by where they stand whatever the layout, the labels show what they
// type, and one press is one note through key auto-repeat and focus changes.
// Needs a display; the CTest entry runs it under Xvfb with a window manager.

#include "VirtualKeyboardTestSupport.h"

#include "platform/PhysicalKeysX11.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
bool haveDisplayAndTools ()
{
    return std::getenv ("DISPLAY") != nullptr &&
           std::system ("command -v xdotool >/dev/null 2>&1 && command -v setxkbmap >/dev/null 2>&1") == 0;
}

void runLoop (int ms)
{
    juce::MessageManager::getInstance ()->runDispatchLoopUntil (ms);
}

// Runs the message loop until the condition holds; false after the time-out.
template <typename Condition> bool waitUntil (Condition condition, int timeoutMs)
{
    const auto start = std::chrono::steady_clock::now ();
    while (!condition ())
    {
        if (std::chrono::steady_clock::now () - start > std::chrono::milliseconds (timeoutMs))
            return false;
        runLoop (1);
    }
    return true;
}

// Runs the message loop until the log holds `count` messages; returns the
// milliseconds that took (or -1 after the time-out).
double waitForMessages (const MidiLog& log, size_t count, int timeoutMs)
{
    const auto start = std::chrono::steady_clock::now ();
    if (!waitUntil ([&] { return log.messages.size () >= count; }, timeoutMs))
        return -1.0;
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now () - start).count ();
}

bool xdotool (const char* action, int keyCode)
{
    return std::system (("xdotool " + juce::String (action) + " " + juce::String (keyCode)).toRawUTF8 ()) == 0;
}

// How long a key may take to be heard: the message thread of a sanitizer
// build on a machine with every core busy can lag by a second or more.
constexpr int keyTimeoutMs = 5000;

// What a command prints, or nothing when it fails.
juce::String outputOf (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start (command))
        return {};
    auto text = process.readAllProcessOutput ();
    return process.getExitCode () == 0 ? text.trim () : juce::String ();
}

// The keyboard in a window of its own, powered, reading the desktop's keys.
// The desktop's key state, counting the polls that read it and the focus
// checks that come before every poll.
struct CountedKeys final : PhysicalKeyState
{
    CountedKeys (std::unique_ptr<PhysicalKeyState> state, int& counter, int& focusCounter)
        : inner (std::move (state)), polls (counter), focusChecks (focusCounter)
    {
    }
    void refresh () override
    {
        ++polls;
        inner->refresh ();
    }
    Focus focusOfWindow (void* nativeHandle) override
    {
        ++focusChecks;
        return inner->focusOfWindow (nativeHandle);
    }
    bool isKeyDown (const KeyPosition& key) const override { return inner->isKeyDown (key); }
    char32_t typedCharacter (const KeyPosition& key, bool shifted) const override
    {
        return inner->typedCharacter (key, shifted);
    }
    bool refreshLayout () override { return inner->refreshLayout (); }
    std::unique_ptr<PhysicalKeyState> inner;
    int& polls;
    int& focusChecks;
};

struct DesktopKeyboard
{
    DesktopKeyboard ()
    {
        auto desktop = makeDesktopKeyState ();
        EXPECT_NE (desktop, nullptr);
        keyboard.setPhysicalKeyState (std::make_unique<CountedKeys> (std::move (desktop), polls, focusChecks));
        log.attach (keyboard);
        // Which poll each message came from.
        keyboard.onMidiMessage = [this, logged = keyboard.onMidiMessage] (const juce::MidiMessage& m)
        {
            pollOfMessage.push_back (polls);
            logged (m);
        };
        keyboard.setSize (698, 201);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (&keyboard, true);
        window.setTopLeftPosition (40, 40);
        window.setVisible (true);
        keyboard.togglePower ();
    }
    ~DesktopKeyboard () { window.clearContentComponent (); }

    // Whether the keys are the instrument's now, as the keyboard decides it:
    // the display's input focus is in this window (asked on a connection of
    // its own, so that the keyboard's counts stay its own), the framework
    // agrees, and the window manager has finished handing the focus here
    // (its active window is this one), so no activation it still has queued,
    // of an earlier window or another program's, can move the focus later.
    bool focusIsOurs ()
    {
        auto* peer = window.getPeer ();
        if (peer == nullptr || !keyboard.hasKeyboardFocus (false) || focusProbe == nullptr)
            return false;
        const auto handle = peer->getNativeHandle ();
        if (focusProbe->focusOfWindow (handle) != PhysicalKeyState::Focus::inside)
            return false;
        // Without a window manager that names its active window, the
        // display's focus is the whole answer.
        juce::StringArray lines;
        lines.addLines (outputOf ({"xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW"}));
        if (lines.size () != 2 || !lines[0].contains ("#"))
            return true;
        const auto active = lines[1].fromLastOccurrenceOf ("#", false, false).trim ();
        return active.startsWith ("0x") &&
               (std::uintptr_t)active.substring (2).getHexValue64 () == reinterpret_cast<std::uintptr_t> (handle);
    }

    // A focus change lets go of every held key and keys already down when
    // the focus arrives do not strike, so a key may go down only once the
    // focus is here for good: the conditions above must have held for
    // 300 ms in a row (up to 15 s in all, for a loaded machine).
    bool takeFocus ()
    {
        window.toFront (true);
        keyboard.grabKeyboardFocus ();
        const auto start = std::chrono::steady_clock::now ();
        auto heldSince = start;
        bool held = false;
        while (std::chrono::steady_clock::now () - start < std::chrono::seconds (15))
        {
            runLoop (10);
            const auto now = std::chrono::steady_clock::now ();
            if (focusIsOurs ())
            {
                if (!std::exchange (held, true))
                    heldSince = now;
                else if (now - heldSince >= std::chrono::milliseconds (300))
                    return true;
            }
            else
            {
                held = false;
                window.toFront (true);
                keyboard.grabKeyboardFocus ();
            }
        }
        return false;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    VirtualKeyboard keyboard{juce::Colour (0xff4fb3c8)};
    MidiLog log;
    int polls = 0, focusChecks = 0;
    std::vector<int> pollOfMessage;
    juce::DocumentWindow window{"Keys", juce::Colours::black, 0, true};
    std::unique_ptr<PhysicalKeyState> focusProbe = makeDesktopKeyState ();
};

// Leaves the server on the US layout, whatever a test switched to.
struct LayoutGuard
{
    ~LayoutGuard () { std::system ("setxkbmap us"); }
};

void pressAndRelease (DesktopKeyboard& desk, int keyCode)
{
    const size_t before = desk.log.messages.size ();
    ASSERT_TRUE (xdotool ("keydown", keyCode));
    ASSERT_GE (waitForMessages (desk.log, before + 1, keyTimeoutMs), 0.0) << "no note-on for key code " << keyCode;
    ASSERT_TRUE (xdotool ("keyup", keyCode));
    ASSERT_GE (waitForMessages (desk.log, before + 2, keyTimeoutMs), 0.0) << "no note-off for key code " << keyCode;
}

void runKeyboardWithXdotool ()
{
    DesktopKeyboard desk;
    EXPECT_TRUE (desk.takeFocus ());
    desk.log.clear ();
    desk.pollOfMessage.clear ();

    // xdotool returns once the server has the key down (it waits for the
    // server as it closes its connection), and the message thread runs no
    // poll meanwhile: the very next poll, by the timer or by a key event,
    // plays the note, and the first one after the key-up stops it. (On a
    // loaded machine the window manager may still move the focus while the
    // key is down; the focus loss lets go of the note sooner, and nothing
    // strikes it again.)
    ASSERT_TRUE (xdotool ("keydown", 52));
    const int pollsAtKeyDown = desk.polls;
    ASSERT_GE (waitForMessages (desk.log, 1, keyTimeoutMs), 0.0) << "no note-on";
    EXPECT_EQ (desk.log.messages[0], (std::vector<int>{0x90, 60, 96}));

    ASSERT_TRUE (xdotool ("keyup", 52));
    const int pollsAtKeyUp = desk.polls;
    ASSERT_GE (waitForMessages (desk.log, 2, keyTimeoutMs), 0.0) << "no note-off";
    EXPECT_EQ (desk.log.messages[1], (std::vector<int>{0x80, 60, 0}));
    runLoop (50);
    EXPECT_EQ (desk.log.messages, (Bytes{{0x90, 60, 96}, {0x80, 60, 0}}));
    ASSERT_EQ (desk.pollOfMessage.size (), 2u);
    EXPECT_EQ (desk.pollOfMessage[0], pollsAtKeyDown + 1);
    EXPECT_LE (desk.pollOfMessage[1], pollsAtKeyUp + 1);
}

// Every key of both rows: the X key code of the key that stands where the
// table's key stands (the key codes name positions, not characters), and
// what it types on the US and on the German layout.
struct KeyCase
{
    juce::juce_wchar key;
    int keyCode;
    const char* us;
    const char* de;
};

const KeyCase keyCases[] = {
    {'z', 52, "Z", "Y"},         {'s', 39, "S", "S"}, {'x', 53, "X", "X"}, {'d', 40, "D", "D"}, {'c', 54, "C", "C"},
    {'v', 55, "V", "V"},         {'g', 42, "G", "G"}, {'b', 56, "B", "B"}, {'h', 43, "H", "H"}, {'n', 57, "N", "N"},
    {'j', 44, "J", "J"},         {'m', 58, "M", "M"}, {',', 59, ",", ","}, {'l', 46, "L", "L"}, {'.', 60, ".", "."},
    {0xf6, 47, ";", "\xc3\x96"}, {'-', 61, "/", "-"}, {'q', 24, "Q", "Q"}, {'2', 11, "2", "2"}, {'w', 25, "W", "W"},
    {'3', 12, "3", "3"},         {'e', 26, "E", "E"}, {'r', 27, "R", "R"}, {'5', 14, "5", "5"}, {'t', 28, "T", "T"},
    {'6', 15, "6", "6"},         {'y', 29, "Y", "Z"}, {'7', 16, "7", "7"}, {'u', 30, "U", "U"}, {'i', 31, "I", "I"},
    {'9', 18, "9", "9"},         {'o', 32, "O", "O"}, {'0', 19, "0", "0"}, {'p', 33, "P", "P"},
};

// The note of a table key with the initial octaves: the lower row (octave
// 4) starts at 60 with semitone 0, the upper one (octave 5) at 72 with
// semitone 12, so both are 60 + semitone.
int noteOf (juce::juce_wchar key)
{
    for (const auto* table : {&lowerKeyRow, &upperKeyRow})
        for (const auto& e : *table)
            if (e.key == key)
                return 60 + (int)e.semitone;
    return -1;
}

struct EveryKeyOnALayout : ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST (VirtualKeyboardX11, KeyDownOnTheServerPlaysWithFocus)
{
    if (!haveDisplayAndTools ())
        GTEST_SKIP () << "needs a display, xdotool and setxkbmap";
    runKeyboardWithXdotool ();
}

namespace
{
// Another program on the desktop with a window of its own (xmessage), that
// the window manager gives the keyboard focus as a click on it would.
struct OtherProgram
{
    OtherProgram ()
    {
        started = process.start (juce::StringArray{"xmessage", "-name", "KelvoOtherProgram", "-geometry", "+780+60",
                                                   "Typing here is not for the instrument"});
    }
    ~OtherProgram () { process.kill (); }

    // Waits until the window is on the screen: the window manager may give
    // a new window the focus as it appears.
    bool waitForWindow ()
    {
        if (started && id.isEmpty ())
            id = outputOf ({"xdotool", "search", "--sync", "--onlyvisible", "--classname", "KelvoOtherProgram"})
                     .upToFirstOccurrenceOf ("\n", false, false);
        return id.isNotEmpty ();
    }

    // Waits for the window, activates it and waits until the display has the
    // focus there (and the keyboard's own window no longer has it).
    bool takeFocus (DesktopKeyboard& desk)
    {
        if (!waitForWindow ())
            return false;
        return waitUntil (
            [&]
            {
                const bool focused = outputOf ({"xdotool", "getwindowfocus"}) == id;
                if (!focused)
                    outputOf ({"xdotool", "windowactivate", id});
                auto* peer = desk.window.getPeer ();
                return focused && peer != nullptr && !peer->isFocused ();
            },
            10000);
    }

    juce::ChildProcess process;
    bool started = false;
    juce::String id;
};

// Runs the message loop until the keyboard has looked at the focus `count`
// more times (each look would have read the keys, had it the focus).
bool waitForFocusChecks (DesktopKeyboard& desk, int count)
{
    const int target = desk.focusChecks + count;
    return waitUntil ([&] { return desk.focusChecks >= target; }, 5000);
}
} // namespace

// Keys typed into another program play nothing and are not read; a key held
// down as the instrument's window takes the focus back does not strike; the
// keys play again once pressed with the focus there.
TEST (VirtualKeyboardX11, KeysTypedIntoAnotherProgramPlayNothing)
{
    if (!haveDisplayAndTools () || std::system ("command -v xmessage >/dev/null 2>&1") != 0)
        GTEST_SKIP () << "needs a display, xdotool, setxkbmap and xmessage";
    DesktopKeyboard desk;
    ASSERT_TRUE (desk.takeFocus ());
    OtherProgram other;
    ASSERT_TRUE (other.takeFocus (desk)) << "the other program's window did not get the focus";
    desk.log.clear ();
    const int pollsBefore = desk.polls;

    for (const int keyCode : {52, 39, 53, 24, 11, 29})
    {
        ASSERT_TRUE (xdotool ("keydown", keyCode));
        ASSERT_TRUE (waitForFocusChecks (desk, 3));
        ASSERT_TRUE (xdotool ("keyup", keyCode));
    }
    ASSERT_TRUE (xdotool ("keydown", 52));
    ASSERT_TRUE (waitForFocusChecks (desk, 10));
    EXPECT_TRUE (desk.log.messages.empty ());
    EXPECT_EQ (desk.polls, pollsBefore) << "the keys were read while another program had the focus";

    // Back to the instrument with the key still down: nothing strikes.
    ASSERT_TRUE (desk.takeFocus ());
    ASSERT_TRUE (waitForFocusChecks (desk, 10));
    ASSERT_TRUE (xdotool ("keyup", 52));
    ASSERT_TRUE (waitForFocusChecks (desk, 10));
    EXPECT_TRUE (desk.log.messages.empty ());

    pressAndRelease (desk, 52);
    pressAndRelease (desk, 24);
    runLoop (50);
    EXPECT_EQ (desk.log.messages, (Bytes{{0x90, 60, 96}, {0x80, 60, 0}, {0x90, 72, 96}, {0x80, 72, 0}}));
}

// A note held when another program takes the focus ends there.
TEST (VirtualKeyboardX11, AnotherProgramTakingTheFocusEndsTheHeldNote)
{
    if (!haveDisplayAndTools () || std::system ("command -v xmessage >/dev/null 2>&1") != 0)
        GTEST_SKIP () << "needs a display, xdotool, setxkbmap and xmessage";
    DesktopKeyboard desk;
    OtherProgram other;
    ASSERT_TRUE (other.waitForWindow ());
    ASSERT_TRUE (desk.takeFocus ());
    desk.log.clear ();
    ASSERT_TRUE (xdotool ("keydown", 52));
    ASSERT_GE (waitForMessages (desk.log, 1, keyTimeoutMs), 0.0) << "no note-on";
    ASSERT_TRUE (other.takeFocus (desk));
    ASSERT_GE (waitForMessages (desk.log, 2, keyTimeoutMs), 0.0) << "no note-off";
    ASSERT_TRUE (xdotool ("keyup", 52));
    ASSERT_TRUE (waitForFocusChecks (desk, 10));
    EXPECT_EQ (desk.log.messages, (Bytes{{0x90, 60, 96}, {0x80, 60, 0}}));
}

TEST_P (EveryKeyOnALayout, PlaysEachNoteOnceAndShowsWhatItTypes)
{
    if (!haveDisplayAndTools ())
        GTEST_SKIP () << "needs a display, xdotool and setxkbmap";
    const bool german = juce::String (GetParam ()) == "de";
    LayoutGuard guard;
    DesktopKeyboard desk;
    EXPECT_TRUE (desk.takeFocus ());
    ASSERT_EQ (std::system ((juce::String ("setxkbmap ") + GetParam ()).toRawUTF8 ()), 0);
    // The layout arrives as an event on the key state's own connection.
    const juce::String zLabel = juce::String::fromUTF8 (german ? "Y" : "Z");
    EXPECT_TRUE (waitUntil ([&] { return desk.keyboard.keyLabel ('z') == zLabel; }, 3000))
        << desk.keyboard.keyLabel ('z');
    for (const auto& c : keyCases)
        EXPECT_EQ (desk.keyboard.keyLabel (c.key), juce::String::fromUTF8 (german ? c.de : c.us)) << c.keyCode;

    desk.log.clear ();
    Bytes expected;
    for (const auto& c : keyCases)
    {
        pressAndRelease (desk, c.keyCode);
        expected.push_back ({0x90, noteOf (c.key), 96});
        expected.push_back ({0x80, noteOf (c.key), 0});
    }
    runLoop (50);
    EXPECT_EQ (desk.log.messages, expected);
}

INSTANTIATE_TEST_SUITE_P (VirtualKeyboardX11, EveryKeyOnALayout, ::testing::Values ("us", "de"));

TEST (VirtualKeyboardX11, KeyHeldPastTheAutoRepeatDelayPlaysOnce)
{
    if (!haveDisplayAndTools ())
        GTEST_SKIP () << "needs a display, xdotool and setxkbmap";
    DesktopKeyboard desk;
    ASSERT_TRUE (desk.takeFocus ());
    // Counts the key presses the keyboard receives, to show that the server
    // did repeat the held key.
    struct PressCounter : juce::KeyListener
    {
        bool keyPressed (const juce::KeyPress&, juce::Component*) override
        {
            ++presses;
            return false;
        }
        int presses = 0;
    } counter;
    desk.keyboard.addKeyListener (&counter);
    desk.log.clear ();

    ASSERT_TRUE (xdotool ("keydown", 52));
    ASSERT_GE (waitForMessages (desk.log, 1, keyTimeoutMs), 0.0) << "no note-on";
    // The X server starts repeating a held key after 660 ms by default. Only
    // the focused window hears the repeats, so a late focus change of the
    // window manager is undone (taking the focus strikes no note either).
    EXPECT_TRUE (waitUntil (
        [&]
        {
            if (!desk.keyboard.hasKeyboardFocus (false))
            {
                desk.window.toFront (true);
                desk.keyboard.grabKeyboardFocus ();
            }
            return counter.presses > 2;
        },
        5000))
        << counter.presses << " presses";
    ASSERT_TRUE (xdotool ("keyup", 52));
    ASSERT_GE (waitForMessages (desk.log, 2, keyTimeoutMs), 0.0);
    runLoop (50);
    desk.keyboard.removeKeyListener (&counter);
    EXPECT_EQ (desk.log.messages, (Bytes{{0x90, 60, 96}, {0x80, 60, 0}}));
}

TEST (VirtualKeyboardX11, FocusLeavingAndComingBackWhileAKeyIsHeldStrikesNoSecondNote)
{
    if (!haveDisplayAndTools ())
        GTEST_SKIP () << "needs a display, xdotool and setxkbmap";
    DesktopKeyboard desk;
    ASSERT_TRUE (desk.takeFocus ());
    desk.log.clear ();
    ASSERT_TRUE (xdotool ("keydown", 52));
    ASSERT_GE (waitForMessages (desk.log, 1, keyTimeoutMs), 0.0);

    juce::Component other;
    other.setWantsKeyboardFocus (true);
    other.setSize (200, 100);
    juce::DocumentWindow otherWindow ("Other", juce::Colours::grey, 0, true);
    otherWindow.setUsingNativeTitleBar (true);
    otherWindow.setContentNonOwned (&other, true);
    otherWindow.setTopLeftPosition (800, 40);
    otherWindow.setVisible (true);
    otherWindow.toFront (true);
    // The focus loss lets go of the note while the key stays down; the focus
    // coming back must not strike it again.
    EXPECT_TRUE (waitUntil (
        [&]
        {
            if (otherWindow.isActiveWindow () && !other.hasKeyboardFocus (false))
                other.grabKeyboardFocus ();
            return other.hasKeyboardFocus (false);
        },
        5000));
    EXPECT_TRUE (desk.takeFocus ());
    runLoop (100);

    ASSERT_TRUE (xdotool ("keyup", 52));
    runLoop (100);
    otherWindow.clearContentComponent ();
    EXPECT_EQ (desk.log.messages, (Bytes{{0x90, 60, 96}, {0x80, 60, 0}}));
}

TEST (VirtualKeyboardX11, CharacterOfNoKeyIsUp)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP () << "needs a display";
    auto keys = makeDesktopKeyState ();
    ASSERT_NE (keys, nullptr);
    keys->refresh ();
    EXPECT_FALSE (keys->isKeyDown ({4, 1, 'z'})); // no such row
    EXPECT_FALSE (keys->isKeyDown ({3, 0, 'z'})); // no such column
    EXPECT_EQ (keys->typedCharacter ({-1, 1, 0x2603}, false), 0u);
}

namespace
{
std::unique_ptr<PhysicalKeyState> desktopKeysFromAMissingLibrary ()
{
    return makeDesktopKeyStateFrom ("libKelvoNoSuchX11.so.6");
}

// Puts the display name back (or unsets it) when a test is done with it.
struct DisplayGuard
{
    DisplayGuard () : had (std::getenv ("DISPLAY") != nullptr), name (had ? std::getenv ("DISPLAY") : "") {}
    ~DisplayGuard ()
    {
        if (had)
            setenv ("DISPLAY", name.c_str (), 1);
        else
            unsetenv ("DISPLAY");
    }
    bool had;
    std::string name;
};

struct NoDesktopCase
{
    const char* name;
    const char* library;
    const char* display; // nullptr keeps the test's own display
};

struct NoDesktopKeys : ::testing::TestWithParam<NoDesktopCase>
{
};
} // namespace

// Xlib is opened by name at run time (the test program, like the plug-in,
// links no libX11): a missing library or a display that does not open gives
// no reader, so the keyboard keeps the framework's key query.
TEST_P (NoDesktopKeys, GiveNoReader)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP () << "needs a display";
    DisplayGuard guard;
    if (GetParam ().display != nullptr)
        setenv ("DISPLAY", GetParam ().display, 1);
    EXPECT_EQ (makeDesktopKeyStateFrom (GetParam ().library), nullptr);
}

INSTANTIATE_TEST_SUITE_P (VirtualKeyboardX11, NoDesktopKeys,
                          ::testing::Values (NoDesktopCase{"MissingLibrary", "libKelvoNoSuchX11.so.6", nullptr},
                                             NoDesktopCase{"LibraryWithoutXlib", "libc.so.6", nullptr},
                                             NoDesktopCase{"DisplayThatDoesNotOpen", "libX11.so.6", ":4097"}),
                          [] (const auto& info) { return std::string (info.param.name); });

// The same library with the test's display does give a reader: the cases
// above fail for the reason they name.
TEST (VirtualKeyboardX11, ReaderLoadsXlibByName)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP () << "needs a display";
    EXPECT_NE (makeDesktopKeyStateFrom ("libX11.so.6"), nullptr);
}

// A program whose desktop reader cannot load Xlib gets a working keyboard
// with the framework's query: the labels are the key table's own characters
// (the desktop's US map would show ";" and "/" on the two keys right of "L"
// and "."), whatever layout the server has.
TEST (VirtualKeyboardX11, MissingXlibFallsBackToTheFrameworkQuery)
{
    if (!haveDisplayAndTools ())
        GTEST_SKIP () << "needs a display, xdotool and setxkbmap";
    LayoutGuard layout;
    ASSERT_EQ (std::system ("setxkbmap us"), 0);
    juce::ScopedJuceInitialiser_GUI gui;
    struct FactoryGuard
    {
        ~FactoryGuard () { setPhysicalKeyStateFactory (nullptr); }
    } factory;

    setPhysicalKeyStateFactory (&desktopKeysFromAMissingLibrary);
    VirtualKeyboard fallback{juce::Colour (0xff4fb3c8)};
    setPhysicalKeyStateFactory (&makeDesktopKeyState);
    VirtualKeyboard desktop{juce::Colour (0xff4fb3c8)};
    // The keys where the two layouts differ show the table's own character;
    // the others type the same on every layout tested.
    const std::map<juce::juce_wchar, const char*> tableLabels{{'z', "Z"}, {'y', "Y"}, {0xf6, "\xc3\x96"}, {'-', "-"}};
    for (const auto& c : keyCases)
    {
        const auto table = tableLabels.find (c.key);
        EXPECT_EQ (fallback.keyLabel (c.key),
                   juce::String::fromUTF8 (table != tableLabels.end () ? table->second : c.us))
            << c.keyCode;
        EXPECT_EQ (desktop.keyLabel (c.key), juce::String::fromUTF8 (c.us)) << c.keyCode;
    }
}
