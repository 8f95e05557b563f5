// The two-operator engine rendered offline from the real parameters: seven
// sub-voices at fixed start-phase offsets, equal-power pan gains, the built-in
// and custom routings, key tracking on the level and the slow pitch wander.
#include "../processor/EngineSnapshotTestSupport.h"
#include "fm/OutputStageGain.h"
#include "fm/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;
constexpr int window = 1200; // whole periods of 440 Hz and its harmonics
constexpr int earlyStart = 2400;
constexpr double engineScale = 0.375;
constexpr double offsets[7] = {-1.89, -1.26, -0.63, 0.0, 0.63, 1.26, 1.89};
constexpr double panPositions[7] = {-1.0, -0.67, -0.33, 0.0, 0.33, 0.67, 1.0};

EngineSettings twoOperatorSettings (const std::vector<std::pair<const char*, float>>& parameters)
{
    auto p = makeProcessor ();
    setPlain (*p, "operatorCount", 0.0f);
    for (const auto& [id, value] : parameters)
        setPlain (*p, id, value);
    runBlock (*p);
    EXPECT_EQ (settingsOf (*p).engineOperatorCount, 2);
    return settingsOf (*p);
}

// A note whose sub-voices hold their fixed pitch positions: the wander targets
// and values carry over from the voice's previous note, and no new targets are
// due, so the sub-voices sound at exactly the note's pitch.
void startSteadyNote (FMVoice& voice, int note)
{
    startNote (voice, note, 127);
    for (int k = 0; k < 7; ++k)
        voice.twoOperatorWander[k] = voice.twoOperatorWanderTarget[k] = 0.0;
    voice.twoOperatorWanderCountdown = 1000000;
}

// Magnitude of the seven sub-voices' k-th harmonics summed with the given gains:
// sub-voice j starts its phase at a common draw plus offsets[j].
double subVoiceSum (int harmonic, const double (&gains)[7])
{
    std::complex<double> sum;
    for (int j = 0; j < 7; ++j)
        sum += gains[j] * std::polar (1.0, harmonic * offsets[j]);
    return std::abs (sum);
}

void panGains (double width, double (&left)[7], double (&right)[7])
{
    double cosSquares = 0.0, sinSquares = 0.0;
    for (int k = 0; k < 7; ++k)
    {
        const double theta = (panPositions[k] * width + 1.0) * pi / 4.0;
        cosSquares += std::cos (theta) * std::cos (theta);
        sinSquares += std::sin (theta) * std::sin (theta);
    }
    for (int k = 0; k < 7; ++k)
    {
        const double theta = (panPositions[k] * width + 1.0) * pi / 4.0;
        left[k] = std::cos (theta) / std::sqrt (cosSquares);
        right[k] = std::sin (theta) / std::sqrt (sinSquares);
    }
}
} // namespace

TEST (TwoOperatorEngineSpreadsSevenSubVoices, WidthZeroGivesIdenticalChannelsAtOneOverRootSeven)
{
    const EngineSettings settings = twoOperatorSettings ({});
    FMVoice voice;
    startSteadyNote (voice, 69);
    const auto out = render (settings, voice, rate, 6000);

    for (size_t n = 0; n < out.left.size (); ++n)
        ASSERT_EQ (out.left[n], out.right[n]) << n;
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_NEAR (voice.twoOperatorLeftGains[k], 1.0 / std::sqrt (7.0), 1e-12) << k;
        EXPECT_NEAR (voice.twoOperatorRightGains[k], 1.0 / std::sqrt (7.0), 1e-12) << k;
    }

    // Operator 1 alone (operator 2 at level 0), seven sines at their offsets.
    double gains[7];
    for (double& g : gains)
        g = 1.0 / std::sqrt (7.0);
    const double expected = engineScale * subVoiceSum (1, gains) * defaultOutputStageGain (440.0, rate);
    EXPECT_NEAR (toneAmplitude (out.left, earlyStart, window, 440.0, rate), expected, expected * 5.0e-4);
}

