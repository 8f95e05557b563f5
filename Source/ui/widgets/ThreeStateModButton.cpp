// The badge's state and its gestures: taps switch the control and its
// sources, drags pass to the knob after 4 px of travel (or drag Min in
// Min-edit mode), wheel turns step on the knob's grid.
#include "ui/widgets/ThreeStateModButton.h"

#include "ui/widgets/ThemePalette.h"

#include <cmath>

namespace kelvo
{
// Removes the ".0" of a whole number and keeps a unit behind it: "5.0 dB" becomes "5 dB". Any
// digit after the first ".0" leaves the text as it is, so "5.05" and "1.00" are not cut into a
// different number or precision.
juce::String trimTrailingPointZero (const juce::String& text)
{
    const int at = text.indexOf (".0");
    if (at < 0)
        return text;
    const auto rest = text.substring (at + 2);
    if (rest.containsAnyOf ("0123456789"))
        return text;
    return text.substring (0, at) + rest;
}

void setSliderValueAsGesture (juce::Slider& slider, double value)
{
    // Opens a drag gesture and closes it on leaving the function, so listeners see one complete
    // edit. The value is sent synchronously to arrive while the gesture is still open.
    const juce::Slider::ScopedDragNotification gesture (slider);
    slider.setValue (value, juce::sendNotificationSync);
}

namespace
{
// Builds a release at the component's centre with no buttons held, for ending a drag when no real
// mouse event is at hand.
juce::MouseEvent releaseEventFor (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> centre (component.getWidth() * 0.5f, component.getHeight() * 0.5f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, centre, now, 1, false);
}
} // namespace

//==============================================================================
ThreeStateModButton::AdjustableValueLabel::AdjustableValueLabel() = default;

void ThreeStateModButton::AdjustableValueLabel::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void ThreeStateModButton::AdjustableValueLabel::mouseWheelMove (const juce::MouseEvent& e,
                                                               const juce::MouseWheelDetails& wheel)
{
    // A handler takes the whole event, so the wheel does not also reach the badge behind the
    // label. Without one the label's normal handling applies.
    if (onWheel)
        onWheel (wheel.deltaY);
    else
        juce::Label::mouseWheelMove (e, wheel);
}

juce::TextEditor* ThreeStateModButton::AdjustableValueLabel::createEditorComponent()
{
    auto* textEditor = juce::Label::createEditorComponent();
    textEditor->setJustification (juce::Justification::centred);
    // Border and indents are removed so that the text being typed sits where the label showed it.
    textEditor->setBorder ({ 0, 0, 0, 0 });
    textEditor->setIndents (0, 0);
    return textEditor;
}

void ThreeStateModButton::AdjustableValueLabel::editorShown (juce::TextEditor* textEditor)
{
    juce::Label::editorShown (textEditor);
    // A narrow value text still gets room to type a value.
    if (getWidth() < 60)
        setBounds (getBounds().withSizeKeepingCentre (60, getHeight()));
}

void ThreeStateModButton::AdjustableValueLabel::editorAboutToBeHidden (juce::TextEditor* textEditor)
{
    // Committed or cancelled, the typed text is what the badge applies.
    if (textEditor != nullptr)
        setText (textEditor->getText(), juce::dontSendNotification);
    // The base call runs onEditorHide, whose handlers read the label's text, so the typed text has
    // to be copied into the label before it.
    juce::Label::editorAboutToBeHidden (textEditor);
}

//==============================================================================
ThreeStateModButton::ThreeStateModButton() : juce::Button (juce::String())
{
    for (auto* label : { &minValueLabel, &valueLabel })
    {
        // A single click stays free for onClick and a double click opens the editor. Losing the
        // focus keeps what was typed.
        label->setEditable (false, true, false);
        label->setPaintingIsUnclipped (true);
        label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
        label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0x00000000));
        label->setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0x00000000));
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centred);
    }
    minCaption.setText ("MIN", juce::dontSendNotification);
    maxCaption.setText ("MAX", juce::dontSendNotification);
    for (auto* caption : { &minCaption, &maxCaption })
    {
        caption->setFont (juce::Font (8.0f, juce::Font::bold));
        caption->setJustificationType (juce::Justification::centred);
        caption->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    }
    addAndMakeVisible (minValueLabel);
    addAndMakeVisible (valueLabel);
    addAndMakeVisible (minCaption);
    addAndMakeVisible (maxCaption);
    updateLabelColours();

    // Min editing starts only when a Min is available and a source is active, because otherwise
    // there is no modulation range to edit.
    minValueLabel.onClick = [this] {
        if (! minEditActive && minAvailable && hasActiveSource())
        {
            minEditActive = true;
            updateLabelColours();
            if (rangeDisplay != nullptr)
                rangeDisplay->setMinEditActive (true);
        }
    };
    // A wheel delta of 0.5 moves Min by 0.01, one hundredth of the range. Raising Min past the
    // live value takes the knob along through keepLiveAboveMin().
    minValueLabel.onWheel = [this] (float deltaY) {
        minAmount = juce::jlimit (0.0f, 1.0f, minAmount + 0.02f * deltaY);
        keepLiveAboveMin();
        repaint();
        if (onMinAmountChanged)
            onMinAmountChanged (minAmount);
    };
    minValueLabel.onEditorHide = [this] {
        if (linkedKnob == nullptr)
            return;
        // The knob's own parser reads the text, so Min accepts the same units and formats as the
        // knob's value.
        minAmount = fractionOfValue (linkedKnob->getValueFromText (minValueLabel.getText()));
        keepLiveAboveMin();
        repaint();
        if (onMinAmountChanged)
            onMinAmountChanged (minAmount);
    };
    valueLabel.onClick = [this] {
        if (minEditActive)
            leaveMinEdit();
        if (onValueLabelClick)
            onValueLabelClick();
    };
    valueLabel.onWheel = [this] (float deltaY) {
        if (linkedKnob == nullptr)
            return;
        // The knob may be showing Min or an older value, so the step has to start from the live
        // one.
        restoreLiveValueOnKnob();
        const double minimum = linkedKnob->getMinimum();
        const double maximum = std::max (linkedKnob->getMaximum(), minimum);
        // Steps are linear in the value: on a range of 0..200 a delta of 0.5 adds 2.
        const double value = linkedKnob->getValue() + (maximum - minimum) * 0.02 * static_cast<double> (deltaY);
        setKnobValueAsEdit (juce::jlimit (minimum, maximum, value));
        // Read back from the knob, which may have snapped the value to its own grid.
        liveValue = fractionOfValue (linkedKnob->getValue());
        keepMinBelowValue();
    };
    valueLabel.onEditorHide = [this] {
        if (linkedKnob == nullptr)
            return;
        setKnobValueAsEdit (linkedKnob->getValueFromText (valueLabel.getText()));
        keepMinBelowValue();
    };
}

