// The Evolving Resonator's partial controls and the Spectral Animator's band
// tunings are worked out exactly only at control points and carried along a
// slope in between. Over many seconds of fast motion, note events and new
// random steps, the carried values must stay on the values worked out exactly
// for every sample, and equal them at every control point.
#include "effects/creative/CreativeEffectEngines.h"
#include "effects/primitives/MotionModulator.h"
#include "engine/VoiceActivitySnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

using namespace kelvo;

namespace
{
constexpr double rate = 48000.0;

EffectSlotSettings knobsAt (float value)
{
    EffectSlotSettings s;
    for (float& m : s.macros)
        m = value;
    return s;
}

// A held note whose events reach one sample now and then.
VoiceActivitySnapshot activityAt (int n)
{
    VoiceActivitySnapshot a;
    a.heldVoiceCount = 1;
    a.newestFrequency = 220.0f;
    a.newestVelocity = 0.9f;
    a.newestPressure = 0.6f;
    a.noteOnThisBlock = n % 21011 == 5;
    a.allReleasedThisBlock = n % 33013 == 17;
    return a;
}

double pctOf (float knob)
{
    return std::clamp ((double)knob, 0.0, 100.0) * 0.01;
}
} // namespace

TEST (CreativeControls, AnimatorTuningsFollowTheExactTuningOfEverySample)
{
    auto creative = std::make_unique<CreativeEffectEngines> ();
    creative->prepare (rate);
    auto& engine = creative->spectralAnimator;
    EffectSlotSettings s = knobsAt (50.0f);
    s.macro ('E') = 100.0f; // full motion
    s.macro ('F') = 100.0f; // at its fastest
    MotionModulator twin;
    twin.prepare (rate);

    EffectProcessContext context;
    context.sampleRate = rate;
    double worst = 0.0;
    int exactPoints = 0;
    for (int n = 0; n < (int)(20.0 * rate); ++n)
    {
        const VoiceActivitySnapshot activity = activityAt (n);
        context.activity = &activity;
        float left = 0.2f * (float)std::sin (0.01 * n), right = -left;
        creative->process (2, left, right, s, 1.0f, context);

        const double mod = twin.next (s.macro ('F'), s.macro ('E'), activity);
        const double spread = 2.4 * pctOf (s.macro ('B')) + 0.45;
        const double press = pctOf (s.macro ('H')) * (double)activity.newestPressure * 0.1;
        std::array<double, 16> exact{};
        engine.tuneBands (mod, spread, press, rate, exact);
        for (size_t b = 0; b < 16; ++b)
        {
            const double carried = engine.heldTuning[b] + engine.tuningSlope[b] * (double)engine.sinceControl;
            if (engine.sinceControl == 0)
                ASSERT_EQ (carried, exact[b]) << "sample " << n << " band " << b;
            worst = std::max (worst, std::abs (carried - exact[b]) / exact[b]);
        }
        exactPoints += engine.sinceControl == 0 ? 1 : 0;
    }
    EXPECT_LT (worst, 1.0e-4);
    // Points come at least every control step.
    EXPECT_GE (exactPoints, (int)(20.0 * rate) / SpectralAnimatorEngine::controlStep);
}

TEST (CreativeControls, ResonatorControlsFollowTheExactControlsOfEverySample)
{
    auto creative = std::make_unique<CreativeEffectEngines> ();
    creative->prepare (rate);
    auto& engine = creative->evolvingResonator;
    EffectSlotSettings s = knobsAt (50.0f);
    s.macro ('F') = 100.0f; // the widest evolution
    s.macro ('G') = 0.0f;   // the shortest cycle, 2 s
    EvolutionRamp twin;
    twin.sampleRate = rate;
    twin.restart ();

    EffectProcessContext context;
    context.sampleRate = rate;
    double worstPeriod = 0.0, worstOther = 0.0;
    for (int n = 0; n < (int)(12.0 * rate); ++n)
    {
        VoiceActivitySnapshot activity = activityAt (n);
        // The pressure moves now and then, which must make a control point.
        activity.newestPressure = n % 40000 < 20000 ? 0.6f : 0.3f;
        context.activity = &activity;
        float left = 0.2f * (float)std::sin (0.013 * n), right = left;
        creative->process (0, left, right, s, 1.0f, context);

        const float m = twin.advance (s.macro ('G'));
        twin.cycleEnded = false;
        EvolvingResonatorEngine::PartialControls exact;
        engine.partialControls (m, s, rate, activity, exact);
        const auto& held = engine.heldControls;
        const auto& slopes = engine.controlSlopes;
        const double since = (double)engine.sinceControl;
        for (size_t k = 0; k < 6; ++k)
        {
            const std::array<double, 6> carried{held.period[k] + slopes.period[k] * since,
                                                held.periodRight[k] + slopes.periodRight[k] * since,
                                                held.factor[k] + slopes.factor[k] * since,
                                                held.ringing[k] + slopes.ringing[k] * since,
                                                held.pan[k] + slopes.pan[k] * since,
                                                held.weight[k] + slopes.weight[k] * since};
            const std::array<double, 6> wanted{exact.period[k],  exact.periodRight[k], exact.factor[k],
                                               exact.ringing[k], exact.pan[k],         exact.weight[k]};
            for (size_t v = 0; v < 6; ++v)
                if (engine.sinceControl == 0)
                    ASSERT_EQ (carried[v], wanted[v]) << "sample " << n << " partial " << k << " value " << v;
            worstPeriod = std::max ({worstPeriod, std::abs (carried[0] - wanted[0]) / wanted[0],
                                     std::abs (carried[1] - wanted[1]) / wanted[1]});
            for (size_t v = 2; v < 6; ++v)
                worstOther = std::max (worstOther, std::abs (carried[v] - wanted[v]));
        }
    }
    EXPECT_LT (worstPeriod, 1.0e-6);
    EXPECT_LT (worstOther, 1.0e-6);
}
