/*
 * Exercises the writing of presets to a backup, as a bank ZIP or a single XML file, and what is
 * left on disk afterwards. The fixture writes preset files into a temporary library, scans them as
 * the exporter's input, and keeps the target in a folder of its own so that leftovers can be
 * counted. Good exports are opened with JUCE's ZIP and XML readers and with the backup reader.
 * Failing ones must leave an earlier file at the target untouched.
 */
#include <gtest/gtest.h>

#include "presets/PresetBackup.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetLibraryTestSupport.h"

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
const juce::String bankA = "11111111-2222-4333-8444-555555555555";

juce::String presetId (int n)
{
    return juce::String::formatted ("aaaaaaaa-0000-4000-8000-%012d", n);
}

struct ExportLibrary : ::testing::Test
{
    // The folder has to be declared first: members are built in order, and the two paths below are
    // derived from it.
    TempFolder temp;
    juce::File user = temp / "Presets";
    juce::File target = temp / "out/bank.zip";

    void SetUp () override { target.getParentDirectory ().createDirectory (); }

    // Files are named by ID, so presets with equal names can sit in one bank. The result comes
    // from the scan and need not follow the order of the specs.
    std::vector<PresetInfo> write (const std::vector<PresetFileSpec>& specs)
    {
        for (const auto& spec : specs)
            writePresetText (user.getChildFile (spec.bankId + "/" + spec.presetId + ".xml"), spec);
        return scanPresetFolder (user, false);
    }

    juce::StringArray entryNames () const
    {
        juce::ZipFile zip (target);
        juce::StringArray names;
        for (int i = 0; i < zip.getNumEntries (); ++i)
            names.add (zip.getEntry (i)->filename);
        return names;
    }

    // The target's folder holds nothing but what the test put there.
    int filesBesideTarget () const
    {
        return target.getParentDirectory ().getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    }
};
} // namespace

TEST (BankArchiveEntryPath, CategoryFolderNameAndNextFreeNumber)
{
    EXPECT_EQ (presetBackupEntryPath ("Warm", "Pads", {}), "Pads/Warm.xml");
    EXPECT_EQ (presetBackupEntryPath ("Warm", "Pads", {"Pads/Warm.xml"}), "Pads/Warm 2.xml");
    // Names are compared without regard to case, so pads/warm.xml takes the plain name. Number 2
    // is taken as well, which leaves 3.
    EXPECT_EQ (presetBackupEntryPath ("Warm", "Pads", {"pads/warm.xml", "Pads/Warm 2.xml"}), "Pads/Warm 3.xml");
    // An empty category still gets a folder, and characters unfit for file names are dropped, so a
    // slash in a name cannot open another folder.
    EXPECT_EQ (presetBackupEntryPath ("Warm", "", {}), "Presets/Warm.xml");
    EXPECT_EQ (presetBackupEntryPath ("a/b:c?", "Pads", {}), "Pads/abc.xml");
}

TEST_F (ExportLibrary, BankArchiveHoldsEveryPresetUnderItsCategoryAndReadsBack)
{
    const auto presets = write ({{"Warm", presetId (1), bankA, "Pads", "0", "My Bank"},
                                 {"Warm", presetId (2), bankA, "Pads", "0", "My Bank"},
                                 {"Bright", presetId (3), bankA, "Keys", "0", "My Bank"}});
    ASSERT_EQ (presets.size (), 3u);
    ASSERT_EQ (writePresetBackup (presets, testIdentity (), target, true), "");

    auto names = entryNames ();
    names.sort (false);
    // The sort is case-sensitive by character code, and a space comes before a full stop, so "Warm
    // 2.xml" precedes "Warm.xml".
    EXPECT_EQ (names, juce::StringArray ({"Keys/Bright.xml", "Pads/Warm 2.xml", "Pads/Warm.xml"}));

    juce::ZipFile zip (target);
    std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (0));
    ASSERT_NE (entry, nullptr);
    const auto text = entry->readEntireStreamAsString ();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_FALSE (text.contains ("factory="));

    juce::FileInputStream in (target);
    std::vector<ImportedPreset> readBack;
    ASSERT_EQ (readPresetBackup (
                   in, true, "PARAMETERS", testIdentity (), [] (const juce::String&) { return true; }, readBack),
               "");
    EXPECT_EQ (readBack.size (), 3u);
    // One item means the archive itself, with no temporary file left beside it.
    EXPECT_EQ (filesBesideTarget (), 1);
}

TEST_F (ExportLibrary, FailedExportLeavesTheTargetAlone)
{
    target.replaceWithText ("previous backup");
    // The two presets share a bank ID but not a title. Each is fine alone, so the conflict shows
    // only when the finished archive is verified.
    auto presets = write ({{"One", presetId (1), bankA, "Pads", "0", "Title One"},
                           {"Two", presetId (2), bankA, "Pads", "0", "Title Two"}});
    ASSERT_EQ (presets.size (), 2u);

    // Each copy spoils one thing and keeps the two titles. That it gets its own message shows that
    // its check comes before the verification.
    auto factoryRecord = presets;
    factoryRecord[1].factory = true;
    auto unreadable = presets;
    unreadable[1].file = temp.folder.getChildFile ("missing.xml").getFullPathName ();
    auto emptyName = presets;
    emptyName[0].name = " ";

    struct Case
    {
        const char* what;
        std::vector<PresetInfo> presets;
        juce::String expected;
    };
    const Case cases[] = {
        {"two titles in one bank", presets, "Backup verification failed. Existing file was not replaced."},
        {"factory preset", factoryRecord, "Only saved user presets can be exported."},
        {"blank name", emptyName, "Only saved user presets can be exported."},
        {"file gone", unreadable, "Could not read Two"},
        {"nothing", {}, "There are no saved user presets to export."},
    };
    // All cases share one target, so the old text has to survive each of them for the next to
    // start from the same state.
    for (const auto& c : cases)
    {
        EXPECT_EQ (writePresetBackup (c.presets, testIdentity (), target, true), c.expected) << c.what;
        EXPECT_EQ (target.loadFileAsString (), "previous backup") << c.what;
        EXPECT_EQ (filesBesideTarget (), 1) << c.what;
    }
}

TEST_F (ExportLibrary, SingleXmlIsTheFirstPresetWithoutItsLibraryMark)
{
    // The single file takes the first preset in scan order, so the name is compared with
    // presets[0] and not with a fixed text.
    const auto presets =
        write ({{"One", presetId (1), bankA, "Pads", "0", "Mine"}, {"Two", presetId (2), bankA, "Pads", "0", "Mine"}});
    const auto single = temp / "out/One.xml";
    ASSERT_EQ (writePresetBackup (presets, testIdentity (), single, false), "");
    auto xml = juce::parseXML (single);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("name"), presets[0].name);
    EXPECT_EQ (xml->getStringAttribute ("bank"), "Mine");
    EXPECT_FALSE (xml->hasAttribute ("factory"));
    EXPECT_FALSE ((temp / "out/bank.zip").exists ());
}
