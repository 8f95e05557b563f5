#include "effects/modulation/DopplerOrbitEffectEngines.h"

#include "effects/catalogue/TempoSyncDivisions.h"
#include "effects/core/ModulationEffectMath.h"
#include "effects/primitives/PhaseMath.h"
#include "effects/primitives/XorshiftRandom.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
using phaseMath::pi;
using phaseMath::twoPi;

namespace
{
// A rate from a broken tempo counts as a standing source rather than turning
// the path, the fades and the retarget countdown into NaN.
double rateOf (const EffectSlotSettings& s, float bpm, double minHz, double maxHz) noexcept
{
    const double rate = dopplerRateHz (s.macro ('A'), tempoSynced (s), bpm, minHz, maxHz);
    return std::isfinite (rate) ? rate : 0.0;
}

double smoothstep (double v) noexcept
{
    v = std::clamp (v, 0.0, 1.0);
    return v * v * (3.0 - 2.0 * v);
}

// Fades a passing source in and out at the ends of its pass, so the jump from
// one end to the other happens in silence.
double passFade (double p, double rateHz) noexcept
{
    return smoothstep (std::min (p, 1.0 - p) / std::max (0.02 * rateHz, 0.001));
}

double uniform (uint32_t s) noexcept
{
    return (double)s / 4294967295.0;
}
} // namespace

int dopplerTrajectory (float knobF) noexcept
{
    const float scaled = std::clamp (knobF, 0.0f, 100.0f) * 0.01f * 6.0f;
    return std::clamp ((int)std::lround (scaled), 0, 6);
}

double dopplerRateHz (float knobA, bool isSynced, float bpm, double minHz, double maxHz) noexcept
{
    const float a = std::clamp (knobA, 0.0f, 100.0f);
    if (isSynced)
    {
        const int j = std::clamp ((int)std::lround (a * 0.01f * 10.0f) + 1, 1, tempoSyncDivisionCount - 1);
        const double beats = tempoSyncDivisionBeats[j];
        if (!(beats > 0.0))
            return 0.5;
        return (double)bpm / (beats * 60.0);
    }
    return minHz * std::pow (maxHz / minHz, (double)a / 100.0);
}

DopplerGeometry dopplerGeometry (double x, double y, double scale, double earSpacing) noexcept
{
    x = std::clamp (x, -1.5, 1.5);
    const double e = std::clamp (earSpacing, 0.0, 1.5);
    y = std::clamp (y, 0.0, 2.0);
    scale = std::clamp (scale, 0.0, 1.5);

    const double s = 0.1 + 0.24 * e; // ears at -s and +s
    const double d = 0.22 + 1.25 * y;
    const double rL = std::sqrt ((x + s) * (x + s) + d * d);
    const double rR = std::sqrt ((x - s) * (x - s) + d * d);

    DopplerGeometry g;
    g.delayLeftMs = 1.2 + 6.5 * scale * rL;
    g.delayRightMs = 1.2 + 6.5 * scale * rR;
    const double pL = std::clamp ((1.0 - 0.65 * x) / 2.0, 0.0, 1.0);
    const double pR = std::clamp ((1.0 + 0.65 * x) / 2.0, 0.0, 1.0);
    g.gainLeft = (float)(std::sqrt (pL) * 1.45 / (rL + 0.62));
    g.gainRight = (float)(std::sqrt (pR) * 1.45 / (rR + 0.62));
    return g;
}

//==============================================================================
void DopplerOrbitEngine::prepare (double rate)
{
    const int size = std::max (128, 16 + (int)(0.28 * rate));
    for (auto& line : lines)
        line.prepare (rate, size);
    sampleRate = rate;
    reset ();
}

void DopplerOrbitEngine::reset () noexcept
{
    sampleRate = lines[0].sampleRate;
    orbitPhase = 0.0;
    for (auto& line : lines)
        line.clear ();
    retargetCountdown = 1.0;
    randomSeedX = seedStartX;
    randomSeedY = seedStartY;
    randomX = randomY = 0.0f;
    randomTargetX = randomTargetY = 0.0f;
}

void DopplerOrbitEngine::advance (double rateHz, double direction, double rate) noexcept
{
    phaseMath::advanceCycles (orbitPhase, direction * rateHz / rate);
}

void DopplerOrbitEngine::render (float dryLeft, float dryRight, const DopplerGeometry& g, float mixGain, float& left,
                                 float& right) noexcept
{
    const float wetL = lines[0].readMilliseconds (g.delayLeftMs) * g.gainLeft;
    const float wetR = lines[1].readMilliseconds (g.delayRightMs) * g.gainRight;
    const float mono = (dryLeft + dryRight) * 0.5f;
    lines[0].write (mono);
    lines[1].write (mono);
    left = mixLinear (wetL, dryLeft, mixGain);
    right = mixLinear (wetR, dryRight, mixGain);
}

