#pragma once

// The visualization settings menu: its items and what a chosen item changes.

#include "processor/UserSettingsFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
// Item IDs: a resolution's ID is its height, a frame rate's is
// frameRateMenuOffset + rate, and the virtual keys item has its own.
constexpr int frameRateMenuOffset = 10000;
constexpr int virtualKeysMenuId = 20300;

// "Max resolution" (720p, 1080p, 1440p, "4K UHD (2160p)"), "Frame rate"
// (15, 30, 60 FPS) and, with the performance keys, "Keyboard" ("Virtual
// keys"); the current choices are ticked.
juce::PopupMenu makeVisualizationSettingsMenu (const VisualizationSettings& settings, bool withKeyboardSection);

// Applies a menu result to settings; false (settings unchanged) when the
// menu was dismissed (result 0 or less).
bool applyVisualizationMenuResult (VisualizationSettings& settings, int result);
} // namespace kelvo
