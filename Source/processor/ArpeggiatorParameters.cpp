/*
 * Builds the parameter definitions for the on-screen keyboard and the arpeggiator and adds them to
 * the caller's list. Single settings sit in static tables that appendParameterRows adds as they
 * are. The step settings come from a four-row template that is repeated for each step, with ID and
 * name put together in the loop. bindArpeggiatorParameters looks the arpeggiator values up by
 * these same IDs, so an ID changed here has to change there too.
 */
#include "processor/ArpeggiatorParameters.h"

#include "engine/ParameterRow.h"

namespace kelvo
{
using K = ParameterKind;
using T = ValueText;

// The list is built on the first call and shared by reference afterwards. processArpeggiator casts
// the chosen index straight to ArpMode, so the order of the names has to follow that enum.
const juce::StringArray& arpModeNames ()
{
    static const juce::StringArray names{"Up",      "Down",      "Step Up", "Step Down", "Up/Down",
                                         "Down/Up", "As Played", "Random",  "Pattern"};
    return names;
}

void addVirtualKeyboardParameters (ParameterList& list)
{
    // clang-format off
    static const ParameterRow rows[] = {
        // kind, id, name, start, end, interval, skew, default, text, label, choices, meta
        { K::integer, "virtualKeyboardUpperOctave", "Virtual Key Upper Octave", 0, 8, 1, 1, 5, T::framework, nullptr, nullptr, false },
        { K::integer, "virtualKeyboardLowerOctave", "Virtual Key Lower Octave", 0, 8, 1, 1, 4, T::framework, nullptr, nullptr, false },
        { K::integer, "virtualKeyboardUpperVelocity", "Virtual Key Upper Velocity", 1, 127, 1, 1, 96, T::framework, nullptr, nullptr, false },
        { K::integer, "virtualKeyboardLowerVelocity", "Virtual Key Lower Velocity", 1, 127, 1, 1, 96, T::framework, nullptr, nullptr, false },
    };
    // clang-format on
    appendParameterRows (list, rows, nullptr, nullptr);
}

void addArpeggiatorParameters (ParameterList& list)
{
    // clang-format off
    static const ParameterRow rows[] = {
        // Switching the arpeggiator on switches the sequencer off, so it is a meta parameter.
        { K::boolean, "arpOn", "Arp", 0, 1, 1, 1, 0, T::framework, nullptr, nullptr, true },
        { K::choice, "arpMode", "Arp Mode", 0, 0, 0, 1, 0, T::framework, nullptr, arpModeNames, false },
        { K::floating, "arpRatePercent", "Arp Rate", 0.0f, 100.0f, 0.0f, 1.0f, 40.0f, T::plainOneDecimal, "%", nullptr, false },
        { K::integer, "arpPatternLength", "Arp Length", 1, 32, 1, 1, 8, T::framework, nullptr, nullptr, false },
    };
    // clang-format on
    appendParameterRows (list, rows, nullptr, nullptr);

    // Per step; the first eight steps play the lowest held note by default.
    // clang-format off
    static const ParameterRow stepRows[] = {
        { K::integer, "Note", "", 0, 16, 1, 1, 0, T::framework, nullptr, nullptr, false },
        { K::integer, "Velocity", " Velocity", 1, 127, 1, 1, 100, T::framework, nullptr, nullptr, false },
        { K::floating, "Length", " Length", 0.02f, 2.0f, 0.0f, 1.0f, 0.5f, T::framework, nullptr, nullptr, false },
        { K::integer, "Octave", " Octave", -2, 2, 1, 1, 0, T::framework, nullptr, nullptr, false },
    };
    // clang-format on
    for (int step = 0; step < numArpeggiatorSteps; ++step)
    {
        // IDs count from 0 and visible names from 1: step 0 gets "arpStep0Note" and is shown as
        // "Arp Step 1".
        const juce::String idPrefix = "arpStep" + juce::String (step);
        const juce::String namePrefix = "Arp Step " + juce::String (step + 1);
        for (const auto& row : stepRows)
        {
            // The default of a Note row depends on the step, which one table value can't express:
            // steps 0 to 7 get 1, later ones get 0, a rest.
            const bool isNote = juce::String (row.id) == "Note";
            const float defaultValue = isNote ? (step < 8 ? 1.0f : 0.0f) : row.defaultValue;
            list.push_back (makeParameter (row, idPrefix + row.id, namePrefix + row.name, defaultValue, nullptr));
        }
    }
}
} // namespace kelvo