void DopplerOrbitEngine::linearPass (float& left, float& right, const EffectSlotSettings& s, float mixGain, double rate,
                                     float bpm) noexcept
{
    const double rateHz = rateOf (s, bpm, 0.025, 1.8);
    advance (rateHz, s.macro ('G') >= 50.0f ? 1.0 : -1.0, rate);
    const double p = orbitPhase;

    const double w = 0.45 + 1.35 * knobUnit (s, 'H');
    const double x = (2.0 * p - 1.0) * w;
    const double y = knobUnit (s, 'C') + std::pow (std::abs (x) / w, 1.5) * (0.35 + 0.85 * knobUnit (s, 'I'));
    auto g = dopplerGeometry (x, y, knobUnit (s, 'B'), knobUnit (s, 'D'));
    const double fade = passFade (p, rateHz);
    g.gainLeft = (float)(g.gainLeft * fade);
    g.gainRight = (float)(g.gainRight * fade);
    render (left, right, g, mixGain, left, right);
}

void DopplerOrbitEngine::circularOrbit (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                        double rate, float bpm) noexcept
{
    advance (rateOf (s, bpm, 0.02, 2.8), s.macro ('I') >= 50.0f ? 1.0 : -1.0, rate);
    const double angle = twoPi * orbitPhase;
    const double x = (0.35 + 1.15 * knobUnit (s, 'G')) * std::cos (angle);
    const double y = knobUnit (s, 'C') + 0.75 * knobUnit (s, 'H') * (0.5 + 0.5 * std::sin (angle));
    render (left, right, dopplerGeometry (x, y, knobUnit (s, 'B'), knobUnit (s, 'D')), mixGain, left, right);
}

void DopplerOrbitEngine::ellipticalOrbit (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                          double rate, float bpm) noexcept
{
    advance (rateOf (s, bpm, 0.02, 2.5), 1.0, rate);
    const double a = twoPi * orbitPhase + (knobUnit (s, 'I') - 0.5) * pi / 2.0;
    const double x = (0.25 + 1.35 * knobUnit (s, 'G')) * std::cos (a);
    const double y = knobUnit (s, 'C') + (0.1 + 1.15 * knobUnit (s, 'H')) * (0.5 + 0.5 * std::sin (a));
    render (left, right, dopplerGeometry (x, y, knobUnit (s, 'B'), knobUnit (s, 'D')), mixGain, left, right);
}

void DopplerOrbitEngine::figureEight (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                      double rate, float bpm) noexcept
{
    advance (rateOf (s, bpm, 0.018, 2.2), 1.0, rate);
    const double angle = twoPi * orbitPhase;
    const double x = (0.35 + 1.2 * knobUnit (s, 'G')) * std::sin (angle);
    const double y = knobUnit (s, 'C') + (knobUnit (s, 'H') + 0.15) * (0.5 + 0.5 * std::cos (angle) * std::sin (angle)) +
                     0.12 * std::abs (std::sin (angle + 1.2 * (knobUnit (s, 'I') - 0.5)));
    render (left, right, dopplerGeometry (x, y, knobUnit (s, 'B'), knobUnit (s, 'D')), mixGain, left, right);
}

void DopplerOrbitEngine::stereoFlyby (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                      double rate, float bpm) noexcept
{
    const float dryL = left, dryR = right;
    const double rateHz = rateOf (s, bpm, 0.025, 2.0);
    advance (rateHz, 1.0, rate);

    const double w = 0.55 + 1.25 * knobUnit (s, 'G');
    const double p1 = orbitPhase;
    double p2 = phaseMath::fraction (orbitPhase + 0.5 * knobUnit (s, 'H'));
    if (s.macro ('I') >= 50.0f)
        p2 = 1.0 - p2; // the second source passes the other way

    const double scale = knobUnit (s, 'B'), ear = knobUnit (s, 'D'), offset = knobUnit (s, 'C');
    auto source = [&] (double p)
    {
        const double x = (2.0 * p - 1.0) * w;
        const double y = offset + 0.8 * std::pow (std::abs (x) / w, 1.4);
        return dopplerGeometry (x, y, scale, ear);
    };
    const auto g1 = source (p1);
    const auto g2 = source (p2);
    const float fade1 = (float)passFade (p1, rateHz);
    const float fade2 = (float)passFade (p2, rateHz);

    // Source 1 carries the left input, source 2 the right one.
    const float read3 = lines[2].readMilliseconds (g1.delayLeftMs);
    const float read4 = lines[3].readMilliseconds (g1.delayRightMs);
    lines[2].write (dryL);
    lines[3].write (dryL);
    const float read5 = lines[4].readMilliseconds (g2.delayLeftMs);
    const float read6 = lines[5].readMilliseconds (g2.delayRightMs);
    lines[4].write (dryR);
    lines[5].write (dryR);

    const float wetL = (read5 * fade2 * g2.gainLeft + read3 * fade1 * g1.gainLeft) * 0.72f;
    const float wetR = (read6 * fade2 * g2.gainRight + read4 * fade1 * g1.gainRight) * 0.72f;
    left = mixLinear (wetL, dryL, mixGain);
    right = mixLinear (wetR, dryR, mixGain);
}

