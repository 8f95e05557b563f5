/*
 * Supplies the look of labels, tooltips and combo boxes, together with helpers that build captions
 * and lay out panel cards. applyAccentColours() stores the accent's shades as look-and-feel
 * colours, which the tooltip drawing and makeSectionLabel() look up later. Tooltips are measured
 * and drawn through one shared layout function, so both steps wrap text by the same rules. Label
 * text is shrunk in height first and squeezed sideways only after that.
 */
#include "ui/widgets/RoundedTextBoxLookAndFeel.h"

#include "ui/widgets/ThemePalette.h"

#include <cmath>

namespace kelvo
{
// Run this before building section labels: makeSectionLabel() copies the caption colour into each
// label, so a later accent change does not reach labels that already exist.
void RoundedTextBoxLookAndFeel::applyAccentColours (const AccentColours& accent)
{
    const ColourShades shades = makeColourShades (accent.primary);
    setColour (juce::ScrollBar::thumbColourId, accent.primary);
    setColour (sectionCaptionColourId, accent.secondary);
    setColour (juce::PopupMenu::backgroundColourId, themePalette().cardFill);
    setColour (juce::PopupMenu::textColourId, shades.light);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, shades.dark);
    // Brightened a second time so that the highlighted entry stands out from the others: a channel
    // of 200 in the light shade becomes 212.
    setColour (juce::PopupMenu::highlightedTextColourId, brightenColour (shades.light, 0.3f));
    setColour (juce::TooltipWindow::backgroundColourId, themePalette().cardFill);
    setColour (juce::TooltipWindow::outlineColourId, shades.dark);
    setColour (juce::TooltipWindow::textColourId, shades.light);
}

namespace
{
// Used by both getTooltipBounds() and drawTooltip(). If the two padded differently, the text would
// be drawn in a width other than the one it was measured for.
constexpr float tooltipPaddingX = 9.0f, tooltipPaddingY = 6.0f;

// The width is an upper limit. Balancing the line lengths can make the layout narrower, which is
// why getTooltipBounds() asks the layout for its real width.
juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour, float width)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, RoundedTextBoxLookAndFeel::tooltipFont(), colour);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, width);
    return layout;
}
} // namespace

juce::Font RoundedTextBoxLookAndFeel::tooltipFont()
{
    return juce::Font (13.0f);
}

juce::Rectangle<int> RoundedTextBoxLookAndFeel::getTooltipBounds (const juce::String& tipText,
                                                                  juce::Point<int> screenPos,
                                                                  juce::Rectangle<int> parentArea)
{
    // The padding comes off before wrapping: a wide area leaves 302 px for text, a 200 px area 182
    // px. The lower limit of 1 keeps the width positive in a very narrow area.
    const float maximumText = static_cast<float> (
        juce::jmax (1, juce::jmin (tooltipMaximumWidth, parentArea.getWidth()) - 2 * (int) tooltipPaddingX));
    // The colour has no effect on the measurement, so any will do here.
    const auto layout = layoutTooltip (tipText, juce::Colours::white, maximumText);
    // Rounded up so that the whole-pixel window is never a fraction too narrow for the text and
    // does not force another line break.
    const int w = juce::jmin (parentArea.getWidth(),
                              static_cast<int> (std::ceil (layout.getWidth() + 2.0f * tooltipPaddingX)));
    const int h = juce::jmin (parentArea.getHeight(),
                              static_cast<int> (std::ceil (layout.getHeight() + 2.0f * tooltipPaddingY)));
    // Below and right of the pointer, or above or left of it where the area ends.
    const int x = screenPos.x + w + 12 <= parentArea.getRight() ? screenPos.x + 12 : screenPos.x - w - 4;
    // With the area ending at 600, a pointer at 580 and a height of 30, the tip would reach 628,
    // so it moves above the pointer to 544.
    const int y = screenPos.y + h + 18 <= parentArea.getBottom() ? screenPos.y + 18 : screenPos.y - h - 6;
    // Catches the tip that fits on neither side of the pointer and would otherwise start outside
    // the area.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void RoundedTextBoxLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> card (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height));
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (card, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    // Drawn half a pixel inwards so that the 1 px line lies wholly inside the window instead of
    // being cut in half at its edge.
    g.drawRoundedRectangle (card.reduced (0.5f), 5.0f, 1.0f);
    const auto textArea = card.reduced (tooltipPaddingX, tooltipPaddingY);
    layoutTooltip (text, findColour (juce::TooltipWindow::textColourId), textArea.getWidth()).draw (g, textArea);
}

juce::Font RoundedTextBoxLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The default follows the box height up to a cap: a box 18 px high gives 15.3, one of 19 px or
    // more gives 16.
    juce::Font font (juce::jmin (0.85f * static_cast<float> (box.getHeight()), 16.0f));
    const juce::var& height = box.getProperties()["fontHeight"];
    // A missing property reads as void and leaves the default. A present one replaces it, with the
    // limits keeping a value of 0 from giving a font without height.
    if (! height.isVoid())
    {
        const float wanted = juce::jlimit (0.1f, 10000.0f, static_cast<float> (static_cast<double> (height)));
        if (! juce::approximatelyEqual (font.getHeight(), wanted))
            font.setHeight (wanted);
    }
    return font;
}

juce::PopupMenu::Options RoundedTextBoxLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The outermost ancestor: in a plug-in the menu stays inside the editor
    // instead of opening a desktop window of its own.
    return LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label).withParentComponent (box.getTopLevelComponent());
}

