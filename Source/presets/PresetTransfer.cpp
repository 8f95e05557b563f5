/*
 * Moves presets between files the user picks and the user library, reporting outcomes as a title
 * and a message. An import has two halves: reading fills a pending import, and the user's answer
 * then decides whether it is imported as offered, imported under new IDs or dropped. An export
 * selects the matching user presets, writes them to a temporary file held by the export files
 * object, and copies that file once the destination is known. The overloads taking a processor
 * gather its identity, parameters and library and pass them to the same steps.
 */
#include "presets/PresetTransfer.h"

#include "presets/PresetBackup.h"
#include "presets/PresetFile.h"
#include "presets/PresetHost.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetParameterChoices.h"

namespace kelvo
{
namespace
{
PresetTransferMessage importFailed (const juce::String& message)
{
    return {"Import failed", message};
}

PresetTransferMessage factoryIdentityRefused ()
{
    return {"Import blocked", "Factory bank identities are protected."};
}

PresetTransferMessage exportFailed (const juce::String& message)
{
    return {"Export failed", message};
}
} // namespace

std::vector<PresetImportButton> presetImportDialogButtons (bool bankExists)
{
    // Both dialogs use the same result for their first button. Whether it means update or add is
    // decided later from pending.bankExists, so that flag must match the one the dialog was built
    // with.
    if (bankExists)
        return {{"Update bank", presetImportAsOffered},
                {"Import separately", presetImportSeparately},
                {"Cancel", presetImportCancelled}};
    return {{"Import", presetImportAsOffered}, {"Cancel", presetImportCancelled}};
}

PresetTransferMessage readChosenPresetFile (const juce::File& chosen, const PresetInstrumentIdentity& identity,
                                            const PresetParameterRecognition& recognises,
                                            const PresetChoiceCheck& choiceCheck,
                                            const std::vector<PresetInfo>& library, PendingPresetImport& pending,
                                            const PresetBackupReadControl& control)
{
    // Cleared before any early return, so that a failed or abandoned read leaves no earlier import
    // behind to be applied.
    pending = {};
    if (chosen.getFullPathName ().isEmpty ())
        return {};

    juce::FileInputStream in (chosen);
    if (!in.openedOk () || chosen.isDirectory ())
        return importFailed ("Could not read selected file.");

    std::vector<ImportedPreset> presets;
    const auto archive = chosen.getFileName ().endsWithIgnoreCase (".zip");
    const auto error =
        readPresetBackup (in, archive, "PARAMETERS", identity, recognises, presets, choiceCheck, control);
    if (error.isNotEmpty ())
        return importFailed (error);

    // Relies on a read without an error having given at least one preset. The first one's bank ID
    // and title become the reference for all others.
    const auto bankId = presets.front ().xml->getStringAttribute ("bankId");
    const auto bankTitle = presets.front ().xml->getStringAttribute ("bank");

    // The factory bank's own ID is refused even where no factory library is installed.
    if (bankId == factoryBankId)
        return factoryIdentityRefused ();

    juce::String message;
    message << bankTitle << "\n" << (int)presets.size () << " presets\n";

    bool bankExists = false;
    int matches = 0;
    for (const auto& preset : presets)
    {
        // Both ID and title must match exactly; a title that differs only in case is enough to
        // refuse the file.
        if (preset.xml->getStringAttribute ("bankId") != bankId || preset.xml->getStringAttribute ("bank") != bankTitle)
            return importFailed ("Choose a ZIP containing one bank only.");

        message << "\n" << preset.category << " / " << preset.name;

        const auto presetId = preset.xml->getStringAttribute ("presetId");
        for (const auto& known : library)
        {
            // Either match refuses the import, so a factory preset's ID is also blocked when it
            // arrives under a user bank's ID.
            if (known.factory && (known.bankId == bankId || known.presetId == presetId))
                return factoryIdentityRefused ();
            if (!known.factory && known.bankId == bankId)
            {
                bankExists = true;
                // Counts only within the imported bank. If the library bank holds five presets and
                // the file brings three of their IDs and two new ones, the result is 3; the same
                // preset ID in another user bank adds nothing.
                if (known.presetId == presetId)
                    ++matches;
            }
        }
    }

    if (bankExists)
        pending.warning << "Existing bank: " << matches
                        << " matching preset IDs. Update replaces those presets, including local edits. Other "
                           "presets remain.";

    // Reached only when every check has passed, which is what makes a non-empty list the sign to
    // ask the user.
    pending.presets = std::move (presets);
    pending.bankExists = bankExists;
    pending.matchingPresets = matches;
    pending.message = message;
    return {};
}

void makeSeparatePresetBankCopy (std::vector<ImportedPreset>& presets)
{
    // Drawn once before the loop so that the copies stay together; drawn inside it, each preset
    // would get a bank of its own.
    const auto bankId = juce::Uuid ().toDashedString ();
    for (auto& preset : presets)
    {
        preset.xml->setAttribute ("bankId", bankId);
        preset.xml->setAttribute ("presetId", juce::Uuid ().toDashedString ());
        preset.xml->setAttribute ("bank", preset.xml->getStringAttribute ("bank") + " (Copy)");
    }
}

PresetTransferMessage runPresetImport (std::vector<ImportedPreset>& presets, const juce::File& userFolder,
                                       const juce::File& factoryFolder, bool updateExisting,
                                       juce::String& selectedBankId, const PresetFolderReplacer& replaceFolder)
{
    // Gives the importer the same verified write that saving a preset uses.
    const PresetFileWriter writer = [] (const juce::File& target, juce::XmlElement& preset)
    { return writePresetFileVerified (target, preset); };

    const auto error =
        importUserPresetLibrary (presets, userFolder, factoryFolder, updateExisting, writer, replaceFolder);
    if (error.isNotEmpty ())
        return importFailed (error);

    // Set on success only, so a failed import keeps the user's selection. The ID is read from the
    // XML, so after a separate import it is the copy's new one.
    if (!presets.empty ())
        selectedBankId = presets.front ().xml->getStringAttribute ("bankId");
    return {"Imported", juce::String ((int)presets.size ()) + " user presets. Current sound unchanged."};
}

PresetTransferMessage applyPresetImportChoice (int result, PendingPresetImport& pending, const juce::File& userFolder,
                                               const juce::File& factoryFolder, juce::String& selectedBankId,
                                               const PresetFolderReplacer& replaceFolder)
{
    if (result == presetImportSeparately)
    {
        makeSeparatePresetBankCopy (pending.presets);
        return runPresetImport (pending.presets, userFolder, factoryFolder, false, selectedBankId, replaceFolder);
    }
    // For a new bank bankExists is false and this adds; for a known one it updates.
    if (result == presetImportAsOffered)
        return runPresetImport (pending.presets, userFolder, factoryFolder, pending.bankExists, selectedBankId,
                                replaceFolder);
    // A cancel and any unknown result end here, with the pending import left as it is.
    return {};
}

PresetExportFiles::~PresetExportFiles ()
{
    // The file lies inside the folder and must go first, because JUCE deletes a folder only when
    // it is empty.
    file.reset ();
    folder.reset ();
}

juce::Result PresetExportFiles::startExport (const juce::String& fileName)
{
    file.reset ();
    folder.reset ();
    folder = std::make_unique<juce::TemporaryFile> ();
    const auto created = folder->getFile ().createDirectory ();
    if (created.failed ())
        return created;
    // The target is empty because this file is never moved over another one; the object serves to
    // delete it later. It is made only after the folder exists, so after a failure getFile gives
    // an empty file.
    file = std::make_unique<juce::TemporaryFile> (juce::File (), folder->getFile ().getChildFile (fileName));
    return juce::Result::ok ();
}

juce::File PresetExportFiles::getFile () const
{
    return file != nullptr ? file->getFile () : juce::File ();
}

PresetExportReady exportUserPresetsToTemporary (const std::vector<PresetInfo>& library, bool asBank,
                                                const juce::String& selectedBankId,
                                                const std::function<bool (const PresetInfo&)>& isCurrent,
                                                const PresetInstrumentIdentity& identity, PresetExportFiles& files)
{
    PresetExportReady result;
    // Neither ready nor failed, so the caller has nothing to show and no destination to ask for.
    if (asBank && selectedBankId.isEmpty ())
        return result;

    std::vector<PresetInfo> presets;
    // Factory presets are never exported. Without an isCurrent callback a single-preset export
    // matches nothing and ends in the message below.
    for (const auto& preset : library)
        if (!preset.factory && (asBank ? preset.bankId == selectedBankId : (isCurrent && isCurrent (preset))))
            presets.push_back (preset);

    result.extension = asBank ? ".zip" : ".xml";
    if (presets.empty ())
    {
        result.failure = exportFailed ("No saved user presets to export.");
        return result;
    }

    // The extension is attached before the cleanup, so that a name JUCE has to shorten still keeps
    // it.
    result.fileName =
        juce::File::createLegalFileName ((asBank ? presets.front ().bank : presets.front ().name) + result.extension);

    const auto started = files.startExport (result.fileName);
    if (started.failed ())
    {
        result.failure = exportFailed (started.getErrorMessage ());
        return result;
    }

    const auto error = writePresetBackup (presets, identity, files.getFile (), asBank);
    if (error.isNotEmpty ())
    {
        result.failure = exportFailed (error);
        return result;
    }
    result.ready = true;
    return result;
}

PresetTransferMessage copyExportToChosenFile (const juce::File& exported, const juce::File& chosen)
{
    if (chosen.getFullPathName ().isEmpty ())
        return {};

    const juce::TemporaryFile temporary (chosen);
    // The order of the conditions matters: the chosen file is replaced only after the whole copy
    // has succeeded.
    if (exported.existsAsFile () && exported.copyFileTo (temporary.getFile ()) &&
        temporary.overwriteTargetFileWithTemporary ())
        return {"Exported", chosen.getFileName ()};
    return exportFailed ("Could not write the selected file.");
}

PresetTransferMessage readChosenPresetFile (PresetHost& processor, const juce::File& chosen,
                                            PendingPresetImport& pending)
{
    const PresetParameterRecognition recognises = [&processor] (const juce::String& id)
    { return processor.findPresetParameter (id) != nullptr; };
    const PresetParameterLookup lookup = [&processor] (const juce::String& id) { return processor.findPresetParameter (id); };
    const PresetChoiceCheck choiceCheck = [lookup] (const juce::XmlElement& preset)
    {
        // The checker reports success as an empty string, while the reader's callback returns a
        // juce::Result.
        const auto error = checkPresetParameterChoices (preset, lookup);
        return error.isEmpty () ? juce::Result::ok () : juce::Result::fail (error);
    };
    // The library is only needed once the file has been read.
    if (chosen.getFullPathName ().isEmpty ())
        return {};
    return readChosenPresetFile (chosen, makePresetInstrumentIdentity (processor.getPresetProcessor ()), recognises, choiceCheck,
                                 loadPresetLibrary (processor), pending);
}

PresetExportReady exportUserPresets (PresetHost& processor, bool asBank,
                                     const juce::String& selectedBankId, PresetExportFiles& files)
{
    userPresetFolder ();
    // Tested here as well as in the called function, so that an export without a selected bank
    // ends before the library is loaded.
    if (asBank && selectedBankId.isEmpty ())
        return {};
    const auto isCurrent = [&processor] (const PresetInfo& preset) { return isCurrentPreset (processor, preset); };
    return exportUserPresetsToTemporary (loadPresetLibrary (processor), asBank, selectedBankId, isCurrent,
                                         makePresetInstrumentIdentity (processor.getPresetProcessor ()), files);
}
} // namespace kelvo
