#pragma once

// The PRESET selector's menu: one item per row of the slot's list, in list
// order, named as stored, the slot's current row ticked; and the row a menu result chooses.

#include "effects/presets/EffectFactoryPreset.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kelvo
{
// Item ids are the row positions plus one; every item enabled, the row at
// currentRow ticked (none when it names no row), with no separators,
// headings or submenus.
juce::PopupMenu makeEffectPresetMenu (const std::vector<EffectFactoryPreset>& list, int currentRow = -1);

// The row position a menu result names, -1 when the menu was dismissed.
int effectPresetMenuChoice (int result) noexcept;
} // namespace kelvo
