// Which voice plays a note, and the loop that renders the voices.
#include "processor/CommonSynthProcessor.h"

#include "fm/FMSynthTraits.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{

// Decides whether the note begins a new phrase, which restarts the swell, and whether it continues
// the sounding mono voice, then leaves the voice work to startNote. The state of the voices and of
// the key stack is gathered before the new note changes either.
template <typename Traits>
void CommonSynthProcessor<Traits>::noteOn (int channel, int note, int velocity, bool fromUserInterface) noexcept
{
    if (!fromUserInterface)
        midiInput.captureSlideAtNoteOn (channel);

    auto& s = engineBlock.settings;
    auto& stack = engineBlock.monoNotes;
    // Taken before the press below, so that the new key does not count as one already held.
    const bool heldBefore = s.monoMode && stack.count > 0;
    bool freshPhrase = true;
    bool anyActive = false;
    for (int slot = 0; slot < numVoiceSlots; ++slot)
    {
        const auto& voice = engineBlock.voices[(size_t)slot];
        anyActive = anyActive || voice.active;
        // The tail slots from 16 on hold only released copies, so they matter for anyActive but
        // not for the phrase.
        if (slot < 16 && voice.active && !voice.released)
            freshPhrase = false;
    }

    if (s.monoMode)
        stack.press (note, channel, velocity);

    const bool legato = s.monoMode && !s.monoRetrigger && heldBefore;
    // In mono mode the keys decide, not the voices: a second key with retrigger off continues the
    // phrase, while a first key, or any key with retrigger on, starts a new one.
    if (s.monoMode)
        freshPhrase = !legato;

    if (freshPhrase)
    {
        // The phase restarts in either case, but the value drops to zero at once only in silence.
        // While something still sounds it glides there, which avoids a jump.
        swellPhase = 0.0f;
        if (!anyActive)
            swellValue.store (0.0f);
    }

    startNote (velocity, note, channel, legato);
}

// In mono mode the key stack decides what a key release does: lifting an older key only forgets
// it, lifting the top key returns to the one below, and only the last key lets the voice go.
// Otherwise the release goes straight to the allocator.
template <typename Traits> void CommonSynthProcessor<Traits>::noteOff (int channel, int note, int) noexcept
{
    auto& s = engineBlock.settings;
    if (s.monoMode)
    {
        auto& stack = engineBlock.monoNotes;
        const int index = stack.find (note, channel);
        if (index < 0)
            return;
        // Must be worked out before removeAt changes the count.
        const bool wasTop = index == stack.count - 1;
        stack.removeAt (index);
        if (!wasTop)
            return;
        if (stack.count > 0)
        {
            // Back to the key still held most recently.
            const auto top = stack.top ();
            startNote (top.velocity, top.note, top.channel, true);
            return;
        }
    }
    voiceAllocator.release (note, channel);
}

// Tries to carry the sounding voice on to the new key, and starts a fresh voice when legato does
// not apply or no voice is active. noteOff always asks for legato, so the retrigger test here is
// what makes a return to an earlier key start anew when retrigger is on.
template <typename Traits>
int CommonSynthProcessor<Traits>::startNote (int velocity, int note, int channel, bool legato) noexcept
{
    const auto& s = engineBlock.settings;
    if (legato && s.monoMode && !s.monoRetrigger)
    {
        const int slot = voiceAllocator.retargetNewest (velocity, note, channel);
        if (slot >= 0)
        {
            // The retargeted voice glides to the new key's expression.
            midiInput.applyLegatoRetarget (engineBlock.voices[(size_t)slot]);
            return slot;
        }
    }

    const int slot = voiceAllocator.start (velocity, note, channel);
    midiInput.applyNoteStart (engineBlock.voices[(size_t)slot], isArpeggiatorOrSequencerOn ());
    return slot;
}

template <typename Traits> int CommonSynthProcessor<Traits>::chooseVoice () noexcept
{
    return voiceAllocator.chooseSlot ();
}

template <typename Traits> int CommonSynthProcessor<Traits>::moveVoiceToTailSlot (int slot) noexcept
{
    return voiceAllocator.moveToTailSlot (slot);
}

template <typename Traits> void CommonSynthProcessor<Traits>::spreadPanByPitchOrder () noexcept
{
    voiceAllocator.spreadPanByPitchOrder ();
}

// Works in steps of at most 32 samples, so 100 samples run as 32, 32, 32 and 4. Each step brings
// parameters and modulation up to date before the voices render, and moves the smoothers on
// afterwards.
template <typename Traits>
void CommonSynthProcessor<Traits>::renderVoices (juce::AudioBuffer<float>& buffer, int startSample,
                                                 int numSamples) noexcept
{
    for (int offset = 0; offset < numSamples;)
    {
        const int m = std::min (32, numSamples - offset);

        // The exchange clears the flag before the work is done, so a change that arrives meanwhile
        // is picked up by the next step.
        if (engineSnapshotDirty.exchange (false))
        {
            smoothingRegistry.updateTargets ();
            parametersChanged = true;
            snapshotTrigger.force ();
        }

        updateLfoAndSwell (modulationSourceParameters, currentTempoBpm (), sampleRate, m, lfoPhase, swellPhase,
                           lfoValue, swellValue);
        // Has to follow the LFO update and precede the voices, or they would play this step with
        // old modulation.
        snapshotWhenSourcesMoved ();

        voiceAllocator.render (buffer, startSample + offset, m, sampleRate);

        // A smoother still ramping moves the next step's parameters.
        if (!smoothingRegistry.activeList.empty ())
            snapshotTrigger.force ();
        smoothingRegistry.advance (m);
        midiInput.smoothControllers (m);

        offset += m;
    }
}

// Collects the present source values and lets the trigger decide whether a new snapshot is worth
// taking. Controller levels are fetched only when the trigger follows them; otherwise its
// remembered ones are handed back.
template <typename Traits> void CommonSynthProcessor<Traits>::snapshotWhenSourcesMoved () noexcept
{
    bool anyActive = false;
    for (const auto& voice : engineBlock.voices)
        anyActive = anyActive || voice.active;
    const uint32_t effectBits = engineSnapshot.effectSourceBits;

    const auto controllers = snapshotTrigger.followsControllers (anyActive, effectBits)
                                 ? getModulationSourceLevels ()
                                 : snapshotTrigger.rememberedControllers ();
    // Relaxed order is enough, as renderVoices has just had these values updated on the same
    // thread.
    const float lfo = lfoValue.load (std::memory_order_relaxed);
    const float swell = swellValue.load (std::memory_order_relaxed);
    if (snapshotTrigger.isSnapshotDue (lfo, swell, controllers, anyActive, effectBits))
        runEngineSnapshot ();
}

using FMCommon = CommonSynthProcessor<FMSynthTraits>;
// The template bodies live in this source file, so other files can link only to the members
// instantiated here. A member added above needs its own line.
template void FMCommon::noteOn (int, int, int, bool) noexcept;
template void FMCommon::noteOff (int, int, int) noexcept;
template int FMCommon::startNote (int, int, int, bool) noexcept;
template int FMCommon::chooseVoice () noexcept;
template int FMCommon::moveVoiceToTailSlot (int) noexcept;
template void FMCommon::spreadPanByPitchOrder () noexcept;
template void FMCommon::renderVoices (juce::AudioBuffer<float>&, int, int) noexcept;
template void FMCommon::snapshotWhenSourcesMoved () noexcept;
} // namespace kelvo