TEST (TwoOperatorEngineSpreadsSevenSubVoices, WidthOnePutsTheOuterSubVoicesOnOneSideEach)
{
    const EngineSettings settings = twoOperatorSettings ({{"stereoWidth", 100.0f}, {"stereoWidthModeOn", 1.0f}});
    FMVoice voice;
    startSteadyNote (voice, 69);
    const auto out = render (settings, voice, rate, 6000);

    double left[7], right[7];
    panGains (1.0, left, right);
    EXPECT_NEAR (voice.twoOperatorRightGains[0], 0.0, 1e-12);
    EXPECT_NEAR (voice.twoOperatorLeftGains[6], 0.0, 1e-12);
    EXPECT_GT (voice.twoOperatorLeftGains[0], 0.5);
    EXPECT_GT (voice.twoOperatorRightGains[6], 0.5);
    double leftPower = 0.0, rightPower = 0.0;
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_NEAR (voice.twoOperatorLeftGains[k], left[k], 1e-12) << k;
        EXPECT_NEAR (voice.twoOperatorRightGains[k], right[k], 1e-12) << k;
        leftPower += left[k] * left[k];
        rightPower += right[k] * right[k];
    }
    EXPECT_NEAR (leftPower, 1.0, 1e-12);
    EXPECT_NEAR (rightPower, 1.0, 1e-12);

    const double stage = defaultOutputStageGain (440.0, rate);
    const double expectedLeft = engineScale * subVoiceSum (1, left) * stage;
    const double expectedRight = engineScale * subVoiceSum (1, right) * stage;
    EXPECT_NEAR (toneAmplitude (out.left, earlyStart, window, 440.0, rate), expectedLeft, expectedLeft * 5.0e-4);
    EXPECT_NEAR (toneAmplitude (out.right, earlyStart, window, 440.0, rate), expectedRight, expectedRight * 5.0e-4);
}

TEST (TwoOperatorEngineSpreadsSevenSubVoices, BuiltInAndCustomRoutingsModulateByTheModulationScale)
{
    // Operator 2 at full level and ratio 1 into operator 1: per sub-voice
    // sin(p + b sin p), harmonic k of amplitude J(k-1, b) + (-1)^k J(k+1, b), with
    // b = routing x (6 x mod) x operator 2's level x the modulator scaling at full
    // velocity, 1 + 0.6 x (1 - 0.7).
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> parameters;
        double routing;
    };
    const Case cases[] = {
        {"algorithm 1", {{"op2Level", 100.0f}, {"op2Sustain", 100.0f}}, 1.0},
        {"algorithm 1 at op2ModOp1 40", {{"op2Level", 100.0f}, {"op2Sustain", 100.0f}, {"op2ModOp1", 40.0f}}, 0.4},
        {"custom routing at 50",
         {{"op2Level", 100.0f},
          {"op2Sustain", 100.0f},
          {"twoOperatorRoutingCustom", 1.0f},
          {"twoOperatorOp2ModOp1", 50.0f}},
         0.5},
    };
    double gains[7];
    for (double& g : gains)
        g = 1.0 / std::sqrt (7.0);
    for (const auto& c : cases)
    {
        const EngineSettings settings = twoOperatorSettings (c.parameters);
        FMVoice voice;
        startSteadyNote (voice, 69);
        const auto out = render (settings, voice, rate, 6000);
        const double b = c.routing * 0.55 * 6.0 * (1.0 + 0.6 * 0.3);
        for (int k = 1; k <= 5; ++k)
        {
            const double bessel =
                std::cyl_bessel_j (k - 1.0, b) + (k % 2 == 0 ? 1.0 : -1.0) * std::cyl_bessel_j (k + 1.0, b);
            const double expected =
                engineScale * std::abs (bessel) * subVoiceSum (k, gains) * defaultOutputStageGain (k * 440.0, rate);
            EXPECT_NEAR (toneAmplitude (out.left, earlyStart, window, k * 440.0, rate), expected, 2.0e-4)
                << c.name << " harmonic " << k;
        }
    }
}

TEST (TwoOperatorEngineSpreadsSevenSubVoices, AlgorithmTwoHearsBothOperatorsWhateverOp2ModOp1Says)
{
    // op2ModOp1 stays at its default 100, which algorithm 2 ignores.
    const EngineSettings settings = twoOperatorSettings (
        {{"twoOperatorAlgorithm", 2.0f}, {"op2Level", 100.0f}, {"op2Sustain", 100.0f}, {"op2Ratio", 2.0f}});
    FMVoice voice;
    startSteadyNote (voice, 69);
    const auto out = render (settings, voice, rate, 6000);

    // Two carriers share 1 / sqrt(2); operator 2 keeps its modulator scaling.
    double gains[7];
    for (double& g : gains)
        g = 1.0 / std::sqrt (7.0);
    const double carriers = 1.0 / std::sqrt (2.0);
    const double first = engineScale * carriers * subVoiceSum (1, gains) * defaultOutputStageGain (440.0, rate);
    const double second = engineScale * carriers * 1.18 * subVoiceSum (1, gains) * defaultOutputStageGain (880.0, rate);
    EXPECT_NEAR (toneAmplitude (out.left, earlyStart, window, 440.0, rate), first, first * 5.0e-4);
    EXPECT_NEAR (toneAmplitude (out.left, earlyStart, window, 880.0, rate), second, second * 5.0e-4);
    // No modulation: nothing at the sum frequency.
    EXPECT_LT (toneAmplitude (out.left, earlyStart, window, 1320.0, rate), 1.0e-5);
}

