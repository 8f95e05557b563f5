/*
 * Drives a badge that lies over a knob with synthetic mouse events and checks who gets each
 * gesture: the badge itself, one of its chips, a value label or the knob beneath. The fixture
 * wires the two together and records the callbacks in vectors, so tests can check both the content
 * and the number of reports. Several tests write the badge's state fields directly to reach a
 * situation quickly, which bypasses the updates its setters make. Values are shared in both
 * directions: Min can push the knob up and the knob can pull Min down. A final table covers the
 * trimming of number texts.
 */
#include "ui/widgets/RangeArcKnob.h"
#include "ui/widgets/ThreeStateModButton.h"

#include "ui/widgets/KnobTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <vector>

namespace kelvo
{
namespace
{
// A knob that remembers what the badge passed on to it.
class RecordingKnob : public RangeArcKnob
{
public:
    void mouseDown (const juce::MouseEvent& e) override
    {
        // The position is stored as received, so it shows whether the badge has converted it to
        // the knob's coordinates. The call is then passed to the base class so that a real drag
        // takes place and the value moves.
        presses.push_back (e.position);
        RangeArcKnob::mouseDown (e);
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        ++releases;
        RangeArcKnob::mouseUp (e);
    }
    std::vector<juce::Point<float>> presses;
    int releases = 0;
};

// The fields follow the argument order of onSourcesChanged, and the callback fills them by
// position, so a change of order on one side must be made on both.
struct SourcesCall
{
    bool on, at, slide, wheel, expression, velocity, swell, lfo;
};

// A 120 x 100 badge over a 60 x 60 knob at badge (30, 20); knob values 0..1.
class BadgeGestures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.setSize (200, 160);
        parent.addAndMakeVisible (knob);
        // The badge is added after the knob and so lies on top of it, where it receives the mouse
        // first.
        parent.addAndMakeVisible (badge);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.6, juce::dontSendNotification);
        knob.setBounds (40, 30, 60, 60);
        badge.setBounds (10, 10, 120, 100);
        badge.linkedKnob = &knob;
        badge.rangeDisplay = &knob;
        badge.setSwellAvailable (true);
        badge.setLfoAvailable (true);
        // Setting the bounds already laid out the badge once, but before it knew its knob and its
        // extra sources, so the layout is run again by hand.
        badge.resized();
        badge.onSourcesChanged = [this] (bool on, bool at, bool slide, bool wheel, bool expression, bool velocity,
                                         bool swell, bool lfo) {
            sources.push_back ({ on, at, slide, wheel, expression, velocity, swell, lfo });
        };
        badge.onMinAmountChanged = [this] (float amount) { minAmounts.push_back (amount); };
    }

    // A control that is on with one active source and a Min parameter.
    void modulatedWithMin (float minAmount)
    {
        // Turning modulation on this way does not call onSourcesChanged, so the recorded calls
        // still start empty. The two fields written directly trigger no refresh either; tests that
        // depend on the display ask for it themselves.
        badge.setModulationOn (true);
        badge.atActive = true;
        badge.setMinAvailable (true);
        badge.minAmount = minAmount;
    }

    const juce::Point<float> knobCentre { 60.0f, 50.0f }; // in badge coordinates
    juce::Component parent;
    // The badge holds pointers to the knob, so it is declared later and destroyed first.
    RecordingKnob knob;
    ThreeStateModButton badge;
    std::vector<SourcesCall> sources;
    std::vector<float> minAmounts;
};

TEST_F (BadgeGestures, BodyTapWithinFourPixelsTogglesOn)
{
    // Exactly 4 px still counts as a tap. Turning on does not select a source by itself, which is
    // why the recorded call has no pressure flag.
    test::pressDragRelease (badge, knobCentre, knobCentre + juce::Point<float> (4.0f, 0.0f));
    EXPECT_TRUE (badge.modulationOn);
    ASSERT_EQ (sources.size(), 1u);
    EXPECT_TRUE (sources[0].on);
    EXPECT_FALSE (sources[0].at);
    EXPECT_TRUE (knob.presses.empty());

    test::tap (badge, knobCentre);
    EXPECT_FALSE (badge.modulationOn);
    ASSERT_EQ (sources.size(), 2u);
    EXPECT_FALSE (sources[1].on);
}

