#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
// A response curve (0 linear, 1 ease-in, 2 ease-out, 3 smooth; anything else
// draws as linear) in a rounded inset box. Set the fields, then repaint.
class CurvePreview : public juce::Component
{
public:
    CurvePreview() = default;

    // Value of the curve at t in 0..1.
    static float curveValue (int type, float t) noexcept;

    void paint (juce::Graphics& g) override;

    juce::Colour curveColour { 0xffffffff };
    int curveType = 0;
};
} // namespace kelvo
