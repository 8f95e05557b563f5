// The six-operator engine rendered offline from the real parameters: the
// default sound, velocity and keyboard scaling, modulation through an
// algorithm, feedback through the phase offset, fixed frequencies and the
// levels fixed at note start.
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
constexpr double outputStep = 0.75257499;
constexpr double defaultOutputGain = 0.13;
// 1200 samples hold exactly 11 periods of 440 Hz (and whole periods of its
// harmonics) at 48 kHz.
constexpr int window = 1200;

EngineSettings sixOperatorSettings (const std::vector<std::pair<const char*, float>>& parameters)
{
    auto p = makeProcessor ();
    setPlain (*p, "operatorCount", 2.0f);
    for (const auto& [id, value] : parameters)
        setPlain (*p, id, value);
    runBlock (*p);
    EXPECT_EQ (settingsOf (*p).engineOperatorCount, 6);
    return settingsOf (*p);
}

double harmonicDistortion (const std::vector<float>& x, int start, double fundamental)
{
    double sum = 0.0;
    for (int k = 2; k <= 10; ++k)
    {
        const double a = toneAmplitude (x, start, window, k * fundamental, rate);
        sum += a * a;
    }
    return std::sqrt (sum) / toneAmplitude (x, start, window, fundamental, rate);
}
} // namespace

TEST (SixOperatorEngineRendersItsAlgorithms, DefaultSoundIsA440HzSineAtTheOutputGainWhateverTheVelocity)
{
    const EngineSettings settings = sixOperatorSettings ({});
    ASSERT_EQ (settings.sixOperatorAlgorithmNumber, 32);

    FMVoice loud, soft;
    startNote (loud, 69, 127);
    startNote (soft, 69, 20);
    const auto a = render (settings, loud, rate, 24000);
    const auto b = render (settings, soft, rate, 24000);

    // Sensitivities 0: velocity changes nothing.
    for (size_t n = 0; n < a.left.size (); ++n)
        ASSERT_EQ (a.left[n], b.left[n]) << n;

    // Operator 1 at output level 99 (0 dB) and envelope level 99 (0 dB) is the
    // only one above the -95 dB silence; algorithm 32 hears it unmodulated.
    EXPECT_NEAR (zeroCrossingFrequency (a.left, 2400, 24000, rate), 440.0, 0.05);
    const double expected = defaultOutputGain * defaultOutputStageGain (440.0, rate);
    for (int start : {2400, 12000, 22800})
    {
        EXPECT_NEAR (toneAmplitude (a.left, start, window, 440.0, rate), expected, expected * 1.0e-4) << start;
        EXPECT_NEAR (toneAmplitude (a.right, start, window, 440.0, rate), expected, expected * 1.0e-4) << start;
        EXPECT_LT (harmonicDistortion (a.left, start, 440.0), 1.0e-4) << start;
    }

    // Algorithm numbers above 32 play algorithm 32.
    EngineSettings beyond = settings;
    beyond.sixOperatorAlgorithmNumber = 40;
    FMVoice clamped;
    startNote (clamped, 69, 127);
    const auto c = render (beyond, clamped, rate, 2400);
    for (size_t n = 0; n < c.left.size (); ++n)
        ASSERT_EQ (c.left[n], a.left[n]) << n;
}

