/*
 * A ring buffer that passes samples between two threads without a lock. Each side stores only its
 * own index, and one slot stays empty so that equal indices mean empty, never full.
 */
#include "processor/ScopeBuffer.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
void ScopeBuffer::write (const float* left, const float* right, int numSamples) noexcept
{
    if (left == nullptr || numSamples < 1)
        return;
    const int write = writeIndex.load (std::memory_order_relaxed);
    const int read = readIndex.load (std::memory_order_acquire);
    // With both indices at 0, -1 + 8193 gives 8192 free frames.
    int free = read - write - 1;
    if (write >= read)
        free += capacity;
    const int n = std::min (free, numSamples);
    auto finite = [] (float x) { return std::isfinite (x) ? x : 0.0f; };
    for (int i = 0; i < n; ++i)
    {
        auto& frame = samples[(write + i) % capacity];
        frame.left = finite (left[i]);
        frame.right = finite (right != nullptr ? right[i] : left[i]);
    }
    // The release store comes after the samples, so a reader that sees the new index also sees
    // them.
    writeIndex.store ((write + n) % capacity, std::memory_order_release);
}

int ScopeBuffer::readLatest (float* destination, int maxSamples) noexcept
{
    if (destination == nullptr || maxSamples < 1)
        return 0;
    const int read = readIndex.load (std::memory_order_relaxed);
    int ready = writeIndex.load (std::memory_order_acquire) - read;
    if (ready < 0)
        ready += capacity;
    // With 1000 waiting and room for 256, the oldest 744 are skipped.
    const int skipped = std::max (ready - maxSamples, 0);
    const int copied = ready - skipped;
    for (int i = 0; i < copied; ++i)
        destination[i] = samples[(read + skipped + i) % capacity].left;
    readIndex.store ((read + ready) % capacity, std::memory_order_release);
    return copied;
}
} // namespace kelvo
