/*
 * Translates between numbered operator algorithms, a matrix of connection amounts with carrier
 * flags, and the processor's parameters. With two or six operators, an algorithm number describes
 * the routing until a custom flag is on; from then on the cell and output parameters do. With four
 * operators there is no such flag: the cells are the routing, and the algorithm number is found by
 * comparing them with the templates. Selecting an algorithm builds a template and writes it to the
 * cells, while entering custom mode captures the routing in effect and writes that before raising
 * the flag.
 */
#include "ui/sounddesign/OperatorRoutingModel.h"

#include "fm/OperatorAlgorithms.h"
#include "processor/CommonSynthProcessor.h"

#include <cmath>

namespace kelvo
{
namespace
{
// Amounts must exceed this to count as a connection, so a cell at exactly 0.01 is treated as
// unconnected.
constexpr float connectionThreshold = 0.01f;

// Nearest integer, halves to even.
int roundHalfEven (float value) { return static_cast<int> (std::nearbyint (value)); }

const char* familyPrefix (int operatorCount)
{
    return operatorCount == 2 ? "twoOperatorOp" : operatorCount == 6 ? "sixOperatorOp" : "op";
}

const char* algorithmParameter (int operatorCount)
{
    // Null for four operators, which have no algorithm parameter; callers must branch on the count
    // before using the result as an id.
    return operatorCount == 2 ? "twoOperatorAlgorithm" : operatorCount == 6 ? "sixOperatorAlgorithm" : nullptr;
}

const char* customFlagParameter (int operatorCount)
{
    return operatorCount == 2 ? "twoOperatorRoutingCustom" : operatorCount == 6 ? "sixOperatorRoutingCustom" : nullptr;
}

bool customFlagOn (const RoutingProcessor& processor, int operatorCount)
{
    const char* flag = customFlagParameter (operatorCount);
    // The null check makes this false for four operators. A flag parameter that doesn't exist
    // reads as 0 and so also counts as off.
    return flag != nullptr && rawRoutingValue (processor, flag) >= 0.5f;
}

int clampedCount (int operatorCount) { return operatorCount == 2 || operatorCount == 6 ? operatorCount : 4; }

// The index is zero-based, one less than the algorithm number, and is clamped: algorithm 9 arrives
// as 8 and gives the template of index 7.
void fourOperatorTemplate (int index, OperatorRouting& routing)
{
    float matrix[16] {};
    bool outputs[4] {};
    fourOperatorAlgorithmRouting (juce::jlimit (0, 7, index), matrix, outputs);
    routing = {};
    for (int a = 0; a < 4; ++a)
    {
        // The source matrix is four wide, so the stride is 4 and not the 6 of copyRouting:
        // operator 2 into operator 1 is matrix[4] here but matrix[6] there. Rows and columns past
        // the fourth keep the zeros set above.
        for (int b = 0; b < 4; ++b)
            routing.amount[a][b] = matrix[a * 4 + b];
        routing.carrier[a] = outputs[a];
    }
}

void sixOperatorTemplate (int algorithm, int feedback, OperatorRouting& routing)
{
    float matrix[36] {};
    bool outputs[6] {};
    sixOperatorAlgorithmRouting (algorithm, feedback, matrix, outputs);
    copyRouting (matrix, outputs, routing);
}
} // namespace

// Rows are the modulating operator and columns the modulated one, the same order routingCellId
// uses.
void copyRouting (const float matrix[36], const bool carriers[6], OperatorRouting& routing)
{
    for (int a = 0; a < 6; ++a)
    {
        for (int b = 0; b < 6; ++b)
            routing.amount[a][b] = matrix[a * 6 + b];
        routing.carrier[a] = carriers[a];
    }
}

float rawRoutingValue (const RoutingProcessor& processor, const juce::String& id)
{
    if (auto* raw = processor.getRawParameterValue (id))
        return raw->load();
    return 0.0f;
}

int operatorCountFromParameter (const RoutingProcessor& processor)
{
    const int index = roundHalfEven (rawRoutingValue (processor, "operatorCount"));
    // The parameter holds a choice index: 0 is two operators, 1 is four, 2 is six. A missing
    // parameter reads as 0 and therefore gives two.
    return index == 0 ? 2 : index == 2 ? 6 : 4;
}

// Takes zero-based operators and builds one-based ids: (2, 1, 0) gives "twoOperatorOp2ModOp1", (4,
// 1, 0) gives "op2ModOp1".
juce::String routingCellId (int operatorCount, int modulating, int modulated)
{
    return juce::String (familyPrefix (operatorCount)) + juce::String (modulating + 1) + "ModOp"
           + juce::String (modulated + 1);
}

juce::String operatorOutputId (int operatorCount, int op)
{
    return juce::String (familyPrefix (operatorCount)) + juce::String (op + 1) + "Output";
}

// Returns a one-based algorithm number, or 0 when the routing is custom or, with four operators,
// equals no template. Templates are tried in ascending order, so the lowest matching number wins.
int detectAlgorithm (const RoutingProcessor& processor, int operatorCount)
{
    const int n = clampedCount (operatorCount);
    if (n != 4)
    {
        if (customFlagOn (processor, n))
            return 0;
        return roundHalfEven (rawRoutingValue (processor, algorithmParameter (n)));
    }

    // Only the presence of a connection counts, not its amount.
    for (int a = 0; a < 8; ++a)
    {
        OperatorRouting t;
        fourOperatorTemplate (a, t);
        bool matches = true;
        for (int row = 0; row < 4 && matches; ++row)
        {
            // Both sides are reduced to connected or not before comparing, so a cell at 0.5
            // matches a template amount of 100. The first difference ends both loops.
            for (int col = 0; col < 4 && matches; ++col)
                matches = (rawRoutingValue (processor, routingCellId (4, row, col)) > connectionThreshold)
                          == (t.amount[row][col] > connectionThreshold);
            if (matches)
                matches = (rawRoutingValue (processor, operatorOutputId (4, row)) >= 0.5f) == t.carrier[row];
        }
        if (matches)
            return a + 1;
    }
    return 0;
}

int defaultAlgorithmNumber (const RoutingProcessor& processor, int operatorCount)
{
    const int n = clampedCount (operatorCount);
    if (n == 4)
        return 1;
    auto* parameter = processor.getParameter (n == 2 ? "twoOperatorAlgorithm" : "sixOperatorAlgorithm");
    if (parameter == nullptr)
        return 1;
    // The default is stored normalised from 0 to 1 and must be converted to the parameter's own
    // range before it is an algorithm number.
    return roundHalfEven (parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

void twoOperatorTemplate (int algorithm, OperatorRouting& routing)
{
    routing = {};
    const auto& recipe = twoOperatorAlgorithm (juce::jlimit (1, 2, algorithm));
    routing.amount[1][0] = recipe.operator2ModulatesOperator1 ? 100.0f : 0.0f;
    // Bit 0 of the mask is operator 1 and bit 1 is operator 2, so a mask of 3 makes both carriers.
    routing.carrier[0] = (recipe.carrierMask & 1) != 0;
    routing.carrier[1] = (recipe.carrierMask & 2) != 0;
}

void selectAlgorithmRouting (RoutingProcessor& processor, int operatorCount, int algorithm)
{
    // Numbers below 1, such as the 0 detectAlgorithm returns for a custom routing, change nothing.
    if (algorithm < 1)
        return;
    const int n = clampedCount (operatorCount);
    OperatorRouting routing;
    if (n == 2)
    {
        setParameterValueWithoutGesture (processor, "twoOperatorAlgorithm", static_cast<float> (algorithm));
        twoOperatorTemplate (std::min (algorithm, 2), routing);
        writeRouting (processor, n, routing);
        // Cleared last: while the flag is still on, captureEffectiveRouting reads the cells, which
        // by now hold the new template.
        setParameterValueWithoutGesture (processor, "twoOperatorRoutingCustom", 0.0f);
    }
    else if (n == 4)
    {
        fourOperatorTemplate (algorithm - 1, routing);
        writeRouting (processor, n, routing);
    }
    else
    {
        const int feedback = roundHalfEven (rawRoutingValue (processor, "sixOperatorFeedback"));
        sixOperatorTemplate (algorithm, feedback, routing);
        setParameterValueWithoutGesture (processor, "sixOperatorAlgorithm", static_cast<float> (algorithm));
        writeRouting (processor, n, routing);
        setParameterValueWithoutGesture (processor, "sixOperatorRoutingCustom", 0.0f);
    }
}

// Gives the routing in effect whichever way it is stored: the template while the custom flag is
// off, otherwise the cells. Entries beyond the operator count stay zero.
void captureEffectiveRouting (const RoutingProcessor& processor, int operatorCount, OperatorRouting& routing)
{
    const int n = clampedCount (operatorCount);
    routing = {};
    if (n == 2 && !customFlagOn (processor, n))
    {
        // A missing parameter reads as 0, which is raised to algorithm 1.
        twoOperatorTemplate (std::max (1, roundHalfEven (rawRoutingValue (processor, "twoOperatorAlgorithm"))),
                             routing);
        return;
    }
    if (n == 6 && !customFlagOn (processor, n))
    {
        sixOperatorTemplate (roundHalfEven (rawRoutingValue (processor, "sixOperatorAlgorithm")),
                             roundHalfEven (rawRoutingValue (processor, "sixOperatorFeedback")), routing);
        return;
    }
    for (int a = 0; a < n; ++a)
    {
        for (int b = 0; b < n; ++b)
            routing.amount[a][b] = rawRoutingValue (processor, routingCellId (n, a, b));
        routing.carrier[a] = rawRoutingValue (processor, operatorOutputId (n, a)) >= 0.5f;
    }
}

void writeRouting (RoutingProcessor& processor, int operatorCount, const OperatorRouting& routing)
{
    const int n = clampedCount (operatorCount);
    for (int a = 0; a < n; ++a)
    {
        for (int b = 0; b < n; ++b)
            setParameterValueWithoutGesture (processor, routingCellId (n, a, b), routing.amount[a][b]);
        setParameterValueWithoutGesture (processor, operatorOutputId (n, a), routing.carrier[a] ? 1.0f : 0.0f);
    }
}

// Returns true only when this call made the switch; false means four operators, or custom mode
// already on.
bool enterCustomRouting (RoutingProcessor& processor, int operatorCount)
{
    const int n = clampedCount (operatorCount);
    if (n == 4)
        return false;
    const char* flag = customFlagParameter (n);
    if (processor.getParameter (flag) != nullptr && customFlagOn (processor, n))
        return false;
    OperatorRouting routing;
    // Must run before the flag is raised, since with the flag on the capture would read the old
    // cells instead of the algorithm's template.
    captureEffectiveRouting (processor, n, routing);
    writeRouting (processor, n, routing);
    setParameterValueWithoutGesture (processor, flag, 1.0f);
    return true;
}

void resetParameterToDefault (RoutingProcessor& processor, const juce::String& id)
{
    if (auto* parameter = processor.getParameter (id))
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

// An empty prefix resets the knob alone; otherwise the prefix is joined to each suffix to form the
// ids of its modulation settings.
void resetKnobToDefault (RoutingProcessor& processor, const juce::String& id, const juce::String& modulationPrefix)
{
    resetParameterToDefault (processor, id);
    if (modulationPrefix.isEmpty())
        return;
    for (const char* suffix :
         { "On", "At", "Slide", "Wheel", "Expression", "Velocity", "Swell", "Lfo", "Invert", "Min" })
        resetParameterToDefault (processor, modulationPrefix + suffix);
}

// Leaves the routing cells and outputs untouched, and does nothing for four operators.
void resetAlgorithmParametersToDefault (RoutingProcessor& processor, int operatorCount)
{
    if (operatorCount == 2)
    {
        resetParameterToDefault (processor, "twoOperatorAlgorithm");
        resetParameterToDefault (processor, "twoOperatorRoutingCustom");
    }
    else if (operatorCount == 6)
    {
        for (const char* id :
             { "sixOperatorAlgorithm", "sixOperatorRoutingCustom", "sixOperatorFeedback", "sixOperatorOutputGain" })
            resetParameterToDefault (processor, id);
    }
}
} // namespace kelvo
