/*
 * Checks that a bank archive with damaged data or untrue headers is refused whole. A fixture
 * exports a real bank of three presets, and small helpers find its entries from the ZIP records
 * and inflate them with zlib directly, which gives a second opinion on the reader under test. Two
 * tests flip single bits in the compressed data, one feeding the backup reader and one the import
 * of a chosen file. The others use hand-built archives for header mismatches, limits that must act
 * before inflation, progress and cancelling, and end with known CRC-32 values.
 */
#include <gtest/gtest.h>

#include "presets/PresetBackup.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetLibraryTestSupport.h"
#include "presets/PresetTransfer.h"
#include "presets/RawZipTestSupport.h"

#include <zlib.h>

#include <atomic>

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
const juce::String bankA = "11111111-2222-4333-8444-555555555555";

// The number is padded to the twelve digits of a UUID's last group, so presetId (1) ends in
// 000000000001 and every ID has the same length.
juce::String presetId (int n)
{
    return juce::String::formatted ("aaaaaaaa-0000-4000-8000-%012d", n);
}

// ZIP stores numbers low byte first. Joining single bytes works at odd offsets and on any machine,
// and going through uint8 keeps bytes above 0x7f from turning negative. The bytes 50 4b 05 06 give
// 0x06054b50. The caller must keep offset + 4 within the block.
juce::uint32 read32 (const juce::MemoryBlock& bytes, size_t offset)
{
    const auto* p = static_cast<const juce::uint8*> (bytes.getData ()) + offset;
    return (juce::uint32)p[0] | ((juce::uint32)p[1] << 8) | ((juce::uint32)p[2] << 16) | ((juce::uint32)p[3] << 24);
}

juce::uint32 read16 (const juce::MemoryBlock& bytes, size_t offset)
{
    const auto* p = static_cast<const juce::uint8*> (bytes.getData ()) + offset;
    return (juce::uint32)p[0] | ((juce::uint32)p[1] << 8);
}

// Where an entry's compressed bytes lie, found through the archive's own
// end record, directory and local header.
struct EntryLocation
{
    std::string name;
    // Offsets count from the start of the archive, so a test can change a byte of the entry
    // directly in the whole file.
    size_t dataStart = 0, compressedSize = 0, uncompressedSize = 0, localHeader = 0;
};

std::vector<EntryLocation> locateEntries (const juce::MemoryBlock& zip)
{
    const auto end = zip.getSize () - 22; // the exporter writes no comment
    EXPECT_EQ (read32 (zip, end), 0x06054b50u);
    // The end record holds the number of entries at offset 10 and the start of the directory at
    // offset 16.
    const auto count = read16 (zip, end + 10);
    auto position = (size_t)read32 (zip, end + 16);
    std::vector<EntryLocation> found;
    for (juce::uint32 i = 0; i < count; ++i)
    {
        EntryLocation entry;
        // A directory record has 46 fixed bytes followed by the name, the extra field and the
        // comment, whose lengths stand at 28, 30 and 32.
        const auto nameLength = read16 (zip, position + 28);
        entry.name.assign (static_cast<const char*> (zip.getData ()) + position + 46, nameLength);
        entry.compressedSize = read32 (zip, position + 20);
        entry.uncompressedSize = read32 (zip, position + 24);
        entry.localHeader = read32 (zip, position + 42);
        // The local header is 30 bytes plus a name and an extra field of its own. Their lengths
        // are read from there, because the local extra field may differ in length from the one in
        // the directory.
        entry.dataStart = entry.localHeader + 30 + read16 (zip, entry.localHeader + 26) + read16 (zip, entry.localHeader + 28);
        found.push_back (entry);
        // All three variable parts must be stepped over, or the next round would read its record
        // from the wrong place.
        position += 46 + nameLength + read16 (zip, position + 30) + read16 (zip, position + 32);
    }
    return found;
}

// zlib's own raw inflate, apart from the reader under test: true when the
// stream ends properly; out holds what it produced either way.
bool inflateRaw (const char* data, size_t size, juce::MemoryBlock& out)
{
    z_stream stream{};
    // Negative window bits tell zlib to expect bare deflate data, with neither header nor
    // checksum. That is how ZIP stores it, and why damage can pass unnoticed here.
    if (inflateInit2 (&stream, -15) != Z_OK)
        return false;
    out.setSize (0);
    std::vector<unsigned char> buffer (65536);
    stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (data));
    stream.avail_in = (uInt)size;
    int status = Z_OK;
    // Anything but Z_OK ends the loop: the proper end, a data error, or no further progress once
    // the input is used up. A cut-off stream therefore cannot loop forever.
    while (status == Z_OK)
    {
        stream.next_out = buffer.data ();
        stream.avail_out = (uInt)buffer.size ();
        status = inflate (&stream, Z_NO_FLUSH);
        // Output is kept before the status is looked at, so a stream that fails midway still
        // leaves what it produced up to then.
        out.append (buffer.data (), buffer.size () - stream.avail_out);
    }
    inflateEnd (&stream);
    return status == Z_STREAM_END;
}