ThreeStateModButton::~ThreeStateModButton()
{
    // Destroying the badge in the middle of a drag would otherwise leave the knob's gesture open.
    finishKnobDrag();
}

void ThreeStateModButton::finishKnobDrag()
{
    // Only a drag forwarded to the knob needs a matching mouseUp. A vertical drag never sent a
    // mouseDown and ends by releasing its gesture object instead.
    if (knobDragStarted && linkedKnob != nullptr && ! verticalDrag)
        linkedKnob->mouseUp (releaseEventFor (*linkedKnob));
    verticalDragGesture.reset();
    knobDragStarted = false;
    verticalDrag = false;
}

//==============================================================================
void ThreeStateModButton::setModulationOn (bool on)
{
    modulationOn = on;
    // Comes before updateRangeDisplay() so that a Min edit ended by switching off is already
    // cleared when the display is told the state.
    refreshActiveState();
    updateRangeDisplay();
    updateLabelColours();
    repaint();
}

void ThreeStateModButton::setMinAvailable (bool available)
{
    minAvailable = available;
    updateRangeDisplay();
    repaint();
}

void ThreeStateModButton::setAccentColour (juce::Colour colour)
{
    accentColour = colour;
    const auto captionColour = darkenColour (colour, 0.35f);
    minCaption.setColour (juce::Label::textColourId, captionColour);
    maxCaption.setColour (juce::Label::textColourId, captionColour);
    updateLabelColours();
}

