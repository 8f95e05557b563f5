/*
 * Most actions here follow one cycle: change the stored presets or the current sound, then rebuild
 * the whole list from the library and lay the page out again. rebuildPresetList recreates the
 * bank, filter and row buttons without giving them bounds, so resized has to follow it. Dialogs
 * and file choosers answer after the method that opened them has returned; their callbacks hold
 * copies of the values and a guarded pointer to the editor, which may be gone by then. Library
 * scans and import reads are polled by watches, and serial numbers or pointer comparisons tell a
 * current result from an outdated one.
 */
#pragma once

// The preset system's editor members: the editor's side of a preset load,
// the browser on the Browse page with its card and measurement strip, the
// save-as overlay, the edit and delete dialogs, and the import and export of
// bank archives and preset files.

#include "platform/UserFolders.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetInstrumentIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetParameterChoices.h"
#include "presets/PresetTransfer.h"
#include "ui/editor/CommonPagedSynthEditor.h"
#include "ui/presets/PresetBrowserFilter.h"
#include "ui/presets/PresetCategoryLists.h"
#include "ui/presets/PresetSaveAsOverlay.h"
#include "ui/widgets/ChooserFolders.h"
#include "ui/widgets/EditorDialog.h"
#include "ui/widgets/RoundedTextBoxLookAndFeel.h"

