#include "fm/FourOperatorEngine.h"

#include "fm/FMVoice.h"
#include "fm/OperatorPlanBuilder.h"
#include "fm/VoiceOutputStage.h"
#include "processor/EngineSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double pi = 3.1415926535897932384626433832795;
// Middle C, above which key tracking lowers the modulation depth.
constexpr double middleCHz = 261.625565;
constexpr int envelopeControlRate = 8;
constexpr int ratioControlRate = 32;
} // namespace

double operatorParameterModulatedValue (const PerNoteValue& v, const FMVoiceControlFrame& frame) noexcept
{
    double a = 0.0;
    if (v.pressure)
        a = std::max (frame.pressure, 0.0);
    if (v.slide)
        a = std::max (frame.slide, a);
    if (v.velocity)
        a = std::max (frame.velocity, a);
    if (v.invert)
        a = 1.0 - a;
    a = std::clamp (a, 0.0, 1.0);
    return static_cast<double> (v.base) + (static_cast<double> (v.value) - static_cast<double> (v.base)) * a;
}

FourOperatorParameters readFourOperatorParameters (const EngineSettings& settings, const FMVoiceControlFrame& frame,
                                                   FMVoice& voice) noexcept
{
    FourOperatorParameters p;
    readFourOperatorParametersInto (settings, frame, voice, p);
    return p;
}

void readFourOperatorParametersInto (const EngineSettings& settings, const FMVoiceControlFrame& frame, FMVoice& voice,
                                     FourOperatorParameters& p) noexcept
{
    readFourOperatorSampleParameters (settings, frame, voice, p);
    readFourOperatorPitchParameters (settings, frame, p);
    readFourOperatorEnvelopeParameters (settings, frame, p);
}

void readFourOperatorPitchParameters (const EngineSettings& settings, const FMVoiceControlFrame& frame,
                                      FourOperatorParameters& p) noexcept
{
    const auto& ops = settings.fourOperator;
    for (int i = 0; i < 4; ++i)
    {
        p.detuneCents[i] = operatorParameterVoiceValue (ops.detune[i], frame);
        p.drift[i] = operatorParameterVoiceValue (ops.drift[i], frame);
        p.keyTrack[i] = operatorParameterVoiceValue (ops.keyTrack[i], frame) / 100.0;
    }
}

void readFourOperatorEnvelopeParameters (const EngineSettings& settings, const FMVoiceControlFrame& frame,
                                         FourOperatorParameters& p) noexcept
{
    const auto& ops = settings.fourOperator;
    for (int i = 0; i < 4; ++i)
    {
        p.attack[i] = operatorParameterVoiceValue (ops.attackMs[i], frame) / 1000.0;
        p.decay[i] = operatorParameterVoiceValue (ops.decayMs[i], frame) / 1000.0;
        p.sustain[i] = operatorParameterVoiceValue (ops.sustain[i], frame) / 100.0;
        p.release[i] = operatorParameterVoiceValue (ops.releaseSec[i], frame);
    }
}

void readFourOperatorSampleParameters (const EngineSettings& settings, const FMVoiceControlFrame& frame, FMVoice& voice,
                                       FourOperatorParameters& p) noexcept
{
    p.carrierMask = 0;
    const auto& ops = settings.fourOperator;
    for (int i = 0; i < 4; ++i)
    {
        p.ratio[i] = operatorParameterVoiceValue (ops.ratio[i], frame);
        p.offsetHz[i] = operatorParameterVoiceValue (ops.offsetHz[i], frame);
        p.level[i] = operatorParameterVoiceValue (ops.level[i], frame) / 100.0;
        for (int m = 0; m < 4; ++m)
            p.modulation[i][m] = operatorParameterVoiceValue (settings.fourOperatorRoutingValues[i][m], frame) / 100.0;
        if (settings.fourOperatorOutputs[i])
            p.carrierMask = static_cast<uint8_t> (p.carrierMask | (1u << i));
    }

    // The connection flags are plain bools: one byte compare covers the matrix.
    static_assert (sizeof (voice.planCacheConnections) == sizeof (settings.fourOperatorConnections));
    const bool cacheMatches =
        voice.planCacheValid && std::memcmp (voice.planCacheConnections, settings.fourOperatorConnections,
                                             sizeof (voice.planCacheConnections)) == 0;

    if (!cacheMatches)
    {
        double connections[4][4];
        for (int n = 0; n < 4; ++n)
            for (int m = 0; m < 4; ++m)
            {
                connections[n][m] = settings.fourOperatorConnections[n][m] ? 1.0 : 0.0;
                voice.planCacheConnections[n][m] = settings.fourOperatorConnections[n][m];
            }
        buildFourOperatorPlan (connections, voice.planCacheOrder, voice.planCacheFeedbackEdge);
        voice.planCacheValid = true;
    }

    std::memcpy (p.order, voice.planCacheOrder, sizeof (p.order));
    std::memcpy (p.feedbackEdge, voice.planCacheFeedbackEdge, sizeof (p.feedbackEdge));
}

