#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/primitives/StereoDelayBuffer.h"

#include <array>
#include <cstdint>

namespace kelvo
{
// Four-point Catmull-Rom read of one channel (0 left, 1 right) of a buffer whose
// current sample has just been written: delay 0 is that sample. The delay is
// limited to 0..length - 4; an empty channel reads 0.
float readStereoDelayCubic (const StereoDelayBuffer& buffer, int channel, double delaySamples) noexcept;

// One first-order all-pass stage: y = previous input - a x + a previous output.
struct UtilityAllPassStage
{
    float previousInput = 0.0f;
    float previousOutput = 0.0f;

    float process (float x, float a) noexcept
    {
        const float y = previousInput - a * x + a * previousOutput;
        previousInput = x;
        previousOutput = y;
        return y;
    }
};

// The utility family (the Stereo Width and the other utility types): stereo width tools, gain and channel
// tools, phase tools, and four analysers that leave the audio untouched.
// `engine` is the family engine index 0..12 the slot computed from the type
// and device; any other index passes the sample through.
struct UtilityEffectEngines
{
    static constexpr int engineCount = 13;

    int32_t engineIndex = 0;

    // 0 M/S Width
    float msBassLeft = 0.0f, msBassRight = 0.0f;

    // 1 Haas Width
    StereoDelayBuffer haasBuffer;
    float haasBassLeft = 0.0f, haasBassRight = 0.0f;

    // 2 All-Pass Decorrelator
    float decorrelatorBassLeft = 0.0f, decorrelatorBassRight = 0.0f;
    std::array<UtilityAllPassStage, 4> decorrelatorLeft{}, decorrelatorRight{};

    // 3 Multiband Width
    float lowCrossoverLeft = 0.0f, lowCrossoverRight = 0.0f;
    float highCrossoverLeft = 0.0f, highCrossoverRight = 0.0f;

    // 4 Gain Utility
    float currentGainLeft = 1.0f, currentGainRight = 1.0f;
    float targetGainLeft = 1.0f, targetGainRight = 1.0f;

    // 7 Time Alignment
    StereoDelayBuffer alignmentBuffer;

    // 8 All-Pass Phase
    std::array<UtilityAllPassStage, 4> phaseLeft{}, phaseRight{};

    UtilityEffectEngines ();

    void prepare (double sampleRate);
    void reset () noexcept; // as prepare at the rate last prepared; no allocation
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
    // count samples of one engine in place, sample j at mix gain mixGains[j]:
    // the same as process on each in turn, the knobs read once.
    void processSegment (int engine, float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;

private:
    // Each tool runs count samples: the wet signal of each in place of the
    // input, then the mix by mixGains.
    void msWidth (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& s,
                  double rate) noexcept;
    void haasWidth (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& s,
                    double rate) noexcept;
    void decorrelator (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& s,
                       double rate) noexcept;
    void multibandWidth (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& s,
                         double rate) noexcept;
    void gainUtility (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& s,
                      double rate) noexcept;
    static void channelUtility (float* left, float* right, const float* mixGains, int count,
                                const EffectSlotSettings& s) noexcept;
    static void polarityUtility (float* left, float* right, const float* mixGains, int count,
                                 const EffectSlotSettings& s) noexcept;
    void timeAlignment (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& s,
                        double rate) noexcept;
    void allPassPhase (float* left, float* right, const float* mixGains, int count,
                       const EffectSlotSettings& s) noexcept;
};
} // namespace kelvo