TEST (TwoOperatorEngineSpreadsSevenSubVoices, KeyTrackingLowersTheLevelAboveMiddleC)
{
    const EngineSettings settings = twoOperatorSettings ({{"op1KeyTrack", 100.0f}});
    FMVoice voice;
    startSteadyNote (voice, 81); // 880 Hz
    const auto out = render (settings, voice, rate, 6000);

    double gains[7];
    for (double& g : gains)
        g = 1.0 / std::sqrt (7.0);
    const double octaves = std::log2 (880.0 / 261.625565);
    const double expected =
        engineScale * std::pow (2.0, -octaves) * subVoiceSum (1, gains) * defaultOutputStageGain (880.0, rate);
    EXPECT_NEAR (toneAmplitude (out.left, earlyStart, window, 880.0, rate), expected, expected * 1.0e-3);
}

TEST (TwoOperatorEngineSpreadsSevenSubVoices, WanderFollowsNewRandomTargetsEveryThreeQuarterSeconds)
{
    const EngineSettings settings = twoOperatorSettings ({});
    FMVoice voice;
    startNote (voice, 69, 127, 1.0, 12345u);

    // The note start stepped the random state once from the seed; the first
    // sample draws the seven targets from it.
    uint32_t state = 12345u;
    const uint32_t x = xorshift32 (state);
    EXPECT_EQ (voice.twoOperatorRandomState, x);
    double targets[7];
    for (double& t : targets)
        t = 2.0 * static_cast<double> (xorshift32 (state)) / 4294967295.0 - 1.0;

    // Start phases: the same draw for every sub-voice, plus its offset.
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR (voice.twoOperatorPhases[k][0],
                     std::fmod (x * 2.0 * pi / 4294967295.0 + offsets[k] + 2.0 * pi, 2.0 * pi), 1e-12)
            << k;

    const int interval = 36000; // 0.75 s
    render (settings, voice, rate, interval);
    const double follow = 1.0 - std::pow (std::exp (-1.0 / (0.35 * rate)), interval);
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_DOUBLE_EQ (voice.twoOperatorWanderTarget[k], targets[k]) << k;
        EXPECT_NEAR (voice.twoOperatorWander[k], targets[k] * follow, 1e-9) << k;
    }

    // The next sample draws seven new targets.
    render (settings, voice, rate, 1);
    for (int k = 0; k < 7; ++k)
        EXPECT_DOUBLE_EQ (voice.twoOperatorWanderTarget[k],
                          2.0 * static_cast<double> (xorshift32 (state)) / 4294967295.0 - 1.0)
            << k;
}

TEST (TwoOperatorEngineSpreadsSevenSubVoices, SubVoicePitchesFollowTheSpreadPositionsAndTheWander)
{
    // cents_k = 36 x spread x position_k + (0.35 + 1.65 x spread) x wander_k; with
    // the wander held, each operator 1 phase advances by 2 pi x f_k / rate per sample.
    constexpr double positions[7] = {-1.0, -0.61, -0.23, 0.0, 0.19, 0.53, 1.0};
    struct Case
    {
        float spreadPercent;
        double wander;
    };
    for (const Case c : {Case{100.0f, 0.0}, Case{50.0f, 0.0}, Case{0.0f, 1.0}, Case{100.0f, -1.0}})
    {
        const EngineSettings settings =
            twoOperatorSettings ({{"detuneSpread", c.spreadPercent}, {"detuneSpreadModeOn", 1.0f}});
        FMVoice voice;
        startSteadyNote (voice, 69);
        for (int k = 0; k < 7; ++k)
            voice.twoOperatorWander[k] = voice.twoOperatorWanderTarget[k] = c.wander;
        double start[7];
        for (int k = 0; k < 7; ++k)
            start[k] = voice.twoOperatorPhases[k][0];

        const int samples = 4800;
        render (settings, voice, rate, samples);
        const double spread = c.spreadPercent * 0.01;
        for (int k = 0; k < 7; ++k)
        {
            const double cents = 36.0 * spread * positions[k] + (0.35 + 1.65 * spread) * c.wander;
            const double hz = 440.0 * std::pow (2.0, cents / 1200.0);
            const double expected = start[k] + 2.0 * pi * hz / rate * samples;
            const double difference = std::remainder (voice.twoOperatorPhases[k][0] - expected, 2.0 * pi);
            EXPECT_NEAR (difference, 0.0, 1.0e-6) << c.spreadPercent << " " << c.wander << " sub-voice " << k;
        }
    }
}