double fourOperatorEnvelopeValue (const EngineSettings& settings, const FMVoiceControlFrame& frame, int op, double time,
                                  double releaseTime) noexcept
{
    const auto& p = frame.fourOperator;
    const double attack = std::max ((std::max (p.attack[op], 0.0) + 0.025) * settings.attackScale - 0.025, 0.0005);
    const double decay = std::max ((std::max (p.decay[op], 0.0) + 0.15) * settings.decayScale - 0.15, 0.005);
    const double sustain = std::clamp (static_cast<double> (settings.sustainOffset) + p.sustain[op], 0.0, 1.0);

    double value = std::clamp (time / attack, 0.0, 1.0) *
                   (sustain + (1.0 - sustain) * std::exp (-5.0 * std::max (time - attack, 0.0) / decay));

    if (frame.released)
    {
        const double release = std::max ((std::max (p.release[op], 0.0) + 0.15) * frame.releaseScale - 0.15, 0.005);
        value *= std::exp (-5.0 * releaseTime / release);
    }
    return value;
}

bool fourOperatorEnvelopesDue (const FMVoice& voice, const FMVoiceControlFrame& frame) noexcept
{
    const auto& block = voice.envelopeBlock;
    return block.countdown <= 0 || (block.initialised && frame.released != block.releasedSeen);
}

void advanceFourOperatorEnvelopes (const EngineSettings& settings, FMVoice& voice, FMVoiceControlFrame& frame,
                                   double sampleRate) noexcept
{
    auto& block = voice.envelopeBlock;

    // A release starts a new control block at its own sample.
    if (block.initialised && frame.released != block.releasedSeen)
    {
        block.initialised = false;
        block.countdown = 0;
    }

    if (block.countdown <= 0)
    {
        const double step = envelopeControlRate / sampleRate;
        const double t0 = frame.envelopeTime;
        const double t1 = t0 + step;
        const double r0 = frame.releaseTime;
        const double r1 = frame.released ? r0 + step : r0;
        for (int op = 0; op < 4; ++op)
        {
            if (!block.initialised)
                block.current[op] = fourOperatorEnvelopeValue (settings, frame, op, t0, r0);
            block.increment[op] = (fourOperatorEnvelopeValue (settings, frame, op, t1, r1) - block.current[op]) * 0.125;
        }
        block.initialised = true;
        block.countdown = envelopeControlRate;
    }

    for (int op = 0; op < 4; ++op)
    {
        frame.envelopeValues[op] = block.current[op];
        block.current[op] += block.increment[op];
    }
    block.countdown -= 1;
    block.releasedSeen = frame.released;
}

double operatorDrift (double t, double amount, int op, uint32_t seed) noexcept
{
    if (amount <= 0.0)
        return 0.0;
    uint32_t h = (static_cast<uint32_t> (op) + 1u) * 0x9E3779B9u ^ seed;
    h = (h ^ (h >> 16)) * 0x7FEB352Du;
    h = h ^ (h >> 15);
    const double phi = static_cast<double> (h) * twoPi / 4294967295.0;
    const double i = op;
    return (0.3 * fastSine (twoPi * t * (0.43 + 0.053 * i) + 1.61803398875 * phi) +
            0.7 * fastSine (twoPi * t * (0.17 + 0.037 * i) + phi)) *
           amount * 0.2;
}

