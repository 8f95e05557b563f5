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
#include <string>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
constexpr double rate = 48000.0;

enum class Routing
{
    defaultSound,
    // Algorithm 1 at the highest feedback with every operator heard.
    allSounding,
    // A custom routing whose operators can run one after the other: a
    // modulator that feeds itself through tanh and edges that read the sample
    // before from operators already computed.
    customInOrder,
    // A custom routing with an edge from an operator computed later.
    customLateEdge,
};

struct Case
{
    const char* name;
    float vibrato;        // slot target; 0 leaves the slot off
    float spread;         // detune spread slot target; 0 leaves it off
    float pressureTarget; // the note's pressure from sample 3000 on
    Routing routing = Routing::defaultSound;
    float pwm = 0.0f; // pulse slot target; 0 leaves it off
};

const Case cases[] = {
    {"default sound", 0.0f, 0.0f, 0.8f},
    {"vibrato", 60.0f, 0.0f, 0.0f},
    {"spread and pressure", 0.0f, 40.0f, 0.8f},
    {"all sounding with feedback, spread and pulse", 0.0f, 40.0f, 0.8f, Routing::allSounding, 30.0f},
    {"custom routing in order", 0.0f, 0.0f, 0.8f, Routing::customInOrder},
    {"custom routing in order, spread", 0.0f, 40.0f, 0.0f, Routing::customInOrder},
    {"custom routing with a late edge", 0.0f, 0.0f, 0.8f, Routing::customLateEdge},
};

SixOperatorPlan customPlan (bool lateEdge)
{
    SixOperatorPlan plan;
    const int order[] = {5, 4, 3, 2, 1, 0};
    for (int s = 0; s < 6; ++s)
        plan.order[s] = order[s];
    plan.modulation[5][5] = 0.9 * 6.283185307179586; // operator 6 feeds itself through tanh
    plan.feedbackEdge[5][5] = true;
    plan.selfModulation[5] = true;
    plan.modulation[5][4] = 1.5;
    plan.modulation[4][1] = 0.8;
    plan.modulation[3][2] = 2.0;
    plan.modulation[2][0] = 1.1;
    plan.modulation[1][0] = 0.6;
    // Operator 5 into operator 1 a sample late: computed before it.
    plan.modulation[4][0] = 0.7;
    plan.feedbackEdge[4][0] = true;
    if (lateEdge)
    {
        // Operator 1 back into operator 4: computed after it.
        plan.modulation[0][3] = 0.5;
        plan.feedbackEdge[0][3] = true;
    }
    plan.carrierMask = 0x01 | 0x02;
    return plan;
}
} // namespace

TEST (SixOperatorBlocksMatchSampleBySample, WhateverTheChunks)
{
    for (const Case& c : cases)
    {
        auto p = makeProcessor ();
        setPlain (*p, "operatorCount", 2.0f);
        if (c.routing != Routing::defaultSound)
        {
            setPlain (*p, "sixOperatorAlgorithm", 1.0f);
            setPlain (*p, "sixOperatorFeedback", 7.0f);
            for (int k = 1; k <= 6; ++k)
                setPlain (*p, ("sixOperatorOp" + std::to_string (k) + "OutputLevel").c_str (), 99.0f);
        }
        runBlock (*p);
        EngineSettings settings = settingsOf (*p);
        ASSERT_EQ (settings.engineOperatorCount, 6);
        if (c.routing == Routing::customInOrder || c.routing == Routing::customLateEdge)
        {
            settings.sixOperatorCustom = true;
            settings.sixOperatorRoutingPerNote = false;
            settings.sixOperatorPlan = customPlan (c.routing == Routing::customLateEdge);
        }
        if (c.pwm > 0.0f)
        {
            settings.slotActive[EngineSettings::pwmSlot] = true;
            settings.slotTarget[EngineSettings::pwmSlot] = c.pwm;
        }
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