TEST_F (BadgeGestures, FivePixelsStartAKnobDragFromThePressOrigin)
{
    test::pressDragRelease (badge, knobCentre, knobCentre + juce::Point<float> (0.0f, -5.0f));
    // One press only, although it is sent late: the badge waits until the movement passes 4 px.
    // The knob's corner is at (30, 20) in the badge, so (60, 50) becomes (30, 30), and starting
    // there means the first 5 px still turn the knob.
    ASSERT_EQ (knob.presses.size(), 1u);
    // The press is passed on where it began, in the knob's coordinates.
    EXPECT_EQ (knob.presses[0], juce::Point<float> (30.0f, 30.0f));
    EXPECT_EQ (knob.releases, 1);
    EXPECT_FALSE (badge.modulationOn);
    EXPECT_TRUE (sources.empty());
    EXPECT_FALSE (badge.knobDragStarted);
    EXPECT_GT (knob.getValue(), 0.6); // an upward drag turns it up
}

TEST_F (BadgeGestures, BodyTapWithCallbackFiresItInsteadOfToggling)
{
    int bodyClicks = 0;
    badge.onBodyClick = [&] { ++bodyClicks; };
    badge.clickTogglesOn = false;
    test::tap (badge, knobCentre);
    EXPECT_EQ (bodyClicks, 1);
    EXPECT_FALSE (badge.modulationOn);
    EXPECT_TRUE (sources.empty());
}

TEST_F (BadgeGestures, AlwaysOnBodyTapChangesNothing)
{
    // Without toggling and without a body callback there is nothing left for a tap to do.
    badge.clickTogglesOn = false;
    test::tap (badge, knobCentre);
    EXPECT_FALSE (badge.modulationOn);
    EXPECT_TRUE (sources.empty());
}

TEST_F (BadgeGestures, RightButtonNeverTogglesNorTurnsTheKnob)
{
    // The first press does not move and takes the path of a tap; the second travels 30 px and
    // takes the path of a drag.
    test::pressDragRelease (badge, knobCentre, knobCentre, test::rightButton);
    test::pressDragRelease (badge, knobCentre, knobCentre + juce::Point<float> (0.0f, -30.0f), test::rightButton);
    EXPECT_FALSE (badge.modulationOn);
    EXPECT_TRUE (sources.empty());
    EXPECT_TRUE (knob.presses.empty());
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.6);
}

TEST_F (BadgeGestures, PressOnAChipThenDragNeverTurnsTheKnob)
{
    const auto chip = badge.chipRectangle (ThreeStateModButton::Chip::at).getCentre();
    // The movement is 50 px, far beyond the tap limit, so it is the place of the press that keeps
    // the knob out of it.
    test::pressDragRelease (badge, chip, chip + juce::Point<float> (40.0f, -30.0f));
    EXPECT_TRUE (knob.presses.empty());
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.6);
}

TEST_F (BadgeGestures, SourceChipTapsOnlyWhileOn)
{
    const auto slide = badge.chipRectangle (ThreeStateModButton::Chip::slide).getCentre();
    // While modulation is off the tap neither selects the source nor falls through to the body,
    // which would have toggled the badge on.
    test::tap (badge, slide);
    EXPECT_FALSE (badge.slideActive);
    EXPECT_TRUE (sources.empty());

    badge.setModulationOn (true);
    test::tap (badge, slide);
    EXPECT_TRUE (badge.slideActive);
    ASSERT_EQ (sources.size(), 1u);
    EXPECT_TRUE (sources[0].on);
    EXPECT_TRUE (sources[0].slide);
    EXPECT_FALSE (sources[0].at);

    // An unavailable source has no chip to tap.
    badge.setSlideAvailable (false);
    test::tap (badge, slide);
    // Making a source unavailable removes its chip but leaves its flag as it was, so the flag must
    // not be read as proof that the source can be used.
    EXPECT_TRUE (badge.slideActive);
    EXPECT_EQ (sources.size(), 1u);
}

