/*
 * Holds the factory settings of the Delay and Reverb effects and hands them out by Device. Two
 * builders fill one table each, block by block in Device order, and mark every row with its Device
 * index as mode. The lookups build their table on first use, keep it, and return copies, filtered
 * by mode when a Device is asked for. A caller may therefore change what it receives, which is how
 * the "Default" Delay row is made without touching the stored rows.
 */
#include "effects/catalogue/TempoSyncDivisions.h"
#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetRows.h"

#include <algorithm>

namespace kelvo
{
namespace
{
using namespace presetrows;

// Must stay equal to the mode given to the Granular block in buildDelayTable. If the blocks were
// renumbered without it, delayFactoryPresets (-1) would drop the wrong ten rows.
constexpr int delayGranularDevice = 7;

// Delay keys: Mix, A "Step", B "Feedback", C "Damping", D "Stereo" (0 Normal,
// 100 Ping-Pong), E "Sync" (0 Free, 100 Synced), G "Pitch", H "Pitch Mix",
// I "Pitch Spread". Every row carries its Device as mode.
// clang-format off
List buildDelayTable ()
{
    // A row's numbers match the key list above it by position, and that list skips F: in "Tape
    // Slap", 32 is Mix, 10 is A and the seventh number, 30, is G. No row has a P, so
    // normalizeEffectFactoryPreset leaves P at the 0 that marks the older Delay layout; adding a P
    // column would change how the rows are read. That function also sets E to 100 for each Delay
    // row, so an E of 0 is seen only by callers that use these rows directly.
    List table;
    // Room for eight Devices of ten rows, so the vector need not move its rows while the blocks
    // are added. It is a capacity, not a limit: an eleventh row in a block would still be stored.
    table.reserve (80);
    // Device 0 "Classic"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H", "I"}, {
        {"Clean Eighth", {35, 50, 32, 12, 0, 100, 0, 0, 0}},
        {"Dotted Echo", {33, 60, 38, 18, 0, 100, 0, 0, 0}},
        {"Dark Quarter", {32, 70, 40, 68, 0, 100, 0, 0, 0}},
        {"Ping Pong", {36, 40, 44, 25, 100, 100, 0, 0, 0}},
        {"Wide Long", {40, 78, 55, 35, 100, 0, 0, 0, 0}},
        {"Slap", {28, 12, 10, 20, 0, 0, 0, 0, 0}},
        {"Dub", {45, 66, 72, 62, 0, 0, 0, 0, 0}},
        {"Bright Repeat", {34, 46, 50, 4, 0, 0, 0, 0, 0}},
        {"Soft Space", {38, 64, 48, 50, 100, 0, 0, 0, 0}},
        {"Feedback Edge", {60, 48, 92, 55, 100, 0, 0, 0, 0}},
    }, 0);
    // Device 1 "Tape"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H", "I"}, {
        {"Tape Slap", {32, 10, 18, 22, 0, 0, 30, 20, 20}},
        {"Warm Echo", {34, 42, 42, 48, 0, 0, 35, 25, 25}},
        {"Old Machine", {38, 48, 50, 62, 0, 0, 58, 45, 40}},
        {"Wow Echo", {36, 45, 45, 45, 0, 0, 72, 30, 30}},
        {"Flutter Head", {35, 38, 40, 40, 0, 0, 40, 72, 35}},
        {"Tape Ping Pong", {38, 44, 48, 42, 100, 0, 38, 28, 45}},
        {"Dark Reel", {36, 55, 52, 78, 0, 0, 45, 35, 30}},
        {"Multi Head Feel", {40, 35, 58, 45, 0, 0, 42, 40, 65}},
        {"Dream Tape", {45, 68, 66, 55, 100, 0, 62, 48, 60}},
        {"Runaway Tape", {65, 52, 90, 70, 0, 0, 82, 70, 50}},
    }, 1);
    // Device 2 "BBD"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H", "I"}, {
        {"Analog Short", {32, 18, 24, 48, 0, 0, 40, 15, 35}},
        {"Bucket Warm", {34, 40, 40, 58, 0, 0, 45, 20, 40}},
        {"Dark Analog", {35, 46, 44, 76, 0, 0, 50, 22, 42}},
        {"BBD Ping Pong", {38, 42, 46, 55, 100, 0, 48, 25, 50}},
        {"Clock Wobble", {36, 44, 42, 52, 0, 0, 62, 55, 45}},
        {"Companded", {34, 38, 48, 60, 0, 0, 70, 30, 38}},
        {"Murky Echo", {40, 55, 58, 82, 0, 0, 55, 28, 48}},
        {"Analog Space", {42, 66, 62, 64, 100, 0, 52, 30, 60}},
        {"Short Dirty", {36, 14, 34, 50, 0, 0, 85, 40, 30}},
        {"BBD Edge", {62, 48, 90, 80, 100, 0, 95, 45, 78}},
    }, 2);
    // Device 3 "MultiTap"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H", "I"}, {
        {"Four Taps", {38, 52, 36, 30, 0, 0, 0, 55, 70}},
        {"Rhythmic Wide", {40, 50, 40, 32, 0, 100, 25, 85, 72}},
        {"Odd Pattern", {38, 56, 38, 35, 0, 100, 60, 60, 55}},
        {"Tap Cascade", {42, 54, 52, 38, 100, 0, 40, 70, 85}},
        {"Sparse Pattern", {34, 62, 30, 36, 0, 0, 80, 45, 25}},
        {"Stereo Taps", {40, 50, 38, 30, 0, 0, 20, 100, 65}},
        {"Dark Rhythm", {38, 52, 44, 72, 0, 100, 35, 55, 60}},
        {"Ambient Taps", {48, 66, 62, 58, 100, 0, 50, 80, 90}},
        {"Fast Pattern", {36, 28, 34, 28, 0, 0, 15, 50, 95}},
        {"Tap Storm", {65, 58, 88, 55, 100, 0, 72, 100, 100}},
    }, 3);
    // Device 4 "Diffusion"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H", "I"}, {
        {"Diffuse Echo", {40, 50, 42, 35, 0, 0, 28, 22, 35}},
        {"Soft Diffusion", {36, 46, 38, 45, 0, 0, 40, 30, 30}},
        {"Reverb Delay", {45, 58, 55, 48, 0, 0, 62, 45, 50}},
        {"Ambient Smear", {50, 66, 64, 52, 100, 0, 72, 60, 70}},
        {"Infinite Diffusion", {55, 70, 92, 60, 100, 0, 85, 75, 80}},
        {"Diffuse Ping Pong", {42, 44, 50, 40, 100, 0, 45, 35, 65}},
        {"Dark Cloud Echo", {46, 60, 60, 80, 0, 0, 58, 50, 45}},
        {"Roomy Repeat", {38, 36, 40, 42, 0, 0, 50, 40, 38}},
        {"Long Wash", {55, 80, 78, 62, 0, 0, 78, 70, 60}},
        {"Ghost Tail", {60, 55, 84, 76, 100, 0, 88, 100, 92}},
    }, 4);
    // Device 5 "Reverse"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H", "I"}, {
        {"Slap", {35, 18, 22, 30, 0, 0, 25, 5, 20}},
        {"Swell", {42, 52, 40, 38, 0, 0, 45, 40, 30}},
        {"Wide", {44, 48, 42, 34, 0, 0, 40, 35, 80}},
        {"Backward Dark", {42, 50, 46, 74, 0, 0, 42, 30, 35}},
        {"Dream Reverse", {50, 64, 58, 45, 0, 0, 60, 55, 55}},
        {"Reverse Ping", {45, 46, 48, 36, 100, 0, 38, 30, 60}},
        {"Slow Swell", {48, 78, 50, 42, 0, 0, 55, 50, 40}},
        {"Smear Reverse", {52, 58, 62, 50, 0, 0, 70, 72, 58}},
        {"Reverse Space", {56, 70, 70, 55, 100, 0, 66, 62, 75}},
        {"Reverse Chaos", {72, 55, 90, 50, 100, 0, 88, 95, 100}},
    }, 5);
    // Device 6 "Pitch"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H", "I"}, {
        {"Fifth Up", {42, 48, 45, 35, 0, 0, 79, 100, 10}},
        {"Octave Up", {40, 50, 42, 30, 0, 0, 100, 100, 10}},
        {"Octave Down", {40, 52, 42, 45, 0, 0, 0, 100, 10}},
        {"Subtle Lift", {36, 44, 38, 32, 0, 0, 58, 60, 20}},
        {"Pitch Ping Pong", {45, 46, 52, 36, 100, 0, 100, 80, 40}},
        {"Falling Echo", {44, 56, 60, 42, 0, 0, 25, 90, 15}},
        {"Shimmer Delay", {50, 62, 70, 22, 100, 0, 100, 70, 55}},
        {"Detuned Steps", {40, 42, 48, 34, 0, 0, 54, 75, 45}},
        {"Dark Pitch", {42, 54, 50, 76, 0, 0, 83, 85, 20}},
        {"Pitch Spiral", {68, 58, 88, 58, 100, 0, 100, 100, 65}},
    }, 6);
    // Device 7 "Granular"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H", "I"}, {
        {"Soft Grains", {42, 48, 40, 38, 0, 0, 35, 18, 28}},
        {"Grain Echo", {45, 50, 48, 40, 0, 0, 45, 30, 35}},
        {"Scattered", {48, 46, 45, 36, 0, 0, 60, 72, 60}},
        {"Wide Granular", {50, 52, 50, 40, 100, 0, 42, 40, 85}},
        {"Cloud Grains", {55, 66, 62, 48, 0, 0, 55, 50, 55}},
        {"Tiny Grains", {40, 22, 36, 30, 0, 0, 15, 45, 40}},
        {"Slow Smear", {52, 76, 58, 52, 0, 0, 80, 35, 45}},
        {"Grain Ping Pong", {48, 44, 52, 38, 100, 0, 40, 38, 62}},
        {"Dark Cloud", {52, 62, 60, 80, 0, 0, 50, 48, 50}},
        {"Granular Chaos", {72, 55, 88, 62, 100, 0, 25, 100, 100}},
    }, 7);
    return table;
}

