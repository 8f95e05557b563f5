/*
 * Supplies the factory presets of four modulation effects as tables of knob values. Each function
 * builds its tables once, as local statics on the first call, and hands their addresses with the
 * requested device to forDevice. The first braces of a table name the knobs and the numbers in
 * each row follow that order, so a knob added or removed there needs the same change in every row.
 */
#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetRows.h"

namespace kelvo
{
using namespace presetrows;

// One list per Device, rows with mode -1. In the two-Device types knob F is 0
// on Device 0 and 66.6667 on Device 1, from which the effect card reads the
// Device back.
// clang-format off
std::vector<EffectFactoryPreset> frequencyShifterFactoryPresets (int device)
{
    // The signed rows mirror each other about A = 50, and the offsets are not proportional to the
    // shift: 1, 5 and 20 Hz sit 0.6, 1.6 and 5 away from 50, so a new row cannot be scaled from a
    // neighbour. The two Fine rows leave A at 50 and move B instead.
    static const List classic = build ({"Mix", "A", "B", "F", "G"}, {
        {"-20Hz", {65, 45, 50, 0, 50}},
        {"-5Hz", {65, 48.4f, 50, 0, 50}},
        {"-1Hz", {62, 49.4f, 50, 0, 50}},
        {"+1Hz", {62, 50.6f, 50, 0, 50}},
        {"+5Hz", {65, 51.6f, 50, 0, 50}},
        {"+20Hz", {65, 55, 50, 0, 50}},
        {"Fine Down", {60, 50, 25, 0, 50}},
        {"Fine Up", {60, 50, 75, 0, 50}},
        {"Wide Down", {72, 30, 50, 0, 48}},
        {"Wide Up", {72, 70, 50, 0, 48}},
    });
    // This table has no Mix column, so its rows start at A. Direction lies in G alone: Rise and
    // Fall differ only in 100 against 0.
    static const List barberpole = build ({"A", "B", "F", "G", "H"}, {
        {"Rise Slow", {50, 50, 66.6667f, 100, 35}},
        {"Fall Slow", {50, 50, 66.6667f, 0, 35}},
        {"Rise", {50, 50, 66.6667f, 100, 55}},
        {"Fall", {50, 50, 66.6667f, 0, 55}},
        {"Narrow", {52, 50, 66.6667f, 100, 15}},
        {"Wide", {50, 50, 66.6667f, 100, 100}},
        {"Negative", {45, 50, 66.6667f, 0, 62}},
        {"Metallic", {62, 50, 66.6667f, 100, 75}},
        {"Fast", {50, 50, 66.6667f, 100, 82}},
        {"Extreme", {70, 100, 66.6667f, 100, 100}},
    });
    // The order must agree with F in the rows: swapped pointers would give Device 0 rows with F at
    // 66.6667, which read back as Device 1.
    return forDevice ({&classic, &barberpole}, device);
}

std::vector<EffectFactoryPreset> scannerFactoryPresets (int device)
{
    // F is 20 in every row and marks no Device here, as there is a single list. E is 0 except in
    // Sync, where it is 100.
    static const List scanner = build ({"Mix", "A", "B", "C", "D", "E", "F", "G", "H", "I"}, {
        {"Gentle", {72, 38, 30, 45, 42, 0, 20, 28, 55, 18}},
        {"Wide", {78, 42, 42, 48, 62, 0, 20, 72, 48, 72}},
        {"Slow", {76, 16, 48, 52, 58, 0, 20, 42, 52, 35}},
        {"Fast", {72, 72, 28, 38, 38, 0, 20, 32, 58, 22}},
        {"Deep", {82, 38, 82, 55, 72, 0, 20, 58, 42, 52}},
        {"Direct", {68, 36, 45, 45, 45, 0, 20, 35, 82, 28}},
        {"Wet", {88, 40, 58, 48, 55, 0, 20, 48, 18, 45}},
        {"Stereo", {80, 44, 52, 46, 52, 0, 20, 62, 48, 100}},
        {"Sync", {78, 50, 48, 48, 55, 100, 20, 48, 52, 42}},
        {"Extreme", {92, 68, 100, 68, 100, 0, 20, 100, 22, 100}},
    });
    return forDevice ({&scanner}, device);
}

std::vector<EffectFactoryPreset> phaseModulatorFactoryPresets (int device)
{
    // C takes only the values 0, 50 and 100, and E only 0 or 100, the latter in Sync.
    static const List phaseModulator = build ({"Mix", "A", "B", "C", "D", "E", "F", "G", "H", "I"}, {
        {"Gentle", {72, 32, 18, 0, 0, 0, 0, 50, 20, 50}},
        {"Triangle", {72, 38, 28, 50, 20, 0, 0, 50, 35, 50}},
        {"Stereo", {75, 36, 32, 0, 85, 0, 0, 50, 32, 50}},
        {"Offset", {72, 34, 28, 0, 35, 0, 0, 72, 28, 50}},
        {"Shaped", {75, 40, 42, 50, 45, 0, 0, 50, 82, 50}},
        {"Slow", {72, 12, 48, 0, 35, 0, 0, 50, 45, 50}},
        {"Fast", {68, 78, 22, 0, 45, 0, 0, 50, 30, 50}},
        {"Sync", {74, 52, 35, 0, 45, 100, 0, 50, 42, 50}},
        {"Deep", {82, 44, 78, 50, 70, 0, 0, 58, 68, 52}},
        {"Maximum", {92, 72, 100, 100, 100, 0, 0, 100, 100, 55}},
    });
    return forDevice ({&phaseModulator}, device);
}

std::vector<EffectFactoryPreset> combModulatorFactoryPresets (int device)
{
    // The knob list skips E, so the sixth number in a row is F and the seventh is G, which is 100
    // except in Hollow.
    static const List combModulator = build ({"Mix", "A", "B", "C", "D", "F", "G", "H", "I"}, {
        {"Bright", {55, 42, 68, 5, 50, 0, 100, 52, 18}},
        {"Dark", {58, 45, 70, 82, 50, 0, 100, 55, 28}},
        {"Negative", {55, 42, 28, 35, 50, 0, 100, 52, 22}},
        {"Stereo", {58, 45, 68, 38, 82, 0, 100, 55, 22}},
        {"Hollow", {60, 58, 72, 42, 42, 0, 0, 58, 30}},
        {"Short", {55, 18, 62, 28, 50, 0, 100, 52, 12}},
        {"Long", {58, 78, 65, 45, 55, 0, 100, 55, 42}},
        {"Resonant", {68, 48, 88, 45, 50, 0, 100, 62, 25}},
        {"Smooth", {60, 52, 72, 58, 62, 0, 100, 55, 88}},
        {"Maximum", {82, 72, 100, 72, 100, 0, 100, 100, 100}},
    });
    // Neither Mix nor E is listed, so F is the fifth number. Fine Sharp and Fine Flat differ only
    // in G, 28 above and 28 below 50.
    static const List tunedResonator = build ({"A", "B", "C", "D", "F", "G", "H"}, {
        {"Sub", {18, 78, 45, 50, 66.6667f, 50, 18}},
        {"Fundamental", {27, 85, 42, 50, 66.6667f, 50, 20}},
        {"Harmonic", {45, 88, 38, 50, 66.6667f, 50, 20}},
        {"High", {72, 88, 35, 50, 66.6667f, 50, 22}},
        {"Fine Sharp", {45, 85, 42, 50, 66.6667f, 78, 22}},
        {"Fine Flat", {45, 85, 42, 50, 66.6667f, 22, 22}},
        {"Stereo", {45, 88, 42, 100, 66.6667f, 50, 25}},
        {"Glide", {55, 90, 48, 65, 66.6667f, 50, 100}},
        {"Driven", {48, 92, 38, 50, 66.6667f, 50, 25}},
        {"Maximum", {88, 100, 10, 100, 66.6667f, 100, 100}},
    });
    return forDevice ({&combModulator, &tunedResonator}, device);
}
// clang-format on
} // namespace kelvo
