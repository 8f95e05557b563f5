#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/primitives/QuadratureOscillator.h"

#include <cstdint>
#include <vector>

namespace kelvo
{
// The Lo-Fi family (the Bitcrusher and the other Lo-Fi types): ten engines numbered across the family.
// Engine 0 "Digital Crusher" keeps no state; every other engine reads its knobs
// each call, blends its own wet signal by the mix gain, and draws its noise
// and jitter from fixed-seed xorshift generators that preparation restores.
// Each process takes the state, the two samples in place, the settings, the
// mix gain and the sample rate.

struct SampleAndHoldEngine
{
    double sampleRate = 44100.0;
    float heldLeft = 0.0f, heldRight = 0.0f;
    int32_t countLeft = 0, countRight = 0;
    uint32_t randomLeft = 0x24931A5Bu, randomRight = 0xB07E39C1u;
    float preLeft = 0.0f, preRight = 0.0f;
    float postLeft = 0.0f, postRight = 0.0f;

    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
    // count samples in place, sample j at mix gain mixGains[j]: the same as process on each in turn.
    void processSegment (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& settings,
                         double rate) noexcept;
};

struct ClockedResamplerEngine
{
    double sampleRate = 44100.0;
    float preLeft = 0.0f, preRight = 0.0f;
    float currentLeft = 0.0f, currentRight = 0.0f;
    float previousLeft = 0.0f, previousRight = 0.0f;
    double phaseLeft = 0.0, phaseRight = 0.37; // the right clock starts 0.37 of a cycle ahead
    double driftPhase = 0.0;
    float drift = 0.0f, driftTarget = 0.0f;
    uint32_t random = 0x9152B7C3u;

    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
    // count samples in place, sample j at mix gain mixGains[j]: the same as process on each in turn.
    void processSegment (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& settings,
                         double rate) noexcept;
};

struct CompandedCodecEngine
{
    double sampleRate = 44100.0;
    float bandLeft = 0.0f, bandRight = 0.0f;
    uint32_t randomLeft = 0x82C13571u, randomRight = 0x51B942DDu;

    // The expanded level of each code magnitude 0 .. 2^13 for the curve
    // (mu, steps) in use, worked out the first time a code needs it: a level
    // is current when its stamp is levelStamp. Empty until prepareLevels.
    static constexpr size_t levelCount = 8193;
    std::vector<float> levels;
    std::vector<uint32_t> levelStamps;
    uint32_t levelStamp = 0;
    float levelMu = 0.0f, levelSteps = 0.0f;

    // Sizes the table (allocating only the first time) and marks it stale.
    void prepareLevels ();
    void startLevels (float mu, float steps) noexcept;

    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
    // count samples in place, sample j at mix gain mixGains[j]: the same as process on each in turn.
    void processSegment (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& settings,
                         double rate) noexcept;
};

struct AdpcmChannelState
{
    float predicted = 0.0f;     // last reconstructed sample
    float previousInput = 0.0f; // last input sample
    float step = 0.02f;         // adaptive step size
};

struct AdpcmCodecEngine
{
    double sampleRate = 44100.0;
    AdpcmChannelState left, right;
    float toneLeft = 0.0f, toneRight = 0.0f;

