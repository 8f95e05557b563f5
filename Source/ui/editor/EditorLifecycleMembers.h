#pragma once

// Construction and destruction of the editor. Included once, by FMEditor.cpp.

#include "presets/PresetLibrary.h"
#include "ui/editor/CommonPagedSynthEditor.h"
#include "ui/editor/EditorLayoutHelpers.h"
#include "ui/widgets/ProgramTypeface.h"

#include <BinaryData.h>

namespace kelvo
{
//==============================================================================
template <typename P, typename T> AccentColours CommonSynthEditor<P, T>::editorAccentColours ()
{
    return AccentColours (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
}

template <typename P, typename T>
CommonSynthEditor<P, T>::CommonSynthEditor (P& owner)
    // The typeface becomes the default before any child is made, so every
    // font of the editor resolves to it.
    : juce::AudioProcessorEditor ((ProgramTypeface::makeDefault (), static_cast<juce::AudioProcessor&> (owner))),
      processor (&owner), accentColours (editorAccentColours ())
{
    this->setOpaque (true);
    this->setLookAndFeel (&lookAndFeel);
    contentComponent.setLookAndFeel (&lookAndFeel);

    lookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, accentColours.primary);
    lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    // Then the second colour for section captions, the scroll bar thumb and
    // the menu colours from the accent's shades.
    lookAndFeel.applyAccentColours (accentColours);

    this->sendLookAndFeelChange ();
    this->repaint ();
}

template <typename P, typename T> CommonSynthEditor<P, T>::~CommonSynthEditor ()
{
    contentComponent.setLookAndFeel (nullptr);
    this->setLookAndFeel (nullptr);
}

//==============================================================================
template <typename P, typename T> CommonPagedSynthEditor<P, T>::CommonPagedSynthEditor (P& owner) : Base (owner)
{
    const bool standalone = isStandaloneProcessor (owner);

    // 1. Header.
    {
        HeaderBarCallbacks callbacks;
        callbacks[HeaderBarCallbacks::onPower] = [this] { togglePower (); };
        callbacks[HeaderBarCallbacks::onPreviousPreset] = [this] { pendingPresetStep = -1; };
        callbacks[HeaderBarCallbacks::onNextPreset] = [this] { pendingPresetStep = 1; };
        callbacks[HeaderBarCallbacks::onSettings] = [this] { showPage (settingsPageIndex); };
        callbacks[HeaderBarCallbacks::onRandomSound] = [this] { startRandomSound (); };
        callbacks[HeaderBarCallbacks::onPreviousCategory] = [this] { stepCategory (-1); };
        callbacks[HeaderBarCallbacks::onNextCategory] = [this] { stepCategory (1); };
        callbacks[HeaderBarCallbacks::onRandomLibraryPreset] = [this] { loadRandomLibraryPreset (); };
        header = HeaderBar::build (*this, accentColours, processor->getCurrentPreset (), std::move (callbacks));
    }
    if (processor->getParameter ("power") == nullptr)
        header.powerButton->onClick = nullptr;
    header.powerButton->setImage (loadLogoImage ());
    setupPresetNameEditing (*header.presetNameLabel, *processor, [this] { updatePresetNameLabels (); });
    updatePresetNameLabels ();

    // 2. Maker and product labels.
    makerLabel.setText ("KELVO AUDIO", juce::dontSendNotification);
    makerLabel.setColour (juce::Label::textColourId, themePalette ()[8]);
    makerLabel.setFont (juce::Font (8.5f, juce::Font::bold));
    juce::String product = juce::String (JucePlugin_Name).toUpperCase ();
    if (product.startsWith ("KELVO "))
        product = product.substring (6);
    productLabel.setText (product, juce::dontSendNotification);
    productLabel.setColour (juce::Label::textColourId, accentColours.primary);
    productLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    for (auto* label : {&makerLabel, &productLabel})
    {
        label->setJustificationType (juce::Justification::centredRight);
        label->setInterceptsMouseClicks (false, false);
        this->addAndMakeVisible (*label);
    }

    // 3. Navigation with the two pins.
    {
        PageNavBarCallbacks callbacks;
        callbacks[PageNavBarCallbacks::browse] = [this] { showPage (browsePageIndex); };
        callbacks[PageNavBarCallbacks::main] = [this] { showPage (mainPageIndex); };
        callbacks[PageNavBarCallbacks::effects] = [this] { showEffectsPageOrToggleBypass (); };
        callbacks[PageNavBarCallbacks::keyboard] = [this] { showPage (keyboardPageIndex); };
        callbacks[PageNavBarCallbacks::arp] = [this] { showPage (arpPageIndex); };
        callbacks[PageNavBarCallbacks::sequencer] = [this] { showPage (sequencerPageIndex); };
        callbacks[PageNavBarCallbacks::help] = [this] { showHelp (); };
        callbacks[PageNavBarCallbacks::operators] = [this] { showOperatorsPage (false); };
        callbacks[PageNavBarCallbacks::routing] = [this] { showOperatorsPage (true); };
        navBar = PageNavBar::build (*this, accentColours.primary, std::move (callbacks));
    }
    if (auto* effects = navBar.effectsButton.get ())
    {
        effects->enablePowerToggle ();
        effects->setPowerOn (processor->isEffectsPinned ());
        effects->onPowerClick = [this]
        {
            processor->effectsPinned = !processor->effectsPinned;
            navBar.effectsButton->setPowerOn (processor->effectsPinned);
        };
    }
    if (auto* sequencer = navBar.sequencerButton.get ())
    {
        sequencer->enablePowerToggle ();
        sequencer->setPowerOn (processor->isSequencerPinned ());
        sequencer->onPowerClick = [this]
        {
            processor->sequencerPinned = !processor->sequencerPinned;
            navBar.sequencerButton->setPowerOn (processor->sequencerPinned);
        };
    }
    navBar.setActivePage (currentPage, routingView);

    // 4. The logo lights with "power".
    if (auto* power = processor->getParameter ("power"))
    {
        powerAttachment = std::make_unique<juce::ParameterAttachment> (
            *power,
            [this] (float value)
            {
                header.powerButton->lit = value >= 0.5f;
                header.powerButton->repaint ();
            },
            nullptr);
        powerAttachment->sendInitialUpdate ();
    }

    // 5. Browse page and shortcut list, hidden.
    this->addChildComponent (browsePage);
    this->addChildComponent (shortcutOverlay);

    // 6. Help view with the page buttons' icons, then the notices view.
    {
        std::vector<int> icons;
        for (auto* button : navBar.buttonsInBarOrder ())
            if (button != nullptr)
                icons.push_back (button->icon);
        helpView = std::make_unique<HelpTutorialView> (accentColours, std::move (icons));
        helpView->setLogoImage (loadLogoImage ());
        helpView->onDone = [this] { closeHelp (); };
        this->addChildComponent (*helpView);
    }
    this->addChildComponent (noticesView);

    // 7. Notices view contents.
    noticesText.setReadOnly (true);
    noticesText.setMultiLine (true, true);
    noticesText.setScrollbarsShown (true);
    noticesText.setCaretVisible (false);
    noticesText.setPopupMenuEnabled (false);
    noticesText.setWantsKeyboardFocus (false);
    noticesText.setFont (juce::Font (13.0f));
    noticesText.setColour (juce::TextEditor::backgroundColourId, themePalette ().cardFill);
    noticesText.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    noticesText.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    noticesText.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    pluginFormatLogo.setImage (juce::ImageCache::getFromMemory (KelvoBinaryData::PluginFormatLogo_png,
                                                                KelvoBinaryData::PluginFormatLogo_pngSize));
    pluginFormatLogo.setTooltip ("VST is a registered trademark of Steinberg Media Technologies GmbH.");
    backToSettingsButton = std::make_unique<PresetActionButton> ("BACK TO SETTINGS", accentColours.primary);
    backToSettingsButton->onClick = [this] { toggleNoticesView (); };
    productTermsTab =
        std::make_unique<PresetActionButton> (juce::String (JucePlugin_Name).toUpperCase (), accentColours.primary);
    productTermsTab->onClick = [this] { showNoticesText (false); };
    libraryNoticesTab = std::make_unique<PresetActionButton> ("3RD PARTY", accentColours.primary);
    libraryNoticesTab->onClick = [this] { showNoticesText (true); };
    for (auto* c : std::initializer_list<juce::Component*>{&noticesText, &pluginFormatLogo, backToSettingsButton.get (),
                                                           productTermsTab.get (), libraryNoticesTab.get ()})
        noticesView.addAndMakeVisible (c);

    // 8. Shortcut list.
    addShortcutSection ("USER");
    addShortcutRow (juce::String::charToString (static_cast<juce::juce_wchar> (0xa7)), "Show / hide this list");
    addShortcutRow ("Left / Right", "Previous / next preset");
    if (standalone)
    {
        addShortcutRow (juce::String ("* / ") + "Ctrl" + " + R", "Toggle live export");
        addShortcutRow ("Space", "Stop live export");
    }

    // 9. Browse page.
    presetDetailCard = std::make_unique<PresetDetailCard> (accentColours);
    presetDetailCard->onSaveAs = [this] (bool flag) { showSaveAsOverlay (flag); };
    presetDetailCard->onEdit = [this]
    {
        if (!processor->getCurrentPreset ().isFactory.load ())
            showEditPresetDialog ();
    };
    presetDetailCard->onDelete = [this]
    {
        if (!processor->getCurrentPreset ().isFactory.load ())
            confirmDeleteCurrentPreset ();
    };
    presetDetailCard->onExport = [this] { exportUserPresets (false); };
    presetDetailCard->onToggleFavourite = [this] { toggleCurrentPresetFavourite (); };
    browsePage.addAndMakeVisible (*presetDetailCard);
    banksTitle = makeSectionLabel (browsePage, "BANKS", juce::Colours::transparentBlack);
    categoriesTitle = makeSectionLabel (browsePage, "CATEGORIES", juce::Colours::transparentBlack);
    exportBankButton = std::make_unique<PresetFileIconButton> (0, accentColours.primary);
    exportBankButton->setTooltip ("Export selected user bank (ZIP)");
    exportBankButton->onClick = [this] { exportUserPresets (true); };
    importBankButton = std::make_unique<PresetFileIconButton> (1, accentColours.primary);
    importBankButton->setTooltip ("Import user bank (ZIP) or preset (XML)");
    importBankButton->onClick = [this] { launchImportChooser (); };
    for (auto* b : {exportBankButton.get (), importBankButton.get ()})
    {
        b->plain = true;
        browsePage.addAndMakeVisible (*b);
    }
    browserViewport.setViewedComponent (&browserContent, false);
    browserViewport.setScrollBarsShown (true, false, false, false);
    browsePage.addAndMakeVisible (browserViewport);
    // The library is listed on a thread of its own from the start, so that
    // the first Browse finds it ready.
    if (auto& cache = processor->getPresetLibraryCache (); presetLibrarySerial (cache) == 0)
        startPresetLibraryScan (cache, factoryPresetFolder (), userPresetFolder ());
    settingsViewport.setViewedComponent (&settingsContent, false);
    settingsViewport.setScrollBarsShown (true, false, false, false);
    this->addChildComponent (settingsViewport);

    // 10. Main page controls, section titles, limiter, meter and help badges.
    buildMainPageControls ();

    // 11. Live export (standalone program only).
    if (standalone)
    {
        liveExportButton = std::make_unique<LiveExportButton> (
            juce::String (JucePlugin_Name) + " Live Export", [this] (const juce::File& file)
            { startLiveExportCountIn (file); }, [this] { stopLiveExport (); });
        liveExportButton->setName (juce::String (JucePlugin_Name) + " Live Export");
        this->addChildComponent (*liveExportButton);
        // The recorder converts what it finished; an existing file of the
        // recorded name is asked about inside the editor.
        liveExportButton->onConvert = [this] (const juce::File& file)
        { processor->liveExportRecorder.convertToMp3 (file); };
        liveExportButton->askToReplace = [this] (const juce::File& file, std::function<void (bool)> answer)
        { askToReplaceLiveExportFile (file, std::move (answer)); };
        recordButton = std::make_unique<PresetActionButton> ("RECORD (* / SPACE STOP)", accentColours.primary);
        recordButton->onClick = [this] { liveExportButton->triggerClick (); };
        recordButton->setTooltip ("Record what you play to a WAV file");
        settingsContent.addAndMakeVisible (*recordButton);
    }

    // 12. The MPE input controls.
    buildInputControls ();

    // 13. Tune Lock, shown on the Main page.
    tuneLockControl = makePlainKnob (*processor, contentComponent, accentColours, "tuneLock", "Tune Lock");

    // 14, 15. Settings buttons, input-mode presets and the stored selection.
    buildSettingsButtonsAndInputPresets ();

    // 16. Keyboard, panels, the remaining knobs, the FM page record and the
    // effects page widgets.
    buildInstrumentAreaControls ();

    // 17. Effect cards, play-mode look, page lists, pin indicators.
    rebuildEffectCards ();
    refreshPlayModeControls ();
    buildPageComponentLists ();
    refreshNavigationIndicators ();

    // 18. The page viewport at the back, then the scaled root.
    instrumentViewport.setViewedComponent (&contentComponent, false);
    instrumentViewport.setScrollBarsShown (true, false, false, false);
    this->addAndMakeVisible (instrumentViewport, 0);
    this->addAndMakeVisible (rootComponent);

    // 19. Everything moves into the root, which is scaled as a whole; the
    // overlay layer goes on top and lets clicks through where it is empty.
    {
        juce::Array<juce::Component*> children;
        for (auto* child : this->getChildren ())
            if (child != &rootComponent)
                children.add (child);
        for (auto* child : children)
            rootComponent.addChildComponent (child);
    }
    overlayLayer.setInterceptsMouseClicks (false, true);
    rootComponent.addAndMakeVisible (overlayLayer);
    rootComponent.addMouseListener (this, true);
    tooltipWindow = std::make_unique<EditorTooltipWindow> (*this);

    // 20. Resize limits; only the standalone program has the corner resizer.
    this->setResizable (standalone, standalone);
    this->setResizeLimits (600, 400, 4096, 2160);

    // 21. The visualization overlay (standalone program only).
    if (standalone)
    {
        visualization = createVisualization (*processor);
        if (visualization != nullptr)
            buildVisualizationOverlay ();
    }

    // 22. The tutorial on the user's first opening.
    showHelpOnFirstRun ();

    // 23. First layout, keyboard focus, refresh timer.
    resized ();
    this->setWantsKeyboardFocus (true);
    this->grabKeyboardFocus ();
    startTimer (33);
}

template <typename P, typename T> CommonPagedSynthEditor<P, T>::~CommonPagedSynthEditor ()
{
    // Overlays that go with the editor reorder nothing.
    overlayLayerWatcher.detach ();

    // 1. The audio thread stops feeding the scope at once.
    if (processor->scopeBuffer != nullptr)
        processor->scopeBuffer->visualizationActive.store (false);

    // 2. Visualization overlay callbacks.
    if (fullscreenButton != nullptr)
        fullscreenButton->onClick = nullptr;
    if (visualizationPowerButton != nullptr)
        visualizationPowerButton->onClick = nullptr;
    if (visualizationSettingsButton != nullptr)
        visualizationSettingsButton->onClick = nullptr;
    for (auto& scene : sceneButtons)
        if (scene != nullptr)
            scene->onClick = nullptr;
    visualizationPowerAttachment.reset ();

    // 3. No note of the on-screen keyboard or the performance keys stays
    // hanging: the queue behind the callbacks outlives the editor.
    if (virtualKeyboard != nullptr)
    {
        virtualKeyboard->releaseAllNotes ();
        virtualKeyboard->onMidiMessage = nullptr;
    }
    if (performanceKeys != nullptr)
    {
        performanceKeys->releaseAllNotes ();
        performanceKeys->onMidiMessage = nullptr;
        performanceKeys->midiChannelForTouch = nullptr;
        performanceKeys->pitchBendRange = nullptr;
        performanceKeys->slideController = nullptr;
        performanceKeys->onLayoutChanged = nullptr;
    }
    if (keysToggleButton != nullptr)
        keysToggleButton->onClick = nullptr;

    // 4. Chevrons and the slide-mode binding.
    if (previousPresetChevron != nullptr)
        previousPresetChevron->onClick = nullptr;
    if (nextPresetChevron != nullptr)
        nextPresetChevron->onClick = nullptr;
    slideModeAttachment.reset ();

    // 5. No tick after this point; an input edit still held back is written.
    stopTimer ();
    expressionInputWrites.flush ();

    // 6. Dialogs die with the editor, their callbacks unrun.
    for (auto& dialog : openAlertWindows)
        if (auto* window = dialog.getComponent ())
            delete window;
    openAlertWindows.clear ();

    // 7. A load this editor asked for must not leave the output faded.
    if (presetLoadPending)
        processor->presetFadeRequested.exchange (false);

    // 8. No tooltip asks the controls for their texts from here on.
    rootComponent.removeMouseListener (this);
    tooltipWindow.reset ();

    // 9. Bindings, then the effect cards.
    bypassButtonAttachment.reset ();
    effectsEnabledAttachment.reset ();
    arpOnAttachment.reset ();
    seqOnAttachment.reset ();
    lfoWaveformAttachment.reset ();
    powerAttachment.reset ();
    effectGroups.clear ();
}
} // namespace kelvo
