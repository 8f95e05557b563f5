/*
 * Computes positions and sizes for the editor's cells, chips and window, and paints the card
 * backgrounds. The three layout functions place what they are given from the top down and return a
 * vertical extent, so a caller can put the next block below. The grid returns an absolute y, while
 * the chip layouts start at 0 and return a height. Window sizing works in unscaled units and
 * applies the scale only at the end.
 */
#include "ui/editor/EditorLayoutHelpers.h"

#include "ui/widgets/ThemePalette.h"

#include <BinaryData.h>

#include <cmath>

namespace kelvo
{
// Six cells to a row, 118 apart across and 121 down. The cell at index 7 lands at x 132, y top +
// 121. An empty function leaves its slot blank.
int layoutCellGrid (int top, const std::vector<std::function<void (int, int)>>& cells)
{
    const int n = static_cast<int> (cells.size ());
    for (int i = 0; i < n; ++i)
        if (cells[(size_t)i])
            cells[(size_t)i](14 + (i % 6) * 118, top + (i / 6) * 121);
    // Rounds up to whole rows: 7 cells take 2 rows and give top + 242, and no cells give top.
    return top + ((n + 5) / 6) * 121;
}

int layoutChipFlow (const std::vector<PresetActionButton*>& buttons, int width, int rowHeight, float fontHeight)
{
    if (buttons.empty ())
        return 0;
    const float height = fontHeight > 0.0f ? fontHeight : static_cast<float> (rowHeight) * 0.5f;
    const juce::Font font = juce::Font (height).boldened ();
    int x = 0, y = 0;
    for (auto* button : buttons)
    {
        if (button == nullptr)
            continue;
        // The button gets the same height its text is measured with, so the width computed below
        // fits that font size.
        button->fontHeight = height;
        const int tw = static_cast<int> (std::lround (font.getStringWidthFloat (button->text)));
        const int cw = juce::jmin (juce::jmax (tw + 28, 64), width);
        // Testing x > 0 keeps a chip as wide as the row from wrapping off a row that is still
        // empty. At width 200 with 90 wide chips, the second ends at 188 and stays, while the
        // third would start at 196 and wraps.
        if (x > 0 && x + cw > width)
        {
            x = 0;
            y += rowHeight + 6;
        }
        button->setBounds (x, y, cw, rowHeight);
        x += cw + 8;
    }
    return y + rowHeight;
}

int layoutChipGroups (const std::vector<ChipGroup>& groups, int width, float fontHeight)
{
    if (groups.empty ())
        return 0;
    // The 24 is the four gaps of 6 between five columns: width 324 gives chips of 60, the last
    // ending at exactly 324.
    const int c = juce::jmax (1, (width - 24) / 5);
    int y = 0;
    for (const auto& group : groups)
    {
        if (group.heading != nullptr)
        {
            group.heading->setBounds (0, y, width, 20);
            y += 24;
        }
        const int n = static_cast<int> (group.items.size ());
        for (int i = 0; i < n; ++i)
        {
            auto* item = group.items[(size_t)i];
            // A null item still uses up its slot, so later chips keep their columns.
            if (item == nullptr)
                continue;
            item->fontHeight = fontHeight;
            item->setBounds ((i % 5) * (c + 6), y + (i / 5) * 26, c, 20);
        }
        const int rows = (n + 4) / 5;
        // Rows are 26 apart but chips are 20 high, so this leaves 4 below the last row, which the
        // return takes off again. A heading with 7 items gives 24 + 50 - 4 = 70, the bottom edge
        // of the second row.
        y += rows > 0 ? 26 * rows - 2 : 4;
    }
    return y - 4;
}

juce::Rectangle<int> mainDisplayUserArea ()
{
    if (auto* display = juce::Desktop::getInstance ().getDisplays ().getPrimaryDisplay ())
        if (!display->userArea.isEmpty ())
            return display->userArea;
    // Used when no primary display is reported or its area is empty.
    return {0, 0, 1280, 800};
}

void applyInitialEditorSize (juce::Component& editor, const juce::Component& content, int keysStripHeight,
                             bool isStandalone, float scale)
{
    // Keeps the division below away from zero.
    const float s = juce::jmax (scale, 0.25f);
    const int top = isStandalone ? 95 : 81;
    const int userHeight = mainDisplayUserArea ().getHeight ();
    // Screen height in unscaled units, less a margin of 60: 800 at scale 2 allows 370.
    const int maxH = static_cast<int> (std::lround (static_cast<float> (userHeight - 60) / s));
    int h = juce::jmin (top + juce::jmax (420, content.getHeight ()) - 8 + keysStripHeight, maxH);
    // Applied last, so this minimum wins over the screen limit.
    h = juce::jmax (h, top + 100);
    editor.setSize (static_cast<int> (std::lround (static_cast<float> (content.getWidth ()) * s)),
                    static_cast<int> (std::lround (static_cast<float> (h) * s)));
}

void paintKnobCards (juce::Graphics& g, const std::vector<juce::Rectangle<int>>& cards, juce::Point<int> offset,
                     juce::Colour fill)
{
    const auto& palette = themePalette ();
    for (const auto& r : cards)
    {
        // Inset by 2 on each side; the limits at 0 stop very small cards from getting a negative
        // size.
        const juce::Rectangle<float> f (static_cast<float> (r.getX () + offset.x + 2),
                                        static_cast<float> (r.getY () + offset.y),
                                        static_cast<float> (juce::jmax (r.getWidth () - 4, 0)),
                                        static_cast<float> (juce::jmax (r.getHeight (), 0)));
        // Shadow, fill and outline must be drawn in this order, as each covers part of the one
        // before. The cast selects the 0 to 255 version of withAlpha, so 0x75 is about 46 percent.
        g.setColour (palette.shadow.withAlpha (static_cast<juce::uint8> (0x75)));
        g.fillRoundedRectangle (f.translated (0.0f, 3.0f), 13.0f);
        g.setGradientFill (juce::ColourGradient (fill.brighter (0.09f), f.getX (), f.getY (), fill.darker (0.16f),
                                                 f.getRight (), f.getBottom (), false));
        g.fillRoundedRectangle (f, 13.0f);
        g.setColour (palette.outline.withAlpha (static_cast<juce::uint8> (0x40)));
        // The half pixel inset keeps the 1 pixel stroke inside the card's edge.
        g.drawRoundedRectangle (f.getX () + 0.5f, f.getY () + 0.5f, juce::jmax (f.getWidth () - 1.0f, 0.0f),
                                juce::jmax (f.getHeight () - 1.0f, 0.0f), 13.0f, 1.0f);
    }
}

juce::Image loadLogoImage ()
{
    // The cache hands out the same shared image while it holds it, so drawing into the result
    // would alter it for other users too.
    return juce::ImageCache::getFromMemory (KelvoBinaryData::KelvoLogo_png, KelvoBinaryData::KelvoLogo_pngSize);
}
} // namespace kelvo
