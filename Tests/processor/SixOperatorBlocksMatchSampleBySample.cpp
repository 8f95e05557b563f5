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

        const auto [single, chunked] =
            renderSingleAndChunked (settings, rate, total, {eventAt[0], eventAt[1], eventAt[2]},
                                    {1, 5, 64, 32, 17, 3, 512, 2, 31}, events);
        EXPECT_EQ (firstDifferentSample (chunked, single), -1) << c.name;
        const double peak = peakOf (chunked.left);
        // The comparison is about a sounding note.
        EXPECT_GT (peak, 0.01) << c.name;
    }
}
