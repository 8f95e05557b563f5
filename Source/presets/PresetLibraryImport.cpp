#include "presets/PresetLibraryImport.h"

#include "platform/FileAttributes.h"
#include "platform/FolderEntries.h"
#include "platform/FolderExchange.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetInfo.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetNames.h"
#include "presets/PresetValidation.h"

namespace kelvo
{
namespace
{
bool containsLink (const juce::File& folder)
{
    for (const auto& entry :
         folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        if (isLinkOrReparsePoint (entry))
            return true;
    return false;
}

// The attributes in the order in which the instrument writes a preset of its
// own, so that a preset that leaves through an export and comes back through
// an import is the same file, byte for byte. Others keep their order behind.
void putAttributesInWriterOrder (juce::XmlElement& preset)
{
    static const char* const writerOrder[] = {"name",      "presetId",          "bankId",          "bank",
                                              "category",  "factory",           "featured",        "description",
                                              "author",    "maximumCpuPercent", "maximumOutputDb", "schemaVersion",
                                              "productId", "product",           "soundVersion"};

    juce::StringArray otherNames;
    for (int i = 0; i < preset.getNumAttributes (); ++i)
        otherNames.add (preset.getAttributeName (i));

    juce::StringArray names, values;
    for (auto* name : writerOrder)
        if (preset.hasAttribute (name))
        {
            names.add (name);
            values.add (preset.getStringAttribute (name));
            otherNames.removeString (name);
        }
    for (const auto& name : otherNames)
    {
        names.add (name);
        values.add (preset.getStringAttribute (name));
    }

    preset.removeAllAttributes ();
    for (int i = 0; i < names.size (); ++i)
        preset.setAttribute (names[i], values[i]);
}

// The import replaces the whole folder: it needs to change the folder's
// place in its parent, the folder and everything in it. A library the user
// made read-only is left alone, as a save into it would be refused.
bool canWriteLibrary (const juce::File& userFolder)
{
    if (!canWriteEntry (userFolder.getParentDirectory ()) || !canWriteEntry (userFolder))
        return false;
    for (const auto& entry :
         userFolder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        if (!canWriteEntry (entry))
            return false;
    return true;
}

// Copies the library's folders and regular files into the staging folder,
// never following a link and never opening anything that could make it wait.
// FIFOs, devices and sockets hold no presets and are left out; an entry whose
// name the framework cannot hold refuses the copy, since it would otherwise be
// lost with the old library.
bool stageLibraryCopy (const juce::File& source, const juce::File& target)
{
    if (!target.createDirectory ().wasOk () || !isRealFolder (target))
        return false;
    for (const auto& name : readFolderEntryNames (source))
    {
        if (!frameworkTextHoldsBytes (name))
            return false;
        const auto childName = juce::String::fromUTF8 (name.data (), (int)name.size ());
        const auto from = source.getChildFile (childName);
        const auto to = target.getChildFile (childName);
        if (isLinkOrReparsePoint (from))
            return false;
        if (isRealFolder (from))
        {
            if (!stageLibraryCopy (from, to))
                return false;
            continue;
        }
        if (copyRegularFileWithoutWaiting (from, to) == RegularFileCopy::failed)
            return false;
    }
    return true;
}

juce::File stagedCopyOf (const juce::String& libraryFile, const juce::File& userFolder, const juce::File& staged)
{
    return staged.getChildFile (juce::File (libraryFile).getRelativePathFrom (userFolder));
}
} // namespace

juce::String importUserPresetLibrary (std::vector<ImportedPreset>& presets, const juce::File& userFolder,
                                      const juce::File& factoryFolder, bool updateExisting,
                                      const PresetFileWriter& writeFile, const PresetFolderReplacer& replaceFolder)
{
    if (userFolder.getFullPathName ().isEmpty () || !isRealFolder (userFolder) || presets.empty ())
        return "Invalid user preset library or empty import.";
    if (containsLink (userFolder))
        return "Symbolic links are not supported in the user preset library.";
    if (!canWriteLibrary (userFolder))
        return "The user preset library cannot be written. Nothing was imported.";

    const auto userPresets = scanPresetFolder (userFolder, false);
    const auto factoryPresets = scanPresetFolder (factoryFolder, true);

    juce::String bankId, bankTitle;
    juce::StringArray importedPaths;
    for (size_t i = 0; i < presets.size (); ++i)
    {
        auto& imported = presets[i];
        if (imported.xml == nullptr || validatePresetName (imported.name, 0).isNotEmpty () ||
            !isValidPresetCategory (imported.category))
            return "Invalid preset identity.";
        if (!ensurePresetIdentity (*imported.xml, false))
            return "Invalid preset IDs.";

        const auto presetBankId = imported.xml->getStringAttribute ("bankId");
        const auto presetId = imported.xml->getStringAttribute ("presetId");
        const auto presetBankTitle = imported.xml->getStringAttribute ("bank");
        if (validatePresetName (presetBankTitle, 0).isNotEmpty ())
            return "Invalid bank title.";

        if (i == 0)
        {
            bankId = presetBankId;
            bankTitle = presetBankTitle;
        }
        else if (presetBankId != bankId || presetBankTitle != bankTitle)
            return "Import one bank at a time.";

        bool factoryIdentity = bankId == factoryBankId;
        for (const auto& factoryPreset : factoryPresets)
            factoryIdentity = factoryIdentity || factoryPreset.bankId == bankId || factoryPreset.presetId == presetId;
        if (factoryIdentity)
            return "Factory bank identity is protected. Nothing was imported.";

        const auto path = presetRelativePath (bankId, presetId);
        bool collision = importedPaths.contains (path, true);
        if (!updateExisting)
            for (const auto& userPreset : userPresets)
                collision = collision || (userPreset.bankId == bankId && userPreset.presetId == presetId);
        if (collision)
            return "Preset ID collision. Nothing was imported.";
        importedPaths.add (path);
    }

    // Removed with everything in it when the import ends, whatever the outcome;
    // after a commit it holds the old library.
    const juce::TemporaryFile staging (userFolder, juce::TemporaryFile::useHiddenFile);
    const auto staged = staging.getFile ();
    // The framework's own removal leaves a folder holding a socket or a
    // device behind; this runs first on every way out.
    struct StagingRemoval
    {
        juce::File folder;
        ~StagingRemoval () { removeFolderTree (folder); }
    } const removal{staged};
    if (!stageLibraryCopy (userFolder, staged))
        return "Could not stage the preset library. Nothing was imported.";

    if (updateExisting)
        for (const auto& userPreset : userPresets)
        {
            if (userPreset.bankId != bankId)
                continue;
            const auto copy = stagedCopyOf (userPreset.file, userFolder, staged);
            std::unique_ptr<juce::XmlElement> existing;
            if (isSafePresetPath (staged, copy) && copy.getSize () <= maximumPresetFileBytes)
            {
                juce::FileInputStream in (copy);
                if (in.openedOk ())
                    existing = readPresetXmlFromStream (in);
            }
            if (existing == nullptr)
                return "Could not read existing bank.";

            existing->setAttribute ("presetId", userPreset.presetId);
            existing->setAttribute ("bankId", userPreset.bankId);
            existing->setAttribute ("bank", bankTitle);
            if (!writeFile (copy, *existing))
                return "Could not stage bank metadata.";
        }

    for (auto& imported : presets)
    {
        const auto presetId = imported.xml->getStringAttribute ("presetId");
        const auto target = staged.getChildFile (bankId).getChildFile (presetId + ".xml");

        for (const auto& userPreset : userPresets)
        {
            if (userPreset.bankId != bankId || userPreset.presetId != presetId)
                continue;
            const auto copy = stagedCopyOf (userPreset.file, userFolder, staged);
            if (!copy.getFullPathName ().equalsIgnoreCase (target.getFullPathName ()) && copy.existsAsFile () &&
                !copy.deleteFile ())
                return "Could not stage preset replacement.";
        }

        imported.xml->setAttribute ("factory", "0");
        imported.xml->setAttribute ("featured", "0");
        imported.xml->removeAttribute ("markedForDeletion");
        putAttributesInWriterOrder (*imported.xml);

        // The IDs are checked UUIDs, so the target is always inside the staged copy.
        if (!target.getParentDirectory ().createDirectory ().wasOk () || !isSafePresetPath (staged, target) ||
            !writeFile (target, *imported.xml))
            return "Could not stage " + imported.name + ". Nothing was imported.";
    }

    if (!replaceFolder (userFolder, staged))
        return "Could not commit the preset library. Nothing was imported.";
    return {};
}

bool replaceUserPresetLibraryFolder (const juce::File& userFolder, const juce::File& staged)
{
    return replaceFolderWithReplacement (userFolder, staged);
}
} // namespace kelvo
