#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/primitives/SaturationShaperState.h"

namespace kelvo
{

struct TubePreampShaperParameters
{
    float driveGain, bias, tubeDrive, stageBlend, sagGain;
};

void tubePreampShaper (SaturationShaperState& state, float left, float right, const TubePreampShaperParameters& p,
                       float& outLeft, float& outRight);

struct CleanPreampEngine
{
    float toneLeft = 0.0f, toneRight = 0.0f, lowCutLeft = 0.0f, lowCutRight = 0.0f;
    float presenceLeft = 0.0f, presenceRight = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct TubePreampEngine
{
    SaturationShaperState shaper;
    float toneLeft = 0.0f, toneRight = 0.0f, dcLeft = 0.0f, dcRight = 0.0f, sagEnvelope = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct SolidStatePreampEngine
{
    float toneLeft = 0.0f, toneRight = 0.0f, lowCutLeft = 0.0f, lowCutRight = 0.0f;
    float slewLeft = 0.0f, slewRight = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct OverdriveAmpEngine
{
    SaturationShaperState shaper;
    float toneLeft = 0.0f, toneRight = 0.0f, presenceLeft = 0.0f, presenceRight = 0.0f, sagEnvelope = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// The Amp / Preamp: the last device and the four engines side by side.
struct AmpEffectEngines
{
    static constexpr int numDevices = 4;

    int device = 0;
    CleanPreampEngine clean;
    TubePreampEngine tube;
    SolidStatePreampEngine solidState;
    OverdriveAmpEngine overdrive;

    // The rate of the last prepare, to which reset() returns.
    double preparedRate = 44100.0;

    void prepare (double sampleRate);
    void reset () noexcept;
    // `engine` is the device the slot limited to 0..numDevices - 1.
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};

} // namespace kelvo
