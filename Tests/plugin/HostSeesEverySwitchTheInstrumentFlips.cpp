// Only one of the arpeggiator and the sequencer may run, so switching one on
// switches the other off. Through the built bundle, whichever way the switch
// arrives (the host's own call on its message thread or its audio thread, a
// learned controller on the audio thread), the host's view of the other switch
// goes Off once the message loop has turned, and the state the host saves
// holds what the host shows.
#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kelvo::test
{
namespace
{
// Long enough for any message-loop turn of either side; the tests stop
// pumping as soon as the host's view is what they wait for.
constexpr int patienceMs = 3000;

void pump (int ms)
{
    juce::MessageManager::getInstance ()->runDispatchLoopUntil (ms);
}

template <typename Condition> bool pumpUntil (Condition condition)
{
    const auto start = std::chrono::steady_clock::now ();
    while (!condition ())
    {
        if (std::chrono::steady_clock::now () - start > std::chrono::milliseconds (patienceMs))
            return false;
        pump (5);
    }
    return true;
}

bool isOn (juce::AudioProcessorParameter* p)
{
    return p->getValue () >= 0.5f;
}

struct Switches
{
    juce::AudioProcessorParameter* arp = nullptr;
    juce::AudioProcessorParameter* seq = nullptr;

    explicit Switches (juce::AudioPluginInstance& p)
        : arp (hostedParameterNamed (p, "Arp", "Arpeggiator")), seq (hostedParameterNamed (p, "Sequencer", "Sequencer"))
    {
    }
    bool found () const { return arp != nullptr && seq != nullptr; }
};

// A host's generic editor switching a parameter on, from the host's message thread.
void hostSwitchesOn (juce::AudioProcessorParameter* p)
{
    p->beginChangeGesture ();
    p->setValueNotifyingHost (1.0f);
    p->endChangeGesture ();
}

// What a project saved now shows after it is reopened: the host's state put
// into a fresh instance, read through the host's view of that instance.
struct Reopened
{
    bool arpOn = false;
    bool seqOn = false;
};

Reopened saveAndReopen (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    HostedPlugin fresh;
    Reopened result;
    if (fresh.instance == nullptr)
        return result;
    fresh.instance->setStateInformation (state.getData (), (int)state.getSize ());
    pump (50);
    Switches switches (*fresh.instance);
    if (switches.found ())
    {
        result.arpOn = isOn (switches.arp);
        result.seqOn = isOn (switches.seq);
    }
    return result;
}

// Switches on one of the pair and then the other.
struct Order
{
    bool arpFirst;
    const char* name;
};
constexpr Order orders[] = {{true, "Arp then Sequencer"}, {false, "Sequencer then Arp"}};

juce::AudioProcessorParameter* firstOf (const Switches& s, const Order& o)
{
    return o.arpFirst ? s.arp : s.seq;
}
juce::AudioProcessorParameter* secondOf (const Switches& s, const Order& o)
{
    return o.arpFirst ? s.seq : s.arp;
}

// The host's view: the second one on, the first one off, and so it stays;
// the saved state agrees.
void expectOnlySecondOn (HostedPlugin& host, const Switches& s, const Order& o)
{
    auto* first = firstOf (s, o);
    auto* second = secondOf (s, o);
    EXPECT_TRUE (pumpUntil ([&] { return !isOn (first) && isOn (second); }))
        << o.name << ": the host still reads " << first->getName (64) << (isOn (first) ? " On" : " Off") << " and "
        << second->getName (64) << (isOn (second) ? " On" : " Off");
    pump (100);
    EXPECT_FALSE (isOn (first)) << o.name;
    EXPECT_TRUE (isOn (second)) << o.name;

    const auto reopened = saveAndReopen (*host.instance);
    EXPECT_EQ (reopened.arpOn, isOn (s.arp)) << o.name << ": the saved Arp differs from the host's view";
    EXPECT_EQ (reopened.seqOn, isOn (s.seq)) << o.name << ": the saved Sequencer differs from the host's view";
}

void prepare (juce::AudioPluginInstance& p)
{
    p.setPlayConfigDetails (0, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);
}

// The per-user MIDI-learn file that the instrument reads when it is made:
// one controller for each of the two switches.
constexpr int sequencerController = 20;
constexpr int arpController = 21;

struct LearnedSwitches
{
    juce::File file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Kelvo Audio/Settings/Kelvo Vorrel-midi-learn.txt");
    LearnedSwitches ()
    {
        file.getParentDirectory ().createDirectory ();
        file.replaceWithText (juce::String (sequencerController) + "|seqOn|1|\r\n" + juce::String (arpController) +
                              "|arpOn|1|\r\n");
    }
    ~LearnedSwitches () { file.deleteFile (); }
};
} // namespace

TEST (HostSeesEverySwitchTheInstrumentFlips, HostSwitchesOnItsMessageThread)
{
    for (const auto& order : orders)
    {
        HostedPlugin host;
        ASSERT_NE (host.instance, nullptr);
        Switches s (*host.instance);
        ASSERT_TRUE (s.found ());

        hostSwitchesOn (firstOf (s, order));
        pump (50);
        ASSERT_TRUE (isOn (firstOf (s, order))) << order.name;
        hostSwitchesOn (secondOf (s, order));
        expectOnlySecondOn (host, s, order);
    }
}

// The plug-in's editor on the desktop, as a host shows it; null when the
// plug-in makes none.
static std::unique_ptr<juce::AudioProcessorEditor> showEditor (juce::AudioPluginInstance& instance)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded ());
    if (editor != nullptr)
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
        pump (300);
    }
    return editor;
}

