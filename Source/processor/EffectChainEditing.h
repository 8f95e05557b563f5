#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <type_traits>

namespace kelvo
{
// Editing the chain of insert-effect slots. The chain has no object of its
// own: it is the slot parameters ("effectSlot" + number + "Type", "Device",
// the knobs "Mix" and "A".."P", and each knob's Mode flags). Every operation
// keeps the chain compact: the occupied slots form an unbroken run from the
// first slot, and every slot behind the run holds its parameters' defaults.
// Each write sets a normalised value with host notification, without a
// change gesture. Message thread only.

// What the chain operations need of the processor.
struct EffectChainAccess
{
    // A parameter by ID: the main tree first, then the internal tree; null when unknown.
    std::function<juce::RangedAudioParameter*(const juce::String&)> findParameter;
    // The effect type of a slot index (0 = empty, also for an index outside the chain).
    std::function<int (int)> slotType;
    // The processor's slot count and slot ID prefix.
    int slotCount = 8;
    juce::String prefix{"effectSlot"};
};

// The 17 knob keys in chain order ("Mix", then "A".."P") and the ten Mode
// flag suffixes in the order in which the chain visits them.
const juce::StringArray& effectChainKnobKeys ();
const juce::StringArray& effectChainModeFlags ();

// Inserts an effect of the type right after the slot afterIndex (-1: in front).
// Refuses, writing nothing, for afterIndex outside -1..slotCount-1, the type None, a
// non-positive slotCount or a full chain. *newIndex (when given) receives the
// new slot's index, -1 on refusal.
bool insertEffectIntoChain (const EffectChainAccess& chain, int afterIndex, int type, int slotCount,
                            const juce::String& prefix, int* newIndex);

// Empties the slot and closes the gap; the effects behind it move up.
void removeEffectFromChain (const EffectChainAccess& chain, int slotIndex);

// Exchanges every parameter of two slots (nothing for equal or negative indices).
void swapEffectSlots (const EffectChainAccess& chain, int slotA, int slotB, const juce::String& prefix);

// Exchanges the normalised values of two parameters (nothing when either is unknown).
void swapParameterValues (const EffectChainAccess& chain, const juce::String& idA, const juce::String& idB);

// Writes every parameter of the slot with its declared default.
void resetEffectSlot (const EffectChainAccess& chain, int slotIndex, const juce::String& prefix);

// Gives the slot the starting Device and knobs A..P of the type; Type, Mix and
// the Mode flags are left alone.
void applyEffectTypeDefaults (const EffectChainAccess& chain, int slotIndex, int type, const juce::String& prefix);

// A card's view of the chain for its move buttons.
struct EffectChainMoveContext
{
    std::function<int (int)> slotType;
    std::function<void (int, int)> swap;
    std::function<void ()> rebuild;
    int slotCount = 8;
    int firstSlot = 0;
};

// Exchanges the card's slot with the nearest occupied slot above or below and
// posts the rebuild to the message queue; nothing when there is none.
void moveEffectUp (int slotIndex, const EffectChainMoveContext& context);
void moveEffectDown (int slotIndex, const EffectChainMoveContext& context);

// The same operations on a processor that offers getParameter (main tree, then
// internal tree), getEffectSlotType, getNumEffectSlots and getEffectSlotParameterPrefix.
template <typename Processor> EffectChainAccess makeEffectChainAccess (Processor& processor)
{
    EffectChainAccess access;
    access.findParameter = [&processor] (const juce::String& id) { return processor.getParameter (id); };
    access.slotType = [&processor] (int index) { return static_cast<int> (processor.getEffectSlotType (index)); };
    access.slotCount = processor.getNumEffectSlots ();
    access.prefix = processor.getEffectSlotParameterPrefix ();
    return access;
}

template <typename Processor>
using EnableForProcessor = std::enable_if_t<!std::is_same_v<std::decay_t<Processor>, EffectChainAccess>, int>;

template <typename Processor, EnableForProcessor<Processor> = 0>
bool insertEffectIntoChain (Processor& processor, int afterIndex, int type, int slotCount, const juce::String& prefix,
                            int* newIndex)
{
    return insertEffectIntoChain (makeEffectChainAccess (processor), afterIndex, type, slotCount, prefix, newIndex);
}

template <typename Processor, EnableForProcessor<Processor> = 0>
void removeEffectFromChain (Processor& processor, int slotIndex)
{
    removeEffectFromChain (makeEffectChainAccess (processor), slotIndex);
}

template <typename Processor, EnableForProcessor<Processor> = 0>
void swapEffectSlots (Processor& processor, int slotA, int slotB, const juce::String& prefix)
{
    swapEffectSlots (makeEffectChainAccess (processor), slotA, slotB, prefix);
}

template <typename Processor, EnableForProcessor<Processor> = 0>
void resetEffectSlot (Processor& processor, int slotIndex, const juce::String& prefix)
{
    resetEffectSlot (makeEffectChainAccess (processor), slotIndex, prefix);
}

template <typename Processor, EnableForProcessor<Processor> = 0>
void applyEffectTypeDefaults (Processor& processor, int slotIndex, int type, const juce::String& prefix)
{
    applyEffectTypeDefaults (makeEffectChainAccess (processor), slotIndex, type, prefix);
}
} // namespace kelvo
