#pragma once

#include "effects/core/EffectSlotSettings.h"

#include <array>

namespace kelvo
{
// The knob values "A".."P" (percent) a slot starts from when a type is put in it.
std::array<float, effectMacroCount> defaultEffectMacroValues (int type) noexcept;
} // namespace kelvo
