/*
 * Paints the icon buttons from their current size and public fields, so nothing has to be rebuilt
 * after a resize or a field change except by a repaint. JUCE passes the hover and pressed flags
 * into each paintButton, which draws any frame or background first and the glyph over it. Glyph
 * coordinates are local pixels with y growing downwards. Lengths that subtract a margin are
 * clamped at zero so that a tiny button never yields a negative size.
 */
#include "ui/widgets/IconButtons.h"

#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/ThemePalette.h"

#include <cmath>

namespace kelvo
{
namespace
{
// The round caps reach half the thickness past the end points: a 3.0 stroke extends 1.5 px beyond
// the tip of an open path.
juce::PathStrokeType roundStroke (float thickness)
{
    return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

float widthOf (const juce::Component& c) { return static_cast<float> (c.getWidth()); }
float heightOf (const juce::Component& c) { return static_cast<float> (c.getHeight()); }
} // namespace

//==============================================================================
MinimalCloseButton::MinimalCloseButton (juce::Colour buttonColour) : juce::Button (juce::String()), colour (buttonColour) {}

void MinimalCloseButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const float w = widthOf (*this), h = heightOf (*this);
    if (framed)
    {
        const auto inner = drawIconButtonFrame (g, getLocalBounds(), colour, highlighted);
        // An inset of 30 percent per side leaves the middle 40 percent: an inner face 20 px wide
        // gets a cross 8 px wide. The inset comes from the width alone, so the height is clamped
        // separately below.
        const float inset = 0.3f * inner.getWidth();
        const juce::Rectangle<float> r (inner.getX() + inset, inner.getY() + inset,
                                        juce::jmax (inner.getWidth() - 2.0f * inset, 0.0f),
                                        juce::jmax (inner.getHeight() - 2.0f * inset, 0.0f));
        g.setColour (themePalette().iconInk);
        g.drawLine (r.getX(), r.getY(), r.getRight(), r.getBottom(), 1.8f);
        g.drawLine (r.getRight(), r.getY(), r.getX(), r.getBottom(), 1.8f);
        return;
    }

    // Unframed, the cross keeps a 4 px margin: a 20 x 20 button is crossed from (4, 4) to (16,
    // 16). Below 8 px a side collapses to zero length.
    const float rw = juce::jmax (w - 8.0f, 0.0f), rh = juce::jmax (h - 8.0f, 0.0f);
    g.setColour (colour);
    g.drawLine (4.0f, 4.0f, 4.0f + rw, 4.0f + rh, 2.5f);
    g.drawLine (4.0f + rw, 4.0f, 4.0f, 4.0f + rh, 2.5f);
}

//==============================================================================
MinimalPowerButton::MinimalPowerButton (juce::Colour buttonColour) : juce::Button (juce::String()), colour (buttonColour) {}

// Passing an invalid image brings the drawn power glyph back, because paintButton tests isValid on
// every paint.
void MinimalPowerButton::setImage (juce::Image newImage)
{
    image = std::move (newImage);
    repaint();
}

void MinimalPowerButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = widthOf (*this), h = heightOf (*this);
    // A button that toggles on click shows its toggle state; otherwise the owner's lit flag
    // decides, and that starts as true.
    const bool on = getClickingTogglesState() ? getToggleState() : lit;

    if (image.isValid())
    {
        // Restores the clip region and opacity when the branch returns, so neither leaks into
        // later drawing on the same context.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (0.0f, 0.0f, w, h, 0.2f * w, 0.2f * w);
        g.reduceClipRegion (clip);
        // Off wins over hover and press. When on, pressed is tested before hover because JUCE
        // reports a pressed button as highlighted too.
        const float opacity = ! on ? 0.28f : (down ? 0.78f : (! highlighted ? 0.92f : 1.0f));
        g.setOpacity (opacity);
        // Centred placement keeps the proportions: a 200 x 100 image in a 40 x 40 button is drawn
        // 40 x 20, starting at y = 10.
        g.drawImage (image, juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::RectanglePlacement::centred);
        return;
    }

    const juce::Colour ink = on ? colour : disabledAccentColours().base;
    // The radius follows the width only, with 3 px left for the stroke: a 26 x 26 button gives
    // radius 10 and centre (13, 13).
    const float r = juce::jmax (w - 6.0f, 0.0f) / 2.0f;
    const float cx = r + 3.0f;
    const float cy = juce::jmax (h - 6.0f, 0.0f) / 2.0f + 3.0f;
    juce::Path arc;
    // JUCE measures these angles clockwise from the top, so the arc runs from 35 to 325 degrees
    // and leaves a 70 degree gap for the vertical bar.
    arc.addCentredArc (cx, cy, r, r, 0.0f, 0.6108652f, 5.6723200f, true);
    g.setColour (ink);
    g.strokePath (arc, roundStroke (2.2f));
    g.drawLine (cx, 3.0f, cx, cy, 2.2f);
}

//==============================================================================
MinimalDiceButton::MinimalDiceButton (juce::Colour buttonColour) : juce::Button (juce::String()), colour (buttonColour) {}

