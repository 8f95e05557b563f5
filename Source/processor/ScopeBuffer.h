#pragma once

#include <atomic>

namespace kelvo
{
// What the sound visualization shows of one playable voice. Written by the
// audio thread and read by the editor without a lock, field by field, so a
// reader may see a record that mixes two blocks.
struct VoiceDisplayRecord
{
    std::atomic<float> note{0.0f};
    std::atomic<float> pitchBend{0.0f}; // semitones
    std::atomic<float> pressure{0.0f};
    std::atomic<float> slide{0.5f};
    std::atomic<float> velocity{0.0f};
    std::atomic<float> level{0.0f}; // 0 while the slot is silent
};

// Display data from the audio thread to the editor: a ring of recent output
// samples (single producer, single consumer) and the 16 playable voices.
// Nothing is written while the fullscreen visualization is hidden.
struct ScopeBuffer
{
    static constexpr int capacity = 8193;
    static constexpr int numVoices = 16;

    struct Frame
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    std::atomic<bool> visualizationActive{false};
    std::atomic<double> sampleRate{48000.0};
    Frame samples[capacity];
    std::atomic<int> readIndex{0};
    std::atomic<int> writeIndex{0};
    VoiceDisplayRecord voices[numVoices];

    // Audio thread: appends what fits of the block; a full ring drops the rest.
    // Non-finite samples are stored as 0. right may be null (mono).
    void write (const float* left, const float* right, int numSamples) noexcept;

    // Reader: skips all but the latest maxSamples waiting samples, copies those
    // (left channel) and consumes everything waiting. Returns the number copied.
    int readLatest (float* destination, int maxSamples) noexcept;
};
} // namespace kelvo
