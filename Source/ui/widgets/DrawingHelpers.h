#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
// An eight-toothed gear with a round hole, for even-odd filling.
juce::Path makeGearPath (juce::Point<float> centre, float radius);

// Fills the round face of an icon button and returns the square around it;
// leaves the graphics' colour at iconInk, ready for the glyph.
juce::Rectangle<float> drawIconButtonFrame (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour, bool on);

// The borderless rounded face of a button, shaded for its state.
void drawButtonHoverBackground (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                                bool active, bool highlighted, bool down);

// The header's preset-name label: repaints itself whenever its text or look changes.
class PresetNameLabel : public juce::Label
{
public:
    PresetNameLabel();

protected:
    void textWasChanged() override;
    void lookAndFeelChanged() override;
};
} // namespace kelvo
