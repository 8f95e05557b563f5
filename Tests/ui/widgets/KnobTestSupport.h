#pragma once

// Helpers for the knob and badge tests: synthetic mouse events with a press
// origin, buttons and click count, and a counter of a parameter's host gestures.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo::test
{
// A mouse event on the component at position, for a press that began at down.
inline juce::MouseEvent pointerEvent (juce::Component& component, juce::Point<float> position,
                                      juce::Point<float> down, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                      int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, down, now, clicks, false);
}

inline juce::MouseEvent pointerEvent (juce::Component& component, juce::Point<float> position)
{
    return pointerEvent (component, position, position);
}

const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

// Press at a point, optionally drag to another, release there.
inline void pressDragRelease (juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    c.mouseDown (pointerEvent (c, from, from, mods));
    if (to != from)
        c.mouseDrag (pointerEvent (c, to, from, mods));
    c.mouseUp (pointerEvent (c, to, from, mods));
}

inline void tap (juce::Component& c, juce::Point<float> at) { pressDragRelease (c, at, at); }

inline juce::MouseWheelDetails wheelDelta (float deltaY, float deltaX = 0.0f)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

// Counts the begin and end gestures and value changes of one parameter.
class GestureCounter : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, changes = 0;
};
} // namespace kelvo::test
