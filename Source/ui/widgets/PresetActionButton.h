#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
// The instrument's general-purpose text button: a shaded face with dark text,
// or (flat) the text alone in the button colour; instead of the text it can
// draw a left (-1) or right (+1) chevron.
class PresetActionButton : public juce::Button
{
public:
    PresetActionButton (juce::String buttonText, juce::Colour buttonColour);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // The font the text is drawn in at the current size.
    juce::Font textFont() const;
    // The colour of the text or chevron for the given state.
    juce::Colour inkColour (bool highlighted, bool down) const;

    juce::String text;
    juce::Colour colour;
    int arrowDirection = 0;
    float fontHeight = 0.0f;
    bool selected = false;
    bool flat = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetActionButton)
};
} // namespace kelvo
