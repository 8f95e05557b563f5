/*
 * Draws and drives the text fields of an effect card: a clickable field with optional arrow
 * buttons, and a passive name plate. The field has two looks, a filled rounded background that
 * follows the mouse, or the copied font, colour and border of a label. Mouse handlers only flip
 * the hover and pressed flags and repaint; paint derives the fill from them. The arrow buttons,
 * once created, change the text area, the font and the layout together, so those places test for
 * both buttons.
 */
#include "ui/effects/EffectSelectorControl.h"

#include "ui/widgets/ThemePalette.h"

namespace kelvo
{
EffectSelectorControl::EffectSelectorControl (juce::String initialText, juce::Colour initialColour)
    : text (std::move (initialText)), colour (initialColour)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

EffectSelectorControl::~EffectSelectorControl ()
{
    // The arrows' click handlers capture this, so the buttons go while the other members still
    // exist.
    previousButton.reset ();
    nextButton.reset ();
}

void EffectSelectorControl::createArrowButtons ()
{
    previousButton.reset ();
    nextButton.reset ();
    // The flat chevrons take the ink of the text: in the control's own colour
    // they would vanish into its fill.
    previousButton = std::make_unique<PresetActionButton> ("<", arrowInk ());
    nextButton = std::make_unique<PresetActionButton> (">", arrowInk ());
    previousButton->arrowDirection = -1;
    nextButton->arrowDirection = 1;
    previousButton->flat = true;
    nextButton->flat = true;
    previousButton->setTooltip ("Previous effect preset");
    nextButton->setTooltip ("Next effect preset");
    previousButton->onClick = [this]
    {
        // The callback is looked up at click time, so it may be set or replaced after the arrows
        // are created.
        if (onPrevious)
            onPrevious ();
    };
    nextButton->onClick = [this]
    {
        if (onNext)
            onNext ();
    };
    addAndMakeVisible (*previousButton);
    addAndMakeVisible (*nextButton);
    // The control's own size has not changed, so JUCE would not call this by itself and the new
    // buttons would stay without bounds.
    resized ();
}

void EffectSelectorControl::useLabelStyle (const juce::Label& label)
{
    // The label's look is copied, not followed: after a later change to the label this must be
    // called again.
    labelStyle = true;
    labelFont = label.getFont ();
    labelTextColour = label.findColour (juce::Label::textColourId);
    labelBorder = label.getBorderSize ();
    refreshArrowInk ();
    repaint ();
}

juce::Colour EffectSelectorControl::arrowInk () const
{
    return labelStyle ? labelTextColour : themePalette ()[5];
}

void EffectSelectorControl::refreshArrowInk ()
{
    // Arrows that already have the right colour are left alone, which saves repaints when this
    // runs on every restyle.
    for (auto* arrow : {previousButton.get (), nextButton.get ()})
        if (arrow != nullptr && arrow->colour != arrowInk ())
        {
            arrow->colour = arrowInk ();
            arrow->repaint ();
        }
}

void EffectSelectorControl::setText (juce::String newText)
{
    text = std::move (newText);
    repaint ();
}

juce::Colour pressedSelectorColour (juce::Colour base) noexcept
{
    // Darkens a channel to about 85 percent and drops the fraction: 200 gives 169.49, stored as
    // 169. Alpha is passed on unchanged.
    auto scale = [] (juce::uint8 c) { return (juce::uint8)(int)(c * 0.8474576); };
    return juce::Colour (scale (base.getRed ()), scale (base.getGreen ()), scale (base.getBlue ()), base.getAlpha ());
}

juce::Colour hoveredSelectorColour (juce::Colour base) noexcept
{
    // Shrinks the channel's distance to white, so the result cannot exceed 255: 0 becomes 27 and
    // 255 stays 255.
    auto lift = [] (juce::uint8 c) { return (juce::uint8)(int)(255.0 - (255.0 - c) * 0.8928571); };
    return juce::Colour (lift (base.getRed ()), lift (base.getGreen ()), lift (base.getBlue ()), base.getAlpha ());
}

juce::Colour EffectSelectorControl::currentFillColour () const
{
    // The base colour is chosen first, so a control with the disabled look still reacts to the
    // mouse. Pressed wins over hover, as both are set during a click.
    const auto base = enabledLook ? colour : disabledAccentColours ().dark;
    if (pressed)
        return pressedSelectorColour (base);
    if (hover)
        return hoveredSelectorColour (base);
    return base;
}

juce::Rectangle<int> EffectSelectorControl::textArea () const
{
    // With arrows, 29 pixels stay free on each side. At width 100 the text covers 29 to 71, one
    // pixel clear of the arrows at 12 to 28 and 72 to 88.
    if (previousButton != nullptr && nextButton != nullptr)
        return {29, 0, juce::jmax (getWidth () - 58, 0), juce::jmax (getHeight (), 0)};
    if (labelStyle)
        return labelBorder.subtractedFrom (getLocalBounds ());
    return getLocalBounds ();
}

void EffectSelectorControl::paint (juce::Graphics& g)
{
    const bool arrows = previousButton != nullptr && nextButton != nullptr;
    if (!labelStyle)
    {
        g.setColour (currentFillColour ());
        g.fillRoundedRectangle (getLocalBounds ().toFloat (), 0.3f * (float)getHeight ());
    }
    g.setColour (arrowInk ());
    // Arrows force the fixed small font even in the label style; only the colour then comes from
    // the label.
    if (arrows)
        g.setFont (juce::Font (10.0f, juce::Font::bold));
    else if (labelStyle)
        g.setFont (labelFont);
    else
        g.setFont (juce::Font (0.66f * (float)getHeight (), juce::Font::bold));
    g.drawFittedText (text, textArea (), juce::Justification::centred, 1, 0.45f);
}

void EffectSelectorControl::resized ()
{
    if (previousButton == nullptr || nextButton == nullptr)
        return;
    // Twelve pixels are kept free at each end. When space is short the left arrow is served first:
    // at width 40 it gets all 16 pixels and the right one gets none.
    const int w = juce::jmax (getWidth () - 24, 0);
    const int a = juce::jmin (w, 16);
    const int b = juce::jmin (w - a, 16);
    const int h = juce::jmax (getHeight (), 0);
    previousButton->setBounds (12, 0, a, h);
    nextButton->setBounds (12 + w - b, 0, b, h);
}

void EffectSelectorControl::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint ();
}

