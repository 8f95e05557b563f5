/*
 * Runs each channel through a chain of all-passes whose corner frequency an LFO sweeps. The
 * tangent and sine behind the coefficients are computed once per control step, and the samples
 * between follow a straight line. The chains then filter the input plus fed-back output of the
 * previous sample, and the result is blended with the dry signal. LFO, ramp and chain states
 * persist between calls until reset.
 */
#include "effects/modulation/PhaserEffectEngines.h"
#include "effects/primitives/QuadratureOscillator.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;

double knob (const EffectSlotSettings& settings, char letter) noexcept
{
    return (double)std::clamp (settings.macro (letter), 0.0f, 100.0f);
}
} // namespace

int phaserStageCount (float knobD) noexcept
{
    // Knob D at 40 gives 1.2, which rounds to 1 and so to 6 stages.
    const float choice = std::nearbyint (std::clamp (knobD, 0.0f, 100.0f) * 0.01f * 3.0f);
    const int j = std::clamp ((int)choice, 0, 3);
    return 4 + 2 * j;
}

double phaserAllpassChain (double input, double coefficient, double feedback, int stageCount,
                           std::array<double, PhaserEngine::maxStages>& stages, double& lastOut) noexcept
{
    double x = input + feedback * lastOut;
    for (int i = 0; i < stageCount; ++i)
    {
        // One state per stage realises (c + z^-1) / (1 + c z^-1), whose gain is 1 at every
        // frequency while c is constant. The state update needs the new y, so the order matters.
        const double y = coefficient * x + stages[(size_t)i];
        stages[(size_t)i] = x - coefficient * y;
        x = y;
    }
    lastOut = x;
    return x;
}

// Starting over from the defaults also puts the cached knobs back to -1, so the next process call
// recomputes the sweep.
void PhaserEngine::reset () noexcept
{
    *this = PhaserEngine{};
}

void PhaserEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                            double sampleRate) noexcept
{
    const float a = settings.macro ('A'), b = settings.macro ('B'), e = settings.macro ('E'), f = settings.macro ('F');
    if (a != cachedA || b != cachedB || e != cachedE || f != cachedF || sampleRate != cachedRate)
    {
        cachedA = a, cachedB = b, cachedE = e, cachedF = f, cachedRate = sampleRate;
        // Knob A spans 0.05 Hz to 5 Hz; 50 gives 0.5 Hz.
        const double rate = 0.05 * std::pow (100.0, knob (settings, 'A') / 100.0);
        phaseIncrement = rate * twoPi / sampleRate;

        const double topFrequency = 0.45 * sampleRate;
        double centre = 100.0 * std::pow (30.0, knob (settings, 'E') / 100.0);
        // The upper limit is tested first and wins at very low sample rates, where it falls below
        // 30 Hz and std::clamp would have crossed limits.
        centre = centre > topFrequency - 30.0 ? topFrequency - 30.0 : std::max (centre, 30.0);

        // With B at 100 and a centre of 1000 Hz the sweep runs from 100 Hz to 1900 Hz.
        const double span = (knob (settings, 'B') / 100.0) * 0.9 * centre;
        sweepLow = std::max (centre - span, 20.0);
        const double hi = std::min (centre + span, topFrequency);
        sweepWidth = hi - sweepLow;
        stereoOffset = pi * knob (settings, 'F') / 100.0;
        controlStep = 0;
    }

    lfoPhase += phaseIncrement;
    if (lfoPhase > twoPi)
        lfoPhase -= twoPi;

    if (controlStep == 0)
    {
        auto coefficient = [this, sampleRate] (double phase)
        {
            const double frequency = sweepLow + (std::sin (phase) * 0.5 + 0.5) * sweepWidth;
            // The corner is where a stage turns the phase by 90 degrees. At a quarter of the
            // sample rate k is 1 and the coefficient 0; lower frequencies move it towards -1.
            const double k = std::tan (pi * frequency / sampleRate);
            return (k - 1.0) / (k + 1.0);
        };
        // The phase one control step ahead fixes the slope. It may pass 2 pi, which the sine takes
        // without wrapping.
        const double endPhase = lfoPhase + phaseIncrement * (double)effectControlStep;
        coefficientLeft = coefficient (lfoPhase);
        coefficientRight = coefficient (lfoPhase + stereoOffset);
        slopeLeft = (coefficient (endPhase) - coefficientLeft) * (1.0 / (double)effectControlStep);
        slopeRight = (coefficient (endPhase + stereoOffset) - coefficientRight) * (1.0 / (double)effectControlStep);
    }
    else
    {
        coefficientLeft += slopeLeft;
        coefficientRight += slopeRight;
    }
    if (++controlStep >= effectControlStep)
        controlStep = 0;

    // The cap of 0.95 keeps the loop gain below 1, as the all-passes themselves add no gain.
    const double feedback = (knob (settings, 'C') / 100.0) * 0.95;
    const int stages = phaserStageCount (settings.macro ('D'));

    const float wetL =
        (float)phaserAllpassChain ((double)left, coefficientLeft, feedback, stages, stagesLeft, lastOutLeft);
    const float wetR =
        (float)phaserAllpassChain ((double)right, coefficientRight, feedback, stages, stagesRight, lastOutRight);

    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    left = wetL * m + (1.0f - m) * left;
    right = wetR * m + (1.0f - m) * right;
}

//==============================================================================
void PhaserEffectEngines::prepare (double sampleRate)
{
    preparedRate = sampleRate;
    phaser.reset ();
}

void PhaserEffectEngines::reset () noexcept
{
    phaser.reset ();
}

void PhaserEffectEngines::process (int, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                   const EffectProcessContext& context) noexcept
{
    // The rate comes from the context, not from preparedRate; a change of it starts a new control
    // step.
    phaser.process (left, right, settings, mixGain, context.sampleRate);
}
} // namespace kelvo