void DopplerOrbitEngine::randomOrbit (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                      double rate, float bpm) noexcept
{
    const double rateHz = rateOf (s, bpm, 0.025, 1.4);
    retargetCountdown -= 1.0;
    if (retargetCountdown <= 0.0)
    {
        xorshiftAdvance (randomSeedX);
        randomTargetX = (float)(2.0 * uniform (randomSeedX) - 1.0);
        xorshiftAdvance (randomSeedY);
        randomTargetY = (float)uniform (randomSeedY);
        xorshiftAdvance (randomSeedX);
        // A new target every 0.65 to 1.4 rate periods.
        retargetCountdown = (0.65 + 0.75 * uniform (randomSeedX)) * rate / rateHz;
    }

    const float tau = std::max ((float)(0.08 + 1.25 * knobUnit (s, 'H')), 0.00001f);
    const double a = std::exp (-1.0 / std::max ((double)tau * rate, 1.0));
    randomX = (float)(randomX + (randomTargetX - randomX) * (1.0 - a));
    randomY = (float)(randomY + (randomTargetY - randomY) * (1.0 - a));

    const double r = 0.3 + 1.25 * knobUnit (s, 'G');
    const double x = std::clamp (0.8 * (knobUnit (s, 'I') - 0.5) + randomX * r, -1.5, 1.5);
    const double y = knobUnit (s, 'C') + randomY * (0.65 * r + 0.25);
    render (left, right, dopplerGeometry (x, y, knobUnit (s, 'B'), knobUnit (s, 'D')), mixGain, left, right);
}

void DopplerOrbitEngine::extremeDoppler (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                         double rate, float bpm) noexcept
{
    const float dryL = left, dryR = right;
    advance (rateOf (s, bpm, 0.02, 3.8), 1.0, rate);

    const double q = 2.0 * orbitPhase - 1.0;
    const double sign = q < 0.0 ? -1.0 : 1.0;
    const double k = 0.5 + 3.5 * knobUnit (s, 'I');
    const double g = knobUnit (s, 'G'), h = knobUnit (s, 'H');
    // A large k makes the source linger near the ears and rush through the centre.
    const double x = (0.8 + 1.5 * g) * std::pow (std::abs (q), 1.0 / k) * sign;
    const double y = knobUnit (s, 'C') + (0.25 + 0.7 * g) * std::abs (q);
    const double scale = std::min ((0.8 + 1.4 * h) * knobUnit (s, 'B'), 1.5);
    const double ear = std::min (1.25 * knobUnit (s, 'D'), 1.5);
    const auto geometry = dopplerGeometry (x, y, scale, ear);

    const double stretch = 1.0 + 2.5 * h;
    const float readL = lines[0].readMilliseconds ((geometry.delayLeftMs - 1.0) * stretch + 1.0);
    const float readR = lines[1].readMilliseconds ((geometry.delayRightMs - 1.0) * stretch + 1.0);
    const float mono = (dryL + dryR) * 0.5f;
    lines[0].write (mono);
    lines[1].write (mono);

    left = mixLinear (std::tanh (1.15f * readL * geometry.gainLeft), dryL, mixGain);
    right = mixLinear (std::tanh (1.15f * readR * geometry.gainRight), dryR, mixGain);
}

//==============================================================================
void DopplerOrbitEffectEngines::prepare (double sampleRate)
{
    orbit.prepare (sampleRate);
}

void DopplerOrbitEffectEngines::reset () noexcept
{
    orbit.reset ();
}

void DopplerOrbitEffectEngines::process (int, float& left, float& right, const EffectSlotSettings& settings,
                                         float mixGain, const EffectProcessContext& context) noexcept
{
    orbit.sampleRate = context.sampleRate;
    const double rate = context.sampleRate;
    const float bpm = context.bpm;
    switch (dopplerTrajectory (settings.macro ('F')))
    {
    case (int)DopplerTrajectory::linearPass:
        orbit.linearPass (left, right, settings, mixGain, rate, bpm);
        break;
    case (int)DopplerTrajectory::circularOrbit:
        orbit.circularOrbit (left, right, settings, mixGain, rate, bpm);
        break;
    case (int)DopplerTrajectory::ellipticalOrbit:
        orbit.ellipticalOrbit (left, right, settings, mixGain, rate, bpm);
        break;
    case (int)DopplerTrajectory::figureEight:
        orbit.figureEight (left, right, settings, mixGain, rate, bpm);
        break;
    case (int)DopplerTrajectory::stereoFlyby:
        orbit.stereoFlyby (left, right, settings, mixGain, rate, bpm);
        break;
    case (int)DopplerTrajectory::randomOrbit:
        orbit.randomOrbit (left, right, settings, mixGain, rate, bpm);
        break;
    case (int)DopplerTrajectory::extremeDoppler:
        orbit.extremeDoppler (left, right, settings, mixGain, rate, bpm);
        break;
    default:
        break; // no other trajectory exists; the sample passes unchanged
    }
}
} // namespace kelvo
