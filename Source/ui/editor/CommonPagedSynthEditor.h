#pragma once

// The instrument's editor: the base that every editor of the family shares
// (processor, accent colours, look-and-feel, content component) and the paged
// editor on top of it (header, page navigation, pages, overlays, refresh
// timer, layout and scale).
//
// The class template is declared here once with every member. Each subsystem
// defines its members in an implementation header of its own folder
// (…Members.h); FMEditor.cpp includes them all and instantiates the template
// for the FM instrument, the only instantiation.

#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/presets/EffectFactoryPreset.h"
#include "presets/PresetImportReader.h"
#include "presets/PresetInfo.h"
#include "presets/PresetLibraryCache.h"
#include "presets/PresetTransfer.h"
#include "processor/UserSettingsFiles.h"
#include "ui/editor/EditorLayoutHelpers.h"
#include "ui/editor/HeaderBar.h"
#include "ui/editor/HelpTutorialView.h"
#include "ui/editor/InstrumentPageControls.h"
#include "ui/editor/MpeInputSettings.h"
#include "ui/editor/PageNavBar.h"
#include "ui/effects/EffectGroup.h"
#include "ui/effects/EffectPicker.h"
#include "ui/effects/EffectSlotPresets.h"
#include "ui/effects/EffectsPageFrame.h"
#include "ui/performance/PerformanceComponents.h"
#include "ui/performance/VirtualKeyboard.h"
#include "ui/presets/PresetBackgroundWatch.h"
#include "ui/presets/PresetDetailCard.h"
#include "ui/sounddesign/SoundDesignComponents.h"
#include "ui/widgets/CurveKnob.h"
#include "ui/widgets/EditorDialog.h"
#include "ui/widgets/EditorTooltipWindow.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/KnobCells.h"
#include "ui/widgets/LfoWaveformIcon.h"
#include "ui/widgets/LiveExportButton.h"
#include "ui/widgets/PresetActionButton.h"
#include "ui/widgets/PresetAndVisualizationButtons.h"
#include "ui/widgets/RoundedTextBoxLookAndFeel.h"
#include "ui/widgets/ThemePalette.h"
#include "ui/widgets/ToastNotification.h"
#include "ui/widgets/VolumeLevelIndicator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvo
{
class SynthDeviceSettings;

//==============================================================================
template <typename Processor, typename Traits> class CommonSynthEditor : public juce::AudioProcessorEditor
{
public:
    explicit CommonSynthEditor (Processor& owner);
    ~CommonSynthEditor () override;

    // The editor's control accent: 0xff349aba, 0xff1f5c70, 0xff223a45.
    static AccentColours editorAccentColours ();

    // The processor that made the editor; never null, never owned. It hides
    // the framework's reference of the same name on purpose: the editor only
    // talks to the instrument's own type.
    Processor* processor;
    AccentColours accentColours;
    juce::Component contentComponent;
    RoundedTextBoxLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonSynthEditor)
};

//==============================================================================
template <typename Processor, typename Traits>
class CommonPagedSynthEditor : public CommonSynthEditor<Processor, Traits>, private juce::Timer
{
public:
    using Base = CommonSynthEditor<Processor, Traits>;
    using Base::accentColours;
    using Base::contentComponent;
    using Base::lookAndFeel;
    using Base::processor;

    explicit CommonPagedSynthEditor (Processor& owner);
    ~CommonPagedSynthEditor () override;

    //==========================================================================
    // Framework overrides.
    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged () override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void resized () override;

    //==========================================================================
    // Header actions.
    void stepPreset (juce::uint32 now);
    void stepCategory (int direction);
    void loadRandomLibraryPreset ();
    // Also known as requestPresetLoad: raises the fade and hands the preset on.
    void startPresetLoad (const PresetInfo& preset);
    void startRandomSound ();
    void updatePresetNameLabels ();
    void setupPresetNameEditing (juce::Label& label, Processor& owner, std::function<void ()> onDone);
    void togglePower ();

    //==========================================================================
    // Pages and overlays.
    void showPage (int page);
    void showOperatorsPage (bool routing);
    void showEffectsPageOrToggleBypass ();
    void showHelp ();
    void closeHelp ();
    // The tutorial opens by itself once per user: the marker is written as it opens.
    void showHelpOnFirstRun ();
    void refreshNavigationIndicators ();
    void addShortcutSection (const juce::String& title);
    void addShortcutRow (const juce::String& key, const juce::String& description);
    void toggleShortcutList ();
    void toggleNoticesView ();
    void showNoticesText (bool showLibraries);
    void ensureDevicePanel ();
    void resetEffectChainSelection ();

