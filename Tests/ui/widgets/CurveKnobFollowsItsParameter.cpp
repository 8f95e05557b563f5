// The curve control: a knob without text box bound to its curve parameter,
// a caption, and a preview that draws the curve the knob selects.

#include "ui/widgets/CurveKnob.h"

#include "processor/FMProcessor.h"

#include <gtest/gtest.h>

namespace kelvo
{
namespace
{
// The static is built on the first call and lasts until the program ends, so the returned
// reference stays valid for any control made from it.
const AccentColours& colours ()
{
    static const AccentColours accent (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
    return accent;
}

// The processor and the parent are members while the controls are locals of the tests, so each
// control is destroyed before the parameters and the component it is attached to.
class CurveKnobControl : public ::testing::Test
{
protected:
    // Takes a value in the parameter's own range, such as 2 for the third curve, and converts it
    // to the 0 to 1 the host uses. A failed ASSERT leaves only this helper, not the calling test.
    void setPlain (const char* id, float value)
    {
        auto* parameter = processor.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    float plain (const char* id)
    {
        auto* parameter = processor.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue ());
    }

    FMProcessor processor;
    juce::Component parent;
};

TEST_F (CurveKnobControl, ThePreviewFollowsTheParameterBothWays)
{
    for (const auto& [id, caption] : {std::pair<const char*, const char*>{"atCurve", "AT Curve"},
                                      std::pair<const char*, const char*>{"wheelCurve", "Wheel Curve"}})
    {
        SCOPED_TRACE (id);
        // Set before the control exists, so the 2 expected below has to come from reading the
        // parameter at creation and not from a change notice.
        setPlain (id, 2.0f);
        auto control = makeCurveKnob (processor, parent, colours (), id, caption);
        ASSERT_NE (control.knob, nullptr);
        ASSERT_NE (control.preview, nullptr);
        ASSERT_NE (control.attachment, nullptr);
        EXPECT_EQ (control.caption->getText (), juce::String (caption).toUpperCase ());
        EXPECT_EQ (control.knob->getTextBoxPosition (), juce::Slider::NoTextBox);
        EXPECT_EQ (control.preview->getParentComponent (), &parent);
        EXPECT_TRUE (control.preview->isVisible ());
        EXPECT_EQ (control.preview->curveColour, colours ().primary);
        EXPECT_EQ (control.preview->curveType, 2) << "starts at the parameter's value";

        // The host moves the parameter: the knob, then the preview follow.
        for (int curve : {3, 0, 1})
        {
            // No message loop runs between the change and the check, so the preview has to be
            // updated within the call.
            setPlain (id, static_cast<float> (curve));
            EXPECT_EQ (control.preview->curveType, curve);
        }
        // The knob moves the parameter.
        control.knob->setValue (3.0, juce::sendNotificationSync);
        // The loop left the parameter at 1, so a 3 here can only have come from the knob.
        EXPECT_EQ (plain (id), 3.0f);
        EXPECT_EQ (control.preview->curveType, 3);
    }
}

TEST_F (CurveKnobControl, AMovedRecordKeepsItsPreviewAndAMissingParameterBindsNothing)
{
    // Assigning the returned record moves its parts into another object. Whatever updates the
    // preview must therefore not rely on the address of the temporary record, which is gone after
    // the assignment.
    CurveKnob moved;
    moved = makeCurveKnob (processor, parent, colours (), "atCurve", "AT Curve");
    setPlain ("atCurve", 1.0f);
    EXPECT_EQ (moved.preview->curveType, 1);

    auto unbound = makeCurveKnob (processor, parent, colours (), "noSuchCurve", "None");
    EXPECT_EQ (unbound.attachment, nullptr);
    ASSERT_NE (unbound.preview, nullptr);
    // With no parameter to follow, the preview has to agree with the knob's own value.
    EXPECT_EQ (unbound.preview->curveType, static_cast<int> (unbound.knob->getValue ()));
}
} // namespace
} // namespace kelvo