namespace kelvo
{
// The import chooser: a bank archive or a single preset file.
inline std::unique_ptr<juce::FileChooser> makeImportFileChooser (const juce::File& initialFile, bool useNativeDialog,
                                                                 bool treatPackagesAsFolders, juce::Component* parent)
{
    return std::make_unique<juce::FileChooser> (presetImportChooserTitle, initialFile, presetImportChooserPatterns,
                                                useNativeDialog, treatPackagesAsFolders, parent);
}

// Where the export chooser starts: the documents folder when there is one.
inline juce::File presetExportStartFolder ()
{
    const auto documents = userDocumentsFolder ();
    if (documents != juce::File () && documents.isDirectory ())
        return documents;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// Takes the buttons off the page at once and deletes them on a later turn of
// the message loop: a rebuild runs inside the click handler of one of them.
inline void retireButtons (std::vector<std::unique_ptr<PresetActionButton>>& buttons)
{
    if (buttons.empty ())
        return;
    // A shared pointer holds the buttons because the message callback must be copyable, which a
    // captured vector of unique_ptr is not.
    auto retired = std::make_shared<std::vector<std::unique_ptr<PresetActionButton>>> (std::move (buttons));
    // A moved-from vector has no guaranteed content, and the caller fills this one again right
    // away.
    buttons.clear ();
    for (auto& b : *retired)
    {
        if (auto* parent = b->getParentComponent ())
            parent->removeChildComponent (b.get ());
    }
    // The lambda's body is empty on purpose. It holds the last reference, so the buttons are
    // destroyed with it once the message has been delivered.
    juce::MessageManager::callAsync ([retired] {});
}

// Finishes a load that was announced earlier under the given serial number. While the processor
// isn't ready it tries again every 5 ms with the same serial, so a newer load ends the waiting.
// Once ready it exchanges the sound and then brings each part of the editor that shows it up to
// date.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::completePresetLoad (const PresetInfo& preset, std::int64_t serial)
{
    // A newer load or random sound has taken over.
    if (serial != presetLoadSerial)
        return;
    if (!processor->isReadyForPresetLoad ())
    {
        juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
        juce::Timer::callAfterDelay (5,
                                     [self, preset, serial]
                                     {
                                         if (auto* editor = self.getComponent ())
                                             editor->completePresetLoad (preset, serial);
                                     });
        return;
    }
    // Keys held on the on-screen keyboard are released while the old preset is still loaded.
    if (virtualKeyboard != nullptr)
        virtualKeyboard->releaseAllNotes ();
    processor->loadLibraryPreset (preset.presetId, preset.bankId);
    // The fade request is withdrawn after the new preset is in, not before.
    processor->presetFadeRequested.exchange (false);
    presetLoadPending = false;
    updatePresetNameLabels ();
    rebuildEffectCards ();
    updateEffectsBypassView ();
    if (arpPanel != nullptr)
        arpPanel->refreshPatternButton ();
    if (sequencerPanel != nullptr)
    {
        sequencerPanel->refreshLaneView ();
        sequencerPanel->repaint ();
    }
    // The order counts: the rebuild marks the current row, resized gives the rows their positions,
    // and the scroll at the end reads both.
    rebuildPresetList ();
    resized ();
    this->repaint ();
    scrollPresetListToCurrent ();
}

// Adds one bank to the row of bank buttons. An empty ID stands for "All", which is also the value
// of selectedBankId when no bank is chosen. The upper case is for display; the ID is compared as
// it is.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::addBankButton (const juce::String& bankId, const juce::String& title)
{
    auto button = std::make_unique<PresetActionButton> (title.toUpperCase (), accentColours.primary);
    button->selected = bankId == selectedBankId;
    button->onClick = [this, bankId]
    {
        // The rebuild retires the very button whose handler is running, which is why retireButtons
        // delays the deletion. The new buttons have no bounds until resized.
        selectedBankId = bankId;
        rebuildPresetList ();
        resized ();
    };
    browsePage.addAndMakeVisible (*button);
    bankButtons.push_back (std::move (button));
}

template <typename P, typename T> std::vector<PresetInfo> CommonPagedSynthEditor<P, T>::browserPresetLibrary ()
{
    // Until the first listing has been made, and while one runs, the browser
    // shows what is ready and its watch lists again when the listing ends.
    // Once made, the listing is checked against the folders' names, sizes and
    // times, which parses only the files that changed.
    auto& cache = processor->getPresetLibraryCache ();
    auto listing = readyPresetLibrary (cache);
    // A scan is started when nothing is loaded and none is running. In either case the presets
    // ready so far are returned at once, possibly none, so the page doesn't wait for the disk.
    if (!listing.loaded || isPresetLibraryScanRunning (cache))
    {
        if (!listing.loaded && !isPresetLibraryScanRunning (cache))
            startPresetLibraryScan (cache, factoryPresetFolder (), userPresetFolder ());
        presetListingWatch.watch ();
        // This serial is what watchPresetListing compares with to see whether the cache has moved
        // on since the page was filled.
        listedPresetSerial = listing.serial;
        return listing.presets;
    }
    auto presets = loadPresetLibrary (*processor);
    // The cache is read again because the first snapshot was taken before the load, which may have
    // changed the serial and the unreadable files.
    listing = readyPresetLibrary (cache);
    listedPresetSerial = listing.serial;
    reportUnreadablePresetFiles (listing.unreadable);
    return presets;
}

// Run by the watch while a scan is going. It refreshes the page when the cache's serial differs
// from the one last listed, so an unchanged listing doesn't cost a rebuild on each tick.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::watchPresetListing ()
{
    auto& cache = processor->getPresetLibraryCache ();
    if (isPresetLibraryScanRunning (cache))
    {
        // Part of the library is ready: it is shown while the rest is read.
        if (presetLibrarySerial (cache) != listedPresetSerial)
            refreshPresetList ();
        return;
    }
    // The watch is stopped before the refresh because browserPresetLibrary may start it again;
    // stopping it afterwards would end that new watch.
    presetListingWatch.stop ();
    // Known unreadable files force a refresh even at the same serial, because the library is then
    // checked again and the set may have changed.
    if (presetLibrarySerial (cache) != listedPresetSerial || !unreadablePresetFiles.empty ())
        refreshPresetList ();
    else
        reportUnreadablePresetFiles (readyPresetLibrary (cache).unreadable);
}

// Stores the files for showUnreadablePresetFiles and tells the player with a toast when the set is
// new. The set is stored before any return, so an empty one clears the earlier list.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::reportUnreadablePresetFiles (const std::vector<UnreadablePresetFile>& files)
{
    unreadablePresetFiles = files;
    // The player hears of each set of files once, for as long as the instrument runs.
    juce::String told;
    // The text joins each path with its reason, so the same file failing for another reason counts
    // as a new set and is told again.
    for (const auto& f : files)
        told << f.file << "\n" << f.reason << "\n";
    auto& cache = processor->getPresetLibraryCache ();
    // The told text lives in the processor's cache, not in the editor, so opening the editor again
    // does not repeat the toast. An empty set leaves it in place, and the same set coming back
    // later stays quiet.
    if (files.empty () || told == cache.unreadableTold)
        return;
    cache.unreadableTold = told;
    const int count = static_cast<int> (files.size ());
    showToast ("Presets not shown", juce::String (count) +
                                        (count == 1 ? " user preset file could not be read and is not listed."
                                                    : " user preset files could not be read and are not listed.") +
                                        " Click here to see which and why.");
    if (toast != nullptr)
    {
        juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
        // The handler reads the editor's stored list at the time of the click, not the list as it
        // was when the toast appeared.
        toast->onClick = [self]
        {
            if (auto* editor = self.getComponent ())
                editor->showUnreadablePresetFiles ();
        };
    }
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::showUnreadablePresetFiles ()
{
    if (unreadablePresetFiles.empty ())
        return;
    const auto folder = userPresetFolder ();
    juce::String message = "These files in your preset folder were left as they are:\n";
    for (const auto& f : unreadablePresetFiles)
    {
        const juce::File file (f.file);
        // Files below the preset folder are shown by relative path, which tells apart equal names
        // in different subfolders. Others show their name alone.
        message << "\n" << (file.isAChildOf (folder) ? file.getRelativePathFrom (folder) : file.getFileName ()) << ": "
                << f.reason;
    }
    auto* dialog =
        new EditorDialog ("Presets not shown", message, juce::MessageBoxIconType::WarningIcon, accentColours.primary);
    dialog->setNote ("Folder: " + folder.getFullPathName ());
    dialog->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));
    showDialogInEditor (dialog);
    // The last argument makes JUCE delete the dialog when it is dismissed, so nobody else may
    // delete it.
    dialog->enterModalState (true, nullptr, true);
}

// Rebuilds the browser's whole content from the library and the current selections, then updates
// the card and the strip. The steps depend on each other: banks and categories come from the
// presets, the selections are cleaned against them, and the filter is made from the cleaned
// selections. The scroll position is left to the caller.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::rebuildPresetList ()
{
    // 1.-3. The library as the browser lists it, without deleted presets.
    const auto library = browserPresetLibrary ();
    // The old favourites are carried over before any row below asks isPresetFavourite.
    migrateLegacyFavourites (library);
    if (takeDamagedFavouritesNotice ())
        showToast ("Favourites", "The favourites file could not be read and was left as it is. Favourites marked "
                                 "now last until the program closes.");
    // Banks and categories are collected from these alone, so a bank or category whose presets are
    // all marked for deletion gets no button.
    std::vector<PresetInfo> visible;
    for (const auto& p : library)
        if (!p.markedForDeletion)
            visible.push_back (p);
    const auto banks = collectPresetBanks (visible);

    // 4.-6. Banks.
    const auto bankIs = [&banks] (const juce::String& id)
    { return std::find_if (banks.begin (), banks.end (), [&id] (const PresetBankInfo& b) { return b.bankId == id; }); };
    // A bank can vanish through a delete or an import; the page then falls back to "All" instead
    // of filtering by an ID that matches nothing.
    if (bankIs (selectedBankId) == banks.end ())
        selectedBankId = {};
    retireButtons (bankButtons);
    addBankButton ({}, "All");
    for (const auto& bank : banks)
        addBankButton (bank.bankId, bank.title);
    if (exportBankButton != nullptr)
    {
        // With "All" chosen no bank matches the empty ID, so the button is off. It is on for a
        // user bank.
        const auto chosen = bankIs (selectedBankId);
        exportBankButton->setEnabled (chosen != banks.end () && !chosen->factory);
    }

    // 7.-8. Categories, and a selection cleaned of names that no longer occur.
    const auto categories = presetCategoryFilterList (visible, presetCategoryNames ());
    // Walking backwards keeps the remaining indices valid: removing entry 2 of 4 moves entry 3,
    // which has been visited, and leaves 0 and 1 in place.
    for (int i = selectedPresetFilters.size (); --i >= 0;)
    {
        const auto& entry = selectedPresetFilters[i];
        // "Favourite" and "User" are properties, not categories, so they stay selected even when
        // no preset has them.
        if (entry != "Favourite" && entry != "User" && !categories.contains (entry))
            selectedPresetFilters.remove (i);
    }

    // 9.-10. Chips: "All" clears the selection, every other chip toggles its name.
    retireButtons (filterButtons);
    const auto addChip = [this] (const juce::String& name, bool isAll)
    {
        auto chip = std::make_unique<PresetActionButton> (name.toUpperCase (), accentColours.primary);
        // The "All" chip is lit exactly while nothing else is selected, so clicking the last lit
        // chip off lights it again.
        chip->selected = isAll ? selectedPresetFilters.isEmpty () : selectedPresetFilters.contains (name);
        // The name is captured by value because the click's rebuild replaces the chips and
        // everything they were built from.
        chip->onClick = [this, name, isAll]
        {
            if (isAll)
                selectedPresetFilters.clear ();
            else if (selectedPresetFilters.contains (name))
                selectedPresetFilters.removeString (name);
            else
                selectedPresetFilters.add (name);
            rebuildPresetList ();
            resized ();
        };
        browsePage.addAndMakeVisible (*chip);
        filterButtons.push_back (std::move (chip));
    };
    addChip ("All", true);
    addChip ("Favourite", false);
    addChip ("User", false);
    for (const auto& category : categories)
        if (category != "All")
            addChip (category, false);

    // 11.-13. The filter: groups combine by AND, categories by OR.
    presetListSections.clear ();
    retireButtons (presetRowButtons);
    libraryPresets.clear ();
    // Built after the clean-up above; a vanished category left in the selection would still count
    // as a wish and could hide the whole list.
    const PresetBrowserFilter filter (selectedBankId, selectedPresetFilters, categories);
    const auto isFavourite = [] (const PresetInfo& p) { return isPresetFavourite (p.presetId, p.bankId); };
    const auto accepted = [&] (const PresetInfo& p) { return filter.accepts (p, isFavourite); };

    // 16. One button per listed preset.
    const auto addRow = [this] (const PresetInfo& p) -> PresetActionButton*
    {
        // The selected flag set here is what scrollPresetListToCurrent searches for later.
        auto row = std::make_unique<PresetActionButton> (p.name, accentColours.primary);
        row->selected = isCurrentPreset (*processor, p);
        // The row keeps its own copy, since libraryPresets is cleared and filled anew on the next
        // rebuild.
        const PresetInfo copy = p;
        row->onClick = [this, copy] { startPresetLoad (copy); };
        browserContent.addAndMakeVisible (*row);
        // Both vectors grow by one here, so a preset and its button share the same index.
        libraryPresets.push_back (p);
        presetRowButtons.push_back (std::move (row));
        // The plain pointer stays valid while the vector grows, because the button itself lives on
        // the heap. It becomes stale at the next rebuild, which clears the sections first.
        return presetRowButtons.back ().get ();
    };

    // The list is empty when no preset has a category, and headers would then have nothing to say.
    if (!categories.isEmpty ())
    {
        // 14. Grouped under category headers, in the filter list's order.
        for (const auto& category : categories)
        {
            // With categories selected, the others are skipped here, which saves testing their
            // presets. "All" is an entry of the filter list and not a category of its own.
            if (category == "All" || (filter.byCategory && !selectedPresetFilters.contains (category)))
                continue;
            PresetListSection section;
            section.header = makeSectionLabel (browserContent, category.toUpperCase (), juce::Colour ());
            for (const auto& p : library)
                if (p.category == category && accepted (p))
                    section.rows.push_back (addRow (p));
            // A category whose presets were all filtered out is not kept, so no header stands
            // without rows.
            if (!section.rows.empty ())
                presetListSections.push_back (std::move (section));
        }
    }
    else
    {
        // 15. Flat, in library order.
        for (const auto& p : library)
            if (accepted (p))
                addRow (p);
    }

    // 17. The card and the strip describe the current preset.
    if (presetDetailCard == nullptr)
        return;
    const auto current = std::find_if (library.begin (), library.end (),
                                       [this] (const PresetInfo& p) { return isCurrentPreset (*processor, p); });
    // The strip belongs to the header and may be missing, so both branches test it.
    auto* strip = header.measurementStrip.get ();
    if (current != library.end ())
    {
        presetDetailCard->setPreset (current->name, current->category, current->bank, current->factory,
                                     isPresetFavourite (current->presetId, current->bankId) ? 1 : 0, true);
        if (strip != nullptr)
            strip->setPresetMeasurements (current->presetId, current->bankId, current->maximumCpuPercent,
                                          current->maximumOutputDb);
    }
    else
    {
        // The current sound matches no library entry, so the name and category come from the
        // processor's own record. Without a preset the card shows neither, apart from the name,
        // and the strip starts at 0 percent and -INF dB.
        auto& record = processor->getCurrentPreset ();
        presetDetailCard->setPreset (record.name.get (), record.category.get (), {}, false, 0, false);
        if (strip != nullptr)
            strip->setPresetMeasurements ({}, {}, -1.0f, -1000.0f);
    }
}

// Rebuilds the list where the player was looking. The position is saved first and set again after
// resized, because the content has its new height only then.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::refreshPresetList ()
{
    const auto position = browserViewport.getViewPosition ();
    rebuildPresetList ();
    resized ();
    browserViewport.setViewPosition (position);
}

// Scrolls the least distance that brings the current row fully into view, and not at all when it
// is visible already.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::scrollPresetListToCurrent ()
{
    const auto row = std::find_if (presetRowButtons.begin (), presetRowButtons.end (),
                                   [] (const auto& button) { return button->selected; });
    if (row == presetRowButtons.end ())
        return;
    const int y = (*row)->getY (), h = (*row)->getHeight ();
    const int t = browserViewport.getViewPositionY (), visibleHeight = browserViewport.getViewHeight ();
    int top;
    if (y < t)
        top = y;
    else if (y + h > t + visibleHeight)
        top = y - visibleHeight + h;
    else
        return;
    browserViewport.setViewPosition (0, top);
}

//==============================================================================
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::showSaveAsOverlay (bool)
{
    const auto library = loadPresetLibrary (*processor);
    auto& current = processor->getCurrentPreset ();
    const juce::String presetId = current.presetId.get (), bankId = current.bankId.get ();
    const bool factory = current.isFactory.load ();

    juce::String description;
    bool savedUserPreset = false;
    // The bank and the factory flag must match as well as the ID, since the same preset ID may
    // occur in more than one bank.
    for (const auto& p : library)
        if (p.presetId == presetId && p.bankId == bankId && p.factory == factory)
        {
            description = p.description;
            savedUserPreset = !factory;
            break;
        }

    // Kept name and bank on the player's own saved preset mean "put my edits
    // back into it": the save names that preset, so it is asked to be
    // replaced instead of copied. Anything else saves a new preset.
    const juce::String replaceableId = savedUserPreset ? presetId : juce::String ();
    // Trimmed because the form hands back a trimmed name; otherwise a stray space would turn an
    // update into a copy.
    const juce::String replaceableName = current.name.get ().trim ();
    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    auto onSave = [self, replaceableId, replaceableName,
                   bankId] (const juce::String& name, const juce::String& category, const juce::String& text,
                            const juce::String& bankTitle, const juce::String& chosenBankId)
    {
        // With "Pad" loaded from the player's own bank, saving as "Pad" there passes its ID on.
        // "Pad 2", or "Pad" in another bank, passes an empty ID.
        const bool replaces = replaceableId.isNotEmpty () && chosenBankId == bankId && name.trim () == replaceableName;
        if (auto* editor = self.getComponent ())
            editor->saveCurrentSoundAsUserPreset (name, category, false, text, bankTitle, chosenBankId,
                                                  replaces ? replaceableId : juce::String ());
    };

    // Owned by the overlay layer; it deletes itself when it finishes or when
    // the editor goes away with it still open.
    auto* overlay = new PresetSaveAsOverlay (
        accentColours.primary, presetCategoryChoices (library, presetCategoryNames ()), current.name.get (),
        current.category.get (), description, std::move (onSave), collectPresetBanks (library), bankId);
    overlay->deleteWhenOrphaned = true;
    overlayLayer.addAndMakeVisible (overlay);
    // Adding a child does not run the layer's own layout, so the form is sized here by hand.
    overlay->setBounds (0, 0, overlayLayer.getWidth (), overlayLayer.getHeight ());
    overlay->toFront (true);
}

// Tries the save and acts on the answer. The first call comes with confirmed false; if the save
// reports a clash, a question is shown, and a yes calls this method again with the same values and
// confirmed true. The sound is therefore read at the second call, after the answer.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::saveCurrentSoundAsUserPreset (const juce::String& name, const juce::String& category,
                                                                 bool confirmed, const juce::String& description,
                                                                 const juce::String& bankTitle,
                                                                 const juce::String& bankId,
                                                                 const juce::String& presetId)
{
    const auto result =
        saveUserPreset (*processor, name, category, confirmed, description, bankTitle, bankId, presetId);

    // The values are captured by copy because the answer comes after this call has returned and
    // its arguments are gone.
    const auto ask = [this, name, category, description, bankTitle, bankId,
                      presetId] (const juce::String& title, const juce::String& message, const juce::String& confirm)
    {
        auto* dialog = new EditorDialog (title, message, juce::MessageBoxIconType::QuestionIcon, accentColours.primary);
        dialog->addButton (confirm, 1, juce::KeyPress (juce::KeyPress::returnKey));
        dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        showDialogInEditor (dialog);
        juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
        dialog->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [self, name, category, description, bankTitle, bankId, presetId] (int chosen)
                                     {
                                         // Only the confirming button returns 1, so Cancel or any
                                         // other way of closing writes nothing.
                                         if (chosen != 1)
                                             return;
                                         if (auto* editor = self.getComponent ())
                                             editor->saveCurrentSoundAsUserPreset (name, category, true, description,
                                                                                   bankTitle, bankId, presetId);
                                     }),
                                 true);
    };

    switch (result)
    {
    // The labels and the list are updated here because a save can change the current preset's
    // name, category and bank.
    case PresetSaveResult::presetSaved:
        updatePresetNameLabels ();
        refreshPresetList ();
        break;
    case PresetSaveResult::factoryConflict:
        showToast ("Can't Save",
                   "Factory preset names and banks are reserved. Choose a different name and a user bank.");
        break;
    // This answer concerns the stored preset itself, so a yes overwrites it; nameTaken below
    // concerns a different preset, which a yes leaves beside the new one.
    case PresetSaveResult::alreadyExists:
        ask ("Replace Preset?", "Update this saved user preset with the current sound and metadata?", "Replace");
        break;
    case PresetSaveResult::nameTaken:
        ask ("Duplicate Name?", "A user preset already has this name. Create a separate preset with the same name?",
             "Create Copy");
        break;
    case PresetSaveResult::saveFailed:
    {
        auto* dialog = new EditorDialog (
            "Save Failed", "The preset file could not be written. The previous preset was left unchanged.",
            juce::MessageBoxIconType::WarningIcon, accentColours.primary);
        dialog->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));
        showDialogInEditor (dialog);
        dialog->enterModalState (true, nullptr, true);
        break;
    }
    }
}

