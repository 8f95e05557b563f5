/*
 * Drives an arpeggiator panel and its row of steps with simulated mouse gestures and menu results,
 * then reads the outcome back from the processor's parameters, the pattern button's text and
 * rendered pixels. Each test gets a fresh processor, panel and row from the fixture, sets the
 * parameters it depends on, acts, and compares. Where the number of changes matters, a recorder is
 * created after the setup, so that only the gestures under test are counted. The last tests also
 * check the factory pattern table itself and the painting.
 */
#include "ui/performance/ArpPanel.h"

#include "processor/ArpeggiatorParameters.h"
#include "ui/performance/PerformanceTestSupport.h"
#include "ui/widgets/MenuTestSupport.h"
#include "ui/widgets/RoundedTextBoxLookAndFeel.h"

namespace kelvo
{
namespace
{
using test::ParameterEvent;

// Steps count from 0 here: stepId (2, "Note") gives "arpStep2Note", the third step.
juce::String stepId (int step, const char* suffix) { return "arpStep" + juce::String (step) + suffix; }

class ArpPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The panel is sized first, so that any layout this triggers cannot replace the row bounds
        // set below, on which stepPoint's arithmetic rests.
        panel.setSize (698, 201);
        // A 320-wide row has 20-px cells.
        row.setBounds (0, 0, 320, 42);
    }

    // Gives the centre of a cell: column 2 spans x 40 to 60, so x is 50. The default y of 30 lies
    // below the octave strip, which the tests reach with y = 5.
    juce::Point<float> stepPoint (int column, float y = 30.0f) const { return { column * 20.0f + 10.0f, y }; }

    // The declaration order matters: the panel is constructed with the processor, and row refers
    // to a member of the panel.
    FMProcessor processor;
    ArpPanel<FMProcessor> panel { processor, test::performanceColours() };
    ArpPatternRow<FMProcessor>& row = panel.patternRow;
};

TEST_F (ArpPanelTest, ClicksCycleTheNoteThroughAllSeventeenValues)
{
    // Starting from a rest, clicks 1 to 16 give notes 1 to 16, and click 17 wraps to 0 because 17
    // % 17 is 0.
    test::setPlain (processor, stepId (2, "Note"), 0.0f);
    for (int i = 1; i <= 17; ++i)
    {
        test::tap (row, stepPoint (2));
        EXPECT_EQ ((int) test::plainValue (processor, stepId (2, "Note")), i % 17) << "click " << i;
    }
}

TEST_F (ArpPanelTest, RightClicksCycleTheOctaveEvenOnARest)
{
    test::setPlain (processor, stepId (1, "Note"), 0.0f);
    const int expected[] = { 1, 2, -2, -1, 0 };
    for (int v : expected)
    {
        test::pressDragRelease (row, stepPoint (1), stepPoint (1), test::rightButton);
        EXPECT_EQ ((int) test::plainValue (processor, stepId (1, "Octave")), v);
    }
    // Five right clicks have brought the octave round to 0 again, and none of them turned the rest
    // into a note.
    EXPECT_EQ ((int) test::plainValue (processor, stepId (1, "Note")), 0);
}

TEST_F (ArpPanelTest, TheOctaveStripCyclesOnlyASoundingStep)
{
    test::setPlain (processor, stepId (3, "Note"), 2.0f);
    test::tap (row, stepPoint (3, 5.0f));
    EXPECT_EQ ((int) test::plainValue (processor, stepId (3, "Octave")), 1);
    EXPECT_EQ ((int) test::plainValue (processor, stepId (3, "Note")), 2);

    // On a rest the same click in the strip acts as an ordinary one: the note goes from 0 to 1 and
    // the octave stays at 0.
    test::setPlain (processor, stepId (4, "Note"), 0.0f);
    test::tap (row, stepPoint (4, 5.0f));
    EXPECT_EQ ((int) test::plainValue (processor, stepId (4, "Octave")), 0);
    EXPECT_EQ ((int) test::plainValue (processor, stepId (4, "Note")), 1);
}

TEST_F (ArpPanelTest, StepsAtOrBeyondTheLengthIgnoreEveryPress)
{
    test::setPlain (processor, "arpPatternLength", 4.0f);
    test::ParameterRecorder recorder (processor);
    // With a length of 4 the live columns are 0 to 3, so 4 is the first dead one and 9 lies well
    // past the end.
    for (int column : { 4, 9 })
    {
        test::tap (row, stepPoint (column));
        test::pressDragRelease (row, stepPoint (column), stepPoint (column) + juce::Point<float> (0, -30));
        test::pressDragRelease (row, stepPoint (column), stepPoint (column), test::rightButton);
    }
    EXPECT_TRUE (recorder.events.empty());
}

