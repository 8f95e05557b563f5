#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace kelvo
{
// The mod wheel (controller 1) and expression pedal (controller 11), with
// per-sample followers that the modulation reads.
struct MidiControllerState
{
    float wheel = 0.0f;
    float expression = 0.0f;
    float smoothedWheel = 0.0f;
    float smoothedExpression = 0.0f;

    void handleMidiMessage (const juce::MidiMessage& message) noexcept
    {
        if (!message.isController ())
            return;
        const int number = message.getControllerNumber ();
        const float value = std::clamp (message.getControllerValue () / 127.0f, 0.0f, 1.0f);
        if (number == 1)
            wheel = value;
        else if (number == 11)
            expression = value;
    }

    // One sample of the followers.
    void smooth () noexcept
    {
        smoothedWheel = smoothedWheel + (wheel - smoothedWheel) * 0.0015f;
        smoothedExpression = smoothedExpression + (expression - smoothedExpression) * 0.0015f;
    }
};
} // namespace kelvo
