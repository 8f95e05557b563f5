/*
 * Moves the editor between its pages and the views that can cover them by setting state flags,
 * then calling resized () and repaint (). Page changes go through showPage (), which clears the
 * covering views, sets component visibility, prepares the page being entered and lays out last.
 * Help, shortcuts and notices have flags of their own beside currentPage, so opening or closing
 * one leaves the page number alone. The settings page builds its contents on first use.
 */
#pragma once

// Page switching, the shortcut list and the notices view.

#include "ui/standalone/SynthDeviceSettings.h"
#include "ui/editor/CommonPagedSynthEditor.h"

#include <BinaryData.h>
#include <juce_audio_utils/juce_audio_utils.h>

// Needs the audio utilities above.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace kelvo
{
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::showPage (int page)
{
    // Cleared directly rather than through the toggle methods, which would each run a layout of
    // their own before the one at the end.
    shortcutsVisible = false;
    helpVisible = false;
    noticesVisible = false;
    // The toggles keep each button's selected state equal to its flag, so clearing the flags means
    // clearing the buttons too.
    for (auto* button : {shortcutsButton.get (), noticesButton.get ()})
        if (button != nullptr && button->selected)
        {
            button->selected = false;
            button->repaint ();
        }

    currentPage = page;
    if (page == effectsPageIndex)
        resetEffectChainSelection ();

    // The instrument viewport serves every page except browse and settings, so a new page shows
    // there unless it is excluded here.
    instrumentViewport.setVisible (page != browsePageIndex && page != settingsPageIndex);
    browsePage.setVisible (page == browsePageIndex);
    settingsViewport.setVisible (page == settingsPageIndex);

    if (auto* settings = header.settingsButton.get ())
        if (settings->selected != (page == settingsPageIndex))
        {
            settings->selected = page == settingsPageIndex;
            settings->repaint ();
        }

    // The preset list is rebuilt on each visit, while the device panel is kept after the first.
    if (page == browsePageIndex)
        rebuildPresetList ();
    else if (page == settingsPageIndex)
        ensureDevicePanel ();

    navBar.setActivePage (page, routingView);
    updatePresetNameLabels ();
    resized ();
    this->repaint ();
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::showOperatorsPage (bool routing)
{
    // Set before showPage (), which hands routingView to the navigation bar; in the other order
    // the bar would get the previous value.
    routingView = routing;
    showPage (operatorsPageIndex);
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::showEffectsPageOrToggleBypass ()
{
    // With help open over the effects page, a press falls through to showPage (), which uncovers
    // the page instead of switching effects the user cannot see.
    if (currentPage == effectsPageIndex && !helpVisible)
    {
        // Parameter values are normalised, so 0.5 and above counts as on: 1.0 becomes 0.0, and 0.0
        // becomes 1.0. Notifying the host lets it follow or record the change.
        if (auto* enabled = processor->getParameter ("effectsEnabled"))
            enabled->setValueNotifyingHost (enabled->getValue () >= 0.5f ? 0.0f : 1.0f);
        return;
    }
    showPage (effectsPageIndex);
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::showHelp ()
{
    // The Help button both opens the tutorial and closes it again.
    if (helpVisible)
    {
        closeHelp ();
        return;
    }
    // Help starts at its first page on each opening, wherever it was left.
    if (helpView != nullptr)
        helpView->setPage (0);
    helpVisible = true;
    resized ();
    this->repaint ();
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::closeHelp ()
{
    // Back to the page it covered, as it was.
    helpVisible = false;
    // showHelp () changed neither currentPage nor any page's visibility, so a fresh layout is
    // enough to restore the view.
    resized ();
    this->repaint ();
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::refreshNavigationIndicators ()
{
    if (auto* keyboard = navBar.keyboardButton.get ())
        if (!keyboard->activeLook)
        {
            keyboard->activeLook = true;
            keyboard->repaint ();
        }
    // Read from the processor on each call, so the indicator follows changes made elsewhere.
    if (auto* sequencer = navBar.sequencerButton.get ())
        sequencer->setPowerOn (processor->isSequencerPinned ());
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::addShortcutSection (const juce::String& title)
{
    ShortcutRow row;
    row.heading = true;
    // A heading has no key text, but the empty label keeps both pointers valid in each row.
    row.keyLabel = std::make_unique<juce::Label> ();
    row.textLabel = std::make_unique<juce::Label> (juce::String (), title);
    row.textLabel->setFont (juce::Font (13.0f, juce::Font::bold));
    row.textLabel->setColour (juce::Label::textColourId, themePalette ().captionText);
    shortcutOverlay.addAndMakeVisible (*row.keyLabel);
    shortcutOverlay.addAndMakeVisible (*row.textLabel);
    // The row owns the labels and the overlay merely refers to them. Moving the row passes on the
    // pointers while the labels stay put on the heap, so the overlay's references survive growth
    // of the vector.
    shortcutRows.push_back (std::move (row));
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::addShortcutRow (const juce::String& key, const juce::String& description)
{
    ShortcutRow row;
    row.keyLabel = std::make_unique<juce::Label> (juce::String (), key);
    row.keyLabel->setFont (juce::Font (15.0f, juce::Font::bold));
    row.keyLabel->setColour (juce::Label::textColourId, accentColours.primary);
    row.textLabel = std::make_unique<juce::Label> (juce::String (), description);
    row.textLabel->setFont (juce::Font (15.0f));
    row.textLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    shortcutOverlay.addAndMakeVisible (*row.keyLabel);
    shortcutOverlay.addAndMakeVisible (*row.textLabel);
    shortcutRows.push_back (std::move (row));
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::toggleShortcutList ()
{
    shortcutsVisible = !shortcutsVisible;
    if (shortcutsButton != nullptr)
    {
        shortcutsButton->selected = shortcutsVisible;
        shortcutsButton->repaint ();
    }
    resized ();
    this->repaint ();
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::toggleNoticesView ()
{
    noticesVisible = !noticesVisible;
    // Text is loaded on opening, using the tab chosen last time.
    if (noticesVisible)
        showNoticesText (noticesShowLibraries);
    if (noticesButton != nullptr)
    {
        noticesButton->selected = noticesVisible;
        noticesButton->repaint ();
    }
    resized ();
    this->repaint ();
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::showNoticesText (bool showLibraries)
{
    noticesShowLibraries = showLibraries;
    const juce::String text =
        showLibraries ? juce::String::fromUTF8 (KelvoBinaryData::ThirdPartyNotices_txt,
                                                KelvoBinaryData::ThirdPartyNotices_txtSize)
                      : juce::String::fromUTF8 (KelvoBinaryData::KelvoVorrelLicense_txt,
                                                KelvoBinaryData::KelvoVorrelLicense_txtSize);
    // The first false suppresses the change message; the second moves the caret without selecting.
    // Without that move, a new text could open partway down.
    noticesText.setText (text, false);
    noticesText.moveCaretToTop (false);
    if (productTermsTab != nullptr)
    {
        productTermsTab->selected = !showLibraries;
        productTermsTab->repaint ();
    }
    if (libraryNoticesTab != nullptr)
    {
        libraryNoticesTab->selected = showLibraries;
        libraryNoticesTab->repaint ();
    }
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::ensureDevicePanel ()
{
    // Either pointer being set means an earlier call already made the choice, which then stands.
    if (devicePanel != nullptr || hostSettingsLabel != nullptr)
        return;
    // The editor must already sit inside its window here, since the parent search decides between
    // standalone and hosted use. The template keyword is required because the base class depends
    // on the template parameters.
    auto* window = this->template findParentComponentOfClass<juce::StandaloneFilterWindow> ();
    if (window == nullptr)
    {
        hostSettingsLabel = makeBoldCentredLabel ("Audio/MIDI settings are managed by your host application.");
        hostSettingsLabel->setJustificationType (juce::Justification::centred);
        settingsContent.addAndMakeVisible (*hostSettingsLabel);
        return;
    }
    devicePanel = std::make_unique<SynthDeviceSettings> (window->getPluginHolder ()->deviceManager, accentColours);
    settingsContent.addAndMakeVisible (*devicePanel);
    // Raw pointers are passed, so the editor's smart pointers still own both buttons.
    devicePanel->setExtraRows ({{recordButton.get (), 32, 8}, {noticesButton.get (), 32, 10}});
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::resetEffectChainSelection ()
{
    selectedEffectChain = 0;
}
} // namespace kelvo
