/*
 * Feeds the backup reader malformed, oversized or misleading input and pins the exact message for
 * each refusal, next to borderline input that must still be read. Archives are built with RawZip,
 * whose fields can be set to untrue values, or changed afterwards byte by byte. Small helpers run
 * them through the reader and return its error text, where empty means success. Single XML
 * documents take the same reader in its other mode, and one test calls the document reader
 * directly to follow its byte budget. The last test reads archives stored on disk.
 */
#include <gtest/gtest.h>

#include "presets/PresetBackup.h"
#include "presets/PresetLibraryTestSupport.h"
#include "presets/RawZipTestSupport.h"

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
const juce::String bankA = "11111111-2222-4333-8444-555555555555";
const juce::String bankB = "99999999-8888-4777-8666-555555555555";

juce::String presetId (int n)
{
    return juce::String::formatted ("aaaaaaaa-0000-4000-8000-%012d", n);
}

// Bank and title can be set apart from each other, which lets a test give two presets one bank ID
// with different titles.
juce::String preset (int n, const juce::String& bank = bankA, const juce::String& title = "Pads Bank")
{
    return presetText ({"Preset " + juce::String (n), presetId (n), bank, "Pads", "0", title});
}

// The error text is the result, and presets arrive in out. The stream refers to the bytes without
// copying them, so they must stay alive during the read.
juce::String readArchiveBytes (const juce::MemoryBlock& bytes, std::vector<ImportedPreset>& out,
                               const PresetChoiceCheck& choices = {})
{
    juce::MemoryInputStream in (bytes, false);
    return readPresetBackup (
        in, true, "PARAMETERS", testIdentity (), [] (const juce::String&) { return true; }, out, choices);
}

juce::String readArchive (const RawZip& zip)
{
    std::vector<ImportedPreset> out;
    return readArchiveBytes (zip.build (), out);
}

// Passes false where the archive helper passes true, so the text is read as one XML document. The
// recogniser and the choice check come from the caller, because the order of those checks is under
// test.
juce::String readSingle (const juce::String& text, const PresetParameterRecognition& recognises,
                         const PresetChoiceCheck& choices = {})
{
    std::vector<ImportedPreset> out;
    juce::MemoryInputStream in (text.toRawUTF8 (), text.getNumBytesAsUTF8 (), false);
    return readPresetBackup (in, false, "PARAMETERS", testIdentity (), recognises, out, choices);
}

RawZip twoPresets ()
{
    RawZip zip;
    zip.add ("Pads/Preset 1.xml", preset (1));
    zip.add ("Pads/Preset 2.xml", preset (2), false);
    return zip;
}

// Writes the low byte first, as ZIP expects: 0x0102 becomes 02 01 00 00. The four bytes must
// already exist in the block.
void putLittleEndian32 (juce::MemoryBlock& bytes, size_t offset, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + (size_t)i] = (char)((value >> (8 * i)) & 0xff);
}

// The messages are compared in full, so a change of wording in the reader has to be repeated here.
const char* const sizeLimit = "Preset backup exceeds the file size limit or is invalid.";
const char* const badDirectory = "Invalid preset backup directory.";
const char* const badRecord = "Unsupported or oversized preset backup directory.";
const char* const unsafePath = "Unsafe path in preset backup.";
const char* const onlyXml = "A preset backup may contain only preset XML files.";
const char* const importLimit = "Preset data exceeds the import size limit.";
} // namespace

TEST (BankArchiveReader, ReadsEveryPresetInArchiveOrderAndLeavesNoLibraryMarks)
{
    // The documents come back in the order they were added, so position 1 must carry the second
    // preset's ID.
    std::vector<ImportedPreset> out;
    ASSERT_EQ (readArchiveBytes (twoPresets ().build (), out), "");
    ASSERT_EQ (out.size (), 2u);
    EXPECT_EQ (out[0].name, "Preset 1");
    EXPECT_EQ (out[1].name, "Preset 2");
    EXPECT_EQ (out[0].category, "Pads");
    EXPECT_EQ (out[1].xml->getStringAttribute ("presetId"), presetId (2));
    EXPECT_EQ (out[1].xml->getStringAttribute ("bank"), "Pads Bank");
    EXPECT_FALSE (out[0].xml->hasAttribute ("factory"));
}

