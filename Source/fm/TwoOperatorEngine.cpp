#include "fm/TwoOperatorEngine.h"

#include "engine/EngineSettings.h"
#include "fm/FMVoice.h"
#include "fm/FastSine.h"
#include "fm/OperatorAlgorithms.h"
#include "fm/VoiceOutputStage.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double pi = 3.1415926535897932384626433832795;
constexpr double middleCHz = 261.625565;
constexpr int subVoices = FMVoice::twoOperatorSubVoices;

// Fixed, slightly asymmetric pitch positions of the sub-voices (times the spread)
// and their places across the stereo field (times the width).
constexpr double pitchPositions[subVoices] = {-1.0, -0.61, -0.23, 0.0, 0.19, 0.53, 1.0};
constexpr double panPositions[subVoices] = {-1.0, -0.67, -0.33, 0.0, 0.33, 0.67, 1.0};

// New wander targets every 0.75 s; the wander follows them with 350 ms.
constexpr double wanderIntervalSeconds = 0.75;
constexpr double wanderSeconds = 0.35;
// The sub-voice whose operator 1 phase drives the pulse: the one in the centre.
constexpr int centreSubVoice = 3;

void updatePanGains (FMVoice& voice, double width) noexcept
{
    if (std::abs (width - voice.twoOperatorGainWidth) <= 0.000000001)
        return;

    // Equal-power pan law, normalised so that the seven sub-voices together keep
    // unit power on each channel.
    double cosines[subVoices], sines[subVoices];
    double cosineSquares = 0.0, sineSquares = 0.0;
    for (int k = 0; k < subVoices; ++k)
    {
        const double theta = (panPositions[k] * width + 1.0) * pi / 4.0;
        cosines[k] = std::cos (theta);
        sines[k] = std::sin (theta);
        cosineSquares += cosines[k] * cosines[k];
        sineSquares += sines[k] * sines[k];
    }
    const double leftNorm = std::sqrt (cosineSquares);
    const double rightNorm = std::sqrt (sineSquares);
    for (int k = 0; k < subVoices; ++k)
    {
        voice.twoOperatorLeftGains[k] = cosines[k] / leftNorm;
        voice.twoOperatorRightGains[k] = sines[k] / rightNorm;
    }
    voice.twoOperatorGainWidth = width;
}

// The routing of the two-operator algorithms, built from the (smoothed) values of
// the four-operator routing parameters of operators 1 and 2.
TwoOperatorPlan builtInPlan (const EngineSettings& settings, const FMVoiceControlFrame& frame) noexcept
{
    const TwoOperatorAlgorithm& algorithm = twoOperatorAlgorithm (settings.twoOperatorAlgorithmNumber);
    const auto& m = frame.fourOperator.modulation;

    TwoOperatorPlan plan;
    plan.order[0] = 1;
    plan.order[1] = 0;
    plan.carrierMask = algorithm.carrierMask;
    plan.modulation[1][0] = algorithm.operator2ModulatesOperator1 ? m[1][0] : 0.0;
    plan.modulation[0][0] = m[0][0] * pi;
    plan.modulation[1][1] = m[1][1] * pi;
    plan.selfModulation[0] = plan.selfModulation[1] = true;
    plan.feedbackEdge[0][0] = plan.feedbackEdge[1][1] = true;
    // Operator 1 can still feed operator 2, from the previous sample.
    if (m[0][1] > 0.000001)
    {
        plan.modulation[0][1] = m[0][1];
        plan.feedbackEdge[0][1] = true;
    }
    return plan;
}

