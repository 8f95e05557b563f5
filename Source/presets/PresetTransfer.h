#pragma once

#include "presets/ImportedPreset.h"
#include "presets/PresetBackup.h"
#include "presets/PresetInfo.h"
#include "presets/PresetInstrumentIdentity.h"
#include "presets/PresetLibraryImport.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvo
{
class PresetHost;

// The steps between the editor's file choosers and dialog and the bank
// archive operations: what is read, asked, imported and exported, and what
// the user is told. The choosers and the dialog themselves belong to the
// editor; everything here is synchronous, on the message thread, but the
// reading of a chosen file, which may run on a thread of its own.

// A toast for the user. An empty title: nothing to show.
struct PresetTransferMessage
{
    juce::String title;
    juce::String message;
    bool isShown () const { return title.isNotEmpty (); }
};

// An import read from a file and waiting for the user's answer.
struct PendingPresetImport
{
    std::vector<ImportedPreset> presets;
    bool bankExists = false; // the user library already holds the imported bank
    int matchingPresets = 0; // library presets of that bank with an imported preset ID
    juce::String message;    // the dialog's text: the bank, its size and every preset in it
    juce::String warning;    // what "Update bank" would replace; empty for a new bank
};

// The answers of the "Import user bank?" dialog.
enum PresetImportChoice
{
    presetImportCancelled = 0,
    presetImportAsOffered = 1, // "Update bank" for a known bank, else "Import"
    presetImportSeparately = 2
};

struct PresetImportButton
{
    juce::String text;
    int result;
};

inline constexpr const char* presetImportDialogTitle = "Import user bank?";
inline constexpr const char* presetImportChooserTitle = "Import user bank (ZIP) or preset (XML)";
inline constexpr const char* presetImportChooserPatterns = "*.xml;*.zip";
inline constexpr const char* presetExportChooserTitle = "Export user presets";

// The dialog's buttons in order: "Update bank" (1), "Import separately" (2)
// and "Cancel" (0) for a known bank; "Import" (1) and "Cancel" (0) otherwise.
std::vector<PresetImportButton> presetImportDialogButtons (bool bankExists);

// Reads the chosen file (a bank archive when its name ends with ".zip") and
// checks it against the library. Nothing to show and a non-empty pending list:
// ask the user. A message: show it and stop. An empty file: nothing happens.
// Calls nothing of the message thread when the callbacks do not, so that it
// can run on a thread of its own; the control reports and stops the read.
PresetTransferMessage readChosenPresetFile (const juce::File& chosen, const PresetInstrumentIdentity& identity,
                                            const PresetParameterRecognition& recognises,
                                            const PresetChoiceCheck& choiceCheck,
                                            const std::vector<PresetInfo>& library, PendingPresetImport& pending,
                                            const PresetBackupReadControl& control = {});

// "Import separately": one new bank ID for all, a new preset ID each, and
// " (Copy)" after the bank title.
void makeSeparatePresetBankCopy (std::vector<ImportedPreset>& presets);

// Imports into the user library and says how it went. On success the
// selected bank becomes the imported one. The caller refreshes the list either way.
PresetTransferMessage runPresetImport (std::vector<ImportedPreset>& presets, const juce::File& userFolder,
                                       const juce::File& factoryFolder, bool updateExisting,
                                       juce::String& selectedBankId,
                                       const PresetFolderReplacer& replaceFolder = replaceUserPresetLibraryFolder);

// Carries out the dialog's answer; nothing for a cancel. "Update bank"
// updates, "Import" adds, "Import separately" adds a copy.
PresetTransferMessage
applyPresetImportChoice (int result, PendingPresetImport& pending, const juce::File& userFolder,
                         const juce::File& factoryFolder, juce::String& selectedBankId,
                         const PresetFolderReplacer& replaceFolder = replaceUserPresetLibraryFolder);

// The exported file between the export and the destination chooser: a
// temporary folder of its own in the system's temporary folder, replaced by
// the next export and removed with its owner.
class PresetExportFiles
{
public:
    PresetExportFiles () = default;
    ~PresetExportFiles ();

    // Removes the previous export and makes a fresh folder for the named file.
    juce::Result startExport (const juce::String& fileName);
    // The exported file; an empty file when there is none.
    juce::File getFile () const;

private:
    std::unique_ptr<juce::TemporaryFile> folder;
    std::unique_ptr<juce::TemporaryFile> file;

    JUCE_DECLARE_NON_COPYABLE (PresetExportFiles)
};

// What the export chooser needs once the export has been written.
struct PresetExportReady
{
    PresetTransferMessage failure;
    bool ready = false;     // written and proven; ask for the destination
    juce::String fileName;  // the chooser's initial file name
    juce::String extension; // ".zip" or ".xml"
};

// Exports the selected user bank (asBank) or the current user preset into
// the export files. Nothing happens for a bank export without a selected bank.
PresetExportReady exportUserPresetsToTemporary (const std::vector<PresetInfo>& library, bool asBank,
                                                const juce::String& selectedBankId,
                                                const std::function<bool (const PresetInfo&)>& isCurrent,
                                                const PresetInstrumentIdentity& identity, PresetExportFiles& files);

// Copies the exported file to the place the user chose, through a temporary
// file beside it, so that a failure leaves that place as it was.
PresetTransferMessage copyExportToChosenFile (const juce::File& exported, const juce::File& chosen);

// The same with the running processor: its identity, parameters, library
// and current preset.
PresetTransferMessage readChosenPresetFile (PresetHost& processor, const juce::File& chosen,
                                            PendingPresetImport& pending);
PresetExportReady exportUserPresets (PresetHost& processor, bool asBank,
                                     const juce::String& selectedBankId, PresetExportFiles& files);
} // namespace kelvo