TEST (BankArchiveReader, ArchiveSizeOutsideTheLimitsIsRefusedBeforeAnythingElse)
{
    const auto readZeros = [] (size_t size)
    {
        // A block of zeros holds no end record, so once its size is accepted the only possible
        // outcome is the directory error. That tells the two checks apart.
        juce::MemoryBlock bytes (size, true);
        std::vector<ImportedPreset> out;
        return readArchiveBytes (bytes, out);
    };
    // An end record alone takes 22 bytes, so 21 can never be an archive. The upper limit,
    // 0x4000000, is 64 MiB, and the next line goes one byte over it.
    EXPECT_EQ (readZeros (21), sizeLimit);
    EXPECT_EQ (readZeros (0x4000001), sizeLimit);
    // At the limits themselves the size passes and the directory search runs.
    EXPECT_EQ (readZeros (22), badDirectory);
    EXPECT_EQ (readZeros (0x4000000), badDirectory);
}

TEST (BankArchiveReader, EndRecordMustEndTheFileExactlyWithItsComment)
{
    auto withComment = twoPresets ();
    withComment.comment = juce::MemoryBlock ("made by hand", 12);
    EXPECT_EQ (readArchive (withComment), "");

    auto longestComment = twoPresets ();
    // 65,535 is the most a 16-bit length can state. The end record then lies 65,557 bytes before
    // the end of the file, so the search must reach back that far.
    longestComment.comment.setSize (65535, true);
    EXPECT_EQ (readArchive (longestComment), "");

    auto oneByteMore = withComment;
    // The comment length still says 12, so the record and its comment now stop one byte short of
    // the end of the file.
    oneByteMore.trailing = juce::MemoryBlock ("x", 1);
    EXPECT_EQ (readArchive (oneByteMore), badDirectory);

    auto commentTooShortForField = withComment;
    // The field claims 13 bytes where the comment has 12, so the record would run past the end of
    // the file.
    commentTooShortForField.commentLengthField = 13;
    EXPECT_EQ (readArchive (commentTooShortForField), badDirectory);
}

TEST (BankArchiveReader, EndRecordFieldsMustDescribeOneSmallDirectory)
{
    struct Case
    {
        const char* what;
        int totalEntries, diskEntries, disk, directoryDisk;
    };
    // The archive has two entries. Zero and 2,049 lie outside the accepted count, and the
    // remaining rows describe an archive split over several disks, which the reader does not take.
    for (const auto& c :
         {Case{"no entries", 0, 0, 0, 0}, Case{"2049 entries", 2049, 2049, 0, 0}, Case{"on another disk", -1, -1, 1, 0},
          Case{"directory on another disk", -1, -1, 0, 1}, Case{"disk count differs", -1, 1, 0, 0}})
    {
        auto zip = twoPresets ();
        zip.totalEntriesField = c.totalEntries;
        zip.diskEntriesField = c.diskEntries;
        zip.diskNumber = c.disk;
        zip.directoryDisk = c.directoryDisk;
        EXPECT_EQ (readArchive (zip), badRecord) << c.what;
    }

    // Directory offset and size that do not meet the end record.
    auto bytes = twoPresets ().build ();
    const auto record = bytes.getSize () - 22;
    // Any false offset will do here: the directory's start plus its size then no longer lands on
    // the end record.
    putLittleEndian32 (bytes, record + 16, (juce::uint32)bytes[record + 16] + 1);
    std::vector<ImportedPreset> out;
    EXPECT_EQ (readArchiveBytes (bytes, out), badRecord);
}

TEST (BankArchiveReader, DirectoryShorterThanItsEndRecordClaimsIsRefused)
{
    RawZip zip;
    zip.add ("Pads/Preset 1.xml", preset (1));
    // The directory holds one record while both counts say two, so the reader finds no second
    // record where it should follow.
    zip.totalEntriesField = 2;
    zip.diskEntriesField = 2;
    EXPECT_EQ (readArchive (zip), "Empty, invalid or oversized preset backup.");
}

TEST (BankArchiveReader, DirectoryRecordsMustBeWhatTheyClaim)
{
    // Names that are not text: a cut-off two-byte sequence, a stray
    // continuation byte, a zero byte that would hide the rest of the name.
    for (const std::string name :
         {std::string ("Pads/\xc3"), std::string ("\x80.xml"), std::string ("ok.xml\0/../x", 12)})
    {
        auto zip = twoPresets ();
        zip.add (name, preset (3));
        EXPECT_EQ (readArchive (zip), "Empty, invalid or oversized preset backup.") << name;
    }

    // A directory record without its signature.
    auto bytes = twoPresets ().build ();
    const auto record = bytes.getSize () - 22;
    // Two bytes of the offset are enough, because an archive of two small presets stays far below
    // 64 KiB. Going through uint8 keeps high bytes from becoming negative.
    const auto directory = (size_t)(juce::uint8)bytes[record + 16] | ((size_t)(juce::uint8)bytes[record + 17] << 8);
    // Clearing the first byte of the signature is enough to stop the record from being recognised.
    bytes[directory] = 0;
    std::vector<ImportedPreset> out;
    EXPECT_EQ (readArchiveBytes (bytes, out), "Empty, invalid or oversized preset backup.");
}

