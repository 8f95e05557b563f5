/*
 * Draws a one-line card and lays out its buttons, while the actions themselves belong to the
 * owner: a click runs the matching callback, or does nothing when none is set. State comes in
 * through setPreset, which writes both labels, decides which buttons are shown and enabled, and
 * then lays the card out again. That last step matters because a hidden button gives its room to
 * the text, so a change of visibility must be followed by resized.
 */
#include "ui/presets/PresetDetailCard.h"

namespace kelvo
{
PresetDetailCard::PresetDetailCard (const AccentColours& colours)
    : accent (colours.primary), exportButton (0, colours.primary), favouriteButton (colours.primary),
      editButton (3, colours.primary), deleteButton (4, colours.primary), saveButton (colours.primary)
{
    nameLabel.setColour (juce::Label::textColourId, makeColourShades (accent).light);
    nameLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setBorderSize ({});
    detailsLabel.setColour (juce::Label::textColourId, accent);
    detailsLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    detailsLabel.setJustificationType (juce::Justification::centredLeft);
    detailsLabel.setBorderSize ({});
    for (auto* label : {&nameLabel, &detailsLabel})
    {
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }

    exportButton.setTooltip ("Export user preset (XML)");
    favouriteButton.setTooltip ("Favourite");
    editButton.setTooltip ("Edit user preset");
    deleteButton.setTooltip ("Delete preset...");
    saveButton.setTooltip ("Save As...");
    // A click leaves the toggle state alone. It changes through setPreset, so the glyph shows what
    // was stored even if storing the favourite failed.
    favouriteButton.setClickingTogglesState (false);
    exportButton.onClick = [this]
    {
        if (onExport)
            onExport ();
    };
    favouriteButton.onClick = [this]
    {
        if (onToggleFavourite)
            onToggleFavourite ();
    };
    editButton.onClick = [this]
    {
        if (onEdit)
            onEdit ();
    };
    deleteButton.onClick = [this]
    {
        if (onDelete)
            onDelete ();
    };
    saveButton.onClick = [this]
    {
        if (onSaveAs)
            onSaveAs (false);
    };
    // The element type is spelled out because favouriteButton is a derived type, and a braced list
    // of mixed pointer types would not deduce one.
    for (auto* b :
         std::initializer_list<PresetFileIconButton*>{&exportButton, &favouriteButton, &editButton, &deleteButton})
        b->plain = true;
    for (auto* b : buttonsInOrder ())
        addAndMakeVisible (*b);
}

void PresetDetailCard::FavouriteButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    PresetFileIconButton::paintButton (g, highlighted, down);
    if (!getToggleState ())
        return;
    // The glyph is drawn in a 31-unit box scaled to the button.
    const auto scale = juce::AffineTransform::scale ((float)getWidth () / 31.0f, (float)getHeight () / 31.0f);
    // At the 15 pixels resized gives the button, the scale is 15 / 31, about 0.48.
    g.setColour (isEnabled () ? colour : disabledAccentColours ().base);
    g.fillPath (makeGlyphPath (2), scale);
}

// The left-to-right order on the card. The constructor adds the children from this list and
// resized places them from it, so a new button needs its entry here.
std::vector<juce::Button*> PresetDetailCard::buttonsInOrder ()
{
    return {&exportButton, &favouriteButton, &editButton, &deleteButton, &saveButton};
}

void PresetDetailCard::setPreset (const juce::String& name, const juce::String& category, const juce::String& bankTitle,
                                  bool isFactory, int favourite, bool hasPreset)
{
    nameLabel.setText (name, juce::dontSendNotification);
    if (hasPreset)
    {
        // A bank without a title falls back to its kind, so a user preset in "Bass" reads "BASS  /
        // USER".
        const auto bank = bankTitle.isNotEmpty () ? bankTitle : juce::String (isFactory ? "Factory" : "User");
        detailsLabel.setText (category.toUpperCase () + "  /  " + bank.toUpperCase (), juce::dontSendNotification);
    }
    else
        detailsLabel.setText ("UNSAVED", juce::dontSendNotification);

    const bool userPreset = hasPreset && !isFactory;
    editButton.setVisible (userPreset);
    deleteButton.setVisible (userPreset);
    exportButton.setEnabled (userPreset);
    favouriteButton.setEnabled (hasPreset);
    favouriteButton.setToggleState (favourite > 0, juce::dontSendNotification);
    favouriteButton.repaint ();
    // Hiding a child or changing a label's text does not lay out the parent, so it is done here.
    resized ();
}

void PresetDetailCard::resized ()
{
    const int innerWidth = juce::jmax (0, getWidth () - 24);
    const int h = juce::jmax (0, getHeight () - 12);

    std::vector<juce::Button*> visible;
    for (auto* b : buttonsInOrder ())
        if (b->isVisible ())
            visible.push_back (b);
    // Each visible button takes 15 pixels and a gap of 5. A card 424 wide has 400 inside: five
    // buttons leave 300 for text, the three of a factory preset leave 340.
    const int reserved = juce::jmin (innerWidth, 20 * static_cast<int> (visible.size ()));
    const int left = innerWidth - reserved;

    const float textWidth = nameLabel.getFont ().getStringWidthFloat (nameLabel.getText ());
    // The name gets its text width plus 12, but 150 pixels are held back for the details. With 300
    // left the name stops at 150; with 150 or less it gets no width.
    const int nameWidth = juce::jmin (juce::jmax (0, left - 150), static_cast<int> (std::ceil (textWidth)) + 12);
    nameLabel.setBounds (12, 6, nameWidth, h);
    const int gap = juce::jmin (8, left - nameWidth);
    detailsLabel.setBounds (12 + nameWidth + gap, 6, juce::jmax (0, left - nameWidth - gap), h);

    int x = 12 + left;
    const int y = (h - 15) / 2 + 6;
    for (auto* b : visible)
    {
        b->setBounds (x, y, 15, 15);
        x += 20;
    }
}

void PresetDetailCard::paint (juce::Graphics& g)
{
    // The inset is just over half the 1.3 stroke, which keeps the outline inside the bounds.
    const auto area = getLocalBounds ().toFloat ().reduced (0.7f);
    g.setColour (themePalette ()[1]);
    g.fillRoundedRectangle (area, 7.0f);
    g.setColour (makeColourShades (accent).dark);
    g.drawRoundedRectangle (area, 7.0f, 1.3f);
}
} // namespace kelvo
