#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
#include "effects/dynamics/SettledKnobs.h"

#include <limits>

namespace kelvo
{

// Cutoff of knob "Cutoff" in percent: 20 Hz at 0 to 20 kHz at 100, logarithmic, at most
// 0.49 x sample rate.
double filterCutoffHz (float percent, double sampleRate);

// The cutoff in percent moved by the envelope: knob F at 50 leaves it alone, 0 and 100
// move it by up to 100 percentage points down or up.
float envelopeModulatedCutoff (float smoothedCutoff, float envelope, float knobF);

// Envelope follower of the multimode devices (attack G, release H, sensitivity I). The
// stored envelope is not limited; the returned value is limited to 0..1.
float followFilterEnvelope (float& envelope, float left, float right, const EffectSlotSettings& settings,
                            double sampleRate);

// Drive shaper: returns x itself at a drive of 0, else a tanh blended in by the drive.
float filterDriveShaper (float x, float drivePercent);

// Low-pass at position 0, band-pass at 1, high-pass at 2, blended linearly in between.
double blendFilterResponse (double low, double band, double high, double position);

struct FilterResponse
{
    double low, band, high;
};

// Memories of one trapezoidal state-variable stage.
struct StateVariableMemories
{
    double p = 0.0, q = 0.0;
};

// One trapezoidal state-variable step with g = tan(pi f / sr) and damping k.
FilterResponse stateVariableStep (StateVariableMemories& m, double x, double g, double k);

// One band-pass step of the wah devices: Q 0.7..8 from the resonance, cutoff limited to
// 20 Hz .. max(0.45 x sample rate, 40 Hz).
FilterResponse wahBandPass (StateVariableMemories& m, double x, double cutoffHz, float resonancePercent,
                            double sampleRate);

// The pedal voicing of the wah devices: a touch of low-pass under the band-pass, more
// band with the character, soft-limited so tanh(1.08) is full scale.
float wahVoicing (double low, double band, float resonancePercent, float characterPercent);

// Centre of the Wah: 420 to 1800 Hz at range 0, 280 to 3200 Hz at range 100, logarithmic
// in the position.
double wahCutoffHz (float rangePercent, float positionPercent);

// Centre of the Auto Wah: the base (260..1800 Hz) moved by the envelope up or down by
// 0.25..3.25 octaves, kept within 180 Hz .. min(4200 Hz, 0.4 x sample rate).
double autoWahCutoffHz (float basePercent, float envelope, bool sweepUp, float sweepRangePercent, double sampleRate);

// What a multimode device works out from its knobs and the rate, kept until they change,
// and the last cutoff percent with the coefficient it gave.
struct MultimodeSettled
{
    SettledKnobs knobs;
    float slowStep = 0.0f, fastStep = 0.0f;
    float sensitivity = 1.0f, attackStep = 0.0f, releaseStep = 0.0f;
    float cutoffPercent = -1.0f;
    double coefficient = 0.0;
};

struct StateVariableFilterEngine
{
    MultimodeSettled settled;
    float driveAmount = 0.0f, driveSmoothing = 0.0f;
    StateVariableMemories stages[4]; // left first, right first, left second, right second
    float cutoff = 70.0f, resonance = 25.0f, position = 0.0f, envelope = 0.0f;
    float driveFirstLeft = 0.0f, driveSecondLeft = 0.0f, driveFirstRight = 0.0f, driveSecondRight = 0.0f;
    float previousLeft = 0.0f, previousRight = 0.0f;

    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// The Ladder and the OTA share this layout.
struct FourStageFilterState
{
    MultimodeSettled settled;
    float leftStages[4] = {}, rightStages[4] = {};
    float cutoff = 70.0f, resonance = 25.0f, position = 0.0f, envelope = 0.0f;
};

struct LadderFilterEngine : FourStageFilterState
{
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct OtaFilterEngine : FourStageFilterState
{
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct SallenKeySection
{
    float a = 0.0f, b = 0.0f;
};

struct SallenKeyFilterEngine
{
    SallenKeySection left[2], right[2];
    MultimodeSettled settled;
    float cutoff = 70.0f, resonance = 25.0f, position = 0.0f, envelope = 0.0f;

    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// What the wah devices work out from their knobs and the rate, kept until they change,
// and the last centre with the coefficient it gave.
struct WahSettled
{
    SettledKnobs knobs;
    float firstStep = 0.0f, resonanceStep = 0.0f, rangeStep = 0.0f;
    double sensitivity = 1.0;
    float attackStep = 0.0f, releaseStep = 0.0f;
    // The range and position the centre was worked out from (none yet).
    float centreInputs[2] = {std::numeric_limits<float>::quiet_NaN (), std::numeric_limits<float>::quiet_NaN ()};
    double centreHz = 0.0;
    double bandHz = -1.0, bandG = 0.0;
};

struct WahFilterEngine
{
    StateVariableMemories leftMemories, rightMemories;
    WahSettled settled;
    float position = 50.0f, resonance = 58.0f, range = 55.0f, character = 55.0f;

    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct AutoWahEngine
{
    StateVariableMemories leftMemories, rightMemories;
    WahSettled settled;
    float envelope = 0.0f, base = 38.0f, resonance = 62.0f, sweepRange = 55.0f, character = 58.0f;

    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// The Filter: one engine per device. The engines keep no buffers and take the rate
// with every call, so preparing one puts it back in its start state.
using FilterEffectEngines = EngineFamily<StateVariableFilterEngine, LadderFilterEngine, OtaFilterEngine,
                                         SallenKeyFilterEngine, WahFilterEngine, AutoWahEngine>;

} // namespace kelvo
