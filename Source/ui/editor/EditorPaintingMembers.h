/*
 * Paints the editor background and the cards behind the knobs, and decides whether the scope
 * buffer is marked active. paint fills the window in plain pixels, then calls paintCardPass twice
 * over the same viewport, normal cards first and dimmed ones after, each pass in scaled design
 * coordinates. updateScopeFeed reduces the visibility of the window, the full-window view and the
 * key strip to one atomic flag on the processor; visibilityChanged and the refresh timer both run
 * it.
 */
#pragma once

// Background, knob cards and the scope feed flag.

#include "ui/editor/CommonPagedSynthEditor.h"
#include "ui/editor/EditorLayoutHelpers.h"

namespace kelvo
{
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::paint (juce::Graphics& g)
{
    if (visualizationFullscreen)
    {
        g.fillAll (juce::Colour (0xff080604));
        return;
    }

    const auto& palette = themePalette ();
    const juce::Colour first = palette.windowBackground.interpolatedWith (accentColours.tertiary, 0.11f);
    // The cast truncates, so a channel of 200 becomes 178. Alpha is passed on unscaled.
    const auto scaled = [] (juce::uint8 c) { return static_cast<juce::uint8> (static_cast<float> (c) * 0.8928571f); };
    const juce::Colour base = palette.windowBackground;
    const juce::Colour second (scaled (base.getRed ()), scaled (base.getGreen ()), scaled (base.getBlue ()),
                               base.getAlpha ());
    g.setGradientFill (juce::ColourGradient (first, 0.0f, 0.0f, second, static_cast<float> (this->getWidth ()),
                                             static_cast<float> (this->getHeight ()), false));
    g.fillRect (this->getLocalBounds ());

    paintCardPass (g, instrumentViewport, cardList, palette.insetFill, true);
    paintCardPass (g, instrumentViewport, dimmedCardList, disabledAccentColours ().darker, false);
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::paintCardPass (juce::Graphics& g, juce::Viewport& viewport,
                                                  const std::vector<juce::Rectangle<int>>& cards, juce::Colour colour,
                                                  bool paintEffectCardFrames)
{
    if (!viewport.isVisible ())
        return;
    juce::Graphics::ScopedSaveState save (g);
    // Card and viewport bounds are in design units, so the transform has to be in place before the
    // clip is set from them.
    g.addTransform (
        juce::AffineTransform::scale (uiScale).translated (static_cast<float> (xOffset), static_cast<float> (yOffset)));
    g.reduceClipRegion (viewport.getBounds ());
    // Maps content coordinates to the viewport's parent: a viewport at y 50 scrolled down by 120
    // gives -70, so a card at content y 200 is drawn at 130.
    const juce::Point<int> offset = viewport.getPosition () - viewport.getViewPosition ();

    if (paintEffectCardFrames)
        for (const auto& card : effectGroups)
            if (card != nullptr && card->expandButton != nullptr && card->expandButton->isVisible () &&
                card->expandButton->getParentComponent () == viewport.getViewedComponent () &&
                card->cardBounds.getWidth () >= 1 && card->cardBounds.getHeight () >= 1)
                strokeEffectCardOutline (g, *card, offset, accentColours);

    paintKnobCards (g, cards, offset, colour);
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::paintOverChildren (juce::Graphics&) {}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::updateScopeFeed ()
{
    if (processor->scopeBuffer == nullptr)
        return;
    // isShowing () is also false for a hidden or minimised window, so the flag drops there even
    // though the strip itself still counts as visible.
    const bool wanted = (visualizationFullscreen || (performanceKeys != nullptr && performanceKeys->isVisible ())) &&
                        this->isShowing ();
    processor->scopeBuffer->visualizationActive.store (wanted);
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::visibilityChanged ()
{
    updateScopeFeed ();
}
} // namespace kelvo