//==============================================================================
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::showEditPresetDialog ()
{
    auto& current = processor->getCurrentPreset ();
    const juce::String name = current.name.get (), category = current.category.get ();
    // The IDs are read when the dialog opens, so the edit goes to the preset it was opened for
    // even if another is loaded before the answer.
    const juce::String presetId = current.presetId.get (), bankId = current.bankId.get ();

    auto* dialog =
        new EditorDialog ("Edit Preset", "Preset name:", juce::MessageBoxIconType::NoIcon, accentColours.primary);
    dialog->addTextEditor ("name", name, {});
    // The same length and characters as the name field of the save form.
    if (auto* field = dialog->getTextEditor ("name"))
        field->setInputRestrictions (64, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 _-");
    const auto categories = presetCategoryChoices (loadPresetLibrary (*processor), presetCategoryNames ());
    dialog->addComboBox ("category", categories, "Category:");
    if (auto* box = dialog->getComboBoxComponent ("category"))
    {
        const int index = categories.indexOf (category);
        // A category missing from the list selects the first entry, so the box is not left without
        // a choice.
        box->setSelectedItemIndex (index < 0 ? 0 : index, juce::dontSendNotification);
    }
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    showDialogInEditor (dialog);

    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    // The callback needs the dialog for its fields, but JUCE deletes it on dismissal, so it is
    // held by a guarded pointer too.
    juce::Component::SafePointer<juce::Component> window (dialog);
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [self, window, name, category, presetId, bankId] (int result)
                                 {
                                     if (auto* editor = self.getComponent ())
                                         editor->applyPresetEdit (window.getComponent (), name, category, presetId,
                                                                  bankId, result);
                                 }),
                             true);
}