TEST (SixOperatorEngineRendersItsAlgorithms, VelocitySensitivityAndKeyboardScalingSetTheLevelAtNoteStart)
{
    struct Case
    {
        int velocity;
        float sensitivity;
        float rightDepth;
        float rightCurve;
        double expectedDecibels;
    };
    auto levelDb = [] (double level) { return (level + 28.0 - 127.0) * outputStep; };
    const double v64 = 64.0 / 127.0, v20 = 20.0 / 127.0;
    // Break point 0 sits at note 17: note 69 is offset 52, group 53 / 3 = 17.
    const Case cases[] = {
        {127, 7.0f, 0.0f, 0.0f, 0.0},
        {64, 7.0f, 0.0f, 0.0f, levelDb (99.0 - (1.0 - std::pow (v64, 0.45)) * 54.0)},
        {20, 7.0f, 0.0f, 0.0f, levelDb (99.0 - (1.0 - std::pow (v20, 0.45)) * 54.0)},
        {20, 3.0f, 0.0f, 0.0f, levelDb (99.0 - (1.0 - std::pow (v20, 0.45)) * 3.0 / 7.0 * 54.0)},
        {127, 0.0f, 20.0f, 0.0f, -17.0 * 20.0 * 329.0 / 4096.0 * outputStep},
        {127, 0.0f, 30.0f, 1.0f, -39.0 * 30.0 * 329.0 / 32768.0 * outputStep},
        {64, 7.0f, 20.0f, 0.0f,
         levelDb (99.0 - (1.0 - std::pow (v64, 0.45)) * 54.0) - 17.0 * 20.0 * 329.0 / 4096.0 * outputStep},
        // Positive curves are clipped at the envelope's 0 dB ceiling.
        {127, 0.0f, 20.0f, 3.0f, 0.0},
    };
    for (const auto& c : cases)
    {
        const EngineSettings settings = sixOperatorSettings ({{"op1VelocitySensitivity", c.sensitivity},
                                                              {"sixOperatorOp1RightDepth", c.rightDepth},
                                                              {"sixOperatorOp1RightCurve", c.rightCurve}});
        FMVoice voice;
        startNote (voice, 69, c.velocity);
        const auto out = render (settings, voice, rate, 6000);
        const double expected =
            defaultOutputGain * defaultOutputStageGain (440.0, rate) * std::pow (10.0, c.expectedDecibels / 20.0);
        EXPECT_NEAR (toneAmplitude (out.left, 4800, window, 440.0, rate), expected, expected * 1.0e-4)
            << c.velocity << " " << c.sensitivity << " " << c.rightDepth << " " << c.rightCurve;
    }
}

TEST (SixOperatorEngineRendersItsAlgorithms, ModulatorPhaseModulatesTheCarrierByFourPiTimesMod)
{
    // Algorithm 1: operator 2 into operator 1, both at ratio 1 and full level:
    // sin(p + b sin p) with b = mod x 4 pi, whose harmonic k has the amplitude
    // J(k-1, b) + (-1)^k J(k+1, b).
    const EngineSettings settings =
        sixOperatorSettings ({{"sixOperatorAlgorithm", 1.0f}, {"sixOperatorOp2OutputLevel", 99.0f}});
    FMVoice voice;
    startNote (voice, 69, 127);
    const auto out = render (settings, voice, rate, 6000);

    const double b = 0.55 * 4.0 * 3.14159265358979323846;
    for (int k = 1; k <= 6; ++k)
    {
        const double bessel =
            std::cyl_bessel_j (k - 1.0, b) + (k % 2 == 0 ? 1.0 : -1.0) * std::cyl_bessel_j (k + 1.0, b);
        const double expected = defaultOutputGain * std::abs (bessel) * defaultOutputStageGain (k * 440.0, rate);
        EXPECT_NEAR (toneAmplitude (out.left, 4800, window, k * 440.0, rate), expected, 2.0e-4 * defaultOutputGain)
            << "harmonic " << k;
    }
}

