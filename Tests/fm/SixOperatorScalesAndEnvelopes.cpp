// The six-operator level, rate and keyboard-scaling scales, and the rate/level
// envelope that runs in dB.
#include "engine/EngineSettings.h"
#include "fm/FMSixOperatorRecipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kelvo;

namespace
{
constexpr double rate = 48000.0;
constexpr double outputStep = 0.75257499;
constexpr double envelopeStep = 1.50514998;
constexpr double band = 6.020599913;

// The classic speed: 2^(q / 4) in quarter steps, from 0.2819 dB/s at q = 0.
double speedForQ (int q)
{
    return std::pow (2.0, q >> 2) * (1.0 + (q & 3) * 0.25) * 0.2819;
}

// Time to rise from -55.9 dB to 0 dB at speed v: the rise runs (n + 2) x v in
// the n-th 6.02 dB band below full level.
double continuousRiseSeconds (double v)
{
    double t = (55.9 - 9.0 * band) / (11.0 * v);
    for (int n = 0; n <= 8; ++n)
        t += band / ((n + 2.0) * v);
    return t;
}

// The same time as the envelope estimates it to scale the stage: 0.5 dB steps
// at the speed of each step's start.
double steppedRiseSeconds (double v)
{
    double t = 0.0;
    for (double l = -55.9; l < 0.0;)
    {
        const double step = std::min (0.5, -l);
        t += step / ((std::floor (-l / band) + 2.0) * v);
        l += step;
    }
    return t;
}

SixOperatorValues operatorWith (double rate1, double level1, double rate2, double level2, double rate3, double level3,
                                double rate4, double level4)
{
    SixOperatorValues v;
    v.rate[0] = rate1;
    v.level[0] = level1;
    v.rate[1] = rate2;
    v.level[1] = level2;
    v.rate[2] = rate3;
    v.level[2] = level3;
    v.rate[3] = rate4;
    v.level[3] = level4;
    return v;
}

// Samples until the envelope leaves the given stage (or limit).
int samplesInStage (SixOperatorEnvelope& env, const SixOperatorValues& v, const EngineSettings& s, int stage,
                    double offset = 0.0, double note = 60.0, int limit = 1000000)
{
    int n = 0;
    while (env.stage == stage && n < limit)
    {
        advanceSixOperatorEnvelope (env, v, s, false, offset, note, 1.0 / rate);
        ++n;
    }
    return n;
}
} // namespace

TEST (SixOperatorScalesAndEnvelopes, OutputLevelScale)
{
    const std::pair<double, double> cases[] = {{0.0, 0.0},     {19.5, 46.0}, {20.0, 48.0}, {99.0, 127.0},
                                               {150.0, 127.0}, {-5.0, 0.0},  {2.5, 11.0},  {10.25, 31.5},
                                               {19.0, 46.0},   {50.0, 78.0}, {1.0, 5.0}};
    for (auto [level, expected] : cases)
        EXPECT_DOUBLE_EQ (scaledOutputLevel (level), expected) << level;
}

TEST (SixOperatorScalesAndEnvelopes, LevelsInDecibels)
{
    EXPECT_DOUBLE_EQ (outputLevelDecibels (99.0), 0.0);
    EXPECT_DOUBLE_EQ (outputLevelDecibels (0.0), -127.0 * outputStep);
    EXPECT_DOUBLE_EQ (outputLevelDecibels (50.0), (78.0 - 127.0) * outputStep);
    EXPECT_DOUBLE_EQ (envelopeLevelDecibels (99.0), 0.0);
    EXPECT_NEAR (envelopeLevelDecibels (0.0), -94.82, 0.005);
    EXPECT_DOUBLE_EQ (envelopeLevelDecibels (0.0), -63.0 * envelopeStep);
    // 78 / 2 = 39; 46 / 2 = 23; 48.5 / 2 floors to 24.
    EXPECT_DOUBLE_EQ (envelopeLevelDecibels (50.0), (39.0 - 63.0) * envelopeStep);
    EXPECT_DOUBLE_EQ (envelopeLevelDecibels (19.5), (23.0 - 63.0) * envelopeStep);
    EXPECT_DOUBLE_EQ (envelopeLevelDecibels (20.5), (24.0 - 63.0) * envelopeStep);
}