    //==========================================================================
    // Toasts and dialogs.
    void showToast (const juce::String& title, const juce::String& message);
    void showDialogInEditor (EditorDialog* dialog);

    //==========================================================================
    // Layout.
    int performanceKeysExtraHeight () const;
    int pageTopShift () const;
    void paintCardPass (juce::Graphics& g, juce::Viewport& viewport, const std::vector<juce::Rectangle<int>>& cards,
                        juce::Colour colour, bool paintEffectCardFrames);
    // Scope feed rule: the visualization or the performance keys are shown
    // and the editor is on screen.
    void updateScopeFeed ();

    //==========================================================================
    // Preset system.
    void completePresetLoad (const PresetInfo& preset, std::int64_t serial);
    void rebuildPresetList ();
    void refreshPresetList ();
    void scrollPresetListToCurrent ();
    void showSaveAsOverlay (bool flag);
    void showEditPresetDialog ();
    void confirmDeleteCurrentPreset ();
    void exportUserPresets (bool asBank);
    void importChosenPresetFile (juce::FileChooser& chooser);
    void toggleCurrentPresetFavourite ();
    void launchImportChooser ();

    //==========================================================================
    // Effect chain page.
    void rebuildEffectCards ();
    void rebuildEffectsBypassBinding ();
    void updateEffectsBypassView ();
    void refreshPlayModeControls ();

    //==========================================================================
    // Sound design: operators, the random sound and the visualization.
    void refreshOperatorControls (Processor& owner, typename Traits::PageControls& controls);
    void makeRandomSound (std::int64_t serial);
    std::unique_ptr<FMTunnelVisualization> createVisualization (Processor& owner);
    void setVisualizationFullscreen (bool shouldBeFullscreen);
    void layoutVisualizationControls (float scale);

