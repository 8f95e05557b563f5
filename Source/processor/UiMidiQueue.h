#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace kelvo
{
// MIDI from the on-screen keyboard and the performance pads to block
// processing: a single-producer (message thread), single-consumer (audio
// thread) ring. One slot always stays free, so 2047 messages can wait.
struct UiMidiQueue
{
    static constexpr int capacity = 2048;

    std::atomic<int> readIndex{0};
    std::atomic<int> writeIndex{0};
    juce::MidiMessage items[capacity];
    std::atomic<bool> overflow{false};

    // Message thread; never blocks. A full queue drops the message and raises
    // the overflow flag, which makes the next block reset every voice.
    bool push (const juce::MidiMessage& message);

    // Audio thread: hands every waiting message, oldest first, to handle and
    // publishes the new read position. Returns whether an overflow was pending
    // (the flag is cleared).
    template <typename Handler> bool drain (Handler&& handle)
    {
        const int read = readIndex.load (std::memory_order_relaxed);
        int ready = writeIndex.load (std::memory_order_acquire) - read;
        if (ready < 0)
            ready += capacity;
        const int n = std::min (ready, capacity);
        for (int k = 0; k < n; ++k)
            handle (items[(read + k) % capacity]);
        readIndex.store ((read + n) % capacity, std::memory_order_release);
        return overflow.exchange (false);
    }

    // Throws away everything waiting and clears the overflow flag (prepare).
    void discardAll () noexcept;

    int numWaiting () const noexcept;
};
} // namespace kelvo
