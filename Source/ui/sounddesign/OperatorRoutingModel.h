#pragma once

// The rules of the operator routing, over the processor's parameters and
// without any component: the IDs of a routing, the algorithm the stored
// routing stands for, what choosing an algorithm writes and how a single edit
// turns a two- or six-operator algorithm into a custom routing that keeps
// what was playing. Every write is made without a change gesture.

#include <juce_core/juce_core.h>

namespace kelvo
{
template <typename Traits>
class CommonSynthProcessor;
struct FMSynthTraits;
using RoutingProcessor = CommonSynthProcessor<FMSynthTraits>;

// A routing in the six-operator shape; only the first n rows, columns and
// carriers are used.
struct OperatorRouting
{
    float amount[6][6] {}; // amount[a][b]: operator a + 1 modulates operator b + 1
    bool carrier[6] {};
};

void copyRouting (const float matrix[36], const bool carriers[6], OperatorRouting& routing);

// 2, 4 or 6 from the "operatorCount" choice (a missing parameter reads 2).
int operatorCountFromParameter (const RoutingProcessor& processor);

// Operators are 0-based here: routingCellId (4, 1, 0) is "op2ModOp1".
juce::String routingCellId (int operatorCount, int modulating, int modulated);
juce::String operatorOutputId (int operatorCount, int op);

// The raw value of a parameter of either tree; 0 when none has the ID.
float rawRoutingValue (const RoutingProcessor& processor, const juce::String& id);

// The algorithm number the stored parameters of that count stand for; 0 is custom.
int detectAlgorithm (const RoutingProcessor& processor, int operatorCount);
int defaultAlgorithmNumber (const RoutingProcessor& processor, int operatorCount);

// The template of a two-operator algorithm (numbers below 1 give 1, above 2 give 2).
void twoOperatorTemplate (int algorithm, OperatorRouting& routing);

// Writes the routing of algorithm k (k < 1 does nothing) and clears the custom flag.
void selectAlgorithmRouting (RoutingProcessor& processor, int operatorCount, int algorithm);

// The routing the engine plays at this moment.
void captureEffectiveRouting (const RoutingProcessor& processor, int operatorCount, OperatorRouting& routing);

// Cells row by row, each row followed by its output; missing cells are skipped.
void writeRouting (RoutingProcessor& processor, int operatorCount, const OperatorRouting& routing);

// Two or six operators not yet custom: copies the playing routing into the
// cells and sets the custom flag. Answers whether it wrote anything.
bool enterCustomRouting (RoutingProcessor& processor, int operatorCount);

// Sets a parameter to its default (no gesture); missing IDs are skipped.
void resetParameterToDefault (RoutingProcessor& processor, const juce::String& id);

// A knob's parameter and, with a modulation prefix, its modulation assignment.
void resetKnobToDefault (RoutingProcessor& processor, const juce::String& id, const juce::String& modulationPrefix);

// The algorithm, custom flag and (six operators) feedback and output gain of the count.
void resetAlgorithmParametersToDefault (RoutingProcessor& processor, int operatorCount);
} // namespace kelvo