// With its editor open the plug-in runs its messages on the host's own
// message thread, inside the host's event loop, so the host's calls and the
// instrument's own messages share one thread.
TEST (HostSeesEverySwitchTheInstrumentFlips, HostSwitchesWhileTheEditorIsOpen)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP () << "needs a display (the CTest entry runs it under Xvfb)";
    for (const auto& order : orders)
    {
        HostedPlugin host;
        ASSERT_NE (host.instance, nullptr);
        Switches s (*host.instance);
        ASSERT_TRUE (s.found ());
        auto editor = showEditor (*host.instance);
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (editor->isShowing ());

        hostSwitchesOn (firstOf (s, order));
        pump (50);
        ASSERT_TRUE (isOn (firstOf (s, order))) << order.name;
        hostSwitchesOn (secondOf (s, order));
        expectOnlySecondOn (host, s, order);

        editor.reset ();
        pump (50);
    }
}

namespace
{
struct Spot
{
    int x = -1, y = -1;
    bool found () const { return x >= 0; }
};

juce::var boundsOf (const juce::var& line)
{
    return line.getProperty ("bounds", {});
}

Spot centreOf (const juce::var& line)
{
    const auto b = boundsOf (line);
    if (!b.isArray () || b.size () != 4)
        return {};
    return {juce::roundToInt ((double)b[0] + (double)b[2] / 2), juce::roundToInt ((double)b[1] + (double)b[3] / 2)};
}

// Where an editor of that size has the page's selected button and the panel's
// power switch, from the probe's dump of the same editor on that page.
bool findOnPage (int width, int height, int page, const juce::String& panelClass, Spot& pageButton, Spot& power)
{
    const juce::TemporaryFile dump;
    const auto probeHome = juce::File::createTempFile ("probe-home");
    probeHome.createDirectory ();
    const auto command = "HOME='" + probeHome.getFullPathName () + "' '" + juce::String (KELVO_UI_PROBE) +
                         "' dump editor --size " + juce::String (width) + "x" + juce::String (height) +
                         " --state wrapper=pi,page=" + juce::String (page) + " > '" +
                         dump.getFile ().getFullPathName () + "'";
    const bool ran = std::system (command.toRawUTF8 ()) == 0;
    probeHome.deleteRecursively ();
    if (!ran)
        return false;

    bool inPanel = false;
    for (const auto& text : juce::StringArray::fromLines (dump.getFile ().loadFileAsString ()))
    {
        const auto line = juce::JSON::parse (text);
        const auto type = line.getProperty ("class", {}).toString ();
        const bool visible = (bool)line.getProperty ("visible", false);
        if (type == "kelvo::PageNavButton" && visible && (bool)line.getProperty ("selected", false))
            pageButton = centreOf (line);
        if (type.startsWith (panelClass))
            inPanel = visible;
        else if (inPanel && !power.found () && type == "kelvo::MinimalPowerButton" && visible)
            power = centreOf (line);
    }
    return pageButton.found () && power.found ();
}

bool clickAt (juce::Point<int> screen)
{
    const auto command =
        "xdotool mousemove --sync " + juce::String (screen.x) + " " + juce::String (screen.y) + " click 1";
    return std::system (command.toRawUTF8 ()) == 0;
}
} // namespace

