#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/core/EngineFamily.h"

#include <vector>

namespace kelvo
{
// Short modulated delay with damped, signed feedback.
struct FlangerEngine
{
    std::vector<float> bufferLeft;
    std::vector<float> bufferRight;
    int writeIndex = 0;
    double lfoPhase = 0.0;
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
};

// The LFO of the flanger and chorus: a knob at 50 or more (compared raw)
// selects the triangle (+1 at phase 0, -1 at pi), otherwise a sine.
double modulationLfoValue (float rawShapeKnob, double phase) noexcept;

// Flanger: one engine for every device.
using FlangerEffectEngines = EngineFamily<FlangerEngine>;
} // namespace kelvo
