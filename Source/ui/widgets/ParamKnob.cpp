// One parameter ID becomes caption, knob and badge: the knob bound to the
// parameter, the badge to the control's Mode family and to MIDI learn, every
// edit a host gesture.
#include "ui/widgets/ParamKnob.h"

#include "fm/FMSynthTraits.h"
#include "processor/CommonSynthProcessor.h"

namespace kelvo
{
namespace
{
// Builds a synthetic release at the component's centre, with no modifiers, one click and no drag
// flag, for ending a drag when no real mouse-up has arrived. Press and release share position and
// time, so it describes no movement.
juce::MouseEvent releaseEventOn (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> centre (component.getWidth() * 0.5f, component.getHeight() * 0.5f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, centre, now, 1, false);
}

// Switch parameters arrive as floats, so they are read with a threshold: 0.5 and above is on.
bool isSet (float value) noexcept { return value >= 0.5f; }

// The plain value of a parameter: normalised value clamped, converted by its
// range and snapped to a legal value.
float plainValueOf (const juce::RangedAudioParameter& parameter)
{
    const float normalised = juce::jlimit (0.0f, 1.0f, parameter.getValue());
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (normalised));
}

// Shared by both record types, whose slider fields have different names, hence the separate
// control reference. It takes ownership of the slider, replaces the caption, and builds the
// parameter binding before the drag guard. A null slider leaves a caption without a control; an
// unknown parameter ID leaves the slider visible but unbound.
template <typename Record>
void attachSlider (Record& record, std::unique_ptr<juce::Slider>& control, KnobProcessor& processor,
                   juce::Component& parent, const juce::String& parameterId, const juce::String& captionText,
                   std::unique_ptr<juce::Slider> slider)
{
    // A slider being replaced lets go of its attachment first.
    record.dragGuard.reset();
    // The guard went first because its destructor may send a release, which this attachment has to
    // see in order to end the host gesture.
    record.attachment.reset();

    record.caption = makeBoldCentredLabel (captionText);
    parent.addAndMakeVisible (*record.caption);

    // A previous slider is destroyed by this assignment, which is why the guard and attachment
    // that refer to it were reset above.
    control = std::move (slider);
    if (control == nullptr)
        return;
    control->setComponentID (parameterId);
    parent.addAndMakeVisible (*control);

    if (auto* parameter = processor.getParameter (parameterId))
        record.attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *control, nullptr);

    // The attachment installs its own text function on the slider, so this wrapper has to come
    // afterwards or it would be overwritten. The installed function is captured by value and still
    // does the formatting.
    if (auto toText = control->textFromValueFunction)
        control->textFromValueFunction = [toText] (double value) { return trimTrailingPointZero (toText (value)); };

    record.dragGuard = std::make_unique<KnobDragGuard> (*control);
}
} // namespace

//==============================================================================
KnobDragGuard::KnobDragGuard (juce::Slider& knob) : slider (knob)
{
    // The guard holds a reference to the slider and is registered with it, so it must be destroyed
    // before the slider.
    slider.addListener (this);
}

KnobDragGuard::~KnobDragGuard()
{
    finishOpenDrag();
    slider.removeListener (this);
}

void KnobDragGuard::finishOpenDrag()
{
    // The release closes the slider's drag, and with it the gesture its
    // parameter attachment began.
    if (dragging)
        slider.mouseUp (releaseEventOn (slider));
    // Clearing the flag makes a second call do nothing, which matters because the destructor runs
    // this again after an explicit call.
    dragging = false;
}

//==============================================================================
LabelledControl::LabelledControl() = default;
// Moving transfers ownership while the slider, attachment and guard stay at their heap addresses,
// so their links to one another remain valid.
LabelledControl::LabelledControl (LabelledControl&& other) noexcept = default;

LabelledControl& LabelledControl::operator= (LabelledControl&& other) noexcept
{
    if (this != &other)
    {
        // The old contents go in the destructor's order, never the knob before
        // the attachment that listens to it.
        LabelledControl old (std::move (*this));
        // The previous contents now sit in old and are destroyed at the end of this block, once
        // the new ones are in place.
        caption = std::move (other.caption);
        control = std::move (other.control);
        attachment = std::move (other.attachment);
        card = other.card;
        dragGuard = std::move (other.dragGuard);
    }
    return *this;
}

// Ends an open drag while the attachment still listens, then removes the guard and the attachment
// before the slider they refer to. A moved-from record holds null pointers and passes through
// without effect.
LabelledControl::~LabelledControl()
{
    if (dragGuard != nullptr)
        dragGuard->finishOpenDrag();
    dragGuard.reset();
    attachment.reset();
    control.reset();
    caption.reset();
}

