#pragma once

// The knobs of an effect card and what they listen to: the knob list of the
// type with its value texts, the tempo-sync switch on knob "A", the slot's
// on/off look, the one-shot relabel for the slot's variant, the Delay
// captions, the Reverb name and the binding of the Parametric EQ's display.

#include "ui/effects/EffectCardKnobList.h"
#include "ui/effects/EffectGroup.h"
#include "ui/widgets/ParamKnob.h"
#include "ui/widgets/RangeArcKnob.h"
#include "ui/widgets/ThemePalette.h"

#include <functional>
#include <memory>
#include <utility>

namespace kelvo
{
// An attachment that runs the callback at once with the parameter's plain
// value and then on every change; nullptr when the parameter does not exist.
std::unique_ptr<juce::ParameterAttachment> makeRelabelAttachment (KnobProcessor& processor, const juce::String& id,
                                                                  std::function<void (float)> callback);

// Switches the slot's "E" between off and on (host-notified); inside one
// change gesture when asked. False when the slot has no "E".
bool toggleSlotSync (KnobProcessor& processor, const juce::String& prefix, bool asGesture);

// Knob "A" of a sync-capable card: its right mouse button switches sync.
// refreshText: the knob shows a rate period whose text follows the switch.
std::unique_ptr<RightClickToggleSlider> makeSyncToggleKnob (KnobProcessor& processor, const juce::String& prefix,
                                                            bool refreshText);

// Delay time texts on the knob (divisions while "E" is on), and the badge's
// click switching sync instead of the knob's modulation.
void attachSyncKnobTexts (ParamKnob& knob, KnobProcessor& processor, const juce::String& prefix);
// The rate's period in ms (divisions while synced), replacing the Delay texts.
void attachRateKnobTexts (ParamKnob& knob, int type, KnobProcessor& processor, const juce::String& prefix);

// Callbacks of the card's sync and on/off attachments.
void showDelaySyncCaption (EffectGroup& card, float syncValue);
void refreshRateKnobText (EffectGroup& card, float syncValue);
void applySlotOnLook (EffectGroup& card, float mixModeOnValue, const AccentColours& colours, bool effectsOn);

// Renames (and, unless captions only, shows or hides) the card's knobs.
void applyEffectCardRelabel (EffectGroup& card, const EffectCardRelabel& relabel, bool effectsPageShown);

// What the card needs from the editor while its knobs are built.
struct EffectCardKnobContext
{
    KnobProcessor& processor;
    juce::Component& content;
    const AccentColours& colours;
    std::function<bool ()> effectsOn;                         // the effects power state
    std::function<bool ()> effectsPageShown;                  // the Effects page is the current page
    std::function<void ()> relayout;                          // the editor's layout pass
    std::function<void (EffectGroup&, size_t knob)> knobHelp; // a knob's help button was clicked
};

// The knob section of a card build: knobs, knob help buttons, value texts,
// attachments (the variant's only for the build), Delay captions and the
// Reverb name; for the Parametric EQ the display binding instead of knobs.
void buildEffectCardControls (EffectGroup& card, const EffectCardKnobContext& context);

// The Parametric EQ card's display, bound to the slot "A".."P" and "MixModeOn".
void bindEqDisplayToSlot (EffectGroup& card, KnobProcessor& processor, const juce::String& prefix,
                          const AccentColours& colours, juce::Component& content);

// Title and text of a knob's help, read from the card as it is now.
std::pair<juce::String, juce::String> effectKnobHelpText (const EffectGroup& card, size_t knob);

// Each knob's tooltip is its help text, read again whenever the captions change.
void refreshEffectKnobTooltips (EffectGroup& card);
} // namespace kelvo
