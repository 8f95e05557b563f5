#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kelvo
{
// The fixed colours of the interface, addressed by position 0..10.
struct ThemePalette
{
    juce::Colour windowBackground { 0xff1a1d21 };
    juce::Colour cardFill { 0xff22262c };
    juce::Colour insetFill { 0xff23262c };
    juce::Colour litInk { 0xff111318 };
    juce::Colour shadow { 0xff0c0e11 };
    juce::Colour iconInk { 0xff111318 };
    juce::Colour brightText { 0xfff0f2f5 };
    juce::Colour text { 0xffd4d7dc };
    juce::Colour captionText { 0xffa7abb2 };
    juce::Colour outline { 0xff3b3f46 };
    juce::Colour track { 0xff30343a };

    static constexpr int numColours = 11;

    // Entry by its position in the table (0 windowBackground .. 10 track).
    const juce::Colour& operator[] (int index) const noexcept;
};

const ThemePalette& themePalette();

// Four shades derived from one colour.
struct ColourShades
{
    juce::Colour light, base, dark, darker;
};

// Brightening by a: each of red, green and blue becomes 255 - (255 - c) / (1 + a);
// darkening: c / (1 + a). Single precision, truncated, alpha kept. Every shade of
// the interface goes through these two so that they match to the last bit.
juce::Colour brightenColour (juce::Colour colour, float amount) noexcept;
juce::Colour darkenColour (juce::Colour colour, float amount) noexcept;

ColourShades makeColourShades (juce::Colour colour) noexcept;

// The colour set of one control family.
struct AccentColours
{
    AccentColours (juce::Colour primaryColour, juce::Colour secondaryColour, juce::Colour tertiaryColour) noexcept;

    juce::Colour primary, secondary, tertiary;
    ColourShades shades;
};

// The grey set drawn for a switched-off control.
const ColourShades& disabledAccentColours();

std::unique_ptr<juce::Label> makeBoldCentredLabel (const juce::String& text);
void styleKnobColours (juce::Slider& slider, juce::Label& label, const AccentColours& accent, bool enabled);
void styleArcKnob (juce::Slider& slider, const AccentColours& accent);
} // namespace kelvo
