/*
 * Scales each channel by a gain that follows an LFO, anywhere between a common tremolo and an
 * opposed left-right pan. Knobs A, B and C are smoothed per sample into rate, depth and width,
 * while knob D picks the shape. The shape's value yields a mono gain and a pan angle; width blends
 * the two, and the result is smoothed once more before it reaches the audio.
 */
#include "effects/modulation/TremoloEffectEngines.h"

#include "effects/catalogue/TempoSyncDivisions.h"
#include "effects/time/PolynomialSine.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;

double fractionalPart (double x) noexcept
{
    return x - std::floor (x);
}

// tremoloShapeValue for a phase in 0 .. 2 pi, without library calls.
double shapeValueWithinOneTurn (int shape, double phase) noexcept
{
    switch (shape)
    {
    case 1:
    {
        // asin (sin x) folds x into -pi/2 .. pi/2.
        const double folded = phase <= 0.5 * pi ? phase : phase <= 1.5 * pi ? pi - phase : phase - twoPi;
        // Scales the quarter turn to 1: a phase of 3 pi / 4 folds to pi / 4 and gives 0.5.
        return folded * 2.0 / pi;
    }
    case 2:
        // sin is at least 0 up to and including the double nearest pi.
        return phase <= pi ? 1.0 : -1.0;
    case 3:
    case 4:
        return tremoloShapeValue (shape, phase);
    default:
        return polynomialSine (phase);
    }
}
} // namespace

double tremoloShapeValue (int shape, double phase) noexcept
{
    switch (shape)
    {
    case 1:
        return std::asin (std::sin (phase)) * 2.0 / pi;
    case 2:
        return std::sin (phase) >= 0.0 ? 1.0 : -1.0;
    case 3:
        return 2.0 * fractionalPart (phase / twoPi) - 1.0;
    case 4:
        return 1.0 - 2.0 * fractionalPart (phase / twoPi);
    default:
        return std::sin (phase);
    }
}

// The rate is not needed here: clearing the cached rate to 0 makes the next process compute its
// factors from the rate it is given.
void TremoloEngine::prepare (double) noexcept
{
    *this = TremoloEngine{};
}

void TremoloEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                             double sampleRate, float bpm) noexcept
{
    if (sampleRate != cachedSampleRate)
    {
        cachedSampleRate = sampleRate;
        const float rate32 = (float)sampleRate;
        // Time constants of 20 ms for the knobs, 15 ms for a shape change and 1 ms for the gains.
        knobSmoothing = 1.0f - std::exp (-1.0f / (0.02f * rate32));
        shapeFadeStep = 1.0f - std::exp (-1.0f / (0.015f * rate32));
        gainSmoothing = 1.0f - std::exp (-1.0f / (0.001f * rate32));
    }
    const float k = knobSmoothing;
    smoothedA += (settings.macro ('A') - smoothedA) * k;
    smoothedB += (settings.macro ('B') - smoothedB) * k;
    smoothedC += (settings.macro ('C') - smoothedC) * k;

    const float a = std::clamp (smoothedA, 0.0f, 100.0f);
    const bool tempoMode = settings.macro ('E') >= 50.0f;
    // The tempo counts only in tempo mode, so tempo changes in free mode cost no recomputation.
    if (a != cachedRateKnob || tempoMode != cachedTempoMode || (tempoMode && bpm != cachedBpm))
    {
        cachedRateKnob = a;
        cachedTempoMode = tempoMode;
        cachedBpm = bpm;
        if (tempoMode)
        {
            // Knob A at 0, 50 and 100 picks divisions 1, 6 and 11.
            const int division = std::clamp ((int)std::lround (a * 0.01f * 10.0f) + 1, 1, 11);
            const double beats = (double)tempoSyncDivisionBeats[division];
            cachedLfoRate = (double)bpm / (beats * 60.0);
        }
        else
        {
            // Exponential from 0.05 Hz to 15 Hz; the middle of the knob gives about 0.87 Hz.
            cachedLfoRate = 0.05 * std::pow (300.0, (double)a / 100.0);
        }
    }
    const double rate = cachedLfoRate;

    lfoPhase += rate * twoPi / sampleRate;
    // One subtraction is enough while a step stays within one turn. shapeValueWithinOneTurn relies
    // on the range this keeps.
    if (lfoPhase > twoPi)
        lfoPhase -= twoPi;

    const int wanted =
        std::clamp ((int)std::nearbyint (std::clamp (settings.macro ('D'), 0.0f, 100.0f) * 0.01f * 4.0f), 0, 4);
    if (wanted != shape)
    {
        previousShape = shape;
        shape = wanted;
        shapeFade = 1.0f;
    }

    // A changed shape crossfades in over about 15 ms instead of clicking.
    shapeFade -= shapeFadeStep * shapeFade;
    // The phase lies in 0 .. 2 pi.
    double v = shapeValueWithinOneTurn (shape, lfoPhase);
    // The fade decays exponentially without ending by itself, so below 0.001, after about 0.1 s,
    // the old shape is no longer computed.
    if (shapeFade > 0.001f)
        v = shapeValueWithinOneTurn (previousShape, lfoPhase) * (double)shapeFade + (1.0 - (double)shapeFade) * v;

    const double depth = (double)std::clamp (smoothedB, 0.0f, 100.0f) / 100.0;
    const double width = (double)std::clamp (smoothedC, 0.0f, 100.0f) / 100.0;
    // Swings between 1 - depth and 1: at depth 0.5, v = -1 gives 0.5 and v = 1 gives 1, before the
    // width scales it down.
    const double mono = (depth / 2.0 * v + 1.0 - depth / 2.0) * (1.0 - width);
    // Maps -1 .. 1 onto 0 .. pi / 2, the range the quarter-turn polynomials take. At v = 0 the
    // angle is pi / 4, where root2 brings both pan gains to 1.
    const double angle = (std::clamp (depth * v, -1.0, 1.0) + 1.0) * pi / 4.0;

    const float g = gainSmoothing;
    const double root2 = std::sqrt (2.0);
    // The 1 ms glide rounds off the jumps of the square and saw shapes, which would otherwise
    // click.
    gainLeft += ((float)(root2 * width * polynomialCosineWithinQuarterTurn (angle) + mono) - gainLeft) * g;
    gainRight += ((float)(root2 * width * polynomialSineWithinQuarterTurn (angle) + mono) - gainRight) * g;

    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    const float dryL = left, dryR = right;
    left = dryL * gainLeft * m + (1.0f - m) * dryL;
    right = dryR * gainRight * m + (1.0f - m) * dryR;
}

} // namespace kelvo