//==============================================================================
ParamKnob::ParamKnob() = default;
ParamKnob::ParamKnob (ParamKnob&& other) noexcept = default;

// Exchanges the fields one by one for move assignment. A field added to the type needs a line
// here, or assignment would leave the target with its old value.
void ParamKnob::swapWith (ParamKnob& other) noexcept
{
    std::swap (caption, other.caption);
    std::swap (knob, other.knob);
    std::swap (attachment, other.attachment);
    std::swap (card, other.card);
    std::swap (badge, other.badge);
    std::swap (onAttachment, other.onAttachment);
    std::swap (atAttachment, other.atAttachment);
    std::swap (slideAttachment, other.slideAttachment);
    std::swap (wheelAttachment, other.wheelAttachment);
    std::swap (expressionAttachment, other.expressionAttachment);
    std::swap (velocityAttachment, other.velocityAttachment);
    std::swap (swellAttachment, other.swellAttachment);
    std::swap (lfoAttachment, other.lfoAttachment);
    std::swap (invertAttachment, other.invertAttachment);
    std::swap (panSpreadPitchModeAttachment, other.panSpreadPitchModeAttachment);
    std::swap (panSpreadKeyboardModeAttachment, other.panSpreadKeyboardModeAttachment);
    std::swap (minAttachment, other.minAttachment);
    std::swap (parameterId, other.parameterId);
    std::swap (modeId, other.modeId);
    std::swap (dragGuard, other.dragGuard);
}

ParamKnob& ParamKnob::operator= (ParamKnob&& other) noexcept
{
    if (this != &other)
    {
        // The old contents go in the destructor's order.
        ParamKnob incoming (std::move (other));
        // After the swap, incoming owns the previous contents, and ~ParamKnob() runs on them at
        // the end of the block, closing an open drag first.
        swapWith (incoming);
    }
    return *this;
}

ParamKnob::~ParamKnob()
{
    // A drag that is still open ends first, through the badge that passed it
    // on or directly on the knob, so the host sees the gesture close.
    if (badge != nullptr)
        badge->finishKnobDrag();
    if (dragGuard != nullptr)
        dragGuard->finishOpenDrag();
    // The guard's destructor unregisters from the knob, so it goes explicitly while the knob is
    // still alive.
    dragGuard.reset();
    // The rest goes in reverse field order.
}

//==============================================================================
void attachSliderControl (LabelledControl& record, KnobProcessor& processor, juce::Component& parent,
                          const juce::String& parameterId, const juce::String& captionText,
                          std::unique_ptr<juce::Slider> slider)
{
    attachSlider (record, record.control, processor, parent, parameterId, captionText, std::move (slider));
}

void attachSliderControl (ParamKnob& record, KnobProcessor& processor, juce::Component& parent,
                          const juce::String& parameterId, const juce::String& captionText,
                          std::unique_ptr<juce::Slider> slider)
{
    attachSlider (record, record.knob, processor, parent, parameterId, captionText, std::move (slider));
}

LabelledControl makePlainKnob (KnobProcessor& processor, juce::Component& parent, const AccentColours& colours,
                               const juce::String& parameterId, const juce::String& captionText,
                               std::unique_ptr<juce::Slider> existingKnob)
{
    LabelledControl record;
    // A caller may hand over its own slider, which the record then owns; with null a RangeArcKnob
    // is made.
    auto knob = existingKnob != nullptr ? std::move (existingKnob) : std::make_unique<RangeArcKnob>();
    styleArcKnob (*knob, colours);
    attachSliderControl (record, processor, parent, parameterId, captionText, std::move (knob));
    // This has to follow attachSliderControl(), which creates the caption.
    record.caption->setColour (juce::Label::textColourId, colours.primary);
    return record;
}

void assignPanSpreadModeHandler (std::function<void()>& slot, std::function<void()> handler)
{
    slot = std::move (handler);
}

