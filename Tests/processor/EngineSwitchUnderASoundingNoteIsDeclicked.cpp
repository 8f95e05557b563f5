// Changing the operator count or the algorithm under a sounding note changes
// the routing signature; the 24 ms crossfade keeps the output from jumping.
#include "../processor/EngineSnapshotTestSupport.h"
#include "fm/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int crossfade = 1152; // 24 ms at 48 kHz

using Parameters = std::vector<std::pair<const char*, float>>;

EngineSettings settingsFor (const Parameters& parameters)
{
    auto p = makeProcessor ();
    for (const auto& [id, value] : parameters)
        setPlain (*p, id, value);
    runBlock (*p);
    return settingsOf (*p);
}

struct Motion
{
    double largestStep = 0.0;
    double peak = 0.0;
};

Motion motionOf (const StereoRender& out, size_t from, size_t to)
{
    Motion m;
    for (size_t n = std::max<size_t> (from, 1); n < to; ++n)
        for (const auto* channel : {&out.left, &out.right})
        {
            m.largestStep = std::max (m.largestStep, (double)std::abs ((*channel)[n] - (*channel)[n - 1]));
            m.peak = std::max (m.peak, (double)std::abs ((*channel)[n]));
        }
    return m;
}

// Each sound on a note of its own, as it moves by itself.
Motion ownMotion (const EngineSettings& settings)
{
    FMVoice voice;
    startNote (voice, 69, 127);
    const auto out = render (settings, voice, rate, 9600);
    return motionOf (out, 1, out.left.size ());
}
} // namespace

TEST (EngineSwitchUnderASoundingNoteIsDeclicked, OperatorCountAndAlgorithmChangesStayWithinTheSoundsOwnMotion)
{
    const Parameters four = {};
    const Parameters two = {{"operatorCount", 0.0f}};
    const Parameters six = {{"operatorCount", 2.0f}};
    const Parameters sixBoth = {{"operatorCount", 2.0f}, {"sixOperatorOp2OutputLevel", 99.0f}};
    const Parameters sixChain = {
        {"operatorCount", 2.0f}, {"sixOperatorOp2OutputLevel", 99.0f}, {"sixOperatorAlgorithm", 1.0f}};
    const Parameters twoBoth = {
        {"operatorCount", 0.0f}, {"op2Level", 100.0f}, {"op2Sustain", 100.0f}, {"op2Ratio", 2.0f}};
    const Parameters twoApart = {{"operatorCount", 0.0f},
                                 {"op2Level", 100.0f},
                                 {"op2Sustain", 100.0f},
                                 {"op2Ratio", 2.0f},
                                 {"twoOperatorAlgorithm", 2.0f}};

    struct Case
    {
        const char* name;
        const Parameters* before;
        const Parameters* after;
    };
    const Case cases[] = {
        {"4 -> 2", &four, &two},
        {"4 -> 6", &four, &six},
        {"2 -> 6", &two, &six},
        {"6 -> 4", &six, &four},
        {"6: 32 -> 1", &sixBoth, &sixChain},
        {"2: 1 -> 2", &twoBoth, &twoApart},
    };

    for (const auto& c : cases)
    {
        const EngineSettings before = settingsFor (*c.before);
        const EngineSettings after = settingsFor (*c.after);
        ASSERT_NE (before.routingSignature, after.routingSignature) << c.name;

        FMVoice voice;
        startNote (voice, 69, 127);
        // 44 whole periods of 440 Hz and a quarter: the old sound is near its peak,
        // while a newly started engine begins near its zero crossing.
        const int switchAt = 4827;
        auto out = render (before, voice, rate, switchAt);
        const auto rest = render (after, voice, rate, 2 * crossfade);
        out.left.insert (out.left.end (), rest.left.begin (), rest.left.end ());
        out.right.insert (out.right.end (), rest.right.begin (), rest.right.end ());
        EXPECT_EQ (voice.declickSamplesLeft, 0) << c.name;

        // The crossfade follows the old output with its old slope (3 ms, critically
        // damped) and blends into the new one along a smoothstep over 24 ms: a step
        // is at most the larger of the two sounds' own steps, plus the follower's
        // pull (under c / e of the gap, c = 1 - exp(-1 / 144)) and the blend's share
        // (1.5 / 1152 of the gap), the gap being at most the two peaks together.
        const Motion a = ownMotion (before);
        const Motion b = ownMotion (after);
        const double gap = a.peak + b.peak;
        const double bound = 1.5 * std::max (a.largestStep, b.largestStep) + gap * (0.0026 + 1.5 / crossfade);
        const Motion during = motionOf (out, switchAt - 1, switchAt + crossfade + 1);
        EXPECT_LT (during.largestStep, bound) << c.name;
        // The new sound is fully there once the crossfade is over.
        EXPECT_GT (motionOf (out, switchAt + crossfade, out.left.size ()).peak, 0.5 * b.peak) << c.name;
    }
}

TEST (EngineSwitchUnderASoundingNoteIsDeclicked, ASecondChangeWithinTheCrossfadeRestartsItFromTheCurrentOutput)
{
    const EngineSettings four = settingsFor ({});
    const EngineSettings six = settingsFor ({{"operatorCount", 2.0f}});

    FMVoice voice;
    startNote (voice, 69, 127);
    auto out = render (four, voice, rate, 4827);
    const auto middle = render (six, voice, rate, 480);
    EXPECT_EQ (voice.declickSamplesLeft, crossfade - 480);
    const auto back = render (four, voice, rate, 2 * crossfade);
    EXPECT_EQ (voice.declickSamplesLeft, 0);
    for (const auto* part : {&middle, &back})
    {
        out.left.insert (out.left.end (), part->left.begin (), part->left.end ());
        out.right.insert (out.right.end (), part->right.begin (), part->right.end ());
    }

    const Motion a = ownMotion (four);
    const Motion b = ownMotion (six);
    const double bound = 1.5 * std::max (a.largestStep, b.largestStep) + (a.peak + b.peak) * (0.0026 + 1.5 / crossfade);
    EXPECT_LT (motionOf (out, 4826, 4827 + 480 + crossfade + 1).largestStep, bound);
}