// The custom routing of the two-operator parameters, evaluated per note when a
// routing entry is modulated, and smoothed over 3 ms.
TwoOperatorPlan customPlan (const EngineSettings& settings, const FMVoiceControlFrame& frame, FMVoice& voice,
                            double sampleRate) noexcept
{
    TwoOperatorPlan plan = settings.twoOperatorPlan;
    if (settings.twoOperatorRoutingModulated)
        for (int n = 0; n < 2; ++n)
            for (int m = 0; m < 2; ++m)
                plan.modulation[n][m] = operatorParameterVoiceValue (settings.twoOperatorRoutingValues[n][m], frame) *
                                        0.01 * (n == m ? pi : 1.0);

    constexpr int twoOperatorSmoothed = 2;
    if (voice.smoothedModulationState != twoOperatorSmoothed)
    {
        for (int n = 0; n < 2; ++n)
            for (int m = 0; m < 2; ++m)
                voice.smoothedModulation[n][m] = plan.modulation[n][m];
    }
    else
    {
        const double k3 = voice.caches.smoothing3ms.get (
            {sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (0.003 * sampleRate)); });
        for (int n = 0; n < 2; ++n)
            for (int m = 0; m < 2; ++m)
                voice.smoothedModulation[n][m] += k3 * (plan.modulation[n][m] - voice.smoothedModulation[n][m]);
    }
    for (int n = 0; n < 2; ++n)
        for (int m = 0; m < 2; ++m)
            plan.modulation[n][m] = voice.smoothedModulation[n][m];
    voice.smoothedModulationState = twoOperatorSmoothed;
    return plan;
}
// The plan of one sample as lists: per operator in computing order, the
// connections whose factor is above the threshold the generic core applies.
struct TwoOperatorLists
{
    int order[2] = {};
    int count[2] = {};
    int source[2][2] = {};
    bool previous[2][2] = {};
    bool self[2][2] = {};
    double amount[2][2] = {};
    uint8_t carrierMask = 0;
};

TwoOperatorLists listsOf (const TwoOperatorPlan& plan) noexcept
{
    TwoOperatorLists lists;
    lists.carrierMask = plan.carrierMask;
    for (int step = 0; step < 2; ++step)
    {
        const int i = plan.order[step] == 0 ? 0 : 1;
        lists.order[step] = i;
        for (int j = 0; j < 2; ++j)
        {
            const double amount = plan.modulation[j][i];
            if (std::abs (amount) <= 0.000001)
                continue;
            const int c = lists.count[step]++;
            lists.source[step][c] = j;
            lists.previous[step][c] = plan.feedbackEdge[j][i];
            lists.self[step][c] = j == i && plan.selfModulation[i];
            lists.amount[step][c] = amount;
        }
    }
    return lists;
}

// One sample of two operators on the lists; the sum of the carriers, as
// twoOperatorCore gives it for the plan.
inline double twoOperatorSample (const TwoOperatorLists& lists, double (&phases)[2], double (&previousOutputs)[2],
                                 const double (&frequencies)[2], const double (&levels)[2], double phasePerHz,
                                 double modulationScale) noexcept
{
    constexpr double twoPi = 2.0 * pi;
    double out[2] = {};
    for (int step = 0; step < 2; ++step)
    {
        const int i = lists.order[step];
        double phase = phases[i] + frequencies[i] * phasePerHz;
        if (phase >= 2.0 * twoPi)
            phase = std::fmod (phase, twoPi);
        else if (phase > twoPi)
            phase -= twoPi;
        phases[i] = phase;
        if (levels[i] == 0.0)
            continue;

        double x = 0.0;
        for (int c = 0; c < lists.count[step]; ++c)
        {
            const int j = lists.source[step][c];
            const double y = lists.previous[step][c] ? previousOutputs[j] : out[j];
            if (lists.self[step][c])
                x += std::tanh (y * lists.amount[step][c]);
            else
                x += y * lists.amount[step][c] * modulationScale;
        }
        out[i] = fastSine (phase + x) * levels[i];
    }
    previousOutputs[0] = out[0];
    previousOutputs[1] = out[1];
    double sum = 0.0;
    for (int i = 0; i < 2; ++i)
        if ((lists.carrierMask >> i) & 1u)
            sum += out[i];
    return sum;
}
} // namespace