void EffectSelectorControl::mouseExit (const juce::MouseEvent&)
{
    // Leaving also drops the pressed look, so the field does not stay dark if the pointer goes
    // away.
    hover = false;
    pressed = false;
    repaint ();
}

void EffectSelectorControl::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint ();
}

void EffectSelectorControl::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    repaint ();
    // A release outside the control still counts as a click.
    if (onClick)
        onClick ();
}

std::unique_ptr<EffectSelectorControl> makeEffectSelectorControl (const juce::String& text, juce::Colour colour)
{
    return std::make_unique<EffectSelectorControl> (text, colour);
}

EffectSelectorCard::EffectSelectorCard (juce::String initialText, juce::Colour initialColour)
    : text (std::move (initialText)), colour (initialColour)
{
    // The second false covers child components too, so clicks reach whatever lies behind the
    // plate.
    setInterceptsMouseClicks (false, false);
}

juce::Rectangle<int> EffectSelectorCard::captionArea () const
{
    return {22, 0, juce::jmax (getWidth () - 44, 0), juce::jmin (getHeight (), 18)};
}

void EffectSelectorCard::paint (juce::Graphics& g)
{
    g.setColour (themePalette ()[2]);
    g.fillRoundedRectangle (getLocalBounds ().toFloat (), 8.0f);
    g.setColour (colour);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawFittedText (text, captionArea (), juce::Justification::centred, 1, 0.65f);
}
} // namespace kelvo
