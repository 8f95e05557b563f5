#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
struct AccentColours;

// The editor's look-and-feel: labels as rounded text boxes whose text shrinks
// to fit, combo-box fonts sized per component ("fontHeight" property), and
// combo-box menus that open inside the top-level component.
class RoundedTextBoxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Caption colour of section labels; an ID of the instrument's own.
    static constexpr int sectionCaptionColourId = 0x2f010001;

    RoundedTextBoxLookAndFeel() = default;

    // Sets the colours the editor gives it from its accent set.
    void applyAccentColours (const AccentColours& accent);

    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    // Tooltips as small toast cards: card fill, the accent's dark outline,
    // light text in the program typeface, wrapped at tooltipMaximumWidth and
    // kept inside the area the tooltip window is given.
    static constexpr int tooltipMaximumWidth = 320;
    static juce::Font tooltipFont();
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    // The height that drawLabel gives a label's font so that the text fits on
    // one line of the given width: 6 % steps, never below three quarters.
    static float shrunkFontHeight (const juce::Font& font, const juce::String& text, float availableWidth);
};

std::unique_ptr<juce::Label> makeSectionLabel (juce::Component& parent, const juce::String& text, juce::Colour colour);
void styleCaptionLabel (juce::Label& label, const juce::String& text);
juce::Font boldLabelFont();
void drawPanelCard (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent);
juce::Rectangle<int> layoutPanelHeaderRow (juce::Rectangle<int> area, juce::Component& toggle, juce::Component& title);
} // namespace kelvo
