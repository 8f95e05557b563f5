/*
 * Implements the writing side and the reset of a lock-free ring. push fills a slot before it
 * publishes the write index with release order, and discardAll moves the read index up to that
 * index, so each index is written by one side only.
 */
#include "processor/UiMidiQueue.h"

namespace kelvo
{
bool UiMidiQueue::push (const juce::MidiMessage& message)
{
    const int write = writeIndex.load (std::memory_order_relaxed);
    const int read = readIndex.load (std::memory_order_acquire);
    // Read 0 and write 2047 give -2048 + 2048 = 0, so a full ring never looks empty.
    int free = read - write - 1;
    if (write >= read)
        free += capacity;
    if (free < 1)
    {
        overflow.store (true);
        return false;
    }
    items[write] = message;
    writeIndex.store ((write + 1) % capacity, std::memory_order_release);
    return true;
}

void UiMidiQueue::discardAll () noexcept
{
    const int read = readIndex.load (std::memory_order_relaxed);
    int ready = writeIndex.load (std::memory_order_acquire) - read;
    if (ready < 0)
        ready += capacity;
    readIndex.store ((read + std::min (ready, capacity)) % capacity, std::memory_order_release);
    overflow.store (false);
}

int UiMidiQueue::numWaiting () const noexcept
{
    int ready = writeIndex.load (std::memory_order_acquire) - readIndex.load (std::memory_order_acquire);
    if (ready < 0)
        ready += capacity;
    return ready;
}
} // namespace kelvo
