/*
 * Runs preset import and export through real files in a temporary folder, without any dialog. An
 * import goes in two steps: reading the chosen file fills a PendingPresetImport, and applying a
 * button's choice then writes it to the user folder and reports which bank to select. An export
 * first writes to a temporary file owned by PresetExportFiles and is then copied to the chosen
 * place. Each step answers with a message, and one that is not shown means there is nothing to
 * tell the user. The tests scan the folders again after a step, so they check what is on disk.
 */
#include <gtest/gtest.h>

#include "presets/PresetBackup.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetLibraryTestSupport.h"
#include "presets/PresetTransfer.h"
#include "presets/RawZipTestSupport.h"

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
const juce::String bankA = "11111111-2222-4333-8444-555555555555";
// The bank of the installed factory preset, different from factoryBankId. The tests need both,
// because an import is refused for either one.
const juce::String factoryOwnBank = "fbfbfbfb-0000-4000-8000-0000000000fb";

// Pads the number to twelve digits for the last group, so 7 gives
// aaaaaaaa-0000-4000-8000-000000000007, a valid ID. The fixed aaaaaaaa start lets a test tell an
// original ID from a newly made one.
juce::String presetId (int n)
{
    return juce::String::formatted ("aaaaaaaa-0000-4000-8000-%012d", n);
}

PresetFileSpec spec (int n, const juce::String& bank = bankA, const juce::String& title = "Pads Bank")
{
    return {"Preset " + juce::String (n), presetId (n), bank, "Pads", "0", title};
}

// Sets up a user folder, a factory folder with one preset and a place for the chosen file.
struct Transfer : ::testing::Test
{
    // Has to be declared before the three paths, which are built from it in declaration order.
    TempFolder temp;
    juce::File user = temp / "data/Presets";
    juce::File factory = temp / "factory/Presets";
    juce::File chosen = temp / "chosen/bank.zip";

    void SetUp () override
    {
        user.createDirectory ();
        // replaceWithData does not create missing folders, so the folder of the chosen file must
        // exist before an archive is written.
        chosen.getParentDirectory ().createDirectory ();
        writePresetText (factory.getChildFile ("bells.xml"),
                         {"Glass Bells", "fafafafa-0000-4000-8000-00000000000f", factoryOwnBank, "Bells", "1"});
    }

    // Names the entries by category and preset name, for example "Pads/Preset 1.xml", not by ID.
    // Matching against the library therefore has to rely on the IDs inside the XML.
    void writeArchive (const std::vector<PresetFileSpec>& specs)
    {
        RawZip zip;
        for (const auto& s : specs)
            zip.add ((s.category + "/" + s.name + ".xml").toStdString (), presetText (s));
        chosen.replaceWithData (zip.build ().getData (), zip.build ().getSize ());
    }

    // Scans the disk at each call, so presets written earlier in a test are included. Factory
    // presets come first, then the user's.
    std::vector<PresetInfo> library () const
    {
        auto presets = scanPresetFolder (factory, true);
        for (auto& p : scanPresetFolder (user, false))
            presets.push_back (p);
        return presets;
    }

    // The callback accepts every string it is asked about, which leaves the bank and its identity
    // to decide the outcome. An unshown message normally means that pending is filled, but an
    // empty file also gives one.
    PresetTransferMessage read (const juce::File& file, PendingPresetImport& pending) const
    {
        return readChosenPresetFile (
            file, testIdentity (), [] (const juce::String&) { return true; }, {}, library (), pending);
    }

    // Joins label and result so that a test pins the pairing: a button whose number changed would
    // lead to a different import choice.
    juce::StringArray buttonTexts (bool bankExists) const
    {
        juce::StringArray texts;
        for (const auto& b : presetImportDialogButtons (bankExists))
            texts.add (b.text + "=" + juce::String (b.result));
        return texts;
    }
};
} // namespace

