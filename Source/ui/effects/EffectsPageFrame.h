#pragma once

// The effects page treats every card as a frame: shows and hides its
// widgets, moves them into a parent, colours them for the card's on state,
// lays one card and the list of cards out and builds the card's outline.

#include "ui/effects/EffectGroup.h"
#include "ui/widgets/KnobCells.h"
#include "ui/widgets/ThemePalette.h"

namespace kelvo
{
void setEffectCardVisible (EffectGroup& card, bool visible);
void reparentEffectCard (EffectGroup& card, juce::Component& parent);
void applyEffectCardState (EffectGroup& card, bool enabled, const AccentColours& colours);
// Writes cardBounds and every widget's bounds; returns the y below the card.
int layoutEffectCard (EffectGroup& card, int x, int y, int width, KnobCardList& cards);
// Also writes each card's outlineRects; returns the y below the last card.
int layoutEffectCards (std::vector<std::unique_ptr<EffectGroup>>& cards, int y, int width, KnobCardList& list);
void placeEffectInsertButtons (EffectGroup& card, juce::Rectangle<int> knobCard, bool withBefore);
void bringEffectCardButtonsToFront (EffectGroup& card);
// The card's knob cards joined row by row into one rounded shape.
juce::Path makeEffectCardOutline (const EffectGroup& card);
void strokeEffectCardOutline (juce::Graphics& g, const EffectGroup& card, juce::Point<int> offset,
                              const AccentColours& colours);
} // namespace kelvo
