#pragma once

#include "presets/ImportedPreset.h"
#include "presets/PresetInfo.h"
#include "presets/PresetInstrumentIdentity.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

namespace kelvo
{
// User presets leave and enter the program as a single preset XML file or as
// a bank archive, a ZIP file holding the preset files of one user bank. Every
// operation here reports failure as the message for the user (empty on success).

// Limits of a bank archive and of the documents of one source, in bytes.
constexpr juce::int64 minimumPresetBackupBytes = 22; // an empty archive's end record
constexpr juce::int64 maximumPresetBackupBytes = 0x4000000;
constexpr juce::int64 maximumPresetImportBytes = 0x4000000; // all documents of one source together
constexpr juce::int64 maximumPresetBackupEntryBytes = 0x200000;
constexpr juce::int64 maximumImportedPresetBytes = 0x200000;
constexpr int maximumPresetBackupEntries = 2048;
// The end-of-directory record (22 bytes) and the longest comment it can announce.
constexpr juce::int64 presetBackupEndRecordSearchBytes = 22 + 65535;

// What a reader of a bank archive reports while it inflates entries, and how
// it is stopped. Both may be left empty; safe to use from a worker thread.
struct PresetBackupReadControl
{
    // Set to stop the read before its next entry ("Import cancelled.").
    const std::atomic<bool>* cancel = nullptr;
    // Called before each entry is inflated with the entries done and the
    // entries of the archive.
    std::function<void (int done, int total)> progress;
};

inline constexpr const char* presetBackupCancelledMessage = "Import cancelled.";

// Turns an import source into checked presets. The output is changed only on
// success. The choice check may be empty. An archive is judged by its
// directory first (names, entry sizes, the sum of them) before any entry is
// inflated; every entry's bytes must then match the size and CRC-32 both of
// its headers state, or the whole archive is refused with the entry named.
// Calls nothing of the message thread.
juce::String readPresetBackup (juce::InputStream& stream, bool archive, const juce::String& expectedRootName,
                               const PresetInstrumentIdentity& identity, const PresetParameterRecognition& recognises,
                               std::vector<ImportedPreset>& output, const PresetChoiceCheck& choiceCheck = {},
                               const PresetBackupReadControl& control = {});

// The CRC-32 of ZIP archives (polynomial 0xEDB88320, as zlib).
juce::uint32 presetBackupCrc32 (const void* data, size_t size) noexcept;

// Reads and checks one preset document of a source; on success one record
// has been appended to the context's output.
juce::String readImportedPresetXml (PresetImportContext& context, juce::InputStream& stream);

// Exports user presets: the first record as a single XML file, or all of them
// as a bank archive that is read back in full before it replaces the target.
// A failure leaves the target as it was.
juce::String writePresetBackup (const std::vector<PresetInfo>& presets, const PresetInstrumentIdentity& identity,
                                const juce::File& target, bool archive);

// The path of an exported preset inside a bank archive: category folder, "/",
// name, ".xml", each in its legal file-name form, with " 2", " 3", ... before
// ".xml" while the path is already among the taken ones (ignoring case).
juce::String presetBackupEntryPath (const juce::String& name, const juce::String& category,
                                    const juce::StringArray& takenPaths);
} // namespace kelvo
