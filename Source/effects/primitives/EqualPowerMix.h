#pragma once

#include <algorithm>
#include <cmath>

namespace kelvo
{
// Blends dry and wet with a quarter-cosine crossfade so the loudness stays even
// across the mix. The outputs may alias the inputs.
inline void equalPowerMix (float dryLeft, float dryRight, float wetLeft, float wetRight, float mix, float& outLeft,
                           float& outRight) noexcept
{
    const float a = std::clamp (mix, 0.0f, 1.0f) * 1.5707964f;
    const float c = std::cos (a);
    const float s = std::sin (a);
    outLeft = s * wetLeft + c * dryLeft;
    outRight = s * wetRight + c * dryRight;
}
// equalPowerMix over a run of samples, with its two gains held while the mix
// gain stays the same (the cosine and sine only when it moves).
struct HeldEqualPowerMix
{
    float mix = -1.0f, dryGain = 1.0f, wetGain = 0.0f;

    void forget () noexcept { mix = -1.0f; }

    // left and right hold the dry signal and receive the blend.
    void apply (float wetLeft, float wetRight, float mixGain, float& left, float& right) noexcept
    {
        if (mixGain != mix)
        {
            const float a = std::clamp (mixGain, 0.0f, 1.0f) * 1.5707964f;
            dryGain = std::cos (a);
            wetGain = std::sin (a);
            mix = mixGain;
        }
        left = wetGain * wetLeft + dryGain * left;
        right = wetGain * wetRight + dryGain * right;
    }
};
} // namespace kelvo