    void process (float& leftSample, float& rightSample, const EffectSlotSettings& settings, float mixGain,
                  double rate) noexcept;
    void processSegment (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& settings,
                         double rate) noexcept;
};

struct LowBitrateCodecEngine
{
    double sampleRate = 44100.0;
    float lowLeft = 0.0f, lowRight = 0.0f;
    float outLeft = 0.0f, outRight = 0.0f;
    int32_t frameCounter = 0; // 0: the first call starts a frame
    float frameScale = 0.25f;

    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
    // count samples in place, sample j at mix gain mixGains[j]: the same as process on each in turn.
    void processSegment (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& settings,
                         double rate) noexcept;
};

struct TapeNoiseEngine
{
    double sampleRate = 44100.0;
    uint32_t randomLeft = 0x7AC31E45u, randomRight = 0x3D612BC9u;
    uint32_t randomRumble = 0xC8129A73u;
    float noiseLowLeft = 0.0f, noiseLowRight = 0.0f; // 900 Hz low-pass of the raw hiss
    float hissLeft = 0.0f, hissRight = 0.0f;
    float rumble = 0.0f;
    double humPhase = 0.0; // radians
    double wowPhase = 0.0; // radians
    float envelope = 0.0f;
    // The hum's and the wow's sines by rotation, set from the exact phases
    // every control step; the increments they turn by are the phases' steps.
    QuadratureOscillator humSine, wowSine;
    double humStep = 0.0, wowStep = 0.0;
    int32_t sinesUntilSync = 0; // 0: the next sample sets both from their phases

    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
    // count samples in place, sample j at mix gain mixGains[j]: the same as process on each in turn.
    void processSegment (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& settings,
                         double rate) noexcept;
};

struct VinylCrackleEngine
{
    double sampleRate = 44100.0;
    uint32_t randomLeft = 0x5DA8C31Fu, randomRight = 0xE14572B9u;
    uint32_t randomPop = 0x293C7A51u;
    uint32_t randomRumble = 0x81DE36A7u;
    float rumble = 0.0f;
    float ageLeft = 0.0f, ageRight = 0.0f;
    float crackleLeft = 0.0f, crackleRight = 0.0f;
    float pop = 0.0f; // shared by both channels

    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
    // count samples in place, sample j at mix gain mixGains[j]: the same as process on each in turn.
    void processSegment (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& settings,
                         double rate) noexcept;
};

struct TapeDropoutEngine
{
    double sampleRate = 44100.0;
    uint32_t random = 0x314F7B29u;
    float dullLeft = 0.0f, dullRight = 0.0f;
    int32_t remaining = 0;
    int32_t length = 1;
    float depth = 0.0f;
    float dulling = 0.0f;
    float gain = 1.0f;

    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
    // count samples in place, sample j at mix gain mixGains[j]: the same as process on each in turn.
    void processSegment (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& settings,
                         double rate) noexcept;
};

struct GlitchHoldEngine
{
    double sampleRate = 44100.0;
    std::vector<float> bufferLeft, bufferRight;
    int32_t writeIndex = 0;
    bool active = false;
    int32_t holdStart = 0;
    int32_t holdLength = 1;
    int32_t holdPosition = 0;
    int32_t holdRemaining = 0;
    int32_t triggerCountdown = 1; // the first clocked trigger comes on the first call
    uint32_t random = 0x6E2D1AC7u;

    // Buffers of max(trunc(0.6 x rate), 512) zeros; the family's only allocation,
    // and none when the size is unchanged.
    void prepare (double rate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
    // count samples in place, sample j at mix gain mixGains[j]: the same as process on each in turn.
    void processSegment (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& settings,
                         double rate) noexcept;
    void startHold (const EffectSlotSettings& settings, double rate) noexcept;
};

// Coded and decoded through a mu-law curve with `bits` bits after `drive`.
float companderQuantise (float x, int bits, float mu, float drive) noexcept;

// One sample through the adaptive differential coder; returns the decoded sample.
float adpcmCodeSample (float x, AdpcmChannelState& state, int bits, float adaptation, float predictorAmount,
                       float preEmphasis) noexcept;

// x quantised with `bits` bits against the frame's full scale.
float frameQuantise (float scale, float x, int bits) noexcept;

// The family block of a slot. `engine` is the family engine index the slot
// computed from the type and device; 0..9 run, anything else passes through.
struct LoFiEffectEngines
{
    static constexpr int engineCount = 10;

    double sampleRate = 44100.0;
    int32_t engineIndex = 0;
    SampleAndHoldEngine sampleAndHold;
    ClockedResamplerEngine clockedResampler;
    CompandedCodecEngine compandedCodec;
    AdpcmCodecEngine adpcmCodec;
    LowBitrateCodecEngine lowBitrateCodec;
    TapeNoiseEngine tapeNoise;
    VinylCrackleEngine vinylCrackle;
    TapeDropoutEngine tapeDropout;
    GlitchHoldEngine glitchHold;

    void prepare (double rate);
    void reset () noexcept; // as prepare at the rate last prepared; no allocation
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
    // count samples of one engine in place, sample j at mix gain mixGains[j]:
    // the same as process on each in turn, the knobs read once.
    void processSegment (int engine, float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
