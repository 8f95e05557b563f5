// A host's state round trip as a validator runs it with random values: every
// host parameter set to a random normalised value, the state saved, every
// parameter set to other random values, the state restored; each parameter
// must then read back exactly what the host read before the save. Switches
// are the interesting case: a host writes 0.985 or 0.305 to them.
#include <gtest/gtest.h>

#include "processor/FMProcessor.h"

#include <vector>

using namespace kelvo;

namespace
{
class StateRestoration : public ::testing::Test
{
protected:
    // No per-user settings: every instance starts from the layout defaults.
    void SetUp () override { juce::File ("~/.config/Kelvo Audio/Settings").deleteRecursively (); }
};

std::vector<float> hostValues (FMProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters ())
        values.push_back (parameter->getValue ());
    return values;
}

// As a host's value reaches the instrument through the plug-in wrapper: set
// with the listeners told.
void setRandomValues (FMProcessor& p, juce::Random& random)
{
    for (auto* parameter : p.getParameters ())
        parameter->setValueNotifyingHost (random.nextFloat ());
}
} // namespace

TEST_F (StateRestoration, SwitchesHoldExactlyOffOrOn)
{
    FMProcessor p;
    int switches = 0;
    for (auto* parameter : p.getParameters ())
    {
        if (!parameter->isBoolean ())
            continue;
        ++switches;
        const struct
        {
            float written, read;
        } cases[] = {{0.3f, 0.0f}, {0.985f, 1.0f}, {0.5f, 1.0f}, {0.4999f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
        for (const auto& c : cases)
        {
            parameter->setValueNotifyingHost (c.written);
            EXPECT_EQ (parameter->getValue (), c.read) << parameter->getName (64) << " written " << c.written;
        }
    }
    // Power, Arp, Sequencer, Effects Enabled, Master Limiter, Pan Spread
    // Pitch Order and the four built-in effects' switches.
    EXPECT_EQ (switches, 10);
}

TEST_F (StateRestoration, EveryParameterReadsBackWhatWasReadAtTheSave)
{
    for (const juce::int64 seed : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
    {
        FMProcessor p;
        juce::Random random (seed);

        setRandomValues (p, random);
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        const auto readAtSave = hostValues (p);

        setRandomValues (p, random);
        p.setStateInformation (saved.getData (), (int)saved.getSize ());
        const auto readAfterRestore = hostValues (p);

        ASSERT_EQ (readAfterRestore.size (), readAtSave.size ());
        for (size_t i = 0; i < readAtSave.size (); ++i)
            EXPECT_FLOAT_EQ (readAfterRestore[i], readAtSave[i])
                << "seed " << seed << ": " << p.getParameters ()[(int)i]->getName (64);
    }
}