    //==========================================================================
    // Members that later work defines, each in its own folder; declared here
    // so that the class has one shape throughout.
    // Preset browser, save, edit and delete.
    void addBankButton (const juce::String& bankId, const juce::String& title);
    void saveCurrentSoundAsUserPreset (const juce::String& name, const juce::String& category, bool confirmed,
                                       const juce::String& description, const juce::String& bankTitle,
                                       const juce::String& bankId, const juce::String& presetId);
    void applyPresetEdit (juce::Component* dialog, const juce::String& name, const juce::String& category,
                          const juce::String& presetId, const juce::String& bankId, int result);
    void deleteUserPresetConfirmed (const juce::String& name, const juce::String& category,
                                    const juce::String& presetId, const juce::String& bankId, int result);
    // Import and export.
    void copyExportToChosenFile (juce::FileChooser& chooser);
    juce::Result checkImportChoices (const juce::XmlElement& preset);
    void applyImportChoice (int result, PendingPresetImport& pending);
    // What the choosers call with their file; an empty file does nothing.
    // The file is read on a thread of its own; the dialog follows when it ends.
    void importPresetFile (const juce::File& chosen);
    void watchPresetImportRead ();
    void finishPresetImportRead ();
    void showPresetImportDialog (std::shared_ptr<PendingPresetImport> pending);
    // The library as the browser lists it, and its watch while a listing runs.
    std::vector<PresetInfo> browserPresetLibrary ();
    void watchPresetListing ();
    void reportUnreadablePresetFiles (const std::vector<UnreadablePresetFile>& files);
    void showUnreadablePresetFiles ();
    // An existing file is only replaced once the user has said so.
    void exportUserPresetsTo (const juce::File& chosen, bool replaceConfirmed = false);
    // Effect chain page: cards, presets and knob help.
    void showAddEffectPicker (std::function<bool (InstrumentEffectType)> filter,
                              std::function<void (InstrumentEffectType)> choose,
                              std::function<void (InstrumentEffectType, const EffectFactoryPreset&)> chooseWithPreset);
    void appendEffect (InstrumentEffectType type);
    void appendEffectWithPreset (InstrumentEffectType type, const EffectFactoryPreset& preset);
    void insertEffectFromPicker (int slot, bool before, InstrumentEffectType type);
    void insertEffectWithPresetFromPicker (int slot, bool before, InstrumentEffectType type,
                                           const EffectFactoryPreset& preset);
    void showInsertEffectPicker (juce::Component::SafePointer<juce::Component> button, int slot, bool before);
    void showReplaceEffectPicker (int slot, juce::Component& target);
    void replaceEffectType (int slot, InstrumentEffectType type);
    void replaceEffectWithPreset (int slot, InstrumentEffectType type, const EffectFactoryPreset& preset);
    void swapEffectCards (int slotA, int slotB);
    void applyEffectSlotPreset (int slot, InstrumentEffectType type, int index);
    // The PRESET menu of a card, with the card's preset ticked.
    juce::PopupMenu effectPresetMenuFor (int slot, InstrumentEffectType type);
    void showEffectPresetMenu (int slot, InstrumentEffectType type, juce::Component& target);
    EffectSlotValueReader effectSlotValueReader (int slot) const;
    void showEffectKnobHelp (EffectGroup& card, size_t knob);
    // Settings page and MPE input.
    void buildInputControls ();
    void buildSettingsButtonsAndInputPresets ();
    std::array<LabelledControl*, 8> inputControls ();
    juce::Rectangle<int> layoutInputGrid (juce::Rectangle<int> area, const std::array<LabelledControl*, 8>& controls);
    void saveManualInputEdit ();
    void setParameterPlainValue (const juce::String& parameterId, int value);
    ExpressionInputSettings readInputSettings (int presetIndex);
    void applyInputModePreset (int presetIndex);
    void selectInputModePreset (int presetIndex);
    void showVisualizationSettingsMenu ();
    // Visualization overlay.
    void buildVisualizationOverlay ();
    void applyVisualizationSettings (const VisualizationSettings& settings);
    void selectVisualizationScene ();
    void updateOverlayTitle ();
    int nextAutomaticScene (int current);
    // Main and Operators pages.
    void buildMainPageControls ();
    void buildInstrumentAreaControls ();
    void buildInstrumentControls (typename Traits::PageControls& controls);
    void registerCardInfo (CardInfoButton& button, juce::String title, juce::String text);
    void setFilterShapeControlsVisible (bool visible);
    void setEnvelopeControlsVisible (bool visible);
    int layoutEnvelopeSection (int y, KnobCardList& cards);
    int layoutMainPage (int y, KnobCardList& cards);
    int layoutOperatorsPage (int y, KnobCardList& cards);
    void layoutFilledCell (ParamKnob& knob, CardInfoButton* info, int x, int y, KnobCardList& cards);
    void layoutFilledCell (LabelledControl& control, CardInfoButton* info, int x, int y, KnobCardList& cards);
    void buildPageComponentLists ();
    // The knobs that follow their live modulation, in the timer's order.
    std::vector<ParamKnob*> modulatedKnobs ();
    // Live export's start and stop (standalone program).
    void startLiveExportCountIn (const juce::File& file);
    void stopLiveExport ();
    void startLiveExportRecorder ();
    // Shows why a recording cannot start and puts RECORD back to idle.
    void abandonLiveExport (const juce::String& why);
    void askToReplaceLiveExportFile (const juce::File& file, std::function<void (bool)> answer);

    //==========================================================================
    // Refresh timer.
    void timerCallback () override;
    // The timer's period; 0 while it is stopped.
    int refreshIntervalMilliseconds () const noexcept { return getTimerInterval (); }
    // Clocks of the tick; empty means the system's millisecond counters.
    std::function<double ()> highResolutionClock;
    std::function<juce::uint32 ()> millisecondClock;

    //==========================================================================
    // Page and overlay state.
    bool firstLayoutDone = false; // the layout flag of the first pass
    PresetExportFiles presetExportFiles; // presetExportFolder and presetExportFile
    std::unique_ptr<juce::FileChooser> fileChooser;                              // presetFileChooser
    std::vector<juce::Component::SafePointer<juce::Component>> openAlertWindows; // openDialogs
    int currentPage = mainPageIndex;
    int xOffset = 0, yOffset = 0;
    int pendingPresetStep = 0;
    juce::uint32 lastPresetStepTime = 0;
    juce::uint32 lastOperatorRefreshTime = 0;
    juce::File liveExportFile;
    int liveExportCountIn = 0;
    juce::uint32 liveExportDeadline = 0;
    HeaderBar header;
    PageNavBar navBar;
    std::unique_ptr<juce::ParameterAttachment> powerAttachment;

    // Page containers and their views.
    juce::Component browsePage;
    juce::Component browserContent; // presetListContent
    juce::Component settingsContent;
    juce::Component shortcutOverlay;
    juce::Component noticesView;
    juce::TextEditor noticesText;
    juce::ImageComponent pluginFormatLogo;
    juce::Viewport browserViewport; // presetListViewport
    juce::Viewport settingsViewport;

