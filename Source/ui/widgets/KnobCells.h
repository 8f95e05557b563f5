#pragma once

#include "effects/catalogue/InstrumentEffectType.h"
#include "ui/widgets/ParamKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace kelvo
{
// The cards a page paints behind its knob cells.
using KnobCardList = juce::Array<juce::Rectangle<int>>;

// One knob cell with its top-left corner at (x, y): caption, control and the
// card behind them, which is stored in the record and appended to the list.
void layoutKnobCell (LabelledControl& record, int x, int y, int width, int trim, KnobCardList& cards);
void layoutKnobCell (ParamKnob& record, int x, int y, int width, int trim, KnobCardList& cards);

// The standard 106-wide cell; the badge covers the whole card.
void layoutParamKnobCell (ParamKnob& record, int x, int y, KnobCardList& cards);

// A knob cell drawn at any size: its 114 x 119 design box is scaled to fit
// the area (the smaller of the two ratios) and moved to the area's corner,
// so caption, knob and the badge's value numbers keep their places inside
// the card. Appends the card, rounded out to whole pixels, and returns it; a
// cell without caption or knob, or an empty area, is left alone.
juce::Rectangle<int> layoutScaledKnobCell (ParamKnob& cell, juce::Rectangle<int> area, KnobCardList& cards);
// The same for a knob without badge, whose own text box sits under it.
juce::Rectangle<int> layoutScaledPlainKnobCell (LabelledControl& cell, juce::Rectangle<int> area, KnobCardList& cards);

// A 0..100 rate knob that shows and accepts the tempo-sync division names
// and stops on the eleven divisions. Install after the parameter attachment.
void attachTempoDivisionText (juce::Slider& slider);

// The knob percentage of a division name typed by the user ("Free" is not a
// knob position); the fallback when the text names no division.
float tempoDivisionValueFromText (const juce::String& text, float fallback);

// A 0..100 knob standing for 0..12 semitones up, or down.
void attachSemitonesUpText (LabelledControl& record);
void attachSemitonesUpText (ParamKnob& record);
void attachSemitonesDownText (LabelledControl& record);
void attachSemitonesDownText (ParamKnob& record);

// (minimum rate in Hz, ratio of maximum to minimum) of an exponential rate
// knob: at p percent it stands for minimum x ratio^(p / 100) Hz.
std::pair<float, float> effectRateRange (InstrumentEffectType type) noexcept;
} // namespace kelvo
