/*
 * Draws the selected response curve as a line through 21 evenly spaced samples, with y flipped so
 * that larger values sit higher.
 */
#include "ui/widgets/CurvePreview.h"

#include "ui/widgets/ThemePalette.h"

namespace kelvo
{
float CurvePreview::curveValue (int type, float t) noexcept
{
    switch (type)
    {
        case 1: return t * t;
        case 2: return 1.0f - (1.0f - t) * (1.0f - t);
        case 3: return (3.0f - 2.0f * t) * t * t;
        default: return t;
    }
}

void CurvePreview::paint (juce::Graphics& g)
{
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    g.setColour (themePalette().insetFill);
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, 4.0f);

    // Clamped at zero, so a component smaller than its margins gets no negative plot size.
    const float w = juce::jmax (W - 12.0f, 0.0f), h = juce::jmax (H - 8.0f, 0.0f);
    juce::Path curve;
    for (int i = 0; i <= 20; ++i)
    {
        const float t = static_cast<float> (i) / 20.0f;
        // In a 112 by 48 box with type 1, i = 10 gives t = 0.5 and value 0.25, so the point is
        // (56, 34).
        const juce::Point<float> p (6.0f + w * t, 4.0f + h - h * curveValue (curveType, t));
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    g.setColour (curveColour);
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace kelvo