TEST_F (BadgeGestures, NearestChipWinsAndTiesGoToTheEarlierChip)
{
    using Chip = ThreeStateModButton::Chip;
    // PRS spans y 21..34 and WHL 36..49 at x 4..30 (centres y 27.5 and 42.5).
    EXPECT_EQ (badge.chipAt ({ 17.0f, 35.0f }), Chip::at);
    // At y 35 both centres are 7.5 px away and the earlier chip wins; half a pixel lower the
    // distances are 8 and 7, so the wheel chip is nearer.
    EXPECT_EQ (badge.chipAt ({ 17.0f, 35.5f }), Chip::wheel);
    EXPECT_EQ (badge.chipAt ({ 17.0f, 34.5f }), Chip::at);
    // 8 px around a chip still hit it; 9 px do not.
    EXPECT_EQ (badge.chipAt ({ 37.5f, 27.5f }), Chip::at);
    EXPECT_EQ (badge.chipAt ({ 38.5f, 27.5f }), Chip::none);
    // Right column: VEL, LFO, SWL, learn; INV only with Min and an active source.
    EXPECT_EQ (badge.chipAt ({ 103.0f, 72.5f }), Chip::learn);
    // The rectangle can be asked for even while the chip is hidden, so the same point serves both
    // checks.
    const auto inv = badge.chipRectangle (Chip::invert).getCentre();
    EXPECT_NE (badge.chipAt (inv), Chip::invert);
    modulatedWithMin (0.2f);
    EXPECT_EQ (badge.chipAt (inv), Chip::invert);
    badge.setLfoAvailable (false);
    // The rows are 15 px apart, so y 41 lies in the LFO row. Once that chip is gone, VEL ends 7 px
    // above the point and catches it within the 8 px margin, which also shows that the chips below
    // do not move up.
    EXPECT_EQ (badge.chipAt ({ 103.0f, 41.0f }), Chip::velocity);
}

TEST_F (BadgeGestures, MinEditDragCoversTheRangeIn130PixelsAndReportsOnce)
{
    modulatedWithMin (0.2f);
    badge.minValueLabel.onClick();
    ASSERT_TRUE (badge.minEditActive);

    const juce::Point<float> up65 = knobCentre + juce::Point<float> (0.0f, -65.0f);
    badge.mouseDown (test::pointerEvent (badge, knobCentre));
    badge.mouseDrag (test::pointerEvent (badge, knobCentre + juce::Point<float> (0.0f, -20.0f), knobCentre));
    // The value is taken from the press point, not added up per event: 0.2 + 65 / 130 = 0.7.
    // Adding the earlier 20 px as well would give 0.85.
    badge.mouseDrag (test::pointerEvent (badge, up65, knobCentre));
    EXPECT_NEAR (badge.minAmount, 0.7f, 1.0e-6f);
    // Nothing is reported while the drag is under way; the release sends the final amount once.
    EXPECT_TRUE (minAmounts.empty());
    EXPECT_NEAR (knob.getValue(), 0.7, 1.0e-6); // the knob shows Min while it is dragged
    badge.mouseUp (test::pointerEvent (badge, up65, knobCentre));
    ASSERT_EQ (minAmounts.size(), 1u);
    EXPECT_NEAR (minAmounts[0], 0.7f, 1.0e-6f);
    EXPECT_TRUE (knob.presses.empty());

    // A longer drag stops at the top.
    badge.minAmount = 0.2f;
    // Min-edit mode outlasts the first release, so this drag edits Min again without another
    // click. It asks for 0.2 + 200 / 130 = 1.74 and is cut to 1.
    test::pressDragRelease (badge, knobCentre, knobCentre + juce::Point<float> (0.0f, -200.0f));
    ASSERT_EQ (minAmounts.size(), 2u);
    EXPECT_FLOAT_EQ (minAmounts[1], 1.0f);
}

