#include "effects/modulation/CombModulatorEffectEngines.h"

#include "effects/core/ModulationEffectMath.h"
#include "effects/primitives/CombLine.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
void prepareLine (MaskedCombLine& comb, double rate)
{
    comb.line.prepare (rate, std::max ((int)(0.25 * rate) + 16, 128));
    comb.clear ();
}

// Step of a one-pole glide with time constant `seconds` (floor 10 us).
float glideStep (float seconds, double rate) noexcept
{
    const float tau = std::max (seconds, 0.00001f);
    return 1.0f - std::exp (-1.0f / std::max (tau * (float)rate, 1.0f));
}
} // namespace

float combDampingFactor (float dampingPercent, double rate) noexcept
{
    constexpr double twoPi = 6.283185307179586;
    const double c = std::clamp ((double)dampingPercent, 0.0, 100.0) / 100.0;
    const double fc = std::clamp (18000.0 * std::pow (0.075, c), 20.0, 0.45 * rate);
    return 1.0f - std::exp ((float)(-twoPi * fc / rate));
}

void CombModulatorEngine::prepare (double rate)
{
    sampleRate = rate;
    prepareLine (left, rate);
    prepareLine (right, rate);
    reset ();
}

void CombModulatorEngine::reset () noexcept
{
    smoothedDelayMs = 5.0f;
    inputs.forget (); // the loop filter follows the lines' rate
    left.clear ();
    right.clear ();
}

void CombModulatorEngine::process (float& l, float& r, const EffectSlotSettings& s, float mixGain, double rate) noexcept
{
    const float dryL = l, dryR = r;
    if (inputs.changed (s.macros.data (), 0.0f, rate))
    {
        glide = glideStep ((float)(0.001 + 0.08 * knobUnit (s, 'I')), rate);
        target = (float)(0.5 * std::pow (80.0, knobUnit (s, 'A')));
        const double spread = (knobUnit (s, 'D') - 0.5) * 0.18;
        leftScale = 1.0 - spread;
        rightScale = 1.0 + spread;
        feedback = std::clamp (std::clamp ((float)((knobUnit (s, 'B') - 0.5) * 2.0 * 0.88), -0.88f, 0.88f), -0.97f,
                               0.97f);
        damping = combDampingFactor (s.macro ('C'), left.line.sampleRate);
        level = (float)(0.5 + 0.8 * knobUnit (s, 'H')) * (s.macro ('G') >= 50.0f ? 1.0f : -1.0f);
    }
    smoothedDelayMs += (target - smoothedDelayMs) * glide;

    float vL, vR;
    processCombPair (left, right, dryL, dryR, smoothedDelayMs * leftScale, smoothedDelayMs * rightScale, feedback,
                     damping, vL, vR);

    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    l = m * level * vL + (1.0f - m) * dryL;
    r = m * level * vR + (1.0f - m) * dryR;
}

void TunedResonatorEngine::prepare (double rate)
{
    sampleRate = rate;
    prepareLine (left, rate);
    prepareLine (right, rate);
    reset ();
}

void TunedResonatorEngine::reset () noexcept
{
    frequency = 0.0f;
    inputs.forget (); // the loop filter follows the lines' rate
    left.clear ();
    right.clear ();
}

void TunedResonatorEngine::process (float& l, float& r, const EffectSlotSettings& s, float mixGain, double rate,
                                    float lastNoteOnHz) noexcept
{
    const float dryL = l, dryR = r;
    if (inputs.changed (s.macros.data (), lastNoteOnHz, rate))
    {
        const double f0 = lastNoteOnHz > 0.0f && std::isfinite (lastNoteOnHz) ? (double)lastNoteOnHz : 110.0;
        const int n = std::clamp ((int)std::lround (knobUnit (s, 'A') * 11.0), 0, 11);
        const double fine = std::pow (2.0, (knobUnit (s, 'G') - 0.5) * 100.0 / 1200.0);
        target = (float)(fine * f0 * ratios[n]);
        glide = glideStep ((float)(0.001 + 0.35 * knobUnit (s, 'H')), rate);
        const double spreadCents = (knobUnit (s, 'D') - 0.5) * 30.0;
        leftScale = std::pow (2.0, -spreadCents / 1200.0);
        rightScale = std::pow (2.0, spreadCents / 1200.0);
        feedback = std::clamp (combFeedback (s.macro ('B'), 0.94f), -0.97f, 0.97f);
        drive = (float)(1.0 + 2.2 * knobUnit (s, 'I'));
        norm = std::tanh (drive);
        damping = combDampingFactor (s.macro ('C'), left.line.sampleRate);
    }

    if (frequency > 0.0f)
        frequency += glide * (target - frequency);
    else
        frequency = target; // the first sample after preparation starts on pitch

    // The 20 Hz floor keeps every delay within 50 ms. A pitch above half the
    // sample rate (a high note times a high ratio) would ask for less than two
    // samples, where the cubic read reaches round to the oldest sample of the
    // line and the loop can gain more than it loses; two samples is the
    // shortest delay the loop reads honestly.
    const double shortestMs = 2000.0 / rate;
    const double delayL = std::max (1000.0 / std::max (leftScale * frequency, 20.0), shortestMs);
    const double delayR = std::max (1000.0 / std::max (rightScale * frequency, 20.0), shortestMs);

    using modulationLookup::hyperbolicTangent;
    float vL, vR;
    processCombPair (left, right, (float)hyperbolicTangent (drive * dryL) / norm,
                     (float)hyperbolicTangent (drive * dryR) / norm, delayL, delayR, feedback, damping, vL, vR);

    const float wetL = (float)hyperbolicTangent (1.05f * vL);
    const float wetR = (float)hyperbolicTangent (1.05f * vR);
    l = mixLinear (wetL, dryL, mixGain);
    r = mixLinear (wetR, dryR, mixGain);
}

} // namespace kelvo
