/*
 * Edits the effect chain purely through parameter writes: inserting, removing, swapping and moving
 * effects, each slot being a group of parameters with a common id prefix. Inserting and removing
 * both first pack the occupied slots to the front by swapping, then reset the slots behind them. A
 * slot counts as occupied when its type is not zero, so the Type parameter decides what the
 * packing keeps. Moving works differently: it goes through the callbacks of its context and leaves
 * empty slots where they are.
 */
#include "processor/EffectChainEditing.h"

#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/core/EffectSlotSettings.h"

namespace kelvo
{
namespace
{
void writeNormalised (juce::RangedAudioParameter* parameter, float normalised)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (normalised);
}

// Plain value snapped to the parameter's legal values, then normalised.
void writePlain (juce::RangedAudioParameter* parameter, float plain)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

juce::String slotBase (const juce::String& prefix, int slotIndex)
{
    return appendSlotNumber (slotIndex, prefix);
}

// Every parameter suffix of a slot in chain order: Type, Device, then each knob
// followed by its ten Mode flags.
const juce::StringArray& slotParameterSuffixes ()
{
    // Built once, on first use. The 17 knobs with ten flags each give 2 + 17 * 11 = 189 suffixes,
    // and swapping and resetting both walk this list, so a slot parameter missing from it would
    // stay behind when its effect moves.
    static const juce::StringArray suffixes = []
    {
        juce::StringArray s{"Type", "Device"};
        for (const auto& key : effectChainKnobKeys ())
        {
            s.add (key);
            for (const auto& flag : effectChainModeFlags ())
                s.add (key + "Mode" + flag);
        }
        return s;
    }();
    return suffixes;
}

bool isOccupied (const EffectChainAccess& chain, int slotIndex)
{
    return chain.slotType (slotIndex) != 0;
}

// Moves the occupied slots to the front in their order; returns how many there are.
int compactChain (const EffectChainAccess& chain, int slotCount, const juce::String& prefix)
{
    // The next free position never passes s, so a swap only brings an effect forward. Types 0, 5,
    // 0, 7 become 5, 0, 0, 7 and then 5, 7, 0, 0, and the result is 2. What an emptied slot still
    // holds in its other parameters travels backwards, which is why the callers reset the rest.
    int next = 0;
    for (int s = 0; s < slotCount; ++s)
    {
        if (isOccupied (chain, s))
        {
            swapEffectSlots (chain, next, s, prefix);
            ++next;
        }
    }
    return next;
}
} // namespace

const juce::StringArray& effectChainKnobKeys ()
{
    static const juce::StringArray keys{"Mix", "A", "B", "C", "D", "E", "F", "G", "H",
                                        "I",   "J", "K", "L", "M", "N", "O", "P"};
    return keys;
}

const juce::StringArray& effectChainModeFlags ()
{
    static const juce::StringArray flags{"On",       "At",    "Wheel", "Slide", "Expression",
                                         "Velocity", "Swell", "Lfo",   "Min",   "Invert"};
    return flags;
}

bool insertEffectIntoChain (const EffectChainAccess& chain, int afterIndex, int type, int slotCount,
                            const juce::String& prefix, int* newIndex)
{
    // Set first, so every refusal below leaves the caller with -1.
    if (newIndex != nullptr)
        *newIndex = -1;

    // Besides None, a type outside the catalogue is refused: the Type parameter
    // would snap it to another type and the insert would report the wrong effect.
    const int lastType = instrumentEffectTypeNames ().size () - 1;
    if (afterIndex < -1 || afterIndex >= slotCount || type <= toInt (InstrumentEffectType::None) || type > lastType ||
        slotCount <= 0)
        return false;

    // The position is counted before packing, while afterIndex still refers to the slots as the
    // caller saw them. With types 5, 0, 7, 0 and afterIndex 0, used is 2 and before is 1; an
    // afterIndex of -1 puts the new effect first.
    int used = 0, before = 0;
    for (int s = 0; s < slotCount; ++s)
    {
        if (isOccupied (chain, s))
        {
            ++used;
            if (s <= afterIndex)
                ++before;
        }
    }
    // A full chain is refused before any parameter has been written.
    if (used >= slotCount)
        return false;

    const int next = compactChain (chain, slotCount, prefix);
    for (int s = next; s < slotCount; ++s)
        resetEffectSlot (chain, s, prefix);

    // Open the gap: the effects from position `before` move one slot back and the
    // freshly reset slot comes to `before`.
    for (int i = used; i > before; --i)
        swapEffectSlots (chain, i, i - 1, prefix);

    // In the example the packed chain 5, 7, 0, 0 has by now become 5, 0, 7, 0, and the new effect
    // goes into slot 1.
    const auto base = slotBase (prefix, before);
    writePlain (chain.findParameter (base + "Type"), (float)type);
    writeNormalised (chain.findParameter (base + "MixModeOn"), 1.0f);
    applyEffectTypeDefaults (chain, before, type, prefix);

    if (newIndex != nullptr)
        *newIndex = before;
    return true;
}

