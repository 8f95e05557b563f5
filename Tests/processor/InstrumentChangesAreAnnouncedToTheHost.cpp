// A change the instrument makes of its own accord (the switch it turns off
// when its partner goes on, a learned controller's move) is announced to the
// host again from the message thread, as one edit with the parameter's value
// at that time; nothing else is announced, and nothing twice.
#include <gtest/gtest.h>

#include "processor/ProcessorRenderSupport.h"

#include <thread>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
struct HostLog : juce::AudioProcessorListener
{
    struct Event
    {
        char kind; // 'b'egin, 'v'alue, 'e'nd
        int index;
        float value;
        bool operator== (const Event& o) const { return kind == o.kind && index == o.index && value == o.value; }
    };
    std::vector<Event> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ({'v', index, value});
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({'b', index, 0.0f});
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({'e', index, 0.0f});
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

std::vector<HostLog::Event> oneEdit (const juce::AudioProcessorParameter& p, float value)
{
    return {
        {'b', p.getParameterIndex (), 0.0f}, {'v', p.getParameterIndex (), value}, {'e', p.getParameterIndex (), 0.0f}};
}

juce::File learnFile ()
{
    return juce::File ("~/.config/Kelvo Audio/Settings/Kelvo Vorrel-midi-learn.txt");
}
} // namespace

TEST (InstrumentChangesAreAnnouncedToTheHost, TheSwitchTurnedOffIsAnnouncedOnceWithItsValue)
{
    struct Case
    {
        const char* first;
        const char* second;
    };
    for (const auto& c : {Case{"arpOn", "seqOn"}, Case{"seqOn", "arpOn"}})
    {
        FMProcessor p;
        auto* first = p.getParameter (c.first);
        auto* second = p.getParameter (c.second);
        first->setValueNotifyingHost (1.0f);

        // Nothing was turned off: nothing to announce.
        HostLog log;
        p.addListener (&log);
        p.hostNotifications.sendPending ();
        EXPECT_TRUE (log.events.empty ()) << c.first;

        // Switching the second on, from another thread, turns the first off.
        std::thread other ([&] { second->setValueNotifyingHost (1.0f); });
        other.join ();
        log.events.clear ();

        p.hostNotifications.sendPending ();
        EXPECT_EQ (log.events, oneEdit (*first, 0.0f)) << c.first;
        EXPECT_EQ (first->getValue (), 0.0f);
        EXPECT_EQ (second->getValue (), 1.0f);

        log.events.clear ();
        p.hostNotifications.sendPending ();
        EXPECT_TRUE (log.events.empty ()) << c.first << ": announced twice";
        p.removeListener (&log);
    }
}

TEST (InstrumentChangesAreAnnouncedToTheHost, TheAnnouncedValueIsTheOneAtTheTimeAndIsNotSetAgain)
{
    // The first switch is turned off and marked, then switched on again
    // before the message thread comes round: the announcement says On, and
    // announcing does not switch the partner off.
    FMProcessor p;
    auto* arp = p.getParameter ("arpOn");
    auto* seq = p.getParameter ("seqOn");
    arp->setValueNotifyingHost (1.0f);
    seq->setValueNotifyingHost (1.0f); // arp off, marked
    arp->setValueNotifyingHost (1.0f); // seq off, marked; arp on again

    HostLog log;
    p.addListener (&log);
    p.hostNotifications.sendPending ();
    p.removeListener (&log);

    auto expected = oneEdit (*arp, 1.0f);
    const auto seqEdit = oneEdit (*seq, 0.0f);
    expected.insert (arp->getParameterIndex () < seq->getParameterIndex () ? expected.end () : expected.begin (),
                     seqEdit.begin (), seqEdit.end ());
    EXPECT_EQ (log.events, expected);
    EXPECT_EQ (arp->getValue (), 1.0f);
    EXPECT_EQ (seq->getValue (), 0.0f);
}

TEST (InstrumentChangesAreAnnouncedToTheHost, ALearnedControllerMoveIsAnnounced)
{
    learnFile ().getParentDirectory ().createDirectory ();
    ASSERT_TRUE (learnFile ().replaceWithText ("74|filterCutoff|1|\r\n"));
    auto p = makePreparedProcessor ();
    learnFile ().deleteFile ();
    auto* cutoff = p->getParameter ("filterCutoff");
    ASSERT_NE (cutoff, nullptr);

    std::thread audio (
        [&]
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 0);
            Rendered out;
            renderBlock (*p, out, 64, midi);
        });
    audio.join ();
    ASSERT_NEAR (cutoff->getValue (), 100.0f / 127.0f, 0.02f);

    HostLog log;
    p->addListener (&log);
    p->hostNotifications.sendPending ();
    p->removeListener (&log);
    EXPECT_EQ (log.events, oneEdit (*cutoff, cutoff->getValue ()));
}

TEST (InstrumentChangesAreAnnouncedToTheHost, AParameterTheHostDoesNotSeeIsNeverAnnounced)
{
    // The internal parameters are numbered apart from the host's: a mark of
    // one must not announce the host parameter that has the same number.
    FMProcessor p;
    auto* internal = p.internalTree.processor.getParameters ()[0];
    ASSERT_NE (internal, nullptr);
    ASSERT_LT (internal->getParameterIndex (), p.getParameters ().size ());
    p.hostNotifications.markChanged (*internal);

    HostLog log;
    p.addListener (&log);
    p.hostNotifications.sendPending ();
    p.removeListener (&log);
    EXPECT_TRUE (log.events.empty ());
}
