#pragma once

// The Sequencer page: power, rate, length and tempo, the PRESET menu of
// factory patterns and the piano-roll grid of the 32 steps.

#include "ui/performance/PerformancePanelLayout.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/MenuPlacement.h"
#include "ui/widgets/ParamKnob.h"
#include "ui/widgets/PresetActionButton.h"
#include "ui/widgets/ThemePalette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace kelvo
{
// 16 step columns by 12 semitone rows (offset 11 at the top). A click on an
// empty cell adds a note, a click on a note removes it, a right click steps
// its octave; a drag fixes its direction on the first 4 px: up and down the
// velocity, sideways the length, in one host gesture until the release.
template <typename Processor>
class SequencerGrid : public juce::Component,
                      private juce::AudioProcessorParameter::Listener,
                      private juce::AsyncUpdater
{
public:
    SequencerGrid (Processor& owner, const AccentColours& colours);
    ~SequencerGrid() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    void setStepValue (int step, const juce::String& suffix, float plainValue);
    void setStepValueInDrag (int step, const juce::String& suffix, float plainValue);
    float getStepValue (int step, const juce::String& suffix) const;
    juce::RangedAudioParameter* getDragParameter() const;
    int noteAt (juce::Point<float> position) const;
    // The note rectangle of an enabled step of the shown page.
    juce::Rectangle<float> noteBounds (int step) const;
    // Closes the host gesture of a velocity or length drag that has not been
    // released, and forgets the press.
    void finishOpenDrag();

    std::function<void()> onPatternEdited;

    Processor& processor;
    AccentColours accent;
    float cellWidth = 0.0f;
    float rowHeight = 0.0f;
    juce::Point<float> origin;
    int playingStep = -1;
    int dragStep = -1;
    bool createdOnPress = false;
    int dragMode = 0;
    juce::Point<float> mouseDownPosition;
    int dragStartVelocity = 100;
    float dragStartLength = 0.5f;
    bool rowEnabled = true;
    std::vector<juce::AudioProcessorParameter*> listenedParameters;
    int page = 0;

private:
    void parameterValueChanged (int, float) override { triggerAsyncUpdate(); }
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override { repaint(); }
    bool isStepEnabled (int step) const { return getStepValue (step, "Enabled") >= 0.5f; }
    int stepInt (int step, const juce::String& suffix) const { return (int) getStepValue (step, suffix); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerGrid)
};

template <typename Processor>
class SequencerPanel : public juce::Component
{
public:
    SequencerPanel (Processor& owner, const AccentColours& colours);
    ~SequencerPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    void setSequencerEnabled (bool on);
    void refreshLaneView();
    // The PRESET menu: the factory patterns, the one the button names ticked.
    juce::PopupMenu makePresetMenu () const;
    void showPresetMenu();
    // What a PRESET menu choice does; 0 (dismissed) and unknown ids do nothing.
    void handlePresetMenuResult (int result);
    void showPage (int index);

    Processor& processor;
    AccentColours accent;
    MinimalPowerButton powerButton;
    juce::Label titleLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> powerAttachment;
    std::array<LabelledControl, 3> knobCells;
    std::unique_ptr<PresetActionButton> presetButton;
    std::array<std::unique_ptr<PresetActionButton>, 2> pageButtons;
    SequencerGrid<Processor> stepGrid;
    bool sequencerEnabled = false;

    // The sequencer's current step, written by the editor's refresh timer
    // before it repaints the panel; painting hands it to the grid.
    int shownPlayingStep = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerPanel)
};
} // namespace kelvo