// Reverb keys: Mix, A "Size", B "Decay", C "Damping", D "Pre-Delay",
// E "Width", G "Character", H "Motion". Every row carries its Device as mode.
List buildReverbTable ()
{
    // Eight numbers a row here: there is no I, and F is skipped again. In "Cathedral", 30 is D,
    // 100 is E and 50 is G. Names such as "Dark" and "Wide" occur under several Devices, so a row
    // is identified by mode and name together; curatedReverbPresets puts the Device name in front,
    // which keeps them apart in one list.
    List table;
    table.reserve (80);
    // Device 0 "Hall"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H"}, {
        {"Small Room", {25, 28, 20, 30, 4, 85, 50, 25}},
        {"Studio", {28, 40, 34, 36, 8, 90, 50, 28}},
        {"Large", {34, 70, 62, 40, 18, 100, 50, 35}},
        {"Cathedral", {42, 92, 88, 45, 30, 100, 50, 42}},
        {"Bright Long", {38, 80, 76, 12, 20, 100, 50, 38}},
        {"Dry Studio", {18, 34, 26, 44, 6, 80, 50, 20}},
        {"Dark Hall", {36, 72, 66, 78, 16, 96, 50, 32}},
        {"Wide Hall", {36, 66, 58, 36, 14, 100, 50, 40}},
        {"Slow Bloom", {40, 84, 80, 42, 45, 100, 50, 55}},
        {"Long Wash", {48, 96, 92, 48, 25, 100, 50, 45}},
    }, 0);
    // Device 1 "Plate"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H"}, {
        {"Vocal", {32, 45, 38, 24, 8, 92, 72, 20}},
        {"Drum", {30, 38, 30, 30, 2, 88, 62, 15}},
        {"Bright", {34, 52, 48, 8, 10, 96, 80, 22}},
        {"Dark", {32, 50, 46, 72, 10, 90, 58, 22}},
        {"Long", {40, 72, 80, 30, 18, 100, 75, 30}},
        {"Short Plate", {26, 30, 22, 28, 4, 86, 66, 18}},
        {"Smooth Plate", {34, 56, 52, 40, 12, 96, 70, 35}},
        {"Wide Plate", {36, 60, 56, 28, 14, 100, 74, 32}},
        {"Dark Long", {42, 80, 84, 70, 20, 100, 64, 38}},
        {"Huge Plate", {50, 92, 94, 38, 22, 100, 100, 48}},
    }, 1);
    // Device 2 "Spring"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H"}, {
        {"Small", {22, 20, 18, 42, 0, 58, 28, 10}},
        {"Amp", {26, 32, 30, 46, 2, 62, 40, 18}},
        {"Bright", {26, 34, 32, 18, 1, 66, 52, 16}},
        {"Dark", {28, 36, 36, 72, 2, 60, 36, 18}},
        {"Boing", {34, 44, 48, 30, 0, 64, 90, 35}},
        {"Loose", {32, 48, 52, 38, 3, 70, 64, 48}},
        {"Tight", {22, 22, 20, 40, 1, 56, 45, 8}},
        {"Wide", {30, 42, 40, 36, 2, 100, 50, 25}},
        {"Long", {34, 56, 70, 40, 4, 72, 56, 30}},
        {"Character", {38, 58, 55, 36, 2, 76, 78, 42}},
    }, 2);
    // Device 3 "Shimmer"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H"}, {
        {"Subtle", {32, 62, 58, 38, 18, 100, 22, 24}},
        {"Halo", {40, 72, 70, 32, 22, 100, 45, 32}},
        {"Bright", {38, 70, 66, 14, 20, 100, 60, 30}},
        {"Deep", {44, 84, 80, 48, 28, 100, 38, 40}},
        {"Heaven", {52, 92, 92, 24, 34, 100, 80, 48}},
        {"Light", {30, 56, 50, 30, 14, 96, 30, 22}},
        {"Warm", {38, 70, 66, 62, 22, 100, 40, 30}},
        {"Wide", {42, 76, 72, 34, 26, 100, 55, 45}},
        {"Slow", {46, 88, 86, 40, 45, 100, 50, 56}},
        {"Maximum", {64, 100, 100, 28, 40, 100, 100, 62}},
    }, 3);
    // Device 4 "Cloud"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H"}, {
        {"Soft", {24, 62, 58, 52, 15, 100, 68, 28}},
        {"Wide", {30, 70, 64, 48, 18, 100, 72, 36}},
        {"Dark", {30, 68, 66, 80, 16, 96, 60, 30}},
        {"Moving", {32, 72, 68, 50, 20, 100, 74, 72}},
        {"Long", {36, 88, 90, 54, 24, 100, 80, 40}},
        {"Dry Bed", {18, 58, 56, 50, 10, 90, 62, 26}},
        {"Bloom", {34, 80, 76, 46, 40, 100, 84, 44}},
        {"Frozen", {38, 96, 98, 56, 26, 100, 92, 20}},
        {"Motion", {34, 76, 72, 50, 22, 100, 78, 90}},
        {"Infinite", {40, 100, 100, 58, 32, 100, 100, 68}},
    }, 4);
    // Device 5 "Reverse"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H"}, {
        {"Soft", {24, 32, 36, 42, 4, 90, 58, 25}},
        {"Swell", {32, 50, 52, 40, 10, 94, 68, 32}},
        {"Dark", {30, 48, 50, 76, 8, 90, 56, 30}},
        {"Wide", {32, 52, 50, 40, 10, 100, 64, 38}},
        {"Dream", {38, 70, 68, 46, 18, 100, 80, 52}},
        {"Slow Rise", {34, 66, 72, 44, 24, 96, 72, 30}},
        {"Smear", {36, 60, 62, 50, 14, 100, 76, 60}},
        {"Chamber", {28, 40, 42, 46, 6, 88, 62, 28}},
        {"Long", {38, 84, 84, 52, 22, 100, 84, 50}},
        {"Huge", {42, 100, 92, 62, 28, 100, 96, 72}},
    }, 5);
    // Device 6 "Convolution"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H"}, {
        {"Room", {18, 25, 30, 35, 2, 88, 35, 55}},
        {"Studio", {20, 34, 36, 38, 4, 90, 42, 55}},
        {"Chamber", {24, 48, 50, 40, 8, 92, 55, 60}},
        {"Dark", {24, 52, 54, 76, 8, 90, 48, 58}},
        {"Large", {28, 74, 72, 44, 16, 100, 68, 66}},
        {"Tight", {16, 20, 22, 32, 1, 84, 30, 50}},
        {"Bright", {22, 46, 48, 12, 6, 94, 62, 62}},
        {"Dense", {26, 58, 62, 46, 10, 96, 78, 72}},
        {"Wide", {26, 56, 56, 40, 10, 100, 60, 65}},
        {"Huge", {34, 100, 92, 52, 25, 100, 92, 100}},
    }, 6);
    // Device 7 "Gated"
    append (table, {"Mix", "A", "B", "C", "D", "E", "G", "H"}, {
        {"Tight", {40, 30, 28, 40, 0, 85, 15, 55}},
        {"Snare", {48, 42, 34, 36, 2, 88, 30, 60}},
        {"80s", {55, 56, 44, 34, 4, 92, 48, 62}},
        {"Long", {52, 62, 58, 40, 6, 94, 40, 58}},
        {"Hard Cut", {56, 48, 40, 38, 0, 90, 8, 70}},
        {"Short", {42, 24, 20, 42, 0, 82, 20, 52}},
        {"Dark", {48, 50, 42, 78, 4, 88, 36, 56}},
        {"Wide", {50, 54, 46, 38, 4, 100, 44, 60}},
        {"Soft", {38, 44, 40, 50, 3, 86, 60, 40}},
        {"Huge", {68, 72, 65, 42, 8, 100, 85, 55}},
    }, 7);
    return table;
}
// clang-format on
} // namespace

