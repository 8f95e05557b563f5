/*
 * Draws a navigation icon in code, with an optional pin-shaped power indicator, and splits mouse
 * releases between page and power callbacks. The geometry methods share one layout: iconArea()
 * gives the icon its square, and with the pin enabled the strip left over holds the pin, on the
 * side indicatorPlacement picks. paintButton() draws the background, then the icon, then the pin.
 * mouseUp() tests the release point against powerClickZone(): a hit calls onPowerClick, a miss
 * takes the normal Button path. A power click leaves powerOn as it was, so the owner has to call
 * setPowerOn() for the pin to turn.
 */
#include "ui/widgets/PageNavButton.h"

#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/ThemePalette.h"

#include <cmath>

namespace kelvo
{
namespace
{
juce::PathStrokeType roundStroke (float thickness)
{
    return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// Icons 3 and 5 measure angles from the right, counter to the rotary convention.
juce::Point<float> polar (float cx, float cy, float radius, float degrees)
{
    // Screen y grows downwards, so angles run clockwise: 0 degrees lies right of the centre and 90
    // degrees below it.
    const float a = juce::degreesToRadians (degrees);
    return { cx + radius * std::cos (a), cy + radius * std::sin (a) };
}
} // namespace

PageNavButton::PageNavButton (int iconNumber, juce::Colour buttonColour)
    : juce::Button (juce::String()), icon (iconNumber), colour (buttonColour)
{
}

PageNavButton::~PageNavButton() = default;

void PageNavButton::setPowerOn (bool on)
{
    if (powerOn == on)
        return;
    powerOn = on;
    repaint();
}

void PageNavButton::enablePowerToggle()
{
    // The icon moves as well, because iconArea() now reserves the strip for the pin.
    // indicatorPlacement is a plain field, so changing it later needs a repaint from the caller.
    hasPowerToggle = true;
    repaint();
}

juce::Rectangle<float> PageNavButton::indicatorBounds() const
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    switch (indicatorPlacement)
    {
        // On a 40 x 28 button this gives x = 28 and y = 9, which puts the pin in the 12-pixel
        // strip beside the 28-pixel icon.
        case 1: return { w - 12.0f, h / 2.0f - 5.0f, 11.0f, 10.0f };
        // The same 11:10 proportions at 1.4 times the size; drawPin() derives its scale from this
        // width.
        case 2: return { 1.0f, h / 2.0f - 7.0f, 15.4f, 14.0f };
        default: return { w / 2.0f - 5.5f, 1.0f, 11.0f, 10.0f };
    }
}

juce::Rectangle<float> PageNavButton::powerClickZone() const
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    // The strip is the width beyond a square: 40 x 28 gives m = 12. A button no wider than tall
    // gets an empty zone for placements 1 and 2, so its clicks go to the page.
    const float m = juce::jmax (w - h, 0.0f);
    switch (indicatorPlacement)
    {
        case 1: return { w - m, 0.0f, m, h };
        case 2: return { 0.0f, 0.0f, m, h };
        // Above the icon the zone is the pin's box plus 3 pixels on each side, 17 x 16, so the
        // rest of the top strip still acts as a page click.
        default: return indicatorBounds().expanded (3.0f);
    }
}

juce::Rectangle<float> PageNavButton::iconArea() const
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    if (! hasPowerToggle)
        return { 0.0f, 0.0f, w, h };

    switch (indicatorPlacement)
    {
        case 1: return { 0.0f, 0.0f, h, h };
        case 2:
        {
            const float m = juce::jmax (w - h, 0.0f);
            return { m, 0.0f, w - m, h };
        }
        default:
        {
            // The strip lies on top: 28 x 40 gives m = 12 and a 28 x 28 square below it. A button
            // wider than tall has no strip here, and the icon keeps the full bounds.
            const float m = juce::jmax (h - w, 0.0f);
            return { 0.0f, m, w, h - m };
        }
    }
}

void PageNavButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto A = iconArea();
    // With activeLook off the button takes the disabled accent and drops the selected look, even
    // when selected is true.
    drawButtonHoverBackground (g, A, activeLook ? colour : disabledAccentColours().base, selected && activeLook,
                               highlighted, down);

    // A 6-pixel margin inside the background; the clamps keep the size from going negative on
    // areas under 12 pixels.
    const juce::Rectangle<float> G (A.getX() + 6.0f, A.getY() + 6.0f, juce::jmax (A.getWidth() - 12.0f, 0.0f),
                                    juce::jmax (A.getHeight() - 12.0f, 0.0f));
    g.setColour ((selected && activeLook) ? themePalette().iconInk : themePalette().litInk);
    drawIcon (g, G);

    if (hasPowerToggle)
        drawPin (g);
}

void PageNavButton::drawIcon (juce::Graphics& g, juce::Rectangle<float> G) const
{
    const float gx = G.getX(), gy = G.getY(), gw = G.getWidth(), gh = G.getHeight();
    const float cx = G.getCentreX(), cy = G.getCentreY();

    // Shapes are fractions of G and scale with the button, while stroke widths stay fixed. Several
    // icons size both axes from gw, so they rely on G being square.
    switch (icon)
    {
        case 0: // folder
        {
            const float t = 0.18f * gh;
            juce::Path tab;
            tab.startNewSubPath (gx, gy + t);
            tab.lineTo (gx, gy);
            tab.lineTo (gx + 0.4f * gw, gy);
            tab.lineTo (gx + 0.4f * gw + t, gy + t);
            g.strokePath (tab, roundStroke (1.6f));
            g.drawRoundedRectangle (gx, gy + t, gw, gh - t, 1.5f, 1.6f);
            break;
        }
        case 1: // one wave period
        {
            juce::Path wave;
            wave.startNewSubPath (gx, cy);
            // A quadratic curve reaches halfway to its control point, so the crest lies a quarter
            // of gh above the centre line, not at gy.
            wave.quadraticTo (gx + 0.25f * gw, gy, gx + 0.5f * gw, cy);
            wave.quadraticTo (gx + 0.75f * gw, gy + gh, gx + gw, cy);
            g.strokePath (wave, roundStroke (2.0f));
            break;
        }
        case 2: // three faders
        {
            const float knobHeights[] = { 0.35f, 0.75f, 0.5f };
            for (int i = 0; i < 3; ++i)
            {
                const float x = gx + (static_cast<float> (i) + 0.5f) * gw / 3.0f;
                g.drawLine (x, gy + gh, x, gy, 1.6f);
                // Fractions count from the bottom: 0.35 puts the knob at gy + 0.65 * gh.
                const float y = gy + gh - gh * knobHeights[i];
                g.fillEllipse (x - 2.2f, y - 2.2f, 4.4f, 4.4f);
            }
            break;
        }
        case 3: // four-pointed sparkle
        {
            const float R = 0.5f * gw, r = 0.4f * R;
            juce::Path star;
            for (int i = 0; i < 4; ++i)
            {
                // The tips sit at 0, 90, 180 and 270 degrees, with inner points halfway between
                // them at 40 percent of the radius, which pulls the sides inwards.
                const auto outer = polar (cx, cy, R, static_cast<float> (i) * 90.0f);
                const auto inner = polar (cx, cy, r, static_cast<float> (i) * 90.0f + 45.0f);
                if (i == 0)
                    star.startNewSubPath (outer);
                else
                    star.lineTo (outer);
                star.lineTo (inner);
            }
            star.closeSubPath();
            g.strokePath (star, roundStroke (1.6f));
            break;
        }
        case 4: // keyboard keys
        {
            g.drawLine (gx, gy, gx + gw, gy, 1.4f);
            const float q = gw / 4.0f;
            for (int k = 0; k < 4; ++k)
                g.drawRect (juce::Rectangle<float> (gx + static_cast<float> (k) * q, gy, q - 1.5f, gh), 1.4f);
            break;
        }
        case 5: // sun
        {
            const float ring = 0.3f * gw;
            g.drawEllipse (cx - ring, cy - ring, 2.0f * ring, 2.0f * ring, 1.8f);
            for (int i = 0; i < 8; ++i)
            {
                const float deg = static_cast<float> (i) * 45.0f;
                g.drawLine (juce::Line<float> (polar (cx, cy, ring, deg), polar (cx, cy, 0.48f * gw, deg)), 1.8f);
            }
            break;
        }
        case 6: // five level bars
        {
            const float step = gw / 5.0f;
            const float k[] = { 0.35f, 0.7f, 1.0f, 0.55f, 0.3f };
            for (int i = 0; i < 5; ++i)
            {
                const float x = gx + (static_cast<float> (i) + 0.5f) * step;
                // Half the bar goes above cy and half below, so a factor of 1.0 spans the full
                // height.
                const float half = gh * k[i] / 2.0f;
                g.drawLine (x, cy - half, x, cy + half, 1.8f);
            }
            break;
        }
        case 7: // 2 x 2 pads
        {
            // Pitch minus cell leaves a gap of 0.12 of the width between pads.
            const float cell = 0.38f * gw, pitch = 0.5f * gw;
            for (int row = 0; row < 2; ++row)
                for (int column = 0; column < 2; ++column)
                    g.drawRoundedRectangle (gx + static_cast<float> (column) * pitch, gy + static_cast<float> (row) * pitch,
                                            cell, cell, 1.5f, 1.6f);
            break;
        }
        case 8: // four squares
        {
            const float side = 0.16f * gw;
            for (float a : { 0.3f, 0.7f })
                for (float b : { 0.3f, 0.7f })
                    g.fillRect (juce::Rectangle<float> (gx + a * gw - side / 2.0f, gy + b * gh - side / 2.0f, side, side));
            break;
        }
        case 9: // routing: four dots joined by three lines
        {
            auto at = [&] (float fx, float fy) { return juce::Point<float> (gx + fx * gw, gy + fy * gh); };
            const juce::Point<float> P[] = { at (0.28f, 0.28f), at (0.72f, 0.28f), at (0.28f, 0.72f), at (0.72f, 0.72f) };
            // Lines go first so that the dots cover their ends; the middle one runs diagonally
            // from top left to bottom right.
            g.drawLine (juce::Line<float> (P[0], P[1]), 1.0f);
            g.drawLine (juce::Line<float> (P[0], P[3]), 1.0f);
            g.drawLine (juce::Line<float> (P[2], P[3]), 1.0f);
            const float d = 0.16f * gw;
            for (auto p : P)
                g.fillEllipse (p.x - d / 2.0f, p.y - d / 2.0f, d, d);
            break;
        }
        case 10: // two stacked rounded rectangles
        {
            for (int i = 0; i < 2; ++i)
            {
                const float off = 3.0f * static_cast<float> (i);
                g.drawRoundedRectangle (gx + 0.175f * gw + off, gy + 0.175f * gh + off, 0.65f * gw, 0.65f * gh, 2.0f, 1.8f);
            }
            break;
        }
        case 11: // rising steps
        {
            const float step = gw / 4.0f;
            for (int i = 0; i < 4; ++i)
            {
                const float fi = static_cast<float> (i);
                // The treads lie at 0.2, 0.42, 0.64 and 0.86 of the height, measured from the
                // bottom.
                const float y = gy + gh - (0.2f + 0.22f * fi) * gh;
                g.drawLine (gx + fi * step, y, gx + (fi + 1.0f) * step, y, 1.8f);
            }
            break;
        }
        case 12: // four step bars
        {
            const float step = gw / 4.0f;
            for (int i = 0; i < 4; ++i)
            {
                const float barH = (i % 2 == 0 ? 0.55f : 0.3f) * gh;
                g.fillRect (juce::Rectangle<float> (gx + static_cast<float> (i) * step + 0.15f * step, cy - barH / 2.0f,
                                                    0.7f * step, barH));
            }
            break;
        }
        case 13: // XY pad
        {
            g.drawRoundedRectangle (G, 2.0f, 1.5f);
            g.drawLine (cx, gy, cx, gy + gh, 1.0f);
            g.drawLine (gx, cy, gx + gw, cy, 1.0f);
            const float side = 0.2f * gw;
            g.fillRect (juce::Rectangle<float> (gx + 0.65f * gw - side / 2.0f, gy + 0.3f * gh - side / 2.0f, side, side));
            break;
        }
        case 14: // question mark
        {
            const float r = 0.26f * gw;
            const float centreY = gy + r + 1.0f;
            juce::Path mark;
            // These angles run clockwise from twelve o'clock, unlike polar(): the hook starts just
            // below the left side, passes over the top and ends at the lower right. The next line
            // joins it to the stem's lower end.
            mark.addCentredArc (cx, centreY, r, r, 0.0f, juce::degreesToRadians (-99.0f), juce::degreesToRadians (144.0f), true);
            mark.lineTo (cx, gy + r + 1.0f + 1.7f * r);
            g.strokePath (mark, roundStroke (1.8f));
            g.fillRect (juce::Rectangle<float> (cx - 1.4f, gy + gh - 2.8f, 2.8f, 2.8f));
            break;
        }
        // An unknown icon number leaves the glyph blank; paintButton() still draws the background
        // and the pin.
        default: break;
    }
}