juce::uint32 zlibCrc (const juce::MemoryBlock& bytes)
{
    return (juce::uint32)::crc32 (0, static_cast<const Bytef*> (bytes.getData ()), (uInt)bytes.getSize ());
}

// Reads an archive held in memory and returns the error text, empty on success. The stream refers
// to the bytes without copying them. Every parameter name is recognised here, so a refusal has to
// come from the archive or its documents.
juce::String readBytes (const juce::MemoryBlock& bytes, std::vector<ImportedPreset>& out,
                        const PresetBackupReadControl& control = {})
{
    juce::MemoryInputStream in (bytes, false);
    return readPresetBackup (
        in, true, "PARAMETERS", testIdentity (), [] (const juce::String&) { return true; }, out, {}, control);
}

// A real bank of three presets as the exporter writes it.
struct ExportedBank : ::testing::Test
{
    TempFolder temp;
    juce::MemoryBlock zip;

    void SetUp () override
    {
        // A fatal failure in here makes gtest skip the test body, so the tests can rely on a
        // filled archive.
        const auto user = temp / "Presets";
        for (int n = 1; n <= 3; ++n)
            writePresetText (user.getChildFile (bankA + "/" + presetId (n) + ".xml"),
                             {"Preset " + juce::String (n), presetId (n), bankA, "Pads", "0", "My Bank"});
        const auto target = temp / "bank.zip";
        ASSERT_EQ (writePresetBackup (scanPresetFolder (user, false), testIdentity (), target, true), "");
        ASSERT_TRUE (target.loadFileAsData (zip));
    }
};

RawZip presetsOf (int count, int paddingBytes)
{
    // The padding is an XML comment placed before the root element. It makes the document longer
    // by paddingBytes + 8 without changing the preset.
    const auto padding = "<!--" + juce::String::repeatedString ("p", paddingBytes) + "-->\n";
    RawZip raw;
    for (int n = 1; n <= count; ++n)
        raw.add ("Pads/" + std::to_string (n) + ".xml",
                 presetText ({"Preset " + juce::String (n), presetId (n), bankA, "Pads", "0", "My Bank"})
                     .replace ("<PARAMETERS", padding + "<PARAMETERS"));
    return raw;
}
} // namespace

TEST_F (ExportedBank, NoSingleBitFlipInCompressedDataImportsChangedPresets)
{
    // The undamaged archive has to read well first, otherwise the refusals below would prove
    // nothing about the flips.
    std::vector<ImportedPreset> untouched;
    ASSERT_EQ (readBytes (zip, untouched), "");
    ASSERT_EQ (untouched.size (), 3u);

    const auto entries = locateEntries (zip);
    ASSERT_EQ (entries.size (), 3u);
    // The middle entry has a good one before it, so a refusal must also hold back a preset that
    // was fine.
    const auto& entry = entries[1];
    juce::MemoryBlock original;
    ASSERT_TRUE (inflateRaw (static_cast<const char*> (zip.getData ()) + entry.dataStart, entry.compressedSize, original));

    // The dangerous flips are those zlib inflates without complaint to a
    // document of the right length that is not the one stored; only the
    // CRC-32 tells them. Every flip must be refused unless it changes nothing
    // the entry inflates to.
    int dangerous = 0;
    for (size_t bit = 0; bit < entry.compressedSize * 8; ++bit)
    {
        auto damaged = zip;
        // bit / 8 chooses the byte and bit % 8 the place in it: bit 19 is byte 2 with mask 8. Each
        // round starts from a new copy, so exactly one bit differs.
        damaged[entry.dataStart + bit / 8] ^= (char)(1 << (bit % 8));

        juce::MemoryBlock inflated;
        const bool inflates = inflateRaw (static_cast<const char*> (damaged.getData ()) + entry.dataStart,
                                          entry.compressedSize, inflated);
        // A flip of the last block's flag leaves the stream unfinished but
        // its output whole; a reader may take that as it is.
        const bool unchanged = inflated == original;
        const bool fooledByInflate = inflates && inflated.getSize () == original.getSize () && !unchanged;
        if (fooledByInflate)
        {
            ASSERT_NE (zlibCrc (inflated), zlibCrc (original));
            ++dangerous;
        }

        std::vector<ImportedPreset> out;
        const auto error = readBytes (damaged, out);
        if (unchanged)
            continue;
        // Other damage may be noticed by the inflater or by the length, so only the presence of an
        // error is required. The exact checksum message is asked for just where inflating alone
        // would be fooled.
        ASSERT_NE (error, "") << "bit " << bit;
        EXPECT_TRUE (out.empty ());
        if (fooledByInflate)
            EXPECT_EQ (error, "The preset backup is damaged: \"" + juce::String (entry.name) +
                                  "\" does not match its checksum. Nothing was imported.")
                << "bit " << bit;
    }
    // Without at least one such flip the loop would pass while never putting the checksum to the
    // test.
    EXPECT_GT (dangerous, 0) << "no flip of this archive reached the checksum";
}

