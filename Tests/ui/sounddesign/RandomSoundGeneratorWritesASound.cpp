// The random sound generator over a real processor: seeds are chosen by the
// family and operator count their first draws give, and the write log (ID,
// plain value, inside a gesture or not) is checked against the rules of each
// family, each operator count and each effect.

// The recorder's header needs the accent colours declared first.
#include "ui/widgets/ThemePalette.h"

#include "fm/FMSynthTraits.h"
#include "fm/OperatorAlgorithms.h"
#include "ui/performance/PerformanceTestSupport.h"
#include "ui/sounddesign/RandomSoundGenerator.h"
#include "ui/sounddesign/RandomSoundNames.h"
#include "ui/sounddesign/SequencerPatterns.h"

#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/presets/EffectPresetLookup.h"
#include "ui/effects/EffectSlotPresets.h"

#include <array>
#include <regex>
#include <set>

namespace kelvo
{
namespace
{
using test::ParameterEvent;
using test::ParameterRecorder;
using test::plainValue;

// One value write from the log. Equality is exact, floats included, because it compares two runs
// that should agree to the bit.
struct Write
{
    juce::String id;
    float plain;
    bool gesture;
    bool operator== (const Write& o) const { return id == o.id && plain == o.plain && gesture == o.gesture; }
};

// Everything one generated sound left behind: its value writes in order and the returned result.
struct Run
{
    std::vector<Write> writes;
    RandomSoundResult result;

