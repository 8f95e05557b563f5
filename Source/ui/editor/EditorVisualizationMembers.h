/*
 * Creates and places the controls drawn over the visualization and switches between the normal
 * interface and the full-window view. buildVisualizationOverlay must come first, as it loads the
 * settings and makes the controls that the other methods mostly test for null. User choices are
 * made on a copy of visualizationSettings and passed to applyVisualizationSettings, which saves
 * them, updates the view and corrects the timer rate. The preset arrows only leave a step in
 * pendingPresetStep for the timer, and the timer also drives the frames and the scene rotation
 * that selectVisualizationScene starts.
 */
#pragma once

// The standalone program's full-window visualization: the overlay controls,
// switching the view on and off, the title line and its preset arrows, the
// scene choice with its automatic rotation and the visualization settings.
// Also the tutorial's first opening. Included once, by FMEditor.cpp.

#include "ui/editor/CommonPagedSynthEditor.h"
#include "ui/editor/EditorHeaderMembers.h"
#include "ui/editor/EditorLayoutHelpers.h"

#include <cmath>

namespace kelvo
{
namespace visualizationoverlay
{
constexpr const char* productName = "Kelvo Vorrel";

inline int roundHalfEven (float value)
{
    // Follows the current floating-point rounding mode, by default halves to the even neighbour:
    // 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int> (std::nearbyint (value));
}

// The six scene buttons: scenes 1 to 5, then the random display.
constexpr int sceneOrder[6] = {1, 2, 3, 4, 5, 0};
} // namespace visualizationoverlay

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::buildVisualizationOverlay ()
{
    using namespace visualizationoverlay;
    // Every callback below holds the editor weakly and does nothing, or returns a fallback, once
    // it is gone.
    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    const auto colour = accentColours.primary;

    if (helpView != nullptr)
        helpView->setVisualizationAvailable (true);
    // Loaded before the buttons are made, because their initial toggle states are taken from it.
    visualizationSettings = loadVisualizationSettings (productName);
    // The visualization must already exist here, as it is used without a test. It is added hidden
    // and shown by setVisualizationFullscreen.
    this->addChildComponent (*visualization);

    fullscreenButton = std::make_unique<ScopeFullscreenButton> (colour);
    fullscreenButton->onClick = [self]
    {
        if (auto* editor = self.getComponent ())
            editor->setVisualizationFullscreen (!editor->visualizationFullscreen);
    };
    this->addAndMakeVisible (*fullscreenButton);

    visualizationPowerButton = std::make_unique<MinimalPowerButton> (colour);
    visualizationPowerButton->setImage (loadLogoImage ());
    visualizationPowerButton->setTooltip ("Sound on / off");
    visualizationPowerButton->onClick = [self]
    {
        // Runs the handler of the header's power button, so both buttons switch the sound in the
        // same way.
        if (auto* editor = self.getComponent ())
            if (editor->header.powerButton != nullptr && editor->header.powerButton->onClick)
                editor->header.powerButton->onClick ();
    };
    this->addChildComponent (*visualizationPowerButton);
    if (auto* power = processor->getParameter ("power"))
    {
        auto* button = visualizationPowerButton.get ();
        visualizationPowerAttachment = std::make_unique<juce::ParameterAttachment> (
            *power,
            [button] (float value)
            {
                // The light follows the parameter and not the click, so it is also right when the
                // host or the header button changes the power.
                button->lit = value >= 0.5f;
                button->repaint ();
            },
            nullptr);
        // Without this the button would stay at its default look until the first change of the
        // parameter.
        visualizationPowerAttachment->sendInitialUpdate ();
    }

    previousPresetChevron = std::make_unique<ScopeChevronButton> (-1, colour);
    nextPresetChevron = std::make_unique<ScopeChevronButton> (1, colour);
    previousPresetChevron->setTooltip ("Previous preset");
    nextPresetChevron->setTooltip ("Next preset");
    previousPresetChevron->onClick = [self]
    {
        if (auto* editor = self.getComponent ())
            editor->pendingPresetStep = -1;
    };
    nextPresetChevron->onClick = [self]
    {
        if (auto* editor = self.getComponent ())
            editor->pendingPresetStep = 1;
    };
    this->addChildComponent (*previousPresetChevron);
    this->addChildComponent (*nextPresetChevron);

    visualizationSettingsButton = std::make_unique<ScopeSettingsButton> (colour);
    visualizationSettingsButton->setTooltip ("Visualization settings");
    visualizationSettingsButton->onClick = [self]
    {
        if (auto* editor = self.getComponent ())
            editor->showVisualizationSettingsMenu ();
    };
    this->addChildComponent (*visualizationSettingsButton);

    for (const int scene : sceneOrder)
    {
        auto button = std::make_unique<VisualSceneButton> (scene, colour);
        button->onClick = [self, scene]
        {
            if (auto* editor = self.getComponent ())
            {
                // A copy is changed because applyVisualizationSettings compares and stores the
                // whole set itself; the editor's own settings stay untouched until then.
                auto settings = editor->visualizationSettings;
                settings.scene = scene;
                editor->applyVisualizationSettings (settings);
            }
        };
        button->setToggleState (scene == visualizationSettings.scene, juce::dontSendNotification);
        this->addChildComponent (*button);
        sceneButtons.push_back (std::move (button));
    }

    performanceKeys = std::make_unique<PerformanceKeysOverlay> (colour);
    performanceKeys->onMidiMessage = [self] (const juce::MidiMessage& message)
    {
        // The strip's messages go into the processor's queue and are not played from this thread
        // directly.
        if (auto* editor = self.getComponent ())
            editor->processor->uiMidiQueue.push (message);
    };
    performanceKeys->midiChannelForTouch = [self] (int touch)
    {
        auto* editor = self.getComponent ();
        // The fallbacks here and in the next two callbacks only serve a strip that outlives the
        // editor.
        return editor != nullptr ? editor->processor->getMpeMemberChannel (touch) : 1;
    };
    performanceKeys->pitchBendRange = [self]
    {
        auto* editor = self.getComponent ();
        return editor != nullptr ? editor->processor->getActivePitchBendRange () : 48;
    };
    performanceKeys->slideController = [self]
    {
        auto* editor = self.getComponent ();
        return editor != nullptr ? editor->processor->getSlideController () : 74;
    };
    performanceKeys->onLayoutChanged = [self] (int option, int count)
    {
        if (auto* editor = self.getComponent ())
        {
            // The strip has already changed its own layout when it reports this, so the values are
            // stored and saved without going through applyVisualizationSettings. The option is
            // reduced to a flag, and setLayout below turns that flag back into 1 or 0.
            editor->visualizationSettings.keysFullRange = option != 0;
            editor->visualizationSettings.keysLowestNote = count;
            saveVisualizationSettings (editor->visualizationSettings, productName);
        }
    };
    this->addChildComponent (*performanceKeys);

    keysToggleButton = std::make_unique<KeysToggleButton> (colour);
    keysToggleButton->onClick = [self]
    {
        if (auto* editor = self.getComponent ())
        {
            auto settings = editor->visualizationSettings;
            settings.showVirtualKeys = !settings.showVirtualKeys;
            editor->applyVisualizationSettings (settings);
        }
    };
    keysToggleButton->setToggleState (visualizationSettings.showVirtualKeys, juce::dontSendNotification);
    this->addAndMakeVisible (*keysToggleButton);
    if (helpView != nullptr)
        helpView->setPerformanceKeysAvailable (true);

    // The loaded settings are pushed out only now that all controls exist. The scene comes last,
    // since selectVisualizationScene reads both the settings and the visualization.
    performanceKeys->setLayout (visualizationSettings.keysFullRange ? 1 : 0, visualizationSettings.keysLowestNote);
    performanceKeys->setVisible (visualizationSettings.showVirtualKeys);
    visualization->applySettings (visualizationSettings);
    selectVisualizationScene ();
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::setVisualizationFullscreen (bool show)
{
    if (visualization == nullptr || fullscreenButton == nullptr)
        return;

    // 1. and 2.
    if (show)
    {
        // Taken before anything below changes the layout, and only on the way in, so leaving still
        // finds the earlier size and scale.
        sizeBeforeFullscreen = {0, 0, this->getWidth (), this->getHeight ()};
        scaleBeforeFullscreen = uiScale;
    }
    // Set before resized () is called, because layoutVisualizationControls chooses its positions
    // by this flag.
    visualizationFullscreen = show;
    fullscreenButton->setToggleState (show, juce::dontSendNotification);

    // 3. The normal interface steps aside.
    rootComponent.setVisible (!show);
    visualization->setVisible (show);
    for (juce::Component* c : std::initializer_list<juce::Component*>{visualizationPowerButton.get (),
                                                                      visualizationSettingsButton.get (),
                                                                      previousPresetChevron.get (),
                                                                      nextPresetChevron.get ()})
        if (c != nullptr)
            c->setVisible (show);
    for (auto& scene : sceneButtons)
        scene->setVisible (show);

    // 4. A faster tick for frame rates above 30.
    const int interval = show && visualizationSettings.frameRate > 30 ? 16 : 33;
    // Restarting a timer begins its interval anew, so it is left alone when the rate already fits.
    if (this->getTimerInterval () != interval)
        this->startTimer (interval);

    if (show)
    {
        // 6. The first frame shows the present, not older sound.
        visualization->restartAnimation ();
        visualization->toFront (false);
        updateOverlayTitle ();
        // Draws at once instead of waiting for the next tick. The title is updated just before, as
        // it sets the caption passed here.
        visualization->updateFrame (processor->getCurrentPreset (), visualizationCaption);
    }
    else if (processor->scopeBuffer != nullptr)
    {
        // 7.
        processor->scopeBuffer->visualizationActive.store (performanceKeys != nullptr &&
                                                           performanceKeys->isVisible ());
    }

    // 8. Escape must reach the editor.
    fullscreenButton->toFront (false);
    resized ();
    this->repaint ();
    this->grabKeyboardFocus ();
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::updateOverlayTitle ()
{
    if (previousPresetChevron == nullptr || nextPresetChevron == nullptr || visualization == nullptr)
        return;
    const auto& preset = processor->getCurrentPreset ();
    const juce::String name = preset.name.get ();
    const juce::String presetId = preset.presetId.get ();
    // Recorded first, so the timer's comparison finds this preset already handled and does not
    // rebuild the title.
    visualizationCaptionKey = name + presetId;

    // The category and the preset's place among the listed presets of it.
    const juce::String category = preset.category.get ();
    // The plain category is the fallback, kept when the library is empty or the preset is not in
    // the list.
    visualizationCaption = category;
    if (category.isNotEmpty () && !libraryPresets.empty ())
    {
        const juce::String bankId = preset.bankId.get ();
        const bool factory = preset.isFactory.load ();
        int count = 0, position = 0;
        // Counts the whole category and notes the place of the match: the third of 12 rows in
        // "Bass" gives "Bass 3/12". The id alone does not decide, bank and factory flag must agree
        // too.
        for (const auto& row : libraryPresets)
        {
            if (row.category != category)
                continue;
            ++count;
            if (row.presetId == presetId && row.bankId == bankId && row.factory == factory)
                position = count;
        }
        if (position > 0)
            visualizationCaption = category + " " + juce::String (position) + "/" + juce::String (count);
    }

    // Uses the scale kept from the last layout, since this method also runs from the timer, where
    // no scale is passed in.
    const int unit = visualizationUnitSize (static_cast<float> (this->getHeight ()), overlayScale);
    const auto rects =
        layoutTitleOverlay (this->getWidth (), unit, overlayScale, visualizationoverlay::productName, name);
    // Entries 1 and 3 of the title layout are the places for the two arrows, so their order in
    // layoutTitleOverlay matters here.
    previousPresetChevron->setBounds (rects[1]);
    nextPresetChevron->setBounds (rects[3]);
    previousPresetChevron->toFront (false);
    nextPresetChevron->toFront (false);
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::layoutVisualizationControls (float s)
{
    using visualizationoverlay::roundHalfEven;
    if (fullscreenButton == nullptr)
        return;
    const int W = this->getWidth (), H = this->getHeight ();
    // The top-bar layout places the two bar buttons in the root's design
    // space; they are children of the editor itself.
    auto fromDesign = [this] (juce::Rectangle<int> r) { return this->getLocalArea (&rootComponent, r); };

    // 1.
    if (visualizationFullscreen)
    {
        // At a scale of 1.5 the button is 24 wide with a margin of 3, so in a window 1200 wide it
        // starts at x 1173. The lower limits keep it at least 1 wide and on screen.
        const int size = juce::jmax (roundHalfEven (16.0f * s), 1);
        const int m = roundHalfEven (2.0f * s);
        fullscreenButton->setBounds (juce::jmax (W - m - size, 0), m + yOffset, size, size);
    }
    else
    {
        // Converts the button's bounds in place, so they must be in design space on entry. The
        // top-bar layout has to set them anew before each call, or the conversion would be applied
        // twice. The keys toggle below follows the same rule.
        fullscreenButton->setBounds (fromDesign (fullscreenButton->getBounds ()));
    }
    fullscreenButton->toFront (false);

    // 2.
    if (visualizationPowerButton != nullptr)
    {
        const int side =
            juce::jmax (visualizationUnitSize (static_cast<float> (H), s) - roundHalfEven (28.0f * s), 24);
        visualizationPowerButton->setBounds (roundHalfEven (18.0f * s), roundHalfEven (14.0f * s), side, side);
        visualizationPowerButton->toFront (false);
    }

    // 3. to 5. The column under the eye: keys toggle (full window only),
    // gear, scenes 1 to 5, random display.
    const auto eye = fullscreenButton->getBounds ();
    // With an eye 24 high at y 3 and a scale of 1.5 the step is 30. In the full window the keys
    // toggle then stands at 33, the gear at 63 and the scenes at 93, 123 and so on.
    const int step = eye.getHeight () + roundHalfEven (4.0f * s);
    int y0 = eye.getY () + (visualizationFullscreen && keysToggleButton != nullptr ? step : 0);
    if (visualizationSettingsButton != nullptr)
    {
        visualizationSettingsButton->setBounds (eye.getX (), y0 + step, eye.getWidth (), eye.getHeight ());
        visualizationSettingsButton->toFront (false);
        // Advanced only when the gear exists, so the scenes close up without a gap if it does not.
        y0 += step;
    }
    for (size_t i = 0; i < sceneButtons.size (); ++i)
    {
        sceneButtons[i]->setBounds (eye.getX (), y0 + static_cast<int> (i + 1) * step, eye.getWidth (),
                                    eye.getHeight ());
        sceneButtons[i]->toFront (false);
    }

    // 6. The keys strip along the bottom edge.
    if (performanceKeys != nullptr)
    {
        // Stays 0 for a hidden strip in the normal window. In the full window the height is a
        // ninth of the width within 90 to 260, so 1200 gives 133.
        int h = 0;
        if (visualizationFullscreen)
            h = juce::jlimit (90, 260, W / 9);
        else if (performanceKeys->isVisible ())
            h = roundHalfEven (110.0f * uiScale);
        // The strip is never taller than the window, which keeps its top edge from going negative.
        h = juce::jmin (h, H);
        performanceKeys->setBounds (0, H - h, W, h);
        performanceKeys->toFront (false);
    }

    // 7.
    if (keysToggleButton != nullptr)
    {
        if (visualizationFullscreen)
            keysToggleButton->setBounds (eye.translated (0, step));
        else
            keysToggleButton->setBounds (fromDesign (keysToggleButton->getBounds ()));
        keysToggleButton->toFront (false);
    }

    // 8.
    fullscreenButton->toFront (false);
    // Raised again because the strip was brought to the front in between and would cover the lower
    // end of the column where they overlap.
    if (visualizationSettingsButton != nullptr)
        visualizationSettingsButton->toFront (false);
    for (auto& scene : sceneButtons)
        scene->toFront (false);
    // Stored before the title is laid out, because updateOverlayTitle reads the scale from here.
    overlayScale = s;
    updateOverlayTitle ();
}

template <typename P, typename T> int CommonPagedSynthEditor<P, T>::nextAutomaticScene (int current)
{
    if (visualization == nullptr)
        return 1;
    // Doubles as the test for a deck not yet made. Once shuffled the same order repeats, so all
    // five scenes appear before one returns, apart from a skip.
    if (sceneDeck.size () != 5)
    {
        sceneDeck = {1, 2, 3, 4, 5};
        auto& random = editorThreadRandom ();
        // Each position from the last down swaps with a random one at or below it, which gives
        // every order the same chance.
        for (int i = 4; i >= 1; --i)
            std::swap (sceneDeck[(size_t)i], sceneDeck[(size_t)random.nextInt (i + 1)]);
        sceneDeckIndex = 0;
    }
    int scene = sceneDeck[(size_t)sceneDeckIndex];
    sceneDeckIndex = (sceneDeckIndex + 1) % 5;
    // One skip is enough because the deck holds no scene twice. With the deck 3, 1, 5, 2, 4, index
    // 0 and scene 3 showing, 3 is passed over, 1 is returned and the index ends at 2.
    if (scene == current)
    {
        scene = sceneDeck[(size_t)sceneDeckIndex];
        sceneDeckIndex = (sceneDeckIndex + 1) % 5;
    }
    return scene;
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::selectVisualizationScene ()
{
    if (visualization == nullptr)
        return;
    if (visualizationSettings.scene == 0)
    {
        currentScene = nextAutomaticScene (currentScene);
        // Gives the new scene its full 32 beats, whatever the previous one had already used up.
        sceneBeats = 0.0;
        visualization->setScene (currentScene);
    }
    else
    {
        // currentScene is left as it is here; it tracks the automatic rotation only.
        visualization->setScene (visualizationSettings.scene);
    }
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::applyVisualizationSettings (const VisualizationSettings& settings)
{
    // The plug-in shows no visualization and keeps no settings file for it.
    if (visualization == nullptr)
        return;

    // 1. and 2.
    visualizationSettings = settings;
    // Saved on each call, whether or not a value differs from before.
    saveVisualizationSettings (visualizationSettings, visualizationoverlay::productName);
    visualization->applySettings (visualizationSettings);
    // With automatic rotation chosen this moves on to another scene, even if the change concerned
    // something else such as the keys.
    selectVisualizationScene ();

    // 3.
    for (auto& button : sceneButtons)
        button->setToggleState (button->scene == visualizationSettings.scene, juce::dontSendNotification);

    // 4. Held strip notes end before the strip goes.
    if (performanceKeys != nullptr && performanceKeys->isVisible () != visualizationSettings.showVirtualKeys)
    {
        // Releasing comes before hiding, while the strip can still send the note-offs for what it
        // holds.
        if (!visualizationSettings.showVirtualKeys)
            performanceKeys->releaseAllNotes ();
        performanceKeys->setVisible (visualizationSettings.showVirtualKeys);
        if (keysToggleButton != nullptr)
            keysToggleButton->setToggleState (visualizationSettings.showVirtualKeys, juce::dontSendNotification);
        // The strip's height depends on its visibility, so the layout has to be redone after the
        // switch.
        resized ();
    }

    // 5.
    const int interval = visualizationFullscreen && visualizationSettings.frameRate > 30 ? 16 : 33;
    // The frame rate may just have changed, so the interval is worked out again by the same rule
    // as in setVisualizationFullscreen.
    if (this->getTimerInterval () != interval)
        this->startTimer (interval);
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::showHelpOnFirstRun ()
{
    // Only the existence of the marker counts, not its content. An empty path does not exist as a
    // file, so the tutorial opens but nothing is written.
    const auto marker = HelpTutorialView::helpSeenFile ();
    if (marker.existsAsFile ())
        return;
    // A marker that cannot be written only means the tutorial opens again
    // next time.
    if (marker != juce::File ())
        writeSettingsFileAtomically (marker, "1");
    // Only sets the flag; nothing is laid out or shown from here.
    helpVisible = true;
}
} // namespace kelvo
