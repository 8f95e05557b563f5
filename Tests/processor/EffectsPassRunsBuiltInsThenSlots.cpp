// The effects pass after the voices: built-in effects always, the slots only
// while effects are enabled; every block parameter is bound at construction.
#include "processor/ProcessorRenderSupport.h"

using namespace kelvo;
using namespace kelvo::test;

namespace
{
// Renders the same note for 30 blocks of 512 samples on a new processor each time. No state
// carries over between runs, so two results differ only through the parameters and the optional
// Delay slot.
Rendered playWith (std::initializer_list<std::pair<const char*, float>> values, bool delaySlot)
{
    auto p = makePreparedProcessor ();
    for (const auto& [id, value] : values)
        setPlainValue (*p, id, value);
    if (delaySlot)
    {
        EXPECT_TRUE (p->insertEffect (-1, InstrumentEffectType::Delay));
    }
    return renderBlocks (*p, 30, 512, noteOnAt (0, 60));
}

// Compares both channels exactly, without a tolerance, so even a tiny contribution from an effect
// counts as a difference. This relies on equal settings rendering identically.
bool same (const Rendered& a, const Rendered& b)
{
    return a.left == b.left && a.right == b.right;
}
} // namespace

TEST (EffectsPassRunsBuiltInsThenSlots, SlotsRunOnlyWhileEffectsAreEnabled)
{
    const auto dry = playWith ({}, false);
    EXPECT_FALSE (same (playWith ({}, true), dry));
    // The Delay is still in the chain; with effects disabled the output must equal the run without
    // it, sample for sample.
    EXPECT_TRUE (same (playWith ({{"effectsEnabled", 0.0f}}, true), dry));
}

TEST (EffectsPassRunsBuiltInsThenSlots, BuiltInEffectsRunWithEffectsDisabledToo)
{
    // An effect sounds when it is on and its mix control's Mode On flag is set.
    const auto dry = playWith ({{"effectsEnabled", 0.0f}}, false);
    // Each pair names an effect's own switch and the Mode On flag of its mix control. Both have to
    // be set for the effect to be heard.
    const std::pair<const char*, const char*> effects[] = {{"echoOn", "echoMixModeOn"},
                                                           {"phaserOn", "phaserMixModeOn"},
                                                           {"flangerOn", "flangerMixModeOn"},
                                                           {"reverbOn", "reverbMixModeOn"}};
    for (const auto& [on, mixOn] : effects)
    {
        EXPECT_FALSE (same (playWith ({{"effectsEnabled", 0.0f}, {on, 1.0f}, {mixOn, 1.0f}}, false), dry)) << on;
        // The mix flag alone, with the effect's switch left off, must not change the sound.
        EXPECT_TRUE (same (playWith ({{"effectsEnabled", 0.0f}, {mixOn, 1.0f}}, false), dry)) << on;
    }
}

TEST (EffectsPassRunsBuiltInsThenSlots, BlocksBeforePrepareSkipTheUnsizedLines)
{
    // prepareToPlay is never called on this processor, so blocks arrive before the effect lines
    // have a size.
    FMProcessor p;
    for (const char* id : {"echoOn", "phaserOn", "flangerOn", "reverbOn"})
        setPlainValue (p, id, 1.0f);
    Rendered out;
    renderBlock (p, out, 512, noteOnAt (0, 60));
    renderBlock (p, out, 512);
    EXPECT_EQ (out.peak (), 0.0f); // the limiter's empty line outputs silence
    // Rendering must not size the reverb's buffers either; the first comb is still empty after two
    // blocks.
    EXPECT_TRUE (p.effectChain.builtInReverb ().combBuffers[0].empty ());
}

TEST (EffectsPassRunsBuiltInsThenSlots, EveryBlockParameterIsBoundAtConstruction)
{
    FMProcessor p;
    const auto& b = p.blockParameters;
    // A null entry would be a parameter ID that the processor's tree did not find, and the audio
    // code would have no value to read through it.
    const std::atomic<float>* const pointers[] = {b.power,
                                                  b.arpOn,
                                                  b.seqOn,
                                                  b.midiChannel,
                                                  b.masterLimiterEnabled,
                                                  b.instrumentLevelDb,
                                                  b.volumeDb,
                                                  b.standaloneTempoBpm,
                                                  b.lfoWaveform,
                                                  b.lfoRatePercent,
                                                  b.swellBars,
                                                  b.expressionMode,
                                                  b.pitchBendRange,
                                                  b.mpePitchBendRange,
                                                  b.mpeLowerMembers,
                                                  b.mpeUpperMembers,
                                                  b.slideController,
                                                  b.slideMode,
                                                  b.slideRange,
                                                  b.tuneLock};
    for (const auto* pointer : pointers)
        EXPECT_NE (pointer, nullptr);
    // A pointer that is not null could still belong to another parameter, so the first and last
    // entries are also compared with a lookup by ID.
    EXPECT_EQ (b.power, p.getRawParameterValue ("power"));
    EXPECT_EQ (b.tuneLock, p.getRawParameterValue ("tuneLock"));
}
