#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
// The shape of the shared LFO as a white stroke: 0 none, 1 sine, 2 saw, 4 square.
class LfoWaveformIcon : public juce::Component
{
public:
    LfoWaveformIcon();

    // The icon's box inside a component of the given size.
    static juce::Rectangle<float> iconBox (float width, float height) noexcept;

    // The "lfoWaveform" choice (0 Off, 1 Sine, 2 Saw, 3 Square) as a waveform number.
    static int waveformForChoice (int choice) noexcept;

    void paint (juce::Graphics& g) override;

    int waveform = 0;
};
} // namespace kelvo