TEST (SixOperatorEngineRendersItsAlgorithms, FeedbackThroughThePhaseOffsetOfTheFeedbackOperator)
{
    // Algorithm 32 feeds back on operator 6; make it the one heard.
    auto settingsWithFeedback = [] (float feedback)
    {
        return sixOperatorSettings ({{"sixOperatorOp1OutputLevel", 0.0f},
                                     {"sixOperatorOp6OutputLevel", 99.0f},
                                     {"sixOperatorFeedback", feedback}});
    };

    auto renderWith = [&] (float feedback)
    {
        FMVoice voice;
        startNote (voice, 69, 127);
        return render (settingsWithFeedback (feedback), voice, rate, 6000);
    };

    // Without feedback the filters leave a pure sine: harmonics below 1e-4 of it.
    EXPECT_LT (harmonicDistortion (renderWith (0.0f).left, 4800, 440.0), 1.0e-4);

    // At level 7 the phase moves by 2 pi times the average of the last two
    // outputs: a bright, saw-like tone with harmonics above 30 % of the fundamental.
    EXPECT_GT (harmonicDistortion (renderWith (7.0f).left, 4800, 440.0), 0.3);

    // Each level doubles the phase offset, 2 pi x 2^(level - 7). For a small
    // offset b the tone is sin(p + b sin p) to first order: the second harmonic
    // is b / 2 of the fundamental (before the output stage's own slope).
    {
        const auto out = renderWith (2.0f);
        const double b = 2.0 * 3.14159265358979323846 / 32.0;
        const double ratio =
            toneAmplitude (out.left, 4800, window, 880.0, rate) / toneAmplitude (out.left, 4800, window, 440.0, rate);
        const double expected = b / 2.0 * defaultOutputStageGain (880.0, rate) / defaultOutputStageGain (440.0, rate);
        EXPECT_NEAR (ratio, expected, expected * 0.05);
    }

    // While the offset stays at or below pi / 2 (level 5), more feedback means
    // more harmonics.
    double previous = 0.0;
    for (float level = 1.0f; level <= 5.0f; level += 1.0f)
    {
        const double thd = harmonicDistortion (renderWith (level).left, 4800, 440.0);
        EXPECT_GT (thd, previous) << level;
        previous = thd;
    }
}

TEST (SixOperatorEngineRendersItsAlgorithms, FixedFrequencyIgnoresTheNoteButKeepsItsDetune)
{
    for (int note : {48, 69, 90})
    {
        const EngineSettings settings = sixOperatorSettings (
            {{"sixOperatorOp1Fixed", 1.0f}, {"sixOperatorOp1FixedHz", 300.0f}, {"sixOperatorOp1Detune", 7.0f}});
        FMVoice voice;
        startNote (voice, note, 127);
        const auto out = render (settings, voice, rate, 24000);
        EXPECT_NEAR (zeroCrossingFrequency (out.left, 2400, 24000, rate), 300.0 * std::pow (2.0, 7.0 / 1200.0), 0.02)
            << note;
    }
}

TEST (SixOperatorEngineRendersItsAlgorithms, OutputLevelIsFixedAtNoteStartButFollowsPerNotePressure)
{
    const EngineSettings loud = sixOperatorSettings ({});
    const double full = defaultOutputGain * defaultOutputStageGain (440.0, rate);

    // Lowering the output level under a sounding note leaves that note alone.
    {
        EngineSettings quieter = loud;
        quieter.sixOperatorValues[0].outputLevel = 50.0;
        quieter.sixOperatorOutputLevels[0].value = quieter.sixOperatorOutputLevels[0].base = 50.0f;
        FMVoice voice;
        startNote (voice, 69, 127);
        render (loud, voice, rate, 2400);
        const auto out = render (quieter, voice, rate, 6000);
        EXPECT_NEAR (toneAmplitude (out.left, 3600, window, 440.0, rate), full, full * 1.0e-4);
    }

    // Pressure on the output level (Min 50 of 99): at pressure 0.5 the level is
    // 50 + 49 x 0.5 = 74.5, heard relative to the 99 fixed at note start.
    {
        EngineSettings pressed = loud;
        auto& record = pressed.sixOperatorOutputLevels[0];
        record.value = 99.0f;
        record.base = 50.0f;
        record.pressure = true;
        FMVoice voice;
        startNote (voice, 69, 127);
        voice.pressure = voice.pressureTarget = 0.5;
        const auto out = render (pressed, voice, rate, 6000);
        const double expected = full * std::pow (10.0, (74.5 - 99.0) * outputStep / 20.0);
        EXPECT_NEAR (toneAmplitude (out.left, 4800, window, 440.0, rate), expected, expected * 1.0e-4);
    }
}

