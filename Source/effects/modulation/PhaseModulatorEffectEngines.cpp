#include "effects/modulation/PhaseModulatorEffectEngines.h"

#include "effects/core/ModulationEffectMath.h"
#include "effects/modulation/VibratoEffectEngines.h"
#include "effects/primitives/PhaseMath.h"
#include "effects/time/PolynomialSine.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
using phaseMath::pi;
using phaseMath::twoPi;

float phaseModulatorWaveValue (int wave, double p) noexcept
{
    switch (std::clamp (wave, 0, 3))
    {
    case 1:
        return (float)(std::asin (std::sin (p)) * 0.6366197723675814);
    case 2:
        return (float)(std::tanh (3.0 * std::sin (p)) / std::tanh (3.0));
    case 3:
    {
        const double cycles = p / twoPi;
        return (float)(2.0 * (cycles - std::floor (cycles)) - 1.0);
    }
    default:
        return (float)std::sin (p);
    }
}

namespace
{
// phaseModulatorWaveValue with the sine from the polynomial.
float waveValue (int wave, double p) noexcept
{
    switch (std::clamp (wave, 0, 3))
    {
    case 1:
        return (float)(std::asin (polynomialSine (p)) * 0.6366197723675814);
    case 2:
        return (float)(std::tanh (3.0 * polynomialSine (p)) / std::tanh (3.0));
    case 3:
        return phaseModulatorWaveValue (3, p);
    default:
        return (float)polynomialSine (p);
    }
}
} // namespace

void PhaseModulatorEngine::prepare (double rate) noexcept
{
    sampleRate = rate;
    phase = 0.0;
    left.prepare ();
    right.prepare ();
}

void PhaseModulatorEngine::process (float& l, float& r, const EffectSlotSettings& s, float mixGain, double rate,
                                    float bpm) noexcept
{
    const float dryL = l, dryR = r;
    if (s.macro ('A') != rateKnob || s.macro ('E') != syncKnob || bpm != rateTempo)
    {
        rateKnob = s.macro ('A');
        syncKnob = s.macro ('E');
        rateTempo = bpm;
        const float a = std::clamp (s.macro ('A'), 0.0f, 100.0f) / 100.0f;
        rateHz = tempoSynced (s) ? syncedLfoRateHz (a, bpm) : 0.03 * std::pow (400.0, (double)a);
    }
    phaseMath::advanceRadians (phase, rateHz * twoPi / rate);

    const int wave = lfoShapeIndex (s.macro ('C'));
    const double vL = waveValue (wave, phase);
    const double vR = waveValue (wave, phase + knobUnit (s, 'D') * pi);

    const double depth = twoPi * knobUnit (s, 'B');
    const double offset = twoPi * (knobUnit (s, 'G') - 0.5);
    const double k = 0.35 + 2.65 * knobUnit (s, 'H');
    if (s.macro ('H') != shapingKnob)
    {
        shapingKnob = s.macro ('H');
        shapingTanh = std::tanh (k);
    }
    const double angleL = std::tanh (vL * k) / shapingTanh * depth + offset;
    const double angleR = std::tanh (vR * k) / shapingTanh * depth + offset;

    const float wetL = left.rotate (dryL, angleL);
    const float wetR = right.rotate (dryR, angleR);

    const float trim = 0.65f + 0.7f * (float)knobUnit (s, 'I');
    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    l = m * trim * wetL + (1.0f - m) * dryL;
    r = m * trim * wetR + (1.0f - m) * dryR;
}

} // namespace kelvo
