#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvo
{
// A small card with a title and a message that reports a result or failure.
// It closes itself after ten seconds or on the first click by calling
// onDismiss (which may delete it); a click calls onClick first.
class ToastNotification : public juce::Component, private juce::Timer
{
public:
    ToastNotification (juce::String titleText, juce::String messageText, juce::Colour accentColour);
    ~ToastNotification() override;

    int getHeightForWidth (int width) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    std::function<void()> onDismiss;
    // Called on a click, before the toast closes; a toast that leads on says so.
    std::function<void()> onClick;
    juce::String title;
    juce::String message;
    juce::Colour colour;

    static constexpr int displayMilliseconds = 10000;

    // The period of the pending dismissal; 0 once the toast has closed.
    int dismissIntervalMilliseconds() const noexcept { return getTimerInterval(); }

    // The dismissal tick: stops the timer, then calls onDismiss as its very
    // last step (the callback may delete the toast).
    void timerCallback() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToastNotification)
};
} // namespace kelvo
