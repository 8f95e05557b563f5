#include "presets/PresetBackup.h"
#include "presets/StrictUtf8.h"

#include "presets/PresetFile.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetNames.h"
#include "presets/PresetValidation.h"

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
        const auto wanted = (int)juce::jmin ((juce::int64)sizeof (buffer), limit - total);
        const auto got = stream.read (buffer, wanted);
        if (got <= 0)
            break;
        out.write (buffer, (size_t)got);
        total += got;
    }
    out.flush ();
    bytes.setSize ((size_t)total);
    return bytes;
}

juce::uint32 littleEndian16 (const juce::uint8* p)
{
    return (juce::uint32)p[0] | ((juce::uint32)p[1] << 8);
}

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
        if (position < 0 || position + 46 > end)
            return false;
        const auto* p = data + position;
        if (littleEndian32 (p) != 0x02014b50)
            return false;
        const auto nameLength = (int)littleEndian16 (p + 28);
        const auto next = position + 46 + nameLength + littleEndian16 (p + 30) + littleEndian16 (p + 32);
        if (next > end)
            return false;
        const auto* name = reinterpret_cast<const char*> (p + 46);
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

juce::String readArchive (PresetImportContext& context, juce::InputStream& stream)
{
    const auto bytes = readAtMost (stream, maximumPresetBackupBytes + 1);
    const auto size = (juce::int64)bytes.getSize ();
    if (size < minimumPresetBackupBytes || size > maximumPresetBackupBytes)
        return "Preset backup exceeds the file size limit or is invalid.";

    // The end-of-directory record must end the file exactly, with nothing
    // after its own comment.
    const auto* data = static_cast<const juce::uint8*> (bytes.getData ());
    juce::int64 record = -1;
    const auto lowest = juce::jmax ((juce::int64)0, size - presetBackupEndRecordSearchBytes);
    for (auto offset = size - 22; offset >= lowest; --offset)
    {
        const auto* p = data + offset;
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
    if (totalEntries < 1 || totalEntries > maximumPresetBackupEntries || littleEndian16 (end + 4) != 0 ||
        littleEndian16 (end + 6) != 0 || (int)littleEndian16 (end + 8) != totalEntries ||
        (juce::int64)littleEndian32 (end + 12) + (juce::int64)littleEndian32 (end + 16) != record)
        return "Unsupported or oversized preset backup directory.";

    const auto directoryStart = (juce::int64)littleEndian32 (end + 16);
    if (!isWellFormedDirectory (data, directoryStart, record, totalEntries))
        return "Empty, invalid or oversized preset backup.";

    // The framework's reader sees the archive without its comment.
    juce::MemoryInputStream archive (data, (size_t)(record + 22), false);
    juce::ZipFile zip (archive);
    if (zip.getNumEntries () != totalEntries)
        return "Empty, invalid or oversized preset backup.";

    for (int i = 0; i < zip.getNumEntries (); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry == nullptr)
            return "Could not read preset backup.";
        if (isUnsafeEntry (*entry))
            return "Unsafe path in preset backup.";
        if (entry->filename.endsWithChar ('/'))
            continue;
        if (!entry->filename.endsWithIgnoreCase (".xml") || entry->uncompressedSize > maximumPresetBackupEntryBytes)
            return "A preset backup may contain only preset XML files.";

        std::unique_ptr<juce::InputStream> entryStream (zip.createStreamForEntry (i));
        if (entryStream == nullptr)
            return "Could not read preset backup.";
        const auto error = readImportedPresetXml (context, *entryStream);
        if (error.isNotEmpty ())
            return error;
    }

    if (context.presets.empty ())
        return "No presets in backup.";

    const auto& first = *context.presets.front ().xml;
    const auto bankId = first.getStringAttribute ("bankId");
    const auto bankTitle = first.getStringAttribute ("bank");
    for (const auto& preset : context.presets)
        if (preset.xml->getStringAttribute ("bankId") != bankId || preset.xml->getStringAttribute ("bank") != bankTitle)
            return "A bank ZIP must contain exactly one bank with consistent metadata.";
    return {};
}

juce::String folderPart (const juce::String& text, const char* fallback)
{
    return juce::File::createLegalFileName (text.isNotEmpty () ? text : juce::String (fallback));
}
} // namespace

