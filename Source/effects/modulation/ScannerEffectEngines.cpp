#include "effects/modulation/ScannerEffectEngines.h"

#include "effects/catalogue/TempoSyncDivisions.h"
#include "effects/core/ModulationEffectMath.h"
#include "effects/primitives/PhaseMath.h"
#include "effects/time/PolynomialSine.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
using phaseMath::pi;
using phaseMath::twoPi;

namespace
{
constexpr int tapCount = 12;

double scanRateHz (const EffectSlotSettings& s, float bpm) noexcept
{
    const double a = knobUnit (s, 'A');
    if (tempoSynced (s))
    {
        const int j = std::clamp ((int)std::lround ((float)a * 10.0f) + 1, 1, tempoSyncDivisionCount - 1);
        return (double)bpm / ((double)tempoSyncDivisionBeats[j] * 60.0);
    }
    return 0.04 * std::pow (137.5, a);
}

template <typename Line>
float tapRead (const Line& line, double position, double centreMs, double spreadMs) noexcept
{
    const double x = phaseMath::fraction (position) * tapCount;
    const double whole = std::floor (x);
    const int k = ((int)whole % tapCount + tapCount) % tapCount;
    const int k2 = (k + 1) % tapCount;
    const double t = x - whole;
    auto tap = [&] (int i)
    {
        const double delay = std::max (centreMs + ((double)i / 11.0 - 0.5) * spreadMs, 0.15);
        return (double)line.readMilliseconds (delay);
    };
    return (float)(tap (k) * polynomialCosineWithinQuarterTurn (t * pi / 2.0) + tap (k2) * polynomialSineWithinQuarterTurn (t * pi / 2.0));
}
} // namespace

float scannerTapRead (const FractionalDelayLine& line, double position, double centreMs, double spreadMs) noexcept
{
    return tapRead (line, position, centreMs, spreadMs);
}

float scannerTapRead (const MirroredDelayLine& line, double position, double centreMs, double spreadMs) noexcept
{
    return tapRead (line, position, centreMs, spreadMs);
}

void ScannerEngine::prepare (double sampleRate)
{
    const int size = std::max (64, 16 + (int)(0.08 * sampleRate));
    lineLeft.prepare (sampleRate, size);
    lineRight.prepare (sampleRate, size);
    reset ();
}

void ScannerEngine::reset () noexcept
{
    scanPhase = 0.0;
    lineLeft.clear ();
    lineRight.clear ();
}

void ScannerEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain, double sampleRate,
                             float bpm) noexcept
{
    const float dryL = left, dryR = right;
    if (s.macro ('A') != rateKnob || s.macro ('E') != syncKnob || bpm != rateTempo)
    {
        rateKnob = s.macro ('A');
        syncKnob = s.macro ('E');
        rateTempo = bpm;
        rateHz = scanRateHz (s, bpm);
    }
    phaseMath::advanceCycles (scanPhase, rateHz / sampleRate);

    const double depth = knobUnit (s, 'B');
    const double centre = 4.0 + 18.0 * knobUnit (s, 'C');
    const double spread = 0.8 + 14.0 * knobUnit (s, 'D');
    const double headOffset = 0.08 + 0.42 * knobUnit (s, 'G');
    const float direct = (float)knobUnit (s, 'H');
    const double stereoOffset = 0.33 * knobUnit (s, 'I');

    constexpr double lastPosition = 0.999999999;
    const double posL = std::clamp (0.5 + 0.5 * depth * polynomialSine (twoPi * scanPhase), 0.0, lastPosition);
    const double posR = std::clamp (
        0.5 + 0.5 * depth * polynomialSine (twoPi * phaseMath::fraction (scanPhase + stereoOffset)), 0.0, lastPosition);

    const float headL1 = scannerTapRead (lineLeft, posL, centre, spread);
    const float headL2 = scannerTapRead (lineLeft, phaseMath::fraction (posL + headOffset), centre, spread);
    const float headR1 = scannerTapRead (lineRight, posR, centre, spread);
    const float headR2 = scannerTapRead (lineRight, phaseMath::fraction (posR + headOffset), centre, spread);

    lineLeft.write (dryL);
    lineRight.write (dryR);

    const float wetL = ((headL1 + headL2) * 0.5f + direct * dryL) / (direct + 1.0f);
    const float wetR = ((headR1 + headR2) * 0.5f + direct * dryR) / (direct + 1.0f);
    left = mixLinear (wetL, dryL, mixGain);
    right = mixLinear (wetR, dryR, mixGain);
}

} // namespace kelvo