// A Device of 0 or more is matched against mode, so 3 gives the ten MultiTap rows and 8 gives an
// empty list. A negative Device gives the 70 rows of Devices 0 to 6 in table order, so index 10 is
// the first Tape row.
std::vector<EffectFactoryPreset> delayFactoryPresets (int device)
{
    // A function-local static is built by the first call, and C++ makes other threads that arrive
    // meanwhile wait until it is complete. It is const, so later calls find the same rows whatever
    // callers do with their copies.
    static const List table = buildDelayTable ();
    if (device >= 0)
        return withMode (table, device);

    // The Granular Device is only reached by asking for it: the full list and
    // the effect card's Device choice both stop at Device 6.
    List result;
    for (const auto& row : table)
        if (row.mode != delayGranularDevice)
            result.push_back (row);
    return result;
}

// Unlike the Delay, a negative Device gives the whole table: 80 rows, Device 7 included.
std::vector<EffectFactoryPreset> reverbFactoryPresets (int device)
{
    static const List table = buildReverbTable ();
    // Negative values are handled first because no row has a negative mode, so matching -1 against
    // the rows would find nothing.
    if (device < 0)
        return table;
    return withMode (table, device);
}

// Adds no check of its own: a negative Device still gives the rows of all Devices, and one above 7
// gives none.
std::vector<EffectFactoryPreset> reverbFactoryPresetsForDevice (int device)
{
    return reverbFactoryPresets (device);
}

