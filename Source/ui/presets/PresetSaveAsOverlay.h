#pragma once

#include "presets/PresetIdentity.h"
#include "ui/widgets/PresetActionButton.h"
#include "ui/widgets/ThemePalette.h"

#include <functional>
#include <vector>

namespace kelvo
{
// The form that saves the current sound as a user preset: name, category and
// an existing user bank or a new one, over the whole editor. SAVE hands the
// values to the editor, which does the saving and answers the result.
class PresetSaveAsOverlay : public juce::Component
{
public:
    using SaveCallback =
        std::function<void (const juce::String& name, const juce::String& category, const juce::String& description,
                            const juce::String& bankTitle, const juce::String& bankId)>;

    PresetSaveAsOverlay (juce::Colour accentColour, const juce::StringArray& categories, const juce::String& name,
                         const juce::String& category, const juce::String& description, SaveCallback onSaveRequest,
                         const std::vector<PresetBankInfo>& banks, const juce::String& currentBankId);

    void updateValidation ();
    // Closes the form; with save, only when the inputs are valid, and then
    // hands them on.
    void finish (bool save);

    void paint (juce::Graphics& g) override;
    void resized () override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged () override;

    // The ID of the "New bank..." item.
    int newBankItemId () const { return static_cast<int> (bankChoices.size ()) + 1; }

    juce::Rectangle<int> panel;
    juce::Colour accent;
    juce::Label title, nameCaption, categoryCaption, bankCaption, errorLabel;
    juce::TextEditor nameEditor;
    juce::String description;
    juce::ComboBox categoryBox, bankBox;
    juce::TextEditor newBankEditor;
    std::vector<PresetBankInfo> bankChoices;
    std::unique_ptr<PresetActionButton> cancelButton, saveButton;
    SaveCallback onSave;
    // Set by an owner that hands the overlay to its parent: once the overlay
    // loses its parent (the parent is deleted), it deletes itself.
    bool deleteWhenOrphaned = false;

private:
    void deleteAsynchronously ();
    void addFieldCaption (juce::Label& caption, const juce::String& text);
    juce::String chosenBankTitle () const;
    bool choiceIsExistingBank () const;
};
} // namespace kelvo
