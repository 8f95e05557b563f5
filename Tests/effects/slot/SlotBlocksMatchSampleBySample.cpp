// A slot given a block at a time sounds exactly as when it is given one stereo
// sample at a time: for every type, device and engine-picking mode, with knobs
// that change between blocks, silence that puts the slot to sleep, a mix that
// fades, and note events that reach only the first sample of their block.
#include "../EffectCatalogueCases.h"
#include "../EffectTestSignals.h"
#include "effects/slot/EffectSlotEngine.h"
#include "engine/VoiceActivitySnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int total = 14000;

uint32_t bitsOf (float x)
{
    uint32_t b = 0;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

// The settings and the voice summary of the block that starts at `start`.
struct BlockInputs
{
    EffectSlotSettings settings;
    VoiceActivitySnapshot activity;
};

BlockInputs inputsAt (const CatalogueCase& c, int start, int blockIndex)
{
    BlockInputs in;
    in.settings.type = (uint32_t)c.type;
    in.settings.device = c.device;
    in.settings.tempoSync = 1;
    for (int k = 0; k < effectMacroCount; ++k)
        in.settings.macros[(size_t)k] = (float)((blockIndex * 13 + k * 29) % 101);
    if (c.modeKnob != 0)
        in.settings.macro (c.modeKnob) = c.modeValue;
    // The mix fades out and back in around the middle.
    in.settings.mix = start >= 6000 && start < 7000 ? 0.0f : 100.0f;
    in.activity.heldVoiceCount = start < 9000 ? 1 : 0;
    in.activity.newestFrequency = 330.0f;
    in.activity.newestVelocity = 0.8f;
    in.activity.heldSeconds = (float)(start / rate);
    in.activity.noteOnThisBlock = blockIndex % 5 == 0;
    in.activity.allReleasedThisBlock = start >= 9000 && blockIndex % 7 == 3;
    return in;
}

// Noise, with a silent stretch long enough for short tails to fall asleep.
std::vector<float> input (uint32_t seed)
{
    TestNoise noise;
    noise.state = seed;
    std::vector<float> x (total);
    for (int i = 0; i < total; ++i)
        x[(size_t)i] = (i >= 2500 && i < 5200) ? 0.0f : 0.5f * noise.next ();
    return x;
}

class SlotBlocksMatchSampleBySample : public ::testing::TestWithParam<CatalogueCase>
{
};
} // namespace

TEST_P (SlotBlocksMatchSampleBySample, ForEveryRow)
{
    const CatalogueCase& c = GetParam ();
    const std::vector<float> inLeft = input (0x1234567u), inRight = input (0x89abcdefu);
    const int sizes[] = {1, 37, 64, 512, 3, 200, 128, 5};

    // The block boundaries both renders share.
    std::vector<int> starts;
    for (int done = 0, k = 0; done < total; ++k)
    {
        starts.push_back (done);
        done += std::min (sizes[k % (int)std::size (sizes)], total - done);
    }
    starts.push_back (total);

    auto blockSlot = std::make_unique<EffectSlotEngine> ();
    auto sampleSlot = std::make_unique<EffectSlotEngine> ();
    blockSlot->prepare (rate);
    sampleSlot->prepare (rate);
    std::vector<float> blockLeft = inLeft, blockRight = inRight, sampleLeft = inLeft, sampleRight = inRight;

    for (size_t b = 0; b + 1 < starts.size (); ++b)
    {
        const int start = starts[b], count = starts[b + 1] - starts[b];
        const BlockInputs in = inputsAt (c, start, (int)b);
        blockSlot->processBlock (in.settings, blockLeft.data () + start, blockRight.data () + start, count, rate,
                                 120.0f, 220.0f, &in.activity);
        for (int i = 0; i < count; ++i)
        {
            VoiceActivitySnapshot activity = in.activity;
            if (i > 0)
                activity.noteOnThisBlock = activity.allReleasedThisBlock = false;
            sampleSlot->processSample (in.settings, sampleLeft[(size_t)(start + i)], sampleRight[(size_t)(start + i)],
                                       rate, 120.0f, 220.0f, &activity);
        }
    }

    for (int i = 0; i < total; ++i)
    {
        ASSERT_EQ (bitsOf (blockLeft[(size_t)i]), bitsOf (sampleLeft[(size_t)i])) << c.name << " sample " << i;
        ASSERT_EQ (bitsOf (blockRight[(size_t)i]), bitsOf (sampleRight[(size_t)i])) << c.name << " sample " << i;
    }
    EXPECT_EQ (blockSlot->isAsleep (), sampleSlot->isAsleep ()) << c.name;
    EXPECT_EQ (blockSlot->mixGain, sampleSlot->mixGain) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Rows, SlotBlocksMatchSampleBySample, ::testing::ValuesIn (everyCatalogueCase ()));

