// The voice sum of held notes: whatever the length and start of the block, it
// holds every voice's output at the sum gain (-3 dB), leaves the rest of the
// buffer alone, moves each voice's clock on by the block, and each slot's level
// follows the louder channel's magnitude with a 20 ms one-pole, sample by
// sample.
#include "processor/ProcessorRenderSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;

TEST (VoiceSumByChunks, HoldsEveryHeldVoiceAtTheSumGainAndFollowsItsLevel)
{
    constexpr double rate = 48000.0;
    auto p = makePreparedProcessor (rate, 512);
    for (const int note : {48, 55, 64})
        p->handleMidiMessage (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 0, false);
    renderBlocks (*p, 4, 512);

    const float gain = (float)std::pow (10.0, -3.0 / 20.0);
    const float follow = 1.0f - (float)std::exp (-1.0 / (rate * 0.02));
    struct Case
    {
        int channels, start, length;
    };
    const Case cases[] = {{2, 0, 13}, {2, 5, 32}, {2, 3, 7}, {2, 0, 1}, {2, 9, 30}, {2, 2, 64}, {1, 6, 11}, {1, 0, 32}};
    for (const Case& c : cases)
    {
        EngineSettings settings = p->engineBlock.settings;
        // Voices spread to the sides: the channels differ, so the louder one
        // sets the level.
        settings.slotActive[EngineSettings::panSpreadSlot] = true;
        settings.slotTarget[EngineSettings::panSpreadSlot] = 80.0f;
        auto voices = p->engineBlock.voices;
        auto reference = voices;
        VoiceAllocator allocator (voices, settings);
        allocator.prepare (rate);
        VoiceAllocator referenceAllocator (reference, settings);
        referenceAllocator.spreadPanByPitchOrder ();

        const int size = c.start + c.length + 3;
        juce::AudioBuffer<float> buffer (c.channels, size);
        buffer.clear ();
        allocator.render (buffer, c.start, c.length, rate);

        std::vector<float> expected[2] = {std::vector<float> ((size_t)size), std::vector<float> ((size_t)size)};
        int sounding = 0;
        for (int slot = 0; slot < VoiceAllocator::numSlots; ++slot)
        {
            FMVoice& v = reference[(size_t)slot];
            if (!v.active)
                continue;
            ++sounding;
            float left[64], right[64];
            FMVoice::renderBlock (settings, v, rate, left, right, c.length);
            float level = 0.0f;
            for (int k = 0; k < c.length; ++k)
            {
                const float l = left[k] * gain, r = right[k] * gain;
                expected[0][(size_t)(c.start + k)] += l;
                expected[1][(size_t)(c.start + k)] += r;
                level += (std::max (std::abs (l), std::abs (r)) - level) * follow;
            }
            EXPECT_NEAR (allocator.levelOf (slot), level, 1.0e-6f) << slot << " " << c.start << " " << c.length;
            EXPECT_EQ (voices[(size_t)slot].samplesSinceStart, v.samplesSinceStart + c.length) << slot;
        }
        ASSERT_EQ (sounding, 3);

        if (c.channels == 2)
        {
            bool channelsDiffer = false;
            for (int k = 0; k < size; ++k)
                channelsDiffer = channelsDiffer || expected[0][(size_t)k] != expected[1][(size_t)k];
            EXPECT_TRUE (channelsDiffer) << c.length;
        }
        double peak = 0.0;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int k = 0; k < size; ++k)
            {
                const float got = buffer.getSample (ch, k);
                EXPECT_NEAR (got, expected[ch][(size_t)k], 1.0e-6f) << ch << " " << k << " " << c.length;
                peak = std::max (peak, (double)std::abs (got));
            }
        EXPECT_GT (peak, 0.01) << c.length;
    }
}

// A released voice sums as a held one until its fade-out starts: on the first
// sample past the longest tail (2 s here), which may fall anywhere in the block.
// From the next sample on it fades with the 5 ms smoothstep.
TEST (VoiceSumByChunks, AReleasedVoiceStartsItsFadeOnTheSamplePastItsTail)
{
    constexpr double rate = 48000.0;
    constexpr int tailSamples = 96000; // 2 s at 48 kHz
    auto p = makePreparedProcessor (rate, 512);
    p->handleMidiMessage (juce::MidiMessage::noteOn (1, 57, (juce::uint8)100), 0, false);
    renderBlocks (*p, 4, 512);

    const float gain = (float)std::pow (10.0, -3.0 / 20.0);
    struct Case
    {
        int channels, length, fadeFrom; // the sample that is past the tail
    };
    const Case cases[] = {{2, 13, 5}, {2, 32, 0}, {2, 64, 63}, {2, 32, 40}, {1, 7, 6}, {2, 64, 17}};
    for (const Case& c : cases)
    {
        EngineSettings settings = p->engineBlock.settings;
        // The tail rule, not the silence rule: a long release keeps it loud.
        settings.releaseTailSeconds = 0.0f;
        for (auto& release : settings.fourOperator.releaseSec)
            release.value = release.base = 30.0f;
        auto voices = p->engineBlock.voices;
        ASSERT_TRUE (voices[0].active);
        voices[0].released = true;
        voices[0].samplesSinceRelease = (double)(tailSamples - c.fadeFrom);
        auto reference = voices;
        VoiceAllocator allocator (voices, settings);
        allocator.prepare (rate);
        allocator.setLevel (0, 0.5f);
        VoiceAllocator referenceAllocator (reference, settings);
        referenceAllocator.spreadPanByPitchOrder ();

        juce::AudioBuffer<float> buffer (c.channels, c.length);
        buffer.clear ();
        allocator.render (buffer, 0, c.length, rate);

        float left[64], right[64];
        FMVoice::renderBlock (settings, reference[0], rate, left, right, c.length);
        const int fadeLength = allocator.stealFadeLength ();
        ASSERT_EQ (fadeLength, 240);
        double peak = 0.0;
        for (int k = 0; k < c.length; ++k)
        {
            float shape = 1.0f;
            if (k > c.fadeFrom)
            {
                const float x = (float)(fadeLength - (k - c.fadeFrom - 1)) / (float)fadeLength;
                shape = (3.0f - 2.0f * x) * x * x;
            }
            EXPECT_NEAR (buffer.getSample (0, k), left[k] * gain * shape, 1.0e-6f) << c.length << " " << k;
            if (c.channels == 2)
                EXPECT_NEAR (buffer.getSample (1, k), right[k] * gain * shape, 1.0e-6f) << c.length << " " << k;
            peak = std::max (peak, (double)std::abs (buffer.getSample (0, k)));
        }
        EXPECT_GT (peak, 0.001) << c.length;
        const int expectedRemaining = c.fadeFrom < c.length ? fadeLength - (c.length - 1 - c.fadeFrom) : -1;
        EXPECT_EQ (allocator.fadeOutRemainingOf (0), expectedRemaining) << c.length << " " << c.fadeFrom;
        EXPECT_EQ (voices[0].samplesSinceRelease, (double)(tailSamples - c.fadeFrom + c.length)) << c.length;
        EXPECT_EQ (voices[0].samplesSinceStart, reference[0].samplesSinceStart + c.length) << c.length;
        EXPECT_TRUE (voices[0].active);
    }
}
