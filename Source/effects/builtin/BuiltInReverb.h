#pragma once

#include <vector>

namespace kelvo
{
// The processor's fixed reverb: eight feedback combs and four allpasses. The
// dry signal stays at full level; the mix scales the added reverb only.
struct BuiltInReverb
{
    std::vector<float> combBuffers[8];
    int combWrite[8]{};
    int combLength[8]{};
    float combGain[8]{};
    std::vector<float> allpassBuffers[4];
    int allpassWrite[4]{};
    int allpassLength[4]{};
    double sampleRate = 44100.0;
    float lastSize = -1.0f, lastDecay = -1.0f;

    void prepare (double sampleRate);

    // size in percent, decay in seconds (RT60), mix 0..1.
    void process (float& left, float& right, float sizePercent, float decaySeconds, float mix) noexcept;

    // Recomputes the delay lengths and feedback gains.
    void retune (float sizePercent, float decaySeconds) noexcept;
};
} // namespace kelvo