TEST (SixOperatorScalesAndEnvelopes, VelocitySensitivityLowersTheLevel)
{
    EXPECT_DOUBLE_EQ (velocityScaledLevel (99.0, 7.0, 0.0), 45.0);
    EXPECT_DOUBLE_EQ (velocityScaledLevel (99.0, 7.0, 1.0), 99.0);
    EXPECT_DOUBLE_EQ (velocityScaledLevel (99.0, 0.0, 0.0), 99.0);
    EXPECT_DOUBLE_EQ (velocityScaledLevel (20.0, 7.0, 0.0), 0.0);
    EXPECT_NEAR (velocityScaledLevel (99.0, 3.5, 0.5), 99.0 - (1.0 - std::pow (0.5, 0.45)) * 0.5 * 54.0, 1e-12);
    // Sensitivity and velocity are limited to their ranges.
    EXPECT_DOUBLE_EQ (velocityScaledLevel (99.0, 12.0, -1.0), 45.0);
}

TEST (SixOperatorScalesAndEnvelopes, RateFormulaWithItsShifts)
{
    struct Case
    {
        double rate, scaling, note;
        int q;
    };
    // q = ((rate x 41) >> 6) + ((k x scaling) >> 3), limited to 63, with
    // k = trunc(note) / 3 - 7 limited to 0..31.
    const Case cases[] = {
        {0.0, 0.0, 60.0, 0},    // the slowest speed
        {99.0, 7.0, 127.0, 63}, // 4059 >> 6 = 63, plus (31 x 7) >> 3 = 27, limited to 63
        {99.0, 7.0, 20.0, 63},  // low notes give no rate scaling: 20 / 3 - 7 < 0
        {50.0, 0.0, 60.0, 32},  // 2050 >> 6
        {50.0, 3.0, 72.0, 38},  // k = 17; 51 >> 3 = 6
        {30.0, 0.0, 60.0, 19},  // 1230 >> 6
        {98.5, 0.0, 60.0, 63},  // 4038.5 truncates to 4038
        {50.0, 7.0, 40.9, 37},  // note 40 gives k = 6; 42 >> 3 = 5
        {-10.0, -3.0, 90.0, 0}, // negative inputs clamp to 0
        {150.0, 0.0, 60.0, 63}, // rates above 99 clamp to 99
        {60.0, 2.5, 99.0, 46},  // 2460 >> 6 = 38; k = 26, trunc(65) >> 3 = 8
    };
    for (const auto& c : cases)
        EXPECT_NEAR (envelopeRate (c.rate, c.scaling, c.note), speedForQ (c.q), 1e-9 * speedForQ (c.q))
            << c.rate << " " << c.scaling << " " << c.note;
    EXPECT_DOUBLE_EQ (envelopeRate (0.0, 0.0, 60.0), 0.2819);
    EXPECT_NEAR (envelopeRate (99.0, 7.0, 127.0), 16165.27, 0.01); // 2^15 x 1.75 x 0.2819
}

TEST (SixOperatorScalesAndEnvelopes, KeyboardScalingBySideGroupAndCurve)
{
    auto scaling =
        [] (double breakPoint, double leftDepth, int leftCurve, double rightDepth, int rightCurve, double note)
    {
        SixOperatorValues v;
        v.breakPoint = breakPoint;
        v.leftDepth = leftDepth;
        v.leftCurve = leftCurve;
        v.rightDepth = rightDepth;
        v.rightCurve = rightCurve;
        return keyboardScalingDecibels (v, note);
    };

    // Break point 0 sits at note 17; 95 notes above is group 96 / 3 = 32, the
    // end of the negative exponential curve: -250 x 99 x 329 / 32768 steps.
    EXPECT_NEAR (scaling (0.0, 0.0, 0, 99.0, 1, 112.0), -250.0 * 99.0 * 329.0 / 32768.0 * outputStep, 1e-9);
    EXPECT_NEAR (scaling (0.0, 0.0, 0, 99.0, 1, 112.0), -187.0, 0.05);
    // Beyond group 32 the curve holds.
    EXPECT_DOUBLE_EQ (scaling (0.0, 0.0, 0, 99.0, 1, 127.0), scaling (0.0, 0.0, 0, 99.0, 1, 112.0));

    // Right side, offset 10: group 11 / 3 = 3.
    EXPECT_NEAR (scaling (20.0, 0.0, 0, 60.0, 0, 47.0), -3.0 * 60.0 * 329.0 / 4096.0 * outputStep, 1e-9);
    EXPECT_NEAR (scaling (20.0, 0.0, 0, 60.0, 3, 47.0), 3.0 * 60.0 * 329.0 / 4096.0 * outputStep, 1e-9);
    EXPECT_NEAR (scaling (20.0, 0.0, 0, 60.0, 2, 47.0), 3.0 * 60.0 * 329.0 / 32768.0 * outputStep, 1e-9);

    // Left side, offset -7: group -(-8) / 3 = 2 (division truncates toward zero).
    EXPECT_NEAR (scaling (50.0, 40.0, 3, 0.0, 0, 60.0), 2.0 * 40.0 * 329.0 / 4096.0 * outputStep, 1e-9);
    // Note and break point are rounded to whole numbers first.
    EXPECT_DOUBLE_EQ (scaling (49.7, 40.0, 3, 0.0, 0, 59.6), scaling (50.0, 40.0, 3, 0.0, 0, 60.0));
    // Offsets -1, 0 and 1 are group 0; offset 2 is group 1, offset -2 group 1.
    for (double note : {66.0, 67.0, 68.0})
        EXPECT_DOUBLE_EQ (scaling (50.0, 40.0, 3, 40.0, 3, note), 0.0) << note;
    EXPECT_NEAR (scaling (50.0, 40.0, 3, 40.0, 3, 69.0), 40.0 * 329.0 / 4096.0 * outputStep, 1e-9);
    EXPECT_NEAR (scaling (50.0, 40.0, 0, 40.0, 3, 65.0), -40.0 * 329.0 / 4096.0 * outputStep, 1e-9);
    // Far below the break point the left group is limited to 32 (exponential 250).
    EXPECT_NEAR (scaling (99.0, 99.0, 2, 0.0, 0, 0.0), 250.0 * 99.0 * 329.0 / 32768.0 * outputStep, 1e-9);
}

