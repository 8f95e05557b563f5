#pragma once

#include "effects/builtin/BuiltInEcho.h"
#include "effects/builtin/BuiltInFlanger.h"
#include "effects/builtin/BuiltInPhaser.h"
#include "effects/builtin/BuiltInReverb.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/slot/EffectSlotEngine.h"
#include "engine/EngineSettings.h"
#include "engine/VoiceActivitySnapshot.h"
#include "processor/EffectSlotParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace kelvo
{
class EngineParameterCaches;
struct FMVoice;

// The effects behind the voices (audio thread unless noted): the built-in
// echo, phaser, flanger and reverb, then the eight slots. The engine snapshot
// writes the slot records and the on switch; the chain keeps the block's
// summary of the voices that the slots follow.
class EffectChain
{
public:
    using RawParameterLookup = std::function<std::atomic<float>*(const juce::String& id)>;

    // Binds every slot parameter the snapshot reads (message thread, construction).
    void bindSlotParameters (const RawParameterLookup& rawValue, const EngineParameterCaches& caches);
    // Sizes the built-in lines and the slot engines (message thread).
    void prepare (double sampleRate);

    // The voices' state at the end of the block's render: note starts, held
    // voices and the newest voice, with the times since the last events.
    void summariseVoices (const FMVoice* voices, const std::uint64_t* startOrder, std::uint64_t startCounter,
                          float pitchBend, int numSamples, double sampleRate) noexcept;

    // Runs the chain over the block in place. perSample (left, right) runs on
    // every stereo sample before the effects.
    template <typename PerSample>
    void process (juce::AudioBuffer<float>& buffer, const EngineSettings& settings, double sampleRate, float tempoBpm,
                  PerSample&& perSample) noexcept;

    // Where the engine snapshot writes.
    EffectSlotSettings* slotSettings () noexcept { return settings.data (); }
    const EffectSlotParameterPointers* slotParameterPointers () const noexcept { return pointers.data (); }
    bool* enabledFlag () noexcept { return &enabled; }

    const EffectSlotSettings& slot (int index) const { return settings[(size_t)index]; }
    const std::array<EffectSlotSettings, numEffectSlots>& slots () const { return settings; }
    const EffectSlotParameterPointers& slotPointers (int index) const { return pointers[(size_t)index]; }
    bool isEnabled () const noexcept { return enabled; }
    const VoiceActivitySnapshot& voiceActivity () const noexcept { return activity; }
    const BuiltInReverb& builtInReverb () const noexcept { return reverb; }

private:
    void clearBlockEvents () noexcept { activity.noteOnThisBlock = activity.allReleasedThisBlock = false; }

    // The built-in effects' states, sized by prepare.
    BuiltInEcho echo;
    BuiltInPhaser phaser;
    BuiltInFlanger flanger;
    BuiltInReverb reverb;

    bool enabled = true;
    std::array<EffectSlotSettings, numEffectSlots> settings{};
    std::array<EffectSlotEngine, numEffectSlots> engines;
    std::array<EffectSlotParameterPointers, numEffectSlots> pointers{};

    VoiceActivitySnapshot activity;
    std::uint64_t startCounterSeen = 0;
    int heldVoicesSeen = 0;
};

template <typename PerSample>
void EffectChain::process (juce::AudioBuffer<float>& buffer, const EngineSettings& s, double sampleRate, float tempoBpm,
                           PerSample&& perSample) noexcept
{
    const int n = buffer.getNumSamples ();
    if (n < 1 || buffer.getNumChannels () < 2)
    {
        clearBlockEvents ();
        return;
    }

    float* outLeft = buffer.getWritePointer (0);
    float* outRight = buffer.getWritePointer (1);
    const float lastNoteHz = (float)s.lastNoteFrequency;
    // Lines that prepare has not sized yet switch their effect off.
    const bool flangerReady = !flanger.bufferLeft.empty ();
    const bool reverbReady = !reverb.combBuffers[0].empty ();

    for (int i = 0; i < n; ++i)
    {
        float left = outLeft[i];
        float right = outRight[i];
        perSample (left, right);

        if (s.echoOn)
            echo.process (left, right, s.echoTimeMs, s.echoFeedback, s.echoMix);
        if (s.phaserOn)
            phaser.process (left, right, (double)s.phaserRate, s.phaserDepth * 0.01f, s.phaserMix * 0.01f, sampleRate);
        if (s.flangerOn && flangerReady)
            flanger.process (left, right, (double)s.flangerRate, s.flangerDepth * 0.01f, s.flangerMix * 0.01f,
                             sampleRate);
        if (s.reverbOn && reverbReady)
            reverb.process (left, right, s.reverbSize, s.reverbDecay, s.reverbMix * 0.01f);

        outLeft[i] = left;
        outRight[i] = right;
    }

    // The slots one after the other over the whole block: each runs its own
    // states only, so the order of the work does not change what they give.
    // Every slot sees the block's note events once, at its first sample.
    if (enabled)
        for (int slot = 0; slot < numEffectSlots; ++slot)
            engines[(size_t)slot].processBlock (settings[(size_t)slot], outLeft, outRight, n, sampleRate, tempoBpm,
                                                lastNoteHz, &activity);

    clearBlockEvents ();
}
} // namespace kelvo
