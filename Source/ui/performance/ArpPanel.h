#pragma once

// The Arp page: power, rate, length and tempo, the PATTERN menu and the
// 32-step pattern row.

#include "ui/performance/ArpPatterns.h"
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
// The step pattern shown 16 steps at a time: a click steps the note, a right
// click (or a click on the octave strip) the octave, a drag up the velocity
// and a drag right the length.
template <typename Processor>
class ArpPatternRow : public juce::Component,
                      private juce::AudioProcessorParameter::Listener,
                      private juce::AsyncUpdater
{
public:
    ArpPatternRow (Processor& owner, const AccentColours& colours);
    ~ArpPatternRow() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void setStepValue (int step, const juce::String& suffix, float plainValue);
    float getStepValue (int step, const juce::String& suffix) const;
    int getStepInt (int step, const juce::String& suffix) const;
    int getPatternLength() const;

    std::function<void()> onPatternEdited;

    Processor& processor;
    AccentColours accent;
    float cellWidth = 0.0f;
    int playingStep = -1;
    int dragStep = -1;
    int dragStartVelocity = 100;
    float dragStartLength = 0.5f;
    juce::Point<float> mouseDownPosition;
    bool dragMoved = false;
    bool rowEnabled = true;
    std::vector<juce::AudioProcessorParameter*> listenedParameters;
    int page = 0;

private:
    void parameterValueChanged (int, float) override { triggerAsyncUpdate(); }
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override { repaint(); }
    int stepAt (float x) const;
    void cycleOctave (int step);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpPatternRow)
};

template <typename Processor>
class ArpPanel : public juce::Component
{
public:
    ArpPanel (Processor& owner, const AccentColours& colours);
    ~ArpPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void setArpeggiatorEnabled (bool on);
    void refreshPatternButton();
    // The PATTERN menu: the modes and "Custom Pattern", then a column of the
    // factory patterns, with the one the button shows ticked.
    juce::PopupMenu makePatternMenu () const;
    int currentPatternMenuItem () const;
    void showPatternMenu();
    // What a PATTERN menu choice does; 0 (dismissed) and unknown ids do nothing.
    void handlePatternMenuResult (int result);
    void showPage (int index);

    Processor& processor;
    AccentColours accent;
    MinimalPowerButton powerButton;
    juce::Label titleLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> powerAttachment;
    std::array<LabelledControl, 3> knobCells;
    std::unique_ptr<PresetActionButton> patternButton;
    std::array<std::unique_ptr<PresetActionButton>, 2> pageButtons;
    ArpPatternRow<Processor> patternRow;
    bool arpEnabled = false;

    // The arpeggiator's current step, written by the editor's refresh timer
    // before it repaints the panel; painting hands it to the row.
    int shownPlayingStep = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpPanel)
};
} // namespace kelvo
