#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/filter/ColouredEqEngines.h"
#include "effects/filter/GraphicEqEngine.h"
#include "effects/filter/LinearPhaseEqEngine.h"
#include "effects/filter/MinimumPhaseEqEngine.h"

namespace kelvo
{
// EQ family (the Parametric EQ and the other EQ types): one state block for the eight engines of the family,
// chosen by the family-wide engine index. Switching engine never resets the others.
struct EqEffectEngines
{
    static constexpr int engineCount = 8;

    int engineIndex = 0;
    MinimumPhaseEqEngine minimumPhase;
    LinearPhaseEqEngine linearPhase;
    GraphicEqEngine graphic;
    DynamicParametricEqEngine dynamicParametric;
    PassiveProgramEqEngine passiveProgram;
    BaxandallEqEngine baxandall;
    TiltEqEngine tilt;
    InteractiveToneStackEngine toneStack;

    // The rate of the last prepare, to which reset() returns.
    double preparedRate = 44100.0;

    void prepare (double sampleRate);
    void reset () noexcept;
    // `engine` is the family engine index 0..7; any other index leaves the sample alone.
    // The engines use the rate they were prepared with.
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
