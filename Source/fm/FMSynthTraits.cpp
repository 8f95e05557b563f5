/*
 * Builds the FM instrument's parameter list and recognises by ID the parameters that count as
 * internal. addParameters joins rows from the parameter tables with families generated per
 * operator, and everything lands in one list in call order. The generated IDs are put together
 * from a prefix, a 1-based operator number and a suffix. isFMOperatorParameterId tests for the
 * same spellings, so a changed prefix or suffix has to be changed in both places.
 */
#include "fm/FMSynthTraits.h"
#include "engine/OnOffParameter.h"

#include "fm/FMParameterTables.h"

namespace kelvo
{
bool isFMOperatorParameterId (const juce::String& id)
{
    if (id.startsWith ("twoOperator") || id.startsWith ("sixOperator"))
        return true;

    // Operators 5 and 6 need no turn here: their plain "op" IDs are velocity sensitivities, which
    // the last test catches by suffix.
    for (int n = 1; n <= 4; ++n)
    {
        const juce::String prefix = "op" + juce::String (n);
        // The search is not tied to the end of the ID, so op1ModOp2Mode matches as well as
        // op1ModOp2.
        if (id.startsWith (prefix) && id.contains ("ModOp"))
            return true;
        if (id == prefix + "Output")
            return true;
    }

    return id.endsWith ("VelocitySensitivity");
}

namespace
{
// The custom routing of the two- and six-operator engines: by default operator
// 2 modulates operator 1, and operator 1 is the only one heard.
void addRoutingFamily (ParameterList& list, const juce::String& prefix, int numOperators,
                       const AddModeParameters& addModeParameters, const MakeFloatAttributes& makeFloatAttributes)
{
    for (int n = 1; n <= numOperators; ++n)
    {
        const juce::String base = prefix + "Op" + juce::String (n);
        for (int m = 1; m <= numOperators; ++m)
        {
            const juce::String id = base + "ModOp" + juce::String (m);
            // n is the modulator and m the operator it acts on: Op2ModOp1 starts at 100, every
            // other amount at 0, and n equal to m is an operator modulating itself.
            list.push_back (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID{id, 0}, base + " Mod Op " + juce::String (m),
                juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f, 1.0f), (n == 2 && m == 1) ? 100.0f : 0.0f,
                makeFloatAttributes ("%")));
            addModeParameters (id + "Mode", true);
        }
        list.push_back (
            std::make_unique<OnOffParameter> (juce::ParameterID{base + "Output", 0}, base + " Output", n == 1));
    }
}

void addOperatorFamily (ParameterList& list, const juce::String& prefix, int numOperators, OperatorRowTable table,
                        const AddModeParameters& addModeParameters, const MakeFloatAttributes& makeFloatAttributes)
{
    for (int n = 1; n <= numOperators; ++n)
    {
        const juce::String base = prefix + juce::String (n);
        for (size_t i = 0; i < table.size; ++i)
        {
            const auto& op = table.rows[i];
            const juce::String id = base + op.suffix;
            // n - 1 runs from 0 to numOperators - 1, so each row must hold a default for every
            // operator of the family.
            const float defaultValue = op.defaults[n - 1];
            if (op.kind == ParameterKind::mode)
            {
                // A mode row uses only its suffix and default here: 0.5 or more becomes true, less
                // becomes false.
                addModeParameters (id, defaultValue >= 0.5f);
                continue;
            }
            const ParameterRow row{op.kind, nullptr,      nullptr, op.start, op.end,  op.interval,
                                   op.skew, defaultValue, op.text, op.label, nullptr, false};
            const juce::String name = op.nameSuffix != nullptr ? base + op.nameSuffix : id;
            list.push_back (makeParameter (row, id, name, defaultValue, makeFloatAttributes));
        }
    }
}
} // namespace

void FMSynthTraits::addParameters (ParameterList& list, const AddModeParameters& addModeParameters,
                                   const MakeFloatAttributes& makeFloatAttributes)
{
    // The order of these steps is the creation order; an entry added in the middle moves all later
    // ones to new positions.
    const auto globals = fmGlobalParameterRows ();
    appendParameterRows (list, globals.rows, globals.size, addModeParameters, makeFloatAttributes);

    addRoutingFamily (list, "twoOperator", 2, addModeParameters, makeFloatAttributes);
    addRoutingFamily (list, "sixOperator", 6, addModeParameters, makeFloatAttributes);

    // The six-operator engine's velocity sensitivities carry the plain "op" prefix.
    for (int n = 1; n <= 6; ++n)
        list.push_back (std::make_unique<juce::AudioParameterInt> (
            juce::ParameterID{"op" + juce::String (n) + "VelocitySensitivity", 0},
            "Operator " + juce::String (n) + " Velocity Sensitivity", 0, 7, 0));

    addOperatorFamily (list, "sixOperatorOp", 6, sixOperatorParameterRows (), addModeParameters, makeFloatAttributes);

    const auto tone = toneGroupParameterRows ();
    appendParameterRows (list, tone.rows, tone.size, addModeParameters, makeFloatAttributes);

    addOperatorFamily (list, "op", 4, fourOperatorParameterRows (), addModeParameters, makeFloatAttributes);
}
} // namespace kelvo