    // The last value written to the ID; NaN when it was not written.
    float last (const juce::String& id) const
    {
        // Searching from the back matters because an ID can be written more than once, as when an
        // effect slot is emptied and then filled. The NaN for a missing ID fails every ordinary
        // comparison, so a check on last also fails when the write is absent.
        for (auto it = writes.rbegin (); it != writes.rend (); ++it)
            if (it->id == id)
                return it->plain;
        return std::numeric_limits<float>::quiet_NaN ();
    }
    // Relies on last returning NaN for an ID that is not in the log.
    bool wrote (const juce::String& id) const { return !std::isnan (last (id)); }
    bool wroteAnyStartingWith (const juce::String& prefix) const
    {
        for (const auto& w : writes)
            if (w.id.startsWith (prefix))
                return true;
        return false;
    }
};

// Runs the generator once with a source seeded here and turns the recorder's events into a Run.
// The processor keeps the sound afterwards, so tests can check both the log and the final
// parameter values.
Run generate (FMProcessor& processor, juce::int64 seed)
{
    ParameterRecorder recorder (processor);
    juce::Random random (seed);
    Run run;
    run.result = generateRandomSound (processor, random);
    // Holds the ID whose gesture is open. A value counts as inside a gesture only when its own ID
    // is the open one; a write to B during a gesture on A is marked false.
    juce::String open;
    for (const auto& e : recorder.events)
    {
        if (e.kind == ParameterEvent::begin)
            open = e.id;
        else if (e.kind == ParameterEvent::end)
            open.clear ();
        else
            run.writes.push_back ({e.id, e.plain, e.id == open});
    }
    return run;
}

// Seeds whose first draw (the family) gives the archetype.
std::vector<juce::int64> seedsForArchetype (int archetype, int count)
{
    std::vector<juce::int64> seeds;
    // A new source for each candidate makes this the first draw, the same one the generator uses
    // for the family. The search has no upper limit, so the archetype must lie in 0..15 or the
    // loop would not end.
    for (juce::int64 seed = 1; (int)seeds.size () < count; ++seed)
        if (juce::Random (seed).nextInt (16) == archetype)
            seeds.push_back (seed);
    return seeds;
}

// Seeds whose second draw gives the operator count 2, 4 or 6.
std::vector<juce::int64> seedsForOperatorCount (int count, int howMany, juce::int64 start = 1)
{
    std::vector<juce::int64> seeds;
    for (juce::int64 seed = start; (int)seeds.size () < howMany; ++seed)
    {
        juce::Random r (seed);
        // Discards the family draw so that the next one is the operator count.
        r.nextInt (16);
        // The draw 0, 1 or 2 becomes 2, 4 or 6. Any other count would match no seed and keep the
        // loop running.
        if (2 * r.nextInt (3) + 2 == count)
            seeds.push_back (seed);
    }
    return seeds;
}

juce::String op (int n, const char* suffix)
{
    return "op" + juce::String (n) + suffix;
}

// The first steps of a sound followed by hand from the seed: family,
// operator count, the four-operator family, its routing and the global
// settings, each value drawn just before its write. Any draw skipped, added
// or moved changes the values that follow it.
std::vector<std::pair<juce::String, float>> firstWritesByTheRules (juce::int64 seed)
{
    juce::Random r (seed);
    auto chance = [&r] (float p) { return r.nextFloat () < p; };
    auto uniform = [&r] (float lo, float hi) { return lo + r.nextFloat () * (hi - lo); };
    std::vector<std::pair<juce::String, float>> out;
    auto put = [&out] (const juce::String& id, float v) { out.emplace_back (id, v); };

    // The family comes first because its row and traits steer the chances and ranges of the later
    // draws.
    const auto& row = FMSynthTraits::getArchetype (r.nextInt (16));
    const auto t = randomSoundTraitsForCategory (row.category);
    // The parameter stores the choice index 0, 1 or 2, not the number of operators.
    put ("operatorCount", (float)r.nextInt (3));
    for (int n = 1; n <= 4; ++n)
    {
        const int j = n - 1;
        // Operator 1 picks from five entries with one draw, and 1.0 fills three of them. The other
        // operators start from the family's ratio.
        float ratio;
        if (n == 1)
            ratio = std::array<float, 5>{0.5f, 1.0f, 1.0f, 1.0f, 2.0f}[(size_t)r.nextInt (5)];
        else
        {
            // The spread is drawn before the chance of a sub ratio and applies to either base: a
            // base of 0.25 with a spread of 1.01 gives 0.2525.
            const float m = uniform (0.99f, 1.02f);
            float base = row.ratios[j];
            if (chance (t.subRatio ? 0.18f : 0.06f))
                base = std::array<float, 4>{0.125f, 0.25f, 0.375f, 0.5f}[(size_t)r.nextInt (4)];
            ratio = base * m;
        }
        put (op (n, "Ratio"), juce::jlimit (0.125f, 32.0f, ratio));
        // The chance always costs a draw, and the amount costs a second one only on a hit. Most
        // optional values below follow this pattern, so one changed probability can shift
        // everything after it.
        put (op (n, "Detune"), chance (t.slow ? 0.75f : 0.3f) ? (n == 1 ? uniform (-4, 4) : uniform (-18, 18)) : 0.0f);
        put (op (n, "OffsetHz"),
             chance (t.inharmonic ? 0.4f : 0.08f) ? (n == 1 ? uniform (-20, 20) : uniform (-120, 120)) : 0.0f);
        put (op (n, "Drift"), chance (t.slow ? 0.75f : 0.3f) ? (t.slow ? uniform (8, 45) : uniform (3, 25)) : 0.0f);
        // Operator 1 has its own range. The others lose 15 percent for each step: operator 4 is
        // scaled by 0.55, so a drawn 80 becomes 44.
        put (op (n, "Level"), n == 1 ? uniform (72, 100) : uniform (row.levelMin, row.levelMax) * (1.0f - 0.15f * j));
        put (op (n, "AttackMs"), t.slow ? uniform (30, 650) : uniform (0.5f, 25));
        // Higher operators decay faster: a drawn 1000 ms stays 1000 for operator 1 and becomes
        // 1000 / 3.7, about 270, for operator 4. The limit is applied after the division.
        put (op (n, "DecayMs"),
             juce::jlimit (50.0f, 8000.0f, uniform (row.decayMinMs, row.decayMaxMs) / (1.0f + 0.9f * j)));
        // A probability of zero never hits, because nextFloat is at least 0, but it still uses up
        // its draw.
        put (op (n, "Sustain"), chance (row.sustainProbability) ? uniform (20, 100) : 0.0f);
        put (op (n, "ReleaseSec"), t.slow ? uniform (1, 6) : uniform (0.08f, 2));
        put (op (n, "KeyTrack"), chance (0.5f) ? uniform (20, 85) : 0.0f);
    }

    float matrix[16] = {};
    bool carriers[4] = {};
    // The routing only tells which cells the algorithm connects; the depths it fills in are
    // replaced below.
    fourOperatorAlgorithmRouting (r.nextInt (8), matrix, carriers);
    for (int i = 0; i < 16; ++i)
    {
        // A connected cell takes one draw, any other takes one for its chance and one more on a
        // hit. Equal row and column is an operator feeding itself: i = 5 is row 1, column 1, so
        // operator 2 into operator 2.
        if (matrix[i] > 0.0f)
            matrix[i] = uniform (30, 100);
        else if (i / 4 == i % 4)
            matrix[i] = chance (t.inharmonic ? 0.22f : 0.1f) ? uniform (5, 45) : 0.0f;
        else
            matrix[i] = chance (t.inharmonic ? 0.16f : 0.06f) ? uniform (10, 70) : 0.0f;
    }
    // All sixteen cells are drawn before the first is written, so this second loop takes no draws.
    // Merging the loops would keep the values but hide that order.
    for (int n = 1; n <= 4; ++n)
    {
        for (int m = 1; m <= 4; ++m)
            put (op (n, "ModOp") + juce::String (m), matrix[(n - 1) * 4 + m - 1]);
        put (op (n, "Output"), carriers[n - 1] ? 1.0f : 0.0f);
    }

    put ("tone", uniform (45, 95));
    put ("mod", uniform (35, 90));
    put ("detuneSpread", chance (0.6f) ? uniform (8, 55) : 0.0f);
    put ("harmonicSolo", chance (0.4f) ? uniform (10, 65) : 0.0f);
    put ("pwm", chance (0.3f) ? uniform (10, 55) : 0.0f);
    put ("panSpread", chance (0.5f) ? uniform (15, 60) : 0.0f);
    put ("attackTime", uniform (-0.5f, 0.6f));
    put ("decayTime", uniform (-0.5f, 0.6f));
    // Sustaining is tested before percussive, so it wins if both are set. Each of the three
    // branches takes one draw.
    put ("sustainLevel", t.sustaining ? uniform (0, 25) : t.percussive ? uniform (-25, 0) : uniform (-15, 15));
    put ("releaseTime", uniform (-0.5f, 0.6f));
    const juce::String category (row.category);
    // The category test comes first in the condition below, so other families skip the chance
    // without using a draw. A lead or bass takes one draw to stay at 0 and two to reach 1 or 2.
    float playMode = 0.0f;
    if ((category == "Lead" || category == "Bass") && chance (0.45f))
        playMode = chance (0.5f) ? 1.0f : 2.0f;
    put ("playMode", playMode);
    // The glide is neither drawn nor written at play mode 0, so both the number of writes and the
    // later draws depend on the mode.
    if (playMode != 0.0f)
        put ("glideMs", uniform (15, 180));
    put ("filterCutoff", uniform (45, 100));
    put ("filterResonance", chance (0.45f) ? uniform (5, 50) : 0.0f);
    put ("drive", chance (0.4f) ? uniform (5, 40) : 0.0f);
    put ("lfoRatePercent", uniform (15, 80));
    // The draw of 0..2 is moved up by one so that choice 0, Off, cannot come out.
    put ("lfoWaveform", (float)(1 + r.nextInt (3)));
    put ("stereoWidth", uniform (0, 55));
    // The two switches are fixed writes without draws, and they end the part of the sound that is
    // followed by hand.
    put ("arpOn", 0.0f);
    put ("seqOn", 0.0f);
    return out;
}

// The recent names are shared state that outlives a test and can influence the next sound.
// Clearing them on both sides keeps the tests independent of their order.
struct RandomSoundGenerator : ::testing::Test
{
    void SetUp () override { recentRandomSoundNames ().clear (); }
    void TearDown () override { recentRandomSoundNames ().clear (); }
};

TEST_F (RandomSoundGenerator, TheSameSeedAndRecentNamesGiveTheSameWritesWhateverCameBefore)
{
    for (juce::int64 seed : {17, 4242, 90001})
    {
        // One processor is new and the other already carries a sound from a different seed, so a
        // value that leaks from the old state into the new sound shows up as a difference.
        FMProcessor fresh, used;
        juce::Random earlier (seed + 1);
        generateRandomSound (used, earlier); // a different sound first

        recentRandomSoundNames () = juce::StringArray{"Neon Tine", "Opal Drift"};
        const auto a = generate (fresh, seed);
        // The list is an input to the run, and the first run may have changed it, so it is set
        // again before the second.
        recentRandomSoundNames () = juce::StringArray{"Neon Tine", "Opal Drift"};
        const auto b = generate (used, seed);

        EXPECT_EQ (a.result.name, b.result.name);
        EXPECT_EQ (a.result.category, b.result.category);
        // The comparison indexes both logs, so their lengths must match first.
        ASSERT_EQ (a.writes.size (), b.writes.size ()) << seed;
        for (size_t i = 0; i < a.writes.size (); ++i)
            ASSERT_TRUE (a.writes[i] == b.writes[i])
                << seed << ": write " << i << " " << a.writes[i].id << " vs " << b.writes[i].id;
        // Checks the category against the first draw directly, since two runs could agree with
        // each other and both be wrong.
        EXPECT_EQ (a.result.category,
                   juce::String (FMSynthTraits::getArchetype (juce::Random (seed).nextInt (16)).category));
    }
}

TEST_F (RandomSoundGenerator, TheFirstStepsDrawInTheirOrder)
{
    // Leads and basses (play mode draws) and a few families of each trait.
    std::vector<juce::int64> seeds;
    for (int archetype : {1, 2, 3, 4, 8, 13, 15})
        for (auto s : seedsForArchetype (archetype, 2))
            seeds.push_back (s);
    for (auto seed : seeds)
    {
        FMProcessor processor;
        const auto run = generate (processor, seed);
        const auto expected = firstWritesByTheRules (seed);
        // The expected list covers only the start of the sound; the run goes on with later steps,
        // so it may be longer.
        ASSERT_GE (run.writes.size (), expected.size ());
        for (size_t i = 0; i < expected.size (); ++i)
        {
            ASSERT_EQ (run.writes[i].id, expected[i].first) << "seed " << seed << " write " << i;
            // The parameter snaps the value to its range and step.
            auto* parameter = processor.getParameter (expected[i].first);
            const float snapped = parameter->convertFrom0to1 (parameter->convertTo0to1 (expected[i].second));
            // The tolerance scales with the value: 0.0001 for small ones, 0.065 for an attack of
            // 650 ms.
            EXPECT_NEAR (run.writes[i].plain, snapped, 1.0e-4f * std::max (1.0f, std::abs (snapped)))
                << expected[i].first << " seed " << seed;
            EXPECT_TRUE (run.writes[i].gesture) << expected[i].first;
        }
    }
}

TEST_F (RandomSoundGenerator, OnlyThePatternAndEffectWritersWriteWithoutAGesture)
{
    // The sequencer pattern writer and the effect writers (type defaults and
    // factory preset: Device, Mix and the knobs) write without gestures.
    const std::regex quiet ("seqLength|seqRateDivisionIndex|seqStep[0-9]+(Offset|Octave|Velocity|Length|Enabled)|"
                            "effectSlot[1-8](Device|Mix|[A-P])");
    auto seeds = seedsForArchetype (15, 3); // sequence sounds use the pattern writer
    for (auto s : seedsForArchetype (1, 2))
        seeds.push_back (s);
    for (auto seed : seeds)
    {
        FMProcessor processor;
        const auto run = generate (processor, seed);
        int quietWrites = 0;
        for (const auto& w : run.writes)
            if (!w.gesture)
            {
                ++quietWrites;
                // The expression must match the whole ID, so "effectSlot1Type" is not covered and
                // would fail here if it were written without a gesture.
                EXPECT_TRUE (std::regex_match (w.id.toStdString (), quiet)) << w.id << " seed " << seed;
            }
        // Guards against an empty check: if no write were quiet, the loop above would pass without
        // testing anything.
        EXPECT_GT (quietWrites, 0);
        // The slot's type and its final mix are the generator's own writes.
        for (const auto& w : run.writes)
            if (w.id.endsWith ("Type"))
                EXPECT_TRUE (w.gesture) << w.id;
        // A slot's Mix may also be written quietly by the effect writers, so the ID alone is not
        // enough. The last write must be the one inside a gesture.
        EXPECT_TRUE (run.writes.back ().id.endsWith ("Mix") && run.writes.back ().gesture) << run.writes.back ().id;
    }
}

TEST_F (RandomSoundGenerator, EveryFamilyGetsItsPlayModeSequencerAndEffects)
{
    const auto& names = instrumentEffectTypeNames ();
    for (int archetype = 0; archetype < 16; ++archetype)
    {
        const auto& row = FMSynthTraits::getArchetype (archetype);
        const juce::String category (row.category);
        for (auto seed : seedsForArchetype (archetype, 4))
        {
            FMProcessor processor;
            // A slot the sound will not reach keeps what it had.
            test::setPlain (processor, "effectSlot6Mix", 77.0f);
            test::setPlain (processor, "effectSlot6A", 12.0f);
            // The arpeggiator starts switched on, so the 0 expected below can only come from the
            // generator.
            test::setPlain (processor, "arpOn", 1.0f);
            const auto run = generate (processor, seed);
            const auto where = category + " seed " + juce::String (seed);
            EXPECT_EQ (run.result.category, category);

            // Sequencer and arpeggiator.
            EXPECT_EQ (plainValue (processor, "arpOn"), 0.0f) << where;
            EXPECT_EQ (plainValue (processor, "seqOn"), category == "Sequence" ? 1.0f : 0.0f) << where;
            EXPECT_EQ (run.wrote ("seqLength"), category == "Sequence") << where;

            // Play mode: only leads and basses leave Poly; glide follows.
            const float playMode = run.last ("playMode");
            // Leads and basses are left out because they may stay at 0 or move to 1 or 2.
            if (category != "Lead" && category != "Bass")
                EXPECT_EQ (playMode, 0.0f) << where;
            // Tested in both directions: a glide must be there when the mode is not 0, and must be
            // missing when it is 0.
            EXPECT_EQ (run.wrote ("glideMs"), playMode != 0.0f) << where;
            if (playMode != 0.0f)
            {
                EXPECT_GE (run.last ("glideMs"), 15.0f);
                EXPECT_LT (run.last ("glideMs"), 180.0f);
            }

            // Sustain offset by trait.
            const auto traits = randomSoundTraitsForCategory (category);
            const float sustainOffset = run.last ("sustainLevel");
            // The lower bound picks the branch in the same order as the draw, and the width below
            // completes it: 0 to 25 for sustaining, -25 to 0 for percussive and -15 to 15 for the
            // rest.
            const float lo = traits.sustaining ? 0.0f : traits.percussive ? -25.0f : -15.0f;
            EXPECT_GE (sustainOffset, lo) << where;
            EXPECT_LT (sustainOffset, lo + (traits.sustaining || traits.percussive ? 25.0f : 30.0f)) << where;

            // Effects: every slot emptied, then one or two effects from slot 1.
            for (int n = 1; n <= 8; ++n)
                EXPECT_TRUE (run.wrote ("effectSlot" + juce::String (n) + "Type")) << where;
            // Read from the processor rather than the log, because each slot's type is first
            // emptied and may then be written again. What counts is the value that remains.
            const int first = (int)plainValue (processor, "effectSlot1Type");
            const int second = (int)plainValue (processor, "effectSlot2Type");
            EXPECT_GT (first, 0) << where;
            for (int n = 3; n <= 8; ++n)
                EXPECT_EQ (plainValue (processor, "effectSlot" + juce::String (n) + "Type"), 0.0f) << where;
            if (second != 0)
                EXPECT_EQ (names[second], "Reverb") << where << ": a second effect is always the reverb";
            // The order of the cases matters. FX has two possible types of its own; a family whose
            // effect is the reverb must not get a second one; for the rest, a first slot of type 2
            // is accepted as it is and any other type must be the family's effect.
            if (category == "FX")
                EXPECT_TRUE (first == 20 || first == 22) << where << " " << names[first];
            else if (juce::String (row.effectName) == "Reverb")
                EXPECT_TRUE (first == 2 && second == 0) << where << ": exactly one reverb";
            else if (first != 2)
                EXPECT_EQ (names[first], juce::String (row.effectName)) << where;
            for (int n = 1; n <= 2; ++n)
            {
                const auto slot = "effectSlot" + juce::String (n);
                if (plainValue (processor, slot + "Type") == 0.0f)
                    continue;
                const float mix = plainValue (processor, slot + "Mix");
                EXPECT_GE (mix, 12.0f) << where;
                EXPECT_LT (mix, 40.0f) << where;
            }
            // Each effect carries one of its curated presets (its mix aside).
            for (int slot = 0; slot < 2; ++slot)
            {
                // The slot counts from 0 here, as effectSlotParameterPrefix takes it, while n in
                // the loops above counts from 1.
                const int type = (int)plainValue (processor, effectSlotParameterPrefix (slot) + "Type");
                const auto rows = curatedEffectPresetsForType (type);
                if (type == 0 || rows.empty ())
                    continue;
                const auto prefix = effectSlotParameterPrefix (slot);
                auto reader = [&processor, prefix] (const juce::String& key) -> std::optional<float>
                {
                    // Mix is withheld because the generator replaces the preset's mix with its
                    // own, which would spoil the match. Keys without a parameter in this slot are
                    // reported as having no value too.
                    if (key == "Mix" || processor.getParameter (prefix + key) == nullptr)
                        return std::nullopt;
                    return plainValue (processor, prefix + key);
                };
                // A negative index would mean that the slot's knobs fit none of the curated rows.
                EXPECT_GE (matchEffectSlotPresetIndex (rows, reader), 0) << where << " " << names[type];
            }
            // Slot 6 had its type emptied with the others, yet its mix and first knob must keep
            // the values set before the run.
            EXPECT_EQ (plainValue (processor, "effectSlot6Mix"), 77.0f) << where;
            EXPECT_EQ (plainValue (processor, "effectSlot6A"), 12.0f) << where;
        }
    }
}

TEST_F (RandomSoundGenerator, PercussionNeverSustainsAndItsLastOperatorDecaysFast)
{
    for (auto seed : seedsForArchetype (13, 8))
    {
        FMProcessor processor;
        const auto run = generate (processor, seed);
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ (run.last (op (n, "Sustain")), 0.0f) << seed;
        // 120..600 ms divided by 1 + 0.9 x 3, raised to the 50 ms floor.
        const float decay = run.last (op (4, "DecayMs"));
        // The shortest draw gives 120 / 3.7, about 32 ms, which the floor raises to 50. The
        // longest stays below 600 / 3.7, about 162 ms.
        EXPECT_GE (decay, 50.0f) << seed;
        EXPECT_LT (decay, 600.0f / 3.7f) << seed;
    }
}

TEST_F (RandomSoundGenerator, ASequenceSoundGetsAFactoryPatternButNeverInit)
{
    std::set<int> seen;
    for (auto seed : seedsForArchetype (15, 12))
    {
        FMProcessor processor;
        generate (processor, seed);
        // Stays at -1 when no factory pattern fits; the loop stops at the first one that does.
        int match = -1;
        for (int p = 0; p < numSequencerFactoryPatterns && match < 0; ++p)
        {
            const auto& pattern = sequencerFactoryPatterns[p];
            // Length and rate are compared first, so a pattern that differs there skips its steps.
            bool same = (int)plainValue (processor, "seqLength") == pattern.stepCount &&
                        (int)plainValue (processor, "seqRateDivisionIndex") == pattern.rateDivisionIndex;
            // All 32 steps are compared, even those past the pattern's length, so leftovers behind
            // the last played step would fail too.
            for (int k = 0; k < 32 && same; ++k)
            {
                const auto step = "seqStep" + juce::String (k);
                const auto& s = pattern.steps[k];
                same = (int)plainValue (processor, step + "Offset") == s.offset &&
                       (int)plainValue (processor, step + "Octave") == s.octave &&
                       (int)plainValue (processor, step + "Velocity") == s.velocity &&
                       (plainValue (processor, step + "Enabled") >= 0.5f) == s.enabled;
            }
            if (same)
                match = p;
        }
        // One bound covers two failures: -1 means no pattern matched and 0 is Init.
        EXPECT_GE (match, 1) << "seed " << seed;
        seen.insert (match);
    }
    // Twelve sounds must show at least four different patterns, so a fixed choice cannot pass.
    EXPECT_GT (seen.size (), 3u) << "the pattern is drawn";
}

TEST_F (RandomSoundGenerator, FourOperatorValuesStayInTheirRanges)
{
    struct Range
    {
        const char* suffix;
        float lo, hi; // over every operator and family
        bool zeroAllowed;
    };
    // Each row joins the ranges of all operators and families: Drift runs from 3, the low end of
    // the normal range, to 45, the high end of the slow one. Zero is allowed where a missed chance
    // switches the value off.
    const Range ranges[] = {
        {"Ratio", 0.125f, 32.0f, false},  {"Detune", -18.0f, 18.0f, true},    {"OffsetHz", -120.0f, 120.0f, true},
        {"Drift", 3.0f, 45.0f, true},     {"AttackMs", 0.5f, 650.0f, false},  {"DecayMs", 50.0f, 8000.0f, false},
        {"Sustain", 20.0f, 100.0f, true}, {"ReleaseSec", 0.08f, 6.0f, false}, {"KeyTrack", 20.0f, 85.0f, true},
    };
    // Forty consecutive seeds, not picked by family or operator count, since the four-operator
    // values are written for every sound.
    for (juce::int64 seed = 300; seed < 340; ++seed)
    {
        FMProcessor processor;
        const auto run = generate (processor, seed);
        const auto& row = FMSynthTraits::getArchetype (juce::Random (seed).nextInt (16));
        for (int n = 1; n <= 4; ++n)
        {
            for (const auto& r : ranges)
            {
                const float v = run.last (op (n, r.suffix));
                ASSERT_FALSE (std::isnan (v)) << op (n, r.suffix);
                if (r.zeroAllowed && v == 0.0f)
                    continue;
                EXPECT_GE (v, r.lo) << op (n, r.suffix) << " seed " << seed;
                // The upper bound is included because the limits on Ratio and DecayMs can return
                // exactly 32 or 8000.
                EXPECT_LE (v, r.hi) << op (n, r.suffix) << " seed " << seed;
            }
            const float level = run.last (op (n, "Level"));
            if (n == 1)
            {
                EXPECT_GE (level, 72.0f);
                EXPECT_LT (level, 100.0f);
            }
            else
            {
                // The same falloff as in the draw: operator 3 is scaled by 0.7, so a family range
                // of 40 to 80 becomes 28 to 56. The 0.01 leaves room for the parameter's step.
                const float scale = 1.0f - 0.15f * (float)(n - 1);
                EXPECT_GE (level, row.levelMin * scale - 0.01f) << op (n, "Level") << " seed " << seed;
                EXPECT_LT (level, row.levelMax * scale + 0.01f) << op (n, "Level") << " seed " << seed;
            }
            // Routing: every cell either off or within one of its ranges, and
            // each output a switch.
            for (int m = 1; m <= 4; ++m)
            {
                const float cell = run.last (op (n, "ModOp") + juce::String (m));
                // The three possible ranges, 5 to 45, 10 to 70 and 30 to 100, overlap into one, so
                // a single test covers connected, self-feeding and stray cells.
                EXPECT_TRUE (cell == 0.0f || (cell >= 5.0f && cell < 100.0f)) << n << ">" << m << " " << cell;
            }
            const float out = run.last (op (n, "Output"));
            EXPECT_TRUE (out == 0.0f || out == 1.0f);
        }
        juce::Random draws (seed);
        // Skips the family draw; the next one is the count.
        draws.nextInt (16);
        EXPECT_EQ (run.last ("operatorCount"), (float)draws.nextInt (3)) << "count 2, 4, 6 as choice 0, 1, 2";
        const float lfo = run.last ("lfoWaveform");
        EXPECT_TRUE (lfo >= 1.0f && lfo <= 3.0f) << "never Off";
    }
}

TEST_F (RandomSoundGenerator, AFourOperatorSoundWritesNoTwoOrSixOperatorParameter)
{
    for (auto seed : seedsForOperatorCount (4, 6))
    {
        FMProcessor processor;
        const auto run = generate (processor, seed);
        EXPECT_EQ (run.last ("operatorCount"), 1.0f);
        EXPECT_FALSE (run.wroteAnyStartingWith ("twoOperator")) << seed;
        EXPECT_FALSE (run.wroteAnyStartingWith ("sixOperator")) << seed;
        // Velocity sensitivity belongs to the six-operator step, and operator 5 exists only there,
        // so this ID would reveal that the step had run.
        EXPECT_FALSE (run.wrote ("op5VelocitySensitivity")) << seed;
    }
}

TEST_F (RandomSoundGenerator, TwoOperatorAlgorithmsKeepTheirShape)
{
    std::set<int> algorithms;
    for (auto seed : seedsForOperatorCount (2, 12))
    {
        FMProcessor processor;
        const auto run = generate (processor, seed);
        EXPECT_EQ (run.last ("operatorCount"), 0.0f);
        EXPECT_EQ (run.last ("twoOperatorRoutingCustom"), 1.0f);
        const int algorithm = (int)run.last ("twoOperatorAlgorithm");
        algorithms.insert (algorithm);
        // Only algorithm 1 lets operator 2 modulate operator 1, with 60 to 100 percent of the full
        // depth. In algorithm 2 both operators go to the output and the cell must be zero.
        const float modulation = run.last ("twoOperatorOp2ModOp1");
        if (algorithm == 1)
        {
            EXPECT_GE (modulation, 60.0f) << seed;
            EXPECT_LT (modulation, 100.0f) << seed;
        }
        else
        {
            EXPECT_EQ (algorithm, 2);
            EXPECT_EQ (modulation, 0.0f) << seed;
        }
        EXPECT_EQ (run.last ("twoOperatorOp1ModOp1"), 0.0f);
        EXPECT_EQ (run.last ("twoOperatorOp1ModOp2"), 0.0f);
        EXPECT_EQ (run.last ("twoOperatorOp2ModOp2"), 0.0f);
        EXPECT_EQ (run.last ("twoOperatorOp1Output"), 1.0f);
        EXPECT_EQ (run.last ("twoOperatorOp2Output"), algorithm == 1 ? 0.0f : 1.0f);
        EXPECT_FALSE (run.wroteAnyStartingWith ("sixOperator"));
        EXPECT_FALSE (run.wrote ("op1VelocitySensitivity")) << "nothing beyond routing for two operators";
    }
    // Comparing whole sets asks for two things at once: both algorithms turn up among the twelve
    // seeds, and no other number does.
    EXPECT_EQ (algorithms, (std::set<int>{1, 2}));
}

TEST_F (RandomSoundGenerator, SixOperatorVoicesFollowTheirRecipe)
{
    for (auto seed : seedsForOperatorCount (6, 16))
    {
        FMProcessor processor;
        const auto run = generate (processor, seed);
        // Repeats the first draw to recover the family, whose ratios and levels set the bounds
        // below.
        const auto& row = FMSynthTraits::getArchetype (juce::Random (seed).nextInt (16));
        const auto traits = randomSoundTraitsForCategory (row.category);
        const auto where = juce::String (row.category) + " seed " + juce::String (seed);

        EXPECT_EQ (run.last ("operatorCount"), 2.0f);
        const float feedback = run.last ("sixOperatorFeedback");
        EXPECT_GE (feedback, 0.0f);
        EXPECT_LE (feedback, 3.0f) << where;
        EXPECT_NEAR (run.last ("sixOperatorOutputGain"), 0.13f, 1.0e-4f);
        EXPECT_EQ (run.last ("sixOperatorRoutingCustom"), 1.0f);
        const float algorithm = run.last ("sixOperatorAlgorithm");
        EXPECT_TRUE (algorithm >= 1.0f && algorithm <= 32.0f);

        int carriers = 0;
        for (int n = 1; n <= 6; ++n)
        {
            const auto q = "sixOperatorOp" + juce::String (n);
            // The role is read from the written output switch, and the other values of the
            // operator are then checked against it. A level or ratio meant for the other role
            // therefore fails.
            const bool carrier = run.last (q + "Output") == 1.0f;
            carriers += carrier ? 1 : 0;
            const float level = run.last (q + "OutputLevel");
            if (carrier)
            {
                EXPECT_EQ (run.last (q + "Ratio"), 1.0f) << where;
                EXPECT_GE (level, 90.0f) << where;
                EXPECT_LT (level, 99.0f) << where;
                // An unwritten mode would read as NaN and fail, so the reset to 0 must really take
                // place.
                EXPECT_EQ (run.last (q + "OutputLevelModeAt"), 0.0f) << "a carrier's level is never assigned";
            }
            else
            {
                // Operators 5 and 6 reuse the first two of the four ratios.
                EXPECT_NEAR (run.last (q + "Ratio"), row.ratios[(n - 1) % 4], 1.0e-4f) << where << " operator " << n;
                EXPECT_GE (level, row.levelMin * 0.2f + 55.0f - 0.01f) << where;
                EXPECT_LT (level, row.levelMax * 0.25f + 65.0f + 0.01f) << where;
            }
            const float detune = run.last (q + "Detune");
            if (traits.slow)
                EXPECT_TRUE (detune >= -2.0f && detune < 2.0f) << where;
            else
                EXPECT_EQ (detune, 0.0f) << where;
            EXPECT_GE (run.last (q + "Level2"), 80.0f) << where;
            const float sustain = run.last (q + "Level3");
            EXPECT_TRUE (sustain == 0.0f || (sustain >= 70.0f && sustain < 95.0f)) << where;
            // Ties the two levels together: without sustain Level2 is 80, and with a sustain of 90
            // both are 90.
            EXPECT_EQ (run.last (q + "Level2"), std::max (80.0f, sustain));
            EXPECT_EQ (run.last (q + "Level1"), 99.0f);
            EXPECT_EQ (run.last (q + "Level4"), 0.0f);
            EXPECT_EQ (run.last (q + "Rate3"), traits.slow ? 35.0f : 55.0f) << where;
            EXPECT_EQ (run.last (q + "FixedHz"), 440.0f) << where;
            EXPECT_EQ (run.last (q + "BreakPoint"), 48.0f) << where;
            EXPECT_EQ (run.last ("op" + juce::String (n) + "VelocitySensitivity"), carrier ? 1.0f : 3.0f) << where;
            for (int m = 1; m <= 6; ++m)
            {
                const float cell = run.last (q + "ModOp" + juce::String (m));
                EXPECT_FALSE (std::isnan (cell)) << "every cell is written";
                EXPECT_TRUE (cell == 0.0f || cell < 100.0f) << where;
                EXPECT_EQ (run.last (q + "ModOp" + juce::String (m) + "ModeOn"), 1.0f) << "cells are reset";
            }
        }
        // Without a carrier no operator would reach the output and the sound would be silent.
        EXPECT_GE (carriers, 1) << where;
    }
}
} // namespace
} // namespace kelvo
