#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace kelvo
{
// The default preset list of an effect type: its table asked for the Device
// or Devices that stand for the type. Rows come back as the table stores them
// (mode -1 in the tables kept per Device). Empty outside 1..46 and for the
// types without presets.
std::vector<EffectFactoryPreset> effectFactoryPresetsForType (int type);

// The list the effect picker and the random sound generator offer: a shorter
// hand-picked list for some types, the default list for the others, every row
// completed by normalizeEffectFactoryPreset.
std::vector<EffectFactoryPreset> curatedEffectPresetsForType (int type);

// Completes a row for a type: the type's default knobs, a mix of 50 (100 for
// the effects that are not a blend: gate, limiter, width, gain and channel
// utilities), the row's pairs laid over them in order (keys other than "Mix"
// and "A".."P" are ignored), the slot-settings normaliser, and Sync on for the
// Delay and the tempo-synced types. A Compressor row keeps its own knobs and
// lands on the Device its F selects (F / 25, rounded). The result holds "Mix",
// "A".."P" in order and the Device that applying it selects. Normalising it
// again changes nothing.
EffectFactoryPreset normalizeEffectFactoryPreset (int type, const EffectFactoryPreset& row);
} // namespace kelvo
