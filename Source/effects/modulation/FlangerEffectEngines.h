#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/core/EngineFamily.h"
#include "effects/time/MirroredRing.h"
#include "effects/time/PolynomialSine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvo
{
// Short modulated delay with damped, signed feedback.
struct FlangerEngine
{
    MirroredRing bufferLeft;
    MirroredRing bufferRight;
    int writeIndex = 0;
    double lfoPhase = 0.0;
    // The glide factor and LFO rate for the rate and smoothed knob A they were computed for.
    double cachedSampleRate = 0.0;
    float glideFactor = 0.0f;
    float cachedRateKnob = -1.0f;
    double cachedLfoRate = 0.0;
    float smoothedA = 50.0f, smoothedB = 50.0f, smoothedC = 50.0f, smoothedD = 50.0f, smoothedE = 50.0f;
    float smoothedG = 0.0f;
    double dampLeft = 0.0;
    double dampRight = 0.0;
    bool initialised = false;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  double sampleRate) noexcept;

    // Catmull-Rom read `ms` behind `writeIndex`, made before the current
    // sample is written; limited to the buffer's size - 3 samples.
    static double readDelay (const std::vector<float>& buffer, int writeIndex, double ms, double sampleRate) noexcept;

    // The same read from a mirrored ring, without wrapping the indices.
    static double readRing (const MirroredRing& ring, int writeIndex, double ms, double sampleRate) noexcept
    {
        const double d = std::min (ms * 0.001 * sampleRate, (double)(ring.size - 3));
        const int i = (int)d;
        const double t = d - (double)i;
        const float* q = ring.at (writeIndex - i - 2);
        const double p0 = q[3], p1 = q[2], p2 = q[1], p3 = q[0];
        return p1 + 0.5 * t * (p2 - p0) + t * t * (p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3) +
               t * t * t * (1.5 * p1 - 0.5 * p0 - 1.5 * p2 + 0.5 * p3);
    }
};

// The LFO of the flanger and chorus: a knob at 50 or more (compared raw)
// selects the triangle (+1 at phase 0, -1 at pi), otherwise a sine.
double modulationLfoValue (float rawShapeKnob, double phase) noexcept;

// The same LFO for a phase of at least 0, without library calls.
inline double modulationLfoValueOfPositivePhase (float rawShapeKnob, double phase) noexcept
{
    if (rawShapeKnob >= 50.0f)
    {
        const double cycles = phase / 6.283185307179586;
        return std::abs (cycles - (double)(long long)cycles - 0.5) * 4.0 - 1.0;
    }
    return polynomialSine (phase);
}

// Flanger: one engine for every device.
using FlangerEffectEngines = EngineFamily<FlangerEngine>;
} // namespace kelvo