// Copies the processor's learn state for this parameter into the badge. Values are compared before
// writing, so repeated calls repaint only on a change. A badge that is not showing is skipped and
// keeps its old state until a later call finds it visible.
void refreshMidiLearnBadge (KnobProcessor& processor, ParamKnob& record)
{
    auto* badge = record.badge.get();
    if (badge == nullptr || record.parameterId.isEmpty() || ! badge->isShowing())
        return;

    // Loaded once, so the range check and the array index use the same value even if the slot
    // changes meanwhile. The badge shows learning only when its own parameter ID sits in the
    // pending slot.
    const int pending = processor.pendingLearnSlot.load();
    const bool learning = pending >= 0 && pending < numMidiLearnAssignments &&
                          processor.midiLearnAssignments[(size_t) pending].parameterId == record.parameterId;
    const auto* entry = processor.findMidiLearnAssignment (record.parameterId);
    // With no assignment the badge gets controller -1 and counts as enabled.
    const int controller = entry != nullptr ? entry->cc.load() : -1;
    const bool enabled = entry != nullptr ? entry->enabled.load() : true;

    if (badge->midiLearnActive != learning)
    {
        badge->midiLearnActive = learning;
        badge->repaint();
    }
    if (badge->learnedController != controller)
    {
        badge->learnedController = controller;
        badge->repaint();
    }
    if (badge->assignmentEnabled != enabled)
    {
        badge->assignmentEnabled = enabled;
        badge->repaint();
    }
}

