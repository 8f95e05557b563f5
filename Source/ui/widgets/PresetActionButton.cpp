/*
 * Paints a button from its public fields: paintButton gets one ink from inkColour, then draws
 * either a chevron or the text, over a shaded face unless flat is set. The fields are read at
 * paint time and nothing here calls repaint, so code that changes one on a visible button must do
 * that itself.
 */
#include "ui/widgets/PresetActionButton.h"

#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/ThemePalette.h"

namespace kelvo
{
PresetActionButton::PresetActionButton (juce::String buttonText, juce::Colour buttonColour)
    : juce::Button (juce::String()), text (std::move (buttonText)), colour (buttonColour)
{
}

juce::Font PresetActionButton::textFont() const
{
    // Zero or less means automatic: a button 24 pixels high gets 12-pixel text.
    const float height = fontHeight > 0.0f ? fontHeight : static_cast<float> (getHeight()) * 0.5f;
    return juce::Font (height, juce::Font::bold);
}

juce::Colour PresetActionButton::inkColour (bool highlighted, bool down) const
{
    // The face already shows hover and press. A flat button has none, so its ink carries them,
    // with down tested first because a pressed button is usually highlighted too.
    if (! flat)
        return themePalette().iconInk;
    if (down)
        return darkenColour (colour, 0.15f);
    if (highlighted)
        return brightenColour (colour, 0.12f);
    return colour;
}

void PresetActionButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    if (! flat)
        drawButtonHoverBackground (g, { 0.0f, 0.0f, w, h }, colour, selected, highlighted, down);

    const juce::Colour ink = inkColour (highlighted, down);
    g.setColour (ink);

    if (arrowDirection != 0)
    {
        const float a = 0.17f * h, cx = w / 2.0f, cy = h / 2.0f;
        // The sign mirrors the chevron: +1 puts the tip right of centre, -1 left.
        const float dx = static_cast<float> (arrowDirection) * 0.6f * a;
        juce::Path chevron;
        chevron.startNewSubPath (cx - dx, cy - a);
        chevron.lineTo (cx + dx, cy);
        chevron.lineTo (cx - dx, cy + a);
        g.strokePath (chevron, juce::PathStrokeType (juce::jmax (0.09f * h, 1.6f), juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
        return;
    }

    g.setFont (textFont());
    g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, true);
}
} // namespace kelvo
