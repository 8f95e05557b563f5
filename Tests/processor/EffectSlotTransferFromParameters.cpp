// The per-block effect-slot transfer: types, devices, mixes and knobs from the
// slot parameters, with their modulation.
#include "EngineSnapshotTestSupport.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

TEST (EffectSlotTransferFromParameters, TypeAndDeviceRoundHalfEvenAndClamp)
{
    struct Case
    {
        float raw;
        uint32_t type;
    };
    // Ties go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. Values outside the
    // catalogue stop at its ends, 0 and 46.
    for (Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{60.0f, 46}, Case{-1.0f, 0}})
    {
        auto p = makeProcessor ();
        setRaw (*p, "effectSlot1Type", c.raw);
        runBlock (*p);
        EXPECT_EQ (p->effectChain.slot (0).type, c.type) << c.raw;
    }

    auto p = makeProcessor ();
    setRaw (*p, "effectSlot2Type", 30.0f);
    setRaw (*p, "effectSlot2Device", 12.0f);
    runBlock (*p);
    // The raw 12 is limited to the highest device, 10.
    EXPECT_EQ (p->effectChain.slot (1).device, 10);
}

TEST (EffectSlotTransferFromParameters, EffectsOffSilencesEverySlotAndOnRestoresIt)
{
    auto p = makeProcessor ();
    // The eight slots get types 21 to 28, all different, so a type transferred to the wrong slot
    // is noticed.
    for (int slot = 1; slot <= 8; ++slot)
        setPlain (*p, "effectSlot" + juce::String (slot) + "Type", 20.0f + slot);
    runBlock (*p);
    for (const auto& slot : p->effectChain.slots ())
        EXPECT_FLOAT_EQ (slot.mix, 30.0f);

    setPlain (*p, "effectsEnabled", 0.0f);
    runBlock (*p);
    EXPECT_FALSE (p->effectChain.isEnabled ());
    // Switching effects off zeroes the mix passed to the chain but still transfers the types. The
    // Mix parameters are not touched, which is why 30 returns below without being set again.
    for (int slot = 0; slot < 8; ++slot)
    {
        EXPECT_EQ (p->effectChain.slot (slot).mix, 0.0f) << slot;
        EXPECT_EQ (p->effectChain.slot (slot).type, (uint32_t)(21 + slot)) << slot;
    }

    setPlain (*p, "effectsEnabled", 1.0f);
    runBlock (*p);
    for (const auto& slot : p->effectChain.slots ())
        EXPECT_FLOAT_EQ (slot.mix, 30.0f);
}

TEST (EffectSlotTransferFromParameters, MixModeOffSilencesTheSlot)
{
    auto p = makeProcessor ();
    setPlain (*p, "effectSlot1Type", 25.0f);
    setPlain (*p, "effectSlot1Mix", 80.0f);
    // Mix itself stays at 80, so the zero below comes from the flag.
    setPlain (*p, "effectSlot1MixModeOn", 0.0f);
    runBlock (*p);
    EXPECT_EQ (p->effectChain.slot (0).mix, 0.0f);
}

TEST (EffectSlotTransferFromParameters, KnobEAtFiftyOrMoreSyncsToTheTempo)
{
    struct Case
    {
        float e;
        int sync;
    };
    // The threshold is inclusive: 50 turns sync on and 49.9 does not. The knob value is passed on
    // unchanged either way.
    for (Case c : {Case{50.0f, 1}, Case{49.9f, 0}, Case{75.0f, 1}})
    {
        auto p = makeProcessor ();
        setPlain (*p, "effectSlot1Type", 30.0f); // a type that normalisation leaves alone
        setPlain (*p, "effectSlot1E", c.e);
        runBlock (*p);
        EXPECT_EQ (p->effectChain.slot (0).tempoSync, c.sync) << c.e;
        EXPECT_FLOAT_EQ (p->effectChain.slot (0).macro ('E'), c.e);
    }

    // The flag follows the modulated value: the wheel at 0 with Min 0 takes E to 0.
    auto p = makeProcessor ();
    setPlain (*p, "effectSlot1Type", 30.0f);
    setPlain (*p, "effectSlot1E", 80.0f);
    setPlain (*p, "effectSlot1EModeWheel", 1.0f);
    runBlock (*p);
    EXPECT_EQ (p->effectChain.slot (0).tempoSync, 0);
    EXPECT_EQ (p->effectChain.slot (0).macro ('E'), 0.0f);
    // The wheel is the only modulation source in use, so its bit must be the only one set.
    EXPECT_EQ (p->engineSnapshot.effectSourceBits, (uint32_t)wheelBit);
    // The wheel at full brings E back to at least 50, and sync follows without a parameter edit.
    p->snapshotWheel = 1.0f;
    runBlock (*p);
    EXPECT_EQ (p->effectChain.slot (0).tempoSync, 1);
}

TEST (EffectSlotTransferFromParameters, FreshSlotsCarryTheKnobDefaults)
{
    auto p = makeProcessor ();
    setPlain (*p, "effectSlot4Type", 40.0f);
    runBlock (*p);
    // The IDs count from 1 and the chain from 0, so "effectSlot4" is slot 3.
    const auto& slot = p->effectChain.slot (3);
    EXPECT_FLOAT_EQ (slot.mix, 30.0f);
    EXPECT_FLOAT_EQ (slot.macro ('C'), 25.938372f);
    EXPECT_FLOAT_EQ (slot.macro ('O'), 100.0f);
    EXPECT_FLOAT_EQ (slot.macro ('M'), 0.0f);
}