TEST_F (ArpPanelTest, DragsSetVelocityAndLengthWithinTheirLimits)
{
    struct Case
    {
        juce::Point<float> move;
        const char* suffix;
        float expected;
    };
    // Velocity starts at 100 and length at 0.5: 0.8 per pixel up, a step per cell right.
    const Case cases[] = { { { 0, -10 }, "Velocity", 108.0f }, { { 0, 10 }, "Velocity", 92.0f },
                           { { 0, -200 }, "Velocity", 127.0f }, { { 0, 200 }, "Velocity", 1.0f },
                           { { 20, 0 }, "Length", 1.5f }, { { 60, 0 }, "Length", 2.0f },
                           { { -60, 0 }, "Length", 0.02f } };
    for (const auto& c : cases)
    {
        // Both values are reset for each case because a drag works from the current value. Without
        // this the second case would start at 108 and end at 100, not 92. The large moves test the
        // clamps: 200 px up would give 100 + 160 = 260, held at 127, and 60 px right would give
        // 3.5, held at 2.
        test::setPlain (processor, stepId (5, "Velocity"), 100.0f);
        test::setPlain (processor, stepId (5, "Length"), 0.5f);
        test::pressDragRelease (row, stepPoint (5), stepPoint (5) + c.move);
        EXPECT_NEAR (test::plainValue (processor, stepId (5, c.suffix)), c.expected, 1.0e-4f) << c.suffix << " " << c.move.toString();
    }
}

TEST_F (ArpPanelTest, ARowEditSwitchesToTheStepPatternOnce)
{
    test::setPlain (processor, "arpMode", 0.0f);
    panel.refreshPatternButton();
    EXPECT_EQ (panel.patternButton->text, "Up");
    test::ParameterRecorder recorder (processor);
    test::tap (row, stepPoint (0));
    EXPECT_EQ ((int) test::plainValue (processor, "arpMode"), 8);
    EXPECT_EQ (panel.patternButton->text, "CUSTOM");
    EXPECT_EQ (recorder.count ("arpMode", ParameterEvent::begin), 1);
    EXPECT_EQ (recorder.count ("arpMode", ParameterEvent::end), 1);
    // The mode is already 8, so this second edit must leave the arpMode counts at one.
    test::tap (row, stepPoint (1));
    EXPECT_EQ (recorder.count ("arpMode", ParameterEvent::begin), 1);
    EXPECT_EQ (recorder.count ("arpMode", ParameterEvent::value), 1);
    // Each row edit is a gesture of its own.
    EXPECT_EQ (recorder.count (stepId (1, "Note"), ParameterEvent::begin), 1);
    EXPECT_EQ (recorder.count (stepId (1, "Note"), ParameterEvent::end), 1);
}

TEST_F (ArpPanelTest, PatternMenuChoosesModesAndFactoryPatterns)
{
    const auto& names = arpModeNames();
    for (int id = 1; id <= 8; ++id)
    {
        panel.handlePatternMenuResult (id);
        EXPECT_EQ ((int) test::plainValue (processor, "arpMode"), id - 1);
        EXPECT_EQ (panel.patternButton->text, names[id - 1]);
    }
    test::setPlain (processor, stepId (6, "Note"), 5.0f);
    // Item 9 selects mode 8 but leaves the steps alone, so the note set just before survives.
    panel.handlePatternMenuResult (9);
    EXPECT_EQ ((int) test::plainValue (processor, "arpMode"), 8);
    EXPECT_EQ (panel.patternButton->text, "CUSTOM");
    EXPECT_EQ ((int) test::plainValue (processor, stepId (6, "Note")), 5);

    test::ParameterRecorder recorder (processor);
    // None of these ids names an item: 0 is what a dismissed JUCE menu returns, 10 falls between
    // the two groups, and 108 is one past the last factory pattern.
    panel.handlePatternMenuResult (0);
    panel.handlePatternMenuResult (10);
    panel.handlePatternMenuResult (108);
    EXPECT_TRUE (recorder.events.empty());

    panel.handlePatternMenuResult (107);
    EXPECT_EQ (panel.patternButton->text, "Long Wander");
    EXPECT_EQ ((int) test::plainValue (processor, "arpPatternLength"), 32);
    // Steps 17 and 32 of "Long Wander" (counted from 1) are an octave up.
    EXPECT_EQ ((int) test::plainValue (processor, stepId (16, "Octave")), 1);
    EXPECT_NEAR (test::plainValue (processor, stepId (31, "Length")), 0.8f, 1.0e-6f);
    EXPECT_EQ ((int) test::plainValue (processor, stepId (31, "Velocity")), 124);
    // The mode was already 8 when the factory pattern was loaded, so no arpMode gesture is begun.
    EXPECT_EQ (recorder.count ("arpMode", ParameterEvent::begin), 0);

    panel.handlePatternMenuResult (100);
    EXPECT_EQ (panel.patternButton->text, "Stutter Climb");
    EXPECT_EQ ((int) test::plainValue (processor, "arpPatternLength"), 8);
    EXPECT_EQ ((int) test::plainValue (processor, stepId (7, "Note")), 2);
    // The 32-step pattern loaded before left values here, such as octave 1 on step 16 and velocity
    // 124 on step 31. Loading an 8-step pattern must overwrite them with the rest defaults.
    for (int i = 8; i < 32; ++i)
    {
        EXPECT_EQ ((int) test::plainValue (processor, stepId (i, "Note")), 0) << i;
        EXPECT_EQ ((int) test::plainValue (processor, stepId (i, "Velocity")), 100) << i;
        EXPECT_NEAR (test::plainValue (processor, stepId (i, "Length")), 0.5f, 1.0e-6f) << i;
        EXPECT_EQ ((int) test::plainValue (processor, stepId (i, "Octave")), 0) << i;
    }
}

