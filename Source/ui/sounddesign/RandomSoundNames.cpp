/*
 * Draws values and names from the random source the caller passes in. chooseRandomSoundName calls
 * makeRandomSoundName until the result is absent from the recent list, then appends it there and
 * trims the oldest entries. Since that list outlives the call, a seeded source repeats its names
 * only if the list also starts out the same.
 */
#include "ui/sounddesign/RandomSoundNames.h"

#include <cmath>

namespace kelvo
{
juce::StringArray& recentRandomSoundNames ()
{
    // Shared by every instance in the process and never saved.
    static juce::StringArray names;
    return names;
}

float randomFloatInRange (juce::Random& random, float lo, float hi)
{
    const float value = lo + random.nextFloat () * (hi - lo);
    // A draw just below 1 can round up to hi itself.
    if (hi > lo && value >= hi)
        return std::nextafter (hi, lo);
    return value;
}

namespace
{
const juce::String& pick (juce::Random& random, const juce::StringArray& words)
{
    // The list must hold a word, as nextInt needs a positive bound; makeRandomSoundName tests the
    // category words first.
    return words.getReference (random.nextInt (words.size ()));
}
} // namespace

juce::String makeRandomSoundName (juce::Random& random, const juce::StringArray& categoryWords)
{
    juce::String name = pick (random, randomSoundFirstWords ());
    if (random.nextFloat () < 0.35f)
        name << " " << pick (random, randomSoundSecondWords ());
    if (!categoryWords.isEmpty ())
        name << " " << pick (random, categoryWords);
    if (random.nextFloat () < 0.22f)
        name << " " << pick (random, randomSoundNameSuffixes ());
    return name;
}

juce::String chooseRandomSoundName (juce::Random& random, int archetypeIndex)
{
    const auto& words =
        randomSoundCategoryWords ()[(size_t)juce::jlimit (0, numRandomSoundCategories - 1, archetypeIndex)];
    auto& recent = recentRandomSoundNames ();

    juce::String name;
    for (int attempt = 0; attempt < maxRandomSoundNameAttempts; ++attempt)
    {
        name = makeRandomSoundName (random, words);
        if (!recent.contains (name))
            break;
    }

    // After 12 collisions this adds a name the list already holds, so duplicates can occur in it.
    recent.add (name);
    while (recent.size () > maxRecentRandomSoundNames)
        recent.remove (0);
    return name;
}
} // namespace kelvo
