/*
 * Chooses the factory preset list for an effect slot and finds which row the slot currently holds.
 * Everything is read through the caller's reader function, so no state is kept here and a missing
 * parameter is an ordinary case with a fallback. A caller gets the list first and then matches
 * against that same list, because the returned index means nothing for another one. Since some
 * lists depend on the slot's values, the list must be fetched again when those change.
 */
#include "ui/effects/EffectSlotPresets.h"

#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetLookup.h"
#include "ui/effects/EffectPicker.h"

#include <cmath>

namespace kelvo
{
namespace
{
// Nearest integer, halves to even.
int nearest (float x) { return (int)std::nearbyint ((double)x); }

// Maps a knob's 0 to 100 onto the seven choices 0 to 6; a missing knob counts as 0. For example 50
// gives 3, while 25 gives 1.5, which rounds to the even 2.
int knobChoice (const EffectSlotValueReader& read, const char* key)
{
    const float value = read (key).value_or (0.0f);
    const float scaled = value * 6.0f / 100.0f;
    return juce::jlimit (0, 6, nearest (scaled));
}
} // namespace

juce::String effectSlotParameterPrefix (int slot) { return appendSlotNumber (slot, "effectSlot"); }

std::vector<EffectFactoryPreset> effectFactoryPresetsForSlot (InstrumentEffectType type,
                                                              const EffectSlotValueReader& read)
{
    const int t = toInt (type);
    // This test must come before the offered-type test, which would return a curated list without
    // looking at F.
    if (type == InstrumentEffectType::Compressor)
    {
        // The Compressor's F chooses among its Devices (25 x Device); its
        // rows are offered for that Device, completed as applying completes them.
        const float f = read ("F").value_or (0.0f);
        // An F of 50 selects Device 2. The clamp keeps the index inside the name list, and at 0 if
        // that list is empty.
        const int last = juce::jmax (0, compressorDeviceNames ().size () - 1);
        auto list = compressorFactoryPresets (juce::jlimit (0, last, nearest (f / 25.0f)));
        for (auto& row : list)
            row = normalizeEffectFactoryPreset (t, row);
        return list;
    }
    if (isOfferedEffectType (type))
        return curatedEffectPresetsForType (t);
    // Rounds and clamps the slot's Device to the given names. Counting at least one name keeps the
    // upper limit from falling below 0.
    auto device = [&] (const juce::StringArray& names)
    {
        const int n = juce::jmax (1, names.size ());
        return juce::jlimit (0, n - 1, nearest (read ("Device").value_or (0.0f)));
    };
    // Unlike the reader above, a missing Device falls back to the type's default rather than 0,
    // and the result is not clamped here.
    auto familyDevice = [&] { return nearest (read ("Device").value_or ((float)defaultEffectDevice (t))); };
    switch (t)
    {
        case 6:
        {
            // Indexed by the knob's choice, 0 to 6: a C of 50 is choice 3 and selects table 2.
            // Choices without a table of their own use table 0.
            static const int map[] = {0, 0, 1, 2, 0, 0, 0};
            return doublerFactoryPresets (map[knobChoice (read, "C")]);
        }
        case 19:
        {
            // Here choices 1, 2 and 6 have their own tables; an F of 100 is choice 6 and selects
            // table 3.
            static const int map[] = {0, 1, 2, 0, 0, 0, 3};
            return vibratoFactoryPresets (map[knobChoice (read, "F")]);
        }
        // Only choice 4 has the second table: an F of 67 scales to 4.02 and lands there.
        case 24: return combModulatorFactoryPresets (knobChoice (read, "F") == 4 ? 1 : 0);
        case 21: return scannerFactoryPresets (0);
        case 23: return phaseModulatorFactoryPresets (0);
        case 10: return pitchShiftFactoryPresets (device (pitchShiftDeviceNames ()));
        case 12: return distortionFactoryPresets (device (distortionDeviceNames ()));
        case 13: return filterFactoryPresets (device (filterDeviceNames ()));
        case 15: return noiseGateFactoryPresets (device (noiseGateDeviceNames ()));
        case 16: return limiterFactoryPresets (device (limiterDeviceNames ()));
        case 25: return pitchHarmonyFactoryPresets (device (pitchHarmonyDeviceNames ()));
        case 26: return octaverFactoryPresets (device (octaverDeviceNames ()));
        case 27: return saturationFactoryPresets (device (saturationDeviceNames ()));
        case 28: return ampFactoryPresets (device (ampDeviceNames ()));
        case 29: return exciterFactoryPresets (device (exciterDeviceNames ()));
        case 45: return pitchCorrectionFactoryPresets (device (pitchCorrectionDeviceNames ()));
        case 46: return creativeFactoryPresets (device (creativeDeviceNames ()));
        // Types of one family share tables, so type and Device are first combined into an engine
        // number.
        case 14: case 31: case 32: case 33: case 34: return eqFactoryPresets (eqFamilyEngine (t, familyDevice ()));
        case 35: case 36: case 37: case 38: return loFiFactoryPresets (loFiFamilyEngine (t, familyDevice ()));
        case 18: case 39: case 40: case 41: case 42: case 43:
            return utilityFactoryPresets (utilityFamilyEngine (t, familyDevice ()));
        default: return effectFactoryPresetsForType (t);
    }
}

int matchEffectSlotPresetIndex (const std::vector<EffectFactoryPreset>& list, const EffectSlotValueReader& read)
{
    for (size_t i = 0; i < list.size (); ++i)
    {
        const auto& row = list[i];
        bool matches = true;
        // One differing value rules the row out; the tolerance absorbs small rounding differences
        // in stored values.
        for (const auto& [key, value] : row.values)
            if (const auto held = read (key); held.has_value () && std::abs (*held - value) > 0.01f)
            {
                matches = false;
                break;
            }
        if (!matches)
            continue;
        // A row of a per-Device table (mode -1) is applied as Device 0.
        const float rowDevice = (float)juce::jmax (0, row.mode);
        if (const auto device = read ("Device"); device.has_value () && std::abs (*device - rowDevice) > 0.01f)
            continue;
        // Rows with equal values cannot be told apart, so the earliest one is reported.
        return (int)i;
    }
    return -1;
}

int wrapEffectPresetIndex (int index, int size) noexcept
{
    if (size <= 0)
        return -1;
    // The remainder takes the sign of the index in C++, hence the added size and second remainder:
    // for size 5, -1 becomes 4 and 5 becomes 0.
    return ((index % size) + size) % size;
}
} // namespace kelvo
