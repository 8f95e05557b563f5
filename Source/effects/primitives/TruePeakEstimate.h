#pragma once

#include <algorithm>
#include <cmath>

namespace kelvo
{
// Estimates the peak between samples of one channel from its last three
// samples: a line between previous and current bent by `weight` times the
// local curvature, probed at the quarter points. weight 0 gives
// max(|current|, |previous|).
inline float truePeakEstimate (float weight, float older, float previous, float current) noexcept
{
    float peak = std::max (std::abs (current), std::abs (previous));
    const float curvature = current - 2.0f * previous + older;
    for (float t : {0.25f, 0.5f, 0.75f})
    {
        const float y = previous + t * (current - previous) + weight * 0.5f * t * (1.0f - t) * curvature;
        peak = std::max (peak, std::abs (y));
    }
    return peak;
}
} // namespace kelvo