// Reads the dialog's fields and renames or moves the stored preset. The old name and category
// serve to detect an edit that changed nothing.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::applyPresetEdit (juce::Component* dialog, const juce::String& oldName,
                                                    const juce::String& oldCategory, const juce::String& presetId,
                                                    const juce::String& bankId, int result)
{
    if (result != 1)
        return;
    // A dialog already gone gives null here. Both texts then stay empty and the check below ends
    // the edit.
    auto* window = dynamic_cast<juce::AlertWindow*> (dialog);
    juce::String name, category;
    if (window != nullptr)
    {
        if (auto* field = window->getTextEditor ("name"))
            name = field->getText ().trim ();
        if (auto* box = window->getComboBoxComponent ("category"))
            category = box->getText ();
    }
    // Empty fields and an unchanged pair end quietly, without touching the file.
    if (name.isEmpty () || category.isEmpty () || (name == oldName && category == oldCategory))
        return;

    // The IDs may come unchecked from a restored state: the library's own
    // walk finds the file, never a path built from them.
    PresetInfo updated;
    if (!updateUserPreset (userPresetFolder (), makePresetInstrumentIdentity (*processor), presetId, bankId, name,
                           category, updated, &processor->getPresetLibraryCache ()))
    {
        showToast ("Preset update failed", "The name already exists or the user preset could not be moved.");
        return;
    }
    // The processor's record takes over the updated entry before the list is rebuilt; with the old
    // data the rebuild might not find the current preset.
    processor->setCurrentPreset (updated);
    updatePresetNameLabels ();
    refreshPresetList ();
    showToast ("Preset updated", category + " / " + name);
}

