#pragma once

#include "engine/ParameterTrees.h"

namespace kelvo
{
// One line of a parameter table. The layout tables list the parameters in
// creation order, one row each; a Mode row stands for the ten parameters of a
// Mode family (its id is the mode ID, its default the "On" default).
enum class ParameterKind
{
    boolean,
    integer,
    choice,
    floating,
    mode,
};

// How a float shows its value.
enum class ValueText
{
    framework,     // the framework's own text; a label only when one is given
    callerDecimal, // the builder's one-decimal attributes (oneDecimalAttributes)
    oneDecimal,
    twoDecimal,
    integer,
    plainOneDecimal,
    plainTwoDecimal,
    envelopeScale,
    velocityRange,
    lfoDivision,
};

using ChoiceNames = const juce::StringArray& (*)();

struct ParameterRow
{
    ParameterKind kind;
    const char* id;
    const char* name;
    float start;
    float end;
    float interval;
    float skew;
    float defaultValue; // plain value; a choice's index; 1 or 0 for bools and Mode rows
    ValueText text;
    const char* label;
    ChoiceNames choices;
    bool meta;
};

// A float range; one whose start lies off its step grid snaps to whole
// multiples of the step.
juce::NormalisableRange<float> makeFloatRange (float start, float end, float interval, float skew);

// Creates the parameter a row describes, with the given ID and display name
// (per-operator and per-step tables form these from the row).
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterRow& row, const juce::String& id,
                                                           const juce::String& name, float defaultValue,
                                                           const MakeFloatAttributes& makeFloatAttributes);

// Appends every row in order; Mode rows go through addModeParameters.
void appendParameterRows (ParameterList& list, const ParameterRow* rows, size_t numRows,
                          const AddModeParameters& addModeParameters, const MakeFloatAttributes& makeFloatAttributes);

template <size_t N>
void appendParameterRows (ParameterList& list, const ParameterRow (&rows)[N],
                          const AddModeParameters& addModeParameters, const MakeFloatAttributes& makeFloatAttributes)
{
    appendParameterRows (list, rows, N, addModeParameters, makeFloatAttributes);
}
} // namespace kelvo
