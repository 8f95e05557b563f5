#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace kelvo
{
// Which file chooser is asking: the preset files (bank archives and single
// presets, imported or exported) or the live-export recordings.
enum class ChooserKind
{
    presets = 0,
    recordings = 1
};

// The folder each kind of file chooser was last left in, so that the next
// chooser of that kind opens there rather than in the program's working
// folder. Kept for the session and in a small per-user text file (one line
// per kind: its name, a tab, the folder), read once and rewritten at every
// change; a missing or damaged file only forgets the folders.
class ChooserFolders
{
public:
    explicit ChooserFolders (juce::File storeFile);

    // The remembered folder of this kind when it still exists, else the
    // fallback when that is an existing folder, else the home folder.
    juce::File startFolder (ChooserKind kind, const juce::File& fallback = {}) const;

    // Remembers the folder of a chosen file (or the chosen folder itself);
    // an empty file is ignored.
    void remember (ChooserKind kind, const juce::File& chosen);

    // The current user's record, stored in the settings folder. The record
    // follows the settings folder should it change (a fresh home folder).
    static ChooserFolders& forThisUser ();

    static juce::String kindName (ChooserKind kind);

private:
    juce::File store;
    std::array<juce::File, 2> folders;
};
} // namespace kelvo
