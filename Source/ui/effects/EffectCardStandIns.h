#pragma once

// Inert stand-ins for the effect chain page's pieces that the editor shell
// holds, with the interfaces the editor uses. Replaced by [C1].

#include "ui/widgets/IconButtons.h"
#include "ui/widgets/PresetActionButton.h"
#include "ui/widgets/ThemePalette.h"

#include <functional>
#include <memory>
#include <vector>

namespace kelvo
{
// A text with optional previous and next arrows. Replaced by [C1].
class EffectSelectorControl : public juce::Component
{
public:
    EffectSelectorControl (juce::String initialText, juce::Colour initialColour)
        : text (std::move (initialText)), colour (initialColour)
    {
    }

    void setText (const juce::String& newText)
    {
        text = newText;
        repaint ();
    }

    void createArrowButtons ()
    {
        previousButton = std::make_unique<PresetActionButton> ("<", colour);
        previousButton->arrowDirection = -1;
        previousButton->setTooltip ("Previous effect preset");
        previousButton->onClick = [this]
        {
            if (onPrevious)
                onPrevious ();
        };
        nextButton = std::make_unique<PresetActionButton> (">", colour);
        nextButton->arrowDirection = 1;
        nextButton->setTooltip ("Next effect preset");
        nextButton->onClick = [this]
        {
            if (onNext)
                onNext ();
        };
        addAndMakeVisible (*previousButton);
        addAndMakeVisible (*nextButton);
    }

    void useLabelStyle (const juce::Label& label)
    {
        labelStyle = true;
        labelTextColour = label.findColour (juce::Label::textColourId);
        repaint ();
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (labelStyle ? labelTextColour : colour);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawFittedText (text, getLocalBounds (), juce::Justification::centred, 1);
    }

    std::function<void ()> onPrevious, onNext, onClick;
    juce::String text;
    juce::Colour colour;
    bool labelStyle = false;
    juce::Colour labelTextColour{0xffffffff};
    std::unique_ptr<PresetActionButton> previousButton, nextButton;
};

// The widgets of one effect card; only the fields the editor shell reads.
// Replaced by [C1].
struct EffectGroup
{
    int slotIndex = -1;
    int effectType = 0;
    juce::String name;
    bool expanded = false;
    bool active = true;
    bool canInsert = true;
    int presetIndex = -1;
    std::unique_ptr<MinimalCaretButton> expandButton;
    juce::Rectangle<int> cardBounds;
};

// The card's outline, stroked 2 px in the tertiary colour. Replaced by [C1].
inline void strokeEffectCardOutline (juce::Graphics& g, const EffectGroup& card, juce::Point<int> offset,
                                     const AccentColours& colours)
{
    if (card.cardBounds.getWidth () < 1 || card.cardBounds.getHeight () < 1)
        return;
    g.setColour (colours.tertiary);
    g.drawRect (card.cardBounds.translated (offset.x, offset.y).toFloat (), 2.0f);
}

// Cards are drawn in the accent set while the chain and the card are on.
// Replaced by [C1].
inline void applyEffectCardState (EffectGroup&, bool, const AccentColours&) {}
} // namespace kelvo
