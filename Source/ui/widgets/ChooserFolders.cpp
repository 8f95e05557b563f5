/*
 * Remembers for each kind of file chooser the folder last used, and keeps it in a small text file.
 * The constructor reads the file, startFolder answers from memory, and remember updates both. Each
 * line holds a kind's name, a tab and an absolute path.
 */
#include "ui/widgets/ChooserFolders.h"

#include "platform/UserFolders.h"
#include "processor/UserSettingsFiles.h"

namespace kelvo
{
namespace
{
constexpr ChooserKind allKinds[] = {ChooserKind::presets, ChooserKind::recordings};

bool isExistingFolder (const juce::File& f)
{
    return f != juce::File () && f.isDirectory ();
}
} // namespace

// These names are the keys in the stored file, so changing one loses the folders saved under it.
juce::String ChooserFolders::kindName (ChooserKind kind)
{
    return kind == ChooserKind::presets ? "presets" : "recordings";
}

ChooserFolders::ChooserFolders (juce::File storeFile) : store (std::move (storeFile))
{
    juce::String text;
    if (!readSettingsFile (store, text))
        return;
    juce::StringArray lines;
    lines.addLines (text);
    for (const auto& line : lines)
    {
        const auto name = line.upToFirstOccurrenceOf ("\t", false, false);
        const auto path = line.fromFirstOccurrenceOf ("\t", false, false);
        // Only absolute paths: a relative one would name the working folder again.
        if (!juce::File::isAbsolutePath (path))
            continue;
        // Unknown names are skipped, and of two lines for one kind the later wins.
        for (const auto kind : allKinds)
            if (name == kindName (kind))
                folders[(size_t)kind] = juce::File (path);
    }
}

// Folders are checked at each call, as one may have been deleted or unmounted since it was stored.
juce::File ChooserFolders::startFolder (ChooserKind kind, const juce::File& fallback) const
{
    const auto& remembered = folders[(size_t)kind];
    if (isExistingFolder (remembered))
        return remembered;
    if (isExistingFolder (fallback))
        return fallback;
    return userHomeFolder ();
}

void ChooserFolders::remember (ChooserKind kind, const juce::File& chosen)
{
    if (chosen == juce::File ())
        return;
    // A chosen file stands for the folder that holds it.
    const auto folder = chosen.isDirectory () ? chosen : chosen.getParentDirectory ();
    // An unchanged folder causes no write.
    if (folders[(size_t)kind] == folder)
        return;
    folders[(size_t)kind] = folder;

    juce::String text;
    for (const auto k : allKinds)
        if (folders[(size_t)k] != juce::File ())
            text << kindName (k) << "\t" << folders[(size_t)k].getFullPathName () << "\n";
    writeSettingsFileAtomically (store, text);
}

ChooserFolders& ChooserFolders::forThisUser ()
{
    // Message thread only, as every chooser is.
    static std::unique_ptr<ChooserFolders> current;
    const auto file = settingsFile ("Kelvo Vorrel-chooser-folders.txt");
    // A changed settings path replaces the object, so callers should not keep the returned
    // reference.
    if (current == nullptr || current->store != file)
        current = std::make_unique<ChooserFolders> (file);
    return *current;
}
} // namespace kelvo