void MinimalDiceButton::setFace (int newFace)
{
    // Out-of-range faces are clamped, so 0 becomes 1 and 9 becomes 6. Writing the field directly
    // skips both the clamp and the repaint.
    face = juce::jlimit (1, 6, newFace);
    repaint();
}

void MinimalDiceButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = widthOf (*this), h = heightOf (*this);
    juce::Rectangle<float> R (0.0f, 0.0f, w, h);

    if (stacked)
    {
        // The front die gives up two steps of width and height and sits at the bottom left, which
        // leaves room for two outlines behind it. At 40 x 40 the step is 4.4, the front die is
        // 31.2 px square at (0, 8.8), and the farthest outline ends just inside the right edge.
        const float s = juce::jmax (0.11f * w, 2.0f);
        R = { 0.0f, 2.0f * s, juce::jmax (w - 2.0f * s, 0.0f), juce::jmax (h - 2.0f * s, 0.0f) };
        g.setColour (colour.withAlpha (highlighted ? 0.85f : 0.6f));
        // Farthest outline first, so that the nearer one lands on top. The half-pixel offset keeps
        // the 1 px line inside its rectangle.
        for (int k = 2; k >= 1; --k)
        {
            const float kf = static_cast<float> (k);
            g.drawRoundedRectangle (kf * s + 0.5f, 2.0f * s - kf * s + 0.5f, juce::jmax (R.getWidth() - 1.0f, 0.0f),
                                    juce::jmax (R.getHeight() - 1.0f, 0.0f), 0.2f * R.getHeight(), 1.0f);
        }
    }

    drawButtonHoverBackground (g, R, colour, false, highlighted, down);

    const juce::Colour ink = themePalette().iconInk;
    float F = R.getHeight();
    if (! stacked)
    {
        // A single die reserves its lowest 30 percent for one sine cycle and fits the pips into
        // the rest: a height of 40 gives m = 12 and F = 28. A stacked die has no wave and keeps
        // its full height for pips.
        const float m = 0.3f * R.getHeight();
        F = R.getHeight() - m;
        juce::Path wave;
        for (int i = 0; i <= 16; ++i)
        {
            const float t = static_cast<float> (i) / 16.0f;
            const float x = R.getX() + 0.18f * R.getWidth() + t * 0.64f * R.getWidth();
            // The sine is subtracted because y grows downwards, so the first half of the cycle
            // rises.
            const float y = (R.getY() + R.getHeight() - m) + 0.35f * m
                            - std::sin (juce::MathConstants<float>::twoPi * t) * 0.28f * m;
            if (i == 0)
                wave.startNewSubPath (x, y);
            else
                wave.lineTo (x, y);
        }
        g.setColour (ink);
        g.strokePath (wave, roundStroke (1.3f));
    }

    const float L = R.getX() + 0.28f * R.getWidth(), Rx = R.getX() + 0.72f * R.getWidth();
    const float T = R.getY() + 0.28f * F, B = R.getY() + 0.72f * F;
    const juce::Point<float> C (R.getX() + 0.5f * R.getWidth(), R.getY() + 0.5f * F);
    g.setColour (ink);
    auto pip = [&g] (float x, float y) { g.fillRect (juce::Rectangle<float> (x - 1.35f, y - 1.35f, 2.7f, 2.7f)); };
    // The pips add up instead of being listed per face: odd faces take the centre, 2 and up one
    // diagonal, 4 and up the other, 6 the middle row. Face 5 is therefore 1 + 2 + 2.
    if (face % 2 == 1)
        pip (C.x, C.y);
    if (face >= 2)
    {
        pip (L, T);
        pip (Rx, B);
    }
    if (face >= 4)
    {
        pip (Rx, T);
        pip (L, B);
    }
    if (face >= 6)
    {
        pip (L, C.y);
        pip (Rx, C.y);
    }
}

//==============================================================================
MinimalAddButton::MinimalAddButton (juce::Colour buttonColour) : juce::Button (juce::String()), colour (buttonColour) {}

void MinimalAddButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const float w = widthOf (*this), h = heightOf (*this);
    float arm = 7.0f, thickness = 2.5f;
    if (framed)
    {
        drawIconButtonFrame (g, getLocalBounds(), colour, highlighted);
        // The framed plus scales with the shorter side: 28 px gives u = 2, an arm of 6 and a
        // thickness of 3.6. The unframed plus keeps its fixed 7 px arm at every size.
        const float u = juce::jmin (w, h) / 14.0f;
        arm = 3.0f * u;
        thickness = 1.8f * u;
        g.setColour (themePalette().iconInk);
    }
    else
    {
        g.setColour (colour);
    }
    const float cx = w / 2.0f, cy = h / 2.0f;
    g.drawLine (cx, cy - arm, cx, cy + arm, thickness);
    g.drawLine (cx - arm, cy, cx + arm, cy, thickness);
}

//==============================================================================
CardInfoButton::CardInfoButton (juce::Colour buttonColour) : juce::Button (juce::String()), colour (buttonColour) {}

void CardInfoButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto inner = drawIconButtonFrame (g, getLocalBounds(), colour, highlighted);
    g.setColour (themePalette().iconInk);
    // The letter's height follows the face returned by the frame call, not the button's full
    // bounds.
    g.setFont (juce::Font (0.7f * inner.getHeight(), juce::Font::bold));
    g.drawText ("i", inner, juce::Justification::centred, true);
}

//==============================================================================
MasterLimiterButton::MasterLimiterButton (juce::Colour buttonColour) : juce::Button (juce::String()), colour (buttonColour)
{
    // paintButton reads only this toggle state to tell on from off.
    setClickingTogglesState (true);
}

void MasterLimiterButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    juce::Colour ink = getToggleState() ? colour : disabledAccentColours().darker;
    // Pressed comes first, since a pressed button is also highlighted and the hover branch would
    // otherwise hide the stronger brightening.
    if (down)
        ink = brightenColour (ink, 0.18f);
    else if (highlighted)
        ink = brightenColour (ink, 0.1f);
    g.setColour (ink);
    g.setFont (juce::Font (9.0f, juce::Font::bold));
    g.drawText ("LIM", getLocalBounds().toFloat(), juce::Justification::centred, true);
}

//==============================================================================
MinimalSettingsButton::MinimalSettingsButton (juce::Colour buttonColour) : juce::Button (juce::String()), colour (buttonColour) {}

void MinimalSettingsButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = widthOf (*this), h = heightOf (*this);
    drawButtonHoverBackground (g, { 0.0f, 0.0f, w, h }, colour, selected, highlighted, down);
    // The margin is 22 percent of the width on all four sides: 30 x 30 leaves a 16.8 px box and a
    // gear radius of 8.4. Taking the smaller side keeps the gear inside a box that is not square.
    const juce::Rectangle<float> r (0.22f * w, 0.22f * w, juce::jmax (w - 0.44f * w, 0.0f), juce::jmax (h - 0.44f * w, 0.0f));
    g.setColour (themePalette().iconInk);
    g.fillPath (makeGearPath (r.getCentre(), juce::jmin (r.getWidth(), r.getHeight()) / 2.0f));
}

//==============================================================================
MinimalMenuButton::MinimalMenuButton (juce::Colour buttonColour) : juce::Button (juce::String()), colour (buttonColour) {}

void MinimalMenuButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const float w = widthOf (*this), h = heightOf (*this);
    g.setColour (highlighted ? colour : makeColourShades (colour).dark);
    const float rw = juce::jmax (w - 8.0f, 0.0f), rh = juce::jmax (h - 8.0f, 0.0f);
    // Fractions of the height inside the 4 px margins: a height of 28 puts the lines at y = 8, 14
    // and 20.
    for (float f : { 0.2f, 0.5f, 0.8f })
    {
        const float y = 4.0f + rh * f;
        g.drawLine (4.0f, y, 4.0f + rw, y, 2.0f);
    }
}

//==============================================================================
MinimalCaretButton::MinimalCaretButton (bool caretPointsUp, juce::Colour buttonColour)
    : juce::Button (juce::String()), pointsUp (caretPointsUp), colour (buttonColour)
{
}

void MinimalCaretButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const float w = widthOf (*this), h = heightOf (*this);
    float s = 4.5f, thickness = 3.0f;
    juce::Colour ink = colour;
    if (framed)
    {
        drawIconButtonFrame (g, getLocalBounds(), colour, highlighted);
        // Framed, the half-width is a fifth of the button, capped at 4 px from a width of 20
        // upwards.
        s = juce::jmin (0.2f * w, 4.0f);
        thickness = 1.8f;
        ink = themePalette().iconInk;
    }

    // d is half the caret's depth, so its bounding box is centred on the button: s = 4.5 gives d =
    // 3, a caret 9 px wide and 6 px deep.
    const float d = 2.0f * s / 3.0f, cx = w / 2.0f, cy = h / 2.0f;
    juce::Path caret;
    auto threePoints = [&caret] (juce::Point<float> a, juce::Point<float> apex, juce::Point<float> b) {
        caret.startNewSubPath (a);
        caret.lineTo (apex);
        caret.lineTo (b);
    };
    if (pointsLeft)
        threePoints ({ cx + d, cy - s }, { cx - d, cy }, { cx + d, cy + s });
    else if (pointsRight)
        threePoints ({ cx - d, cy - s }, { cx + d, cy }, { cx - d, cy + s });
    else if (pointsUp)
        threePoints ({ cx - s, cy + d }, { cx, cy - d }, { cx + s, cy + d });
    else
        threePoints ({ cx - s, cy - d }, { cx, cy + d }, { cx + s, cy - d });
    g.setColour (ink);
    g.strokePath (caret, roundStroke (thickness));
}

//==============================================================================
void placeCornerBadge (juce::Component& badge, juce::Rectangle<int> card)
{
    badge.setVisible (true);
    // The card must be in the coordinates of the badge's parent. A card at (10, 20) and 100 wide
    // puts the badge at x 99 to 113 and y 17 to 31.
    badge.setBounds (card.getRight() - 11, card.getY() - 3, 14, 14);
    badge.toFront (false);
}
} // namespace kelvo
