#pragma once

#include "engine/EngineSettings.h"
#include "fm/FMVoice.h"
#include "processor/EngineBlock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace kelvo
{
// Which voice slot plays a note, the fades of replaced and stolen voices, and
// the render of the voices into the block (audio thread unless noted). Slots
// 0..15 take new notes; 16..19 let stolen or replaced voices finish. The
// caller gives each started voice its expression (pressure, slide, bend).
class VoiceAllocator
{
public:
    static constexpr int numSlots = numEngineVoices;
    static constexpr int numPlayableSlots = 16;
    using Voices = std::array<FMVoice, numSlots>;

    // Binds the voices and the engine record they play from (construction).
    VoiceAllocator (Voices& voices, EngineSettings& settings) noexcept;

    // A new start: no voice sounds, no order, no level; fade lengths for the
    // rate (message thread).
    void prepare (double sampleRate) noexcept;

    // Every voice stops at once.
    void stopAll () noexcept;
    // The playable voices fade out over fadeSamples; tail voices finish.
    void fadeOutPlayable (int fadeSamples) noexcept;
    // Releases the newest held voice of the key.
    void release (int note, int channel) noexcept;

    // Legato: the newest sounding voice takes the key (its old sound hands
    // over through a tail slot); -1, and nothing changes, when none sounds.
    int retargetNewest (int velocity, int note, int channel) noexcept;
    // A new voice for the key in the slot that chooseSlot picks, the voices it
    // replaces fading out; returns the slot.
    int start (int velocity, int note, int channel) noexcept;

    // Adds the voices into the block, from startSample on.
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, double sampleRate) noexcept;

    // The slot for a new note: a free one, else a silent released one, else the
    // oldest released one, else the quietest (moved to a tail slot).
    int chooseSlot () noexcept;
    // Copies the voice into a free tail slot (else over the quietest tail
    // voice) to finish there; returns the tail slot.
    int moveToTailSlot (int slot) noexcept;
    // Pitch-order panning: held voices spread by note, left or right by seed.
    void spreadPanByPitchOrder () noexcept;

    // How often a voice has started, and the start order of each slot.
    std::uint64_t startCounter () const noexcept { return startCount; }
    const std::uint64_t* startOrders () const noexcept { return startOrder.data (); }
    std::uint64_t startOrderOf (int slot) const noexcept { return startOrder[(size_t)slot]; }
    void setStartOrder (int slot, std::uint64_t order) noexcept { startOrder[(size_t)slot] = order; }
    // The followed output level of each slot.
    float levelOf (int slot) const noexcept { return level[(size_t)slot]; }
    void setLevel (int slot, float value) noexcept { level[(size_t)slot] = value; }
    // Running fades: samples left (-1: none) and their lengths.
    int fadeOutRemainingOf (int slot) const noexcept { return fadeOutRemaining[(size_t)slot]; }
    int fadeOutLengthOf (int slot) const noexcept { return fadeOutLength[(size_t)slot]; }
    int fadeInRemainingOf (int slot) const noexcept { return fadeInRemaining[(size_t)slot]; }
    // The fade of a stolen voice (5 ms) and of a replayed key (2 ms), in samples.
    int stealFadeLength () const noexcept { return stealFadeSamples; }
    int sameNoteFadeLength () const noexcept { return sameNoteFadeSamples; }

private:
    Voices& voices;
    EngineSettings& settings;

    std::array<std::uint64_t, numSlots> startOrder{};
    std::uint64_t startCount = 0;
    std::array<float, numSlots> level{};
    int stealFadeSamples = 220;
    int sameNoteFadeSamples = 88;
    std::array<int, numSlots> fadeOutRemaining{};
    std::array<int, numSlots> fadeOutLength{};
    std::array<int, numSlots> fadeInRemaining{};
    std::array<int, numSlots> fadeInLength{};
    std::uint32_t randomSeed = 1;
    int noteVoiceCount = numPlayableSlots;
};
} // namespace kelvo
