#pragma once

#include "ui/presets/PresetMeasurementStrip.h"
#include "ui/widgets/PresetAndVisualizationButtons.h"
#include "ui/widgets/ThemePalette.h"

#include <functional>

namespace kelvo
{
// The one-line card at the top of the Browse page: the current preset's
// name, its category and bank (or "UNSAVED"), and the export, favourite,
// edit, delete and save-as buttons. It only shows and forwards clicks.
class PresetDetailCard : public juce::Component
{
public:
    // The favourite glyph, filled while the preset is a favourite.
    struct FavouriteButton : public PresetFileIconButton
    {
        explicit FavouriteButton (juce::Colour colour) : PresetFileIconButton (2, colour) {}
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    explicit PresetDetailCard (const AccentColours& colours);

    // favourite above 0 shows the favourite look; hasPreset false describes
    // a sound that is not a stored preset.
    void setPreset (const juce::String& name, const juce::String& category, const juce::String& bankTitle,
                    bool isFactory, int favourite, bool hasPreset);

    void paint (juce::Graphics& g) override;
    void resized () override;

    std::function<void ()> onExport;
    std::function<void ()> onToggleFavourite;
    // The flag is always false: the card has one save road.
    std::function<void (bool)> onSaveAs;
    std::function<void ()> onEdit;
    std::function<void ()> onDelete;

    juce::Colour accent;
    juce::Label nameLabel, detailsLabel;
    PresetFileIconButton exportButton;
    FavouriteButton favouriteButton;
    PresetFileIconButton editButton, deleteButton;
    MinimalSaveButton saveButton;

private:
    std::vector<juce::Button*> buttonsInOrder ();
};
} // namespace kelvo
