#pragma once

// The layout the arpeggiator and sequencer panels share below their header
// row: three knob cells beside the panel's main button, then the two page
// buttons.

#include "ui/widgets/ParamKnob.h"
#include "ui/widgets/PresetActionButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace kelvo
{
// Places the knob cells right of title (captions 18 high, controls 77 high,
// cells 114 apart from 144 px after the title's right edge) and the page
// buttons 67 px down the area (34 wide, 28 high, 4 apart; each shrinks when
// the area runs out). Returns the area left under the buttons.
juce::Rectangle<int> layoutPerformancePanelBody (juce::Rectangle<int> area, const juce::Component& title,
                                                 std::array<LabelledControl, 3>& knobCells,
                                                 std::array<std::unique_ptr<PresetActionButton>, 2>& pageButtons);
} // namespace kelvo
