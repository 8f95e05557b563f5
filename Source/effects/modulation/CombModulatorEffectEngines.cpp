#include "effects/modulation/CombModulatorEffectEngines.h"

#include "effects/core/ModulationEffectMath.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
void prepareLine (CombLine& comb, double rate)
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
    left.clear ();
    right.clear ();
}

void CombModulatorEngine::process (float& l, float& r, const EffectSlotSettings& s, float mixGain, double rate) noexcept
{
    const float dryL = l, dryR = r;
    const float a1 = glideStep ((float)(0.001 + 0.08 * knobUnit (s, 'I')), rate);
    const float target = (float)(0.5 * std::pow (80.0, knobUnit (s, 'A')));
    smoothedDelayMs += (target - smoothedDelayMs) * a1;

    const double spread = (knobUnit (s, 'D') - 0.5) * 0.18;
    const float feedback = std::clamp ((float)((knobUnit (s, 'B') - 0.5) * 2.0 * 0.88), -0.88f, 0.88f);
    const float damping = s.macro ('C');
    const float vL = left.process (dryL, smoothedDelayMs * (1.0 - spread), feedback, damping);
    const float vR = right.process (dryR, smoothedDelayMs * (1.0 + spread), feedback, damping);

    const float level = (float)(0.5 + 0.8 * knobUnit (s, 'H')) * (s.macro ('G') >= 50.0f ? 1.0f : -1.0f);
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
    left.clear ();
    right.clear ();
}

void TunedResonatorEngine::process (float& l, float& r, const EffectSlotSettings& s, float mixGain, double rate,
                                    float lastNoteOnHz) noexcept
{
    const float dryL = l, dryR = r;
    const double f0 = lastNoteOnHz > 0.0f && std::isfinite (lastNoteOnHz) ? (double)lastNoteOnHz : 110.0;
    const int n = std::clamp ((int)std::lround (knobUnit (s, 'A') * 11.0), 0, 11);
    const double fine = std::pow (2.0, (knobUnit (s, 'G') - 0.5) * 100.0 / 1200.0);
    const float target = (float)(fine * f0 * ratios[n]);

    if (frequency > 0.0f)
        frequency += glideStep ((float)(0.001 + 0.35 * knobUnit (s, 'H')), rate) * (target - frequency);
    else
        frequency = target; // the first sample after preparation starts on pitch

    // The 20 Hz floor keeps every delay within 50 ms. A pitch above half the
    // sample rate (a high note times a high ratio) would ask for less than two
    // samples, where the cubic read reaches round to the oldest sample of the
    // line and the loop can gain more than it loses; two samples is the
    // shortest delay the loop reads honestly.
    const double spreadCents = (knobUnit (s, 'D') - 0.5) * 30.0;
    const double shortestMs = 2000.0 / rate;
    const double delayL =
        std::max (1000.0 / std::max (std::pow (2.0, -spreadCents / 1200.0) * frequency, 20.0), shortestMs);
    const double delayR =
        std::max (1000.0 / std::max (std::pow (2.0, spreadCents / 1200.0) * frequency, 20.0), shortestMs);

    const float feedback = combFeedback (s.macro ('B'), 0.94f);
    const float drive = (float)(1.0 + 2.2 * knobUnit (s, 'I'));
    const float norm = std::tanh (drive);
    const float damping = s.macro ('C');
    const float vL = left.process (std::tanh (drive * dryL) / norm, delayL, feedback, damping);
    const float vR = right.process (std::tanh (drive * dryR) / norm, delayR, feedback, damping);

    const float wetL = std::tanh (1.05f * vL);
    const float wetR = std::tanh (1.05f * vR);
    l = mixLinear (wetL, dryL, mixGain);
    r = mixLinear (wetR, dryR, mixGain);
}

} // namespace kelvo