// Asks before deleting. The name and IDs are copied now, so the preset named in the question is
// the one the answer applies to.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::confirmDeleteCurrentPreset ()
{
    auto& current = processor->getCurrentPreset ();
    const juce::String name = current.name.get (), category = current.category.get ();
    const juce::String presetId = current.presetId.get (), bankId = current.bankId.get ();

    auto* dialog = new EditorDialog ("Delete Preset?", "Delete your preset \"" + name + "\" from " + category + "?",
                                     juce::MessageBoxIconType::WarningIcon, accentColours.primary);
    dialog->addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    showDialogInEditor (dialog);

    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [self, name, category, presetId, bankId] (int result)
                                 {
                                     if (auto* editor = self.getComponent ())
                                         editor->deleteUserPresetConfirmed (name, category, presetId, bankId, result);
                                 }),
                             true);
}

// Deletes the preset with the given IDs after a confirming answer. The name and category serve the
// messages, not the search.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::deleteUserPresetConfirmed (const juce::String& name, const juce::String& category,
                                                              const juce::String& presetId, const juce::String& bankId,
                                                              int result)
{
    if (result != 1)
        return;
    // The file is the one the library's walk found below the user library,
    // never a path built from the IDs.
    const auto folder = userPresetFolder ();
    const auto preset = findUserPreset (folder, presetId, bankId, &processor->getPresetLibraryCache ());
    // The conditions run from left to right with deleteFile last, so nothing is deleted unless the
    // preset was found and its path accepted. Any failing part ends in the same message.
    const bool deleted = preset.presetId.isNotEmpty () && isSafePresetPath (folder, juce::File (preset.file)) &&
                         juce::File (preset.file).deleteFile ();
    if (!deleted)
    {
        showToast ("Preset delete failed", "Could not delete \"" + name + "\" from " + category + ".");
        return;
    }
    // The favourite mark is stored apart from the preset file, so it has to be removed separately.
    setPresetFavourite (presetId, bankId, false);
    // The sound stays loaded. With its entry gone from the library, the rebuild describes it on
    // the card as unsaved.
    refreshPresetList ();
    showToast ("Preset deleted", name + " - " + category);
}