// An empty slot passes the block through untouched and still fades its gain.
TEST (SlotBlocks, AnEmptySlotPassesTheBlockThrough)
{
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (rate);
    EffectSlotSettings s; // type None
    s.mix = 100.0f;
    slot->mixGain = 0.5f;
    std::vector<float> left (256), right (256);
    for (int i = 0; i < 256; ++i)
    {
        left[(size_t)i] = 0.001f * (float)i;
        right[(size_t)i] = -0.002f * (float)i;
    }
    const std::vector<float> l0 = left, r0 = right;
    slot->processBlock (s, left.data (), right.data (), 256, rate, 120.0f, 0.0f, nullptr);
    EXPECT_EQ (left, l0);
    EXPECT_EQ (right, r0);
    // None's gain target is 0: 256 steps of the 20 ms one-pole towards it.
    const double k = 1.0 - std::exp (-1.0 / (0.02 * rate));
    EXPECT_NEAR (slot->mixGain, 0.5 * std::pow (1.0 - k, 256.0), 1.0e-5);
    // A block of no samples changes nothing.
    const float gain = slot->mixGain;
    slot->processBlock (s, left.data (), right.data (), 0, rate, 120.0f, 0.0f, nullptr);
    EXPECT_EQ (slot->mixGain, gain);
}

// A type outside the catalogue has no engine: the block passes through, and
// the slot still counts silence and falls asleep as it does sample by sample.
TEST (SlotBlocks, ATypeWithoutEngineStillFallsAsleep)
{
    auto blockSlot = std::make_unique<EffectSlotEngine> ();
    auto sampleSlot = std::make_unique<EffectSlotEngine> ();
    blockSlot->prepare (rate);
    sampleSlot->prepare (rate);
    EffectSlotSettings s;
    s.type = 4000u;
    s.mix = 100.0f;
    std::vector<float> blockLeft (512, 0.25f), blockRight (512, -0.25f);
    std::vector<float> sampleLeft = blockLeft, sampleRight = blockRight;
    blockSlot->processBlock (s, blockLeft.data (), blockRight.data (), 512, rate, 120.0f, 0.0f, nullptr);
    for (int i = 0; i < 512; ++i)
        sampleSlot->processSample (s, sampleLeft[(size_t)i], sampleRight[(size_t)i], rate, 120.0f, 0.0f, nullptr);
    EXPECT_EQ (blockLeft, std::vector<float> (512, 0.25f));
    EXPECT_EQ (blockLeft, sampleLeft);
    EXPECT_EQ (blockRight, sampleRight);
    EXPECT_EQ (blockSlot->mixGain, sampleSlot->mixGain);
    EXPECT_GT (blockSlot->mixGain, 0.0f);

    std::vector<float> silence (512, 0.0f);
    for (int b = 0; b < 2000 && !sampleSlot->isAsleep (); ++b)
        for (int i = 0; i < 512; ++i)
        {
            float l = 0.0f, r = 0.0f;
            sampleSlot->processSample (s, l, r, rate, 120.0f, 0.0f, nullptr);
        }
    for (int b = 0; b < 2000 && !blockSlot->isAsleep (); ++b)
    {
        std::vector<float> l = silence, r = silence;
        blockSlot->processBlock (s, l.data (), r.data (), 512, rate, 120.0f, 0.0f, nullptr);
    }
    EXPECT_TRUE (sampleSlot->isAsleep ());
    EXPECT_TRUE (blockSlot->isAsleep ());
}
