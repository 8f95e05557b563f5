#pragma once

// The clickable text fields of an effect card: the effect's name (a click
// opens the replace picker) and the PRESET selector with its arrows.

#include "ui/widgets/PresetActionButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvo
{
class EffectSelectorControl : public juce::Component
{
public:
    EffectSelectorControl (juce::String initialText, juce::Colour initialColour);
    ~EffectSelectorControl () override;

    // Creates (or replaces) the "<" and ">" buttons that call onPrevious and onNext.
    void createArrowButtons ();
    // Draws like the label: its font, text colour and border, no background.
    void useLabelStyle (const juce::Label& label);
    // Repaints even when the text is unchanged.
    void setText (juce::String newText);

    // The colour the background is painted in for the current mouse state.
    juce::Colour currentFillColour () const;
    // Where the text is drawn.
    juce::Rectangle<int> textArea () const;
    // The colour of the text, which the arrow buttons share.
    juce::Colour arrowInk () const;
    // Gives the arrow buttons the text colour again after a change of style.
    void refreshArrowInk ();

    void paint (juce::Graphics& g) override;
    void resized () override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::String text;
    juce::Colour colour;
    std::function<void ()> onPrevious, onNext, onClick;
    bool hover = false;
    bool pressed = false;
    bool enabledLook = true;
    bool labelStyle = false;
    juce::Font labelFont;
    juce::Colour labelTextColour{0xffffffff};
    juce::BorderSize<int> labelBorder;
    std::unique_ptr<PresetActionButton> previousButton, nextButton;
};

std::unique_ptr<EffectSelectorControl> makeEffectSelectorControl (const juce::String& text, juce::Colour colour);

// The darker colour of a pressed control and the lighter one under the mouse.
juce::Colour pressedSelectorColour (juce::Colour base) noexcept;
juce::Colour hoveredSelectorColour (juce::Colour base) noexcept;

// A card's name plate: the effect's name on a rounded panel; takes no clicks.
class EffectSelectorCard : public juce::Component
{
public:
    EffectSelectorCard (juce::String initialText, juce::Colour initialColour);
    juce::Rectangle<int> captionArea () const;
    void paint (juce::Graphics& g) override;

    juce::String text;
    juce::Colour colour;
};
} // namespace kelvo
