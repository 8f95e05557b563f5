#pragma once

// A user library built as a user would build it (saved through the library),
// under the test's own home folder, and the editor opened on it.

#include "../editor/EditorTestSupport.h"

#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetTransfer.h"

#include <map>
#include <string>

namespace kelvo::test
{
struct SavedPreset
{
    const char* name;
    const char* category;
    const char* bankTitle = "User";
    juce::String bankId = defaultUserBankId;
};

// Saves each preset from the processor's current sound; false on the first
// preset the library refuses.
inline bool saveUserPresets (FMProcessor& processor, const std::vector<SavedPreset>& presets)
{
    for (const auto& p : presets)
        if (saveUserPreset (processor, p.name, p.category, false, {}, p.bankTitle, p.bankId, {}) !=
            PresetSaveResult::presetSaved)
            return false;
    return true;
}

// The sound is no stored preset.
inline void makeCurrentSoundUnsaved (FMProcessor& processor)
{
    PresetInfo init;
    init.name = "Init";
    processor.setCurrentPreset (init);
}

// The first library preset of that name; an empty record when there is none.
inline PresetInfo libraryPresetNamed (FMProcessor& processor, const juce::String& name)
{
    for (const auto& p : loadPresetLibrary (processor))
        if (p.name == name)
            return p;
    return {};
}

// Rewrites one root attribute of a preset file in place, as an older
// version or another program might have written it.
inline bool rewritePresetAttribute (const juce::String& path, const juce::String& attribute, const juce::String& value)
{
    const juce::File file (path);
    auto xml = juce::XmlDocument::parse (file);
    if (xml == nullptr)
        return false;
    xml->setAttribute (attribute, value);
    return xml->writeTo (file);
}

inline juce::StringArray buttonTexts (const std::vector<std::unique_ptr<PresetActionButton>>& buttons)
{
    juce::StringArray texts;
    for (const auto& b : buttons)
        texts.add (b->text);
    return texts;
}

inline PresetActionButton* buttonWithText (const std::vector<std::unique_ptr<PresetActionButton>>& buttons,
                                           const juce::String& text)
{
    for (const auto& b : buttons)
        if (b->text == text)
            return b.get ();
    return nullptr;
}

// The names of the listed presets, in display order.
inline juce::StringArray listedNames (FMEditor& editor)
{
    juce::StringArray names;
    for (const auto& p : editor.libraryPresets)
        names.add (p.name);
    return names;
}

// The names, comma-joined, in the library's own order (by file path).
inline juce::String inLibraryOrder (FMProcessor& processor, const juce::StringArray& names)
{
    juce::StringArray ordered;
    for (const auto& p : loadPresetLibrary (processor))
        if (names.contains (p.name))
            ordered.add (p.name);
    return ordered.joinIntoString (",");
}

// Saves the presets in a new bank of that title, exports it as an archive
// into the folder outside the home folder and, unless asked to keep them,
// removes them from the library again; the sound is left unsaved.
inline juce::File makeBankArchive (FMProcessor& processor, const juce::File& outside, const juce::String& title,
                                   const std::vector<const char*>& names, bool keep, juce::String& bankId)
{
    bankId = juce::Uuid ().toDashedString ();
    // The first few are saved through the library; the rest, for a large
    // bank, are copies of the first under names and IDs of their own, as
    // saving each would take long.
    constexpr size_t savedThroughTheLibrary = 3;
    std::vector<SavedPreset> presets;
    for (size_t i = 0; i < names.size () && i < savedThroughTheLibrary; ++i)
        presets.push_back ({names[i], "Pads", title.toRawUTF8 (), bankId});
    EXPECT_TRUE (saveUserPresets (processor, presets));
    if (names.size () > savedThroughTheLibrary)
    {
        const juce::File first (libraryPresetNamed (processor, names[0]).file);
        const auto xml = juce::XmlDocument::parse (first);
        EXPECT_NE (xml, nullptr);
        if (xml == nullptr)
            return {};
        for (size_t i = savedThroughTheLibrary; i < names.size (); ++i)
        {
            xml->setAttribute ("name", names[i]);
            xml->setAttribute ("presetId", juce::Uuid ().toDashedString ());
            EXPECT_TRUE (xml->writeTo (first.getSiblingFile ("copy-" + juce::String (i) + ".xml")));
        }
    }
    PresetExportFiles files;
    const auto ready = kelvo::exportUserPresets (processor, true, bankId, files);
    EXPECT_TRUE (ready.ready);
    const auto archive = outside.getChildFile (title + ".zip");
    EXPECT_TRUE (files.getFile ().copyFileTo (archive));
    if (!keep)
        EXPECT_TRUE (userPresetFolder ().getChildFile (bankId).deleteRecursively ());
    makeCurrentSoundUnsaved (processor);
    return archive;
}

// Imports the file as the chooser does and runs the message loop until the
// read on its own thread has ended (its dialog or toast is then up); false
// when it does not end within 60 s.
inline bool importAndWait (FMEditor& editor, const juce::File& file)
{
    editor.importPresetFile (file);
    for (int i = 0; i < 6000 && editor.presetImportRead != nullptr; ++i)
        runMessageLoop (10);
    return editor.presetImportRead == nullptr;
}

// The alert windows the editor shows in its overlay layer, newest last.
inline std::vector<juce::AlertWindow*> openDialogs (FMEditor& editor)
{
    std::vector<juce::AlertWindow*> dialogs;
    for (auto& d : editor.openAlertWindows)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (d.getComponent ()))
            dialogs.push_back (w);
    return dialogs;
}

// The texts of a dialog's buttons, in the order they were added.
inline juce::StringArray dialogButtons (juce::AlertWindow& dialog)
{
    juce::StringArray texts;
    for (auto* child : dialog.getChildren ())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            texts.add (b->getButtonText ());
    return texts;
}

// Dismisses a modal dialog with a result, as its button would, and lets its
// callback run.
inline void answerDialog (juce::AlertWindow& dialog, int result)
{
    dialog.exitModalState (result);
    runMessageLoop (30);
}
// Every file of the user library, by its path inside it, with its bytes (held
// as a std::string: the framework's memory block copies and compares an empty
// block through a null pointer, which the sanitizers rightly refuse).
using FileMap = std::map<juce::String, std::string>;

inline FileMap libraryFiles ()
{
    FileMap files;
    const auto root = userPresetFolder ();
    for (const auto& f : root.findChildFiles (juce::File::findFiles, true, "*"))
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        files[f.getRelativePathFrom (root)] = bytes.isEmpty () ? std::string ()
                                                               : std::string (static_cast<const char*> (bytes.getData ()), bytes.getSize ());
    }
    return files;
}
} // namespace kelvo::test