//==============================================================================
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::exportUserPresets (bool asBank)
{
    // The export is written and proven before the user is asked where it goes.
    const auto ready = kelvo::exportUserPresets (*processor, asBank, selectedBankId, presetExportFiles);
    if (ready.failure.isShown ())
    {
        showToast (ready.failure.title, ready.failure.message);
        return;
    }
    // Not ready and no failure to show means there is nothing to export, so no chooser opens.
    if (!ready.ready)
        return;

    // The earlier chooser is destroyed before the new one is made, so two are not open together.
    fileChooser.reset ();
    const auto folder = ChooserFolders::forThisUser ().startFolder (ChooserKind::presets, presetExportStartFolder ());
    // The finished export waits in presetExportFiles while the chooser is open; its file name
    // serves as the suggestion.
    fileChooser = std::make_unique<juce::FileChooser> (presetExportChooserTitle, folder.getChildFile (ready.fileName),
                                                       "*" + ready.extension, true, false, this);
    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    // The chooser asks nothing about an existing file; exportUserPresetsTo
    // asks in the editor's own dialog.
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [self] (const juce::FileChooser& chooser)
                              {
                                  if (auto* editor = self.getComponent ())
                                      editor->copyExportToChosenFile (const_cast<juce::FileChooser&> (chooser));
                              });
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::copyExportToChosenFile (juce::FileChooser& chooser)
{
    ChooserFolders::forThisUser ().remember (ChooserKind::presets, chooser.getResult ());
    exportUserPresetsTo (chooser.getResult ());
}