void removeEffectFromChain (const EffectChainAccess& chain, int slotIndex)
{
    if (slotIndex < 0 || slotIndex >= chain.slotCount)
        return;

    // Type lives in the main tree only, so the combined lookup finds it there.
    writeNormalised (chain.findParameter (slotBase (chain.prefix, slotIndex) + "Type"), 0.0f);

    // With its type already zero the removed slot is passed over, and the effects behind it close
    // the gap in their order.
    const int used = compactChain (chain, chain.slotCount, chain.prefix);
    for (int s = used; s < chain.slotCount; ++s)
        resetEffectSlot (chain, s, chain.prefix);
}

void swapEffectSlots (const EffectChainAccess& chain, int slotA, int slotB, const juce::String& prefix)
{
    // There is no upper bound check here; ids without a parameter are skipped one by one in the
    // value swap.
    if (slotA == slotB || slotA < 0 || slotB < 0)
        return;
    const auto baseA = slotBase (prefix, slotA);
    const auto baseB = slotBase (prefix, slotB);
    for (const auto& suffix : slotParameterSuffixes ())
        swapParameterValues (chain, baseA + suffix, baseB + suffix);
}

void swapParameterValues (const EffectChainAccess& chain, const juce::String& idA, const juce::String& idB)
{
    auto* a = chain.findParameter (idA);
    auto* b = chain.findParameter (idB);
    if (a == nullptr || b == nullptr)
        return;
    // Both values are read before either is written, or the second write would return the first
    // one's new value. They are normalised, so the plain values carry over only between parameters
    // of the same range.
    const auto valueA = a->getValue ();
    const auto valueB = b->getValue ();
    a->setValueNotifyingHost (valueB);
    b->setValueNotifyingHost (valueA);
}

void resetEffectSlot (const EffectChainAccess& chain, int slotIndex, const juce::String& prefix)
{
    const auto base = slotBase (prefix, slotIndex);
    for (const auto& suffix : slotParameterSuffixes ())
        if (auto* parameter = chain.findParameter (base + suffix))
            parameter->setValueNotifyingHost (parameter->getDefaultValue ());
}

// Writes the device and the macros only. Type is left to the caller, and Mix keeps the value it
// had, since the mix set below only completes the record for normalising.
void applyEffectTypeDefaults (const EffectChainAccess& chain, int slotIndex, int type, const juce::String& prefix)
{
    EffectSlotSettings settings;
    settings.type = (uint32_t)juce::jmax (0, type);
    settings.device = defaultEffectDevice (type);
    settings.mix = 0.0f;
    settings.macros = defaultEffectMacroValues (type);
    settings.tempoSync = 0;

    const auto normalised = normalizeEffectSlotSettings (settings);

    const auto base = slotBase (prefix, slotIndex);
    writePlain (chain.findParameter (base + "Device"), (float)normalised.device);
    for (int k = 0; k < effectMacroCount; ++k)
    {
        // The macro index gives the knob's letter: 0 is A, 2 is C.
        const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + k));
        writePlain (chain.findParameter (base + letter), normalised.macros[(size_t)k]);
    }
}

namespace
{
void moveEffect (int slotIndex, int step, const EffectChainMoveContext& context)
{
    // Looks past empty slots to the nearest occupied one and swaps with it. With types 2, 0, 0, 5,
    // moving slot 3 up swaps it with slot 0. If none lies in that direction within the limits,
    // nothing happens and no rebuild is asked for.
    for (int j = slotIndex + step; j < context.slotCount && j >= context.firstSlot; j += step)
    {
        if (context.slotType && context.slotType (j) != 0)
        {
            if (context.swap)
                context.swap (slotIndex, j);
            // Queued on the message loop, so the rebuild runs after the current callback has
            // returned and not in the middle of it. The function is copied, so the context need
            // not live that long.
            if (context.rebuild)
                juce::MessageManager::callAsync (context.rebuild);
            return;
        }
    }
}
} // namespace

void moveEffectUp (int slotIndex, const EffectChainMoveContext& context)
{
    moveEffect (slotIndex, -1, context);
}

void moveEffectDown (int slotIndex, const EffectChainMoveContext& context)
{
    moveEffect (slotIndex, +1, context);
}
} // namespace kelvo
