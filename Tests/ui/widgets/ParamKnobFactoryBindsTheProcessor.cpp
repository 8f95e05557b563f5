/*
 * Builds knob records against a real processor and checks that knob, caption and badge follow the
 * parameters and write back to them. Host changes are imitated by setting parameters, user actions
 * by synthetic mouse events or by calling the badge's callbacks, and a gesture counter shows how a
 * write reaches the host. The fixture owns the processor and the parent component, while the
 * records belong to the tests and add themselves to that parent. The last group destroys, moves or
 * replaces records in the middle of a drag, where an open gesture still has to be closed.
 */
#include "ui/widgets/KnobCells.h"
#include "ui/widgets/ParamKnob.h"

#include "processor/FMProcessor.h"
#include "ui/widgets/KnobTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <map>

namespace kelvo
{
namespace
{
using Chip = ThreeStateModButton::Chip;

// The object is static, so the returned reference stays valid for the whole run.
const AccentColours& colours()
{
    static const AccentColours accent (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
    return accent;
}

// Every parameter of both trees by ID, with its plain value.
std::map<juce::String, float> allPlainValues (FMProcessor& p)
{
    // Two of these maps, taken before and after an action, show which parameters it changed.
    // Parameters without a range are skipped, as they can't be turned into plain values this way.
    std::map<juce::String, float> values;
    for (auto* tree : { &p.mainTree, &p.internalTree })
        for (auto* parameter : tree->processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());
    return values;
}

// The records are local to the tests and so are destroyed before the processor and the parent held
// here, which they are attached to.
class ParamKnobFactory : public ::testing::Test
{
protected:
    void SetUp() override { parent.setSize (400, 300); }

    // Works as a host does: the plain value is normalised first and the listeners are notified. A
    // failed assertion leaves only this helper, not the test that called it.
    void setPlain (const juce::String& id, float value)
    {
        auto* parameter = processor.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    // There is no null check here, so the ID has to exist.
    float plain (const juce::String& id)
    {
        auto* parameter = processor.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }
    // The cell is laid out as well, because the taps aim at chip and body rectangles that depend
    // on the badge's size.
    ParamKnob glideKnob (bool alwaysOn = false)
    {
        auto record = makeParamKnob (processor, parent, colours(), "glideMs", "glideMode", "Glide", alwaysOn);
        KnobCardList cards;
        layoutParamKnobCell (record, 20, 40, cards);
        return record;
    }
    juce::Point<float> chipCentre (ParamKnob& record, Chip chip)
    {
        return record.badge->chipRectangle (chip).getCentre();
    }
    juce::Point<float> bodyCentre (ParamKnob& record) { return record.badge->knobSquare().getCentre(); }

    FMProcessor processor;
    juce::Component parent;
};

TEST_F (ParamKnobFactory, BuildsCaptionKnobAndBadgeInThatOrder)
{
    auto record = glideKnob();
    ASSERT_NE (record.caption, nullptr);
    ASSERT_NE (record.knob, nullptr);
    ASSERT_NE (record.attachment, nullptr);
    ASSERT_NE (record.badge, nullptr);
    EXPECT_NE (dynamic_cast<RangeArcKnob*> (record.knob.get()), nullptr);
    EXPECT_EQ (record.caption->getText(), "GLIDE");
    EXPECT_EQ (record.knob->getComponentID(), "glideMs");
    EXPECT_EQ (record.knob->getTextBoxPosition(), juce::Slider::NoTextBox);
    // The order decides what lies in front. The badge is added last, so it covers the knob and
    // gets the mouse first, which is why it has to pass drags on.
    EXPECT_EQ (parent.getIndexOfChildComponent (record.caption.get()), 0);
    EXPECT_EQ (parent.getIndexOfChildComponent (record.knob.get()), 1);
    EXPECT_EQ (parent.getIndexOfChildComponent (record.badge.get()), 2);
    EXPECT_EQ (record.badge->linkedKnob, record.knob.get());
    // The knob is both a slider and a range display; the two pointers have to lead to the same
    // object.
    EXPECT_EQ (record.badge->rangeDisplay, dynamic_cast<ModulationRangeDisplay*> (record.knob.get()));
    EXPECT_EQ (record.badge->accentColour, colours().primary);
    EXPECT_TRUE (record.badge->clickTogglesOn);
    EXPECT_EQ (record.parameterId, "glideMs");
    EXPECT_EQ (record.modeId, "glideMode");
    // Every suffix of the Mode family exists for glide.
    for (auto* attachment : { &record.onAttachment, &record.atAttachment, &record.slideAttachment, &record.wheelAttachment,
                              &record.expressionAttachment, &record.velocityAttachment, &record.swellAttachment,
                              &record.lfoAttachment, &record.invertAttachment, &record.minAttachment })
        EXPECT_NE (attachment->get(), nullptr);
    // Glide has no such parameter, so this stays empty. The pan spread test below gets one.
    EXPECT_EQ (record.panSpreadPitchModeAttachment, nullptr);
    EXPECT_TRUE (record.badge->slideAvailable && record.badge->swellAvailable && record.badge->lfoAvailable);
    EXPECT_TRUE (record.badge->minAvailable);
    // The knob follows the parameter.
    setPlain ("glideMs", 250.0f);
    EXPECT_NEAR (record.knob->getValue(), 250.0, 1.0e-3);
}

TEST_F (ParamKnobFactory, HostSlideLightsSldAndATapWritesOneGesture)
{
    // Set before the knob is built, to show that the badge starts from the current value and not
    // only from later changes.
    setPlain ("glideModeOn", 1.0f);
    auto record = glideKnob();
    EXPECT_TRUE (record.badge->modulationOn);
    setPlain ("glideModeSlide", 1.0f);
    EXPECT_TRUE (record.badge->slideActive);
    const auto lit = test::snapshotOf (*record.badge);
    const auto sld = record.badge->chipRectangle (Chip::slide);
    EXPECT_TRUE (test::pixelNear (lit, (int) sld.getX() + 1, (int) sld.getCentreY(), colours().primary, 2));

    const auto before = allPlainValues (processor);
    test::GestureCounter gestures (*processor.getParameter ("glideModeSlide"));
    test::tap (*record.badge, chipCentre (record, Chip::slide));
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_FLOAT_EQ (plain ("glideModeSlide"), 0.0f);
    EXPECT_FALSE (record.badge->slideActive);
    auto after = allPlainValues (processor);
    // With the one expected change put back, the maps are equal only if the tap wrote no other
    // parameter.
    after["glideModeSlide"] = 1.0f;
    EXPECT_EQ (after, before);
}

TEST_F (ParamKnobFactory, OnParameterSwitchesTheBadgeAndTheColours)
{
    setPlain ("glideModeOn", 0.0f);
    auto record = glideKnob();
    EXPECT_FALSE (record.badge->modulationOn);
    // While the mode is off, knob and caption both wear the grey; the tap below has to bring back
    // the accent on both.
    EXPECT_EQ (record.knob->findColour (juce::Slider::thumbColourId), disabledAccentColours().base);
    EXPECT_EQ (record.caption->findColour (juce::Label::textColourId), disabledAccentColours().base);

    // A body tap switches it on through the On parameter.
    test::tap (*record.badge, bodyCentre (record));
    EXPECT_FLOAT_EQ (plain ("glideModeOn"), 1.0f);
    EXPECT_TRUE (record.badge->modulationOn);
    EXPECT_EQ (record.knob->findColour (juce::Slider::thumbColourId), colours().primary);
    EXPECT_EQ (record.caption->findColour (juce::Label::textColourId), colours().primary);
}

TEST_F (ParamKnobFactory, AlwaysOnShowsOnWhateverTheOnParameter)
{
    setPlain ("glideModeOn", 0.0f);
    auto record = glideKnob (true);
    EXPECT_TRUE (record.badge->modulationOn);
    EXPECT_FALSE (record.badge->clickTogglesOn);
    EXPECT_EQ (record.knob->findColour (juce::Slider::thumbColourId), colours().primary);
    // A knob that is always on neither shows nor writes its On parameter, so the tap leaves it at
    // 0.
    test::tap (*record.badge, bodyCentre (record));
    EXPECT_FLOAT_EQ (plain ("glideModeOn"), 0.0f);
}

TEST_F (ParamKnobFactory, MinAndInvertFollowAndWriteTheirParameters)
{
    // The parameter holds percent and the badge a share of 1: 40 arrives as 0.4, and 0.35 from the
    // badge is written as 35.
    setPlain ("glideModeMin", 40.0f);
    auto record = glideKnob();
    EXPECT_FLOAT_EQ (record.badge->minAmount, 0.4f);
    setPlain ("glideModeMin", 130.0f); // clamped by the parameter to 100
    EXPECT_FLOAT_EQ (record.badge->minAmount, 1.0f);

    test::GestureCounter gestures (*processor.getParameter ("glideModeMin"));
    // A single change from the badge has to reach the host as one complete gesture, with its begin
    // and its end.
    record.badge->onMinAmountChanged (0.35f);
    EXPECT_NEAR (plain ("glideModeMin"), 35.0f, 1.0e-4f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    record.badge->onInvertChanged (true);
    EXPECT_FLOAT_EQ (plain ("glideModeInvert"), 1.0f);
    EXPECT_TRUE (record.badge->invertActive);
    setPlain ("glideModeInvert", 0.0f);
    EXPECT_FALSE (record.badge->invertActive);

    // The host's Min does not overwrite a Min being dragged.
    record.badge->minDragActive = true;
    // 10 would show as 0.1, but the badge keeps the 0.35 it had when the drag flag was set.
    setPlain ("glideModeMin", 10.0f);
    EXPECT_NEAR (record.badge->minAmount, 0.35f, 1.0e-5f);
}

TEST_F (ParamKnobFactory, UnknownModeLeavesTheBadgeLocal)
{
    // No parameter carries this prefix, so no attachment is made and the chips are marked as not
    // available. A tap still switches the badge, but only its own state: the maps of all values
    // stay equal.
    auto record = makeParamKnob (processor, parent, colours(), "glideMs", "noSuchMode", "Glide", false);
    KnobCardList cards;
    layoutParamKnobCell (record, 20, 40, cards);
    auto& badge = *record.badge;
    EXPECT_FALSE (badge.atAvailable || badge.slideAvailable || badge.wheelAvailable || badge.expressionAvailable ||
                  badge.velocityAvailable || badge.swellAvailable || badge.lfoAvailable);
    EXPECT_FALSE (badge.minAvailable);
    EXPECT_FALSE (badge.modulationOn);
    EXPECT_EQ (record.onAttachment, nullptr);
    const auto before = allPlainValues (processor);
    test::tap (badge, bodyCentre (record));
    EXPECT_TRUE (badge.modulationOn);
    EXPECT_EQ (allPlainValues (processor), before);
    // Without its parameter, Min does nothing either.
    badge.onMinAmountChanged (0.5f);
    badge.onInvertChanged (true);
    EXPECT_EQ (allPlainValues (processor), before);
}

TEST_F (ParamKnobFactory, UnknownParameterLeavesAPlainKnob)
{
    auto record = makeParamKnob (processor, parent, colours(), "noSuchParameter", "glideMode", "None", false);
    ASSERT_NE (record.knob, nullptr);
    EXPECT_EQ (record.attachment, nullptr);
    EXPECT_EQ (record.caption->getText(), "NONE");
    // Listeners are notified here, so this shows that a move to the end of the range works with no
    // parameter behind the knob.
    record.knob->setValue (record.knob->getMaximum(), juce::sendNotificationSync);
    auto plainRecord = makePlainKnob (processor, parent, colours(), "noSuchParameter", "None");
    EXPECT_EQ (plainRecord.attachment, nullptr);
    ASSERT_NE (plainRecord.control, nullptr);
}

TEST_F (ParamKnobFactory, PlainKnobKeepsItsTextBoxAndAccentCaption)
{
    auto record = makePlainKnob (processor, parent, colours(), "glideMs", "Glide");
    ASSERT_NE (record.attachment, nullptr);
    EXPECT_EQ (record.control->getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (record.control->getTextBoxWidth(), 60);
    EXPECT_EQ (record.control->getTextBoxHeight(), 16);
    EXPECT_EQ (record.caption->findColour (juce::Label::textColourId), colours().primary);
    EXPECT_EQ (record.control->getComponentID(), "glideMs");

    // An existing slider is used instead of a new knob.
    auto own = std::make_unique<RightClickToggleSlider>();
    // The address is kept because own is empty after the move.
    auto* raw = own.get();
    auto handed = makePlainKnob (processor, parent, colours(), "glideMs", "Glide", std::move (own));
    EXPECT_EQ (handed.control.get(), raw);
}

TEST_F (ParamKnobFactory, ValueTextsLoseATrailingPointZero)
{
    // The slider attachment's texts pass through the trim.
    auto record = glideKnob();
    const auto raw = processor.getParameter ("glideMs")->getText (processor.getParameter ("glideMs")->convertTo0to1 (120.0f), 0);
    EXPECT_EQ (record.knob->getTextFromValue (120.0), trimTrailingPointZero (raw));
    // The line above would also hold if the trim did nothing, so this one checks its effect: no
    // ".0" is left.
    EXPECT_FALSE (record.knob->getTextFromValue (120.0).contains (".0"));
}

TEST_F (ParamKnobFactory, PanSpreadBadgeCyclesThroughItsFiveStates)
{
    // The cycle has to start from a known state: off, with both mode parameters at 0. The badge
    // names ALT even while it is off.
    setPlain ("panSpreadModeOn", 0.0f);
    setPlain ("panSpreadPitchMode", 0.0f);
    setPlain ("panSpreadKeyboardMode", 0.0f);
    auto record = makeParamKnob (processor, parent, colours(), "panSpread", "panSpreadMode", "Spread", false);
    KnobCardList cards;
    layoutParamKnobCell (record, 20, 40, cards);
    ASSERT_NE (record.panSpreadPitchModeAttachment, nullptr);
    ASSERT_NE (record.panSpreadKeyboardModeAttachment, nullptr);
    EXPECT_FALSE (record.badge->modulationOn);
    EXPECT_EQ (record.badge->modeText, "ALT");

    struct State
    {
        float on, pitch, keyboard;
        const char* text;
    };
    // A tap moves one row on, and the fifth returns to off. KEY is pitch 1, while L2R and R2L are
    // keyboard 1 and 2 with pitch back at 0. Leaving R2L also clears keyboard from 2 to 0, or the
    // text would not be ALT again.
    const State states[] = {
        { 1, 0, 0, "ALT" }, { 1, 1, 0, "KEY" }, { 1, 0, 1, "L2R" }, { 1, 0, 2, "R2L" }, { 0, 0, 0, "ALT" },
    };
    for (const auto& expected : states)
    {
        test::tap (*record.badge, bodyCentre (record));
        SCOPED_TRACE (expected.text);
        EXPECT_FLOAT_EQ (plain ("panSpreadModeOn"), expected.on);
        EXPECT_FLOAT_EQ (plain ("panSpreadPitchMode"), expected.pitch);
        EXPECT_FLOAT_EQ (plain ("panSpreadKeyboardMode"), expected.keyboard);
        EXPECT_EQ (record.badge->modeText, expected.text);
        EXPECT_EQ (record.badge->modulationOn, expected.on > 0.5f);
    }

    // The host's modes show on the badge; a tap on the mode text cycles as well.
    setPlain ("panSpreadKeyboardMode", 2.0f);
    EXPECT_EQ (record.badge->modeText, "R2L");
    setPlain ("panSpreadKeyboardMode", 0.0f);
    setPlain ("panSpreadPitchMode", 1.0f);
    EXPECT_EQ (record.badge->modeText, "KEY");
    // On is still 0, so this tap begins the cycle anew: it switches on with ALT, although the host
    // had chosen KEY. Going on from KEY would have given L2R.
    test::tap (*record.badge, record.badge->modeTextRectangle().getCentre());
    EXPECT_FLOAT_EQ (plain ("panSpreadModeOn"), 1.0f);
    EXPECT_EQ (record.badge->modeText, "ALT");
}

//==============================================================================
// Lifetimes: run these under AddressSanitizer as well.
class SanitizedParamKnobLifetime : public ParamKnobFactory
{
};

TEST_F (SanitizedParamKnobLifetime, DestroyedMidKnobDragEndsTheGesture)
{
    // Declared outside the block, so that it outlives the record and sees the end that comes from
    // the destruction.
    test::GestureCounter gestures (*processor.getParameter ("glideMs"));
    {
        auto record = glideKnob();
        auto& knob = *record.knob;
        // About the middle of the knob, which the layout made 106 x 61.
        const juce::Point<float> centre (53.0f, 30.0f);
        knob.mouseDown (test::pointerEvent (knob, centre));
        knob.mouseDrag (test::pointerEvent (knob, centre - juce::Point<float> (0.0f, 20.0f), centre));
        // No release follows. The record leaves the block with the button still down, so its
        // destruction has to close the gesture.
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 0);
    }
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

TEST_F (SanitizedParamKnobLifetime, DestroyedMidBadgeDragEndsTheGesture)
{
    test::GestureCounter gestures (*processor.getParameter ("glideMs"));
    {
        auto record = glideKnob();
        auto& badge = *record.badge;
        const auto centre = bodyCentre (record);
        badge.mouseDown (test::pointerEvent (badge, centre));
        badge.mouseDrag (test::pointerEvent (badge, centre - juce::Point<float> (0.0f, 20.0f), centre));
        // The badge drives the linked knob, so the gesture belongs to glideMs. If the drag had not
        // begun, the counts below would say nothing about ending it.
        ASSERT_TRUE (badge.knobDragStarted);
        EXPECT_EQ (gestures.begins, 1);
    }
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

TEST_F (SanitizedParamKnobLifetime, BadgeAloneDestroyedMidDragEndsTheGesture)
{
    test::GestureCounter gestures (*processor.getParameter ("glideMs"));
    auto record = glideKnob();
    auto& badge = *record.badge;
    const auto centre = bodyCentre (record);
    badge.mouseDown (test::pointerEvent (badge, centre));
    badge.mouseDrag (test::pointerEvent (badge, centre - juce::Point<float> (0.0f, 20.0f), centre));
    // The badge goes alone while the knob lives on. It has to end the drag it began, since no
    // release will reach it any more.
    record.badge.reset();
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    // The knob and its attachment go now. They must not end the same gesture a second time, so the
    // count stays at 1.
    record = ParamKnob();
    EXPECT_EQ (gestures.ends, 1);
}

TEST_F (SanitizedParamKnobLifetime, RecordsMoveAndReplaceWithoutLeavingListeners)
{
    // Growing the vector may move the records already in it, so their attachments have to survive
    // a change of address.
    std::vector<ParamKnob> knobs;
    for (const char* id : { "glideMs", "filterCutoff", "panSpread" })
    {
        const juce::String modeId = juce::String (id) == "glideMs" ? "glideMode" : "";
        knobs.push_back (makeParamKnob (processor, parent, colours(), id, modeId, id, false));
    }
    const int children = parent.getNumChildComponents();
    // Three records with a caption, a knob and a badge each make 9 children.
    EXPECT_EQ (children, 9);

    test::GestureCounter gestures (*processor.getParameter ("glideMs"));
    auto& knob = *knobs[0].knob;
    knob.mouseDown (test::pointerEvent (knob, { 10.0f, 10.0f }));
    knob.mouseDrag (test::pointerEvent (knob, { 10.0f, 0.0f }, { 10.0f, 10.0f }));
    // Replacing a record mid-drag ends its gesture and removes its components.
    knobs[0] = makeParamKnob (processor, parent, colours(), "glideMs", "glideMode", "Glide", false);
    // The new record is built before the old one is destroyed, so for a moment both are in the
    // parent; afterwards the count is 9 again. The reference knob dangles from here on.
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (parent.getNumChildComponents(), children);
    knobs.clear();
    EXPECT_EQ (parent.getNumChildComponents(), 0);
    // Host changes after the records are gone reach nothing.
    setPlain ("glideMs", 300.0f);
    // A listener left behind by a destroyed record would be called here on freed memory.
    setPlain ("glideModeOn", 0.0f);

    LabelledControl plainA = makePlainKnob (processor, parent, colours(), "glideMs", "Glide");
    LabelledControl plainB = makePlainKnob (processor, parent, colours(), "filterCutoff", "Cutoff");
    // Each plain record has a caption and a control, so there are 4 children before the move. The
    // assignment destroys the glide pair and leaves 2.
    plainA = std::move (plainB);
    EXPECT_EQ (parent.getNumChildComponents(), 2);
    // The cutoff attachment came along with the move, so the host's 50 has to arrive at the
    // control now held by plainA.
    setPlain ("filterCutoff", 50.0f);
    EXPECT_NEAR (plainA.control->getValue(), 50.0, 1.0e-3);
}
} // namespace
} // namespace kelvo