// Copies the waiting export to the chosen place. An existing file leads to a question first, and a
// yes calls this method again with replaceConfirmed true.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::exportUserPresetsTo (const juce::File& chosen, bool replaceConfirmed)
{
    // A cancelled chooser gives an empty File.
    if (chosen == juce::File ())
        return;
    if (chosen.existsAsFile () && !replaceConfirmed)
    {
        // Someone's file of that name stays until the user says it may go.
        auto* dialog =
            new EditorDialog ("Replace file?",
                              chosen.getFileName () + " already exists in " +
                                  chosen.getParentDirectory ().getFullPathName () + ". Exporting will replace it.",
                              juce::MessageBoxIconType::WarningIcon, accentColours.primary);
        dialog->addButton ("Replace", 1, juce::KeyPress (juce::KeyPress::returnKey));
        dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        showDialogInEditor (dialog);
        juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
        dialog->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [self, chosen] (int result)
                                     {
                                         if (auto* editor = self.getComponent (); editor != nullptr && result == 1)
                                             editor->exportUserPresetsTo (chosen, true);
                                     }),
                                 true);
        return;
    }
    // The namespace is needed because the member of the same name hides the free function.
    const auto result = kelvo::copyExportToChosenFile (presetExportFiles.getFile (), chosen);
    if (result.isShown ())
        showToast (result.title, result.message);
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::importChosenPresetFile (juce::FileChooser& chooser)
{
    ChooserFolders::forThisUser ().remember (ChooserKind::presets, chooser.getResult ());
    importPresetFile (chooser.getResult ());
}

// Turns the check's text answer, empty when there is no error, into a juce::Result.
template <typename P, typename T>
juce::Result CommonPagedSynthEditor<P, T>::checkImportChoices (const juce::XmlElement& preset)
{
    auto* owner = processor;
    const auto error = checkPresetParameterChoices (preset, [owner] (const juce::String& id)
                                                    { return owner->getParameter (id); });
    return error.isEmpty () ? juce::Result::ok () : juce::Result::fail (error);
}

// Starts reading the chosen file and returns; nothing is imported yet. The path goes on through
// watchPresetImportRead, which polls the reader, to finishPresetImportRead, the dialog with the
// choices and applyImportChoice.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::importPresetFile (const juce::File& chosen)
{
    if (chosen == juce::File ())
        return;
    // One import at a time: a new choice replaces a read still running.
    presetImportRead.reset ();
    // The dialog of the replaced read closes as cancelled. Its callback compares readers and finds
    // a different one, so it leaves the new read alone.
    if (auto* progress = presetImportProgress.getComponent ())
        progress->exitModalState (presetImportCancelled);

    // The reader's callbacks use the processor and its cache and hold no pointer to the editor.
    auto* owner = processor;
    const PresetParameterLookup lookup = [owner] (const juce::String& id) { return owner->getParameter (id); };
    auto& cache = processor->getPresetLibraryCache ();
    const auto factory = factoryPresetFolder (), user = userPresetFolder ();
    presetImportRead = std::make_unique<PresetImportReader> (
        chosen, makePresetInstrumentIdentity (*processor), lookup,
        [&cache, factory, user] { return loadPresetLibrary (cache, factory, user); });
    // The start time decides when the progress dialog appears.
    presetImportStarted = juce::Time::getMillisecondCounter ();
    presetImportRead->start ();
    presetImportWatch.watch ();
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::watchPresetImportRead ()
{
    auto* reading = presetImportRead.get ();
    // The read was cancelled or finished in the meantime, so there is nothing left to poll.
    if (reading == nullptr)
    {
        presetImportWatch.stop ();
        return;
    }
    if (reading->isDone ())
    {
        finishPresetImportRead ();
        return;
    }

    // A read that takes a while shows how far it is and can be cancelled.
    const int read = reading->entriesRead (), total = reading->entriesTotal ();
    // The total is 0 until the reader knows how many entries there are; after that the text reads
    // like "12 of 80 files read".
    const auto progressText = total > 0 ? juce::String (read) + " of " + juce::String (total) + " files read"
                                        : juce::String ("Opening the file");
    if (auto* progress = presetImportProgress.getComponent ())
    {
        // The note is set when its text differs, so a tick without progress doesn't disturb the
        // dialog.
        if (progress->getNoteText () != progressText)
            progress->setNote (progressText);
        return;
    }
    // A read under half a second shows no dialog. The unsigned difference holds when the counter
    // wraps: from 4294967200 to 300 it is 396.
    if (juce::Time::getMillisecondCounter () - presetImportStarted < 500u)
        return;
    auto* dialog = new EditorDialog ("Reading import", reading->getFile ().getFileName (),
                                     juce::MessageBoxIconType::NoIcon, accentColours.primary);
    dialog->setNote (progressText);
    dialog->addButton ("Cancel", presetImportCancelled, juce::KeyPress (juce::KeyPress::escapeKey));
    showDialogInEditor (dialog);
    // This pointer empties itself when the dialog is deleted, so later ticks can test it.
    presetImportProgress = dialog;
    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [self, reading] (int result)
                                 {
                                     // Closed by the editor when the read ends; Cancel stops this read.
                                     auto* editor = self.getComponent ();
                                     // The captured reader is compared and not used, since it may
                                     // have been deleted by now. A closing that belongs to an
                                     // earlier read ends here.
                                     if (editor == nullptr || result != presetImportCancelled ||
                                         editor->presetImportRead.get () != reading)
                                         return;
                                     editor->presetImportRead.reset ();
                                     // The reader goes first and then the watch, so no later tick
                                     // finds a read to finish.
                                     editor->presetImportWatch.stop ();
                                     editor->showToast ("Import cancelled", "Nothing was imported.");
                                 }),
                             true);
}

