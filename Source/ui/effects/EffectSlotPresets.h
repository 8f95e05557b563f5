#pragma once

// Which factory presets an effect card's PRESET selector offers for a slot,
// how the shown preset is recognised and how a preset index wraps. Plain
// functions over a reader of the slot's plain values.

#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/presets/EffectFactoryPreset.h"

#include <functional>
#include <optional>
#include <vector>

namespace kelvo
{
// "effectSlot" followed by slot + 1.
juce::String effectSlotParameterPrefix (int slot);

// The plain value of a slot key ("Device", "Mix", "A".."P"); nothing when the
// parameter does not exist.
using EffectSlotValueReader = std::function<std::optional<float> (const juce::String& key)>;

// The offered types get their curated list whatever the Device, except the
// Compressor, whose F selects the Device of its rows; the others the table of
// the Device (or engine) the slot's values select.
std::vector<EffectFactoryPreset> effectFactoryPresetsForSlot (InstrumentEffectType type,
                                                              const EffectSlotValueReader& read);

// The position of the first row whose values and Device the slot holds
// (within 0.01; missing parameters count as matching; a row without a Device
// of its own, mode -1, stands for Device 0, where applying it puts the slot),
// -1 for none.
int matchEffectSlotPresetIndex (const std::vector<EffectFactoryPreset>& list, const EffectSlotValueReader& read);

// Any index wrapped into 0..size-1 (-1 gives the last row); -1 for an empty list.
int wrapEffectPresetIndex (int index, int size) noexcept;
} // namespace kelvo
