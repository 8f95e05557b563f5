/*
 * Delays each channel by a short time swept by an LFO, feeds a damped copy of the delayed signal
 * back into the delay and mixes the undamped copy with the input. For each sample, process glides
 * the knob values, moves the LFO on, reads both rings, then writes them at the shared writeIndex
 * and steps it. prepare must run first to size the rings; while they are empty, process leaves the
 * audio as it was.
 */
#include "effects/modulation/FlangerEffectEngines.h"

#include "effects/core/ModulationEffectMath.h"
#include "effects/primitives/PhaseMath.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
using phaseMath::pi;
using phaseMath::twoPi;

double FlangerEngine::readDelay (const std::vector<float>& buffer, int writeIndex, double ms,
                                 double sampleRate) noexcept
{
    const int size = (int)buffer.size ();
    // Splits the delay into whole samples and a fraction: 1 ms at 44100 Hz is 44.1 samples, so the
    // result lies a tenth of the way from p1, 44 samples back, to p2, 45 back. The cap of size - 3
    // keeps p3 from running past the oldest sample.
    const double d = std::min (ms * 0.001 * sampleRate, (double)(size - 3));
    const int i = (int)d;
    const double t = d - (double)i;
    const int n = writeIndex - i;
    auto at = [&buffer, size] (int index)
    {
        while (index < 0)
            index += size;
        while (index >= size)
            index -= size;
        return (double)buffer[(size_t)index];
    };
    const double p0 = at (n + 1), p1 = at (n), p2 = at (n - 1), p3 = at (n - 2);
    return p1 + 0.5 * t * (p2 - p0) + t * t * (p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3) +
           t * t * t * (1.5 * p1 - 0.5 * p0 - 1.5 * p2 + 0.5 * p3);
}

double modulationLfoValue (float rawShapeKnob, double phase) noexcept
{
    if (rawShapeKnob >= 50.0f)
    {
        const double cycles = phase / twoPi;
        return std::abs (cycles - std::floor (cycles) - 0.5) * 4.0 - 1.0;
    }
    return std::sin (phase);
}

void FlangerEngine::prepare (double sampleRate)
{
    // 50 ms of ring, 2205 samples at 44100 Hz, well over the 18 ms the knobs can ask for: 10 ms of
    // base plus 8 ms of depth.
    const auto size = (size_t)std::max (1, (int)(0.05 * sampleRate));
    bufferLeft.prepare ((int)size);
    bufferRight.prepare ((int)size);
    writeIndex = 0;
    lfoPhase = 0.0;
    smoothedA = smoothedB = smoothedC = smoothedD = smoothedE = 50.0f;
    smoothedG = 0.0f;
    dampLeft = dampRight = 0.0;
    // Makes the next process call start from the knobs as they stand rather than glide from the
    // values above.
    initialised = false;
}

void FlangerEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                             double sampleRate) noexcept
{
    if (bufferLeft.empty ())
        return;

    if (!initialised)
    {
        smoothedA = settings.macro ('A');
        smoothedB = settings.macro ('B');
        smoothedC = settings.macro ('C');
        smoothedD = settings.macro ('D');
        smoothedE = settings.macro ('E');
        smoothedG = settings.macro ('G');
        initialised = true;
    }

    // 30 ms glide so knob moves do not zipper the delay time.
    if (sampleRate != cachedSampleRate)
    {
        cachedSampleRate = sampleRate;
        glideFactor = 1.0f - std::exp (-1.0f / (0.03f * (float)sampleRate));
    }
    const float k = glideFactor;
    smoothedA += (settings.macro ('A') - smoothedA) * k;
    smoothedB += (settings.macro ('B') - smoothedB) * k;
    smoothedC += (settings.macro ('C') - smoothedC) * k;
    smoothedD += (settings.macro ('D') - smoothedD) * k;
    smoothedE += (settings.macro ('E') - smoothedE) * k;
    smoothedG += (settings.macro ('G') - smoothedG) * k;

    if (smoothedA != cachedRateKnob)
    {
        cachedRateKnob = smoothedA;
        // Exponential, so equal knob moves multiply the rate equally: 0.03 Hz at 0, about 0.49 Hz
        // at 50 and 8 Hz at 100.
        cachedLfoRate = 0.03 * std::pow (266.67, clampPercent (smoothedA) / 100.0);
    }
    const double rate = cachedLfoRate;
    lfoPhase += rate * twoPi / sampleRate;
    if (lfoPhase > twoPi)
        lfoPhase -= twoPi;

    const double base = (clampPercent (smoothedD) / 100.0) * 9.9 + 0.1;
    const double depth = (clampPercent (smoothedB) / 100.0) * 8.0;
    // Zero feedback at C = 50; below it the fed-back signal is inverted.
    const float feedback = (std::clamp (smoothedC, 0.0f, 100.0f) - 50.0f) * 0.019f;
    // E puts the right LFO up to half a turn ahead; at 100 the two channels sweep in opposite
    // directions.
    const double rightPhase = lfoPhase + (clampPercent (smoothedE) / 100.0) * pi;

    const float shape = settings.macro ('F');
    // Both phases are at least 0.
    const double lfoL = modulationLfoValueOfPositivePhase (shape, lfoPhase);
    const double lfoR = modulationLfoValueOfPositivePhase (shape, rightPhase);

    const double delayL = (lfoL * 0.5 + 0.5) * depth + base;
    const double delayR = (lfoR * 0.5 + 0.5) * depth + base;
    const double wetL = readRing (bufferLeft, writeIndex, delayL, sampleRate);
    const double wetR = readRing (bufferRight, writeIndex, delayR, sampleRate);

    // 1 at G = 0, which leaves the feedback undamped, down to 0.1 at G = 100. The filter sits only
    // in the feedback path; the output takes wetL and wetR before it.
    const double a = 1.0 - (clampPercent (smoothedG) / 100.0) * 0.9;
    dampLeft += (wetL - dampLeft) * a;
    dampRight += (wetR - dampRight) * a;

    const float dryL = left, dryR = right;
    // The feedback gain runs from -0.95 at C = 0 to 0.95 at C = 100, short of the 1 at which the
    // loop would sustain itself.
    bufferLeft.store (writeIndex, (float)dampLeft * feedback + dryL);
    bufferRight.store (writeIndex, (float)dampRight * feedback + dryR);
    if (++writeIndex >= bufferLeft.size)
        writeIndex = 0;

    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    left = (float)wetL * m + (1.0f - m) * dryL;
    right = (float)wetR * m + (1.0f - m) * dryR;
}

} // namespace kelvo