void updateSubVoiceRatios (FMVoice& voice, FMVoiceControlFrame& frame, double secondsSinceStart,
                           const double subVoicePitch[3]) noexcept
{
    if (voice.ratioCountdown <= 0)
    {
        const uint32_t seeds[3] = {voice.seed, voice.seed ^ 0xA511E9B3u, voice.seed ^ 0x63D83595u};
        const auto& p = frame.fourOperator;
        for (int s = 0; s < FMVoice::unisonSubVoices; ++s)
        {
            const double octaves = std::max (std::log2 (std::max (subVoicePitch[s], 1.0) / middleCHz), 0.0);
            for (int i = 0; i < 4; ++i)
            {
                const double cents = operatorDrift (secondsSinceStart, p.drift[i], i, seeds[s]) + p.detuneCents[i];
                const double ratio = p.ratio[i] * std::pow (2.0, cents / 1200.0);
                // At 100 % key tracking the modulation depth halves per octave above middle C.
                const double keyScale =
                    (octaves > 0.0 && p.keyTrack[i] > 0.0) ? std::pow (2.0, -octaves * p.keyTrack[i]) : 1.0;
                if (voice.ratioInitialised)
                {
                    voice.ratioIncrement[s][i] = (ratio - voice.ratioCurrent[s][i]) * 0.03125;
                    voice.keyScaleIncrement[s][i] = (keyScale - voice.keyScaleCurrent[s][i]) * 0.03125;
                }
                else
                {
                    voice.ratioCurrent[s][i] = ratio;
                    voice.keyScaleCurrent[s][i] = keyScale;
                    voice.ratioIncrement[s][i] = 0.0;
                    voice.keyScaleIncrement[s][i] = 0.0;
                }
            }
        }
        voice.ratioInitialised = true;
        voice.ratioCountdown = ratioControlRate;
    }

    for (int s = 0; s < FMVoice::unisonSubVoices; ++s)
        for (int i = 0; i < 4; ++i)
        {
            frame.ratioFactors[s][i] = voice.ratioCurrent[s][i];
            frame.keyScales[s][i] = voice.keyScaleCurrent[s][i];
            voice.ratioCurrent[s][i] += voice.ratioIncrement[s][i];
            voice.keyScaleCurrent[s][i] += voice.keyScaleIncrement[s][i];
        }
    voice.ratioCountdown -= 1;
}

double carrierGain (uint8_t carrierMask) noexcept
{
    int count = 0;
    for (int i = 0; i < 4; ++i)
        count += (carrierMask >> i) & 1;
    return 1.0 / std::sqrt (static_cast<double> (std::max (count, 1)));
}

double renderFourOperatorSubVoice (const EngineSettings& settings, const FMVoiceControlFrame& frame, double sampleRate,
                                   double (&phases)[4], double (&previousOutputs)[4], double basePitch,
                                   int subVoice) noexcept
{
    const auto& p = frame.fourOperator;
    double frequencies[4];
    double levels[4];
    FourOperatorPlan plan;
    plan.carrierMask = p.carrierMask;

    for (int i = 0; i < 4; ++i)
    {
        frequencies[i] = std::max (basePitch * frame.ratioFactors[subVoice][i] + p.offsetHz[i], 0.1);
        const double soloBoost = 1.0 + frame.harmonicSolo * (i == 3 ? 1.5 : 0.3);
        levels[i] = p.level[i] * frame.envelopeValues[i] * soloBoost *
                    (settings.fourOperatorOutputs[i] ? 1.0 : frame.modulatorLevelScale);
        plan.order[i] = p.order[i];
        plan.selfModulation[i] = true;
        for (int m = 0; m < 4; ++m)
        {
            plan.feedbackEdge[i][m] = p.feedbackEdge[i][m];
            // Feedback is not scaled by the modulation depth.
            plan.modulation[i][m] = i == m ? frame.keyScales[subVoice][i] * p.modulation[i][i] * pi
                                           : frame.keyScales[subVoice][i] * p.modulation[i][m] * frame.modulationScale;
        }
    }

    const double zeroOffsets[4] = {};
    const double sum =
        operatorCore<4> (plan, phases, previousOutputs, frequencies, levels, sampleRate, zeroOffsets, 1.0);
    if (plan.carrierMask == 0)
        return 0.0;
    return sum * carrierGain (plan.carrierMask);
}

double unisonRampStep (double& ramp, bool on, double sampleRate) noexcept
{
    const double step = 1.0 / std::max (0.002 * sampleRate, 1.0);
    ramp = std::clamp (on ? ramp + step : ramp - step, 0.0, 1.0);
    return ramp;
}

double polyBlep (double t, double dt) noexcept
{
    if (t < dt)
    {
        const double x = t / dt;
        return 2.0 * x - x * x - 1.0;
    }
    if (t > 1.0 - dt)
    {
        const double x = (t - 1.0) / dt;
        return x * x + 2.0 * x + 1.0;
    }
    return 0.0;
}

