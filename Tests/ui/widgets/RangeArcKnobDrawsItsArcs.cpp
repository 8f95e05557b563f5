/*
 * Renders rotary knobs off screen and reads single pixels back to prove where the track, value arc
 * and modulation range are drawn, after first checking the geometry that the drawing relies on.
 * Positions on the arc come from one helper that uses the knob's own centre, radius and angles, so
 * the pixel tests follow the layout instead of fixed coordinates. The last group drives a slider
 * attached to a real parameter with synthetic mouse events and counts the gestures the parameter
 * sees, to separate right presses from left drags.
 */
#include "ui/widgets/RangeArcKnob.h"
#include "ui/widgets/ThemePalette.h"

#include "processor/ParameterTestProcessor.h"
#include "ui/widgets/KnobTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <cmath>

namespace kelvo
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

struct GeometryCase
{
    int width, height;
    bool textBoxBelow;
    float thickness, radius, bodyRadius, centreX, centreY;
};

TEST (RangeArcKnobDrawsItsArcs, GeometryFollowsTheKnobArea)
{
    // d = min(w, h) x 0.77 of the knob area; thickness max(0.085 d, 2.5),
    // radius max(d / 2 - t / 2, 1), body max(radius - 1.25 t, 1).
    const GeometryCase cases[] = {
        { 60, 60, false, 3.927f, 21.1365f, 16.2278f, 30.0f, 30.0f },
        { 10, 10, false, 2.5f, 2.6f, 1.0f, 5.0f, 5.0f },
        // A 16 px text box below leaves a 60 x 60 knob area in an 60 x 76 slider.
        { 60, 76, true, 3.927f, 21.1365f, 16.2278f, 30.0f, 30.0f },
        { 200, 100, false, 6.545f, 35.2275f, 27.04625f, 100.0f, 50.0f },
    };
    // For 200 x 100 the smaller side gives d = 77, t = 6.545, radius 38.5 - 3.2725 = 35.2275 and
    // body 35.2275 - 8.18125 = 27.04625. The 10 x 10 case reaches two lower limits: 0.085 x 7.7 =
    // 0.65 becomes 2.5, and the body's 2.6 - 3.125 is negative and becomes 1.
    for (const auto& c : cases)
    {
        RangeArcKnob knob;
        if (c.textBoxBelow)
            knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 16);
        knob.setSize (c.width, c.height);
        SCOPED_TRACE (testing::Message() << c.width << "x" << c.height);
        EXPECT_NEAR (knob.arcThickness, c.thickness, 0.001f);
        EXPECT_NEAR (knob.arcRadius, c.radius, 0.001f);
        EXPECT_NEAR (knob.bodyRadius, c.bodyRadius, 0.001f);
        EXPECT_NEAR (knob.arcCentre.x, c.centreX, 0.001f);
        EXPECT_NEAR (knob.arcCentre.y, c.centreY, 0.001f);
        EXPECT_NEAR (knob.bodyBounds.getWidth(), 2.0f * c.bodyRadius, 0.001f);
        EXPECT_NEAR (knob.bodyBounds.getCentreX(), c.centreX, 0.001f);
    }
}

TEST (RangeArcKnobDrawsItsArcs, StartsWithItsDefaultsAndWithoutTextBox)
{
    // No size is set here, so the three lengths below are the initial field values and not the
    // result of a layout.
    RangeArcKnob knob;
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (knob.isPaintingUnclipped());
    EXPECT_FLOAT_EQ (knob.arcThickness, 4.0f);
    EXPECT_FLOAT_EQ (knob.arcRadius, 20.0f);
    EXPECT_FLOAT_EQ (knob.bodyRadius, 14.0f);
    EXPECT_FALSE (knob.rangeVisible);
}

