/*
 * Builds the preset lists of the Doppler Orbit and the Panner, and picks out the Doppler Orbit
 * rows for one path. The path is not stored as an index but worked out from a row's F whenever
 * rows are filtered. Nothing is kept between calls, so each caller owns the rows it gets.
 */
#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetRows.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
using namespace presetrows;

namespace
{
// The path knob F of the Doppler Orbit: 0..100 spread over the seven paths.
int dopplerOrbitPath (float f) noexcept
{
    const float v = f > 100.0f ? 100.0f : (f < 0.0f ? 0.0f : f);
    const float scaled = v * 0.01f * 6.0f;
    // Seven paths make six steps of about 16.67. Rounding to the nearest lets the shortened
    // decimals in the table land right: 83.3333 scales to just under 5 and gives path 5, where a
    // plain cast would give 4.
    return (int)std::clamp (std::lround (scaled), 0L, 6L);
}
} // namespace

// These two lists are small and built anew on every call; their rows carry
// mode -1.
// clang-format off
std::vector<EffectFactoryPreset> dopplerOrbitFactoryPresets ()
{
    // Each row needs an F, or dopplerOrbitFactoryPresetsForPath never returns it.
    return build ({"Mix", "A", "B", "C", "D", "E", "F", "G", "H", "I"}, {
        {"Pass Sync", {84, 55, 52, 32, 85, 100, 0, 100, 75, 58}},
        {"Orbit Classic", {84, 48, 45, 38, 78, 0, 16.6667f, 62, 52, 100}},
        {"Orbit Reverse", {84, 48, 45, 38, 78, 0, 16.6667f, 62, 52, 0}},
        {"Ellipse Deep", {86, 45, 62, 30, 82, 0, 33.3333f, 62, 100, 50}},
        {"Figure Wide", {88, 50, 55, 30, 100, 0, 50, 100, 62, 50}},
        {"Flyby Cross", {86, 48, 48, 30, 82, 0, 66.6667f, 72, 50, 100}},
        {"Random Organic", {84, 40, 42, 38, 75, 0, 83.3333f, 62, 82, 50}},
        {"Random Slow", {84, 8, 55, 32, 82, 0, 83.3333f, 78, 100, 50}},
        {"Extreme Warp", {92, 58, 68, 15, 95, 0, 100, 100, 62, 62}},
        {"Extreme Flyby", {98, 88, 100, 0, 100, 0, 100, 100, 100, 100}},
    });
}

std::vector<EffectFactoryPreset> pannerFactoryPresets ()
{
    // C and F are not among the keys, so the fourth number is D and the sixth is G.
    return build ({"Mix", "A", "B", "D", "E", "G", "H", "I"}, {
        {"Pan Gentle", {100, 35, 45, 0, 0, 42, 50, 15}},
        {"Pan Wide", {100, 48, 72, 0, 0, 100, 50, 12}},
        {"Pan Left Bias", {100, 48, 68, 0, 0, 85, 25, 15}},
        {"Pan Right Bias", {100, 48, 68, 0, 0, 85, 75, 15}},
        {"Pan Triangle", {100, 52, 78, 25, 0, 100, 50, 10}},
        {"Pan Square", {100, 58, 88, 50, 0, 100, 50, 8}},
        {"Pan Slow Orbit", {100, 18, 82, 0, 0, 100, 50, 18}},
        {"Pan Sync", {100, 55, 78, 0, 100, 100, 50, 12}},
        {"Pan Crossfeed", {100, 52, 75, 0, 0, 92, 50, 100}},
        {"Pan Extreme", {100, 75, 100, 50, 100, 100, 50, 0}},
    });
}
// clang-format on

std::vector<EffectFactoryPreset> dopplerOrbitFactoryPresetsForPath (int path)
{
    std::vector<EffectFactoryPreset> result;
    for (const auto& row : dopplerOrbitFactoryPresets ())
        for (const auto& [key, value] : row.values)
            if (key == "F")
            {
                if (dopplerOrbitPath (value) == path)
                    result.push_back (row);
                // Leaves only the loop over the pairs: the first F settles the row, so no row is
                // added twice.
                break;
            }
    return result;
}
} // namespace kelvo
