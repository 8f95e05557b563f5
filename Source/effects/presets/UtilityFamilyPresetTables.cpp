/*
 * Builds one table of presets for nine utility engines and picks from it by device. Each append
 * call adds a block of rows under its own knob list and ends with the mode number that ties the
 * block to its engine. Since blocks name different knobs, a number means something only together
 * with the list that opens its block. Names such as "Mono Bass" and "Parallel" recur in several
 * blocks, so a preset is identified by mode and name together.
 */
#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetRows.h"

namespace kelvo
{
using namespace presetrows;

// One table for the utility family. mode is the family-wide utility engine,
// the value a utility slot keeps as its Device; the tuner and meter engines
// (9 to 12) have nothing to preset. Only the polarity, time alignment and
// all-pass engines set a Mix. Choice knobs hold the percentage of their
// choice: 16.667, 33.333, 66.667 and 83.333 are the decimals of sixths and
// thirds.

// clang-format off
std::vector<EffectFactoryPreset> utilityFactoryPresets (int device)
{
    // The lambda is called on the spot, so the table can be filled by a series of append calls and
    // still be const. Being a local static, it is built on the first call only, and the language
    // makes concurrent first calls wait until it is complete.
    static const List table = [] {
        // The same percentage can stand for different settings. A choice is its index divided by
        // the last index: 33.333 is choice 2 of 0..6 in engine 5 but choice 1 of 0..3 in engine 6.
        // Levels differ too: 37.5 is the -6 dB row's A in engine 4, where 25 points make 12 dB,
        // but the -3dB rows' B in engine 6. In engine 7, B rises by 20 per millisecond, so 0.5 ms
        // is 10, while C counts from 50 and reaches half a sample at 100.
        List rows;
        // Engine 0 "M/S Width"
        append (rows, {"A"}, {
            {"Mono", {0}},
            {"Narrow", {32}},
            {"Slight Narrow", {42}},
            {"Unity", {50}},
            {"Wide", {72}},
            {"Extra Wide", {88}},
            {"Mono Bass", {72}},
            {"High Wide", {82}},
            {"Parallel", {100}},
            {"Maximum", {100}},
        }, 0);
        // Engine 1 "Haas Width"
        append (rows, {"A", "B", "C", "D", "E"}, {
            {"Gentle", {22, 18, 0, 0, 28}},
            {"Left", {52, 32, 100, 0, 38}},
            {"Right", {52, 32, 0, 0, 38}},
            {"Short", {58, 5, 0, 8, 42}},
            {"Long", {72, 82, 100, 8, 55}},
            {"Crossfeed", {58, 42, 0, 72, 48}},
            {"Mono Bass", {68, 38, 100, 12, 82}},
            {"Extreme", {100, 100, 0, 0, 72}},
            {"Parallel", {88, 62, 100, 22, 65}},
            {"Wide Safe", {72, 28, 0, 28, 100}},
        }, 1);
        // Engine 2 "All-Pass Decorrelator"
        append (rows, {"A", "B", "C", "D", "E"}, {
            {"Gentle", {18, 22, 0, 50, 32}},
            {"One Stage", {45, 48, 0, 52, 38}},
            {"Two Stage", {55, 55, 33, 48, 45}},
            {"Three Stage", {62, 62, 67, 55, 52}},
            {"Four Stage", {72, 68, 100, 58, 62}},
            {"Offset", {62, 58, 67, 100, 52}},
            {"Mono Bass", {68, 62, 100, 62, 100}},
            {"Soft", {42, 28, 33, 42, 45}},
            {"Parallel", {88, 78, 100, 82, 72}},
            {"Extreme", {100, 100, 100, 100, 100}},
        }, 2);
        // Engine 3 "Multiband Width"
        append (rows, {"A", "B", "C", "D", "E"}, {
            {"Neutral", {50, 50, 50, 38, 52}},
            {"Mono Bass", {0, 58, 72, 42, 55}},
            {"Narrow Low", {25, 52, 68, 35, 58}},
            {"Wide Mid", {32, 82, 62, 42, 55}},
            {"Wide High", {25, 58, 100, 42, 62}},
            {"Wide All", {72, 82, 92, 38, 58}},
            {"Center Focus", {0, 35, 78, 48, 68}},
            {"Air Wide", {0, 48, 100, 35, 82}},
            {"Parallel", {22, 100, 100, 42, 62}},
            {"Extreme", {100, 0, 100, 100, 0}},
        }, 3);
        // Engine 4 "Gain Utility"
        append (rows, {"A", "B", "C", "D"}, {
            {"Unity", {50, 50, 50, 50}},
            {"-12 dB", {25, 50, 50, 50}},
            {"-6 dB", {37.5f, 50, 50, 50}},
            {"+6 dB", {62.5f, 50, 50, 50}},
            {"+12 dB", {75, 50, 50, 50}},
            {"Fine +1", {50, 75, 50, 50}},
            {"Left -3", {50, 50, 25, 50}},
            {"Right -3", {50, 50, 50, 25}},
            {"Smooth", {62.5f, 50, 50, 50}},
            {"Maximum", {100, 100, 100, 100}},
        }, 4);
        // Engine 5 "Channel Utility"
        append (rows, {"A", "B", "C"}, {
            {"Stereo", {0, 50, 50}},
            {"Mono", {16.667f, 50, 100}},
            {"Left Only", {33.333f, 50, 50}},
            {"Right Only", {50, 50, 50}},
            {"Left Both", {66.667f, 50, 50}},
            {"Right Both", {83.333f, 50, 50}},
            {"Swap", {100, 50, 50}},
            {"Balance Left", {0, 25, 50}},
            {"Balance Right", {0, 75, 50}},
            {"Mono -6 Law", {16.667f, 50, 0}},
        }, 5);
        // Engine 6 "Polarity Utility"
        append (rows, {"Mix", "A", "B"}, {
            {"Normal", {100, 0, 50}},
            {"Invert Left", {100, 33.333f, 50}},
            {"Invert Right", {100, 66.667f, 50}},
            {"Invert Both", {100, 100, 50}},
            {"Left Parallel", {50, 33.333f, 50}},
            {"Right Parallel", {50, 66.667f, 50}},
            {"Both Parallel", {50, 100, 50}},
            {"Left -3dB", {100, 33.333f, 37.5f}},
            {"Right -3dB", {100, 66.667f, 37.5f}},
            {"Both -3dB", {100, 100, 37.5f}},
        }, 6);
        // Engine 7 "Time Alignment"
        append (rows, {"Mix", "A", "B", "C", "D"}, {
            {"Left Quarter Sample", {100, 0, 0, 75, 50}},
            {"Left Half Sample", {100, 0, 0, 100, 50}},
            {"Left 0.1ms", {100, 0, 2, 50, 50}},
            {"Left 0.5ms", {100, 0, 10, 50, 50}},
            {"Left 1ms", {100, 0, 20, 50, 50}},
            {"Right Quarter Sample", {100, 100, 0, 75, 50}},
            {"Right Half Sample", {100, 100, 0, 100, 50}},
            {"Right 0.1ms", {100, 100, 2, 50, 50}},
            {"Right 0.5ms", {100, 100, 10, 50, 50}},
            {"Right 1ms", {100, 100, 20, 50, 50}},
        }, 7);
        // Engine 8 "All-Pass Phase"
        append (rows, {"Mix", "A", "B", "C", "D"}, {
            {"Left Subtle", {100, 58, 0, 0, 50}},
            {"Left Strong", {100, 85, 0, 67, 50}},
            {"Right Subtle", {100, 58, 33.333f, 0, 50}},
            {"Right Strong", {100, 85, 33.333f, 67, 50}},
            {"Both Subtle", {100, 58, 66.667f, 0, 50}},
            {"Both Strong", {100, 85, 66.667f, 67, 50}},
            {"Opposed Subtle", {100, 58, 100, 0, 50}},
            {"Opposed Medium", {100, 72, 100, 33.333f, 50}},
            {"Opposed Strong", {100, 88, 100, 67, 50}},
            {"Opposed Four Stage", {100, 92, 100, 100, 50}},
        }, 8);
        // Returning the local by name lets it be constructed in place or moved into the static, so
        // the rows are not copied here.
        return rows;
    }();
    // The whole table goes along with device, because a row belongs to an engine through its mode
    // and not through its place. For device 5 the matching rows are those appended with 5; for 9
    // to 12 no row carries that mode.
    return allOrWithMode (table, device);
}
// clang-format on
} // namespace kelvo
