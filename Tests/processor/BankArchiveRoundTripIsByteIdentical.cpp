/*
 * Saves a bank of fifty user presets in one temporary home, exports it as a zip, imports that zip
 * in a second, empty home and compares the preset files byte for byte. The homes come from
 * redirecting HOME, so the library folder is asked for again after the switch. The zip and the map
 * of original bytes are declared outside the inner scope and carry the data across, while the end
 * of that scope removes the first home before the second is made.
 */
#include <gtest/gtest.h>

#include "presets/PresetLibrary.h"
#include "presets/PresetTransfer.h"
#include "processor/FMProcessor.h"

#include <cstdlib>
#include <map>

using namespace kelvo;

namespace
{
// Points the per-user folders at a home of its own for the life of the
// object, as a second user account on the same machine would have.
struct SecondHome
{
    SecondHome () : home (juce::File::createTempFile ("home"))
    {
        // createTempFile only picks an unused name, so the folder itself has to be made here.
        home.createDirectory ();
        if (const char* previous = std::getenv ("HOME"))
            previousHome = previous;
        // XDG_CONFIG_HOME takes precedence over HOME for the configuration folder, so it is saved
        // and then unset; left in place, it could lead back to the real user's folder.
        if (const char* previous = std::getenv ("XDG_CONFIG_HOME"))
            previousConfig = previous;
        ::setenv ("HOME", home.getFullPathName ().toRawUTF8 (), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }
    ~SecondHome ()
    {
        ::setenv ("HOME", previousHome.toRawUTF8 (), 1);
        // Empty means there was no value to put back, and the variable then stays unset.
        if (previousConfig.isNotEmpty ())
            ::setenv ("XDG_CONFIG_HOME", previousConfig.toRawUTF8 (), 1);
        home.deleteRecursively ();
    }
    juce::File home;
    juce::String previousHome, previousConfig;
};

std::map<juce::String, juce::MemoryBlock> presetFiles (const juce::File& library)
{
    std::map<juce::String, juce::MemoryBlock> files;
    // The key is the path relative to the library, so maps taken in two different homes can be
    // compared entry by entry.
    for (const auto& file : findPresetFilesBelow (library))
        file.loadFileAsData (files[file.getRelativePathFrom (library)]);
    return files;
}
} // namespace

TEST (BankArchiveRoundTrip, FiftyPresetsComeBackByteIdenticalInAnotherHome)
{
    FMProcessor processor;
    const auto exported = juce::File::createTempFile ("bank.zip");
    std::map<juce::String, juce::MemoryBlock> original;
    juce::String bankId;
    {
        SecondHome first;
        const auto library = userPresetFolder ();
        ASSERT_TRUE (library.isAChildOf (first.home));
        bankId = juce::Uuid ().toDashedString ();
        for (int n = 1; n <= 50; ++n)
        {
            // Each sound a little different, as a real bank would be. A slice
            // of the instrument's state keeps the fifty files small.
            processor.getParameter ("drive")->setValueNotifyingHost ((float)n / 50.0f);
            auto state = processor.copyCombinedState ().createCopy ();
            // (The operator count stays: a file without one reads as a legacy file.)
            for (int i = state.getNumChildren (); --i >= 60;)
            {
                const auto id = state.getChild (i).getProperty ("id").toString ();
                if (id != "drive" && id != "operatorCount")
                    state.removeChild (i, nullptr);
            }
            PresetInfo saved;
            ASSERT_EQ (saveUserPresetToLibrary (library, factoryPresetFolder (), state,
                                                makePresetInstrumentIdentity (processor), "Sound " + juce::String (n),
                                                n % 2 == 0 ? "Pads" : "Keys", {}, "Round Trip", bankId, {}, true,
                                                saved),
                       PresetSaveResult::presetSaved)
                << n;
        }
        original = presetFiles (library);
        ASSERT_EQ (original.size (), 50u);

        PresetExportFiles files;
        const auto ready = exportUserPresets (processor, true, bankId, files);
        ASSERT_TRUE (ready.ready) << ready.failure.message;
        EXPECT_EQ (ready.fileName, "Round Trip.zip");
        EXPECT_EQ (copyExportToChosenFile (files.getFile (), exported).title, "Exported");
    }

    SecondHome second;
    const auto library = userPresetFolder ();
    ASSERT_TRUE (library.isAChildOf (second.home));
    ASSERT_TRUE (presetFiles (library).empty ());

    PendingPresetImport pending;
    const auto reading = readChosenPresetFile (processor, exported, pending);
    ASSERT_FALSE (reading.isShown ()) << reading.message;
    ASSERT_EQ (pending.presets.size (), 50u);
    // The new home has no bank with this id yet, so the import meets no conflict.
    EXPECT_FALSE (pending.bankExists);

    juce::String selected;
    const auto result =
        applyPresetImportChoice (presetImportAsOffered, pending, library, factoryPresetFolder (), selected);
    EXPECT_EQ (result.title, "Imported");
    EXPECT_EQ (result.message, "50 user presets. Current sound unchanged.");
    EXPECT_EQ (selected, bankId);

    const auto imported = presetFiles (library);
    ASSERT_EQ (imported.size (), original.size ());
    // With equal sizes, finding every original path among the imported ones also rules out extra
    // or renamed files.
    for (const auto& [path, bytes] : original)
    {
        const auto found = imported.find (path);
        ASSERT_NE (found, imported.end ()) << path;
        EXPECT_TRUE (found->second == bytes) << path << "\n"
                                             << found->second.toString () << "\n---\n"
                                             << bytes.toString ();
    }
    exported.deleteFile ();
}