void ThreeStateModButton::setModeText (const juce::String& newText)
{
    if (newText == modeText)
        return;
    modeText = newText;
    repaint();
}

// Takes the current Min and live value as fractions. Both are stored on each call, apart from Min
// during a Min drag, but the display is refreshed only when one of them moved by more than 0.0001.
void ThreeStateModButton::setLiveModulation (float minFraction, float liveFraction)
{
    minFraction = juce::jlimit (0.0f, 1.0f, minFraction);
    liveFraction = juce::jlimit (0.0f, 1.0f, liveFraction);
    bool minChanged = false;
    // While the user drags Min, the incoming value is ignored, as it would pull Min away from the
    // pointer.
    if (! minDragActive)
    {
        minChanged = std::abs (minFraction - minAmount) > 0.0001f;
        minAmount = minFraction;
    }
    const bool liveChanged = std::abs (liveFraction - liveValue) > 0.0001f;
    liveValue = liveFraction;
    // Until this is set, restoreLiveValueOnKnob() leaves the knob alone instead of writing a live
    // value that was never delivered.
    liveValueReceived = true;
    if (minChanged || liveChanged)
    {
        updateRangeDisplay();
        repaint();
    }
}

bool ThreeStateModButton::hasActiveSource() const noexcept
{
    // Nothing counts while modulation is off. A learned controller counts when its assignment is
    // enabled, and learning in progress counts as a source too. Inversion only changes direction
    // and is not in the list.
    return modulationOn &&
           (atActive || slideActive || wheelActive || expressionActive || velocityActive || swellActive || lfoActive ||
            midiLearnActive || (assignmentEnabled && learnedController >= 0));
}

void ThreeStateModButton::leaveMinEdit()
{
    minEditActive = false;
    // Dragging Min can leave the knob showing Min, so the live value is put back, silently because
    // the parameter itself did not change.
    if (linkedKnob != nullptr)
        linkedKnob->setValue (valueOfFraction (liveValue), juce::dontSendNotification);
    updateLabelColours();
    if (rangeDisplay != nullptr)
        rangeDisplay->setMinEditActive (false);
}

// Keeps the rule that Min editing needs an active source. Call it after any change to modulationOn
// or to a source flag.
void ThreeStateModButton::refreshActiveState()
{
    if (! hasActiveSource() && minEditActive)
        leaveMinEdit();
}

void ThreeStateModButton::updateRangeDisplay()
{
    if (rangeDisplay == nullptr)
        return;
    // The range reaches from Min to the live value and is shown under the same conditions that let
    // Min be edited.
    rangeDisplay->setModulationRange (minAmount, liveValue, minAvailable && hasActiveSource());
    rangeDisplay->setMinEditActive (minEditActive);
}

// Linear between the knob's ends, ignoring any skew, and the inverse of fractionOfValue(). On
// 20..120 a fraction of 0.25 is 45. Without a knob the fraction itself is returned.
double ThreeStateModButton::valueOfFraction (float fraction) const
{
    if (linkedKnob == nullptr)
        return fraction;
    const double minimum = linkedKnob->getMinimum();
    return minimum + (std::max (linkedKnob->getMaximum(), minimum) - minimum) * static_cast<double> (fraction);
}

float ThreeStateModButton::fractionOfValue (double value) const
{
    if (linkedKnob == nullptr)
        return juce::jlimit (0.0f, 1.0f, static_cast<float> (value));
    const double minimum = linkedKnob->getMinimum();
    const double span = std::max (linkedKnob->getMaximum(), minimum) - minimum;
    // An empty range would divide by zero, so each value counts as fraction 0. Written as a
    // negation, the test also catches a span that is not a number.
    if (! (span > 0.0))
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, static_cast<float> ((value - minimum) / span));
}

