/*
 * Builds the FM parameter ID strings once and hands out references to them. Each accessor fills a
 * function-local static on its first call, which C++ makes thread-safe, and afterwards returns
 * that same table without building strings. The first call allocates, so it belongs off the audio
 * thread. Operator rows join a prefix, a 1-based operator number and a suffix, and the result must
 * match the registered parameter ID letter for letter.
 */
#include "fm/FMParameterIds.h"

#include <iterator>

namespace kelvo
{
namespace
{
// For example, "op3Ratio" gives the pair "op3Ratio" and "op3RatioMode".
ParameterIdPair pair (const juce::String& id)
{
    return {id, id + "Mode"};
}

// An operator's routing: one modulation amount per operator of its engine
// (<base>ModOp1 ..) and its output switch (<base>Output).
template <typename Row> void nameRouting (Row& row, const juce::String& base)
{
    // The loop length comes from the row's own array, so one template serves rows with 2, 4 or 6
    // entries. Index 0 becomes "ModOp1": with base "op2" the first pair is "op2ModOp1" and
    // "op2ModOp1Mode", the amount by which operator 2 modulates operator 1.
    for (std::size_t m = 0; m < std::size (row.modOp); ++m)
        row.modOp[m] = pair (base + "ModOp" + juce::String ((int)m + 1));
    row.output = base + "Output";
}
} // namespace

const std::array<juce::String, numFmGlobalParameterIds>& fmGlobalParameterIds ()
{
    // Callers address this list by position, so the order is fixed: 0 to 6 are single values, then
    // each Mode ID sits at an odd index with its control right after it, as with "toneMode" at 7
    // and "tone" at 8.
    static const std::array<juce::String, numFmGlobalParameterIds> ids{
        "operatorCount",
        "twoOperatorAlgorithm",
        "twoOperatorRoutingCustom",
        "sixOperatorAlgorithm",
        "sixOperatorRoutingCustom",
        "sixOperatorFeedback",
        "sixOperatorOutputGain",
        "toneMode",
        "tone",
        "modMode",
        "mod",
        "detuneSpreadMode",
        "detuneSpread",
        "pwmMode",
        "pwm",
        "harmonicSoloMode",
        "harmonicSolo",
        "panSpreadMode",
        "panSpread",
        "stereoWidthMode",
        "stereoWidth",
    };
    return ids;
}

const std::array<TwoOperatorIdRow, 2>& twoOperatorParameterIds ()
{
    static const std::array<TwoOperatorIdRow, 2> rows = []
    {
        std::array<TwoOperatorIdRow, 2> result;
        for (int i = 0; i < 2; ++i)
        {
            const juce::String base = "twoOperatorOp" + juce::String (i + 1);
            nameRouting (result[(size_t)i], base);
        }
        return result;
    }();
    return rows;
}

const std::array<FourOperatorIdRow, 4>& fourOperatorParameterIds ()
{
    static const std::array<FourOperatorIdRow, 4> rows = []
    {
        std::array<FourOperatorIdRow, 4> result;
        for (int i = 0; i < 4; ++i)
        {
            const juce::String base = "op" + juce::String (i + 1);
            auto& row = result[(size_t)i];
            row.ratio = pair (base + "Ratio");
            row.detune = pair (base + "Detune");
            row.offsetHz = pair (base + "OffsetHz");
            row.drift = pair (base + "Drift");
            row.level = pair (base + "Level");
            row.attackMs = pair (base + "AttackMs");
            row.decayMs = pair (base + "DecayMs");
            row.sustain = pair (base + "Sustain");
            row.releaseSec = pair (base + "ReleaseSec");
            row.keyTrack = pair (base + "KeyTrack");
            nameRouting (row, base);
        }
        return result;
    }();
    return rows;
}

const std::array<SixOperatorIdRow, 6>& sixOperatorParameterIds ()
{
    static const std::array<SixOperatorIdRow, 6> rows = []
    {
        std::array<SixOperatorIdRow, 6> result;
        for (int i = 0; i < 6; ++i)
        {
            const juce::String n (i + 1);
            const juce::String base = "sixOperatorOp" + n;
            auto& row = result[(size_t)i];
            // This ID uses the short prefix: operator 3 gives "op3VelocitySensitivity", while its
            // other IDs start with "sixOperatorOp3".
            row.velocitySensitivity = "op" + n + "VelocitySensitivity";
            row.leftCurve = base + "LeftCurve";
            row.rightCurve = base + "RightCurve";
            row.fixed = base + "Fixed";
            row.ratio = pair (base + "Ratio");
            row.detune = pair (base + "Detune");
            row.rateScaling = pair (base + "RateScaling");
            row.breakPoint = pair (base + "BreakPoint");
            row.rightDepth = pair (base + "RightDepth");
            row.leftDepth = pair (base + "LeftDepth");
            row.fixedHz = pair (base + "FixedHz");
            for (int k = 0; k < 4; ++k)
            {
                // The stages are numbered from 1 in the IDs, so rate[0] holds "Rate1" and rate[3]
                // holds "Rate4".
                row.rate[k] = pair (base + "Rate" + juce::String (k + 1));
                row.level[k] = pair (base + "Level" + juce::String (k + 1));
            }
            row.outputLevel = pair (base + "OutputLevel");
            nameRouting (row, base);
        }
        return result;
    }();
    return rows;
}
} // namespace kelvo
