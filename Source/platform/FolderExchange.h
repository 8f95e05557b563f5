#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
// Puts a freshly built folder in the place of a live one so that anyone
// looking at the live path sees either the complete old folder or the
// complete new one, never a mixture and never nothing.
//
// Both folders must exist side by side (same parent, same file system). On
// success the live path holds the replacement's contents and the
// replacement's path holds the old contents, for the caller to delete. On
// failure both paths hold what they held before.

// Swaps the two entries in one step (Linux renameat2 with RENAME_EXCHANGE).
// False, with nothing changed, when the system or the file system cannot.
bool exchangeFolders (const juce::File& live, const juce::File& replacement);

// For systems and file systems without an exchange: the live folder is
// renamed aside, the replacement renamed into its place, and the old folder
// moved to the replacement's path. When the second step fails the old folder
// is renamed back. Between the two renames the live path briefly does not exist.
bool replaceFolderByRenames (const juce::File& live, const juce::File& replacement);

// The exchange where it works, else the renames.
bool replaceFolderWithReplacement (const juce::File& live, const juce::File& replacement);
} // namespace kelvo