void ThreeStateModButton::setKnobValueAsEdit (double value)
{
    if (linkedKnob != nullptr)
        setSliderValueAsGesture (*linkedKnob, value);
}

// Holds the live value at or above Min by moving the knob up: with a range of 0..100, a live value
// of 0.4 and Min raised to 0.6, the knob is set to 60 as a user edit and the live value becomes
// 0.6.
void ThreeStateModButton::keepLiveAboveMin()
{
    if (linkedKnob == nullptr || ! (liveValue < minAmount))
        return;
    setKnobValueAsEdit (valueOfFraction (minAmount));
    liveValue = minAmount;
    updateRangeDisplay();
}

// The opposite case: when the knob goes below Min, Min follows it down. With Min at 0.5 and the
// knob moved to 30 on 0..100, Min becomes 0.3 and is reported through onMinAmountChanged.
void ThreeStateModButton::keepMinBelowValue()
{
    if (linkedKnob == nullptr)
        return;
    const float fraction = fractionOfValue (linkedKnob->getValue());
    if (! (fraction < minAmount))
        return;
    minAmount = fraction;
    updateRangeDisplay();
    repaint();
    if (onMinAmountChanged)
        onMinAmountChanged (minAmount);
}

// Puts the live value on the knob before a relative edit, so that the edit continues from what is
// heard. No notification is sent, since this alone is not a change by the user.
void ThreeStateModButton::restoreLiveValueOnKnob()
{
    if (linkedKnob != nullptr && liveValueReceived && hasActiveSource())
        linkedKnob->setValue (valueOfFraction (liveValue), juce::dontSendNotification);
}

bool ThreeStateModButton::isVerticalKnob() const noexcept
{
    if (linkedKnob == nullptr)
        return false;
    const auto style = linkedKnob->getSliderStyle();
    return style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical;
}

//==============================================================================
void ThreeStateModButton::mouseDown (const juce::MouseEvent& e)
{
    // Starts each press from a clean state. Resetting the gesture also closes one whose release
    // never arrived.
    knobDragStarted = false;
    minDragActive = false;
    verticalDragGesture.reset();
    // Decided once at the press, so a drag that begins on a chip never moves the knob, even after
    // the pointer has left the chip.
    pressOnChip = chipAt (e.position) != Chip::none;
    if (minEditActive && ! pressOnChip && isOnKnobBody (e.position))
    {
        minDragActive = true;
        minDragStartY = e.position.y;
        minDragStartAmount = minAmount;
    }
}