void renderTwoOperatorSample (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                              double sampleRate, float& left, float& right) noexcept
{
    FMVoiceControlFrame frame = FMVoice::buildControlFrame (settings, voice, secondsSinceStart, sampleRate, false);
    // The sub-voices read the pitch values every sample; the envelope values are
    // read only on the samples that compute a new envelope step.
    readFourOperatorPitchParameters (settings, frame, frame.fourOperator);
    if (fourOperatorEnvelopesDue (voice, frame))
        readFourOperatorEnvelopeParameters (settings, frame, frame.fourOperator);
    // Only operators 1 and 2 sound in this engine.
    advanceFourOperatorEnvelopes (settings, voice, frame, sampleRate, 0x03);
    const auto& p = frame.fourOperator;

    if (voice.twoOperatorWanderCountdown <= 0)
    {
        for (int k = 0; k < subVoices; ++k)
            voice.twoOperatorWanderTarget[k] =
                2.0 * static_cast<double> (xorshift32 (voice.twoOperatorRandomState)) / 4294967295.0 - 1.0;
        voice.twoOperatorWanderCountdown =
            static_cast<int32_t> (std::max (std::lround (wanderIntervalSeconds * sampleRate), 1L));
    }
    voice.twoOperatorWanderCountdown -= 1;

    const double spread = modulationSlotVoiceValue (settings, frame, EngineSettings::detuneSpreadSlot) * 0.01;
    const double width = modulationSlotVoiceValue (settings, frame, EngineSettings::stereoWidthSlot) * 0.01;
    const double solo = modulationSlotVoiceValue (settings, frame, EngineSettings::harmonicSoloSlot) * 0.01;
    const double k350 = voice.caches.smoothing350ms.get (
        {sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (wanderSeconds * sampleRate)); });

    updatePanGains (voice, width);

    const TwoOperatorPlan plan = (settings.twoOperatorCustom || settings.twoOperatorRoutingModulated)
                                     ? customPlan (settings, frame, voice, sampleRate)
                                     : builtInPlan (settings, frame);
    int carriers = 0;
    for (int i = 0; i < 4; ++i)
        carriers += (plan.carrierMask >> i) & 1;
    const double carrierScale = 1.0 / std::sqrt (static_cast<double> (std::max (carriers, 1)));

    // Parts of the operator values that every sub-voice shares.
    double baseLevels[2], detuneFactors[2];
    for (int i = 0; i < 2; ++i)
    {
        baseLevels[i] = frame.envelopeValues[i] * p.level[i] * (1.0 + solo * (i == 0 ? 0.3 : 1.5)) *
                        (i == 0 ? 1.0 : frame.modulatorLevelScale);
        const double cents = p.detuneCents[i];
        detuneFactors[i] =
            cents != 0.0 ? voice.caches.detune[i].get ({cents}, [&] { return std::pow (2.0, cents / 1200.0); }) : 1.0;
    }

    const bool keyTracking = p.keyTrack[0] != 0.0 || p.keyTrack[1] != 0.0;
    const TwoOperatorLists lists = listsOf (plan);
    const double phasePerHz = 2.0 * pi / sampleRate;
    double l = 0.0, r = 0.0;
    for (int k = 0; k < subVoices; ++k)
    {
        double& wander = voice.twoOperatorWander[k];
        wander += (voice.twoOperatorWanderTarget[k] - wander) * k350;

        const double cents = 36.0 * spread * pitchPositions[k] + (0.35 + 1.65 * spread) * wander;
        const double pitch = frame.pitch * centsToFactor (cents);
        // Octaves above middle C, needed only when an operator tracks the key.
        const double octaves = keyTracking ? std::max (std::log2 (std::max (pitch, 1.0) / middleCHz), 0.0) : 0.0;
        const uint32_t driftSeed = (static_cast<uint32_t> (k) * 0x9E3779B9u) ^ voice.seed;

        double frequencies[2], levels[2];
        for (int i = 0; i < 2; ++i)
        {
            const double detune =
                p.drift[i] > 0.0
                    ? centsToFactor (operatorDrift (secondsSinceStart, p.drift[i], i, driftSeed) + p.detuneCents[i])
                    : detuneFactors[i];
            frequencies[i] = std::max (detune * pitch * p.ratio[i] + p.offsetHz[i], 0.1);
            // Key tracking lowers the operator's level above middle C.
            const double keyScale =
                (octaves > 0.0 && p.keyTrack[i] != 0.0) ? std::pow (2.0, -octaves * p.keyTrack[i]) : 1.0;
            levels[i] = keyScale * baseLevels[i];
        }

        const double sum = twoOperatorSample (lists, voice.twoOperatorPhases[k], voice.twoOperatorPreviousOutputs[k],
                                              frequencies, levels, phasePerHz, frame.modulationScale) *
                           carrierScale;
        l += sum * voice.twoOperatorLeftGains[k];
        r += sum * voice.twoOperatorRightGains[k];
    }

    const double pwm = modulationSlotVoiceValue (settings, frame, EngineSettings::pwmSlot) * 0.01;
    if (pwm > 0.0)
    {
        const double dt = p.ratio[0] * frame.pitch / sampleRate;
        const double pulse = polyBlepPulse (voice.twoOperatorPhases[centreSubVoice][0], dt, 0.5 - 0.3 * pwm) * pwm *
                             0.15 * frame.envelopeValues[0];
        l += pulse;
        r += pulse;
    }

    renderVoiceOutput (settings, voice, frame, secondsSinceStart, sampleRate, l * voice.smoothedVelocity * 0.375,
                       r * voice.smoothedVelocity * 0.375, left, right);
}
} // namespace kelvo