// With no preset of this bank in the library, there is nothing to update or copy, so a plain
// import is offered. Afterwards selected holds the imported bank's ID.
TEST_F (Transfer, UnknownBankIsOfferedForImportAndSelectedAfterwards)
{
    writeArchive ({spec (1), spec (2), spec (3)});
    PendingPresetImport pending;
    ASSERT_FALSE (read (chosen, pending).isShown ());
    EXPECT_FALSE (pending.bankExists);
    EXPECT_EQ (pending.message, "Pads Bank\n3 presets\n\nPads / Preset 1\nPads / Preset 2\nPads / Preset 3");
    EXPECT_EQ (buttonTexts (false), juce::StringArray ({"Import=1", "Cancel=0"}));

    juce::String selected;
    const auto result = applyPresetImportChoice (presetImportAsOffered, pending, user, factory, selected);
    EXPECT_EQ (result.title, "Imported");
    EXPECT_EQ (result.message, "3 user presets. Current sound unchanged.");
    EXPECT_EQ (selected, bankA);
    EXPECT_EQ (scanPresetFolder (user, false).size (), 3u);
}

TEST_F (Transfer, KnownBankCountsMatchesAndOffersUpdateOrCopy)
{
    // The files lie at bank ID, slash, preset ID, the same layout presetRelativePath gives, so an
    // update lands on them.
    for (int n = 1; n <= 3; ++n)
        writePresetText (user.getChildFile (bankA + "/" + presetId (n) + ".xml"), spec (n));
    writeArchive ({spec (1), spec (2), spec (3)});

    PendingPresetImport pending;
    ASSERT_FALSE (read (chosen, pending).isShown ());
    EXPECT_TRUE (pending.bankExists);
    EXPECT_EQ (pending.matchingPresets, 3);
    EXPECT_EQ (pending.warning, "Existing bank: 3 matching preset IDs. Update replaces those presets, including "
                                "local edits. Other presets remain.");
    EXPECT_FALSE (pending.message.contains ("Existing bank")) << "the list and the warning are apart";
    EXPECT_EQ (buttonTexts (true), juce::StringArray ({"Update bank=1", "Import separately=2", "Cancel=0"}));

    // Cancelling shows no message and selects no bank. It also leaves pending usable, as the next
    // choice works on the same object.
    juce::String selected;
    EXPECT_FALSE (applyPresetImportChoice (presetImportCancelled, pending, user, factory, selected).isShown ());
    EXPECT_TRUE (selected.isEmpty ());

    const auto result = applyPresetImportChoice (presetImportSeparately, pending, user, factory, selected);
    EXPECT_EQ (result.title, "Imported") << result.message;
    const auto presets = scanPresetFolder (user, false);
    // Three originals plus three copies. A wrongly reused preset ID or bank ID would replace files
    // and give fewer.
    ASSERT_EQ (presets.size (), 6u);
    juce::StringArray copyIds;
    for (const auto& p : presets)
        if (p.bankId != bankA)
        {
            // The copies share one new bank, the one reported for selection.
            EXPECT_EQ (p.bankId, selected);
            EXPECT_EQ (p.bank, "Pads Bank (Copy)");
            EXPECT_TRUE (isValidPresetUuid (p.presetId));
            EXPECT_FALSE (p.presetId.startsWith ("aaaaaaaa")) << "the copy keeps no old preset ID";
            copyIds.addIfNotAlreadyThere (p.presetId);
        }
    // Duplicates are not added to the list, so three entries mean three different new IDs.
    EXPECT_EQ (copyIds.size (), 3);

    // The copy's title keeps to the import rule, not the typed-title rule,
    // and the user can still save into that bank.
    juce::ValueTree state ("PARAMETERS");
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", "drive", nullptr).setProperty ("value", 1.0, nullptr);
    state.appendChild (param, nullptr);
    PresetInfo saved;
    // A ValueTree is a shared handle, and plain assignment would refer to the same data. The deep
    // copy gives each save a state of its own.
    auto copyState = state.createCopy ();
    EXPECT_EQ (saveUserPresetToLibrary (user, factory, copyState, testIdentity (), "Into Copy", "Pads", {},
                                        "Pads Bank (Copy)", selected, {}, true, saved),
               PresetSaveResult::presetSaved);
    // The same kind of title with a fresh bank ID counts as typed for a new bank, and its brackets
    // are refused. The save above passes because the bank already exists under that title.
    auto newBankState = state.createCopy ();
    EXPECT_EQ (saveUserPresetToLibrary (user, factory, newBankState, testIdentity (), "New Bank", "Pads", {},
                                        "Typed (Copy)", juce::Uuid ().toDashedString (), {}, true, saved),
               PresetSaveResult::saveFailed);
}