void ThreeStateModButton::mouseDrag (const juce::MouseEvent& e)
{
    if (minDragActive)
    {
        // For a rotary knob the drag is relative to the press: from Min 0.2, moving 65 px up gives
        // 0.7.
        if (! isVerticalKnob())
        {
            // 130 px of upward travel cover the whole range.
            minAmount = juce::jlimit (0.0f, 1.0f, minDragStartAmount + (minDragStartY - e.position.y) / 130.0f);
            keepLiveAboveMin();
            // The knob follows Min as a preview only. Without a notification the parameter stays
            // put, and leaveMinEdit() later restores the live value.
            if (linkedKnob != nullptr)
                linkedKnob->setValue (valueOfFraction (minAmount), juce::dontSendNotification);
            repaint();
        }
        else
        {
            const auto knob = knobRectangle();
            // On a vertical knob Min takes the pointer's height directly: with the knob between y
            // 10 and y 110, a pointer at 35 gives 0.75.
            minAmount = juce::jlimit (0.0f, 1.0f, (e.position.y - knob.getBottom()) / (knob.getY() - knob.getBottom()));
            keepLiveAboveMin();
            updateRangeDisplay();
            repaint();
        }
        return;
    }

    if (linkedKnob != nullptr && isVerticalKnob() && ! pressOnChip)
    {
        knobDragStarted = verticalDrag = true;
        // Created on the first move and held until the release, so the many value changes of one
        // drag form a single gesture.
        if (verticalDragGesture == nullptr)
            verticalDragGesture = std::make_unique<juce::Slider::ScopedDragNotification> (*linkedKnob);
        const auto knob = knobRectangle();
        const float proportion =
            juce::jlimit (0.0f, 1.0f, (e.position.y - knob.getBottom()) / (knob.getY() - knob.getBottom()));
        // The value jumps to the pointer's height, using the knob's own mapping and so including
        // any skew.
        linkedKnob->setValue (linkedKnob->proportionOfLengthToValue (proportion), juce::sendNotificationSync);
        keepMinBelowValue();
        return;
    }

    if (e.mods.isRightButtonDown() || linkedKnob == nullptr || pressOnChip)
        return;

    if (! knobDragStarted)
    {
        // A small jitter on a tap never moves the knob.
        if (e.getDistanceFromDragStart() <= 4)
            return;
        knobDragStarted = true;
        // Must precede the forwarded mouseDown, because the slider takes the value it holds at
        // that moment as the start of its drag.
        restoreLiveValueOnKnob();
        const auto onKnob = e.getEventRelativeTo (linkedKnob);
        // The press is replayed at its original position, so the travel used up by the threshold
        // still counts and the knob does not lag behind the pointer.
        linkedKnob->mouseDown (onKnob.withNewPosition (onKnob.mouseDownPosition));
    }
    linkedKnob->mouseDrag (e.getEventRelativeTo (linkedKnob));
    keepMinBelowValue();
}

void ThreeStateModButton::toggleSource (Chip chip)
{
    switch (chip)
    {
        case Chip::at: atActive = ! atActive; break;
        case Chip::slide: slideActive = ! slideActive; break;
        case Chip::wheel: wheelActive = ! wheelActive; break;
        case Chip::expression: expressionActive = ! expressionActive; break;
        case Chip::velocity: velocityActive = ! velocityActive; break;
        case Chip::swell: swellActive = ! swellActive; break;
        case Chip::lfo: lfoActive = ! lfoActive; break;
        // These chips have their own handling in mouseUp(). Returning here keeps onSourcesChanged
        // from reporting a change that did not happen.
        case Chip::none:
        case Chip::learn:
        case Chip::invert: return;
    }
    // Switching off the last source also ends Min editing, before the listener hears of the new
    // state.
    refreshActiveState();
    repaint();
    if (onSourcesChanged)
        onSourcesChanged (modulationOn, atActive, slideActive, wheelActive, expressionActive, velocityActive,
                          swellActive, lfoActive);
}

