// The two- and six-operator step on its own, from a seeded source: the
// values are rebuilt here by following the rule draw by draw, so a draw
// skipped, added or moved shows up in the values that follow it.

// The recorder's header needs the accent colours declared first.
#include "ui/widgets/ThemePalette.h"

#include "fm/FMSynthTraits.h"
#include "fm/OperatorAlgorithms.h"
#include "ui/performance/PerformanceTestSupport.h"
#include "ui/sounddesign/RandomOperatorVoices.h"
#include "ui/sounddesign/RandomSoundNames.h"

namespace kelvo
{
namespace
{
using test::ParameterEvent;
using test::ParameterRecorder;

using Writes = std::vector<std::pair<juce::String, float>>;

// Value writes only, the modulation families left out (their own tests
// cover them); what matters here is the voice's values and their order.
Writes voiceWrites (const ParameterRecorder& recorder)
{
    // The filter drops an ID with "Mode" anywhere in it. The match is case-sensitive, so
    // "sixOperatorOp1ModOp2ModeOn" goes while the depth cell "sixOperatorOp1ModOp2" stays.
    Writes out;
    for (const auto& e : recorder.valuesOnly ())
        if (!e.id.contains ("Mode"))
            out.emplace_back (e.id, e.plain);
    return out;
}

// Compares position by position, so two correct values written in swapped order fail. An ASSERT
// here leaves only this helper; the calling test still goes on to its check of the next draw.
void expectSameWrites (FMProcessor& processor, const Writes& actual, const Writes& expected, const juce::String& where)
{
    // The sizes must agree before the loop, which indexes actual by the length of expected.
    ASSERT_EQ (actual.size (), expected.size ()) << where;
    for (size_t i = 0; i < expected.size (); ++i)
    {
        ASSERT_EQ (actual[i].first, expected[i].first) << where << " write " << i;
        auto* parameter = processor.getParameter (expected[i].first);
        ASSERT_NE (parameter, nullptr) << expected[i].first;
        // The expected value is raw, while the recorded one has been through the parameter.
        // Converting to 0..1 and back applies the same range and step. The tolerance is 0.0001 up
        // to a magnitude of 1 and grows with the value above that, so 440 allows 0.044.
        const float snapped = parameter->convertFrom0to1 (parameter->convertTo0to1 (expected[i].second));
        EXPECT_NEAR (actual[i].second, snapped, 1.0e-4f * std::max (1.0f, std::abs (snapped)))
            << where << " " << expected[i].first;
    }
}

TEST (RandomOperatorVoices, TwoOperatorsDrawTheAlgorithmThenTheFeedbackThenTheDepth)
{
    const auto& bass = FMSynthTraits::getArchetype (2);
    const auto traits = randomSoundTraitsForCategory (bass.category);
    for (juce::int64 seed = 1; seed <= 12; ++seed)
    {
        juce::Random r (seed);
        const int algorithm = r.nextInt (2) + 1;
        // The result is dropped but the draw must stay, or the depth below would be computed from
        // the wrong number.
        r.nextInt (4); // the feedback, drawn but unused
        Writes expected{{"twoOperatorAlgorithm", (float)algorithm},
                        {"twoOperatorRoutingCustom", 1.0f},
                        {"twoOperatorOp1Output", 1.0f},
                        {"twoOperatorOp1ModOp1", 0.0f},
                        {"twoOperatorOp1ModOp2", 0.0f},
                        {"twoOperatorOp2Output", algorithm == 1 ? 0.0f : 1.0f}};
        // Only algorithm 1 evaluates nextFloat, so algorithm 2 takes one draw fewer. A draw of 0.5
        // gives a depth of 100 * (0.6 + 0.2) = 80.
        expected.emplace_back ("twoOperatorOp2ModOp1", algorithm == 1 ? 100.0f * (0.6f + 0.4f * r.nextFloat ()) : 0.0f);
        expected.emplace_back ("twoOperatorOp2ModOp2", 0.0f);

        FMProcessor processor;
        ParameterRecorder recorder (processor);
        juce::Random random (seed);
        writeRandomOperatorVoice (processor, random, 2, bass, traits);
        expectSameWrites (processor, voiceWrites (recorder), expected, "seed " + juce::String (seed));
        // A surplus draw at the very end would change no written value. Comparing the next number
        // from both sources shows that they stopped at the same point.
        EXPECT_EQ (random.nextInt (), r.nextInt ()) << "no further draw";
    }
}

// The six-operator step followed by hand; the modulation draw of each
// modulator's level (a chance of 0.7) is part of the sequence.
Writes sixOperatorsByTheRule (juce::Random& r, const RandomSoundArchetype& row, const RandomSoundTraits& t)
{
    // One draw for each call, with lo included and hi excluded because nextFloat stays below 1.
    auto uniform = [&r] (float lo, float hi) { return lo + r.nextFloat () * (hi - lo); };
    Writes out;
    const int algorithm = r.nextInt (32) + 1;
    const int feedback = r.nextInt (4);
    // The routing is stored in rows of six: row n - 1 holds what operator n sends to each operator
    // m. Operator 2 into operator 1 is therefore cell 6.
    float routing[36] = {};
    bool carrier[6] = {};
    sixOperatorAlgorithmRouting (algorithm, feedback, routing, carrier);
    out.emplace_back ("sixOperatorFeedback", (float)feedback);
    out.emplace_back ("sixOperatorOutputGain", 0.13f);
    out.emplace_back ("sixOperatorAlgorithm", (float)algorithm);
    out.emplace_back ("sixOperatorRoutingCustom", 1.0f);
    for (int n = 1; n <= 6; ++n)
    {
        const auto q = "sixOperatorOp" + juce::String (n);
        const bool c = carrier[n - 1];
        out.emplace_back (q + "Output", c ? 1.0f : 0.0f);
        // The row is read as four ratios, so operators 5 and 6 wrap round to the ratios of
        // operators 1 and 2.
        out.emplace_back (q + "Ratio", c ? 1.0f : row.ratios[(n - 1) % 4]);
        out.emplace_back (q + "Detune", t.slow ? uniform (-2, 2) : 0.0f);
        // A modulator's range comes from the family: levelMin 40 and levelMax 80 would give 63 to
        // 85. Both branches take one draw.
        out.emplace_back (q + "OutputLevel",
                          c ? uniform (90, 99) : uniform (row.levelMin * 0.2f + 55, row.levelMax * 0.25f + 65));
        if (!c)
            r.nextFloat (); // the chance of a pressure source on the level
        // The sustain is drawn here, ahead of the rates, although it is written only at Level3.
        // Moving it down to its write would shift the draws for the rates. A miss takes one draw,
        // a hit two.
        const float s = r.nextFloat () < row.sustainProbability ? uniform (70, 95) : 0.0f;
        out.emplace_back (q + "Rate1", t.slow ? uniform (45, 65) : 99.0f);
        out.emplace_back (q + "Rate2", t.percussive ? uniform (45, 65) : 45.0f);
        out.emplace_back (q + "Rate3", t.slow ? 35.0f : 55.0f);
        out.emplace_back (q + "Rate4", t.slow ? uniform (35, 50) : 65.0f);
        out.emplace_back (q + "Level1", 99.0f);
        // Level2 never falls below 80: a sustain of 72 gives 80, one of 90 gives 90, and no
        // sustain gives 80.
        out.emplace_back (q + "Level2", std::max (80.0f, s));
        out.emplace_back (q + "Level3", s);
        out.emplace_back (q + "Level4", 0.0f);
        for (const char* suffix : {"Fixed", "LeftDepth", "RightDepth", "LeftCurve", "RightCurve", "RateScaling"})
            out.emplace_back (q + suffix, 0.0f);
        out.emplace_back (q + "FixedHz", 440.0f);
        out.emplace_back (q + "BreakPoint", 48.0f);
        out.emplace_back ("op" + juce::String (n) + "VelocitySensitivity", c ? 1.0f : 3.0f);
        for (int m = 1; m <= 6; ++m)
        {
            // An unrouted cell is written as zero without a draw, so the number of draws depends
            // on the algorithm. A routed cell keeps 60 to 100 percent of its depth.
            const float depth = routing[(n - 1) * 6 + m - 1];
            out.emplace_back (q + "ModOp" + juce::String (m),
                              depth > 0.0f ? depth * (0.6f + 0.4f * r.nextFloat ()) : 0.0f);
        }
    }
    return out;
}

TEST (RandomOperatorVoices, SixOperatorsDrawEachOperatorInItsOrder)
{
    // A slow family, a percussive one and one with neither.
    for (int archetype : {1, 3, 9})
    {
        const auto& row = FMSynthTraits::getArchetype (archetype);
        const auto traits = randomSoundTraitsForCategory (row.category);
        for (juce::int64 seed = 1; seed <= 6; ++seed)
        {
            // Multiplying by 31, which is larger than any archetype used here, gives each pair its
            // own seed: seed 2 with archetype 3 gives 65. The generator below must be seeded with
            // the same expression.
            juce::Random expectedDraws (seed * 31 + archetype);
            const auto expected = sixOperatorsByTheRule (expectedDraws, row, traits);

            FMProcessor processor;
            ParameterRecorder recorder (processor);
            juce::Random random (seed * 31 + archetype);
            writeRandomOperatorVoice (processor, random, 6, row, traits);
            expectSameWrites (processor, voiceWrites (recorder), expected,
                              juce::String (row.category) + " seed " + juce::String (seed));
            EXPECT_EQ (random.nextInt (), expectedDraws.nextInt ()) << "no further draw";
        }
    }
}

TEST (RandomOperatorVoices, FourOperatorsWriteNothing)
{
    FMProcessor processor;
    ParameterRecorder recorder (processor);
    // Both sources start from the same seed and only the first is handed over, so equal next
    // numbers mean that nothing was drawn.
    juce::Random random (7), untouched (7);
    writeRandomOperatorVoice (processor, random, 4, FMSynthTraits::getArchetype (0), {});
    // This looks at the unfiltered events, so even a gesture without a value would fail.
    EXPECT_TRUE (recorder.events.empty ());
    EXPECT_EQ (random.nextInt (), untouched.nextInt ()) << "and draws nothing";
}
} // namespace
} // namespace kelvo