TEST (SixOperatorScalesAndEnvelopes, RisingSegmentSpeedsUpBelowFullLevel)
{
    EngineSettings s;
    const auto v = operatorWith (50.0, 99.0, 99.0, 99.0, 99.0, 99.0, 50.0, 0.0);
    const double speed = speedForQ (32);

    SixOperatorEnvelope env;
    advanceSixOperatorEnvelope (env, v, s, false, 0.0, 60.0, 1.0 / rate);
    // From the reset level the rise starts at -55.9 dB, in its 11-unit band.
    EXPECT_NEAR (env.level, -55.9 + 11.0 * speed / rate, 1e-9);
    EXPECT_EQ (env.stage, 0);
    EXPECT_DOUBLE_EQ (env.target, 0.0);

    const int samples = 1 + samplesInStage (env, v, s, 0);
    EXPECT_NEAR (samples / rate, continuousRiseSeconds (speed), 12.0 / rate);
    // Stages 1 and 2 also aim at 0 dB, so the envelope reaches the sustain at once.
    EXPECT_EQ (env.stage, 2);
    EXPECT_DOUBLE_EQ (env.level, 0.0);
}

TEST (SixOperatorScalesAndEnvelopes, AttackScaleStretchesTheRiseAroundTwentyFiveMilliseconds)
{
    EngineSettings s;
    s.attackScale = 2.0f;
    const auto v = operatorWith (50.0, 99.0, 99.0, 99.0, 99.0, 99.0, 50.0, 0.0);
    const double speed = speedForQ (32);
    const double natural = steppedRiseSeconds (speed);
    const double timeScale = ((natural + 0.025) * 2.0 - 0.025) / natural;

    SixOperatorEnvelope env;
    advanceSixOperatorEnvelope (env, v, s, false, 0.0, 60.0, 1.0 / rate);
    EXPECT_NEAR (env.timeScale, timeScale, 1e-9);
    const int samples = 1 + samplesInStage (env, v, s, 0);
    EXPECT_NEAR (samples / rate, continuousRiseSeconds (speed) * timeScale, 24.0 / rate);
}

TEST (SixOperatorScalesAndEnvelopes, FallingSegmentIsLinearInDecibels)
{
    EngineSettings s;
    s.decayScale = 3.0f;
    // Decay from 0 dB to level 50 (-36.1 dB) at rate 60.
    const auto v = operatorWith (99.0, 99.0, 60.0, 50.0, 99.0, 50.0, 50.0, 0.0);
    const double speed = speedForQ (38);
    const double target = (39.0 - 63.0) * envelopeStep;
    const double natural = -target / speed;
    const double timeScale = ((natural + 0.15) * 3.0 - 0.15) / natural;

    SixOperatorEnvelope env;
    env.level = 0.0;
    env.target = 0.0;
    env.stage = 1;
    for (int n = 1; n <= 4800; ++n)
        advanceSixOperatorEnvelope (env, v, s, false, 0.0, 60.0, 1.0 / rate);
    EXPECT_NEAR (env.level, -speed / timeScale * 0.1, 1e-9);
    EXPECT_NEAR (env.timeScale, timeScale, 1e-12);

    const int more = samplesInStage (env, v, s, 1);
    EXPECT_NEAR ((4800 + more) / rate, natural * timeScale, 2.0 / rate);
    EXPECT_EQ (env.stage, 2);
    EXPECT_DOUBLE_EQ (env.level, target);

    // Sustain holds until the key is released.
    for (int n = 0; n < 48000; ++n)
        advanceSixOperatorEnvelope (env, v, s, false, 0.0, 60.0, 1.0 / rate);
    EXPECT_EQ (env.stage, 2);
    EXPECT_DOUBLE_EQ (env.level, target);
}

