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
} // namespace kelvo
