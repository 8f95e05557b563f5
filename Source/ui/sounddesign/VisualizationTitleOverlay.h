#pragma once

// The visualization's title line (product, preset and caption) and its unit
// size, which the editor also uses to place its buttons on that line.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kelvo
{
// The height of the title band: n = round(length / (7 x scale)) within
// 62..110, the result round(n x scale).
int visualizationUnitSize (float length, float scale);

juce::Font overlayBoldFont (int unit);
juce::Font overlayPlainFont (int unit);

// Five rectangles on one row: [0] product, [1] a square for the previous
// preset button, [2] preset name, [3] a square for the next preset button,
// [4] caption.
using TitleOverlayLayout = std::array<juce::Rectangle<int>, 5>;

TitleOverlayLayout layoutTitleOverlay (int width, int unit, float scale, const juce::String& productName,
                                       const juce::String& presetName);

void drawTitleOverlay (juce::Graphics& g, int width, int unit, float scale, const juce::String& productName,
                       const juce::String& presetName, const juce::String& caption, juce::Colour colour);
} // namespace kelvo
