#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kelvo
{
constexpr int effectMacroCount = 16;

// Index of a macro knob letter 'A'..'P' into EffectSlotSettings::macros.
constexpr int macroIndex (char letter) noexcept
{
    return letter - 'A';
}

// One insert slot's settings as the effect engines read them: resolved from the
// slot's parameters and their expression modulation once per block. Engines
// treat it as read only and limit knobs and device to their own ranges.
struct EffectSlotSettings
{
    uint32_t type = 0;                            // InstrumentEffectType; None = empty slot
    int32_t device = 0;                           // variant, or family-wide engine index for EQ / Lo-Fi / utility
    float mix = 0.0f;                             // percent 0..100; 0 when the slot is off
    std::array<float, effectMacroCount> macros{}; // knobs "A".."P" in percent
    int32_t tempoSync = 0;                        // 1 when knob "E" was at 50 or more

    float& macro (char letter) noexcept { return macros[(std::size_t)macroIndex (letter)]; }
    float macro (char letter) const noexcept { return macros[(std::size_t)macroIndex (letter)]; }
};

// Brings a record written in an older knob layout of its type to the current
// layout. Pure; normalising a normalised record changes nothing.
EffectSlotSettings normalizeEffectSlotSettings (EffectSlotSettings settings) noexcept;
} // namespace kelvo
