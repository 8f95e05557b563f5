/*
 * Pins down the fixed palette and the arithmetic that derives lighter and darker shades from one
 * accent colour, then checks the helpers that write those colours into sliders and labels. Colours
 * are compared as hexadecimal strings, so a failure prints readable values and a difference of one
 * step in one channel is enough to fail. Later tests build on the earlier rule: an accent set
 * computes its light shade but takes its dark ones from the colours it is given.
 */
#include "ui/widgets/ThemePalette.h"

#include "ui/widgets/WidgetTestSupport.h"

namespace kelvo
{
namespace
{
using test::hex;

TEST (ThemePaletteColours, ElevenEntriesInTableOrder)
{
    const juce::uint32 expected[] = { 0xff1a1d21, 0xff22262c, 0xff23262c, 0xff111318, 0xff0c0e11, 0xff111318,
                                      0xfff0f2f5, 0xffd4d7dc, 0xffa7abb2, 0xff3b3f46, 0xff30343a };
    const auto& palette = themePalette();
    // The count is asserted before the loop, so a palette of another size stops the test before
    // the index runs past its entries.
    ASSERT_EQ (ThemePalette::numColours, 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (hex (palette[i]), hex (juce::Colour (expected[i]))) << "entry " << i;

    // The named fields and the index are two views of the same entries, so reordering the fields
    // would change what an index returns.
    EXPECT_EQ (palette.windowBackground, palette[0]);
    EXPECT_EQ (palette.cardFill, palette[1]);
    EXPECT_EQ (palette.insetFill, palette[2]);
    EXPECT_EQ (palette.litInk, palette[3]);
    EXPECT_EQ (palette.shadow, palette[4]);
    EXPECT_EQ (palette.iconInk, palette[5]);
    EXPECT_EQ (palette.brightText, palette[6]);
    EXPECT_EQ (palette.text, palette[7]);
    EXPECT_EQ (palette.captionText, palette[8]);
    EXPECT_EQ (palette.outline, palette[9]);
    EXPECT_EQ (palette.track, palette[10]);
    // Comparing addresses shows that repeated calls return one shared palette, not a fresh copy.
    EXPECT_EQ (&themePalette(), &palette);
}

struct ShadeCase
{
    juce::uint32 colour, light, base, dark, darker;
};

TEST (ThemePaletteColours, ShadesFollowTheSinglePrecisionRule)
{
    const ShadeCase cases[] = {
        // 255 - 203 * 0.6896551 = 115.00001 -> 0x73; 52 * 0.78125 = 40.6 -> 0x28; 52 * 0.64516133 = 33.5 -> 0x21
        { 0xff349aba, 0xff73b9cf, 0xff349aba, 0xff287891, 0xff216378 },
        // alpha kept; 255 * 0.78125 = 199.2 -> 0xc7; 255 * 0.64516133 = 164.5 -> 0xa4
        { 0x80ffffff, 0x80ffffff, 0x80ffffff, 0x80c7c7c7, 0x80a4a4a4 },
        // 255 - 255 * 0.6896551 = 79.14 -> 0x4f
        { 0xff000000, 0xff4f4f4f, 0xff000000, 0xff000000, 0xff000000 },
    };
    // The three factors are 1 / 1.45, 1 / 1.28 and 1 / 1.55, and the fraction is dropped, not
    // rounded: 33.5 becomes 33 = 0x21. Since 203 / 1.45 is exactly 140, a slightly different order
    // of float operations could end just below 115 and yield 0x72, which is why precision matters
    // here.
    for (const auto& c : cases)
    {
        const auto shades = makeColourShades (juce::Colour (c.colour));
        EXPECT_EQ (hex (shades.light), hex (juce::Colour (c.light))) << hex (juce::Colour (c.colour));
        EXPECT_EQ (hex (shades.base), hex (juce::Colour (c.base))) << hex (juce::Colour (c.colour));
        EXPECT_EQ (hex (shades.dark), hex (juce::Colour (c.dark))) << hex (juce::Colour (c.colour));
        EXPECT_EQ (hex (shades.darker), hex (juce::Colour (c.darker))) << hex (juce::Colour (c.colour));
    }
}

TEST (ThemePaletteColours, BrightenAndDarkenByOtherAmounts)
{
    // 0.06 on the darker shade of the accent: 255 - (255 - c) * 0.9433963 and c * 0.9433963.
    EXPECT_EQ (hex (brightenColour (juce::Colour (0xff216378), 0.06f)), "0xff2d6b7f");
    // For green, 99 x 0.9433963 = 93.4 -> 0x5d; the fraction is dropped here too.
    EXPECT_EQ (hex (darkenColour (juce::Colour (0xff216378), 0.06f)), "0xff1f5d71");
    // 0.15 darker: c / 1.15; 0.12 brighter: 255 - (255 - c) / 1.12.
    EXPECT_EQ (hex (darkenColour (juce::Colour (0xff349aba), 0.15f)), "0xff2d85a1");
    // Red is 52, so 255 - 203 / 1.12 = 73.75, which is cut to 73 = 0x49.
    EXPECT_EQ (hex (brightenColour (juce::Colour (0xff349aba), 0.12f)), "0xff49a4c1");
    // Alpha never changes.
    EXPECT_EQ (brightenColour (juce::Colour (0x33000000), 1.0f).getAlpha(), 0x33);
    // An amount of 1.0 halves the channels, a large change that makes an accidental effect on
    // alpha show up.
    EXPECT_EQ (darkenColour (juce::Colour (0x33ffffff), 1.0f).getAlpha(), 0x33);
}

TEST (ThemePaletteColours, AccentSetTakesItsOwnCompanionsAsShades)
{
    const AccentColours accent (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
    EXPECT_EQ (hex (accent.primary), "0xff349aba");
    EXPECT_EQ (hex (accent.secondary), "0xff1f5c70");
    EXPECT_EQ (hex (accent.tertiary), "0xff223a45");
    EXPECT_EQ (hex (accent.shades.light), "0xff73b9cf");
    EXPECT_EQ (hex (accent.shades.base), "0xff349aba");
    // The calculated shades for this primary would be 0xff287891 and 0xff216378; the given
    // secondary and tertiary colours take their place. Only the light shade is still calculated.
    EXPECT_EQ (hex (accent.shades.dark), "0xff1f5c70");
    EXPECT_EQ (hex (accent.shades.darker), "0xff223a45");
}

TEST (ThemePaletteColours, DisabledSetIsTheFixedGrey)
{
    const auto& grey = disabledAccentColours();
    EXPECT_EQ (hex (grey.light), "0xff8a8e96");
    EXPECT_EQ (hex (grey.base), "0xff6a6e76");
    EXPECT_EQ (hex (grey.dark), "0xff45484d");
    EXPECT_EQ (hex (grey.darker), "0xff2f3136");
    // The grey set is one shared object as well, and it depends on no accent colour.
    EXPECT_EQ (&disabledAccentColours(), &grey);
}

TEST (ThemePaletteColours, KnobStylingFollowsTheEnabledFlag)
{
    const AccentColours accent (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
    juce::Slider slider;
    juce::Label caption;

    // Styling as disabled first means the enabled call has to overwrite each of the four colours,
    // so a slot left out of either branch would keep the wrong one. The base shade goes to both
    // the thumb and the caption, dark to the fill and darker to the outline.
    styleKnobColours (slider, caption, accent, false);
    EXPECT_EQ (hex (slider.findColour (juce::Slider::thumbColourId)), "0xff6a6e76");
    EXPECT_EQ (hex (slider.findColour (juce::Slider::rotarySliderFillColourId)), "0xff45484d");
    EXPECT_EQ (hex (slider.findColour (juce::Slider::rotarySliderOutlineColourId)), "0xff2f3136");
    EXPECT_EQ (hex (caption.findColour (juce::Label::textColourId)), "0xff6a6e76");

    styleKnobColours (slider, caption, accent, true);
    EXPECT_EQ (hex (slider.findColour (juce::Slider::thumbColourId)), "0xff349aba");
    EXPECT_EQ (hex (slider.findColour (juce::Slider::rotarySliderFillColourId)), "0xff1f5c70");
    EXPECT_EQ (hex (slider.findColour (juce::Slider::rotarySliderOutlineColourId)), "0xff223a45");
    EXPECT_EQ (hex (caption.findColour (juce::Label::textColourId)), "0xff349aba");
}

TEST (ThemePaletteColours, ArcKnobStyling)
{
    const AccentColours accent (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
    // The slider starts without a text box, so the position, size and editability found below must
    // come from the styling call.
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    styleArcKnob (slider, accent);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (slider.isTextBoxEditable());
    EXPECT_EQ (slider.getTextBoxWidth(), 60);
    EXPECT_EQ (slider.getTextBoxHeight(), 16);
    EXPECT_EQ (hex (slider.findColour (juce::Slider::thumbColourId)), "0xff349aba");
    EXPECT_EQ (hex (slider.findColour (juce::Slider::rotarySliderFillColourId)), "0xff1f5c70");
    // The number uses the light shade, which is calculated from the primary, while the fill takes
    // the given secondary colour.
    EXPECT_EQ (hex (slider.findColour (juce::Slider::textBoxTextColourId)), "0xff73b9cf");
}

TEST (ThemePaletteColours, BoldCentredLabel)
{
    const auto label = makeBoldCentredLabel ("Glide");
    // The pointer is asserted first because the checks below dereference it.
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "GLIDE");
    EXPECT_TRUE (label->getName().isEmpty());
    EXPECT_TRUE (label->getFont().isBold());
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), juce::Label().getFont().getHeight());
    // JUCE may squeeze the text to 72 % of its width before it shortens it with an ellipsis.
    EXPECT_FLOAT_EQ (label->getMinimumHorizontalScale(), 0.72f);
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (hex (label->findColour (juce::Label::textColourId)), "0xffffffff");
}
} // namespace
} // namespace kelvo
