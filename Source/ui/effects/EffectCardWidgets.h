#pragma once

// The widgets of an effect card that live in files of their own, among them
// the Parametric EQ card's curve display.

#include "effects/catalogue/InstrumentEffectType.h"
#include "ui/effects/GraphicEqDisplay.h"
#include "ui/effects/EffectSelectorControl.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/PresetActionButton.h"
#include "ui/widgets/ThemePalette.h"

#include <functional>
#include <memory>
#include <vector>
