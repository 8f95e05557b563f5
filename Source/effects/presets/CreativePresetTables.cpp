/*
 * Holds the factory presets of six devices, numbered 0 to 5, as one table and answers a request
 * for a device from it. The first call builds the table by appending one block of ten rows per
 * device, in device order; later calls reuse it. Each block pairs a list of column names with rows
 * of a preset name and its numbers, and ends with the device number those rows belong to. The
 * shared table is constant after that, and allOrWithMode makes the returned vector from it and the
 * requested device.
 */
#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetRows.h"

namespace kelvo
{
using namespace presetrows;

// The Device in every row.

// clang-format off
std::vector<EffectFactoryPreset> creativeFactoryPresets (int device)
{
    // A function-local static is initialized once, by the first call to get here, and the language
    // makes other threads that arrive meanwhile wait until it is done. If building throws, for
    // instance when memory runs out, the table counts as not initialized and the next call tries
    // again. The lambda takes nothing from the call, device included, so the contents are the same
    // whichever device is asked for first.
    static const List table = [] {
        // Values match the column names by position, so a row must keep ten numbers in the order
        // Mix, then A to I: "Harmonic Glass" has Mix 34, A 50, B 44 and ends with I 20. Adding or
        // moving a column means editing each row of that block too. All values here lie in 0 to
        // 100. A preset name is unique only within its device: "Event Bloom" occurs under both 1
        // and 4, with different numbers.
        List rows;
        // Device 0 "Evolving Resonator"
        append (rows, {"Mix", "A", "B", "C", "D", "E", "F", "G", "H", "I"}, {
            {"Harmonic Glass", {34, 50, 44, 32, 12, 78, 42, 48, 0, 20}},
            {"Note Resonance", {38, 46, 50, 38, 10, 82, 48, 58, 100, 32}},
            {"Bore Air", {36, 43, 54, 52, 8, 70, 55, 68, 100, 22}},
            {"Wooden Bore", {38, 38, 62, 66, 18, 76, 62, 74, 90, 18}},
            {"Evolving Bells", {44, 64, 72, 40, 44, 100, 78, 52, 55, 28}},
            {"Press Resonance", {40, 52, 64, 48, 24, 92, 58, 62, 85, 100}},
            {"Hollow Body", {36, 34, 42, 55, 28, 72, 52, 80, 35, 20}},
            {"Inharmonic Wire", {46, 60, 70, 45, 100, 100, 92, 55, 40, 25}},
            {"Slow Transformation", {48, 48, 92, 58, 38, 100, 88, 100, 90, 55}},
            {"Resonant Metamorphosis", {58, 70, 100, 32, 82, 100, 100, 72, 50, 100}},
        }, 0);
        // Device 1 "Feedback Matrix"
        append (rows, {"Mix", "A", "B", "C", "D", "E", "F", "G", "H", "I"}, {
            {"Matrix Echo", {36, 35, 42, 38, 50, 88, 20, 12, 18, 15}},
            {"Soft Network", {32, 46, 50, 58, 40, 92, 30, 8, 12, 20}},
            {"Crossed Lines", {42, 52, 58, 45, 78, 100, 42, 18, 20, 70}},
            {"Moving Matrix", {44, 58, 64, 48, 62, 100, 72, 28, 24, 42}},
            {"Event Bloom", {46, 48, 62, 50, 55, 96, 38, 15, 100, 38}},
            {"Dark Network", {40, 68, 68, 82, 48, 90, 45, 10, 15, 28}},
            {"Bright Matrix", {38, 32, 54, 18, 62, 100, 28, 22, 20, 34}},
            {"Long Geometry", {50, 78, 82, 56, 84, 100, 60, 12, 35, 52}},
            {"Matrix Orbit", {52, 62, 76, 44, 100, 100, 90, 42, 28, 72}},
            {"Feedback Lab", {60, 56, 100, 40, 100, 100, 100, 75, 100, 100}},
        }, 1);
        // Device 2 "Spectral Animator"
        append (rows, {"Mix", "A", "B", "C", "D", "E", "F", "G", "H", "I"}, {
            {"Living Spectrum", {34, 52, 45, 38, 50, 34, 8, 28, 15, 72}},
            {"Spectral Air", {28, 72, 54, 30, 68, 26, 5, 40, 10, 62}},
            {"Dark Motion", {38, 38, 62, 50, 28, 48, 12, 36, 18, 82}},
            {"Band Drift", {42, 50, 82, 54, 50, 72, 22, 58, 20, 90}},
            {"Press Spectrum", {40, 58, 62, 48, 55, 42, 10, 38, 100, 88}},
            {"Stereo Prism", {44, 64, 74, 44, 58, 55, 18, 100, 25, 94}},
            {"Narrow Voice", {36, 50, 22, 72, 50, 30, 12, 35, 20, 100}},
            {"Wide Harmonics", {46, 55, 100, 60, 66, 62, 20, 72, 35, 100}},
            {"Slow Spectrum", {48, 46, 78, 58, 42, 88, 1, 55, 45, 95}},
            {"Spectral Fracture", {58, 62, 100, 92, 82, 100, 72, 100, 100, 100}},
        }, 2);
        // Device 3 "Granular Motion"
        append (rows, {"Mix", "A", "B", "C", "D", "E", "F", "G", "H", "I"}, {
            {"Soft Grains", {34, 36, 42, 18, 50, 38, 20, 18, 10, 55}},
            {"Moving Delay", {38, 48, 50, 28, 58, 48, 28, 52, 18, 68}},
            {"Grain Cloud", {44, 58, 62, 52, 50, 72, 38, 62, 22, 84}},
            {"Pitch Dust", {42, 44, 38, 46, 78, 58, 24, 58, 28, 75}},
            {"Slow Grains", {46, 70, 82, 38, 44, 68, 35, 42, 2, 88}},
            {"Stereo Scatter", {48, 52, 48, 88, 62, 72, 34, 72, 30, 100}},
            {"Dark Granules", {42, 64, 58, 72, 36, 60, 42, 48, 18, 82}},
            {"Feedback Cloud", {52, 60, 70, 62, 58, 78, 72, 55, 24, 95}},
            {"Tiny Fracture", {44, 18, 12, 100, 90, 100, 30, 88, 68, 100}},
            {"Granular Melt", {60, 78, 100, 100, 100, 100, 82, 100, 82, 100}},
        }, 3);
        // Device 4 "Evolving Diffusion"
        append (rows, {"Mix", "A", "B", "C", "D", "E", "F", "G", "H", "I"}, {
            {"Soft Evolution", {32, 42, 38, 22, 48, 82, 35, 55, 12, 45}},
            {"Evolving Space", {38, 58, 52, 30, 52, 100, 62, 68, 20, 55}},
            {"Diffuse Bloom", {40, 68, 62, 36, 45, 100, 55, 72, 100, 58}},
            {"Dark Transformation", {42, 72, 66, 42, 82, 92, 74, 78, 28, 52}},
            {"Bright Evolution", {36, 52, 46, 24, 18, 100, 48, 62, 20, 62}},
            {"Slow Roomless", {44, 78, 72, 48, 58, 100, 82, 100, 35, 68}},
            {"Stereo Morph", {40, 62, 58, 30, 48, 100, 70, 60, 18, 58}},
            {"Event Bloom", {42, 55, 48, 38, 42, 96, 50, 66, 100, 72}},
            {"Long Metamorphosis", {50, 88, 84, 64, 62, 100, 92, 92, 45, 74}},
            {"Diffusion Organism", {60, 100, 100, 88, 35, 100, 100, 74, 100, 100}},
        }, 4);
        // Device 5 "Frequency Shift Motion"
        append (rows, {"Mix", "A", "B", "C", "D", "E", "F", "G", "H", "I"}, {
            {"Gentle Drift", {28, 50, 8, 28, 8, 20, 0, 18, 0, 15}},
            {"Stereo Drift", {34, 50, 12, 38, 12, 100, 0, 15, 0, 18}},
            {"Slow Metallic", {38, 54, 28, 46, 4, 62, 8, 20, 0, 28}},
            {"Press Shift", {40, 50, 18, 32, 8, 50, 4, 100, 0, 20}},
            {"Event Jump", {42, 50, 22, 30, 10, 72, 6, 10, 100, 24}},
            {"Negative Orbit", {44, 38, 42, 62, 18, 82, 10, 20, 20, 32}},
            {"Positive Orbit", {44, 62, 42, 62, 18, 82, 10, 20, 20, 32}},
            {"Feedback Metal", {48, 56, 48, 58, 24, 68, 48, 28, 28, 38}},
            {"Wide Shatter", {52, 50, 82, 88, 42, 100, 35, 40, 55, 42}},
            {"Frequency Collapse", {62, 70, 100, 100, 100, 100, 60, 100, 100, 55}},
        }, 5);
        // Six blocks of ten make 60 rows here, with device 0 first and the order inside a block as
        // written.
        return rows;
    }();
    // Selection by device has to stay outside the lambda: done inside, the first call's device
    // would fix the table's contents for all later calls.
    return allOrWithMode (table, device);
}
// clang-format on
} // namespace kelvo
