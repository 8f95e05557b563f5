/*
 * Draws a rotary slider as a track, a value or range arc, a shaded body and a dot, and adds a
 * variant that gives the right mouse button its own action. resized() works out the centre, radii,
 * track path and body gradient, and paint() relies on them, so a change to the geometry belongs in
 * resized(). setModulationRange() stores linear fractions, which paint() converts to arc positions
 * through the slider's own value mapping. While no range is shown, the arc runs from the start of
 * the scale to the value.
 */
#include "ui/widgets/RangeArcKnob.h"

#include "ui/widgets/ThemePalette.h"

#include <cfloat>
#include <cmath>

namespace kelvo
{
// The absolute test serves values near zero, where the relative tolerance shrinks towards nothing.
// Elsewhere the tolerance grows with the operands: 0.5 and the next float above it differ by about
// 6e-8, which is within epsilon times 0.5, so they count as equal.
bool approximatelyEqualFloats (float a, float b) noexcept
{
    const float difference = std::abs (a - b);
    if (difference <= FLT_MIN)
        return true;
    return difference <= FLT_EPSILON * std::max (std::abs (a), std::abs (b));
}

RangeArcKnob::RangeArcKnob() : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    // Without the clip, whatever paint() draws past the bounds shows over the neighbours, so keep
    // its shapes inside the component.
    setPaintingIsUnclipped (true);
}

RangeArcKnob::~RangeArcKnob() = default;

// Accepts the two ends in either order and outside 0..1: 0.8 and 0.3 are stored as 0.3 and 0.8. A
// call that changes nothing returns before repaint(), so frequent updates with steady values cost
// no redraw.
void RangeArcKnob::setModulationRange (float start, float end, bool visible)
{
    // Kept in order: the arc spans the same proportions either way round.
    const float lo = juce::jlimit (0.0f, 1.0f, std::min (start, end));
    const float hi = juce::jlimit (0.0f, 1.0f, std::max (start, end));
    start = lo;
    end = hi;
    if (approximatelyEqualFloats (start, rangeStart) && approximatelyEqualFloats (end, rangeEnd) &&
        visible == rangeVisible)
        return;
    rangeStart = start;
    rangeEnd = end;
    rangeVisible = visible;
    repaint();
}

void RangeArcKnob::setMinEditActive (bool) {}

void RangeArcKnob::resized()
{
    juce::Slider::resized();

    const float w = static_cast<float> (getWidth());
    float h = static_cast<float> (getHeight());
    float top = 0.0f;
    const auto textBox = getTextBoxPosition();
    const float boxHeight = static_cast<float> (getTextBoxHeight());
    // The text box takes its height off the drawing area, capped at the full height so that h
    // never turns negative.
    if (textBox == juce::Slider::TextBoxBelow)
        h -= std::min (h, boxHeight);
    else if (textBox == juce::Slider::TextBoxAbove)
    {
        top = std::min (h, boxHeight);
        h -= top;
    }

    // At 60 x 76 px with a 16 px box below, h is 60, d is 46.2, the arc is about 3.9 thick with a
    // radius of about 21.1, and the body radius is about 16.2.
    const float d = std::min (h, w) * 0.77f;
    arcCentre = { w * 0.5f, h * 0.5f + top };
    arcThickness = std::max (d * 0.085f, 2.5f);
    // Half the stroke is taken off so that its outer edge, not its middle, lies on the diameter d.
    // The lower limits keep the radii positive on a tiny or empty component.
    arcRadius = std::max (d * 0.5f - arcThickness * 0.5f, 1.0f);
    bodyRadius = std::max (arcRadius - arcThickness * 1.25f, 1.0f);

    // A path collects what is added to it, so the arc of the previous size has to go first.
    trackPath.clear();
    trackPath.addCentredArc (arcCentre.x, arcCentre.y, arcRadius, arcRadius, 0.0f, startAngle, startAngle + sweepAngle,
                             true);

    bodyBounds = juce::Rectangle<float> (bodyRadius * 2.0f, bodyRadius * 2.0f).withCentre (arcCentre);
    bodyGradient = juce::ColourGradient (juce::Colour (0xff454a52), bodyBounds.getTopLeft(), juce::Colour (0xff171a1f),
                                         bodyBounds.getBottomRight(), false);
    repaint();
}

// Goes from linear fraction to value to arc position, so a skewed slider shows the range on the
// same scale as its value. On 0..100 skewed to have 25 in the middle, fraction 0.25 becomes value
// 25 and arc position 0.5.
float RangeArcKnob::proportionOfFraction (float fraction)
{
    if (fraction <= 0.0f)
        return 0.0f;
    const double value = getMinimum() + (getMaximum() - getMinimum()) * static_cast<double> (fraction);
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (valueToProportionOfLength (value)));
}

