#pragma once

// The Main page's output and performance row, the play-mode look of Glide and
// Vel Range, page list helpers and the live modulation shown on a knob.

#include "ui/widgets/KnobCells.h"
#include "ui/widgets/ParamKnob.h"
#include "ui/widgets/ThemePalette.h"
#include "ui/widgets/VolumeLevelIndicator.h"

#include <vector>

namespace kelvo
{
// "OUT" with Main and Inst, then "PERFORMANCE" with Mode, Glide, Vel Range
// and Transpose; returns the y below the row. The meter stays hidden.
int layoutOutputSection (juce::Label* inOutTitle, ParamKnob& volumeKnob, ParamKnob& instrumentLevelKnob,
                         VolumeLevelIndicator* outputMeter, juce::Label* performanceTitle, ParamKnob& playModeKnob,
                         ParamKnob& glideKnob, ParamKnob& velocityRangeKnob, ParamKnob& transposeKnob, int y,
                         KnobCardList& cards);

// Caption, knob and badge, each when present.
void appendParamKnobComponents (std::vector<juce::Component*>& list, ParamKnob& knob);

// Glide only works in Mono and Legato; Vel Range works in every mode.
void stylePlayModeDependentKnobs (ParamKnob& glide, ParamKnob& velocityRange, const AccentColours& colours,
                                  bool modeOn);

// The seven source levels, each 0..1.
struct ModulationLevels
{
    float pressure = 0.0f, slide = 0.0f, wheel = 0.0f, expression = 0.0f, velocity = 0.0f, swell = 0.0f,
          lfo = 0.0f;
};

// Moves the knob to where its live modulation puts it and shows the range on
// its badge; a knob being dragged or learning a controller stays put.
void applyLiveModulation (KnobProcessor& processor, ParamKnob& knob, float pressure, float slide, float wheel,
                          float expression, float velocity, float swell, float lfo);
} // namespace kelvo