// The local file has the ID of preset 1 but another name and category. The match goes by ID, so
// one preset is counted, its edited name gives way to "Preset 1", and preset 2 is added. That
// makes two files, not three.
TEST_F (Transfer, UpdateBankReplacesTheMatchingPresets)
{
    writePresetText (user.getChildFile (bankA + "/" + presetId (1) + ".xml"),
                     {"Edited Locally", presetId (1), bankA, "Keys", "0", "Pads Bank"});
    writeArchive ({spec (1), spec (2)});
    PendingPresetImport pending;
    ASSERT_FALSE (read (chosen, pending).isShown ());
    EXPECT_EQ (pending.matchingPresets, 1);
    juce::String selected;
    EXPECT_EQ (applyPresetImportChoice (presetImportAsOffered, pending, user, factory, selected).title, "Imported");
    EXPECT_EQ (findUserPreset (user, presetId (1), bankA).name, "Preset 1");
    EXPECT_EQ (scanPresetFolder (user, false).size (), 2u);
}

TEST_F (Transfer, FactoryIdentitiesAndBadFilesEndInAToast)
{
    PendingPresetImport pending;
    // This bank is refused because bells.xml in the factory folder uses it. The pending list must
    // stay empty, or a later choice could still write the refused presets.
    writeArchive ({spec (1, factoryOwnBank)});
    const auto blocked = read (chosen, pending);
    EXPECT_EQ (blocked.title, "Import blocked");
    EXPECT_EQ (blocked.message, "Factory bank identities are protected.");
    EXPECT_TRUE (pending.presets.empty ());

    // The factory bank's own ID is refused before the dialog even when the
    // installed factory library does not use it.
    writeArchive ({spec (2, factoryBankId)});
    const auto ownId = read (chosen, pending);
    EXPECT_EQ (ownId.title, "Import blocked");
    EXPECT_EQ (ownId.message, "Factory bank identities are protected.");
    EXPECT_TRUE (pending.presets.empty ());

    const auto missing = read (temp / "chosen/none.zip", pending);
    EXPECT_EQ (missing.title, "Import failed");
    EXPECT_EQ (missing.message, "Could not read selected file.");

    chosen.replaceWithText ("this is a text file, not a bank archive at all");
    const auto broken = read (chosen, pending);
    EXPECT_EQ (broken.title, "Import failed");
    EXPECT_EQ (broken.message, "Invalid preset backup directory.");

    // No file chosen is not an error, so no message is shown.
    EXPECT_FALSE (read (juce::File (), pending).isShown ());
}

TEST_F (Transfer, SingleXmlIsOnePendingPreset)
{
    // The upper-case extension checks that a single preset is recognised whatever the case of its
    // ending.
    const auto single = writePresetText (temp / "chosen/one.XML", spec (7));
    PendingPresetImport pending;
    ASSERT_FALSE (read (single, pending).isShown ());
    ASSERT_EQ (pending.presets.size (), 1u);
    EXPECT_EQ (pending.message, "Pads Bank\n1 presets\n\nPads / Preset 7");
}

TEST_F (Transfer, LongBanksListEveryPreset)
{
    std::vector<PresetFileSpec> specs;
    for (int n = 1; n <= 100; ++n)
        specs.push_back (spec (n));
    writeArchive (specs);
    PendingPresetImport pending;
    ASSERT_FALSE (read (chosen, pending).isShown ());

    const auto lines = juce::StringArray::fromLines (pending.message);
    // Title, count and a blank line come before the presets, so 100 presets give 103 lines and the
    // list is not shortened. contains compares whole lines, so "Preset 10" cannot stand in for
    // "Preset 1".
    ASSERT_EQ (lines.size (), 3 + 100);
    for (int n = 1; n <= 100; ++n)
        EXPECT_TRUE (lines.contains ("Pads / Preset " + juce::String (n))) << n;
    EXPECT_TRUE (pending.warning.isEmpty ()) << "a new bank replaces nothing";
}

