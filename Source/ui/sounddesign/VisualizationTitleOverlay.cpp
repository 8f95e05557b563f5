/*
 * Lays out and draws one row of text over the visualization: product name, preset name and
 * caption. Sizes derive from a unit that follows the window's length and the display scale. The
 * layout places five boxes from left to right, each starting from the one before, and drawing
 * recomputes it from the same inputs, so both agree. Boxes 1 and 3 are squares that are reserved
 * here but not painted.
 */
#include "ui/sounddesign/VisualizationTitleOverlay.h"

#include <cmath>

namespace kelvo
{
namespace
{
int roundToInt (float x)
{
    return static_cast<int> (std::lround (x));
}

int textWidth (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty ())
        return 0;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return static_cast<int> (std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth ()));
}
} // namespace

int visualizationUnitSize (float length, float scale)
{
    const float s = scale > 0.0f ? scale : 1.0f;
    // The length is divided by the scale first, so the limits hold in unscaled pixels. Length 1260
    // at scale 2 gives 90, and a unit of 180.
    const int n = juce::jlimit (62, 110, static_cast<int> (std::lround (length / (7.0f * s))));
    return static_cast<int> (std::lround (static_cast<float> (n) * s));
}

juce::Font overlayBoldFont (int unit)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName (), static_cast<float> (unit) * 0.25f, juce::Font::bold);
}

juce::Font overlayPlainFont (int unit)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName (), static_cast<float> (unit) * 0.25f,
                       juce::Font::plain);
}

TitleOverlayLayout layoutTitleOverlay (int width, int unit, float scale, const juce::String& productName,
                                       const juce::String& presetName)
{
    // With unit 90 and scale 1 the row starts at 62 + 32 = 94.
    const int left = juce::jmax (24, unit - roundToInt (28.0f * scale)) + roundToInt (32.0f * scale);
    const int right = juce::jmax (left, width - roundToInt (30.0f * scale));
    const int top = roundToInt (13.0f * scale);
    const int row = juce::jmax (1, unit / 3);
    const int gap = roundToInt (8.0f * scale);

    TitleOverlayLayout r;
    // Measured in capitals and in the bold font, just as it is drawn; a narrower box would cut the
    // name short with an ellipsis.
    const int productWidth =
        juce::jmin (textWidth (overlayBoldFont (unit), productName.toUpperCase ()) + 2, right - left);
    r[0] = {left, top, productWidth, row};
    r[1] = {r[0].getRight () + 2 * gap, top, row, row};
    const int presetX = r[1].getX () + row + gap;
    // Room for a gap and the square of box 3 is set aside first, so a long preset name is
    // shortened instead of pushing that square past the right edge. The inner maximum keeps the
    // upper limit from falling below 0.
    const int presetWidth = juce::jlimit (0, juce::jmax (0, right - gap - presetX - row),
                                          textWidth (overlayPlainFont (unit), presetName) + 2);
    r[2] = {presetX, top, presetWidth, row};
    r[3] = {r[2].getX () + r[2].getWidth () + gap, top, row, row};
    const int captionX = r[3].getX () + row + 2 * gap;
    r[4] = {captionX, top, juce::jmax (0, right - captionX), row};
    return r;
}

void drawTitleOverlay (juce::Graphics& g, int width, int unit, float scale, const juce::String& productName,
                       const juce::String& presetName, const juce::String& caption, juce::Colour colour)
{
    const auto r = layoutTitleOverlay (width, unit, scale, productName, presetName);
    const auto placement = juce::Justification::centredLeft;

    g.setColour (colour);
    g.setFont (overlayBoldFont (unit));
    g.drawText (productName.toUpperCase (), r[0], placement, true);

    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0xd9)));
    g.setFont (overlayPlainFont (unit));
    g.drawText (presetName, r[2], placement, true);

    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x99)));
    g.setFont (
        juce::Font (juce::Font::getDefaultSansSerifFontName (), static_cast<float> (unit) * 0.2f, juce::Font::plain));
    g.drawText (caption.toUpperCase (), r[4], placement, true);
}
} // namespace kelvo