double polyBlepPulse (double phase, double dt, double width) noexcept
{
    const double fade = std::clamp ((0.5 - dt) / 0.05, 0.0, 1.0);
    if (fade == 0.0)
        return 0.0;
    const double cycles = phase / twoPi;
    const double t = cycles - std::floor (cycles);
    const double d = std::clamp (dt, 0.000000001, 0.5);
    const double naive = t < width ? 1.0 : -1.0;
    double t2 = t - width;
    if (t2 < 0.0)
        t2 += 1.0;
    const double norm = std::max (2.0 * std::sqrt (width * (1.0 - width)), 0.5);
    return (naive + polyBlep (t, d) - polyBlep (t2, d) - (2.0 * width - 1.0)) * fade / norm;
}

void renderFourOperatorSample (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                               double sampleRate, float& left, float& right) noexcept
{
    FMVoiceControlFrame frame = FMVoice::buildControlFrame (settings, voice, secondsSinceStart, sampleRate, false);
    // The envelope and pitch values are read only on the samples that compute a
    // new control step from them.
    if (fourOperatorEnvelopesDue (voice, frame))
        readFourOperatorEnvelopeParameters (settings, frame, frame.fourOperator);
    advanceFourOperatorEnvelopes (settings, voice, frame, sampleRate);

    // Detune spread in cents: below 0.75 cent the extra unison voices are not worth their cost.
    const double spreadCents =
        modulationSlotVoiceValue (settings, frame, EngineSettings::detuneSpreadSlot) * 0.01 * 36.0;
    double r = 1.0;
    bool extraOn = false;
    if (spreadCents >= 0.75)
    {
        unisonRampStep (voice.unisonRamp, true, sampleRate);
        r = voice.caches.unisonSpread.get ({spreadCents}, [&] { return std::pow (2.0, spreadCents / 1200.0); });
        extraOn = true;
    }
    else
    {
        unisonRampStep (voice.unisonRamp, false, sampleRate);
        if (voice.unisonRamp > 0.0)
        {
            r = voice.caches.unisonSpread.get ({spreadCents}, [&] { return std::pow (2.0, spreadCents / 1200.0); });
            extraOn = true;
        }
    }

    const double pitches[3] = {frame.pitch, frame.pitch * r, frame.pitch / r};
    if (voice.ratioCountdown <= 0)
        readFourOperatorPitchParameters (settings, frame, frame.fourOperator);
    updateSubVoiceRatios (voice, frame, secondsSinceStart, pitches);

    const double out0 = renderFourOperatorSubVoice (settings, frame, sampleRate, voice.operatorPhases[0],
                                                    voice.previousOutputs[0], pitches[0], 0);
    double out1 = out0;
    double out2 = out0;
    if (extraOn)
    {
        out1 = renderFourOperatorSubVoice (settings, frame, sampleRate, voice.operatorPhases[1],
                                           voice.previousOutputs[1], pitches[1], 1);
        out2 = renderFourOperatorSubVoice (settings, frame, sampleRate, voice.operatorPhases[2],
                                           voice.previousOutputs[2], pitches[2], 2);
    }
    else
    {
        // Idle sub-voices follow sub-voice 0 so that they start in phase.
        for (int s = 1; s < FMVoice::unisonSubVoices; ++s)
            for (int i = 0; i < 4; ++i)
            {
                voice.operatorPhases[s][i] = voice.operatorPhases[0][i];
                voice.previousOutputs[s][i] = voice.previousOutputs[0][i];
            }
    }

    // Width mix: c + a + b = 1; width 0 keeps 0.55 in the centre, width 1 puts 0.85 of one side on each channel.
    const double w = modulationSlotVoiceValue (settings, frame, EngineSettings::stereoWidthSlot) * 0.01;
    const double c = 0.55 - 0.4 * w;
    const double a = (1.0 + w) * (1.0 - c) / 2.0;
    const double b = (1.0 - w) * (1.0 - c) / 2.0;
    const double ramp = voice.unisonRamp;
    double l = out0 + (a * out1 + c * out0 + b * out2 - out0) * ramp;
    double rr = out0 + (a * out2 + c * out0 + b * out1 - out0) * ramp;

    const double pwm = modulationSlotVoiceValue (settings, frame, EngineSettings::pwmSlot) * 0.01;
    if (pwm > 0.0)
    {
        const double dt = frame.fourOperator.ratio[0] * frame.pitch / sampleRate;
        const double pulse =
            polyBlepPulse (voice.operatorPhases[0][0], dt, 0.5 - 0.3 * pwm) * pwm * 0.15 * frame.envelopeValues[0];
        l += pulse;
        rr += pulse;
    }

    renderVoiceOutput (settings, voice, frame, secondsSinceStart, sampleRate, l * voice.smoothedVelocity * 0.5,
                       rr * voice.smoothedVelocity * 0.5, left, right);
}
} // namespace kelvo
