#pragma once

// Which knobs an effect card shows, and how a card renames them for the
// slot's variant: plain functions of the effect type and the slot's values.

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace kelvo
{
// One knob of a card: its parameter key ("Mix", "A", "B" or "C".."P"), its
// default caption and, for a knob that selects named options, their texts.
struct EffectCardKnobSpec
{
    juce::String key;
    juce::String caption;
    juce::StringArray choices;
};

// True when the card of the type does not build a knob for the letter: the
// sync switch "E" of the tempo-syncable types and the letter that selects the
// variant (whose value the card reads once, when it is built).
bool isHiddenEffectCardLetter (int type, const juce::String& letter);

// The knobs of a card in card order: Mix (captioned with the upper-case
// display name), A, B, then the type's further knobs without the hidden
// letters. Empty for None, the Parametric EQ (its card shows the curve) and a
// value outside the catalogue.
std::vector<EffectCardKnobSpec> effectCardKnobSpecs (int type);

// The slot key whose value selects the captions of the type's card: "Device",
// or one of the mode knobs "C", "F", "G", "H", "I"; empty for a type that is
// never relabelled.
juce::String effectRelabelWatchedKey (int type);

// The row of the type's knob-name table that the watched value selects.
// -1 for a type that is never relabelled.
int effectRelabelRow (int type, float watchedValue);

// What the card's relabel does for one watched value: names[i] is the new
// caption of the knob of letters[i] (an empty name hides the knob unless
// captionsOnly), and the Tremolo's fixed caption of its shape knob "D".
// The names go to the knobs by letter, so a card that leaves a letter out
// (the hidden letters) still names the right knobs.
struct EffectCardRelabel
{
    bool applies = false;
    juce::String letters;
    juce::StringArray names;
    bool captionsOnly = false;
    std::optional<juce::String> shapeCaption;
};

EffectCardRelabel effectCardRelabel (int type, float watchedValue);
} // namespace kelvo
