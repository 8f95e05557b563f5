// The arpeggiator and the sequencer both take over the held keys: switching
// one on switches the other off, with a host notification, from any thread.
#include <gtest/gtest.h>

#include "processor/FMProcessor.h"
#include "support/EndsInTime.h"

#include <thread>

namespace
{
struct HostNotifications : juce::AudioProcessorListener
{
    juce::Array<int> changedIndices;
    juce::Array<float> changedValues;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changedIndices.add (index);
        changedValues.add (value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

float raw (kelvo::FMProcessor& p, const char* id)
{
    return p.getRawParameterValue (id)->load ();
}
} // namespace

TEST (ArpeggiatorSequencerExclusion, SwitchingOneOnSwitchesTheOtherOff)
{
    kelvo::FMProcessor processor;
    auto* arp = processor.getParameter ("arpOn");
    auto* seq = processor.getParameter ("seqOn");
    ASSERT_NE (arp, nullptr);
    ASSERT_NE (seq, nullptr);

    seq->setValueNotifyingHost (1.0f);
    ASSERT_EQ (raw (processor, "seqOn"), 1.0f);

    HostNotifications host;
    processor.addListener (&host);
    arp->setValueNotifyingHost (1.0f);
    processor.removeListener (&host);

    EXPECT_EQ (raw (processor, "arpOn"), 1.0f);
    EXPECT_EQ (raw (processor, "seqOn"), 0.0f);
    // The host heard about both switches, the sequencer's going to 0.
    EXPECT_TRUE (host.changedIndices.contains (arp->getParameterIndex ()));
    const int seqAt = host.changedIndices.indexOf (seq->getParameterIndex ());
    ASSERT_GE (seqAt, 0);
    EXPECT_EQ (host.changedValues[seqAt], 0.0f);

    // And the other way round.
    seq->setValueNotifyingHost (1.0f);
    EXPECT_EQ (raw (processor, "seqOn"), 1.0f);
    EXPECT_EQ (raw (processor, "arpOn"), 0.0f);
}

TEST (ArpeggiatorSequencerExclusion, SwitchingOffChangesNothing)
{
    kelvo::FMProcessor processor;
    auto* arp = processor.getParameter ("arpOn");
    auto* seq = processor.getParameter ("seqOn");

    arp->setValueNotifyingHost (1.0f);
    EXPECT_EQ (raw (processor, "seqOn"), 0.0f);
    arp->setValueNotifyingHost (0.0f);
    EXPECT_EQ (raw (processor, "arpOn"), 0.0f);
    EXPECT_EQ (raw (processor, "seqOn"), 0.0f);

    seq->setValueNotifyingHost (1.0f);
    arp->setValueNotifyingHost (0.0f); // already off: the sequencer stays on
    EXPECT_EQ (raw (processor, "seqOn"), 1.0f);

    // Switching on while the other one is off leaves the other alone.
    arp->setValueNotifyingHost (1.0f);
    EXPECT_EQ (raw (processor, "seqOn"), 0.0f);
    EXPECT_EQ (raw (processor, "arpOn"), 1.0f);
}

TEST (ArpeggiatorSequencerExclusion, SwitchingFromTwoThreadsAtOnceNeverDeadlocks)
{
    // Host automation switches one on while the interface switches the other:
    // each switch-off happens inside the other's value set, with no listener
    // lock held, so the two threads cannot wait on each other.
    kelvo::FMProcessor processor;
    auto* arp = processor.getParameter ("arpOn");
    auto* seq = processor.getParameter ("seqOn");

    kelvo::test::endsInTime (
        [&]
        {
            std::thread automation (
                [&]
                {
                    for (int i = 0; i < 2000; ++i)
                        arp->setValueNotifyingHost ((i % 2) == 0 ? 1.0f : 0.0f);
                });
            for (int i = 0; i < 2000; ++i)
                seq->setValueNotifyingHost ((i % 2) == 0 ? 1.0f : 0.0f);
            automation.join ();
        },
        "switching from two threads");

    // Afterwards the rule holds as before.
    arp->setValueNotifyingHost (1.0f);
    seq->setValueNotifyingHost (1.0f);
    EXPECT_EQ (raw (processor, "seqOn"), 1.0f);
    EXPECT_EQ (raw (processor, "arpOn"), 0.0f);
}
