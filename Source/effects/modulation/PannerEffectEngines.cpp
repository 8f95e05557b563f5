/*
 * Auto-pans a stereo sample by an LFO, one sample per call. Each call refreshes the cached rate
 * and shape if their inputs changed, advances the phase, and turns the LFO value into a position
 * and then an angle. The cosine and sine of that angle weight the mono sum for the left and right
 * targets, which pass a one-pole smoother before the mix with the dry input.
 */
#include "effects/modulation/PannerEffectEngines.h"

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

namespace
{
float unitF (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp (s.macro (letter), 0.0f, 100.0f) / 100.0f;
}

// Takes a phase in 0 .. 2 pi and returns -1 .. 1. The triangle starts at its trough: u = 0 gives
// -1, 0.25 gives 0 and 0.5 gives 1.
double lfoValue (int shape, double phase) noexcept
{
    const double u = phase / twoPi;
    switch (shape)
    {
    case 1: // triangle
        return 1.0 - 4.0 * std::abs (u - 0.5);
    case 2: // square; sin is at least 0 up to and including the double nearest pi
        return phase <= pi ? 1.0 : -1.0;
    case 3: // saw up
        return 2.0 * u - 1.0;
    case 4: // saw down
        return 1.0 - 2.0 * u;
    default:
        return polynomialSine (phase);
    }
}
} // namespace

void PannerEngine::prepare (double rate) noexcept
{
    sampleRate = rate;
    phase = 0.0;
    smoothedLeft = smoothedRight = 0.0f;
}

void PannerEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain, double rate,
                            float bpm) noexcept
{
    sampleRate = rate;
    const float dryL = left, dryR = right;

    if (s.macro ('A') != rateKnob || s.macro ('E') != syncKnob || bpm != rateTempo)
    {
        rateKnob = s.macro ('A');
        syncKnob = s.macro ('E');
        rateTempo = bpm;
        const float a = unitF (s, 'A');
        // Free rates run from 0.03 Hz to 8 Hz on an exponential curve: knob A at 50 gives about
        // 0.49 Hz.
        rateHz = s.macro ('E') >= 50.0f ? syncedLfoRateHz (a, bpm) : 0.03 * std::pow (266.6666666666667, (double)a);
    }
    const double step = rateHz * twoPi / rate;
    // A sample rate of 0 gives an infinite or NaN step, and the phase then stays where it was.
    if (std::isfinite (step))
    {
        const double p = phase + step;
        phase = p - std::floor (p / twoPi) * twoPi;
        // Rounding can leave the wrapped phase at 2 pi itself; the negated test catches NaN too.
        if (!(phase >= 0.0 && phase < twoPi))
            phase = 0.0;
    }

    if (s.macro ('D') != shapeKnob)
    {
        shapeKnob = s.macro ('D');
        shape = std::clamp ((int)std::lround (std::clamp (s.macro ('D'), 0.0f, 100.0f) * 0.01f * 4.0f), 0, 4);
    }
    // The phase lies in 0 .. 2 pi.
    const float lfo = (float)lfoValue (shape, phase);

    const float b = unitF (s, 'B'), g = unitF (s, 'G'), h = unitF (s, 'H'), i = unitF (s, 'I');
    // H at 100 shifts the centre by 0.7, so a full swing is clamped to -0.3 .. 1.
    const float position = std::clamp (b * lfo * g + (h - 0.5f) * 1.4f, -1.0f, 1.0f);
    const double theta = ((double)position + 1.0) * pi / 4.0; // 0 full left, pi / 4 centre, pi / 2 full right

    const float k = 0.35f * i; // crossfeed
    const float mono = (dryL + dryR) * 0.5f;
    const float panned = mono * (1.0f - k);
    const float targetL = (float)(polynomialCosineWithinQuarterTurn (theta) * std::sqrt (2.0)) * panned + k * dryL;
    const float targetR = (float)(polynomialSineWithinQuarterTurn (theta) * std::sqrt (2.0)) * panned + k * dryR;

    if (rate != smoothingRate)
    {
        smoothingRate = rate;
        smoothing = 1.0f - std::exp (-1.0f / std::max (0.001f * (float)rate, 1.0f)); // 1 ms
    }
    const float a1 = smoothing;
    smoothedLeft += (targetL - smoothedLeft) * a1;
    smoothedRight += (targetR - smoothedRight) * a1;

    left = mixLinear (smoothedLeft, dryL, mixGain);
    right = mixLinear (smoothedRight, dryR, mixGain);
}

} // namespace kelvo