TEST_F (ExportedBank, ImportOfADamagedBankAsksNothingAndChangesNoLibrary)
{
    const auto entries = locateEntries (zip);
    const auto& entry = entries[0];
    juce::MemoryBlock original;
    ASSERT_TRUE (inflateRaw (static_cast<const char*> (zip.getData ()) + entry.dataStart, entry.compressedSize, original));

    // The first flip that inflates to a wrong document of the right length.
    juce::MemoryBlock damaged;
    // The search stops as soon as a candidate has been stored. The check after the loop fails if
    // no bit of the entry gave one.
    for (size_t bit = 0; bit < entry.compressedSize * 8 && damaged.isEmpty (); ++bit)
    {
        auto candidate = zip;
        candidate[entry.dataStart + bit / 8] ^= (char)(1 << (bit % 8));
        juce::MemoryBlock inflated;
        if (inflateRaw (static_cast<const char*> (candidate.getData ()) + entry.dataStart, entry.compressedSize,
                        inflated) &&
            inflated.getSize () == original.getSize () && inflated != original)
            damaged = candidate;
    }
    ASSERT_FALSE (damaged.isEmpty ());

    // The library already holds a preset under an ID that also occurs in the archive, so an import
    // that went ahead would meet it.
    const auto library = temp / "Library";
    writePresetText (library.getChildFile (bankA + "/" + presetId (1) + ".xml"),
                     {"Mine", presetId (1), bankA, "Pads", "0", "My Bank"});
    const auto before = library.getChildFile (bankA + "/" + presetId (1) + ".xml").loadFileAsString ();
    const auto chosen = temp / "damaged.zip";
    ASSERT_TRUE (chosen.replaceWithData (damaged.getData (), damaged.getSize ()));

    PendingPresetImport pending;
    const auto message =
        readChosenPresetFile (chosen, testIdentity (), [] (const juce::String&) { return true; }, {},
                              scanPresetFolder (library, false), pending);
    EXPECT_EQ (message.title, "Import failed");
    EXPECT_TRUE (message.message.contains (juce::String (entry.name))) << message.message;
    EXPECT_TRUE (pending.presets.empty ());
    EXPECT_EQ (library.getChildFile (bankA + "/" + presetId (1) + ".xml").loadFileAsString (), before);
    // The two items are the bank's folder and its one preset file.
    EXPECT_EQ (library.findChildFiles (juce::File::findFilesAndDirectories, true).size (), 2);
}

TEST (BankArchiveHeaders, LocalHeaderThatDisagreesWithTheDirectoryRefusesTheArchive)
{
    auto raw = presetsOf (2, 10);
    const auto good = raw.build ();
    std::vector<ImportedPreset> out;
    ASSERT_EQ (readBytes (good, out), "");

    // Offsets in a local header: CRC-32 at 14, compressed size at 18, size at 22.
    for (size_t field : {14u, 18u, 22u})
    {
        auto damaged = good;
        // Index 1 is the second entry, which is why the expected message names Pads/2.xml.
        const auto local = locateEntries (good)[1].localHeader;
        // Only the local copy of the field changes, by its lowest bit, while the directory keeps
        // the true value.
        damaged[local + field] ^= 0x01;
        // The output still holds the presets of an earlier successful read, so it must be emptied
        // for the check below to mean something.
        out.clear ();
        EXPECT_EQ (readBytes (damaged, out),
                   "The preset backup is damaged: \"Pads/2.xml\" has headers that disagree. Nothing was imported.")
            << "field " << field;
        EXPECT_TRUE (out.empty ());
    }

    // A directory that states a size other than the data's own.
    auto lying = presetsOf (2, 10);
    lying.entries[0].declaredSize = (juce::int64)lying.entries[0].data.getSize () - 1;
    out.clear ();
    EXPECT_EQ (readBytes (lying.build (), out), "The preset backup is damaged: \"Pads/1.xml\" does not have the "
                                                "size its headers state. Nothing was imported.");
}

