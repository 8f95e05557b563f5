#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
// The instrument's small square buttons, each drawing a vector glyph scaled to
// its size. Owners set the public fields after construction and repaint after
// a later change unless a setter does it.

// A cross; framed draws it on a round face.
struct MinimalCloseButton : public juce::Button
{
    explicit MinimalCloseButton (juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour colour;
    bool framed = false;
};

// An image (the logo) or a power glyph.
struct MinimalPowerButton : public juce::Button
{
    explicit MinimalPowerButton (juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void setImage (juce::Image newImage);

    juce::Colour colour;
    juce::Image image;
    bool lit = true;
};

// A die with one to six pips; stacked draws three dice stepping up and right.
struct MinimalDiceButton : public juce::Button
{
    explicit MinimalDiceButton (juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void setFace (int newFace);

    juce::Colour colour;
    int face = 5;
    bool stacked = false;
};

// A plus; framed draws it on a round face.
struct MinimalAddButton : public juce::Button
{
    explicit MinimalAddButton (juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour colour;
    bool framed = false;
};

// An "i" badge on a round face.
struct CardInfoButton : public juce::Button
{
    explicit CardInfoButton (juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour colour;
};

// The text "LIM"; every click flips its toggle state.
struct MasterLimiterButton : public juce::Button
{
    explicit MasterLimiterButton (juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour colour;
};

// A gear on a rounded face; selected while the Settings page is shown.
struct MinimalSettingsButton : public juce::Button
{
    explicit MinimalSettingsButton (juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour colour;
    bool selected = false;
};

// Three horizontal lines.
struct MinimalMenuButton : public juce::Button
{
    explicit MinimalMenuButton (juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour colour;
};

// A caret pointing down, up, right or left (left wins over right, both over up).
struct MinimalCaretButton : public juce::Button
{
    MinimalCaretButton (bool caretPointsUp, juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    bool pointsUp = false;
    bool pointsRight = false;
    bool pointsLeft = false;
    bool framed = false;
    juce::Colour colour;
};

// Shows a 14 x 14 info badge overhanging the card's top-right corner by 3 px
// and brings it to the front without taking keyboard focus.
void placeCornerBadge (juce::Component& badge, juce::Rectangle<int> card);
} // namespace kelvo