TEST (BankArchiveReader, EntryNamesThatCouldLeaveTheirFolderRefuseTheWholeArchive)
{
    // The names cover parent and current folder steps, an absolute path, a backslash and a drive
    // letter. Even a/../b.xml is refused, though it would end up inside the folder: the step
    // itself counts, not where it leads.
    for (const char* name : {"../x.xml", "a/./b.xml", "/abs.xml", "dir\\x.xml", "C:x.xml", "bank/../../x.xml",
                             "./x.xml", "bank/..", "a/../b.xml"})
    {
        auto zip = twoPresets ();
        zip.add (name, preset (3));
        std::vector<ImportedPreset> out;
        EXPECT_EQ (readArchiveBytes (zip.build (), out), unsafePath) << name;
        // The two good presets come first in the archive, and they must not be handed out either.
        EXPECT_TRUE (out.empty ());
    }

    auto link = twoPresets ();
    link.add ("Pads/link.xml", "../../../etc/passwd", false);
    // The upper 16 bits hold the Unix mode, and 0xA1FF marks a symbolic link. The entry's name is
    // ordinary, so the refusal has to come from this field.
    link.entries.back ().externalAttributes = 0xA1FF0000u;
    EXPECT_EQ (readArchive (link), unsafePath);
}

TEST (BankArchiveReader, NamesThatOnlyLookOddAreAccepted)
{
    RawZip zip;
    // Two dots matter only when they form a whole path step. Inside a file name they are ordinary
    // characters, and the extension is accepted in either case.
    zip.add ("a..b.xml", preset (1));
    zip.add ("Pads/.hidden..xml", preset (2));
    zip.add ("UPPER.XML", preset (3));
    EXPECT_EQ (readArchive (zip), "");
}

TEST (BankArchiveReader, OnlyPresetXmlEntriesOfAllowedSize)
{
    auto text = twoPresets ();
    text.add ("readme.txt", "hello");
    EXPECT_EQ (readArchive (text), onlyXml);

    auto large = twoPresets ();
    large.add ("Pads/large.xml", preset (3));
    // The document itself is small. The declared size, one byte over 2 MiB, is enough for the
    // refusal.
    large.entries.back ().declaredSize = 0x200001;
    EXPECT_EQ (readArchive (large), onlyXml);

    // A document of exactly the limit is still read.
    const auto third = preset (3);
    // The 8 bytes taken off are the comment's own marks, four before the padding and four after
    // it. With the preset's length also taken off, the whole document comes to exactly 0x200000
    // bytes, which the assertion below confirms.
    const auto padding = "<!--" + juce::String::repeatedString ("p", 0x200000 - 8 - (int)third.getNumBytesAsUTF8 ()) + "-->\n";
    auto atLimit = twoPresets ();
    atLimit.add ("Pads/third.xml", third.replace ("<PARAMETERS", padding + "<PARAMETERS"));
    ASSERT_EQ (atLimit.entries.back ().data.getSize (), 0x200000u);
    EXPECT_EQ (readArchive (atLimit), "");
}

TEST (BankArchiveReader, FolderEntriesAreSkipped)
{
    RawZip zip;
    // A name ending in a slash with no data is a folder. It must not run into the rule that only
    // XML entries are allowed.
    zip.add ("bank/", "");
    zip.add ("bank/one.xml", preset (1));
    zip.add ("bank/two.xml", preset (2));
    std::vector<ImportedPreset> out;
    ASSERT_EQ (readArchiveBytes (zip.build (), out), "");
    EXPECT_EQ (out.size (), 2u);

    RawZip foldersOnly;
    foldersOnly.add ("bank/", "");
    foldersOnly.add ("bank/inner/", "");
    // Folder entries pass the directory checks, so the archive fails only because nothing is left
    // to import.
    EXPECT_EQ (readArchive (foldersOnly), "No presets in backup.");
}