// Pixel on the arc's centre line at proportion p of the scale.
juce::Point<int> arcPixel (const RangeArcKnob& knob, float p)
{
    // Angles run clockwise from twelve o'clock, as in JUCE paths, hence plus sine for x and minus
    // cosine for y: an angle of 0 lies straight above the centre. Rounding down picks the pixel
    // that contains the point.
    const float a = RangeArcKnob::startAngle + p * RangeArcKnob::sweepAngle;
    return { (int) std::floor (knob.arcCentre.x + knob.arcRadius * std::sin (a)),
             (int) std::floor (knob.arcCentre.y - knob.arcRadius * std::cos (a)) };
}

TEST (RangeArcKnobDrawsItsArcs, AtTheMinimumOnlyTheTrackShowsOnTheArc)
{
    RangeArcKnob knob;
    knob.setRange (0.0, 1.0);
    knob.setColour (juce::Slider::thumbColourId, juce::Colour (0xff349aba));
    knob.setSize (60, 60);
    knob.setValue (0.0, juce::dontSendNotification);
    const auto image = test::snapshotOf (knob);
    // From past the value dot (at the start) to the far end of the scale.
    for (float p = 0.15f; p <= 1.0f; p += 0.05f)
    {
        const auto at = arcPixel (knob, p);
        EXPECT_TRUE (test::pixelNear (image, at.x, at.y, themePalette().track, 0)) << "p " << p;
    }

    // At the maximum the same pixels belong to the value arc instead.
    knob.setValue (1.0, juce::dontSendNotification);
    // The earlier image is a finished picture and does not follow the knob, so the new value needs
    // a second snapshot.
    const auto full = test::snapshotOf (knob);
    for (float p : { 0.3f, 0.5f, 0.7f })
    {
        const auto at = arcPixel (knob, p);
        EXPECT_FALSE (test::pixelNear (full, at.x, at.y, themePalette().track, 8)) << "p " << p;
    }
}

TEST (RangeArcKnobDrawsItsArcs, RangeArcShowsTheOrderedRangeAndTheDotStaysAtTheValue)
{
    RangeArcKnob knob;
    knob.setRange (0.0, 1.0);
    knob.setColour (juce::Slider::thumbColourId, juce::Colour (0xff349aba));
    knob.setSize (60, 60);
    knob.setValue (0.0, juce::dontSendNotification);
    // The ends are passed in reverse to show that the knob sorts them. With the value at 0 the dot
    // sits at the start of the scale, which leaves bare track at 0.12, before the range, and at
    // 0.9, after it.
    knob.setModulationRange (0.8f, 0.2f, true);
    EXPECT_FLOAT_EQ (knob.rangeStart, 0.2f);
    EXPECT_FLOAT_EQ (knob.rangeEnd, 0.8f);
    EXPECT_TRUE (knob.rangeVisible);

    const auto image = test::snapshotOf (knob);
    const auto inside = arcPixel (knob, 0.5f), before = arcPixel (knob, 0.12f), after = arcPixel (knob, 0.9f);
    EXPECT_FALSE (test::pixelNear (image, inside.x, inside.y, themePalette().track, 8));
    EXPECT_TRUE (test::pixelNear (image, before.x, before.y, themePalette().track, 0));
    EXPECT_TRUE (test::pixelNear (image, after.x, after.y, themePalette().track, 0));
}

TEST (RangeArcKnobDrawsItsArcs, ModulationRangeIsClampedAndComparedApproximately)
{
    RangeArcKnob knob;
    knob.setModulationRange (-0.5f, 1.5f, true);
    EXPECT_FLOAT_EQ (knob.rangeStart, 0.0f);
    EXPECT_FLOAT_EQ (knob.rangeEnd, 1.0f);
    // Hiding the range still stores its new ends, so a later change of visibility can build on
    // current numbers.
    knob.setModulationRange (0.3f, 0.6f, false);
    EXPECT_FALSE (knob.rangeVisible);
    EXPECT_FLOAT_EQ (knob.rangeStart, 0.3f);

    // Near zero a relative tolerance would shrink to nothing, so tiny values are compared
    // absolutely: half of FLT_MIN equals zero, four times FLT_MIN does not. At 0.5 a difference of
    // 1.0e-6 is about 17 float steps and counts as a change.
    EXPECT_TRUE (approximatelyEqualFloats (0.0f, 0.0f));
    EXPECT_TRUE (approximatelyEqualFloats (1.0f, 1.0f + FLT_EPSILON * 0.5f));
    EXPECT_TRUE (approximatelyEqualFloats (0.0f, FLT_MIN * 0.5f));
    EXPECT_FALSE (approximatelyEqualFloats (0.5f, 0.5f + 1.0e-6f));
    EXPECT_FALSE (approximatelyEqualFloats (0.0f, FLT_MIN * 4.0f));
}

