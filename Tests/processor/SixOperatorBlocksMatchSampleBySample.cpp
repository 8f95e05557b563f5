// The six-operator engine keeps a sample's expression and pitch for the next
// samples of a chunk while nothing moves them: however the voice loop splits a
// note into chunks, with pressure, glide, vibrato and a release on the way, the
// note sounds the same, sample for sample, as when rendered one sample at a time.
#include "../processor/EngineSnapshotTestSupport.h"
#include "fm/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
constexpr double rate = 48000.0;

uint32_t bitsOf (float x)
{
    uint32_t b = 0;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

struct Case
{
    const char* name;
    float vibrato;        // slot target; 0 leaves the slot off
    float spread;         // detune spread slot target; 0 leaves it off
    float pressureTarget; // the note's pressure from sample 3000 on
};

const Case cases[] = {
    {"default sound", 0.0f, 0.0f, 0.8f},
    {"vibrato", 60.0f, 0.0f, 0.0f},
    {"spread and pressure", 0.0f, 40.0f, 0.8f},
};
} // namespace

TEST (SixOperatorBlocksMatchSampleBySample, WhateverTheChunks)
{
    for (const Case& c : cases)
    {
        auto p = makeProcessor ();
        setPlain (*p, "operatorCount", 2.0f);
        runBlock (*p);
        EngineSettings settings = settingsOf (*p);
        ASSERT_EQ (settings.engineOperatorCount, 6);
        settings.glideEnabled = true;
        settings.glideSeconds = 0.05f;
        if (c.vibrato > 0.0f)
        {
            settings.slotActive[EngineSettings::vibratoSlot] = true;
            settings.slotTarget[EngineSettings::vibratoSlot] = c.vibrato;
        }
        if (c.spread > 0.0f)
        {
            settings.slotActive[EngineSettings::detuneSpreadSlot] = true;
            settings.slotTarget[EngineSettings::detuneSpreadSlot] = c.spread;
        }

        constexpr int total = 30000;
        const int eventAt[] = {3000, 9000, 24000 - 13};
        auto events = [&] (FMVoice& v, int sample) {
            if (sample == eventAt[0])
                v.pressureTarget = c.pressureTarget;
            if (sample == eventAt[1])
                v.targetFrequency = 660.0;
            if (sample == eventAt[2])
                v.released = true;
        };

        FMVoice single;
        startNote (single, 69, 100, 1.0, 12345u);
        std::vector<float> expectedLeft (total), expectedRight (total);
        for (int i = 0; i < total; ++i)
        {
            events (single, i);
            renderOne (settings, single, rate, expectedLeft[(size_t)i], expectedRight[(size_t)i]);
        }

        FMVoice chunked;
        startNote (chunked, 69, 100, 1.0, 12345u);
        const int sizes[] = {1, 5, 64, 32, 17, 3, 512, 2, 31};
        std::vector<float> left (total), right (total);
        int done = 0;
        for (int k = 0; done < total; ++k)
        {
            int size = std::min (sizes[k % (int)std::size (sizes)], total - done);
            // Chunks end where an event comes, as the voice loop splits them.
            for (int e : eventAt)
                if (done < e && done + size > e)
                    size = e - done;
            events (chunked, done);
            FMVoice::renderBlock (settings, chunked, rate, left.data () + done, right.data () + done, size);
            chunked.samplesSinceStart += size;
            if (chunked.released)
                chunked.samplesSinceRelease += size;
            done += size;
        }

        double peak = 0.0;
        for (int i = 0; i < total; ++i)
        {
            ASSERT_EQ (bitsOf (left[(size_t)i]), bitsOf (expectedLeft[(size_t)i])) << c.name << " sample " << i;
            ASSERT_EQ (bitsOf (right[(size_t)i]), bitsOf (expectedRight[(size_t)i])) << c.name << " sample " << i;
            peak = std::max (peak, (double)std::abs (left[(size_t)i]));
        }
        // The comparison is about a sounding note.
        EXPECT_GT (peak, 0.01) << c.name;
    }
}