TEST (BankArchiveDirectory, LimitsTheDirectoryShowsRefuseBeforeAnyEntryIsInflated)
{
    struct Case
    {
        const char* what;
        RawZip zip;
        const char* expected;
    };
    // 2,048 real documents of 33,000 bytes: more than 64 MiB together.
    auto tooMuch = presetsOf (2048, 33000 - 400);
    // 2,048 * 33,000 is 67,584,000, above the 67,108,864 bytes of 64 MiB. Measuring the first
    // document is enough, since the later ones are at least as long.
    ASSERT_GT ((juce::int64)tooMuch.entries.size () * (juce::int64)tooMuch.entries[0].data.getSize (),
               maximumPresetImportBytes);
    auto oneTooLarge = presetsOf (3, 10);
    oneTooLarge.entries[2].declaredSize = maximumPresetBackupEntryBytes + 1;
    // In this case and the next the offending entry comes last, so a reader that inflated as it
    // walked the directory would already have started three good ones.
    auto lastIsText = presetsOf (3, 10);
    lastIsText.add ("readme.txt", "hello");
    auto lastClimbsOut = presetsOf (3, 10);
    lastClimbsOut.add ("../escape.xml", presetText ({"x", presetId (9), bankA}));

    std::vector<Case> cases;
    cases.push_back ({"sum of sizes", std::move (tooMuch), "Preset data exceeds the import size limit."});
    cases.push_back ({"one entry too large", std::move (oneTooLarge), "A preset backup may contain only preset XML files."});
    cases.push_back ({"a text entry last", std::move (lastIsText), "A preset backup may contain only preset XML files."});
    cases.push_back ({"a name that climbs out last", std::move (lastClimbsOut), "Unsafe path in preset backup."});

    for (const auto& c : cases)
    {
        int entriesStarted = 0;
        PresetBackupReadControl control;
        // The callback runs as entries are begun, so a count of zero shows that the refusal came
        // before the first.
        control.progress = [&entriesStarted] (int, int) { ++entriesStarted; };
        std::vector<ImportedPreset> out;
        EXPECT_EQ (readBytes (c.zip.build (), out, control), c.expected) << c.what;
        EXPECT_EQ (entriesStarted, 0) << c.what;
        EXPECT_TRUE (out.empty ()) << c.what;
    }
}

TEST (BankArchiveProgress, ReportsEveryEntryAndStopsWhenCancelled)
{
    const auto zip = presetsOf (4, 10).build ();
    std::vector<std::pair<int, int>> reports;
    PresetBackupReadControl control;
    control.progress = [&reports] (int done, int total) { reports.push_back ({done, total}); };
    std::vector<ImportedPreset> out;
    ASSERT_EQ (readBytes (zip, out, control), "");
    // Four entries give five reports: one before each entry, with the number already done, and a
    // last one when all are through.
    EXPECT_EQ (reports, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));

    // Cancelled after the second entry has begun: nothing is handed out.
    std::atomic<bool> cancel{false};
    control.cancel = &cancel;
    // A report of one done means the second entry is about to be read. Once set, the flag stays
    // set.
    control.progress = [&cancel] (int done, int) { cancel = cancel || done == 1; };
    std::vector<ImportedPreset> cancelled;
    // An entry placed beforehand shows that a cancelled read neither adds to the caller's list nor
    // clears it.
    cancelled.push_back ({"kept", "Pads", std::make_unique<juce::XmlElement> ("PARAMETERS")});
    EXPECT_EQ (readBytes (zip, cancelled, control), presetBackupCancelledMessage);
    ASSERT_EQ (cancelled.size (), 1u);
    EXPECT_EQ (cancelled[0].name, "kept");
}

TEST (BankArchiveChecksum, KnownValues)
{
    // The check value of the CRC-32 of ZIP for "123456789", and the empty input.
    EXPECT_EQ (presetBackupCrc32 ("123456789", 9), 0xcbf43926u);
    EXPECT_EQ (presetBackupCrc32 ("", 0), 0u);
}