TEST (SixOperatorScalesAndEnvelopes, ReleaseDuringTheAttackFallsFromWhereTheLevelIs)
{
    EngineSettings s;
    const auto v = operatorWith (40.0, 99.0, 99.0, 99.0, 99.0, 99.0, 70.0, 0.0);
    SixOperatorEnvelope env;
    for (int n = 0; n < 480; ++n)
        advanceSixOperatorEnvelope (env, v, s, false, 0.0, 60.0, 1.0 / rate);
    ASSERT_EQ (env.stage, 0);
    const double before = env.level;
    ASSERT_LT (before, -1.0);

    // Rate 70: (70 x 41) >> 6 = 44.
    const double speed = speedForQ (44);
    advanceSixOperatorEnvelope (env, v, s, true, 0.0, 60.0, 1.0 / rate);
    EXPECT_EQ (env.stage, 3);
    EXPECT_DOUBLE_EQ (env.target, -63.0 * envelopeStep);
    EXPECT_NEAR (env.level, before - speed / rate, 1e-9);

    const int samples = 1 + samplesInStage (env, v, s, 3);
    EXPECT_NEAR (samples / rate, (before + 63.0 * envelopeStep) / speed, 2.0 / rate);
    EXPECT_EQ (env.stage, 4);
    // A finished envelope holds its level.
    const double held = env.level;
    advanceSixOperatorEnvelope (env, v, s, true, 0.0, 60.0, 1.0 / rate);
    EXPECT_EQ (env.level, held);
    EXPECT_EQ (env.stage, 4);
}

TEST (SixOperatorScalesAndEnvelopes, OffsetAndSustainOffsetMoveTheTargets)
{
    EngineSettings s;
    const auto v = operatorWith (99.0, 99.0, 99.0, 99.0, 99.0, 50.0, 50.0, 0.0);

    // The output level's offset lowers every target, limited to -96..0 dB.
    SixOperatorEnvelope env;
    samplesInStage (env, v, s, 0, -20.0);
    samplesInStage (env, v, s, 1, -20.0);
    samplesInStage (env, v, s, 2, -20.0, 60.0, 48000);
    EXPECT_EQ (env.stage, 2);
    EXPECT_DOUBLE_EQ (env.level, (39.0 - 63.0) * envelopeStep - 20.0);

    SixOperatorEnvelope quiet;
    advanceSixOperatorEnvelope (quiet, v, s, false, -200.0, 60.0, 1.0 / rate);
    EXPECT_DOUBLE_EQ (quiet.target, -96.0);

    // The sustain offset adds to level 3 in steps of 99 per unit.
    s.sustainOffset = 0.5f;
    SixOperatorEnvelope raised;
    samplesInStage (raised, v, s, 0);
    samplesInStage (raised, v, s, 1);
    samplesInStage (raised, v, s, 2, 0.0, 60.0, 48000);
    EXPECT_DOUBLE_EQ (raised.level, 0.0); // 50 + 49.5 limited to 99
}

TEST (SixOperatorScalesAndEnvelopes, RateIsBitForBitThePowerOfTwoFormula)
{
    // The speed is 2^(q >> 2) x (1 + (q & 3) / 4) x 0.2819, with the power of two
    // as ldexp gives it; the rendered envelopes depend on every bit of it.
    for (double rate = 0.0; rate <= 99.0; rate += 0.25)
        for (double scaling = 0.0; scaling <= 7.0; scaling += 0.5)
            for (double note = 0.0; note <= 127.0; note += 7.0)
            {
                const int k = std::clamp (static_cast<int> (note) / 3 - 7, 0, 31);
                const int q = std::min ((static_cast<int> (rate * 41.0) >> 6) + (static_cast<int> (k * scaling) >> 3), 63);
                const double expected = std::ldexp (1.0, q >> 2) * (1.0 + (q & 3) * 0.25) * 0.2819;
                ASSERT_EQ (envelopeRate (rate, scaling, note), expected) << rate << " " << scaling << " " << note;
            }
}