void PageNavButton::drawPin (juce::Graphics& g) const
{
    // The pin at rest in its 11 x 10 box: head on top, needle pointing down.
    juce::Path pin;
    pin.startNewSubPath (3.0f, 1.0f);
    pin.lineTo (8.0f, 1.0f);
    pin.lineTo (7.5f, 4.0f);
    pin.lineTo (9.0f, 6.0f);
    pin.lineTo (2.0f, 6.0f);
    pin.lineTo (3.5f, 4.0f);
    pin.closeSubPath();
    pin.startNewSubPath (5.5f, 6.0f);
    pin.lineTo (5.5f, 9.0f);

    const auto b = indicatorBounds();
    // The needle points at the icon: a quarter turn clockwise makes it point left from the
    // right-hand strip, the opposite turn makes it point right. Off tilts it 45 degrees
    // counter-clockwise from there.
    float degrees = indicatorPlacement == 1 ? 90.0f : (indicatorPlacement == 2 ? -90.0f : 0.0f);
    if (! powerOn)
        degrees -= 45.0f;
    const float s = b.getWidth() / 11.0f;
    // The turn comes first, about the centre of the unscaled box at (5.5, 5); after scaling or
    // moving, that pivot would no longer be the pin's centre.
    const auto transform = juce::AffineTransform::rotation (juce::degreesToRadians (degrees), 5.5f, 5.0f)
                               .scaled (s)
                               .translated (b.getX(), b.getY());
    g.setColour (colour);
    g.strokePath (pin, roundStroke (1.4f), transform);
}

void PageNavButton::mouseUp (const juce::MouseEvent& e)
{
    if (! hasPowerToggle || ! onPowerClick)
    {
        juce::Button::mouseUp (e);
        return;
    }

    const auto zone = powerClickZone();
    const auto p = e.position;
    // The right and bottom edges are exclusive, so an empty zone matches nothing. The release
    // point decides, not where the press began.
    const bool inZone = p.x >= zone.getX() && p.y >= zone.getY() && p.x < zone.getRight() && p.y < zone.getBottom();
    if (! inZone)
    {
        juce::Button::mouseUp (e);
        return;
    }

    // Let the framework release the press and tell its listeners, but keep
    // the page's own click callback out of it.
    auto pageClick = std::move (onClick);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly; otherwise
    // the base class might still find something to call.
    onClick = nullptr;
    // Listeners run inside the base mouseUp() and may delete this button. After that no member may
    // be touched, not even to restore onClick.
    juce::Component::SafePointer<PageNavButton> self (this);
    juce::Button::mouseUp (e);
    if (self == nullptr)
        return;
    // Restored before the power callback runs, so that callback finds onClick in place.
    onClick = std::move (pageClick);
    if (onPowerClick)
        onPowerClick();
}
} // namespace kelvo
