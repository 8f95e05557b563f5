#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace kelvo
{
// Polls, on the message thread, for work another thread does for the preset
// browser (a library listing, an import being read): it runs only while such
// work is awaited, and its callback tells it when to stop.
class PresetBackgroundWatch : private juce::Timer
{
public:
    explicit PresetBackgroundWatch (std::function<void ()> tick) : onTick (std::move (tick)) {}
    ~PresetBackgroundWatch () override { stopTimer (); }

    static constexpr int periodMilliseconds = 40;

    void watch ()
    {
        if (!isTimerRunning ())
            startTimer (periodMilliseconds);
    }
    void stop () { stopTimer (); }
    bool isWatching () const { return isTimerRunning (); }
    // The number of ticks so far: a test sees the message thread run.
    int ticks () const noexcept { return tickCount; }

private:
    void timerCallback () override
    {
        ++tickCount;
        if (onTick)
            onTick ();
    }

    std::function<void ()> onTick;
    int tickCount = 0;

    JUCE_DECLARE_NON_COPYABLE (PresetBackgroundWatch)
};
} // namespace kelvo