    // Browse page and dialogs.
    struct PresetListSection
    {
        std::unique_ptr<juce::Label> header;
        std::vector<PresetActionButton*> rows;
    };
    std::vector<std::unique_ptr<PresetActionButton>> presetRowButtons;
    std::vector<PresetInfo> libraryPresets; // listedPresets
    std::vector<PresetListSection> presetListSections;
    std::vector<std::unique_ptr<PresetActionButton>> bankButtons;
    std::vector<std::unique_ptr<PresetActionButton>> filterButtons;
    std::unique_ptr<ToastNotification> toast; // activeToast
    std::unique_ptr<PresetDetailCard> presetDetailCard;
    std::unique_ptr<juce::Label> banksTitle, categoriesTitle;
    std::unique_ptr<PresetFileIconButton> exportBankButton; // bankExportButton
    std::unique_ptr<PresetFileIconButton> importBankButton; // bankImportButton
    juce::String selectedBankId;
    juce::StringArray selectedPresetFilters;
    std::int64_t presetLoadSerial = 0;
    bool presetLoadPending = false;
    // The listing the browser shows, by the cache's serial, and the files it left out.
    juce::uint64 listedPresetSerial = 0;
    std::vector<UnreadablePresetFile> unreadablePresetFiles;
    PresetBackgroundWatch presetListingWatch{[this] { watchPresetListing (); }};
    // An import being read, the time it started and, past half a second, its progress dialog.
    std::unique_ptr<PresetImportReader> presetImportRead;
    juce::uint32 presetImportStarted = 0;
    juce::Component::SafePointer<EditorDialog> presetImportProgress;
    PresetBackgroundWatch presetImportWatch{[this] { watchPresetImportRead (); }};

    // Settings page.
    std::unique_ptr<SynthDeviceSettings> devicePanel;
    std::unique_ptr<juce::Label> hostSettingsLabel;
    std::vector<std::unique_ptr<PresetActionButton>> inputPresetButtons;
    std::vector<std::unique_ptr<CardInfoButton>> inputPresetInfoButtons;
    std::unique_ptr<PresetActionButton> shortcutsButton;
    std::unique_ptr<PresetActionButton> noticesButton;
    std::unique_ptr<PresetActionButton> backToSettingsButton;
    std::unique_ptr<PresetActionButton> productTermsTab, libraryNoticesTab;
    bool applyingInputPreset = false;
    bool shortcutsVisible = false;
    bool helpVisible = false;
    std::unique_ptr<HelpTutorialView> helpView;
    bool noticesVisible = false;
    bool noticesShowLibraries = false;
    bool keyboardFlag = false; // the on-screen keyboard fills the window
    struct ShortcutRow
    {
        std::unique_ptr<juce::Label> keyLabel;
        std::unique_ptr<juce::Label> textLabel;
        bool heading = false;
    };
    std::vector<ShortcutRow> shortcutRows;
    // Layout state.
    bool aspectLocked = false;
    double aspectRatio = 0.0;
    bool keysStripVisible = false;
    // The settings page's input controls, in grid order, and the two curve
    // controls (built, placed on no page).
    LabelledControl tuneLockControl;
    LabelledControl midiChannelControl, inputModeControl, pitchRangeControl, mpeRangeControl, lowerMembersControl,
        upperMembersControl, slideCcControl, slideModeControl;
    std::unique_ptr<juce::ParameterAttachment> slideModeAttachment;
    // Manual input edits reach the per-user file at most every 250 ms while
    // a control moves; the last one is always written.
    ExpressionInputWriteLimiter expressionInputWrites{[] (const ExpressionInputSettings& settings)
                                                      { saveExpressionInputSettings (settings); }};
    CurveKnob atCurveControl, wheelCurveControl;

    // Instrument-area controls.
    ParamKnob volumeKnob, instrumentLevelKnob, tempoKnob, lfoRateKnob, swellKnob, playModeKnob, velocityRangeKnob,
        glideKnob, pitchSlideKnob, transposeKnob, vibratoKnob, vibratoRateKnob, attackKnob, decayKnob, sustainKnob,
        releaseKnob, filterCutoffKnob, resonanceKnob, driveKnob;
    std::array<std::unique_ptr<CardInfoButton>, 20> cardInfoButtons;
    std::unique_ptr<MasterLimiterButton> limiterButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> limiterAttachment;
    std::unique_ptr<LiveExportButton> liveExportButton;
    std::unique_ptr<PresetActionButton> recordButton;
    std::unique_ptr<VolumeLevelIndicator> outputMeter;
    std::unique_ptr<LfoWaveformIcon> lfoWaveformIcon;
    std::unique_ptr<juce::ParameterAttachment> lfoWaveformAttachment;
    std::unique_ptr<VirtualKeyboard> virtualKeyboard;
    std::unique_ptr<ArpPanel<Processor>> arpPanel;
    std::unique_ptr<SequencerPanel<Processor>> sequencerPanel;
    std::unique_ptr<juce::ParameterAttachment> arpOnAttachment, seqOnAttachment;
    // The instrument's page record, chosen by the traits.
    typename Traits::PageControls instrumentPage;
    bool routingView = false; // the Operators page shows ROUTING
    juce::Rectangle<int> glideDimmedCard; // Glide's card while Poly dims it

