// Names of random sounds and the draws behind them: a name is rebuilt here
// from the same seed by following the naming rule draw by draw, so a draw
// skipped, added or reordered shows up as a different name.

#include "fm/FMSynthTraits.h"
#include "ui/sounddesign/RandomSoundNames.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvo
{
namespace
{
// The naming rule followed by hand: first word, a 0.35 chance of a second
// word, the family word, a 0.22 chance of a suffix.
juce::String nameByTheRule (juce::Random& r, const juce::StringArray& family)
{
    juce::String name = randomSoundFirstWords ()[r.nextInt (40)];
    if (r.nextFloat () < 0.35f)
        name += " " + randomSoundSecondWords ()[r.nextInt (12)];
    name += " " + family[r.nextInt (family.size ())];
    if (r.nextFloat () < 0.22f)
        name += " " + randomSoundNameSuffixes ()[r.nextInt (7)];
    return name;
}

struct RecentNamesCleared : ::testing::Test
{
    void SetUp () override { recentRandomSoundNames ().clear (); }
    void TearDown () override { recentRandomSoundNames ().clear (); }
};

TEST (RandomSoundWords, ListsHaveTheirSizesAndFamiliesFollowTheArchetypeOrder)
{
    EXPECT_EQ (randomSoundFirstWords ().size (), 40);
    EXPECT_EQ (randomSoundSecondWords ().size (), 12);
    EXPECT_EQ (randomSoundNameSuffixes ().size (), 7);
    const auto& families = randomSoundCategoryWords ();
    ASSERT_EQ ((int)families.size (), FMSynthTraits::getNumArchetypes ());
    for (const auto& words : families)
    {
        EXPECT_GE (words.size (), 4);
        EXPECT_LE (words.size (), 7);
    }
    // Words shared by two families are listed in both.
    EXPECT_TRUE (families[7].contains ("Marimba") && families[11].contains ("Marimba"));
    EXPECT_TRUE (families[2].contains ("Pulse") && families[15].contains ("Pulse"));
}

TEST (RandomSoundWords, NoFamilyIsBothSustainingAndPercussive)
{
    for (int i = 0; i < FMSynthTraits::getNumArchetypes (); ++i)
    {
        const auto traits = randomSoundTraitsForCategory (FMSynthTraits::getArchetype (i).category);
        EXPECT_FALSE (traits.sustaining && traits.percussive) << i;
    }
    const auto unknown = randomSoundTraitsForCategory ("pads"); // names compare case-sensitively
    EXPECT_FALSE (unknown.slow || unknown.inharmonic || unknown.subRatio || unknown.sustaining || unknown.percussive);
}

TEST (RandomSoundNames, EachNameFollowsTheRuleDrawForDraw)
{
    for (int family = 0; family < numRandomSoundCategories; ++family)
        for (juce::int64 seed = 1; seed <= 40; ++seed)
        {
            juce::Random made (seed * 7919 + family), expected (seed * 7919 + family);
            const auto& words = randomSoundCategoryWords ()[(size_t)family];
            const auto name = makeRandomSoundName (made, words);
            ASSERT_EQ (name, nameByTheRule (expected, words)) << "family " << family << " seed " << seed;
            EXPECT_EQ (made.nextInt (), expected.nextInt ()) << "the same number of draws";

            // Two to four parts (the two-word suffixes "Mk II" and "Rev 2" aside).
            auto parts =
                juce::StringArray::fromTokens (name.replace ("Mk II", "MkII").replace ("Rev 2", "Rev2"), " ", "");
            EXPECT_GE (parts.size (), 2) << name;
            EXPECT_LE (parts.size (), 4) << name;
            EXPECT_TRUE (randomSoundFirstWords ().contains (parts[0])) << name;
        }
}

TEST_F (RecentNamesCleared, AFreeNameIsTakenAtOnceAndRemembered)
{
    juce::Random random (99), expected (99);
    const auto name = chooseRandomSoundName (random, 4);
    EXPECT_EQ (name, nameByTheRule (expected, randomSoundCategoryWords ()[4]));
    EXPECT_EQ (recentRandomSoundNames (), juce::StringArray (name));
}

TEST_F (RecentNamesCleared, CollidingNamesAreRemadeAndTheTwelfthIsTakenAnyway)
{
    const auto& words = randomSoundCategoryWords ()[3];
    struct Case
    {
        int taken;    // how many of the names the seed makes are already recent
        int expected; // the attempt (1-based) whose name comes out
    };
    for (const auto c : {Case{0, 1}, Case{3, 4}, Case{11, 12}, Case{12, 12}})
    {
        recentRandomSoundNames ().clear ();
        juce::Random preview (2024);
        juce::StringArray upcoming;
        for (int i = 0; i < 13; ++i)
            upcoming.add (nameByTheRule (preview, words));
        ASSERT_EQ (upcoming.size (), 13);
        for (int i = 0; i < c.taken; ++i)
            recentRandomSoundNames ().addIfNotAlreadyThere (upcoming[i]);
        const int before = recentRandomSoundNames ().size ();

        juce::Random random (2024), after (2024);
        const auto name = chooseRandomSoundName (random, 3);
        EXPECT_EQ (name, upcoming[c.expected - 1]) << c.taken;
        EXPECT_EQ (recentRandomSoundNames ().size (), before + 1) << c.taken;
        EXPECT_EQ (recentRandomSoundNames ()[before], name) << "appended, even when it was there";
        for (int i = 0; i < c.expected; ++i)
            nameByTheRule (after, words);
        EXPECT_EQ (random.nextInt (), after.nextInt ()) << "no attempt after the taken one: " << c.taken;
    }
}

TEST_F (RecentNamesCleared, TheMemoryKeepsTheNewest32)
{
    juce::Random random (5);
    juce::StringArray handedOut;
    for (int i = 0; i < 40; ++i)
    {
        handedOut.add (chooseRandomSoundName (random, i % 16));
        EXPECT_LE (recentRandomSoundNames ().size (), maxRecentRandomSoundNames);
    }
    handedOut.removeRange (0, 8);
    EXPECT_EQ (recentRandomSoundNames (), handedOut) << "oldest first, the first eight forgotten";
}

TEST (RandomFloatInRange, StaysBelowTheTopAndGivesLoForAnEmptyRange)
{
    // A seed whose first draw is the largest value nextFloat returns.
    constexpr juce::int64 largestDrawSeed = 6120242490025;
    ASSERT_EQ (juce::Random (largestDrawSeed).nextFloat (), 1.0f - std::numeric_limits<float>::epsilon ());

    juce::Random top (largestDrawSeed);
    const float v = randomFloatInRange (top, 0.99f, 1.02f);
    EXPECT_LT (v, 1.02f);
    EXPECT_GT (v, 1.0199f);

    juce::Random random (3);
    EXPECT_EQ (randomFloatInRange (random, 5.0f, 5.0f), 5.0f);
    for (int i = 0; i < 2000; ++i)
    {
        const float x = randomFloatInRange (random, -18.0f, 18.0f);
        ASSERT_GE (x, -18.0f);
        ASSERT_LT (x, 18.0f);
    }

    juce::Random a (11), b (11);
    EXPECT_EQ (randomFloatInRange (a, 20.0f, 100.0f), 20.0f + b.nextFloat () * 80.0f) << "one draw, lo + draw x width";
    EXPECT_EQ (a.nextInt (), b.nextInt ());
}
} // namespace
} // namespace kelvo
