/*
 * Holds the fixed data behind random sounds: a trait table searched by category name, and the word
 * lists that names are built from. Traits are found by text, so their rows may stand in any order,
 * while the category words are reached by position and must keep theirs. The lists are built on
 * first use and handed out by const reference, so callers share one copy.
 */
#include "ui/sounddesign/RandomSoundNames.h"

namespace kelvo
{
namespace
{
// The flags are filled and read by position, in the field order of RandomSoundTraits. Two swapped
// flags would still compile and silently give a category the wrong character.
struct CategoryTraitsRow
{
    const char* category;
    bool slow, inharmonic, subRatio, sustaining, percussive;
};

// clang-format off
const CategoryTraitsRow categoryTraitRows[] = {
    // category, slow, inharmonic, sub-ratio, sustaining, percussive
    { "EP", false, false, false, false, true },
    { "Pads", true, false, true, true, false },
    { "Bass", false, false, true, false, false },
    { "Bells", false, true, false, false, true },
    { "Lead", false, false, false, false, false },
    { "Brass", false, false, false, true, false },
    { "Organ", true, false, false, true, false },
    { "Plucked", false, false, false, false, true },
    { "FX", true, true, true, true, false },
    { "Keys", false, false, false, false, false },
    { "Digital", false, false, false, false, false },
    { "Mallets", false, false, false, false, true },
    { "Metallic", false, true, false, true, false },
    { "Percussion", false, true, false, false, true },
    { "Experimental", true, true, true, true, false },
    { "Sequence", true, false, false, false, false },
};
// clang-format on
} // namespace

RandomSoundTraits randomSoundTraitsForCategory (const juce::String& category)
{
    // The first matching row wins. "Bass" stops at the third row and returns subRatio alone, while
    // "bass" matches nothing.
    for (const auto& row : categoryTraitRows)
        if (category == row.category)
            return {row.slow, row.inharmonic, row.subRatio, row.sustaining, row.percussive};
    // The result has no flag set, just like the rows for "Lead", "Keys" and "Digital", so a caller
    // can't tell an unknown category from those.
    return {};
}

// The position is the family index, so index 8 gives the "FX" words. The lists may differ in
// length, because a draw is scaled to the size of the list it uses. Leaving out a list would still
// compile: the later families would shift by one and the last would be empty.
const std::array<juce::StringArray, numRandomSoundCategories>& randomSoundCategoryWords ()
{
    // clang-format off
    static const std::array<juce::StringArray, numRandomSoundCategories> lists {
        juce::StringArray { "Tine", "Glow", "Bark", "Reed", "Hammer", "Felt" }, // EP
        juce::StringArray { "Drift", "Haze", "Horizon", "Cathedral", "Sheen", "Fog" }, // Pads
        juce::StringArray { "Thumb", "Sub", "Growl", "Bottom", "Slap", "Pulse" }, // Bass
        juce::StringArray { "Chime", "Carillon", "Peal", "Tubular", "Halo", "Glass" }, // Bells
        juce::StringArray { "Blade", "Cry", "Ribbon", "Solo", "Whistle", "Wire" }, // Lead
        juce::StringArray { "Fanfare", "Stab", "Section", "Blare", "Horn" }, // Brass
        juce::StringArray { "Drawbar", "Chapel", "Rotary", "Percussive" }, // Organ
        juce::StringArray { "Koto", "Harp", "Snap", "Pizz", "Marimba" }, // Plucked
        juce::StringArray { "Vortex", "Riser", "Transmission", "Anomaly", "Signal", "Impact", "Sweep" }, // FX
        juce::StringArray { "Grand", "Upright", "Celeste", "Clavier", "Parlour", "Salon" }, // Keys
        juce::StringArray { "Bitmap", "Register", "Byte", "Matrix", "Lattice", "Sample" }, // Digital
        juce::StringArray { "Marimba", "Vibraphone", "Glocken", "Mallet", "Bar", "Xylo" }, // Mallets
        juce::StringArray { "Anvil", "Foundry", "Girder", "Alloy", "Forge", "Scrap" }, // Metallic
        juce::StringArray { "Strike", "Rim", "Block", "Clave", "Shell", "Tom" }, // Percussion
        juce::StringArray { "Study", "Apparatus", "Specimen", "Variance", "Artefact", "Procedure" }, // Experimental
        juce::StringArray { "Runner", "Clockwork", "Pattern", "Pulse", "Stepper", "Motion" }, // Sequence
    };
    // clang-format on
    return lists;
}

// Adding, removing or moving a word changes the names a seeded source produces, since a draw picks
// by position within the list's size.
const juce::StringArray& randomSoundFirstWords ()
{
    // clang-format off
    static const juce::StringArray words {
        "Neon", "Chrome", "Velvet", "Crystal", "Lunar", "Turbo", "Miami", "Cosmic", "Glass", "Retro",
        "Digital", "Aurora", "Vapor", "Midnight", "Laser", "Plastic", "Solar", "Arcade", "Satin", "Hologram",
        "Cassette", "Pastel", "Sunset", "Quartz", "Cobalt", "Airbrush", "Aerosol", "Bakelite", "Tungsten", "Monsoon",
        "Polaroid", "Ivory", "Krypton", "Marble", "Nocturne", "Opal", "Tropic", "Vinyl", "Wireframe", "Zephyr",
    };
    // clang-format on
    return words;
}

const juce::StringArray& randomSoundSecondWords ()
{
    // clang-format off
    static const juce::StringArray words {
        "Chrome", "Glass", "Analog", "Static", "Motion", "Drift", "Circuit", "Prism", "Echo", "Halo", "Mirage", "Delta",
    };
    // clang-format on
    return words;
}

const juce::StringArray& randomSoundNameSuffixes ()
{
    // A suffix follows about 22 names in 100, so with seven entries each one turns up on roughly 3
    // in 100.
    static const juce::StringArray suffixes{"Mk II", "II", "'86", "Rev 2", "X", "Deluxe", "Prime"};
    return suffixes;
}
} // namespace kelvo