TEST (BankArchiveReader, EntryThatInflatesBeyondItsDeclaredSizeIsRefused)
{
    // Declared as a small file; inflates to three times the per-document limit.
    auto bomb = preset (1).replace ("<PARAMETERS",
                                    "<!--" + juce::String::repeatedString ("a", 3 * 0x200000) + "-->\n<PARAMETERS");
    RawZip zip;
    zip.add ("Pads/bomb.xml", bomb);
    zip.entries.back ().declaredSize = 400;
    ASSERT_LT (zip.build ().getSize (), 100000u);
    // The headers admit to 400 bytes, so a check of declared sizes lets this through. The limit
    // has to act on what really comes out.
    EXPECT_EQ (readArchive (zip), importLimit);
}

TEST (BankArchiveReader, DocumentsOverTheCombinedLimitAreRefused)
{
    // 33 documents just under the per-document limit add up to more than 64 MiB.
    const auto padding = "<!--" + juce::String::repeatedString ("p", 0x200000 - 1200) + "-->\n";
    RawZip zip;
    for (int n = 1; n <= 33; ++n)
        zip.add ("Pads/" + std::to_string (n) + ".xml", preset (n).replace ("<PARAMETERS", padding + "<PARAMETERS"));
    for (const auto& entry : zip.entries)
        ASSERT_LE (entry.data.getSize (), 0x200000u);
    EXPECT_EQ (readArchive (zip), importLimit);
}

TEST (BankArchiveReader, OneBankWithUniquePresetIds)
{
    RawZip duplicate;
    duplicate.add ("Pads/one.xml", preset (1));
    // The name and folder differ on purpose: it is the ID inside the document that must be unique,
    // not the entry's path.
    duplicate.add ("Keys/other name.xml", preset (1));
    EXPECT_EQ (readArchive (duplicate), "The bank contains duplicate preset IDs.");

    RawZip twoBanks;
    twoBanks.add ("a.xml", preset (1, bankA));
    twoBanks.add ("b.xml", preset (2, bankB));
    EXPECT_EQ (readArchive (twoBanks), "A bank ZIP must contain exactly one bank with consistent metadata.");

    // Here the bank ID agrees and only the title differs, which is refused just like two separate
    // banks.
    RawZip twoTitles;
    twoTitles.add ("a.xml", preset (1, bankA, "One"));
    twoTitles.add ("b.xml", preset (2, bankA, "Other"));
    EXPECT_EQ (readArchive (twoTitles), "A bank ZIP must contain exactly one bank with consistent metadata.");
}

TEST (BankArchiveReader, RefusedArchiveLeavesTheOutputAsItWas)
{
    std::vector<ImportedPreset> out;
    // An entry placed beforehand shows that a refusal neither clears the caller's list nor adds
    // the two good presets read before the text file.
    out.push_back ({"kept", "Pads", std::make_unique<juce::XmlElement> ("PARAMETERS")});
    auto zip = twoPresets ();
    zip.add ("readme.txt", "x");
    EXPECT_EQ (readArchiveBytes (zip.build (), out), onlyXml);
    ASSERT_EQ (out.size (), 1u);
    EXPECT_EQ (out[0].name, "kept");
}

