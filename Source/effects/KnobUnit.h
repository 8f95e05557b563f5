#pragma once

#include "effects/EffectSlotSettings.h"

#include <algorithm>

namespace kelvo
{
// A knob in percent as a fraction 0..1 in double precision, limited to 0..100 first.
inline double knobUnit (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp ((double)s.macro (letter), 0.0, 100.0) / 100.0;
}
} // namespace kelvo