    // Visualization overlay (standalone program only).
    std::unique_ptr<FMTunnelVisualization> visualization;
    std::unique_ptr<ScopeFullscreenButton> fullscreenButton;
    std::unique_ptr<MinimalPowerButton> visualizationPowerButton;
    std::unique_ptr<juce::ParameterAttachment> visualizationPowerAttachment;
    std::unique_ptr<ScopeChevronButton> previousPresetChevron, nextPresetChevron;
    std::unique_ptr<ScopeSettingsButton> visualizationSettingsButton;
    std::vector<std::unique_ptr<VisualSceneButton>> sceneButtons;
    int currentScene = 1;
    std::vector<int> sceneDeck;
    int sceneDeckIndex = 0;
    double lastTickTime = 0.0, sceneBeats = 0.0;
    std::unique_ptr<PerformanceKeysOverlay> performanceKeys;
    std::unique_ptr<KeysToggleButton> keysToggleButton;
    VisualizationSettings visualizationSettings;
    juce::String visualizationCaptionKey, visualizationCaption;
    float overlayScale = 1.0f;
    bool visualizationFullscreen = false;
    juce::Rectangle<int> sizeBeforeFullscreen;
    float scaleBeforeFullscreen = 1.0f;

    // Section titles and labels.
    std::unique_ptr<juce::Label> inOutTitle, performanceTitle, envelopeTitle, filterShapeTitle, controlTitle,
        instrumentTitle;
    std::unique_ptr<juce::Label> hostTempoLabel;
    juce::Label makerLabel;
    juce::Label productLabel;
    // Main, Instrument, Operators, Effects, Keyboard, Sample, Kit, Layer 2.
    std::array<std::vector<juce::Component*>, 8> pageComponents;

    // Effects page.
    std::unique_ptr<MinimalPowerButton> bypassButton;
    // Beside the bypass button: whether the chain plays or is bypassed.
    std::unique_ptr<juce::Label> bypassLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassButtonAttachment;
    std::unique_ptr<juce::ParameterAttachment> effectsEnabledAttachment;
    std::vector<std::unique_ptr<juce::Button>> effectChainTabs;
    int selectedEffectChain = 0;
    std::unique_ptr<MinimalAddButton> addEffectButtonHidden, addEffectButton;
    // The one-line hint beside the add button of an empty chain.
    std::unique_ptr<juce::Label> addEffectHint;
    std::vector<std::unique_ptr<EffectGroup>> effectGroups;
    std::vector<std::unique_ptr<EffectGroup>> retiredEffectGroups;
    std::vector<juce::Component*> effectCardComponents;
    std::vector<juce::Component*> effectCardKnobComponents;

    // Root and scale.
    juce::Viewport instrumentViewport;
    bool layoutInProgress = false;
    juce::Component rootComponent;
    // The top child of rootComponent over the whole design area: parent of
    // the toast, the dialogs and the save-as overlay.
    juce::Component overlayLayer;
    // The visualization and keys buttons sit on the editor itself, above the
    // root; while a dialog or the save-as overlay is open they go under it.
    void keepBarButtonsUnderOverlays ();
    ChildListWatcher overlayLayerWatcher{overlayLayer, [this] { keepBarButtonsUnderOverlays (); }};
    // Over everything, the root and the bar buttons included; made after the
    // root has taken the editor's other children.
    std::unique_ptr<EditorTooltipWindow> tooltipWindow;
    float uiScale = 1.0f;
    std::vector<juce::Rectangle<int>> cardList;
    std::vector<juce::Rectangle<int>> dimmedCardList;
    // Set when a pass resized the window itself; the pass then runs again.
    bool relayoutAfterPass = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonPagedSynthEditor)
};

class FMProcessor;
} // namespace kelvo
