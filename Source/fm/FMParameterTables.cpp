/*
 * Describes FM parameters as constant rows of range, step, skew, default and text style, and hands
 * them out through four accessors; no parameter is created here. Global and tone rows carry
 * complete IDs. An operator row carries only a suffix, so a single row describes the same
 * parameter on each operator of its family, with one default per operator. The IDs formed from
 * these rows must equal the strings in the FM ID tables, because the engine's pointers are looked
 * up by those strings; a rename on one side alone leaves the lookup without its parameter.
 */
#include "fm/FMParameterTables.h"

namespace kelvo
{
namespace
{
using K = ParameterKind;
using T = ValueText;

// The choices column of the operatorCount row holds this function itself, not its result, so the
// constant row needs no string array of its own. The row's default of 1 is a position in this
// list, not a number of operators: 0 stands for "2", 1 for "4" and 2 for "6", so the default is
// four operators. Inserting or reordering names would change what an already stored position
// means.
const juce::StringArray& operatorCountNames ()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const juce::StringArray names{"2", "4", "6"};
    return names;
}

// clang-format off
const ParameterRow globalRows[] = {
    // kind, id, name, start, end, interval, skew, default, text, label, choices, meta
    { K::choice, "operatorCount", "Operators", 0, 0, 0, 1, 1, T::framework, nullptr, operatorCountNames, false },
    { K::integer, "twoOperatorAlgorithm", "Two Operator Algorithm", 1, 2, 1, 1, 1, T::framework, nullptr, nullptr, false },
    { K::boolean, "twoOperatorRoutingCustom", "Two Operator Custom Routing", 0, 1, 1, 1, 0, T::framework, nullptr, nullptr, false },
    { K::integer, "sixOperatorAlgorithm", "Six Operator Algorithm", 1, 32, 1, 1, 32, T::framework, nullptr, nullptr, false },
    { K::boolean, "sixOperatorRoutingCustom", "Six Operator Custom Routing", 0, 1, 1, 1, 0, T::framework, nullptr, nullptr, false },
    { K::integer, "sixOperatorFeedback", "Six Operator Feedback", 0, 7, 1, 1, 0, T::framework, nullptr, nullptr, false },
    { K::floating, "sixOperatorOutputGain", "Six Operator Output Gain", 0.0f, 1.0f, 0.0001f, 1.0f, 0.13f, T::framework, nullptr, nullptr, false },
};
// clang-format on

// Each tone control is followed by its Mode family.
// clang-format off
const ParameterRow toneRows[] = {
    { K::floating, "tone", "Tone", 0.0f, 100.0f, 0.0f, 1.0f, 65.0f, T::callerDecimal, "%", nullptr, false },
    { K::mode, "toneMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::floating, "mod", "Mod", 0.0f, 100.0f, 0.0f, 1.0f, 55.0f, T::callerDecimal, "%", nullptr, false },
    { K::mode, "modMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::floating, "detuneSpread", "Detune Spread", 0.0f, 100.0f, 0.0f, 1.0f, 0.0f, T::callerDecimal, "%", nullptr, false },
    { K::mode, "detuneSpreadMode", nullptr, 0, 0, 0, 1, 0, T::framework, nullptr, nullptr, false },
    { K::floating, "pwm", "PWM", 0.0f, 100.0f, 0.0f, 1.0f, 0.0f, T::callerDecimal, "%", nullptr, false },
    { K::mode, "pwmMode", nullptr, 0, 0, 0, 1, 0, T::framework, nullptr, nullptr, false },
    { K::floating, "harmonicSolo", "Harmonic Solo", 0.0f, 100.0f, 0.0f, 1.0f, 0.0f, T::callerDecimal, "%", nullptr, false },
    { K::mode, "harmonicSoloMode", nullptr, 0, 0, 0, 1, 0, T::framework, nullptr, nullptr, false },
    { K::floating, "panSpread", "Pan Spread", 0.0f, 100.0f, 0.0f, 1.0f, 0.0f, T::callerDecimal, "%", nullptr, false },
    { K::mode, "panSpreadMode", nullptr, 0, 0, 0, 1, 0, T::framework, nullptr, nullptr, false },
    { K::floating, "stereoWidth", "Stereo Width", 0.0f, 100.0f, 0.0f, 1.0f, 0.0f, T::callerDecimal, "%", nullptr, false },
    { K::mode, "stereoWidthMode", nullptr, 0, 0, 0, 1, 0, T::framework, nullptr, nullptr, false },
};
// clang-format on

// Four-operator family, per operator "op1".."op4". The routing defaults chain
// operator 4 into 3, 3 into 2 and 2 into 1, with only operator 1 heard.
// clang-format off
const OperatorParameterRow fourOperatorRows[] = {
    // kind, suffix, name suffix, start, end, interval, skew, defaults op1..op4, text, label
    { K::floating, "Ratio", " Ratio", 0.125f, 32.0f, 0.01f, 0.3f, { 1, 1, 1, 1 }, T::plainTwoDecimal, "x" },
    { K::mode, "RatioMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "Detune", " Detune", -50.0f, 50.0f, 0.1f, 1.0f, { 0, 0, 0, 0 }, T::callerDecimal, "ct" },
    { K::mode, "DetuneMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "OffsetHz", " Offset", -1000.0f, 1000.0f, 1.0f, 1.0f, { 0, 0, 0, 0 }, T::callerDecimal, "Hz" },
    { K::mode, "OffsetHzMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "Drift", " Drift", 0.0f, 100.0f, 0.0f, 1.0f, { 0, 0, 0, 0 }, T::callerDecimal, "%" },
    { K::mode, "DriftMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "Level", " Level", 0.0f, 100.0f, 0.0f, 1.0f, { 100, 0, 0, 0 }, T::callerDecimal, "%" },
    { K::mode, "LevelMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "AttackMs", " Attack", 0.5f, 8000.0f, 0.1f, 0.35f, { 4, 4, 4, 4 }, T::callerDecimal, "ms" },
    { K::mode, "AttackMsMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "DecayMs", " Decay", 5.0f, 30000.0f, 1.0f, 0.35f, { 1000, 1000, 1000, 1000 }, T::callerDecimal, "ms" },
    { K::mode, "DecayMsMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "Sustain", " Sustain", 0.0f, 100.0f, 0.0f, 1.0f, { 100, 0, 0, 0 }, T::callerDecimal, "%" },
    { K::mode, "SustainMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "ReleaseSec", " Release", 0.01f, 10.0f, 0.01f, 0.4f, { 0.2f, 0.2f, 0.2f, 0.2f }, T::callerDecimal, "s" },
    { K::mode, "ReleaseSecMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "KeyTrack", " Key Track", 0.0f, 100.0f, 0.0f, 1.0f, { 0, 0, 0, 0 }, T::callerDecimal, "%" },
    { K::mode, "KeyTrackMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "ModOp1", nullptr, 0.0f, 100.0f, 0.0f, 1.0f, { 0, 100, 0, 0 }, T::callerDecimal, "%" },
    { K::mode, "ModOp1Mode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "ModOp2", nullptr, 0.0f, 100.0f, 0.0f, 1.0f, { 0, 0, 100, 0 }, T::callerDecimal, "%" },
    { K::mode, "ModOp2Mode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "ModOp3", nullptr, 0.0f, 100.0f, 0.0f, 1.0f, { 0, 0, 0, 100 }, T::callerDecimal, "%" },
    { K::mode, "ModOp3Mode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "ModOp4", nullptr, 0.0f, 100.0f, 0.0f, 1.0f, { 0, 0, 0, 0 }, T::callerDecimal, "%" },
    { K::mode, "ModOp4Mode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1 }, T::framework, nullptr },
    { K::boolean, "Output", " Output", 0, 1, 1, 1, { 1, 0, 0, 0 }, T::framework, nullptr },
};
// clang-format on

// Six-operator family, per operator "sixOperatorOp1".."sixOperatorOp6", in
// creation order; only operator 1 has an output level by default. The
// framework's own text shows the decimals each interval needs.
// clang-format off
const OperatorParameterRow sixOperatorRows[] = {
    // kind, suffix, name suffix, start, end, interval, skew, defaults op1..op6, text, label
    { K::floating, "Ratio", " Ratio", 0.125f, 32.0f, 0.001f, 1.0f, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "Detune", " Detune", -7.0f, 7.0f, 0.01f, 1.0f, { 0, 0, 0, 0, 0, 0 }, T::framework, nullptr },
    { K::floating, "OutputLevel", " Output Level", 0.0f, 99.0f, 0.01f, 1.0f, { 99, 0, 0, 0, 0, 0 }, T::framework, nullptr },
    { K::mode, "OutputLevelMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::floating, "Rate1", " Rate 1", 0.0f, 99.0f, 0.01f, 1.0f, { 99, 99, 99, 99, 99, 99 }, T::framework, nullptr },
    { K::floating, "Level1", " Level 1", 0.0f, 99.0f, 0.01f, 1.0f, { 99, 99, 99, 99, 99, 99 }, T::framework, nullptr },
    { K::floating, "Rate2", " Rate 2", 0.0f, 99.0f, 0.01f, 1.0f, { 99, 99, 99, 99, 99, 99 }, T::framework, nullptr },
    { K::floating, "Level2", " Level 2", 0.0f, 99.0f, 0.01f, 1.0f, { 99, 99, 99, 99, 99, 99 }, T::framework, nullptr },
    { K::floating, "Rate3", " Rate 3", 0.0f, 99.0f, 0.01f, 1.0f, { 99, 99, 99, 99, 99, 99 }, T::framework, nullptr },
    { K::floating, "Level3", " Level 3", 0.0f, 99.0f, 0.01f, 1.0f, { 99, 99, 99, 99, 99, 99 }, T::framework, nullptr },
    { K::floating, "Rate4", " Rate 4", 0.0f, 99.0f, 0.01f, 1.0f, { 50, 50, 50, 50, 50, 50 }, T::framework, nullptr },
    { K::floating, "Level4", " Level 4", 0.0f, 99.0f, 0.01f, 1.0f, { 0, 0, 0, 0, 0, 0 }, T::framework, nullptr },
    { K::floating, "RateScaling", " Rate Scaling", 0.0f, 7.0f, 0.01f, 1.0f, { 0, 0, 0, 0, 0, 0 }, T::framework, nullptr },
    { K::floating, "BreakPoint", " Break Point", 0.0f, 99.0f, 0.01f, 1.0f, { 0, 0, 0, 0, 0, 0 }, T::framework, nullptr },
    { K::floating, "RightDepth", " Right Depth", 0.0f, 99.0f, 0.01f, 1.0f, { 0, 0, 0, 0, 0, 0 }, T::framework, nullptr },
    { K::floating, "LeftDepth", " Left Depth", 0.0f, 99.0f, 0.01f, 1.0f, { 0, 0, 0, 0, 0, 0 }, T::framework, nullptr },
    { K::integer, "LeftCurve", " Left Curve", 0, 3, 1, 1, { 0, 0, 0, 0, 0, 0 }, T::framework, nullptr },
    { K::integer, "RightCurve", " Right Curve", 0, 3, 1, 1, { 0, 0, 0, 0, 0, 0 }, T::framework, nullptr },
    { K::boolean, "Fixed", " Fixed", 0, 1, 1, 1, { 0, 0, 0, 0, 0, 0 }, T::framework, nullptr },
    { K::floating, "FixedHz", " Fixed Hz", 0.01f, 20000.0f, 0.01f, 0.25f, { 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f }, T::framework, nullptr },
    { K::mode, "RatioMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::mode, "DetuneMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::mode, "Rate1Mode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::mode, "Rate2Mode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::mode, "Rate3Mode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::mode, "Rate4Mode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::mode, "Level1Mode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::mode, "Level2Mode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::mode, "Level3Mode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::mode, "Level4Mode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::mode, "RateScalingMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::mode, "BreakPointMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::mode, "RightDepthMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::mode, "LeftDepthMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
    { K::mode, "FixedHzMode", nullptr, 0, 0, 0, 1, { 1, 1, 1, 1, 1, 1 }, T::framework, nullptr },
};
// clang-format on
} // namespace

// These rows follow the same order as the first seven entries of the global ID list. The
// six-operator algorithm is numbered from 1 while the recipe table is indexed from 0: the default
// 32 corresponds to index 31, where all six operators are outputs and none modulates another.
// Widening the range beyond 32 would therefore also need more recipes.
ParameterRowTable fmGlobalParameterRows ()
{
    // The result is a view, not a copy: it points at the static array, so callers own nothing and
    // may keep it. Taking the size from the array itself keeps the count right when a row is added
    // or removed.
    return {globalRows, std::size (globalRows)};
}
// Here each control comes before its Mode row, the reverse of the global ID list, so positions
// can't be shared between the two: "mod" is row 2 here but entry 10 there, and "modMode" is row 3
// here but entry 9 there. An interval of 0 means a continuous range without snapping. Only tone
// and mod start with a Mode default of 1 and a control above 0; the other five start at 0 in both.
ParameterRowTable toneGroupParameterRows ()
{
    return {toneRows, std::size (toneRows)};
}
OperatorRowTable fourOperatorParameterRows ()
{
    return {fourOperatorRows, std::size (fourOperatorRows)};
}
// Match a control to its Mode by suffix, not by position: apart from OutputLevel, the Mode rows
// stand together at the end, so "Rate1" and "Rate1Mode" are far apart. LeftCurve, RightCurve and
// Fixed have no Mode row, in line with their lone IDs in the ID table. Ratio is linear here, with
// mid travel at 16.0625, unlike the skewed four-operator Ratio. FixedHz has skew 0.25, so its mid
// travel is 0.01 + 19999.99 x 0.5^4, about 1250 Hz.
OperatorRowTable sixOperatorParameterRows ()
{
    // All six default columns are filled in this family, and only OutputLevel differs between
    // operators.
    return {sixOperatorRows, std::size (sixOperatorRows)};
}
} // namespace kelvo
