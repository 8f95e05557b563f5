#include "processor/SequencerParameters.h"

#include "engine/ParameterRow.h"

namespace kelvo
{
using K = ParameterKind;
using T = ValueText;

const float sequencerRateBeats[numSequencerRates] = {
    1.0f / 8.0f, 1.0f / 6.0f, 1.0f / 4.0f, 3.0f / 8.0f, 1.0f / 3.0f, 1.0f / 2.0f,
    3.0f / 4.0f, 2.0f / 3.0f, 1.0f,        3.0f / 2.0f, 2.0f,        4.0f,
};

const juce::StringArray& sequencerRateNames ()
{
    static const juce::StringArray names{"1/32", "1/16T", "1/16", "1/16.", "1/8T", "1/8",
                                         "1/8.", "1/4T",  "1/4",  "1/4.",  "1/2",  "1 bar"};
    return names;
}

void addSequencerParameters (ParameterList& list)
{
    // clang-format off
    static const ParameterRow rows[] = {
        // kind, id, name, start, end, interval, skew, default, text, label, choices, meta
        // Switching the sequencer on switches the arpeggiator off, so it is a meta parameter.
        { K::boolean, "seqOn", "Sequencer", 0, 1, 1, 1, 0, T::framework, nullptr, nullptr, true },
        { K::choice, "seqRateDivisionIndex", "Seq Rate", 0, 0, 0, 1, 5, T::framework, nullptr, sequencerRateNames, false },
        { K::integer, "seqLength", "Seq Length", 1, 32, 1, 1, 8, T::framework, nullptr, nullptr, false },
    };
    // clang-format on
    appendParameterRows (list, rows, nullptr, nullptr);

    // Every step starts disabled: a fresh instrument sequences nothing.
    // clang-format off
    static const ParameterRow stepRows[] = {
        { K::integer, "Offset", " Offset", 0, 11, 1, 1, 0, T::framework, nullptr, nullptr, false },
        { K::integer, "Octave", " Octave", -2, 2, 1, 1, 0, T::framework, nullptr, nullptr, false },
        { K::integer, "Velocity", " Velocity", 1, 127, 1, 1, 100, T::framework, nullptr, nullptr, false },
        { K::floating, "Length", " Length", 0.02f, 2.0f, 0.0f, 1.0f, 0.5f, T::framework, nullptr, nullptr, false },
        { K::boolean, "Enabled", " Enabled", 0, 1, 1, 1, 0, T::framework, nullptr, nullptr, false },
    };
    // clang-format on
    for (int step = 0; step < numSequencerSteps; ++step)
    {
        const juce::String prefix = "seqStep" + juce::String (step);
        for (const auto& row : stepRows)
            list.push_back (makeParameter (row, prefix + row.id, prefix + row.name, row.defaultValue, nullptr));
    }
}
} // namespace kelvo
