/*
 * Turns preset rows into popup items and a popup result back into a row, offset by one because a
 * dismissed JUCE menu returns 0.
 */
#include "ui/effects/EffectPresetMenu.h"

namespace kelvo
{
juce::PopupMenu makeEffectPresetMenu (const std::vector<EffectFactoryPreset>& list, int currentRow)
{
    juce::PopupMenu menu;
    for (size_t i = 0; i < list.size (); ++i)
        menu.addItem ((int)i + 1, list[i].name, true, (int)i == currentRow);
    return menu;
}

int effectPresetMenuChoice (int result) noexcept
{
    return result >= 1 ? result - 1 : -1;
}
} // namespace kelvo
