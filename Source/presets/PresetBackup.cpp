/*
 * Moves user presets in and out as one XML document or as a ZIP archive of them. Each incoming
 * document, alone or from an archive, passes through readImportedPresetXml, which appends to a
 * shared context; the caller's list is replaced after the whole source has passed. An archive is
 * held in memory, and its raw directory is checked before the framework's ZIP reader sees it. An
 * outgoing archive goes to a temporary file, is read back through the import path and then
 * replaces the target.
 */
#include "presets/PresetBackup.h"
#include "presets/StrictUtf8.h"

#include "presets/PresetFile.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetNames.h"
#include "presets/PresetValidation.h"

#include <array>
#include <cstring>

namespace kelvo
{
namespace
{
// Reads until the stream ends or the limit is reached. Deliberately not
// InputStream::readIntoMemoryBlock: that stops at the length a stream claims,
// and a ZIP entry's decompressor claims the size the archive declares, which
// would let an entry that inflates beyond it pass cut short instead of refused.
juce::MemoryBlock readAtMost (juce::InputStream& stream, juce::int64 limit)
{
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    char buffer[16384];
    juce::int64 total = 0;
    while (total < limit)
    {
        // The last request is cut to what the limit leaves: with a limit of 20000 the loop asks
        // for 16384 bytes, then for at most 3616.
        const auto wanted = (int)juce::jmin ((juce::int64)sizeof (buffer), limit - total);
        const auto got = stream.read (buffer, wanted);
        // A read error ends the loop just as the end of the data does, so the caller sees fewer
        // bytes and no error.
        if (got <= 0)
            break;
        out.write (buffer, (size_t)got);
        total += got;
    }
    out.flush ();
    // The stream may have grown the block in larger steps than the data needed. Callers judge
    // documents by getSize, so it must equal the bytes read.
    bytes.setSize ((size_t)total);
    return bytes;
}

// Built byte by byte, so neither the alignment of p nor the machine's byte order matters. The
// caller must have checked that the bytes exist.
juce::uint32 littleEndian16 (const juce::uint8* p)
{
    return (juce::uint32)p[0] | ((juce::uint32)p[1] << 8);
}

// The bytes 50 4b 01 02 give 0x4b50 | (0x0201 << 16) = 0x02014b50, the signature of a directory
// record.
juce::uint32 littleEndian32 (const juce::uint8* p)
{
    return littleEndian16 (p) | (littleEndian16 (p + 2) << 16);
}

// Every directory record lies where the end record says, one after the
// other, and names its entry in text. The framework's reader trusts both: it
// takes any four bytes as a record and turns any bytes into a name, and
// walking a name made of broken UTF-8 reads past its end.
bool isWellFormedDirectory (const juce::uint8* data, juce::int64 start, juce::int64 end, int count)
{
    auto position = start;
    for (int i = 0; i < count; ++i)
    {
        // The fixed part of a record is 46 bytes and holds the three length fields read below, so
        // it must fit before any of them is touched.
        if (position < 0 || position + 46 > end)
            return false;
        const auto* p = data + position;
        if (littleEndian32 (p) != 0x02014b50)
            return false;
        const auto nameLength = (int)littleEndian16 (p + 28);
        // Name, extra field and comment follow the fixed part. A record with an 8-byte name and
        // neither of the others is 54 bytes long.
        const auto next = position + 46 + nameLength + littleEndian16 (p + 30) + littleEndian16 (p + 32);
        if (next > end)
            return false;
        const auto* name = reinterpret_cast<const char*> (p + 46);
        // A zero byte would end the name early when it becomes a string, leaving it shorter than
        // its record states.
        if (std::memchr (name, 0, (size_t)nameLength) != nullptr ||
            !isStrictUtf8 (name, (size_t)nameLength))
            return false;
        position = next;
    }
    return true;
}

// The entry name could only ever become a path by mistake: presets are
// stored by their IDs. An archive whose names try to leave their folder is
// still refused as a whole, as a sign of a forged file.
bool isUnsafeEntry (const juce::ZipFile::ZipEntry& entry)
{
    const auto& name = entry.filename;
    if (entry.isSymbolicLink || name.containsChar ('\\') || name.containsChar (':') || name.startsWithChar ('/'))
        return true;

    // Whole parts between slashes are compared, so "a/../b.xml" is refused at its second part
    // while "a..b.xml" passes. The last part, which has no slash after it, is tested before the
    // loop ends.
    int start = 0;
    for (;;)
    {
        const int slash = name.indexOfChar (start, '/');
        const auto part = name.substring (start, slash < 0 ? name.length () : slash);
        if (part == "." || part == "..")
            return true;
        if (slash < 0)
            return false;
        start = slash + 1;
    }
}

// What the central directory says of one entry.
struct DirectoryRecord
{
    juce::String name;
    juce::uint32 flags = 0, method = 0, crc = 0;
    // The archive stores these as 32-bit numbers; holding them in 64 bits keeps the sums made from
    // them from wrapping.
    juce::int64 compressedSize = 0, uncompressedSize = 0, localHeader = 0;
};

// Does no bounds checks of its own: isWellFormedDirectory must have accepted the same start and
// count. The records keep the directory's order, because readArchive pairs them with the ZIP
// reader's entries by index.
std::vector<DirectoryRecord> readDirectoryRecords (const juce::uint8* data, juce::int64 start, int count)
{
    std::vector<DirectoryRecord> records;
    auto position = start;
    for (int i = 0; i < count; ++i)
    {
        const auto* p = data + position;
        DirectoryRecord record;
        record.flags = littleEndian16 (p + 8);
        record.method = littleEndian16 (p + 10);
        record.crc = littleEndian32 (p + 16);
        record.compressedSize = littleEndian32 (p + 20);
        record.uncompressedSize = littleEndian32 (p + 24);
        record.localHeader = littleEndian32 (p + 42);
        const auto nameLength = (int)littleEndian16 (p + 28);
        record.name = juce::String::fromUTF8 (reinterpret_cast<const char*> (p + 46), nameLength);
        records.push_back (record);
        position += 46 + nameLength + littleEndian16 (p + 30) + littleEndian16 (p + 32);
    }
    return records;
}

juce::String damagedEntry (const juce::String& name, const char* fault)
{
    return "The preset backup is damaged: \"" + name + "\" " + fault + ". Nothing was imported.";
}

// The local header in front of an entry's data must lie before the directory
// and state what the directory states: the method, the CRC-32 and both sizes
// (a writer that puts them in a descriptor after the data leaves them zero).
bool localHeaderAgrees (const juce::uint8* data, juce::int64 directoryStart, const DirectoryRecord& record)
{
    // The fixed part of a local header is 30 bytes and must lie in front of the directory before
    // its fields may be read.
    if (record.localHeader + 30 > directoryStart)
        return false;
    const auto* p = data + record.localHeader;
    if (littleEndian32 (p) != 0x04034b50 || littleEndian16 (p + 8) != record.method)
        return false;
    // The data starts after the header's own name and extra field, whose lengths may differ from
    // the directory's. A header at 0 with a 14-byte name, no extra field and 500 compressed bytes
    // ends at 544.
    const auto dataEnd = record.localHeader + 30 + (juce::int64)littleEndian16 (p + 26) +
                         (juce::int64)littleEndian16 (p + 28) + record.compressedSize;
    if (dataEnd > directoryStart)
        return false;

    const auto crc = littleEndian32 (p + 14);
    const auto compressed = (juce::int64)littleEndian32 (p + 18);
    const auto uncompressed = (juce::int64)littleEndian32 (p + 22);
    if (crc == record.crc && compressed == record.compressedSize && uncompressed == record.uncompressedSize)
        return true;
    // Bit 3 of the flags announces the descriptor. Even then all three values must be zero; a
    // header that fills in some of them and disagrees is refused.
    const bool describedAfterData = (littleEndian16 (p + 6) & 0x8) != 0;
    return describedAfterData && crc == 0 && compressed == 0 && uncompressed == 0;
}

// Checks run from the cheapest to the dearest, and the first error ends the read. By then the
// context may already hold presets, which is why readPresetBackup hands them on only after
// success.
juce::String readArchive (PresetImportContext& context, juce::InputStream& stream,
                          const PresetBackupReadControl& control)
{
    const auto bytes = readAtMost (stream, maximumPresetBackupBytes + 1);
    const auto size = (juce::int64)bytes.getSize ();
    if (size < minimumPresetBackupBytes || size > maximumPresetBackupBytes)
        return "Preset backup exceeds the file size limit or is invalid.";

    // The end-of-directory record must end the file exactly, with nothing
    // after its own comment.
    const auto* data = static_cast<const juce::uint8*> (bytes.getData ());
    juce::int64 record = -1;
    // The comment length is a 16-bit field, which bounds how far from the end of the file the
    // record can start.
    const auto lowest = juce::jmax ((juce::int64)0, size - presetBackupEndRecordSearchBytes);
    // The size check above guarantees at least 22 bytes, so the first offset is not negative.
    for (auto offset = size - 22; offset >= lowest; --offset)
    {
        const auto* p = data + offset;
        // The signature alone could also occur inside a comment, so the length must fit too: in a
        // file of 1000 bytes with a 10-byte comment the record is at 968, and 968 + 22 + 10 =
        // 1000.
        if (p[0] == 0x50 && p[1] == 0x4b && p[2] == 0x05 && p[3] == 0x06 &&
            offset + 22 + (juce::int64)littleEndian16 (p + 20) == size)
        {
            record = offset;
            break;
        }
    }
    if (record < 0)
        return "Invalid preset backup directory.";

    const auto* end = data + record;
    const auto totalEntries = (int)littleEndian16 (end + 10);
    // Archives split over several disks are refused. The directory's size and offset must add up
    // to the end record's position, so a directory of 68 bytes at 900 goes with a record at 968;
    // bytes put in front of the archive without adjusting the offsets break that sum.
    if (totalEntries < 1 || totalEntries > maximumPresetBackupEntries || littleEndian16 (end + 4) != 0 ||
        littleEndian16 (end + 6) != 0 || (int)littleEndian16 (end + 8) != totalEntries ||
        (juce::int64)littleEndian32 (end + 12) + (juce::int64)littleEndian32 (end + 16) != record)
        return "Unsupported or oversized preset backup directory.";

    const auto directoryStart = (juce::int64)littleEndian32 (end + 16);
    // Must come before both readDirectoryRecords and juce::ZipFile, which rely on what it
    // establishes.
    if (!isWellFormedDirectory (data, directoryStart, record, totalEntries))
        return "Empty, invalid or oversized preset backup.";
    const auto records = readDirectoryRecords (data, directoryStart, totalEntries);

    // The framework's reader sees the archive without its comment.
    juce::MemoryInputStream archive (data, (size_t)(record + 22), false);
    // The ZIP reader refers to the stream, and the stream to the bytes, without copying; both have
    // to outlive every entry stream opened below.
    juce::ZipFile zip (archive);
    if (zip.getNumEntries () != totalEntries)
        return "Empty, invalid or oversized preset backup.";

    // Everything the directory can tell is judged before the first entry is
    // inflated, so that an archive it already condemns costs no time.
    juce::int64 declaredTotal = 0;
    for (int i = 0; i < totalEntries; ++i)
    {
        const auto* entry = zip.getEntry (i);
        // Sizes and checksums come from our record i and the data from the framework's entry i, so
        // both must mean the same entry.
        if (entry == nullptr || entry->filename != records[(size_t)i].name)
            return "Could not read preset backup.";
        if (isUnsafeEntry (*entry))
            return "Unsafe path in preset backup.";
        // Folder entries carry no preset and are skipped, but only after their path has been
        // judged like the others.
        if (entry->filename.endsWithChar ('/'))
            continue;
        if (!entry->filename.endsWithIgnoreCase (".xml") || entry->uncompressedSize > maximumPresetBackupEntryBytes)
            return "A preset backup may contain only preset XML files.";
        // These are the declared sizes. readImportedPresetXml counts the inflated bytes against
        // the same limit again.
        declaredTotal += records[(size_t)i].uncompressedSize;
        if (declaredTotal > context.byteLimit)
            return "Preset data exceeds the import size limit.";
        if (!localHeaderAgrees (data, directoryStart, records[(size_t)i]))
            return damagedEntry (entry->filename, "has headers that disagree");
    }

    for (int i = 0; i < totalEntries; ++i)
    {
        const auto& entryRecord = records[(size_t)i];
        if (entryRecord.name.endsWithChar ('/'))
            continue;
        // Cancelling takes effect between entries; one already being inflated is finished first.
        if (control.cancel != nullptr && control.cancel->load ())
            return presetBackupCancelledMessage;
        // The count is the entry's index, so folder entries are included in it although they make
        // no call themselves.
        if (control.progress)
            control.progress (i, totalEntries);

        std::unique_ptr<juce::InputStream> entryStream (zip.createStreamForEntry (i));
        if (entryStream == nullptr)
            return "Could not read preset backup.";
        // One byte beyond the limit tells an entry of the limit from a longer one.
        const auto entryBytes = readAtMost (*entryStream, maximumImportedPresetBytes + 1);
        if ((juce::int64)entryBytes.getSize () > maximumImportedPresetBytes)
            return "Preset data exceeds the import size limit.";
        // readAtMost does not stop at the declared size, so an entry that inflates to more than
        // its headers state shows up here as well as one that falls short.
        if ((juce::int64)entryBytes.getSize () != entryRecord.uncompressedSize)
            return damagedEntry (entryRecord.name, "does not have the size its headers state");
        if (presetBackupCrc32 (entryBytes.getData (), entryBytes.getSize ()) != entryRecord.crc)
            return damagedEntry (entryRecord.name, "does not match its checksum");

        juce::MemoryInputStream entryData (entryBytes, false);
        const auto error = readImportedPresetXml (context, entryData);
        if (error.isNotEmpty ())
            return error;
    }
    if (control.progress)
        control.progress (totalEntries, totalEntries);

    // Each document read without error adds one preset, so this is reached by an archive made up
    // of folder entries.
    if (context.presets.empty ())
        return "No presets in backup.";

    const auto& first = *context.presets.front ().xml;
    const auto bankId = first.getStringAttribute ("bankId");
    const auto bankTitle = first.getStringAttribute ("bank");
    // A document without a bank title compares as "User", because readImportedPresetXml has
    // written that default into it.
    for (const auto& preset : context.presets)
        if (preset.xml->getStringAttribute ("bankId") != bankId || preset.xml->getStringAttribute ("bank") != bankTitle)
            return "A bank ZIP must contain exactly one bank with consistent metadata.";
    return {};
}

// The legal form drops slashes, so a category such as "Bass/Lead" stays one folder level.
juce::String folderPart (const juce::String& text, const char* fallback)
{
    return juce::File::createLegalFileName (text.isNotEmpty () ? text : juce::String (fallback));
}
} // namespace

juce::String readImportedPresetXml (PresetImportContext& context, juce::InputStream& stream)
{
    const auto bytes = readAtMost (stream, maximumImportedPresetBytes + 1);
    const auto size = (juce::int64)bytes.getSize ();
    // Counted before any check, across all documents of the context. With the limits used here, 32
    // documents of the full 2 MiB exactly fill the 64 MiB budget.
    context.bytesRead += size;
    if (size < 1)
        return "The preset file is empty.";
    if (size > maximumImportedPresetBytes || context.bytesRead > context.byteLimit)
        return "Preset data exceeds the import size limit.";

    juce::MemoryInputStream documentStream (bytes, false);
    auto preset = readPresetXmlFromStream (documentStream);
    if (preset == nullptr || !preset->getTagName ().equalsIgnoreCase (context.expectedRootName))
        return "Invalid, oversized or unsupported preset XML.";

    if (!ensurePresetIdentity (*preset, false))
        return "Invalid bank or preset ID.";

    const auto identityError = checkPresetInstrumentIdentity (*preset, context.identity, false);
    if (identityError.isNotEmpty ())
        return identityError;

    if (context.choiceCheck)
    {
        const auto choices = context.choiceCheck (*preset);
        if (choices.failed ())
            return choices.getErrorMessage ();
    }

    const auto name = preset->getStringAttribute ("name");
    const auto category = preset->getStringAttribute ("category", "Uncategorized");
    const auto bankTitle = preset->getStringAttribute ("bank", "User");
    if (validatePresetName (name, 0).isNotEmpty () || !isValidPresetCategory (category) ||
        validatePresetName (bankTitle, 0).isNotEmpty ())
        return "Invalid preset name, category or bank.";
    // Written back into the document, unlike the default category, which goes into the record
    // alone: the one-bank check in readArchive reads this attribute.
    preset->setAttribute ("bank", bankTitle);

    const auto path =
        presetRelativePath (preset->getStringAttribute ("bankId"), preset->getStringAttribute ("presetId"));
    // Case is ignored, so two presets whose paths differ only in case count as duplicates and
    // cannot end up as one file on a file system that ignores case.
    if (context.seenPaths.contains (path, true))
        return "The bank contains duplicate preset IDs.";
    context.seenPaths.add (path);

    if (!normalizePresetValues (*preset))
        return "The preset contains invalid parameter values.";

    // One known PARAM child is enough, and unknown ones do not cause a refusal. Without a
    // recognition function the flag stays false and the document is refused.
    bool recognised = false;
    if (context.recognises)
        for (auto* child = preset->getFirstChildElement (); child != nullptr && !recognised;
             child = child->getNextElement ())
            recognised = child->getTagName ().equalsIgnoreCase ("PARAM") &&
                         context.recognises (child->getStringAttribute ("id"));
    if (!recognised)
        return "The preset contains no recognized parameters.";

    // These marks must not travel in from the source; removing one that is absent changes nothing.
    for (auto* attribute : {"factory", "featured", "markedForDeletion"})
        preset->removeAttribute (attribute);

    // The document moves into the record here, so preset is null afterwards.
    context.presets.push_back ({name, category, std::move (preset)});
    return {};
}

juce::uint32 presetBackupCrc32 (const void* data, size_t size) noexcept
{
    // Built on the first call and shared by later ones; the language makes this initialisation
    // thread-safe, which matters when archives are read on a worker thread.
    static const auto table = []
    {
        std::array<juce::uint32, 256> t{};
        for (juce::uint32 n = 0; n < 256; ++n)
        {
            auto c = n;
            // One step for each bit of the index: 128 is shifted down to 1 in seven steps, and the
            // eighth gives entry 128 the value 0xedb88320.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();

    // The register starts inverted and is inverted again at the end, so empty input gives 0 and
    // the text "123456789" gives 0xcbf43926.
    juce::uint32 crc = 0xffffffffu;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

juce::String readPresetBackup (juce::InputStream& stream, bool archive, const juce::String& expectedRootName,
                               const PresetInstrumentIdentity& identity, const PresetParameterRecognition& recognises,
                               std::vector<ImportedPreset>& output, const PresetChoiceCheck& choiceCheck,
                               const PresetBackupReadControl& control)
{
    // A new context for each call, so neither the byte budget nor the seen paths carry over from
    // an earlier source.
    PresetImportContext context;
    context.byteLimit = maximumPresetImportBytes;
    context.expectedRootName = expectedRootName;
    context.identity = identity;
    context.choiceCheck = choiceCheck;
    context.recognises = recognises;

    const auto error = archive ? readArchive (context, stream, control) : readImportedPresetXml (context, stream);
    if (error.isNotEmpty ())
        return error;
    // Replaces whatever the list held before; nothing is appended to it.
    output = std::move (context.presets);
    return {};
}

juce::String presetBackupEntryPath (const juce::String& name, const juce::String& category,
                                    const juce::StringArray& takenPaths)
{
    const auto stem = folderPart (category, "Presets") + "/" + juce::File::createLegalFileName (name);
    auto path = stem + ".xml";
    // With "Bass/Deep.xml" and "bass/deep 2.xml" taken, the result is "Bass/Deep 3.xml". The
    // caller has to add the result to the taken paths itself.
    for (int number = 2; takenPaths.contains (path, true); ++number)
        path = stem + " " + juce::String (number) + ".xml";
    return path;
}

juce::String writePresetBackup (const std::vector<PresetInfo>& presets, const PresetInstrumentIdentity& identity,
                                const juce::File& target, bool archive)
{
    // Collects the entries in memory, so an archive export touches no file until every preset has
    // passed.
    juce::ZipFile::Builder builder;
    juce::StringArray entryPaths;

    for (const auto& record : presets)
    {
        if (record.factory || validatePresetName (record.name, 0).isNotEmpty () ||
            !isValidPresetCategory (record.category))
            return "Only saved user presets can be exported.";

        std::unique_ptr<juce::XmlElement> preset;
        // juce::File expects an absolute path. Any other leaves the preset null and ends in the
        // read error below.
        if (juce::File::isAbsolutePath (record.file))
        {
            const juce::File file (record.file);
            // A missing file reports size 0 and passes this test; opening it then fails.
            if (file.getSize () <= maximumPresetFileBytes)
            {
                juce::FileInputStream in (file);
                if (in.openedOk ())
                    preset = readPresetXmlFromStream (in);
            }
        }
        if (preset == nullptr)
            return "Could not read " + record.name;

        if (!ensurePresetIdentity (*preset, false))
            return "Invalid preset identity.";
        const auto identityError = checkPresetInstrumentIdentity (*preset, identity, true);
        if (identityError.isNotEmpty ())
            return identityError;
        if (!normalizePresetValues (*preset))
            return "Invalid preset values.";

        // The record's values, checked above, win over those in the file, so the document agrees
        // with the entry path built from the same name and category.
        preset->setAttribute ("name", record.name);
        preset->setAttribute ("category", record.category);
        preset->setAttribute ("bank", record.bank.isNotEmpty () ? record.bank : juce::String ("User"));
        preset->removeAttribute ("factory");

        // A single export returns during the first round, so later records are not looked at.
        if (!archive)
            return writePresetFileVerified (target, *preset) ? juce::String ()
                                                             : juce::String ("Could not export preset.");

        // The framework's default form: UTF-8 declaration, lines wrapped at 60, "\r\n".
        const auto text = preset->toString ();
        const auto path = presetBackupEntryPath (record.name, record.category, entryPaths);
        entryPaths.add (path);
        // The text ends with this round but the builder reads its streams later, hence the copy
        // requested by true. The builder owns the stream, and 6 is the compression level.
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8 (), text.getNumBytesAsUTF8 (), true), 6, path,
                          juce::Time::getCurrentTime ());
    }

    // An empty list skips the loop and arrives here for either kind of export.
    if (presets.empty ())
        return "There are no saved user presets to export.";

    // Lies beside the target and is deleted when this object goes, so the early returns below
    // leave the target untouched.
    juce::TemporaryFile temporary (target);
    {
        // The inner scope closes the stream before the file is read back. A juce::FileOutputStream
        // starts at the end of an existing file, hence the rewind and the truncation.
        juce::FileOutputStream out (temporary.getFile (), 16384);
        if (!out.openedOk () || !out.setPosition (0) || out.truncate ().failed () ||
            !builder.writeToStream (out, nullptr))
            return "Could not write preset backup.";
        // Pushes out the buffered bytes so that a failed last write shows in the status while the
        // stream still exists.
        out.flush ();
        if (out.getStatus ().failed ())
            return out.getStatus ().getErrorMessage ();
    }

    // Read the archive back exactly as an import would before anything is replaced.
    {
        juce::FileInputStream in (temporary.getFile ());
        std::vector<ImportedPreset> readBack;
        // No parameter table is at hand here, so any ID counts as known; each document still needs
        // at least one PARAM element.
        const auto acceptEveryId = [] (const juce::String&) { return true; };
        // The import rules apply in full: presets from two banks, duplicate preset IDs or more
        // than 2048 entries fail here. Each record made one entry, so the counts must match.
        if (!in.openedOk () ||
            readPresetBackup (in, true, "PARAMETERS", identity, acceptEveryId, readBack).isNotEmpty () ||
            readBack.size () != presets.size ())
            return "Backup verification failed. Existing file was not replaced.";
    }

    // The reading stream is closed by now; on Windows an open file could block the replacement.
    if (!temporary.overwriteTargetFileWithTemporary ())
        return "Could not replace backup file.";
    return {};
}
} // namespace kelvo
