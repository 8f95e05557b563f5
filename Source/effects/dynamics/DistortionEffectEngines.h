#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
#include "effects/dynamics/SettledKnobs.h"

namespace kelvo
{

// One nonlinear stage run at four times the sample rate: linear interpolation up,
// two cascaded one-pole low-passes at 0.45 of the base rate, every fourth value kept.
struct DistortionShaperState
{
    double sampleRate = 44100.0;
    float previousLeft = 0.0f, previousRight = 0.0f;
    float stage1Left = 0.0f, stage2Left = 0.0f, stage1Right = 0.0f, stage2Right = 0.0f;

    void prepare (double newSampleRate);
};

struct TubeDistortionShaperParameters
{
    float driveGain, bias, evenAmount, k, sagGain, character;
};

struct FuzzShaperParameters
{
    float driveGain, bias, character, texture;
};

struct RectifierShaperParameters
{
    float driveGain, bias;
    int mode;
    float amount, asymmetry;
};

struct WavefolderShaperParameters
{
    float driveGain, bias, symmetry, depth, softness;
};

void tubeDistortionShaper (DistortionShaperState& state, float left, float right,
                           const TubeDistortionShaperParameters& p, float& outLeft, float& outRight);
void fuzzShaper (DistortionShaperState& state, float left, float right, const FuzzShaperParameters& p, float& outLeft,
                 float& outRight);
void rectifierShaper (DistortionShaperState& state, float left, float right, const RectifierShaperParameters& p,
                      float& outLeft, float& outRight);
void wavefolderShaper (DistortionShaperState& state, float left, float right, const WavefolderShaperParameters& p,
                       float& outLeft, float& outRight);

// The shapes' constants: what does not change with the input, worked out once from
// the parameters above.
struct TubeShape
{
    float driveGain, sagGain, k, b, k2, bowed, offset1, offset2, heavy, light;
};

struct FuzzShape
{
    float driveGain, bias, character, k, c3, steepness, offset;
};

struct RectifierShape
{
    float driveGain, bias, amount, straight, steep;
    int mode;
};

struct WavefolderShape
{
    float driveGain, bias, symmetry, depth, softness, offset;
};

struct ModernShape
{
    float driveGain, bias, restOffset;
    int curve;
};

// What the four shaped devices do after their stage: DC blocker, compensation, tone
// and trim.
struct DistortionPostStage
{
    float dcStep, toneStep, compensation, trim;
};

// Curve 1 hard clip, 2 diode (softer negative half), anything else tanh.
float modernWaveshape (float x, int curve);

// Curve of the Modern Waveshaper from knob E (percent): ties to even, 0..2.
int modernWaveshaperCurve (float knobE);

// Rectifier mode from knob E (percent): halves away from zero, 0..2.
int rectifierMode (float knobE);

// Linear gain of -(driveDb - 6) x factor x c dB, with c knob C as a fraction 0..1:
// 6 dB of drive is neutral, more drive is turned down, less turned up.
float distortionOutputCompensation (float driveDb, float knobC, float factor);

struct ModernWaveshaperEngine
{
    float toneLeft = 0.0f, toneRight = 0.0f;
    float stage1Left = 0.0f, stage2Left = 0.0f, stage1Right = 0.0f, stage2Right = 0.0f;
    float previousLeft = 0.0f, previousRight = 0.0f;
    // Worked out from the knobs and the rate when they change.
    SettledKnobs settled;
    ModernShape shape{};
    float c4 = 0.0f, compensation = 1.0f, toneStep = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct TubeDistortionEngine
{
    DistortionShaperState shaper;
    float toneLeft = 0.0f, toneRight = 0.0f, dcLeft = 0.0f, dcRight = 0.0f;
    float sagEnvelope = 0.0f;
    SettledKnobs settled;
    TubeShape shape{};
    DistortionPostStage post{};
    float sag = 0.0f, attackStep = 0.0f, releaseStep = 0.0f, c4 = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct FuzzEngine
{
    DistortionShaperState shaper;
    float toneLeft = 0.0f, toneRight = 0.0f, dcLeft = 0.0f, dcRight = 0.0f;
    float gateEnvelope = 0.0f;
    float gateGain = 1.0f;
    SettledKnobs settled;
    FuzzShape shape{};
    DistortionPostStage post{};
    float gate = 0.0f, envelopeAttackStep = 0.0f, envelopeReleaseStep = 0.0f;
    float gainAttackStep = 0.0f, gainReleaseStep = 0.0f, c4 = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct RectifierEngine
{
    DistortionShaperState shaper;
    float toneLeft = 0.0f, toneRight = 0.0f, dcLeft = 0.0f, dcRight = 0.0f;
    SettledKnobs settled;
    RectifierShape shape{};
    DistortionPostStage post{};
    float c4 = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct WavefolderEngine
{
    DistortionShaperState shaper;
    float toneLeft = 0.0f, toneRight = 0.0f, dcLeft = 0.0f, dcRight = 0.0f;
    SettledKnobs settled;
    WavefolderShape shape{};
    DistortionPostStage post{};
    float c4 = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// The Distortion: one engine per device.
using DistortionEffectEngines =
    EngineFamily<ModernWaveshaperEngine, TubeDistortionEngine, FuzzEngine, RectifierEngine, WavefolderEngine>;

} // namespace kelvo