// Rewrites only the first row of the copied list. For Device 1, "Tape Slap" becomes "Default" with
// a new A and E and keeps its Mix, its other knobs and its mode. A negative Device changes just
// the first of the 70 rows, which belongs to Device 0.
std::vector<EffectFactoryPreset> defaultDelayEffectPresets (int device)
{
    auto presets = delayFactoryPresets (device);
    // A Device above 7 has no rows, and front () on an empty vector is undefined, so this return
    // has to come before the reference is taken.
    if (presets.empty ())
        return presets;

    // Row 0 becomes a synced echo on an eighth note; the pairs go after the
    // row's own A and E, so applied in order they win.
    auto& first = presets.front ();
    first.name = "Default";
    // The earlier pair stays in place, so the row now holds E twice, and A twice after the append
    // below. A reader that stopped at the first match would get the old values;
    // normalizeEffectFactoryPreset overwrites as it goes and ends with these.
    appendEffectValue (first.values, "E", 100.0f);
    // Taken from the list itself, so the knob value follows when divisions are added at its end.
    // An entry inserted before index 5 would move the eighth away from the 5 used below.
    const int n = tempoSyncDivisionNames ().size ();
    // Divisions 1 to n - 1 are spread evenly over 0..100, with index 0 left out, so index i sits
    // at (i - 1) / (n - 2) * 100. For index 5 and n = 10, say, that is 4 / 8 * 100 = 50. A list of
    // three to five names gives its last entry, at 100. Fewer than three would break the formula,
    // since n - 2 is the divisor. The casts keep the division from being done in integers.
    const float eighth = (float)(std::min (n - 1, 5) - 1) / (float)(n - 2) * 100.0f;
    appendEffectValue (first.values, "A", eighth);
    return presets;
}
} // namespace kelvo