juce::String readImportedPresetXml (PresetImportContext& context, juce::InputStream& stream)
{
    const auto bytes = readAtMost (stream, maximumImportedPresetBytes + 1);
    const auto size = (juce::int64)bytes.getSize ();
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
    preset->setAttribute ("bank", bankTitle);

    const auto path =
        presetRelativePath (preset->getStringAttribute ("bankId"), preset->getStringAttribute ("presetId"));
    if (context.seenPaths.contains (path, true))
        return "The bank contains duplicate preset IDs.";
    context.seenPaths.add (path);

    if (!normalizePresetValues (*preset))
        return "The preset contains invalid parameter values.";

    bool recognised = false;
    if (context.recognises)
        for (auto* child = preset->getFirstChildElement (); child != nullptr && !recognised;
             child = child->getNextElement ())
            recognised = child->getTagName ().equalsIgnoreCase ("PARAM") &&
                         context.recognises (child->getStringAttribute ("id"));
    if (!recognised)
        return "The preset contains no recognized parameters.";

    for (auto* attribute : {"factory", "featured", "markedForDeletion"})
        preset->removeAttribute (attribute);

    context.presets.push_back ({name, category, std::move (preset)});
    return {};
}

juce::String readPresetBackup (juce::InputStream& stream, bool archive, const juce::String& expectedRootName,
                               const PresetInstrumentIdentity& identity, const PresetParameterRecognition& recognises,
                               std::vector<ImportedPreset>& output, const PresetChoiceCheck& choiceCheck)
{
    PresetImportContext context;
    context.byteLimit = maximumPresetImportBytes;
    context.expectedRootName = expectedRootName;
    context.identity = identity;
    context.choiceCheck = choiceCheck;
    context.recognises = recognises;

    const auto error = archive ? readArchive (context, stream) : readImportedPresetXml (context, stream);
    if (error.isNotEmpty ())
        return error;
    output = std::move (context.presets);
    return {};
}

juce::String presetBackupEntryPath (const juce::String& name, const juce::String& category,
                                    const juce::StringArray& takenPaths)
{
    const auto stem = folderPart (category, "Presets") + "/" + juce::File::createLegalFileName (name);
    auto path = stem + ".xml";
    for (int number = 2; takenPaths.contains (path, true); ++number)
        path = stem + " " + juce::String (number) + ".xml";
    return path;
}

juce::String writePresetBackup (const std::vector<PresetInfo>& presets, const PresetInstrumentIdentity& identity,
                                const juce::File& target, bool archive)
{
    juce::ZipFile::Builder builder;
    juce::StringArray entryPaths;

    for (const auto& record : presets)
    {
        if (record.factory || validatePresetName (record.name, 0).isNotEmpty () ||
            !isValidPresetCategory (record.category))
            return "Only saved user presets can be exported.";

        std::unique_ptr<juce::XmlElement> preset;
        if (juce::File::isAbsolutePath (record.file))
        {
            const juce::File file (record.file);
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

        preset->setAttribute ("name", record.name);
        preset->setAttribute ("category", record.category);
        preset->setAttribute ("bank", record.bank.isNotEmpty () ? record.bank : juce::String ("User"));
        preset->removeAttribute ("factory");

        if (!archive)
            return writePresetFileVerified (target, *preset) ? juce::String ()
                                                             : juce::String ("Could not export preset.");

        // The framework's default form: UTF-8 declaration, lines wrapped at 60, "\r\n".
        const auto text = preset->toString ();
        const auto path = presetBackupEntryPath (record.name, record.category, entryPaths);
        entryPaths.add (path);
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8 (), text.getNumBytesAsUTF8 (), true), 6, path,
                          juce::Time::getCurrentTime ());
    }

    if (presets.empty ())
        return "There are no saved user presets to export.";

    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile (), 16384);
        if (!out.openedOk () || !out.setPosition (0) || out.truncate ().failed () ||
            !builder.writeToStream (out, nullptr))
            return "Could not write preset backup.";
        out.flush ();
        if (out.getStatus ().failed ())
            return out.getStatus ().getErrorMessage ();
    }

    // Read the archive back exactly as an import would before anything is replaced.
    {
        juce::FileInputStream in (temporary.getFile ());
        std::vector<ImportedPreset> readBack;
        const auto acceptEveryId = [] (const juce::String&) { return true; };
        if (!in.openedOk () ||
            readPresetBackup (in, true, "PARAMETERS", identity, acceptEveryId, readBack).isNotEmpty () ||
            readBack.size () != presets.size ())
            return "Backup verification failed. Existing file was not replaced.";
    }

    if (!temporary.overwriteTargetFileWithTemporary ())
        return "Could not replace backup file.";
    return {};
}
} // namespace kelvo
