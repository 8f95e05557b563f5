#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
// The per-user folders of the instrument. Every subsystem that keeps files
// for the user (settings, the preset library, favourites) derives its folder
// from these, so that all of them move together.

// The current user's application-data folder ($HOME/.config on Linux), or an
// empty juce::File when the system cannot tell it.
juce::File userApplicationDataFolder ();

// The user's home folder, or an empty juce::File when the system cannot tell it.
juce::File userHomeFolder ();

// The user's music folder, or an empty juce::File when the system cannot tell it.
// It may not exist.
juce::File userMusicFolder ();

// The user's documents folder ($XDG_DOCUMENTS_DIR, else ~/Documents on Linux),
// or an empty juce::File when the system cannot tell it. It may not exist.
juce::File userDocumentsFolder ();

// "Kelvo Audio" inside the application-data folder: shared by all of the maker's
// instruments (settings, preset favourites). Empty when the data folder is unknown.
juce::File makerDataFolder ();

// "Kelvo Vorrel" inside the application-data folder: this instrument's own files
// (the user preset library). Empty when the data folder is unknown.
juce::File productDataFolder ();

// The maker's and the product's folder names.
inline constexpr const char* makerFolderName = "Kelvo Audio";
inline constexpr const char* productFolderName = "Kelvo Vorrel";
} // namespace kelvo