class RightClickToggleSliderTest : public ::testing::Test
{
protected:
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "depth", 1 }, "Depth",
                                                            juce::NormalisableRange<float> (0.0f, 100.0f), 40.0f));
        return l;
    }

    // Declaration order matters: the reference below is taken from the processor's tree, so the
    // processor must exist first. The id must match the one in the layout, because the looked-up
    // pointer is dereferenced at once.
    test::ParameterTestProcessor processor { layout() };
    juce::RangedAudioParameter& parameter = *processor.tree.getParameter ("depth");
    RightClickToggleSlider slider;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    void SetUp() override
    {
        slider.setSize (60, 60);
        // The attachment gives the slider the parameter's range and its default of 40, the
        // starting value the tests compare with, and reports drags to the parameter as gestures.
        attachment = std::make_unique<juce::SliderParameterAttachment> (parameter, slider, nullptr);
    }
    void TearDown() override { attachment.reset(); }
};

TEST_F (RightClickToggleSliderTest, RightPressAndDragRunTheCallbackOnceWithoutGesture)
{
    test::GestureCounter gestures (parameter);
    int clicks = 0;
    slider.onRightClick = [&] { ++clicks; };
    const juce::Point<float> from (30.0f, 30.0f), to (30.0f, 0.0f);
    slider.mouseDown (test::pointerEvent (slider, from, from, test::rightButton));
    // Moving 30 px up would turn the knob with the left button, so an unchanged 40 shows that the
    // right drag never reaches the slider's own handling.
    slider.mouseDrag (test::pointerEvent (slider, to, from, test::rightButton));
    slider.mouseUp (test::pointerEvent (slider, to, from, test::rightButton));
    EXPECT_EQ (clicks, 1);
    EXPECT_DOUBLE_EQ (slider.getValue(), 40.0);
    EXPECT_EQ (gestures.begins, 0);
    EXPECT_EQ (gestures.ends, 0);
    EXPECT_EQ (gestures.changes, 0);
    EXPECT_FALSE (slider.rightButtonDown);
}

TEST_F (RightClickToggleSliderTest, LeftDragTurnsTheKnobInOneGesture)
{
    test::GestureCounter gestures (parameter);
    int clicks = 0;
    slider.onRightClick = [&] { ++clicks; };
    test::pressDragRelease (slider, { 30.0f, 30.0f }, { 30.0f, 0.0f });
    EXPECT_EQ (clicks, 0);
    // Only the direction is checked, since the amount depends on the slider's drag sensitivity.
    // The begin and end counts must pair up for a host to record one edit.
    EXPECT_GT (slider.getValue(), 40.0);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

TEST_F (RightClickToggleSliderTest, RightPressWithoutCallbackDoesNothing)
{
    test::GestureCounter gestures (parameter);
    // onRightClick is left unset, so the press must cope with an empty callback and still keep the
    // drag from turning the knob.
    test::pressDragRelease (slider, { 30.0f, 30.0f }, { 30.0f, 0.0f }, test::rightButton);
    EXPECT_DOUBLE_EQ (slider.getValue(), 40.0);
    EXPECT_EQ (gestures.begins, 0);
}
} // namespace
} // namespace kelvo
