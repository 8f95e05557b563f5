#pragma once

#include <vector>

namespace kelvo
{
// Two-channel ring buffer for look-ahead delays (limiters, utility engines and
// the processor's output limiter).
struct StereoDelayBuffer
{
    double sampleRate = 44100.0;
    std::vector<float> left, right;
    int writeIndex = 0;

    // length = max(int(rate x seconds) + 8, 32), zero-filled. Preparing again
    // with the same length reuses the storage, so it does not allocate.
    void prepare (double sampleRate, double seconds);
    void clear () noexcept;

    int length () const noexcept { return (int)left.size (); }

    // Stores one stereo sample and advances; an empty buffer ignores it.
    void write (float l, float r) noexcept;

    // After the current sample was written: d whole samples back, d = 0 being
    // the sample just written; d is limited to 0..length - 1. Empty reads 0.
    float readLeft (int delaySamples) const noexcept;
    float readRight (int delaySamples) const noexcept;
};
} // namespace kelvo
