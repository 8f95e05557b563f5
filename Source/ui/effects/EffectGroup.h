#pragma once

// The widgets of one effect card. The effect chain page builds one per
// occupied slot; the effects page frame shows, colours, lays out and outlines
// them. Widgets are owned here and added to a parent by their users.

#include "ui/effects/EffectCardWidgets.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/ParamKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace kelvo
{
struct EffectGroup
{
    bool enabled = true;    // drawn in the accent colours, else in the grey set
    bool expanded = false;  // all knobs shown; collapsed cards show the first
    bool canInsert = true;  // the chain has a free slot for the plus badges
    std::unique_ptr<MinimalCaretButton> expandButton;
    juce::String name;
    int slot = -1; // 0..7, -1 none
    int type = 0;  // InstrumentEffectType
    std::unique_ptr<juce::Label> title;
    std::unique_ptr<EffectSelectorControl> categorySelector;
    std::unique_ptr<EffectSelectorControl> effectSelector;
    std::unique_ptr<EffectSelectorControl> deviceSelector;
    std::unique_ptr<EffectSelectorControl> presetSelector;
    int presetIndex = -1; // -1: "CUSTOM"
    std::unique_ptr<MinimalCloseButton> removeButton;
    std::unique_ptr<EffectSelectorCard> selectorCard;
    std::unique_ptr<MinimalCaretButton> moveEarlierButton;
    std::unique_ptr<MinimalCaretButton> moveLaterButton;
    std::unique_ptr<MinimalAddButton> insertAfterButton;
    std::unique_ptr<MinimalAddButton> insertBeforeButton;
    std::unique_ptr<juce::Button> extraButton; // never created by this instrument
    std::vector<ParamKnob> knobs;              // display order, Mix first
    juce::Rectangle<int> cardBounds;
    std::vector<juce::Rectangle<int>> outlineRects;
    std::unique_ptr<CardInfoButton> infoButton;
    std::vector<std::unique_ptr<CardInfoButton>> knobInfoButtons; // same index as knobs
    std::unique_ptr<juce::ParameterAttachment> mixModeAttachment;
    std::unique_ptr<juce::ParameterAttachment> deviceAttachment;
    std::unique_ptr<juce::ParameterAttachment> syncAttachment;
    std::unique_ptr<GraphicEqDisplay> eqDisplay;
    std::array<std::unique_ptr<juce::Component>, 17> extraComponents; // never filled here
    // The Parametric EQ card's band bindings.
    std::array<std::unique_ptr<juce::ParameterAttachment>, 17> eqAttachments;

    // Destruction in reverse declaration order is the language's own.
};
} // namespace kelvo
