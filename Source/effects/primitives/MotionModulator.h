#pragma once

#include <cstdint>

namespace kelvo
{
struct VoiceActivitySnapshot;

// The slow control signal of the Creative motion engines: a sine, smoothed
// random steps and a decaying response to note events, scaled by an amount
// knob. The generator seed is fixed, so every preparation replays the same steps.
struct MotionModulator
{
    double sampleRate = 44100.0;
    double phase = 0.0; // radians
    float eventLevel = 0.0f;
    float randomLevel = 0.0f;
    float randomTarget = 0.0f;
    uint32_t random = 0x7F4A7C15u;
    int32_t countdown = 1;

    // Back to the start values at `rate`.
    void prepare (double rate) noexcept;

    // Knobs in percent; returns at most +-1 x amount. The snapshot is never null here.
    float next (float rateKnob, float amountKnob, const VoiceActivitySnapshot& activity) noexcept;
};
} // namespace kelvo