// Builds the record in stages: knob and caption, badge, attachments from parameters to badge, then
// callbacks from badge to parameters. The callbacks capture raw pointers to heap objects the
// record owns, not the record itself, so it can be returned and moved. An empty modeId gives a
// badge without Mode parameters.
ParamKnob makeParamKnob (KnobProcessor& processor, juce::Component& parent, const AccentColours& colours,
                         const juce::String& parameterId, const juce::String& modeId, const juce::String& captionText,
                         bool alwaysOn, std::unique_ptr<juce::Slider> existingKnob)
{
    ParamKnob record;
    record.parameterId = parameterId;
    record.modeId = modeId;

    auto knob = existingKnob != nullptr ? std::move (existingKnob) : std::make_unique<RangeArcKnob>();
    styleArcKnob (*knob, colours);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    attachSliderControl (record, processor, parent, parameterId, captionText, std::move (knob));

    record.badge = std::make_unique<ThreeStateModButton>();
    auto* badge = record.badge.get();
    auto* slider = record.knob.get();
    auto* caption = record.caption.get();
    badge->linkedKnob = slider;
    // Null when a supplied knob does not implement ModulationRangeDisplay.
    badge->rangeDisplay = dynamic_cast<ModulationRangeDisplay*> (slider);
    badge->updateRangeDisplay();
    badge->resized();
    badge->clickTogglesOn = ! alwaysOn;
    badge->setAccentColour (colours.primary);
    // These sources start unavailable; the binding loop below turns on those whose parameter
    // exists.
    badge->setAftertouchAvailable (false);
    badge->setSlideAvailable (false);
    badge->wheelAvailable = false;
    badge->expressionAvailable = false;
    badge->setVelocityAvailable (false);
    parent.addAndMakeVisible (*badge);

    // Parameter to badge.
    auto sourceCallback = [badge] (bool ThreeStateModButton::*flag) {
        // The member pointer picks the flag, so one factory serves the seven source switches from
        // At to Lfo.
        return [badge, flag] (float value) {
            badge->*flag = isSet (value);
            badge->refreshActiveState();
            badge->updateRangeDisplay();
            badge->repaint();
        };
    };
    // One row ties a parameter, looked up as modeId plus suffix, to the record field that owns its
    // attachment and to what the badge does with a new value. markAvailable is empty for On and
    // Invert, hence the check in the loop.
    struct Binding
    {
        const char* suffix;
        std::unique_ptr<juce::ParameterAttachment> ParamKnob::*attachment;
        std::function<void (float)> callback;
        std::function<void()> markAvailable;
    };
    const Binding bindings[] = {
        { "On", &ParamKnob::onAttachment,
          [badge, slider, caption, colours, alwaysOn] (float value) {
              // alwaysOn wins over the parameter, so a stored 0 still shows the knob as on.
              const bool on = alwaysOn || isSet (value);
              badge->setModulationOn (on);
              styleKnobColours (*slider, *caption, colours, on);
          },
          {} },
        { "At", &ParamKnob::atAttachment, sourceCallback (&ThreeStateModButton::atActive),
          [badge] { badge->setAftertouchAvailable (true); } },
        { "Slide", &ParamKnob::slideAttachment, sourceCallback (&ThreeStateModButton::slideActive),
          [badge] { badge->setSlideAvailable (true); } },
        { "Wheel", &ParamKnob::wheelAttachment, sourceCallback (&ThreeStateModButton::wheelActive),
          [badge] { badge->wheelAvailable = true; } },
        { "Expression", &ParamKnob::expressionAttachment, sourceCallback (&ThreeStateModButton::expressionActive),
          [badge] { badge->expressionAvailable = true; } },
        { "Velocity", &ParamKnob::velocityAttachment, sourceCallback (&ThreeStateModButton::velocityActive),
          [badge] { badge->setVelocityAvailable (true); } },
        { "Swell", &ParamKnob::swellAttachment, sourceCallback (&ThreeStateModButton::swellActive),
          [badge] { badge->setSwellAvailable (true); } },
        { "Lfo", &ParamKnob::lfoAttachment, sourceCallback (&ThreeStateModButton::lfoActive),
          [badge] { badge->setLfoAvailable (true); } },
        { "Min", &ParamKnob::minAttachment,
          [badge] (float value) {
              // While the minimum is being dragged the badge is the source of the value, and the
              // parameter's echo must not overwrite it.
              if (badge->minDragActive)
                  return;
              // The parameter is in percent and the badge works in 0 to 1: 25 becomes 0.25.
              // onMinAmountChanged converts back.
              badge->minAmount = juce::jlimit (0.0f, 1.0f, value * 0.01f);
              badge->updateRangeDisplay();
              badge->repaint();
          },
          [badge] { badge->setMinAvailable (true); } },
        { "Invert", &ParamKnob::invertAttachment,
          [badge] (float value) {
              badge->invertActive = isSet (value);
              badge->repaint();
          },
          {} },
    };
    for (const auto& binding : bindings)
    {
        // Mode parameters are optional: a missing one leaves its attachment null, and the write
        // callbacks below test for that null.
        auto* parameter = modeId.isNotEmpty() ? processor.getParameter (modeId + binding.suffix) : nullptr;
        if (parameter == nullptr)
            continue;
        if (binding.markAvailable)
            binding.markAvailable();
        auto& attachment = record.*(binding.attachment);
        attachment = std::make_unique<juce::ParameterAttachment> (*parameter, binding.callback, nullptr);
        // Runs the callback at once with the current value; otherwise the badge would keep its
        // defaults until the parameter next changed.
        attachment->sendInitialUpdate();
    }

    // Without an On parameter its callback is not attached and cannot set the look, so an
    // always-on knob gets it here.
    if (record.onAttachment == nullptr && alwaysOn)
    {
        badge->setModulationOn (true);
        styleKnobColours (*slider, *caption, colours, true);
    }

    // Pan spread: the badge cycles the spread's pitch and keyboard modes.
    juce::RangedAudioParameter* pitchParameter = nullptr;
    juce::RangedAudioParameter* keyboardParameter = nullptr;
    if (parameterId == "panSpread")
    {
        pitchParameter = processor.mainTree.getParameter ("panSpreadPitchMode");
        keyboardParameter = processor.mainTree.getParameter ("panSpreadKeyboardMode");
        // The callback's argument is ignored because the label depends on both parameters. A
        // keyboard mode wins over pitch: with pitch on, keyboard 1 reads L2R and keyboard 0 reads
        // KEY.
        auto refreshPanSpreadBadge = [badge, pitchParameter, keyboardParameter] (float) {
            const bool pitch = pitchParameter != nullptr && plainValueOf (*pitchParameter) >= 0.5f;
            const int keyboard = keyboardParameter != nullptr ? juce::roundToInt (plainValueOf (*keyboardParameter)) : 0;
            badge->setModeText (keyboard == 1 ? "L2R" : keyboard == 2 ? "R2L" : pitch ? "KEY" : "ALT");
        };
        if (pitchParameter != nullptr)
        {
            record.panSpreadPitchModeAttachment =
                std::make_unique<juce::ParameterAttachment> (*pitchParameter, refreshPanSpreadBadge, nullptr);
            record.panSpreadPitchModeAttachment->sendInitialUpdate();
        }
        if (keyboardParameter != nullptr)
        {
            record.panSpreadKeyboardModeAttachment =
                std::make_unique<juce::ParameterAttachment> (*keyboardParameter, refreshPanSpreadBadge, nullptr);
            record.panSpreadKeyboardModeAttachment->sendInitialUpdate();
        }
    }

    // Badge to parameters: every write is one complete host gesture.
    auto* minAttachment = record.minAttachment.get();
    badge->onMinAmountChanged = [minAttachment] (float amount) {
        if (minAttachment != nullptr)
            minAttachment->setValueAsCompleteGesture (amount * 100.0f);
    };
    auto* invertAttachment = record.invertAttachment.get();
    badge->onInvertChanged = [invertAttachment] (bool inverted) {
        if (invertAttachment != nullptr)
            invertAttachment->setValueAsCompleteGesture (inverted ? 1.0f : 0.0f);
    };

    auto* onAttachment = record.onAttachment.get();
    auto* pitchAttachment = record.panSpreadPitchModeAttachment.get();
    auto* keyboardAttachment = record.panSpreadKeyboardModeAttachment.get();
    // The cycle needs both attachments, since the lambda uses them and their parameters unchecked.
    // With one missing, the badge's click handlers are left as they were.
    if (pitchAttachment != nullptr && keyboardAttachment != nullptr)
    {
        auto cyclePanSpreadMode = [badge, onAttachment, pitchAttachment, keyboardAttachment, pitchParameter,
                                   keyboardParameter] {
            // Both modes are read before the writes below change them.
            const bool pitch = plainValueOf (*pitchParameter) >= 0.5f;
            const int keyboard = juce::roundToInt (plainValueOf (*keyboardParameter));
            // Positions in the cycle are -1 off, 0 ALT, 1 KEY, 2 L2R and 3 R2L. Keyboard mode 2
            // gives current 3 and next 4, which means off; from off, next is 0.
            const int current = ! badge->modulationOn ? -1 : keyboard > 0 ? keyboard + 1 : pitch ? 1 : 0;
            const int next = current + 1;
            if (onAttachment != nullptr)
                onAttachment->setValueAsCompleteGesture (next <= 3 ? 1.0f : 0.0f);
            pitchAttachment->setValueAsCompleteGesture (next == 1 ? 1.0f : 0.0f);
            // Positions 2 and 3 map to keyboard modes 1 and 2, and the others clear it. Writing
            // both parameters on each step keeps pitch and keyboard modes from being set together.
            keyboardAttachment->setValueAsCompleteGesture (next == 2 || next == 3 ? static_cast<float> (next - 1) : 0.0f);
            // The badge is updated directly as well, because without an On parameter no callback
            // would do it.
            badge->modulationOn = next <= 3;
            badge->refreshActiveState();
            badge->updateRangeDisplay();
            badge->updateLabelColours();
            badge->repaint();
            // The label is set last because the writes above can pass through a mixed state: going
            // from KEY to L2R clears pitch while keyboard is still 0, which reads as ALT.
            badge->setModeText (next == 1 ? "KEY" : next == 2 ? "L2R" : next == 3 ? "R2L" : "ALT");
        };
        assignPanSpreadModeHandler (badge->onModeTextClick, cyclePanSpreadMode);
        assignPanSpreadModeHandler (badge->onBodyClick, cyclePanSpreadMode);
    }

    // The order has to match the flags array in onSourcesChanged, because index i pairs an
    // attachment with its flag.
    std::unique_ptr<juce::ParameterAttachment>* sourceAttachments[] = {
        &record.onAttachment,       &record.atAttachment,    &record.slideAttachment,
        &record.wheelAttachment,    &record.expressionAttachment, &record.velocityAttachment,
        &record.swellAttachment,    &record.lfoAttachment,
    };
    // Plain pointers are copied out because the callback outlives this function's locals,
    // including the array of field addresses above.
    juce::ParameterAttachment* sources[8];
    for (int i = 0; i < 8; ++i)
        sources[i] = sourceAttachments[i]->get();
    badge->onSourcesChanged = [sources] (bool on, bool at, bool slide, bool wheel, bool expression, bool velocity,
                                         bool swell, bool lfo) {
        const bool flags[8] = { on, at, slide, wheel, expression, velocity, swell, lfo };
        // The badge reports its full set of switches. The attachment drops a write equal to the
        // parameter's current value, so one toggle does not open gestures for the unchanged
        // sources.
        for (int i = 0; i < 8; ++i)
            if (sources[i] != nullptr)
                sources[i]->setValueAsCompleteGesture (flags[i] ? 1.0f : 0.0f);
    };

    // This takes effect only if the badge is already showing; otherwise the learn state waits for
    // a later refresh.
    if (parameterId.isNotEmpty())
        refreshMidiLearnBadge (processor, record);

    // The learn operations are the processor's; the badge writes no entry itself.
    KnobProcessor* owner = &processor;
    badge->onMidiLearnStart = [owner, parameterId, modeId] { owner->startMidiLearn (parameterId, modeId); };
    badge->onMidiLearnCancel = [owner, parameterId] { owner->cancelMidiLearn (parameterId); };
    badge->onMidiLearnToggle = [owner, parameterId] (bool enabled) { owner->setMidiLearnEnabled (parameterId, enabled); };
    return record;
}
} // namespace kelvo
