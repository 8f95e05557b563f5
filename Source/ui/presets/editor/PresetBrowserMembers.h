#pragma once

// The preset system's editor members. The load below is the editor-side
// load the shell needs; the browser rows, the dialogs and the import and
// export are inert stand-ins. Replaced by [B1] (browser, card, load) and
// [B2] (import and export).

#include "presets/PresetFavourites.h"
#include "presets/PresetLibrary.h"
#include "ui/editor/CommonPagedSynthEditor.h"

namespace kelvo
{
// The import chooser: a bank archive or a single preset file.
inline std::unique_ptr<juce::FileChooser> makeImportFileChooser ()
{
    return std::make_unique<juce::FileChooser> ("Import user bank (ZIP) or preset (XML)", juce::File (), "*.xml;*.zip");
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::completePresetLoad (const PresetInfo& preset, std::int64_t serial)
{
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
    if (virtualKeyboard != nullptr)
        virtualKeyboard->releaseAllNotes ();
    processor->loadLibraryPreset (preset.presetId, preset.bankId);
    processor->presetFadeRequested.exchange (false);
    presetLoadPending = false;
    updatePresetNameLabels ();
    rebuildEffectCards ();
    updateEffectsBypassView ();
    if (arpPanel != nullptr)
        arpPanel->refreshPatternButton ();
    if (sequencerPanel != nullptr)
        sequencerPanel->refreshLaneView ();
    rebuildPresetList ();
    resized ();
    this->repaint ();
    scrollPresetListToCurrent ();
}

// Lists the whole library (deleted presets left out) in library order.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::rebuildPresetList ()
{
    libraryPresets.clear ();
    for (auto& p : loadPresetLibrary (*processor))
        if (!p.markedForDeletion)
            libraryPresets.push_back (std::move (p));
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::refreshPresetList ()
{
    const auto position = browserViewport.getViewPosition ();
    rebuildPresetList ();
    resized ();
    browserViewport.setViewPosition (position);
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::scrollPresetListToCurrent () {}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::showSaveAsOverlay (bool) {}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::showEditPresetDialog () {}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::confirmDeleteCurrentPreset () {}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::exportUserPresets (bool) {}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::importChosenPresetFile (juce::FileChooser&) {}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::toggleCurrentPresetFavourite ()
{
    auto& current = processor->getCurrentPreset ();
    const bool favourite = isPresetFavourite (current.presetId.get (), current.bankId.get ());
    for (const auto& entry : loadPresetLibrary (*processor))
        if (isCurrentPreset (*processor, entry))
        {
            if (!setPresetFavourite (entry.presetId, entry.bankId, !favourite))
                showToast ("Favourite", "Could not save favourite selection.");
            break;
        }
    refreshPresetList ();
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::launchImportChooser ()
{
    fileChooser = makeImportFileChooser (); // a chooser still open closes with its predecessor
    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [self] (const juce::FileChooser& chooser)
                              {
                                  if (auto* editor = self.getComponent ())
                                      editor->importChosenPresetFile (const_cast<juce::FileChooser&> (chooser));
                              });
}
} // namespace kelvo
