/*
 * Draws an algorithm, turns it into a routing matrix and a list of carriers, and stores both as a
 * custom routing, operator by operator. The carrier flag also steers the ratio, level, velocity
 * and modulation of six-operator voices; a two-operator voice gets only its routing parameters
 * here. Each level is written before its modulation is assigned, because the assignment reads it
 * back.
 */
#include "ui/sounddesign/RandomOperatorVoices.h"

#include "fm/FMSynthTraits.h"
#include "fm/OperatorAlgorithms.h"
#include "processor/CommonSynthProcessor.h"
#include "ui/sounddesign/RandomModulation.h"
#include "ui/sounddesign/RandomSoundNames.h"

#include <algorithm>

namespace kelvo
{
void writeRandomOperatorVoice (CommonSynthProcessor<FMSynthTraits>& processor, juce::Random& random, int operatorCount,
                               const RandomSoundArchetype& archetype, const RandomSoundTraits& traits)
{
    if (operatorCount != 2 && operatorCount != 6)
        return;
    const bool six = operatorCount == 6;
    auto chance = [&random] (float p) { return random.nextFloat () < p; };
    auto uniform = [&random] (float lo, float hi) { return randomFloatInRange (random, lo, hi); };
    auto write = [&processor] (const juce::String& id, float value)
    { setParameterValueWithGesture (processor, id, value); };

    const int algorithm = random.nextInt (six ? 32 : 2) + 1;
    // Drawn for both counts so that the draws after it do not depend on the count.
    const int feedback = random.nextInt (4);

    // Row a, column b holds how far operator a + 1 modulates operator b + 1. The row length is 6
    // for both counts, so two operators use only the entries 0, 1, 6 and 7.
    float routing[36] = {};
    bool carrier[6] = {};
    const juce::String prefix = six ? "sixOperator" : "twoOperator";
    if (six)
    {
        sixOperatorAlgorithmRouting (algorithm, feedback, routing, carrier);
        write ("sixOperatorFeedback", (float)feedback);
        write ("sixOperatorOutputGain", 0.13f);
    }
    else if (algorithm == 1)
    {
        routing[1 * 6 + 0] = 100.0f; // operator 2 modulates operator 1
        carrier[0] = true;
    }
    else
    {
        carrier[0] = carrier[1] = true;
    }

    write (prefix + "Algorithm", (float)algorithm);
    // Flagged as custom because the cells below are scaled down and may no longer match the
    // algorithm's own depths.
    write (prefix + "RoutingCustom", 1.0f);

    for (int n = 1; n <= operatorCount; ++n)
    {
        const int j = n - 1;
        const bool isCarrier = carrier[j];
        const juce::String q = prefix + "Op" + juce::String (n);
        write (q + "Output", isCarrier ? 1.0f : 0.0f);

        if (six)
        {
            // Operators 5 and 6 reuse the ratios of operators 1 and 2.
            write (q + "Ratio", isCarrier ? 1.0f : archetype.ratios[j % 4]);
            write (q + "Detune", traits.slow ? uniform (-2.0f, 2.0f) : 0.0f);
            // With archetype levels of 40 and 80 a modulator is drawn between 63 and 85, below the
            // carriers' 90 to 99.
            const float level = isCarrier
                                    ? uniform (90.0f, 99.0f)
                                    : uniform (archetype.levelMin * 0.2f + 55.0f, archetype.levelMax * 0.25f + 65.0f);
            write (q + "OutputLevel", level);
            // From a level of about 57 the amount 0.7 x level exceeds 40, so the floor is then set
            // by the cap in assignRandomModulation.
            resetModulationAssignment (processor, q + "OutputLevelMode");
            if (!isCarrier && chance (0.7f))
                assignRandomModulation (processor, q + "OutputLevelMode", "At", 0.7f * level);

            const float sustain = chance (archetype.sustainProbability) ? uniform (70.0f, 95.0f) : 0.0f;
            write (q + "Rate1", traits.slow ? uniform (45.0f, 65.0f) : 99.0f);
            write (q + "Rate2", traits.percussive ? uniform (45.0f, 65.0f) : 45.0f);
            write (q + "Rate3", traits.slow ? 35.0f : 55.0f);
            write (q + "Rate4", traits.slow ? uniform (35.0f, 50.0f) : 65.0f);
            write (q + "Level1", 99.0f);
            // The second level is not allowed below the third: a sustain of 90 gives 90 and 90,
            // one of 0 falls from 80 to 0.
            write (q + "Level2", std::max (80.0f, sustain));
            write (q + "Level3", sustain);
            write (q + "Level4", 0.0f);
            for (const char* suffix : {"Fixed", "LeftDepth", "RightDepth", "LeftCurve", "RightCurve", "RateScaling"})
                write (q + suffix, 0.0f);
            write (q + "FixedHz", 440.0f);
            write (q + "BreakPoint", 48.0f);
            write ("op" + juce::String (n) + "VelocitySensitivity", isCarrier ? 1.0f : 3.0f);
        }

        // Zeros are written too, so that no connection of the earlier sound stays in the matrix.
        for (int m = 1; m <= operatorCount; ++m)
        {
            const float templateDepth = routing[j * 6 + (m - 1)];
            // A connection keeps 60 to 100 % of its template depth.
            const float depth = templateDepth > 0.0f ? templateDepth * (0.6f + 0.4f * random.nextFloat ()) : 0.0f;
            const juce::String cell = q + "ModOp" + juce::String (m);
            write (cell, depth);
            if (six)
                resetModulationAssignment (processor, cell + "Mode");
        }
    }
}
} // namespace kelvo