TEST_F (ArpPanelTest, PatternMenuTicksWhatTheButtonShows)
{
    // Modes 1 to 8 are items 1 to 8, the custom pattern 9, factory patterns 100 on.
    for (const int chosen : {1, 4, 8, 9, 100, 107})
    {
        panel.handlePatternMenuResult (chosen);
        // Comparing with a one-element list also proves that no second item is ticked.
        EXPECT_EQ (test::tickedMenuItems (panel.makePatternMenu ()), std::vector<int>{chosen}) << chosen;
    }
    // A mode set from outside replaces the factory pattern's name and tick.
    test::setPlain (processor, "arpMode", 2.0f);
    panel.refreshPatternButton ();
    EXPECT_EQ (test::tickedMenuItems (panel.makePatternMenu ()), std::vector<int>{3});
}

TEST_F (ArpPanelTest, FactoryPatternsHoldTheirLengthsAndRestsBeyond)
{
    // Indexed like the table, so entry p belongs to menu item 100 + p. A pattern added to the
    // table needs an entry here too, or lengths[p] reads past the end.
    const int lengths[] = { 8, 8, 16, 8, 16, 8, 16, 32 };
    for (int p = 0; p < numArpFactoryPatterns; ++p)
    {
        const auto& pattern = arpFactoryPatterns[p];
        EXPECT_EQ (pattern.length, lengths[p]) << pattern.name;
        for (int i = pattern.length; i < 32; ++i)
        {
            EXPECT_EQ (pattern.steps[i].note, 0);
            EXPECT_EQ (pattern.steps[i].velocity, 100);
            EXPECT_EQ (pattern.steps[i].length, 0.5f);
            EXPECT_EQ (pattern.steps[i].octave, 0);
        }
    }
    // Spot checks of the transcription: "Low High" alternates octaves, "Long Short" opens long.
    EXPECT_EQ (arpFactoryPatterns[3].steps[0].octave, -1);
    EXPECT_EQ (arpFactoryPatterns[3].steps[7].octave, 1);
    EXPECT_EQ (arpFactoryPatterns[5].steps[0].length, 1.4f);
    EXPECT_EQ (arpFactoryPatterns[6].steps[9].octave, 1);
    EXPECT_EQ (arpFactoryPatterns[6].steps[9].length, 0.6f);
    EXPECT_EQ (arpFactoryPatterns[2].steps[10].note, 4);
}

juce::Colour pixelOf (juce::Component& c, int x, int y)
{
    // Renders the component anew on each call, so a pixel reflects the state at that moment. At
    // scale 1 the coordinates are the component's own.
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f).getPixelAt (x, y);
}

TEST_F (ArpPanelTest, PaintsTheLengthThePlayingStepAndThePowerState)
{
    test::setPlain (processor, "arpPatternLength", 8.0f);
    panel.setArpeggiatorEnabled (true);
    // Column 12 lies beyond the length of 8 and shows the plain background.
    EXPECT_EQ (pixelOf (row, 12 * 20 + 10, 20), juce::Colour (0xff0c0e11));
    row.playingStep = 2;
    EXPECT_EQ (pixelOf (row, 2 * 20 + 1, 20), juce::Colour (0xff3b3f46));
    row.page = 1;
    // playingStep is still 2, but on another page this column no longer stands for that step.
    EXPECT_NE (pixelOf (row, 2 * 20 + 1, 20), juce::Colour (0xff3b3f46));
    row.page = 0;

    // The panel hands the editor's playing step to the row when it paints.
    panel.shownPlayingStep = 3;
    // Called only for the paint it causes; the pixel is ignored.
    pixelOf (panel, 0, 0);
    EXPECT_EQ (row.playingStep, 3);

    // Holds the bare card in the grey expected when the power is off, to compare with the panel's
    // own pixel at the same place.
    juce::Image reference (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (reference);
        drawPanelCard (g, panel.getLocalBounds(), juce::Colour (0xff6a6e76));
    }
    const int x = panel.getWidth() / 2;
    const auto powered = pixelOf (panel, x, 8);
    panel.setArpeggiatorEnabled (false);
    const auto dimmed = pixelOf (panel, x, 8);
    EXPECT_EQ (dimmed, reference.getPixelAt (x, 8));
    // Guards the check above: if the power state did not affect this pixel, matching the reference
    // would prove nothing.
    EXPECT_NE (powered, dimmed);
}
} // namespace
} // namespace kelvo