// Follows one PresetExportFiles through two refused exports, a bank and a single preset, then
// checks the copy and the clean-up.
TEST_F (Transfer, ExportWritesAProvenFileAndReplacesThePreviousOne)
{
    for (int n = 1; n <= 2; ++n)
        writePresetText (user.getChildFile (bankA + "/" + presetId (n) + ".xml"), spec (n, bankA, "My Bank"));
    const auto presets = library ();
    const auto never = [] (const PresetInfo&) { return false; };

    PresetExportFiles files;
    // A whole bank is asked for without a bank ID, so nothing is prepared and getFile () stays
    // empty.
    EXPECT_FALSE (exportUserPresetsToTemporary (presets, true, {}, never, testIdentity (), files).ready);
    EXPECT_EQ (files.getFile (), juce::File ());

    const auto factoryCurrent = [] (const PresetInfo& p) { return p.factory; };
    // For a single preset the callback picks the current one. Here that is a factory preset, which
    // is not exported even though user presets exist.
    const auto none = exportUserPresetsToTemporary (presets, false, {}, factoryCurrent, testIdentity (), files);
    EXPECT_FALSE (none.ready);
    EXPECT_EQ (none.failure.title, "Export failed");
    EXPECT_EQ (none.failure.message, "No saved user presets to export.");

    const auto bank = exportUserPresetsToTemporary (presets, true, bankA, never, testIdentity (), files);
    ASSERT_TRUE (bank.ready) << bank.failure.message;
    EXPECT_EQ (bank.fileName, "My Bank.zip");
    EXPECT_EQ (bank.extension, ".zip");
    const auto first = files.getFile ();
    EXPECT_TRUE (first.existsAsFile ());
    EXPECT_EQ (first.getFileName (), "My Bank.zip");

    const auto current = [] (const PresetInfo& p) { return p.presetId == presetId (2); };
    const auto one = exportUserPresetsToTemporary (presets, false, {}, current, testIdentity (), files);
    ASSERT_TRUE (one.ready);
    EXPECT_EQ (one.fileName, "Preset 2.xml");
    // Starting the next export removes the previous file together with its folder, so a path taken
    // from getFile () is good until then.
    EXPECT_FALSE (first.exists ());
    EXPECT_FALSE (first.getParentDirectory ().exists ());

    const auto destination = temp / "chosen/copy.xml";
    destination.replaceWithText ("older");
    const auto copied = copyExportToChosenFile (files.getFile (), destination);
    EXPECT_EQ (copied.title, "Exported");
    EXPECT_EQ (copied.message, "copy.xml");
    EXPECT_EQ (destination.loadFileAsString (), files.getFile ().loadFileAsString ());
    // A single entry in the folder shows that the copy left no helper file beside the destination.
    EXPECT_EQ (destination.getParentDirectory ().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A source that does not exist must leave the destination as it was, so the earlier copy is
    // compared again.
    const auto failed = copyExportToChosenFile (temp / "nothing.xml", destination);
    EXPECT_EQ (failed.title, "Export failed");
    EXPECT_EQ (failed.message, "Could not write the selected file.");
    EXPECT_EQ (destination.loadFileAsString (), files.getFile ().loadFileAsString ());

    const auto folder = files.getFile ().getParentDirectory ();
    auto scoped = std::make_unique<PresetExportFiles> ();
    ASSERT_TRUE (scoped->startExport ("x.zip").wasOk ());
    scoped->getFile ().replaceWithText ("x");
    const auto scopedFolder = scoped->getFile ().getParentDirectory ();
    ASSERT_TRUE (scopedFolder.isDirectory ());
    // Two owners get separate folders, so one export cannot remove the other's file.
    EXPECT_NE (scopedFolder, folder);
    EXPECT_FALSE (copyExportToChosenFile (scoped->getFile (), juce::File ()).isShown ());
    scoped.reset ();
    EXPECT_FALSE (scopedFolder.exists ()) << "gone with its owner";
}
