#pragma once

#include "ui/widgets/IconButtons.h"

#include <memory>

namespace kelvo
{
// A floppy disk on a shaded face, drawn in a 31 x 31 design box.
struct MinimalSaveButton : public juce::Button
{
    explicit MinimalSaveButton (juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour colour;
};

// The preset-file glyphs: 0 bank export, 1 bank import, 2 favourite, 3 edit,
// 4 delete; any other kind draws the export glyph. Grey while disabled.
struct PresetFileIconButton : public juce::Button
{
    PresetFileIconButton (int glyphKind, juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // The glyph in the 31 x 31 design box.
    static juce::Path makeGlyphPath (int kind);

    int kind = 0;
    juce::Colour colour;
    bool plain = false;
};

// The "RES" key of the load readout: its text shows only under the mouse.
struct PresetMeasurementResetButton : public juce::Button
{
    PresetMeasurementResetButton();
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

// An eye: opens and closes the sound visualization.
struct ScopeFullscreenButton : public juce::Button
{
    explicit ScopeFullscreenButton (juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour colour;
};

// A gear without background.
struct ScopeSettingsButton : public juce::Button
{
    explicit ScopeSettingsButton (juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour colour;
};

// A chevron without background: negative direction points left (previous preset).
struct ScopeChevronButton : public juce::Button
{
    ScopeChevronButton (int chevronDirection, juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour colour;
    int direction = 1;
};

// A scene number, or for scene 0 a stacked die painted through an owned,
// never shown dice button.
struct VisualSceneButton : public juce::Button
{
    VisualSceneButton (int sceneNumber, juce::Colour buttonColour);
    ~VisualSceneButton() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // Where the random-scene die is painted, in whole pixels.
    juce::Rectangle<int> diceArea() const;

    int scene = 0;
    juce::Colour colour;
    std::unique_ptr<MinimalDiceButton> dice;
};

// A small keyboard: shows and hides the performance keyboard.
struct KeysToggleButton : public juce::Button
{
    explicit KeysToggleButton (juce::Colour buttonColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour colour;
};
} // namespace kelvo
