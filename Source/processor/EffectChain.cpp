/*
 * Binds the effect slots to their parameters, prepares the effects' states and condenses the
 * voices into the activity record that the slots read. Binding leaves raw pointers for the engine
 * snapshot to read through. In each block summariseVoices has to run before process, which hands
 * the record to the slots and then clears its two event flags. The note counter and held count
 * remembered from the previous summary are what turn plain voice states into events.
 */
#include "processor/EffectChain.h"

#include "effects/catalogue/InstrumentEffectType.h"
#include "engine/EngineParameterCaches.h"
#include "engine/ParameterTrees.h"
#include "fm/FMVoice.h"

#include <algorithm>

namespace kelvo
{
void EffectChain::bindSlotParameters (const RawParameterLookup& rawValue, const EngineParameterCaches& caches)
{
    for (int slot = 0; slot < numEffectSlots; ++slot)
    {
        auto& p = pointers[(size_t)slot];
        const auto prefix = appendSlotNumber (slot, "effectSlot");
        p.type = rawValue (prefix + "Type");
        p.device = rawValue (prefix + "Device");
        for (int k = 0; k < numEffectSlotKnobs; ++k)
        {
            const auto knobId = prefix + effectSlotKnobKeys[k];
            p.knobs[k] = rawValue (knobId);
            for (int flag = 0; flag < numModeFlags; ++flag)
                p.modeFlags[flag][k] = rawValue (knobId + "Mode" + modeFlagSuffixes[flag]);
            // The fixed modulation source lives in the modulation-mode table.
            const auto* entry = caches.findModeEntry (knobId + "Mode");
            p.fixedSource[k] = entry != nullptr ? entry->fixedSource.get () : nullptr;
        }
    }
}

void EffectChain::prepare (double sampleRate)
{
    echo.prepare (sampleRate);
    flanger.prepare (sampleRate);
    reverb.prepare (sampleRate);
    for (auto& engine : engines)
        engine.prepare (sampleRate);
}

void EffectChain::summariseVoices (const FMVoice* voices, const std::uint64_t* startOrder, std::uint64_t startCounter,
                                   float pitchBend, int numSamples, double sampleRate) noexcept
{
    // Only the sixteen playable voices count; the tail slots only finish.
    int held = 0;
    int newest = -1;
    for (int slot = 0; slot < 16; ++slot)
    {
        const auto& voice = voices[slot];
        if (!voice.active || voice.released)
            continue;
        ++held;
        // On equal start orders the later slot wins.
        if (newest < 0 || startOrder[slot] >= startOrder[newest])
            newest = slot;
    }

    const float dt = (float)(numSamples / std::max (sampleRate, 1.0));
    auto& a = activity;
    // Several starts between two summaries give one event: a counter going from 7 to 9 sets the
    // flag once.
    a.noteOnThisBlock = startCounter != startCounterSeen;
    // True only on the change from some held voices to none, so continued silence does not repeat
    // it.
    a.allReleasedThisBlock = heldVoicesSeen > 0 && held == 0;
    a.noteOnCounter = startCounter;
    a.heldVoiceCount = held;
    a.pitchBend = pitchBend;
    a.secondsSinceNoteOn = a.noteOnThisBlock ? 0.0f : a.secondsSinceNoteOn + dt;
    a.secondsSinceAllReleased = a.allReleasedThisBlock ? 0.0f : a.secondsSinceAllReleased + dt;
    // Overlapping notes keep this running; it returns to zero only when no voice is held.
    a.heldSeconds = held == 0 ? 0.0f : a.heldSeconds + dt;
    // With nothing held the last note's values stay, so effects still sounding can follow them.
    if (newest >= 0)
    {
        const auto& voice = voices[newest];
        a.newestFrequency = (float)voice.frequency;
        a.newestVelocity = (float)voice.velocity;
        a.newestPressure = (float)voice.pressure;
        a.newestSlide = (float)voice.slide;
    }
    startCounterSeen = startCounter;
    heldVoicesSeen = held;
}
} // namespace kelvo
