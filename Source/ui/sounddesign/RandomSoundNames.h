#pragma once

// What gives a random sound its character and its name: the five traits a
// sound family's category implies, the word lists names are made of, the
// memory of recently handed-out names, and the one way the generator turns
// draws of a juce::Random into values. Message thread only.

#include <juce_core/juce_core.h>

#include <array>

namespace kelvo
{
struct RandomSoundTraits
{
    bool slow = false;       // longer attacks, releases and drift; more detune
    bool inharmonic = false; // more frequency offsets and extra routing
    bool subRatio = false;   // more sub-harmonic operator ratios
    bool sustaining = false; // global sustain offset pushed up
    bool percussive = false; // global sustain offset pushed down
};

// The traits of a category, by exact, case-sensitive name; an unknown
// category has none.
RandomSoundTraits randomSoundTraitsForCategory (const juce::String& category);

constexpr int numRandomSoundCategories = 16;

// One word list per sound family, in the order of the family table.
const std::array<juce::StringArray, numRandomSoundCategories>& randomSoundCategoryWords ();
const juce::StringArray& randomSoundFirstWords ();
const juce::StringArray& randomSoundSecondWords ();
const juce::StringArray& randomSoundNameSuffixes ();

// The names handed out so far in this process, oldest first, at most 32.
juce::StringArray& recentRandomSoundNames ();
constexpr int maxRecentRandomSoundNames = 32;
constexpr int maxRandomSoundNameAttempts = 12;

// lo + one nextFloat draw x (hi - lo), kept below hi even where float
// rounding would reach it; lo when the range is empty.
float randomFloatInRange (juce::Random& random, float lo, float hi);

// A first word, perhaps a second word, a word of the family and perhaps a
// suffix, separated by single spaces; an empty family list adds no word.
juce::String makeRandomSoundName (juce::Random& random, const juce::StringArray& categoryWords);

// Makes names for the family (index clamped to 0..15) until one is not among
// the recent names, at most 12; the last one made is taken when all collide.
// The taken name is remembered.
juce::String chooseRandomSoundName (juce::Random& random, int archetypeIndex);
} // namespace kelvo
