#pragma once

#include "ui/widgets/RangeArcKnob.h"
#include "ui/widgets/ThemePalette.h"
#include "ui/widgets/ThreeStateModButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvo
{
template <typename Traits>
class CommonSynthProcessor;
struct FMSynthTraits;
using KnobProcessor = CommonSynthProcessor<FMSynthTraits>;

// Watches a knob's mouse drags; a record destroyed mid-drag lets the knob
// finish its drag first, so the host gesture it opened is closed.
class KnobDragGuard : private juce::Slider::Listener
{
public:
    explicit KnobDragGuard (juce::Slider& knob);
    ~KnobDragGuard() override;

    bool isDragging() const noexcept { return dragging; }
    void finishOpenDrag();

private:
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override { dragging = true; }
    void sliderDragEnded (juce::Slider*) override { dragging = false; }

    juce::Slider& slider;
    bool dragging = false;
};

// Caption, knob and its parameter attachment.
struct LabelledControl
{
    LabelledControl();
    LabelledControl (LabelledControl&& other) noexcept;
    LabelledControl& operator= (LabelledControl&& other) noexcept;
    ~LabelledControl();

    std::unique_ptr<juce::Label> caption;
    std::unique_ptr<juce::Slider> control;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::Rectangle<int> card;

    std::unique_ptr<KnobDragGuard> dragGuard;

    JUCE_DECLARE_NON_COPYABLE (LabelledControl)
};

// A modulatable knob: caption, knob, attachment and card as a LabelledControl,
// then its modulation badge and the attachments of its Mode family. Fields go
// in reverse order, so the attachments leave before the components they reach.
struct ParamKnob
{
    ParamKnob();
    ParamKnob (ParamKnob&& other) noexcept;
    ParamKnob& operator= (ParamKnob&& other) noexcept;
    ~ParamKnob();

    std::unique_ptr<juce::Label> caption;
    std::unique_ptr<juce::Slider> knob;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::Rectangle<int> card;
    std::unique_ptr<ThreeStateModButton> badge;
    std::unique_ptr<juce::ParameterAttachment> onAttachment;
    std::unique_ptr<juce::ParameterAttachment> atAttachment;
    std::unique_ptr<juce::ParameterAttachment> slideAttachment;
    std::unique_ptr<juce::ParameterAttachment> wheelAttachment;
    std::unique_ptr<juce::ParameterAttachment> expressionAttachment;
    std::unique_ptr<juce::ParameterAttachment> velocityAttachment;
    std::unique_ptr<juce::ParameterAttachment> swellAttachment;
    std::unique_ptr<juce::ParameterAttachment> lfoAttachment;
    std::unique_ptr<juce::ParameterAttachment> invertAttachment;
    std::unique_ptr<juce::ParameterAttachment> panSpreadPitchModeAttachment;
    std::unique_ptr<juce::ParameterAttachment> panSpreadKeyboardModeAttachment;
    std::unique_ptr<juce::ParameterAttachment> minAttachment;
    juce::String parameterId;
    juce::String modeId;

    std::unique_ptr<KnobDragGuard> dragGuard;

    // A 0..100 knob that selects one of the named choices: it shows and
    // accepts the names, and a tap on the badge steps to the next choice.
    static void setChoiceTexts (ParamKnob& record, const juce::StringArray& choices);

    JUCE_DECLARE_NON_COPYABLE (ParamKnob)

private:
    void swapWith (ParamKnob& other) noexcept;
};

// Caption (from makeBoldCentredLabel) and slider added to the parent, the
// slider bound to the parameter when it exists; value texts lose a trailing ".0".
void attachSliderControl (LabelledControl& record, KnobProcessor& processor, juce::Component& parent,
                          const juce::String& parameterId, const juce::String& captionText,
                          std::unique_ptr<juce::Slider> slider);
void attachSliderControl (ParamKnob& record, KnobProcessor& processor, juce::Component& parent,
                          const juce::String& parameterId, const juce::String& captionText,
                          std::unique_ptr<juce::Slider> slider);

// A knob with its text box and caption, without badge.
LabelledControl makePlainKnob (KnobProcessor& processor, juce::Component& parent, const AccentColours& colours,
                               const juce::String& parameterId, const juce::String& captionText,
                               std::unique_ptr<juce::Slider> existingKnob = nullptr);

// A knob with its badge bound to the control's Mode family and to MIDI learn.
// alwaysOn marks a control that has no on and off state of its own.
ParamKnob makeParamKnob (KnobProcessor& processor, juce::Component& parent, const AccentColours& colours,
                         const juce::String& parameterId, const juce::String& modeId, const juce::String& captionText,
                         bool alwaysOn, std::unique_ptr<juce::Slider> existingKnob = nullptr);

// Copies the processor's MIDI-learn state for the knob's parameter onto its
// badge while the badge is showing; each changed field repaints it.
void refreshMidiLearnBadge (KnobProcessor& processor, ParamKnob& record);

// Stores the pan-spread cycle into one of the badge's callback slots.
void assignPanSpreadModeHandler (std::function<void()>& slot, std::function<void()> handler);
} // namespace kelvo
