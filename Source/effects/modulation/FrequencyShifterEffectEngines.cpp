#include "effects/modulation/FrequencyShifterEffectEngines.h"

#include "effects/core/ModulationEffectMath.h"
#include "effects/primitives/PhaseMath.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586;

double knob (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp ((double)s.macro (letter), 0.0, 100.0);
}
} // namespace

double frequencyShiftHz (const EffectSlotSettings& s) noexcept
{
    const double a = (knob (s, 'A') - 50.0) / 50.0;
    double coarse = 0.0;
    if (std::abs (a) >= 1e-9)
        coarse = (a < 0.0 ? -1.0 : 1.0) * std::pow (std::abs (a), 2.15) * 5000.0;
    return coarse + (knob (s, 'B') - 50.0);
}

float singleSidebandShift (float re, float im, double& phase, double shiftHz, double sampleRate) noexcept
{
    const float out = (float)std::cos (phase) * re - (float)std::sin (phase) * im;
    phase += shiftHz * twoPi / sampleRate;
    while (phase >= twoPi)
        phase -= twoPi;
    while (phase < 0.0)
        phase += twoPi;
    return out;
}

void FrequencyShifterState::prepare () noexcept
{
    left.prepare ();
    right.prepare ();
    leftPhase = rightPhase = 0.0;
}

void SweepShifterEngine::prepare () noexcept
{
    hilbertLeft.prepare ();
    hilbertRight.prepare ();
    for (int v = 0; v < voiceCount; ++v)
    {
        sweepPosition[v] = startPosition[v];
        phaseLeft[v] = 0.0;
        phaseRight[v] = startPhaseRight[v];
    }
}

void SweepShifterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                  double sampleRate) noexcept
{
    const float dryL = left, dryR = right;
    const auto l = hilbertLeft.process (dryL);
    const auto r = hilbertRight.process (dryR);

    const double base = frequencyShiftHz (settings);
    const double range = 50.0 + 3500.0 * knob (settings, 'H') * 0.01;
    const double speed = 0.02 + 0.85 * knob (settings, 'I') * 0.01;
    const double sign = settings.macro ('G') >= 50.0f ? 1.0 : -1.0;
    const double increment = speed * sign / sampleRate;

    double sumL = 0.0, sumR = 0.0, weightSum = 0.0;
    for (int v = 0; v < voiceCount; ++v)
    {
        phaseMath::advanceCycles (sweepPosition[v], increment);
        const double u = sign > 0.0 ? sweepPosition[v] : 1.0 - sweepPosition[v];
        const double f = (u - 0.5) * 2.0 * range + base;
        const double w = 0.5 - 0.5 * std::cos (twoPi * sweepPosition[v]);

        const float voiceL = (float)std::cos (phaseLeft[v]) * l.re - (float)std::sin (phaseLeft[v]) * l.im;
        phaseMath::advanceRadians (phaseLeft[v], f * twoPi / sampleRate);
        const float voiceR = (float)std::cos (phaseRight[v]) * r.re - (float)std::sin (phaseRight[v]) * r.im;
        phaseMath::advanceRadians (phaseRight[v], f * (1.0 + 0.012 * (v - 1)) * twoPi / sampleRate);

        sumL += voiceL * w;
        sumR += voiceR * w;
        weightSum += w;
    }
    if (weightSum > 1e-6)
    {
        sumL /= weightSum;
        sumR /= weightSum;
    }

    left = mixLinear ((float)sumL, dryL, mixGain);
    right = mixLinear ((float)sumR, dryR, mixGain);
}

void FrequencyShifterEffectEngines::prepare (double)
{
    reset ();
}

void FrequencyShifterEffectEngines::reset () noexcept
{
    mode = 0;
    classic.prepare ();
    sweep.prepare ();
}

void FrequencyShifterEffectEngines::process (int engine, float& left, float& right, const EffectSlotSettings& settings,
                                             float mixGain, const EffectProcessContext& context) noexcept
{
    mode = engine;
    if (engine == sweepMode)
    {
        sweep.process (left, right, settings, mixGain, context.sampleRate);
        return;
    }

    const double shift = frequencyShiftHz (settings);
    const float dryL = left, dryR = right;
    const auto l = classic.left.process (dryL);
    const auto r = classic.right.process (dryR);
    const float shiftedL = singleSidebandShift (l.re, l.im, classic.leftPhase, shift, context.sampleRate);
    const float shiftedR = singleSidebandShift (r.re, r.im, classic.rightPhase, shift, context.sampleRate);
    const double g = std::clamp (mixGain, 0.0f, 1.0f);
    const double level = 0.5 + knob (settings, 'G') * 0.01;
    left = (float)(g * level * shiftedL + (1.0 - g) * dryL);
    right = (float)(g * level * shiftedR + (1.0 - g) * dryR);
}
} // namespace kelvo
