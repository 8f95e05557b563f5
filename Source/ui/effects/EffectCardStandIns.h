#pragma once

// The curve display of the Parametric EQ card: an inert stand-in until the
// display itself is built. Replaced by [C2].

#include "effects/catalogue/InstrumentEffectType.h"
#include "ui/effects/EffectSelectorControl.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/PresetActionButton.h"
#include "ui/widgets/ThemePalette.h"

#include <functional>
#include <memory>
#include <vector>

namespace kelvo
{
// The curve display of a Parametric EQ card. Replaced by [C2].
class GraphicEqDisplay : public juce::Component
{
public:
    explicit GraphicEqDisplay (juce::Colour initialColour) : colour (initialColour) {}
    juce::Colour colour;
};
} // namespace kelvo