TEST_F (BadgeGestures, MinEditEndsWithTheValueLabelOrWithoutActiveSource)
{
    modulatedWithMin (0.2f);
    badge.setLiveModulation (0.2f, 0.5f);
    int valueClicks = 0;
    badge.onValueLabelClick = [&] { ++valueClicks; };
    badge.minValueLabel.onClick();
    ASSERT_TRUE (badge.minEditActive);
    // The knob is moved away from the live 0.5 so that its return to that value can be seen.
    knob.setValue (0.3, juce::dontSendNotification);
    badge.valueLabel.onClick();
    EXPECT_FALSE (badge.minEditActive);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5); // the live value again
    EXPECT_EQ (valueClicks, 1);

    badge.minValueLabel.onClick();
    ASSERT_TRUE (badge.minEditActive);
    badge.atActive = false;
    // The flag was written directly, so the badge notices the loss of its last source only when it
    // is refreshed.
    badge.refreshActiveState();
    EXPECT_FALSE (badge.minEditActive);

    // Without an active source the Min label does not enter Min-edit mode.
    badge.minValueLabel.onClick();
    EXPECT_FALSE (badge.minEditActive);
}

TEST_F (BadgeGestures, MinAboveLiveValuePushesTheKnobAndTurningBelowMinPullsMin)
{
    modulatedWithMin (0.2f);
    badge.setLiveModulation (0.2f, 0.3f);
    std::vector<double> notified;
    knob.onValueChange = [&] { notified.push_back (knob.getValue()); };

    badge.minValueLabel.onWheel (10.0f); // +0.2: Min 0.4 above the live value 0.3
    EXPECT_NEAR (badge.minAmount, 0.4f, 1.0e-6f);
    // The push sends a notification, so whoever listens to the knob's value learns of the change.
    ASSERT_EQ (notified.size(), 1u);
    EXPECT_NEAR (notified[0], 0.4, 1.0e-6);
    EXPECT_NEAR (badge.liveValue, 0.4f, 1.0e-6f);
    ASSERT_EQ (minAmounts.size(), 1u);

    // Ten units are again a step of 0.2, so the value falls from 0.4 to 0.2. That is below Min at
    // 0.4, so Min is drawn down with it and reported a second time.
    badge.valueLabel.onWheel (-10.0f); // the value 0.2 below Min
    EXPECT_NEAR (knob.getValue(), 0.2, 1.0e-6);
    EXPECT_NEAR (badge.minAmount, 0.2f, 1.0e-6f);
    ASSERT_EQ (minAmounts.size(), 2u);
    EXPECT_NEAR (minAmounts[1], 0.2f, 1.0e-6f);
}