// The player switches the second one on with its power switch in the
// instrument's own editor, inside the host's window.
TEST (HostSeesEverySwitchTheInstrumentFlips, PlayerSwitchesInTheEditor)
{
    if (std::getenv ("DISPLAY") == nullptr || std::system ("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP () << "needs a display and xdotool (the CTest entry runs it under Xvfb)";
    // The pages of the arpeggiator and of the sequencer, and their panels.
    constexpr int arpPage = 7, sequencerPage = 8;
    for (const auto& order : orders)
    {
        HostedPlugin host;
        ASSERT_NE (host.instance, nullptr);
        Switches s (*host.instance);
        ASSERT_TRUE (s.found ());
        auto editor = showEditor (*host.instance);
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (editor->isShowing ());

        Spot pageButton, power;
        ASSERT_TRUE (findOnPage (editor->getWidth (), editor->getHeight (), order.arpFirst ? sequencerPage : arpPage,
                                 order.arpFirst ? "kelvo::SequencerPanel" : "kelvo::ArpPanel", pageButton, power))
            << order.name;

        hostSwitchesOn (firstOf (s, order));
        pump (50);
        ASSERT_TRUE (isOn (firstOf (s, order))) << order.name;

        const auto origin = editor->getScreenPosition ();
        ASSERT_TRUE (clickAt (origin + juce::Point<int> (pageButton.x, pageButton.y)));
        pump (300);
        ASSERT_TRUE (clickAt (origin + juce::Point<int> (power.x, power.y)));
        expectOnlySecondOn (host, s, order);

        editor.reset ();
        pump (50);
    }
}

TEST (HostSeesEverySwitchTheInstrumentFlips, HostSwitchesOnItsAudioThread)
{
    for (const auto& order : orders)
    {
        HostedPlugin host;
        ASSERT_NE (host.instance, nullptr);
        auto& p = *host.instance;
        Switches s (p);
        ASSERT_TRUE (s.found ());
        prepare (p);

        hostSwitchesOn (firstOf (s, order));
        pump (50);
        ASSERT_TRUE (isOn (firstOf (s, order))) << order.name;

        // Automation: the host sets the value on its audio thread and hands it
        // to the instrument with the next block, before its message thread
        // has passed it on. (The block before hands over the first switch,
        // which the host also sends with its next block.)
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, 512);
                juce::MidiBuffer midi;
                p.processBlock (buffer, midi);
                secondOf (s, order)->setValue (1.0f);
                p.processBlock (buffer, midi);
                p.processBlock (buffer, midi);
            });
        audio.join ();
        expectOnlySecondOn (host, s, order);
        p.releaseResources ();
    }
}

TEST (HostSeesEverySwitchTheInstrumentFlips, LearnedControllerSwitchesOnTheAudioThread)
{
    const LearnedSwitches learned;
    for (const auto& order : orders)
    {
        HostedPlugin host;
        ASSERT_NE (host.instance, nullptr);
        auto& p = *host.instance;
        Switches s (p);
        ASSERT_TRUE (s.found ());
        prepare (p);

        hostSwitchesOn (firstOf (s, order));
        pump (50);
        ASSERT_TRUE (isOn (firstOf (s, order))) << order.name;

        // A press of the second switch's controller (a learned button toggles
        // once per press), in the MIDI of the host's audio thread.
        const int controller = order.arpFirst ? sequencerController : arpController;
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, 512);
                juce::MidiBuffer midi;
                midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, 127), 0);
                p.processBlock (buffer, midi);
                midi.clear ();
                midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, 0), 0);
                p.processBlock (buffer, midi);
            });
        audio.join ();
        expectOnlySecondOn (host, s, order);
        p.releaseResources ();
    }
}
} // namespace kelvo::test