TEST (PresetImportReader, SingleDocumentChecksInOrder)
{
    const auto all = [] (const juce::String&) { return true; };
    const auto none = [] (const juce::String&) { return false; };
    const auto base = preset (1);
    // The choice check sees the parsed document, and its own failure text is expected back as the
    // reader's error.
    const auto refuseChoices = [] (const juce::XmlElement&) { return juce::Result::fail ("Unsupported choice."); };

    struct Case
    {
        const char* what;
        juce::String text;
        PresetParameterRecognition recognises;
        PresetChoiceCheck choices;
        juce::String expected;
    };
    // Nearly all rows start from the valid preset and spoil one thing, and the last row shows that
    // this preset is accepted as it is. The character reference &#9; becomes a tab only after
    // parsing, so the name has to be checked in the parsed document.
    const Case cases[] = {
        {"empty", "", all, {}, "The preset file is empty."},
        {"one byte over",
         base.replace ("<PARAMETERS", "<!--" + juce::String::repeatedString ("x", 0x200001) + "-->"),
         all,
         {},
         importLimit},
        {"other root", base.replace ("PARAMETERS", "OTHER"), all, {}, "Invalid, oversized or unsupported preset XML."},
        {"not XML", "hello", all, {}, "Invalid, oversized or unsupported preset XML."},
        {"bad preset ID", base.replace (presetId (1), "not-a-uuid"), all, {}, "Invalid bank or preset ID."},
        {"other instrument",
         base.replace ("com.kelvoaudio.fm", "com.other.synth"),
         all,
         {},
         "This preset belongs to a different instrument."},
        {"refused choice", base, all, refuseChoices, "Unsupported choice."},
        {"control character in name",
         base.replace ("Preset 1", "Pre&#9;set"),
         all,
         {},
         "Invalid preset name, category or bank."},
        {"category with slash",
         base.replace ("\"Pads\"", "\"Pa/ds\""),
         all,
         {},
         "Invalid preset name, category or bank."},
        {"blank name", base.replace ("Preset 1", "  "), all, {}, "Invalid preset name, category or bank."},
        {"value not a number",
         base.replace ("value=\"10\"", "value=\"ten\""),
         all,
         {},
         "Invalid, oversized or unsupported preset XML."},
        {"nothing recognised", base, none, {}, "The preset contains no recognized parameters."},
        {"accepted", base, all, {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (readSingle (c.text, c.recognises, c.choices), c.expected) << c.what;
}

TEST (PresetImportReader, MissingCategoryAndBankTitleGetTheirDefaults)
{
    // A missing attribute is treated differently from a bad one: it gets a default, where a blank
    // name or a slash in the category is refused.
    auto text = preset (1).replace (" category=\"Pads\"", "").replace (" bank=\"Pads Bank\"", "");
    // A replacement that found nothing would leave the text whole and the defaults untested.
    ASSERT_FALSE (text.contains ("category="));
    std::vector<ImportedPreset> out;
    juce::MemoryInputStream in (text.toRawUTF8 (), text.getNumBytesAsUTF8 (), false);
    ASSERT_EQ (readPresetBackup (
                   in, false, "PARAMETERS", testIdentity (), [] (const juce::String&) { return true; }, out),
               "");
    ASSERT_EQ (out.size (), 1u);
    EXPECT_EQ (out[0].category, "Uncategorized");
    EXPECT_EQ (out[0].xml->getStringAttribute ("bank"), "User");
}

TEST (PresetImportReader, ContextBudgetCountsEveryDocument)
{
    // The context lives across calls, gathering the presets and the bytes used, so one budget
    // covers a whole import.
    PresetImportContext context;
    context.expectedRootName = "PARAMETERS";
    context.identity = testIdentity ();
    context.recognises = [] (const juce::String&) { return true; };
    const auto text = preset (1);
    const auto size = (juce::int64)text.getNumBytesAsUTF8 ();
    // The three texts are equally long, as they differ only in single digits. The first two use up
    // the budget exactly and must pass, while the third goes over it.
    context.byteLimit = 2 * size;

    juce::MemoryInputStream first (text.toRawUTF8 (), (size_t)size, false);
    EXPECT_EQ (readImportedPresetXml (context, first), "");
    const auto second = preset (2);
    juce::MemoryInputStream secondStream (second.toRawUTF8 (), second.getNumBytesAsUTF8 (), false);
    EXPECT_EQ (readImportedPresetXml (context, secondStream), "");
    const auto third = preset (3);
    juce::MemoryInputStream thirdStream (third.toRawUTF8 (), third.getNumBytesAsUTF8 (), false);
    EXPECT_EQ (readImportedPresetXml (context, thirdStream), importLimit);
    // The refused third document leaves the two already gathered in the context.
    EXPECT_EQ (context.presets.size (), 2u);
}

TEST (BankArchiveReader, ArchivesOfAnotherZipWriterRead)
{
    // Written by Python's zipfile: deflated and stored entries, a folder
    // entry, a comment, a symbolic link, a name that climbs out, a legacy file.
    struct Case
    {
        const char* file;
        const char* expected;
        size_t presets;
    };
    for (const auto& c :
         {Case{"bank.zip", "", 2}, Case{"stored-with-folder.zip", "", 2}, Case{"comment.zip", "", 1},
          Case{"legacy-crlf.zip", "", 1}, Case{"symlink.zip", unsafePath, 0}, Case{"unsafe-name.zip", unsafePath, 0}})
    {
        // The path starts from the source folder fixed at build time, so the test needs the source
        // tree present when it runs.
        const auto file =
            juce::File (KELVO_SOURCE_DIR).getChildFile ("Tests/fuzz/archive-corpus").getChildFile (c.file);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes)) << c.file;
        std::vector<ImportedPreset> out;
        EXPECT_EQ (readArchiveBytes (bytes, out), c.expected) << c.file;
        // For the refused archives the expected count is zero, so no preset may slip out along
        // with the error.
        EXPECT_EQ (out.size (), c.presets) << c.file;
    }
}