TEST_F (BadgeGestures, WheelStepsOneIntervalFromTheNearestGridPoint)
{
    // A range that keeps any value (as a parameter attachment's does) with a 0.5 grid.
    juce::NormalisableRange<double> range (
        0.0, 3.0, [] (double s, double e, double p) { return s + (e - s) * p; },
        [] (double s, double e, double v) { return (v - s) / (e - s); },
        [] (double s, double e, double v) { return juce::jlimit (s, e, v); });
    // The third function above only limits the value and does not snap it, so rounding seen in the
    // results is done by the wheel handling and not by the slider.
    range.interval = 0.5;
    knob.setNormalisableRange (range);
    ASSERT_DOUBLE_EQ (knob.getInterval(), 0.5);

    struct WheelCase
    {
        double from;
        float deltaY, deltaX;
        double expected;
    };
    // The start is rounded to a grid index and one step is added: 1.2 / 0.5 = 2.4 -> 2, then 3 x
    // 0.5 = 1.5. For 1.25 the index 2.5 rounds to 3, giving 2.0 upwards and 1.0 downwards. From
    // 2.9 the result would be 3.5 and is limited to 3.
    const WheelCase cases[] = {
        { 1.2, 1.0f, 0.0f, 1.5 },  { 1.2, -1.0f, 0.0f, 0.5 }, { 1.3, 1.0f, 0.0f, 2.0 },
        { 1.3, -1.0f, 0.0f, 1.0 }, { 1.25, 1.0f, 0.0f, 2.0 }, { 1.25, -1.0f, 0.0f, 1.0 }, // halves away from zero
        { 2.9, 1.0f, 0.0f, 3.0 },  { 0.1, -1.0f, 0.0f, 0.0 },                              // clamped to the range
        { 1.2, 0.0f, 1.0f, 0.5 },  { 1.2, 0.0f, -1.0f, 1.5 }, // horizontal only: its negation
        { 1.2, 0.0f, 0.0f, 1.2 },
    };
    for (const auto& c : cases)
    {
        knob.setValue (c.from, juce::dontSendNotification);
        badge.mouseWheelMove (test::pointerEvent (badge, knobCentre), test::wheelDelta (c.deltaY, c.deltaX));
        EXPECT_DOUBLE_EQ (knob.getValue(), c.expected) << c.from << " " << c.deltaY << " " << c.deltaX;
        if (c.deltaY != 0.0f || c.deltaX != 0.0f)
        {
            // The live value is a proportion of the range, so 1.5 out of 3 is 0.5.
            EXPECT_NEAR (badge.liveValue, (float) (knob.getValue() / 3.0), 1.0e-6f);
        }
    }

    // Over a chip the wheel does nothing.
    knob.setValue (1.2, juce::dontSendNotification);
    badge.mouseWheelMove (test::pointerEvent (badge, badge.chipRectangle (ThreeStateModButton::Chip::at).getCentre()),
                          test::wheelDelta (1.0f));
    EXPECT_DOUBLE_EQ (knob.getValue(), 1.2);
}

TEST_F (BadgeGestures, LiveModulationIsClampedAndMinHeldDuringAMinDrag)
{
    badge.setLiveModulation (0.3f, 1.4f);
    EXPECT_FLOAT_EQ (badge.minAmount, 0.3f);
    EXPECT_FLOAT_EQ (badge.liveValue, 1.0f);
    EXPECT_TRUE (badge.liveValueReceived);
    badge.setLiveModulation (-1.0f, -0.5f);
    EXPECT_FLOAT_EQ (badge.minAmount, 0.0f);
    EXPECT_FLOAT_EQ (badge.liveValue, 0.0f);

    // The flag alone simulates a drag in progress. An incoming Min must then be ignored, or the
    // amount would jump back under the user's hand, while the live value still gets through.
    badge.minDragActive = true;
    badge.setLiveModulation (0.6f, 0.7f);
    EXPECT_FLOAT_EQ (badge.minAmount, 0.0f);
    EXPECT_FLOAT_EQ (badge.liveValue, 0.7f);
}

TEST_F (BadgeGestures, RangeDisplayFollowsMinLiveAndActiveSource)
{
    badge.setLiveModulation (0.25f, 0.75f);
    EXPECT_FALSE (knob.rangeVisible);
    modulatedWithMin (0.25f);
    // The helper wrote its fields directly, so the display has to be updated explicitly here;
    // switching modulation off below updates it by itself.
    badge.updateRangeDisplay();
    EXPECT_TRUE (knob.rangeVisible);
    EXPECT_FLOAT_EQ (knob.rangeStart, 0.25f);
    EXPECT_FLOAT_EQ (knob.rangeEnd, 0.75f);
    badge.setModulationOn (false);
    EXPECT_FALSE (knob.rangeVisible);
}

