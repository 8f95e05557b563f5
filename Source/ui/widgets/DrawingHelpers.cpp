/*
 * Supplies shared drawing pieces: a gear outline, two kinds of button face and a label that
 * repaints itself. The gear is only built as a path, which the caller fills, while the button
 * functions paint straight into the graphics context. Both faces derive their shades from the
 * colour passed in, so a button's state shows as a lighter or darker version of it.
 */
#include "ui/widgets/DrawingHelpers.h"

#include "ui/widgets/ThemePalette.h"

#include <cmath>

namespace kelvo
{
namespace
{
// Angles run clockwise from twelve o'clock.
juce::Point<float> pointAtAngle (juce::Point<float> centre, float angle, float radius)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}
} // namespace

juce::Path makeGearPath (juce::Point<float> centre, float radius)
{
    juce::Path path;
    const float root = 0.74f * radius;
    bool first = true;
    for (int i = 0; i < 8; ++i)
    {
        const float a = static_cast<float> (i) * juce::MathConstants<float>::twoPi / 8.0f;
        // Each tooth is a trapezoid, wider at the root than at the tip. Teeth are about 0.785
        // radians apart and take 0.54 at the root, so the line to the next tooth's first point
        // spans the remaining 0.245 as the valley.
        const juce::Point<float> points[] = { pointAtAngle (centre, a - 0.27f, root),
                                              pointAtAngle (centre, a - 0.17f, radius),
                                              pointAtAngle (centre, a + 0.17f, radius),
                                              pointAtAngle (centre, a + 0.27f, root) };
        for (auto p : points)
        {
            if (first)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
            first = false;
        }
    }
    path.closeSubPath();

    const float hole = 0.34f * radius;
    path.addEllipse (centre.x - hole, centre.y - hole, 2.0f * hole, 2.0f * hole);
    // With even-odd filling the ellipse inside the outline is left empty, whichever way the two
    // subpaths wind.
    path.setUsingNonZeroWinding (false);
    return path;
}

juce::Rectangle<float> drawIconButtonFrame (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour, bool on)
{
    // The largest centred square is used, less one pixel on each side. Bounds of 40 by 24 at the
    // origin give side 24 and x = 8, so the circle is 22 wide and starts at (9, 1).
    const int side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const int x = bounds.getX() + (bounds.getWidth() - side) / 2;
    const int y = bounds.getY() + (bounds.getHeight() - side) / 2;
    const float innerSide = static_cast<float> (juce::jmax (side - 2, 0));
    const juce::Rectangle<float> inner (static_cast<float> (x + 1), static_cast<float> (y + 1), innerSide, innerSide);

    g.setColour (on ? colour : darkenColour (colour, 0.28f));
    g.fillEllipse (inner);
    g.setColour (themePalette().iconInk);
    return inner;
}

void drawButtonHoverBackground (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                                bool active, bool highlighted, bool down)
{
    const ColourShades shades = makeColourShades (colour);
    // Active or pressed wins over hovered, so an active button looks the same with the mouse over
    // it.
    const juce::Colour face = (active || down) ? shades.base : (highlighted ? shades.dark : shades.darker);
    const float centreX = area.getX() + area.getWidth() / 2.0f;
    g.setGradientFill (juce::ColourGradient (brightenColour (face, 0.06f), centreX, area.getY(),
                                             darkenColour (face, 0.06f), centreX, area.getBottom(), false));
    g.fillRoundedRectangle (area, 0.25f * area.getHeight());
}

PresetNameLabel::PresetNameLabel() : juce::Label (juce::String(), juce::String()) {}

void PresetNameLabel::textWasChanged() { repaint(); }

void PresetNameLabel::lookAndFeelChanged() { repaint(); }
} // namespace kelvo