// Settles the press in a fixed order: the end of a Min drag, a right click, the end of a knob
// drag, and only then a tap on a chip, the mode text or the body. Each case returns, so a drag
// never switches anything as well.
void ThreeStateModButton::mouseUp (const juce::MouseEvent& e)
{
    if (minDragActive)
    {
        // Min is reported here once, with its final value, and not on each step of the drag.
        minDragActive = false;
        if (onMinAmountChanged)
            onMinAmountChanged (minAmount);
        return;
    }
    if (e.mods.isRightButtonDown())
        return;
    if (knobDragStarted)
    {
        // Pairs with the mouseDown replayed in mouseDrag(). The vertical drag sent none and closes
        // its gesture below.
        if (! verticalDrag && linkedKnob != nullptr)
            linkedKnob->mouseUp (e.getEventRelativeTo (linkedKnob));
        knobDragStarted = false;
        verticalDrag = false;
        verticalDragGesture.reset();
        return;
    }
    // Releasing outside the badge cancels the tap.
    if (! getLocalBounds().toFloat().contains (e.position))
        return;

    const auto chip = chipAt (e.position);
    switch (chip)
    {
        case Chip::at:
        case Chip::slide:
        case Chip::wheel:
        case Chip::expression:
        case Chip::velocity:
        case Chip::swell:
        case Chip::lfo:
            if (modulationOn)
                toggleSource (chip);
            return;

        case Chip::learn:
            // The second release of a double click belongs to mouseDoubleClick(), which starts
            // learning. Handled here as well, it would switch the assignment a second time.
            if (e.getNumberOfClicks() > 1)
                return;
            // While learning, a tap cancels it and drops the learned controller. Otherwise a tap
            // switches an existing assignment on or off without forgetting the controller, and
            // with no controller it does nothing.
            if (midiLearnActive && onMidiLearnCancel)
            {
                midiLearnActive = false;
                learnedController = -1;
                repaint();
                onMidiLearnCancel();
            }
            else if (learnedController >= 0 && onMidiLearnToggle)
            {
                assignmentEnabled = ! assignmentEnabled;
                repaint();
                onMidiLearnToggle (assignmentEnabled);
            }
            return;

        case Chip::invert:
            // Inversion can be switched only while a modulation range exists, the same condition
            // under which the range is shown.
            if (modulationOn && minAvailable && hasActiveSource())
            {
                invertActive = ! invertActive;
                repaint();
                if (onInvertChanged)
                    onInvertChanged (invertActive);
            }
            return;

        case Chip::none: break;
    }

    // The text's area is widened by 3 px on each side to make it easier to hit, and it is tested
    // before the body.
    if (onModeTextClick && modeTextRectangle().expanded (3.0f).contains (e.position))
    {
        onModeTextClick();
        return;
    }
    if ((clickTogglesOn || onBodyClick) && isOnKnobBody (e.position))
    {
        // A body handler replaces the on/off switching entirely, so modulationOn keeps its value
        // in that case.
        if (onBodyClick)
        {
            onBodyClick();
            return;
        }
        modulationOn = ! modulationOn;
        refreshActiveState();
        repaint();
        if (onSourcesChanged)
            onSourcesChanged (modulationOn, atActive, slideActive, wheelActive, expressionActive, velocityActive,
                              swellActive, lfoActive);
    }
}

void ThreeStateModButton::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (midiLearnAvailable && onMidiLearnStart && chipAt (e.position) == Chip::learn)
    {
        onMidiLearnStart();
        // Set after the callback, so the badge ends up learning with no controller whatever the
        // callback did to these fields.
        midiLearnActive = true;
        learnedController = -1;
        repaint();
        return;
    }
    // A double click that reaches the badge itself within a visible value label opens that label's
    // editor. Only a click outside both labels gets to onDoubleClick.
    for (auto* label : { &valueLabel, &minValueLabel })
    {
        if (label->isVisible() && label->getBounds().toFloat().contains (e.position))
        {
            label->showEditor();
            return;
        }
    }
    if (onDoubleClick)
        onDoubleClick();
}

void ThreeStateModButton::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (linkedKnob == nullptr || chipAt (e.position) != Chip::none)
        return;
    restoreLiveValueOnKnob();
    const double interval = linkedKnob->getInterval();
    if (interval <= 0.0)
    {
        // A knob without steps has no grid, so its own wheel handling decides the distance.
        linkedKnob->mouseWheelMove (e.getEventRelativeTo (linkedKnob), wheel);
    }
    else
    {
        // A purely horizontal turn is used with its sign reversed when there is no vertical
        // movement.
        const float delta = wheel.deltaY != 0.0f ? wheel.deltaY : -wheel.deltaX;
        if (delta == 0.0f)
            return;
        // One wheel event moves one interval from the nearest grid point.
        double value = std::round (linkedKnob->getValue() / interval) * interval;
        // With an interval of 0.5 and a value of 3.2, the nearest grid point is 3.0 and one turn
        // up gives 3.5. The size of the wheel delta does not matter, only its sign.
        value += delta > 0.0f ? interval : -interval;
        setKnobValueAsEdit (juce::jlimit (linkedKnob->getMinimum(), linkedKnob->getMaximum(), value));
    }
    // Kept in step with the knob so that the next restoreLiveValueOnKnob() does not undo this
    // change before a new live value arrives.
    liveValue = fractionOfValue (linkedKnob->getValue());
}
} // namespace kelvo