TEST_F (BadgeGestures, LearnChipStartsCancelsAndToggles)
{
    int starts = 0, cancels = 0, doubles = 0;
    std::vector<bool> toggles;
    const auto learn = badge.chipRectangle (ThreeStateModButton::Chip::learn).getCentre();

    badge.onDoubleClick = [&] { ++doubles; };
    // Without a start handler a double tap on the chip does not learn.
    badge.mouseDoubleClick (test::pointerEvent (badge, learn));
    EXPECT_FALSE (badge.midiLearnActive);
    EXPECT_EQ (doubles, 1);

    badge.onMidiLearnStart = [&] { ++starts; };
    badge.onMidiLearnCancel = [&] { ++cancels; };
    badge.onMidiLearnToggle = [&] (bool on) { toggles.push_back (on); };
    badge.learnedController = 12;
    badge.mouseDoubleClick (test::pointerEvent (badge, learn));
    EXPECT_EQ (starts, 1);
    EXPECT_TRUE (badge.midiLearnActive);
    // Starting to learn forgets controller 12 at once, and cancelling does not bring it back,
    // which is why the later tap finds no controller to toggle.
    EXPECT_EQ (badge.learnedController, -1);
    EXPECT_EQ (badge.learnChipText(), "...");

    // The release that ends a double tap is not a tap of its own.
    badge.mouseUp (test::pointerEvent (badge, learn, learn, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (cancels, 0);
    test::tap (badge, learn);
    EXPECT_EQ (cancels, 1);
    EXPECT_FALSE (badge.midiLearnActive);
    EXPECT_EQ (badge.learnChipText(), "LRN");

    // No controller: a tap does nothing.
    test::tap (badge, learn);
    EXPECT_TRUE (toggles.empty());

    badge.learnedController = 7;
    test::tap (badge, learn);
    test::tap (badge, learn);
    // The assignment starts enabled, so the first tap reports false and the second one true.
    EXPECT_EQ (toggles, (std::vector<bool> { false, true }));
    EXPECT_TRUE (badge.assignmentEnabled);
    // Still one from the beginning: once a start handler exists, a double tap on the chip is used
    // up by learning and not passed on.
    EXPECT_EQ (doubles, 1);
}

TEST_F (BadgeGestures, DoubleTapElsewhereFiresDoubleClick)
{
    int doubles = 0;
    badge.onDoubleClick = [&] { ++doubles; };
    badge.mouseDoubleClick (test::pointerEvent (badge, knobCentre));
    EXPECT_EQ (doubles, 1);
}

TEST_F (BadgeGestures, InvertChipOnlyWithMinAndActiveSource)
{
    std::vector<bool> inverts;
    badge.onInvertChanged = [&] (bool on) { inverts.push_back (on); };
    const auto inv = badge.chipRectangle (ThreeStateModButton::Chip::invert).getCentre();
    badge.setModulationOn (true);
    badge.setMinAvailable (true);
    test::tap (badge, inv);
    EXPECT_TRUE (inverts.empty());
    // The condition is evaluated when the tap arrives, so writing the flag is enough and no
    // refresh is needed.
    badge.atActive = true;
    test::tap (badge, inv);
    EXPECT_EQ (inverts, (std::vector<bool> { true }));
    EXPECT_TRUE (badge.invertActive);
}

TEST_F (BadgeGestures, ModeTextTapFiresItsCallback)
{
    int modeClicks = 0;
    badge.onModeTextClick = [&] { ++modeClicks; };
    badge.setModeText ("ALT");
    // The 34 x 16 text centred on the knob square, grown by 3 px.
    EXPECT_EQ (badge.modeTextRectangle(), juce::Rectangle<float> (43.0f, 42.0f, 34.0f, 16.0f));
    // The rectangle begins at x 43, so 42 hits only thanks to the 3 px margin. The point is also
    // on the knob's body, yet the mode text takes the tap and nothing is toggled.
    test::tap (badge, { 42.0f, 50.0f });
    EXPECT_EQ (modeClicks, 1);
    EXPECT_FALSE (badge.modulationOn);
}

TEST_F (BadgeGestures, ReleaseOutsideTheBadgeIsNoTap)
{
    badge.mouseDown (test::pointerEvent (badge, knobCentre));
    // The badge is 100 px high and y is 130. No drag event is sent in between, so the release
    // itself has to rule out the tap.
    badge.mouseUp (test::pointerEvent (badge, { 60.0f, 130.0f }, knobCentre));
    EXPECT_FALSE (badge.modulationOn);
    EXPECT_TRUE (sources.empty());
}

TEST_F (BadgeGestures, TypedValuesGoThroughTheKnobsTextConversion)
{
    knob.valueFromTextFunction = [] (const juce::String& t) { return t.getDoubleValue() / 100.0; };
    modulatedWithMin (0.1f);
    badge.setLiveModulation (0.1f, 0.9f);
    badge.minValueLabel.setText ("35", juce::dontSendNotification);
    // The handler is called directly, as if an editor had just closed. The knob's function turns
    // 35 into 0.35, so labels and knob agree on the unit.
    badge.minValueLabel.onEditorHide();
    EXPECT_NEAR (badge.minAmount, 0.35f, 1.0e-6f);
    ASSERT_EQ (minAmounts.size(), 1u);

    badge.valueLabel.setText ("20", juce::dontSendNotification);
    badge.valueLabel.onEditorHide();
    EXPECT_NEAR (knob.getValue(), 0.2, 1.0e-9);
    EXPECT_NEAR (badge.minAmount, 0.2f, 1.0e-6f); // Min follows the value down
    EXPECT_EQ (minAmounts.size(), 2u);
}

TEST_F (BadgeGestures, DoubleTapOnTheValueOpensItsEditorAndEscapeStillApplies)
{
    knob.valueFromTextFunction = [] (const juce::String& t) { return t.getDoubleValue(); };
    badge.setModulationOn (true);
    badge.updateValueLabels();
    const auto label = badge.valueLabel.getBounds();
    badge.mouseDoubleClick (test::pointerEvent (badge, label.getCentre().toFloat()));
    auto* editor = badge.valueLabel.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("0.35", false);
    // True normally makes a JUCE label discard what was typed, yet the badge is expected to apply
    // the text to the knob.
    badge.valueLabel.hideEditor (true); // as Escape does
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.35);
    EXPECT_EQ (badge.valueLabel.getText(), "0.35");
}

TEST_F (BadgeGestures, NarrowValueLabelWidensForTyping)
{
    badge.valueLabel.setBounds (40, 80, 36, 16);
    badge.valueLabel.showEditor();
    ASSERT_NE (badge.valueLabel.getCurrentTextEditor(), nullptr);
    // The label grows from 36 to 60 px around its centre: 40 + 18 = 58, and 58 - 30 = 28 is the
    // new left edge.
    EXPECT_EQ (badge.valueLabel.getBounds(), juce::Rectangle<int> (28, 80, 60, 16));
    badge.valueLabel.hideEditor (false);
}

TEST (TrimTrailingPointZero, RemovesOnlyAPointZeroWithoutDigitsAfterIt)
{
    // A digit anywhere after the point and zero keeps the text whole, not just one directly behind
    // them: 10.00 stays because of its second zero, and 2.0 of 4 because of the 4. A unit without
    // digits, as in 12.0 Hz, does not prevent the trimming.
    const std::pair<const char*, const char*> cases[] = {
        { "12.0 Hz", "12 Hz" }, { "0.0", "0" },   { "100.0%", "100%" }, { "3.0", "3" },
        { "0.05", "0.05" },     { "1.05 s", "1.05 s" }, { "10.00", "10.00" }, { "-6.0", "-6" },
        { "C", "C" },           { "", "" },        { "2.0 of 4", "2.0 of 4" },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ (trimTrailingPointZero (input), juce::String (expected)) << input;
}
} // namespace
} // namespace kelvo