// Takes the finished reader over and passes its outcome on: a message if there is one, otherwise
// the choices when presets were found.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::finishPresetImportRead ()
{
    presetImportWatch.stop ();
    // The member is empty from here on, and the local keeps the reader alive until this method
    // ends.
    auto reading = std::move (presetImportRead);
    if (auto* progress = presetImportProgress.getComponent ())
        progress->exitModalState (presetImportAsOffered);
    presetImportProgress = nullptr;
    if (reading == nullptr || reading->wasCancelled ())
        return;
    if (reading->result.isShown ())
    {
        showToast (reading->result.title, reading->result.message);
        return;
    }
    // The pending import is shared, so it outlives the reader that made it and lasts until the
    // dialog is answered.
    if (!reading->pending->presets.empty ())
        showPresetImportDialog (reading->pending);
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::showPresetImportDialog (std::shared_ptr<PendingPresetImport> pending)
{
    auto* dialog = new EditorDialog (presetImportDialogTitle, pending->message, juce::MessageBoxIconType::QuestionIcon,
                                     accentColours.primary);
    // The list scrolls; what "Update bank" replaces stays in view above the buttons.
    dialog->setNote (pending->warning);
    for (const auto& button : presetImportDialogButtons (pending->bankExists))
    {
        // The default key is no key at all, so a button with neither of the two results below must
        // be clicked.
        juce::KeyPress key;
        if (button.result == presetImportAsOffered)
            key = juce::KeyPress (juce::KeyPress::returnKey);
        else if (button.result == presetImportCancelled)
            key = juce::KeyPress (juce::KeyPress::escapeKey);
        dialog->addButton (button.text, button.result, key);
    }
    showDialogInEditor (dialog);

    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [self, pending] (int result)
                                 {
                                     if (auto* editor = self.getComponent ())
                                         editor->applyImportChoice (result, *pending);
                                 }),
                             true);
}

// Carries out the player's choice. This is the first step of an import that is given the preset
// folders to write to.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::applyImportChoice (int result, PendingPresetImport& pending)
{
    // Cancel and any unknown result, such as the dialog being closed from outside, leave the
    // library as it is.
    if (result != presetImportAsOffered && result != presetImportSeparately)
        return;
    const auto outcome =
        applyPresetImportChoice (result, pending, userPresetFolder (), factoryPresetFolder (), selectedBankId);
    // The list is refreshed whatever the outcome, and the message comes on top of the updated
    // page.
    refreshPresetList ();
    if (outcome.isShown ())
        showToast (outcome.title, outcome.message);
}

// Reverses the favourite mark of the current preset. The mark is stored for a library entry, so
// with an unsaved sound the loop finds none and the list is just refreshed.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::toggleCurrentPresetFavourite ()
{
    auto& current = processor->getCurrentPreset ();
    // Read before the loop, so the new value is the opposite of what is stored now.
    const bool favourite = isPresetFavourite (current.presetId.get (), current.bankId.get ());
    for (const auto& entry : loadPresetLibrary (*processor))
        if (isCurrentPreset (*processor, entry))
        {
            if (!setPresetFavourite (entry.presetId, entry.bankId, !favourite))
                showToast ("Favourite", "Could not save favourite selection.");
            break;
        }
    // Reads the stored marks again, so after a failed save the card shows the old state.
    refreshPresetList ();
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::launchImportChooser ()
{
    // A chooser still open (an export's, or an earlier import's) closes with its predecessor.
    fileChooser =
        makeImportFileChooser (ChooserFolders::forThisUser ().startFolder (ChooserKind::presets), true, false, this);
    // The chooser can answer after the editor has closed, so the callback tests the editor first.
    // A chosen file then goes through importChosenPresetFile, which remembers it for the next
    // chooser.
    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [self] (const juce::FileChooser& chooser)
                              {
                                  if (auto* editor = self.getComponent ())
                                      editor->importChosenPresetFile (const_cast<juce::FileChooser&> (chooser));
                              });
}
} // namespace kelvo
