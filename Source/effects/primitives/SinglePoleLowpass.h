#pragma once

#include <algorithm>
#include <cmath>

namespace kelvo
{
// The Lo-Fi and Creative engines' one-pole low-pass, computed in single
// precision every call.
namespace singlePole
{
constexpr float twoPi = 6.2831855f;

// Feedback coefficient for a cutoff already limited by the caller.
inline float coefficient (float hz, double sampleRate) noexcept
{
    return std::exp (-twoPi * hz / (float)sampleRate);
}

// Cutoff limited to 20 Hz .. 0.45 x sample rate.
inline float limitCutoff (float hz, double sampleRate) noexcept
{
    return std::clamp (hz, 20.0f, (float)(0.45 * sampleRate));
}

// One step towards `input`; returns the new state.
inline float step (float& state, float input, float coefficient) noexcept
{
    state += (1.0f - coefficient) * (input - state);
    return state;
}

// One step of the low-pass at `hz`, limited to the usual range.
inline float lowpass (float& state, float input, float hz, double sampleRate) noexcept
{
    return step (state, input, coefficient (limitCutoff (hz, sampleRate), sampleRate));
}
} // namespace singlePole
} // namespace kelvo
