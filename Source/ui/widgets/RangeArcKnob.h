#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvo
{
// What a knob offers to the modulation badge laid over it: the range the
// modulation moves the control through, and whether the badge edits its Min.
class ModulationRangeDisplay
{
public:
    virtual ~ModulationRangeDisplay() = default;
    // start and end are fractions 0..1 of the parameter's linear range.
    virtual void setModulationRange (float start, float end, bool visible) = 0;
    virtual void setMinEditActive (bool active) = 0;
};

// The rotary knob of the interface: a 270 degree arc track with tick dots, a
// value arc (or the modulation range while it is shown), a shaded body and a
// value dot. Its accent is the slider's thumb colour.
class RangeArcKnob : public juce::Slider, public ModulationRangeDisplay
{
public:
    RangeArcKnob();
    ~RangeArcKnob() override;

    void setModulationRange (float start, float end, bool visible) override;
    void setMinEditActive (bool active) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The scale runs clockwise from lower left (5 pi / 4) to lower right (11 pi / 4).
    static constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;
    static constexpr float sweepAngle = juce::MathConstants<float>::pi * 1.5f;

    juce::Point<float> arcCentre;
    juce::Rectangle<float> bodyBounds;
    juce::ColourGradient bodyGradient;
    juce::Path trackPath;
    juce::Path valuePath;
    float arcThickness = 4.0f;
    float arcRadius = 20.0f;
    float bodyRadius = 14.0f;
    float rangeStart = 0.0f;
    float rangeEnd = 1.0f;
    bool rangeVisible = false;

private:
    float proportionOfFraction (float fraction);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RangeArcKnob)
};

// A range arc knob whose right mouse button runs a callback (the effect chain
// switches a control with it) and never turns the knob or opens a gesture.
class RightClickToggleSlider : public RangeArcKnob
{
public:
    RightClickToggleSlider() = default;
    ~RightClickToggleSlider() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onRightClick;
    bool rightButtonDown = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightClickToggleSlider)
};

// Equality as the knobs compare stored fractions: within the smallest normal
// float absolutely, or within the float epsilon relative to the larger value.
bool approximatelyEqualFloats (float a, float b) noexcept;
} // namespace kelvo
