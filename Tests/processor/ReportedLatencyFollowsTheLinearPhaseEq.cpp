// The host hears of the signal path's delay: the limiter's look-ahead plus
// each linear-phase EQ slot's 128 samples, after a block and a turn of the
// message loop, with or without an editor.

#include "ProcessorRenderSupport.h"

#include "processor/EffectChainEditing.h"

namespace kelvo
{
namespace
{
using namespace kelvo::test;

constexpr int lookAheadAt48k = 48; // 1 ms

void blockAndMessageLoop (FMProcessor& p)
{
    Rendered out;
    setPlainValue (p, "power", 1.0f);
    renderBlock (p, out, 256);
    juce::MessageManager::getInstance ()->runDispatchLoopUntil (100);
}

void addParametricEq (FMProcessor& p, int device)
{
    int slot = -1;
    ASSERT_TRUE (p.insertEffect (7, InstrumentEffectType::ParametricEq, &slot));
    setPlainValue (p, appendSlotNumber (slot, "effectSlot") + "Device", (float)device);
}

TEST (ReportedLatency, EachLinearPhaseEqSlotAddsItsDelay)
{
    auto p = makePreparedProcessor (48000.0, 256);
    EXPECT_EQ (p->getLatencySamples (), lookAheadAt48k);

    struct Step
    {
        const char* what;
        std::function<void (FMProcessor&)> edit;
        int expected;
    };
    const Step steps[] = {
        {"a minimum-phase EQ adds nothing", [] (FMProcessor& q) { addParametricEq (q, 0); }, lookAheadAt48k},
        {"a delay adds nothing", [] (FMProcessor& q) { ASSERT_TRUE (q.insertEffect (7, InstrumentEffectType::Delay)); },
         lookAheadAt48k},
        {"one linear-phase slot", [] (FMProcessor& q) { setPlainValue (q, "effectSlot1Device", 1.0f); },
         lookAheadAt48k + 128},
        {"two linear-phase slots", [] (FMProcessor& q) { addParametricEq (q, 3); }, lookAheadAt48k + 256},
        {"first one back to Device 0", [] (FMProcessor& q) { setPlainValue (q, "effectSlot1Device", 0.0f); },
         lookAheadAt48k + 128},
        {"the other one removed", [] (FMProcessor& q) { removeEffectFromChain (q, 2); }, lookAheadAt48k},
    };
    for (const auto& step : steps)
    {
        step.edit (*p);
        blockAndMessageLoop (*p);
        EXPECT_EQ (p->getLatencySamples (), step.expected) << step.what;
    }
}

TEST (ReportedLatency, PrepareReportsTheChainAtOnce)
{
    FMProcessor p;
    addParametricEq (p, 1);
    addParametricEq (p, 2);
    p.setPlayConfigDetails (0, 2, 48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (p.getLatencySamples (), lookAheadAt48k + 256);

    // Other rates scale the look-ahead, not the EQ's delay.
    p.prepareToPlay (96000.0, 256);
    EXPECT_EQ (p.getLatencySamples (), 96 + 256);
}
} // namespace
} // namespace kelvo
