#pragma once

#include <cstdint>

namespace kelvo
{
// The effects' random source: a 32-bit xorshift (13 left, 17 right, 5 left).
// Every engine keeps its own states with fixed seeds, so a render after a
// preparation repeats exactly.
inline uint32_t xorshiftAdvance (uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// One draw in 0..1: the new state over 2^32 - 1, narrowed to single precision.
inline float xorshiftUnit (uint32_t& state) noexcept
{
    return (float)((double)xorshiftAdvance (state) / 4294967295.0);
}

// One draw in -1..1: 2u - 1.
inline float xorshiftBipolar (uint32_t& state) noexcept
{
    return 2.0f * xorshiftUnit (state) - 1.0f;
}
} // namespace kelvo