void RangeArcKnob::paint (juce::Graphics& g)
{
    const auto& palette = themePalette();
    const float p = juce::jlimit (0.0f, 1.0f, static_cast<float> (valueToProportionOfLength (getValue())));
    const float angle = startAngle + p * sweepAngle;
    const auto accent = findColour (juce::Slider::thumbColourId);
    const auto shades = makeColourShades (accent);
    const float cx = arcCentre.x, cy = arcCentre.y;

    // Angles run clockwise from twelve o'clock, as in addCentredArc: angle 0 is straight up, and
    // startAngle lands at the lower left.
    auto pointAt = [cx, cy] (float a, float r) {
        return juce::Point<float> (cx + r * std::sin (a), cy - r * std::cos (a));
    };

    // Tick dots, both ends included.
    g.setColour (palette.captionText.withAlpha (static_cast<juce::uint8> (0x47)));
    const float tickRadius = std::max (0.18f * arcThickness, 0.9f);
    for (int i = 0; i <= 12; ++i)
    {
        const auto centre = pointAt (startAngle + (static_cast<float> (i) / 12.0f) * sweepAngle,
                                     arcRadius + 0.95f * arcThickness);
        g.fillEllipse (juce::Rectangle<float> (tickRadius * 2.0f, tickRadius * 2.0f).withCentre (centre));
    }

    const juce::PathStrokeType stroke (arcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (palette.track);
    g.strokePath (trackPath, stroke);

    float lo = 0.0f, hi = p;
    if (rangeVisible)
    {
        lo = proportionOfFraction (rangeStart);
        hi = proportionOfFraction (rangeEnd);
    }
    if (lo > hi)
        std::swap (lo, hi);

    // Below 0.2 % of the sweep, about half a degree, nothing is drawn, because the rounded caps
    // would turn even an empty arc into a blob.
    if (hi - lo > 0.002f)
    {
        valuePath.clear();
        valuePath.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle + lo * sweepAngle,
                                 startAngle + hi * sweepAngle, true);
        g.setColour (shades.darker.withAlpha (static_cast<juce::uint8> (0xb8)));
        g.strokePath (valuePath, juce::PathStrokeType (arcThickness * 2.2f, juce::PathStrokeType::curved,
                                                       juce::PathStrokeType::rounded));
        g.setGradientFill (juce::ColourGradient (shades.darker, cx - arcRadius, cy + arcRadius, shades.light,
                                                 cx + arcRadius, cy - arcRadius, false));
        g.strokePath (valuePath, stroke);
    }

    const auto b = bodyBounds;
    g.setColour (palette.shadow);
    g.fillEllipse (b.getX() - 2.0f, b.getY() - 2.0f + std::max (0.09f * bodyRadius, 1.0f), b.getWidth() + 4.0f,
                   b.getHeight() + 4.0f);
    g.setGradientFill (bodyGradient);
    g.fillEllipse (b);
    g.setColour (palette.outline.withAlpha (static_cast<juce::uint8> (0x85)));
    g.drawEllipse (b.getX() + 0.5f, b.getY() + 0.5f, std::max (b.getWidth() - 1.0f, 0.0f),
                   std::max (b.getHeight() - 1.0f, 0.0f), 1.35f);

    // The value dot rides on the arc at the value, also while the range is shown.
    const float dotSize = 2.0f * std::max (0.78f * arcThickness, 3.0f);
    const auto dotCentre = pointAt (angle, arcRadius);
    const float x = dotCentre.x - dotSize * 0.5f, y = dotCentre.y - dotSize * 0.5f;
    g.setColour (palette.shadow.withAlpha (static_cast<juce::uint8> (0xb8)));
    g.fillEllipse (x, y + 1.5f, dotSize, dotSize);
    g.setGradientFill (juce::ColourGradient (darkenColour (accent, 0.38f), x, y + dotSize, accent, x + dotSize, y, false));
    g.fillEllipse (x, y, dotSize, dotSize);
    const float ring = std::max (dotSize - 1.0f, 0.0f);
    g.setColour (shades.light.withAlpha (static_cast<juce::uint8> (0x59)));
    g.drawEllipse (x + 0.5f, y + 0.5f, ring, ring, 1.0f);
}

RightClickToggleSlider::~RightClickToggleSlider() = default;

void RightClickToggleSlider::mouseDown (const juce::MouseEvent& e)
{
    // Remembered from the press so that the following drag and release are kept from the slider
    // too, which never saw this press.
    rightButtonDown = e.mods.isRightButtonDown();
    if (rightButtonDown)
    {
        if (onRightClick)
            onRightClick();
        return;
    }
    juce::Slider::mouseDown (e);
}

void RightClickToggleSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (rightButtonDown)
        return;
    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void RightClickToggleSlider::mouseUp (const juce::MouseEvent& e)
{
    if (rightButtonDown)
    {
        // Cleared without calling the base class, since a release with no matching press must not
        // reach the slider.
        rightButtonDown = false;
        return;
    }
    juce::Slider::mouseUp (e);
}
} // namespace kelvo