TEST (SixOperatorEngineRendersItsAlgorithms, CustomRoutingModulatesByItsAmountsAndFollowsPerNotePressure)
{
    // The default custom routing is operator 2 into operator 1 at 100 %, only
    // operator 1 heard: with operator 2 at full level the same sin(p + b sin p)
    // as algorithm 1, b = amount x mod x 4 pi. With pressure on the entry (Min 0)
    // a note at pressure 0.5 gets half the amount.
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> parameters;
        double pressure;
        double amount;
    };
    const Case cases[] = {
        {"custom default", {}, 0.0, 1.0},
        {"custom at 30", {{"sixOperatorOp2ModOp1", 30.0f}}, 0.0, 0.3},
        {"pressure 0.5", {{"sixOperatorOp2ModOp1ModeAt", 1.0f}}, 0.5, 0.5},
    };
    for (const auto& c : cases)
    {
        auto parameters = c.parameters;
        parameters.push_back ({"sixOperatorRoutingCustom", 1.0f});
        parameters.push_back ({"sixOperatorOp2OutputLevel", 99.0f});
        const EngineSettings settings = sixOperatorSettings (parameters);
        FMVoice voice;
        startNote (voice, 69, 127);
        voice.pressure = voice.pressureTarget = c.pressure;
        const auto out = render (settings, voice, rate, 6000);

        const double b = c.amount * 0.55 * 4.0 * 3.14159265358979323846;
        for (int k = 1; k <= 6; ++k)
        {
            const double bessel =
                std::cyl_bessel_j (k - 1.0, b) + (k % 2 == 0 ? 1.0 : -1.0) * std::cyl_bessel_j (k + 1.0, b);
            const double expected = defaultOutputGain * std::abs (bessel) * defaultOutputStageGain (k * 440.0, rate);
            EXPECT_NEAR (toneAmplitude (out.left, 4800, window, k * 440.0, rate), expected, 2.0e-4 * defaultOutputGain)
                << c.name << " harmonic " << k;
        }
    }
}

TEST (SixOperatorEngineRendersItsAlgorithms, UnisonAndWidthSpreadThreeSubVoices)
{
    // Detune spread 50 % is 18 cents: sub-voices at pitch x 2^(18/1200) and
    // pitch / 2^(18/1200) join over 2 ms; width 0 keeps 0.55 of sub-voice 0 in
    // the centre and 0.225 of each side on both channels.
    const EngineSettings settings = sixOperatorSettings ({{"detuneSpread", 50.0f}, {"detuneSpreadModeOn", 1.0f}});
    FMVoice voice;
    startNote (voice, 69, 127);
    const auto out = render (settings, voice, rate, 96000);
    EXPECT_DOUBLE_EQ (voice.unisonRamp, 1.0);

    // The three tones lie 4.6 Hz apart: a Hann window over 1.9 s keeps each
    // one's reading free of the others.
    auto hannAmplitude = [&] (const std::vector<float>& x, double hz)
    {
        const int start = 4800, length = 91200;
        std::complex<double> sum;
        double weights = 0.0;
        for (int n = 0; n < length; ++n)
        {
            const double w = 0.5 - 0.5 * std::cos (twoPi * n / length);
            sum += w * static_cast<double> (x[(size_t)(start + n)]) * std::polar (1.0, -twoPi * hz * n / rate);
            weights += w;
        }
        return 2.0 * std::abs (sum) / weights;
    };
    const double r = std::pow (2.0, 18.0 / 1200.0);
    const double gain = defaultOutputGain;
    for (const auto* channel : {&out.left, &out.right})
    {
        EXPECT_NEAR (hannAmplitude (*channel, 440.0), gain * 0.55 * defaultOutputStageGain (440.0, rate),
                     1.0e-3 * gain);
        EXPECT_NEAR (hannAmplitude (*channel, 440.0 * r), gain * 0.225 * defaultOutputStageGain (440.0 * r, rate),
                     1.0e-3 * gain);
        EXPECT_NEAR (hannAmplitude (*channel, 440.0 / r), gain * 0.225 * defaultOutputStageGain (440.0 / r, rate),
                     1.0e-3 * gain);
    }
}
