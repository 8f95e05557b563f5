/*
 * Works out pixel sizes for the visualization: a base unit from a length and the display scale,
 * and the five rectangles of the title line. The title line is laid out from left to right, each
 * rectangle starting from the one before it, with text widths measured in the bold or plain font.
 */
#include "ui/sounddesign/SoundDesignStandIns.h"

#include <cmath>

namespace kelvo
{
int visualizationUnitSize (float length, float scale)
{
    const float s = scale > 0.0f ? scale : 1.0f;
    // Clamping comes before the scale is applied again: length 1400 at scale 2 gives 100 and a
    // result of 200.
    const int n = juce::jlimit (62, 110, static_cast<int> (std::lround (length / (7.0f * s))));
    return static_cast<int> (std::lround (static_cast<float> (n) * s));
}

namespace
{
int textWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return static_cast<int> (std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth ()));
}
} // namespace

TitleOverlayLayout layoutTitleOverlay (int width, int unit, float scale, const juce::String& productName,
                                       const juce::String& presetName)
{
    const auto r = [] (float v) { return static_cast<int> (std::nearbyint (v)); };
    const int left = juce::jmax (24, unit - r (28.0f * scale)) + r (32.0f * scale);
    const int right = juce::jmax (left, width - r (30.0f * scale));
    const int top = r (13.0f * scale);
    const int row = juce::jmax (1, unit / 3);
    const int gap = r (8.0f * scale);
    const juce::Font bold (static_cast<float> (unit) * 0.25f, juce::Font::bold);
    const juce::Font plain (static_cast<float> (unit) * 0.25f);

    TitleOverlayLayout rects;
    rects[0] = {left, top, juce::jmin (textWidth (productName.toUpperCase (), bold) + 2, right - left), row};
    rects[1] = {rects[0].getRight () + 2 * gap, top, row, row};
    const int x2 = rects[1].getX () + row + gap;
    // The name gives way first: its width leaves room for a gap and the next-preset square before
    // the right edge.
    rects[2] = {x2, top, juce::jlimit (0, juce::jmax (0, right - gap - x2 - row), textWidth (presetName, plain) + 2),
                row};
    rects[3] = {rects[2].getRight () + gap, top, row, row};
    const int x4 = rects[3].getX () + row + 2 * gap;
    rects[4] = {x4, top, juce::jmax (0, right - x4), row};
    return rects;
}
} // namespace kelvo
