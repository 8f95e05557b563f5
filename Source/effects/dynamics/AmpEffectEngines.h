/*
 * Declares four stereo amp engines and a tube shaping function, and gathers the engines into one
 * EngineFamily type. An engine works on one frame at a time, in place through left and right, and
 * carries its signal memory from call to call in its own fields. Beside that memory sits a
 * SettledKnobs, so that values derived from the knobs and the rate can be kept between frames
 * instead of being worked out per sample. The rate goes to prepare and again to every process
 * call.
 */
#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
#include "effects/dynamics/SettledKnobs.h"
#include "effects/primitives/SaturationShaperState.h"

namespace kelvo
{

struct TubePreampShaperParameters
{
    // No member has a default, so a caller has to set all five before passing the struct on.
    float driveGain, bias, tubeDrive, stageBlend, sagGain;
};

// left and right come in by value, so the outputs may name the same variables the inputs were read
// from.
void tubePreampShaper (SaturationShaperState& state, float left, float right, const TubePreampShaperParameters& p,
                       float& outLeft, float& outRight);

struct CleanPreampEngine
{
    float toneLeft = 0.0f, toneRight = 0.0f, lowCutLeft = 0.0f, lowCutRight = 0.0f;
    float presenceLeft = 0.0f, presenceRight = 0.0f;
    // Worked out from the knobs and the rate when they change.
    SettledKnobs settled;
    float driveGain = 1.0f, headroom = 1.0f, link = 0.0f, presence = 0.0f, lowCutStep = 0.0f, toneStep = 0.0f;
    float presenceStep = 0.0f, gain = 1.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct TubePreampEngine
{
    SaturationShaperState shaper;
    // One sagEnvelope stands beside pairs of tone and dc values, so both channels share it.
    float toneLeft = 0.0f, toneRight = 0.0f, dcLeft = 0.0f, dcRight = 0.0f, sagEnvelope = 0.0f;
    SettledKnobs settled;
    float driveGain = 1.0f, bias = 0.0f, k1 = 1.0f, k2 = 1.0f, bowed = 0.0f, offset1 = 0.0f, offset2 = 0.0f;
    float stageBlend = 0.0f, sag = 0.0f, attackStep = 0.0f, releaseStep = 0.0f, dcStep = 0.0f, toneStep = 0.0f;
    float gain = 1.0f, c2 = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct SolidStatePreampEngine
{
    float toneLeft = 0.0f, toneRight = 0.0f, lowCutLeft = 0.0f, lowCutRight = 0.0f;
    float slewLeft = 0.0f, slewRight = 0.0f;
    SettledKnobs settled;
    float driveGain = 1.0f, headroom = 1.0f, edge = 0.0f, maxStep = 0.5f, lowCutStep = 0.0f, toneStep = 0.0f;
    float gain = 1.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct OverdriveAmpEngine
{
    SaturationShaperState shaper;
    float toneLeft = 0.0f, toneRight = 0.0f, presenceLeft = 0.0f, presenceRight = 0.0f, sagEnvelope = 0.0f;
    SettledKnobs settled;
    float driveGain = 1.0f, k1 = 1.0f, k2 = 1.0f, sag = 0.0f, presence = 0.0f, attackStep = 0.0f;
    float releaseStep = 0.0f, toneStep = 0.0f, presenceStep = 0.0f, gain = 1.0f, c2 = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// The Amp / Preamp: one engine per device.
using AmpEffectEngines = EngineFamily<CleanPreampEngine, TubePreampEngine, SolidStatePreampEngine, OverdriveAmpEngine>;

} // namespace kelvo
