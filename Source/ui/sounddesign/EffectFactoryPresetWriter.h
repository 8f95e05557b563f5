#pragma once

// Writing a factory effect preset into one insert slot's parameters. The type
// defaults writer that goes with it (applyEffectTypeDefaults) is the chain
// editing one, included here so that callers find both in one place.

#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/presets/EffectFactoryPreset.h"
#include "processor/EffectChainEditing.h"

namespace kelvo
{
template <typename Traits>
class CommonSynthProcessor;
struct FMSynthTraits;

// Applies a row to the slot (0-based) of the prefix ("effectSlot"): Mix 50,
// the completed row's Device, the type's default knobs "A".."P", then every
// value of the completed row ("Mix", "A".."P") in its order. Each write is
// host-notified and outside a change gesture; a parameter that does not exist
// is skipped, so a slot index without parameters writes nothing. The slot's
// Type is left alone: the caller sets it and passes it here. Message thread.
void applyEffectFactoryPreset (CommonSynthProcessor<FMSynthTraits>& processor, int slot, InstrumentEffectType type,
                               const EffectFactoryPreset& preset, const juce::String& prefix);
} // namespace kelvo