// Stops at the first height that fits. A 13 px font tries 12.22, 11.49, 10.80 and 10.15, then the
// floor of 9.75, where the loop ends even if the text is still too wide. drawLabel() deals with
// that remainder.
float RoundedTextBoxLookAndFeel::shrunkFontHeight (const juce::Font& font, const juce::String& text, float availableWidth)
{
    const float floorHeight = 0.75f * font.getHeight();
    juce::Font trial (font);
    float height = font.getHeight();
    while (height > floorHeight && trial.getStringWidthFloat (text) > availableWidth)
    {
        height = juce::jlimit (0.1f, 10000.0f, juce::jmax (0.94f * height, floorHeight));
        trial.setHeight (height);
    }
    return height;
}

void RoundedTextBoxLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto bounds = label.getLocalBounds().toFloat();
    const juce::Colour background = label.findColour (juce::Label::backgroundColourId);
    if (background.getAlpha() != 0)
    {
        g.setColour (background);
        g.fillRoundedRectangle (bounds, 4.0f);
    }

    // During editing the label's text editor shows the text, so only the outline is drawn here.
    // Painting the text as well would show it twice.
    if (! label.isBeingEdited())
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        juce::Font font = label.getFont();

        // A label with this property keeps its font height whatever the text length, and text that
        // is too long gets no ellipsis.
        if (static_cast<bool> (label.getProperties()["fixedFontSize"]))
        {
            g.setFont (font);
            g.drawText (label.getText(), textArea, label.getJustificationType(), false);
        }
        else
        {
            font.setHeight (shrunkFontHeight (font, label.getText(), static_cast<float> (textArea.getWidth())));
            g.setFont (font);
            // Text still too wide at the reduced height is squeezed horizontally, down to the
            // label's own minimum scale.
            g.drawFittedText (label.getText(), textArea, label.getJustificationType(), 1,
                              label.getMinimumHorizontalScale());
        }
    }
    else
    {
        const juce::Colour outline = label.findColour (juce::Label::outlineColourId);
        if (outline.getAlpha() != 0)
        {
            g.setColour (outline);
            g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (bounds.getWidth() - 1.0f, 0.0f),
                                    juce::jmax (bounds.getHeight() - 1.0f, 0.0f), 4.0f, 1.0f);
        }
    }
}

// A fully transparent colour asks for the look-and-feel's caption colour. It is looked up through
// the parent at this moment, so the parent must already be using the right look-and-feel.
std::unique_ptr<juce::Label> makeSectionLabel (juce::Component& parent, const juce::String& text, juce::Colour colour)
{
    juce::Colour textColour = colour;
    if (textColour.getAlpha() == 0)
    {
        auto& lookAndFeel = parent.getLookAndFeel();
        // Asked first because findColour() has no useful answer for an ID that was never set.
        textColour = lookAndFeel.isColourSpecified (RoundedTextBoxLookAndFeel::sectionCaptionColourId)
                         ? lookAndFeel.findColour (RoundedTextBoxLookAndFeel::sectionCaptionColourId)
                         : juce::Colour (0xff9096a1);
    }

    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setColour (juce::Label::textColourId, textColour);
    label->setFont (juce::Font (13.0f, juce::Font::bold));
    // The parent shows the label but does not own it. The caller has to keep the returned pointer,
    // as the label disappears when it is destroyed.
    parent.addAndMakeVisible (*label);
    return label;
}

void styleCaptionLabel (juce::Label& label, const juce::String& text)
{
    // Set silently so that styling a caption does not set off its listeners.
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, themePalette().captionText);
    label.setFont (juce::Font (13.0f, juce::Font::bold));
}

juce::Font boldLabelFont()
{
    return juce::Label().getFont().boldened();
}

void drawPanelCard (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent)
{
    // The card is inset 8 px on each side, so an area of 200 x 100 holds a card of 184 x 84. Areas
    // smaller than the inset give an empty card, not a negative size.
    const juce::Rectangle<float> card (static_cast<float> (area.getX() + 8), static_cast<float> (area.getY() + 8),
                                       static_cast<float> (juce::jmax (area.getWidth() - 16, 0)),
                                       static_cast<float> (juce::jmax (area.getHeight() - 16, 0)));
    g.setColour (themePalette().cardFill);
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (darkenColour (accent, 0.28f));
    g.drawRoundedRectangle (card, 8.0f, 1.3f);
}

// Places the toggle and title in the top row and returns what is left below them. An area of 300 x
// 200 at the origin puts the toggle at (18, 14) with 30 x 32, the title at x 58 with width 160,
// and returns (18, 46) with 264 x 140.
juce::Rectangle<int> layoutPanelHeaderRow (juce::Rectangle<int> area, juce::Component& toggle, juce::Component& title)
{
    const juce::Rectangle<int> inner (area.getX() + 18, area.getY() + 14, juce::jmax (area.getWidth() - 36, 0),
                                      juce::jmax (area.getHeight() - 28, 0));
    const int h = juce::jmin (inner.getHeight(), 32);
    const int t = juce::jmin (inner.getWidth(), 30);
    toggle.setBounds (inner.getX(), inner.getY(), t, h);
    // The gap takes only what the toggle left over, so the title's width cannot fall below zero:
    // an inner width of 34 gives a gap of 4 and a title of 0.
    const int gap = juce::jmin (inner.getWidth() - t, 10);
    title.setBounds (inner.getX() + t + gap, inner.getY(), juce::jmin (inner.getWidth() - t - gap, 160), h);
    return { inner.getX(), inner.getY() + h, inner.getWidth(), inner.getHeight() - h };
}
} // namespace kelvo
