#pragma once

#include "effects/primitives/EqualPowerMix.h" // kept with the delay lines: most users of one use the other

#include <vector>

namespace kelvo
{
// Four-point Catmull-Rom read `delaySamples` back from `reference` in a ring of
// `size` samples, where delay 0 is the sample at `reference` and larger delays
// are older. No limits are applied to the delay.
float catmullRomRead (const float* ring, int size, int reference, double delaySamples) noexcept;

// A circular delay line read with cubic interpolation. Its owner sizes it in
// its preparation and writes one sample per call, after reading.
struct FractionalDelayLine
{
    std::vector<float> samples;
    int writeIndex = 0;
    double sampleRate = 44100.0;

    // Size for a rate, zero-filled; keeps capacity when the size is unchanged.
    void prepare (double rate, int size);
    void clear () noexcept;

    // Delay of 1 sample returns the sample written by the previous call; shorter
    // delays read 1 sample, longer than the line N - 4 samples; empty reads 0.
    float read (double seconds) const noexcept;
    float readMilliseconds (double milliseconds) const noexcept;
    float readSamples (double delaySamples) const noexcept;

    // Stores at writeIndex and advances; an empty line ignores the write.
    void write (float x) noexcept;
};
} // namespace kelvo
