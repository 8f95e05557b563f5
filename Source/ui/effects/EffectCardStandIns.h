#pragma once

// Inert stand-ins for the effect chain page's widgets that the card record
// holds, with the interfaces the editor uses. Replaced by [C1].

#include "effects/catalogue/InstrumentEffectType.h"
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

// The framed panel behind a card's selectors. Replaced by [C1].
class EffectSelectorCard : public juce::Component
{
public:
    explicit EffectSelectorCard (juce::Colour initialColour) : colour (initialColour) {}
    juce::Colour colour;
};

// The curve display of a Parametric EQ card. Replaced by [C1].
class GraphicEqDisplay : public juce::Component
{
public:
    explicit GraphicEqDisplay (juce::Colour initialColour) : colour (initialColour) {}
    juce::Colour colour;
};
// Whether the add-effect picker offers a type. Replaced by [C1].
inline bool isOfferedEffectType (InstrumentEffectType type) { return toInt (type) > 0; }
} // namespace kelvo
