#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/primitives/FractionalDelayLine.h"
#include "effects/primitives/QuadratureOscillator.h"
#include "effects/time/MirroredRing.h"

#include <array>
#include <vector>

namespace kelvo
{
// Modulated feedback-comb network (eight combs, four diffusion all-passes)
// behind the "Hall" device and every device without an engine of its own.
struct HallEngine
{
    static constexpr int combCount = 8;
    static constexpr int allpassCount = 4;
    static constexpr int lineCount = combCount + allpassCount;

    double sampleRate = 44100.0;

    // Lines 0..7 are the combs, 8..11 the diffusion all-passes.
    std::array<MirroredRing, lineCount> lines;
    std::array<int, lineCount> writeIndex{};
    std::array<int, lineCount> targetLength{};
    std::array<double, lineCount> smoothedLength{};
    std::array<float, combCount> combGain{};
    std::array<float, combCount> combLowpass{};

    // The delay modulation (depth x sine of a slow phase) is exact at the
    // start of each control step and follows a straight line across it.
    std::array<double, lineCount> depth{};
    std::array<double, lineCount> stepPhase{};     // phase at the next step's start
    std::array<double, lineCount> stepIncrement{}; // phase advance over one step
    std::array<double, lineCount> nextModulation{};
    std::array<double, lineCount> modulation{};
    std::array<double, lineCount> modulationSlope{};
    int modulationStep = 0;

    std::vector<float> predelay;
    int predelayWriteIndex = 0;

    float lastSize = -1.0f;
    float lastDecay = -1.0f;
    double glideCoefficient = 0.0;
    bool lengthsInitialised = false;
    // Set once a glide step leaves every length unchanged: it would stay so.
    bool lengthsSettled = false;

    // Knob D's predelay and the mix's gains, for the values they were computed for.
    float predelayKnob = -1.0f;
    int predelayLength = 0;
    float cachedMix = -1.0f, wetGain = 0.0f, dryGain = 1.0f;

    void prepare (double newSampleRate);
    void retune (float size, float decaySeconds);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mix) noexcept;
    // process on each of count samples in turn, the knob work done once.
    void processRun (float* left, float* right, int count, const EffectSlotSettings& settings, float mix) noexcept;
};

// Two dispersive all-pass chains feeding a cross-coupled, saturated two-line tank.
struct SpringEngine
{
    static constexpr int chainLength = 4;

    double sampleRate = 44100.0;
    double lfoPhase = 0.0;
    MirroredDelayLine predelay;
    MirroredDelayLine tank1;
    MirroredDelayLine tank2;
    std::array<MirroredDelayLine, chainLength> chain1;
    std::array<MirroredDelayLine, chainLength> chain2;
    float tankLowpass1 = 0.0f;
    float tankLowpass2 = 0.0f;

    // Functions of the knobs and the rate, for the values they were computed for.
    float dampingKnob = -1.0f;
    double dampingRate = 0.0;
    float damping = 0.0f;
    // Each tank's feedback at the unmodulated length: the exponent and its power.
    float feedbackSize = -1.0f, feedbackDecay = -1.0f;
    double feedbackExponent1 = 0.0, feedbackExponent2 = 0.0;
    double feedbackPower1 = 0.0, feedbackPower2 = 0.0;
    float cachedMix = -1.0f, wetGain = 0.0f, dryGain = 1.0f;

    void prepare (double newSampleRate);
    void reset () noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mix, double rate) noexcept;
    // process on each of count samples in turn, the knob work done once.
    void processRun (float* left, float* right, int count, const EffectSlotSettings& settings, float mix,
                     double rate) noexcept;
};

// Four-line feedback delay network with an octave-up shifter in its feedback.
struct ShimmerEngine
{
    static constexpr int lineCount = 4;

    double sampleRate = 44100.0;
    MirroredDelayLine predelay;
    std::array<MirroredDelayLine, lineCount> lines;
    std::array<float, lineCount> lowpass{};
    std::array<double, lineCount> lfoPhase{};
    // Each line's LFO sine and cosine: exact at the start of every control
    // step, rotated by the phase increment between.
    std::array<double, lineCount> lfoSine{}, lfoCosine{};
    std::array<double, lineCount> rotationCosine{}, rotationSine{};
    double rotationRate = 0.0; // the rate the rotations were worked out for
    int lfoStep = 0;           // samples into the control step; 0 = exact sines due
    MirroredRing pitchBuffer;
    int pitchWriteIndex = 0;
    double pitchPhase = 0.0;
    // Line gains for the size, decay and gain limit they were computed for.
    std::array<float, lineCount> lineGain{};
    float gainSize = -1.0f, gainDecay = -1.0f, gainCeiling = -1.0f;
    // Knob C's damping for the knob and rate it was computed for, and the mix's gains.
    float dampingKnob = -1.0f;
    double dampingRate = 0.0;
    float damping = 0.0f;
    float cachedMix = -1.0f, wetGain = 0.0f, dryGain = 1.0f;

    void prepare (double newSampleRate);
    void reset () noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mix, double rate) noexcept;
    // process on each of count samples in turn, the knob work done once.
    void processRun (float* left, float* right, int count, const EffectSlotSettings& settings, float mix,
                     double rate) noexcept;
    float octaveUp (float input) noexcept;
};

// With the octave-up feed at full strength the network's decay gains alone
// would let the loop grow without bound. Each line gain is limited to
// 1 - shimmerPitchCoupling x 0.18 x shimmer amount (the amount 0.0072 G):
// no limit without shimmer, and the largest limit that keeps every knob
// setting decaying with it.
constexpr float shimmerPitchCoupling = 0.26f;
float shimmerLineGainLimit (float shimmerAmount) noexcept;

// Four cascaded one-pole high-passes per channel (24 dB per octave) on the wet signal.
struct ReverbLowCutFilter
{
    static constexpr int stageCount = 4;

    double sampleRate = 44100.0;
    std::array<float, stageCount> previousInputLeft{}, previousOutputLeft{};
    std::array<float, stageCount> previousInputRight{}, previousOutputRight{};
    // The stages' factor for the cutoff and rate it was computed for.
    float alphaCutoff = -1.0f;
    double alphaRate = 0.0;
    float alpha = 1.0f;

    void process (float& left, float& right, float cutoffHz) noexcept;
    // process on each of count samples in turn.
    void processRun (float* left, float* right, int count, float cutoffHz) noexcept;
};

// The Reverb type of an insert slot: three engines and the low cut, with the
// reverberation added on top of the unattenuated dry signal.
struct ReverbEffectEngines
{
    double sampleRate = 44100.0;
    int device = 0;
    HallEngine hall;
    SpringEngine spring;
    ShimmerEngine shimmer;
    ReverbLowCutFilter lowCut;
    // Knob I's cutoff, recomputed only when the knob moves.
    float lowCutKnob = -1.0f;
    float lowCutHz = 20.0f;

    void prepare (double newSampleRate);
    // Back to the state prepare() leaves at the last prepared rate, without allocating.
    void reset () noexcept;

    // Slot entry point, `engine` the device clamped to 0..7: runs the device's
    // engine fully wet, low-cuts it with knob I and adds it to the dry input
    // at the slot's mix gain.
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
    // process on each of count samples in turn, sample j at mix gain mixGains[j].
    void processSegment (int engine, float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
