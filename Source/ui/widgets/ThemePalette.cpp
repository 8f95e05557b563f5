/*
 * Holds the shared palette and the arithmetic that derives lighter and darker shades, and applies
 * the results to sliders and labels. The brighten and darken functions work channel by channel,
 * and makeColourShades() combines them into a set. The styling functions copy colours into the
 * components, so they have to be called again when the accent or the enabled state changes.
 */
#include "ui/widgets/ThemePalette.h"

namespace kelvo
{
// Out-of-range positions are clamped: -1 gives the first entry and 20 the last. The table's order
// is the meaning of the index, so new colours belong at its end. The reference points into this
// palette and lives as long as it does.
const juce::Colour& ThemePalette::operator[] (int index) const noexcept
{
    const juce::Colour* entries[numColours] = { &windowBackground, &cardFill, &insetFill, &litInk,
                                                &shadow, &iconInk, &brightText, &text,
                                                &captionText, &outline, &track };
    return *entries[juce::jlimit (0, numColours - 1, index)];
}

const ThemePalette& themePalette()
{
    // Built on the first call and shared from then on, so references to it stay valid while the
    // program runs.
    static const ThemePalette palette;
    return palette;
}

namespace
{
// Shrinks the distance to white: 100 brightened by 0.45 gives 255 - 155 / 1.45, about 148.1,
// stored as 148. The result fits a byte as long as the amount is not negative.
juce::uint8 brightenChannel (juce::uint8 c, float factor) noexcept
{
    const float value = 255.0f - (255.0f - static_cast<float> (c)) * factor;
    return static_cast<juce::uint8> (value);
}

// Scales towards black and cuts off the fraction: 100 darkened by 0.28 gives 78.125, stored as 78.
juce::uint8 darkenChannel (juce::uint8 c, float factor) noexcept
{
    const float value = static_cast<float> (c) * factor;
    return static_cast<juce::uint8> (value);
}
} // namespace

juce::Colour brightenColour (juce::Colour colour, float amount) noexcept
{
    const float factor = 1.0f / (1.0f + amount);
    return juce::Colour (brightenChannel (colour.getRed(), factor),
                         brightenChannel (colour.getGreen(), factor),
                         brightenChannel (colour.getBlue(), factor),
                         colour.getAlpha());
}

juce::Colour darkenColour (juce::Colour colour, float amount) noexcept
{
    const float factor = 1.0f / (1.0f + amount);
    return juce::Colour (darkenChannel (colour.getRed(), factor),
                         darkenChannel (colour.getGreen(), factor),
                         darkenChannel (colour.getBlue(), factor),
                         colour.getAlpha());
}

// A channel of 100 yields 148, 100, 78 and 64 from light to darker.
ColourShades makeColourShades (juce::Colour colour) noexcept
{
    return { brightenColour (colour, 0.45f), colour, darkenColour (colour, 0.28f), darkenColour (colour, 0.55f) };
}

// Only the light shade is computed here. The two dark ones are the given secondary and tertiary
// colours, so this set differs from makeColourShades() of the same primary.
AccentColours::AccentColours (juce::Colour primaryColour, juce::Colour secondaryColour, juce::Colour tertiaryColour) noexcept
    : primary (primaryColour),
      secondary (secondaryColour),
      tertiary (tertiaryColour),
      shades { brightenColour (primaryColour, 0.45f), primaryColour, secondaryColour, tertiaryColour }
{
}

const ColourShades& disabledAccentColours()
{
    static const ColourShades grey { juce::Colour (0xff8a8e96), juce::Colour (0xff6a6e76),
                                     juce::Colour (0xff45484d), juce::Colour (0xff2f3136) };
    return grey;
}

std::unique_ptr<juce::Label> makeBoldCentredLabel (const juce::String& text)
{
    // The label stores the capitals, so reading its text back does not return the original
    // spelling.
    auto label = std::make_unique<juce::Label> (juce::String(), text.toUpperCase());
    label->setFont (label->getFont().boldened());
    label->setMinimumHorizontalScale (0.72f);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    return label;
}

void styleKnobColours (juce::Slider& slider, juce::Label& label, const AccentColours& accent, bool enabled)
{
    // Both sets have the same layout, so the lines below serve the enabled and the disabled look
    // alike.
    const ColourShades& shades = enabled ? accent.shades : disabledAccentColours();
    slider.setColour (juce::Slider::thumbColourId, shades.base);
    slider.setColour (juce::Slider::rotarySliderFillColourId, shades.dark);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, shades.darker);
    label.setColour (juce::Label::textColourId, shades.base);
    slider.repaint();
}

void styleArcKnob (juce::Slider& slider, const AccentColours& accent)
{
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 16);
    slider.setColour (juce::Slider::thumbColourId, accent.primary);
    slider.setColour (juce::Slider::rotarySliderFillColourId, accent.secondary);
    slider.setColour (juce::Slider::textBoxTextColourId, accent.shades.light);
}
} // namespace kelvo
