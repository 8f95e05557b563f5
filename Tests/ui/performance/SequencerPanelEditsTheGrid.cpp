/*
 * Tests the sequencer's factory patterns and its step grid by comparing the processor's
 * parameters, the panel's state and painted pixels with fixed expectations. The pattern tests
 * apply table entries straight to a processor. The panel tests send pointer events to the grid or
 * call the panel's menu handler, then read the results back through the parameters. Where the
 * order or number of writes matters, a recorder is attached after the setup, so that it sees only
 * the action under test.
 */
#include "ui/performance/SequencerPanel.h"

#include "ui/performance/PerformanceTestSupport.h"
#include "ui/sounddesign/SequencerPatterns.h"
#include "ui/widgets/MenuTestSupport.h"
#include "ui/widgets/RoundedTextBoxLookAndFeel.h"

namespace kelvo
{
namespace
{
using test::ParameterEvent;

// Steps count from 0: stepId (2, "Offset") gives "seqStep2Offset".
juce::String stepId (int step, const char* suffix) { return "seqStep" + juce::String (step) + suffix; }

// A missing name fails the test but still returns the first entry, so the caller has a valid
// reference to go on with.
const SequencerPattern& patternNamed (const char* name)
{
    for (const auto& p : sequencerFactoryPatterns)
        if (juce::String (p.name) == name)
            return p;
    ADD_FAILURE() << "no pattern " << name;
    return sequencerFactoryPatterns[0];
}

// Length is compared with a tolerance because it has been through the 0 to 1 range and back;
// Enabled counts as on from 0.5.
void expectStep (FMProcessor& p, int k, int offset, int octave, int velocity, float length, bool enabled)
{
    EXPECT_EQ ((int) test::plainValue (p, stepId (k, "Offset")), offset) << "step " << k;
    EXPECT_EQ ((int) test::plainValue (p, stepId (k, "Octave")), octave) << "step " << k;
    EXPECT_EQ ((int) test::plainValue (p, stepId (k, "Velocity")), velocity) << "step " << k;
    EXPECT_NEAR (test::plainValue (p, stepId (k, "Length")), length, 1.0e-6f) << "step " << k;
    EXPECT_EQ (test::plainValue (p, stepId (k, "Enabled")) >= 0.5f, enabled) << "step " << k;
}

TEST (SequencerFactoryPatterns, InitLeavesOneNoteAndKeepsThePowerSwitch)
{
    FMProcessor processor;
    test::setPlain (processor, "seqOn", 1.0f);
    // Bassline fills the steps first, so that Init has something to clear, and the recorder comes
    // after it to log Init's writes alone.
    applySequencerPattern (processor, patternNamed ("Bassline"));
    test::ParameterRecorder recorder (processor);
    applySequencerPattern (processor, patternNamed ("Init"));
    expectStep (processor, 0, 0, 0, 100, 0.5f, true);
    for (int k = 1; k < 32; ++k)
        expectStep (processor, k, 0, 0, 100, 0.5f, false);
    EXPECT_EQ ((int) test::plainValue (processor, "seqLength"), 8);
    EXPECT_EQ ((int) test::plainValue (processor, "seqRateDivisionIndex"), 2);
    EXPECT_GE (test::plainValue (processor, "seqOn"), 0.5f);
    // Reading the switch as on is not enough: a rewrite with the same value would pass that check,
    // but not this one.
    EXPECT_EQ (recorder.count ("seqOn", ParameterEvent::value), 0);
    // No gestures, and every step field written once: 2 + 32 x 5 writes.
    for (const auto& e : recorder.events)
        EXPECT_EQ (e.kind, ParameterEvent::value) << e.id;
    // The total includes unchanged values: step 29 is already at its defaults after Bassline, yet
    // its five fields are written again.
    EXPECT_EQ (recorder.events.size(), 162u);
    EXPECT_EQ (recorder.events[0].id, "seqLength");
    EXPECT_EQ (recorder.events[1].id, "seqRateDivisionIndex");
    EXPECT_EQ (recorder.events[2].id, "seqStep0Offset");
    // Step k's fields start at index 2 + 5k, so step 0 takes 2 to 6, with Enabled last.
    EXPECT_EQ (recorder.events[6].id, "seqStep0Enabled");
}

TEST (SequencerFactoryPatterns, AShortPatternAfterALongOneDisablesTheRest)
{
    FMProcessor processor;
    applySequencerPattern (processor, patternNamed ("Bassline"));
    EXPECT_EQ ((int) test::plainValue (processor, "seqLength"), 32);
    EXPECT_EQ ((int) test::plainValue (processor, "seqRateDivisionIndex"), 8);
    expectStep (processor, 31, 0, -2, 127, 0.8f, true);
    expectStep (processor, 30, 10, -1, 95, 0.3f, true);
    // A rest inside the pattern's length still holds the default note values.
    expectStep (processor, 29, 0, 0, 100, 0.5f, false);

    applySequencerPattern (processor, patternNamed ("Root Fifth"));
    expectStep (processor, 1, 7, 0, 96, 0.4f, true);
    // Root Fifth has four steps, so 4 to 31 must return to defaults, including 30 and 31, which
    // Bassline had switched on.
    for (int k = 4; k < 32; ++k)
        expectStep (processor, k, 0, 0, 100, 0.5f, false);
}

TEST (SequencerFactoryPatterns, TableHoldsFifteenPatternsWithRestsBeyondTheirLength)
{
    // The three arrays run parallel to the table, in its order. The loop is bounded by the table's
    // count, so a new pattern needs an entry in each of them.
    const char* names[] = { "Init", "Root Fifth", "Minor Motion", "Major Motion", "Octave Pulse", "Ascending",
                            "Descending", "Wide Octaves", "Chromatic", "Broken Chord", "Bassline", "Syncopated",
                            "Pulse Lead", "Dark Sequence", "Random Motion" };
    const int counts[] = { 8, 4, 4, 4, 16, 16, 16, 16, 16, 16, 32, 32, 32, 32, 32 };
    const int rates[] = { 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 8, 4, 6, 3, 4 };
    for (int i = 0; i < numSequencerFactoryPatterns; ++i)
    {
        const auto& p = sequencerFactoryPatterns[i];
        EXPECT_STREQ (p.name, names[i]);
        EXPECT_EQ (p.stepCount, counts[i]) << names[i];
        EXPECT_EQ (p.rateDivisionIndex, rates[i]) << names[i];
        EXPECT_EQ (p.lanes, nullptr);
        EXPECT_EQ (p.laneCount, 0);
        for (int k = p.stepCount; k < 32; ++k)
            EXPECT_FALSE (p.steps[k].enabled) << names[i] << " " << k;
    }
    int pulseLeadEnabled = 0;
    for (const auto& s : patternNamed ("Pulse Lead").steps)
        pulseLeadEnabled += s.enabled ? 1 : 0;
    EXPECT_EQ (pulseLeadEnabled, 32);
    EXPECT_EQ (patternNamed ("Random Motion").steps[31].enabled, false);
    // Read straight from the table with no trip through a parameter's range, so exact comparison
    // holds.
    EXPECT_EQ (patternNamed ("Dark Sequence").steps[31].length, 0.7f);
}

// The processor is declared before the panel, so the panel is destroyed first and can still reach
// it. The two references point into panelOwner's object and must not be used once a test resets
// it.
class SequencerPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.setSize (698, 351);
        // 320 wide: 20-px columns, 16-px rows.
        grid.setBounds (0, 0, 320, 192);
        // Steps start switched off, so a test meets only the notes it adds.
        for (int k = 0; k < 32; ++k)
            test::setPlain (processor, stepId (k, "Enabled"), 0.0f);
    }

    // Inside the first quarter of the cell, where a half-step note lies.
    static juce::Point<float> cell (int column, int row) { return { column * 20.0f + 4.0f, row * 16.0f + 8.0f }; }

    // Writes all five fields, so it also resets a step that an earlier round has changed. The
    // offset picks the row counted from the bottom, row = 11 - offset: offset 5 lies in row 6.
    void addNote (int step, int offset, float length, int velocity = 100)
    {
        test::setPlain (processor, stepId (step, "Offset"), (float) offset);
        test::setPlain (processor, stepId (step, "Length"), length);
        test::setPlain (processor, stepId (step, "Velocity"), (float) velocity);
        test::setPlain (processor, stepId (step, "Octave"), 0.0f);
        test::setPlain (processor, stepId (step, "Enabled"), 1.0f);
    }

    FMProcessor processor;
    // Held by pointer so that a test can destroy the panel in mid-drag.
    std::unique_ptr<SequencerPanel<FMProcessor>> panelOwner =
        std::make_unique<SequencerPanel<FMProcessor>> (processor, test::performanceColours());
    SequencerPanel<FMProcessor>& panel = *panelOwner;
    SequencerGrid<FMProcessor>& grid = panel.stepGrid;
};

TEST_F (SequencerPanelTest, AClickOnAnEmptyCellAddsANoteAndASecondClickRemovesIt)
{
    // A leftover octave on the empty step shows that adding a note resets it to 0.
    test::setPlain (processor, stepId (2, "Octave"), 2.0f);
    test::ParameterRecorder recorder (processor);
    test::tap (grid, cell (2, 3));
    const auto writes = recorder.valuesOnly();
    ASSERT_EQ (writes.size(), 5u);
    // Enabled comes last, when the new note's other fields are already set. Row 3 gives offset 11
    // - 3 = 8.
    const char* order[] = { "Offset", "Octave", "Velocity", "Length", "Enabled" };
    const float values[] = { 8.0f, 0.0f, 100.0f, 0.5f, 1.0f };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (writes[i].id, stepId (2, order[i]));
        EXPECT_NEAR (writes[i].plain, values[i], 1.0e-6f);
    }
    EXPECT_EQ (recorder.count (stepId (2, "Enabled"), ParameterEvent::begin), 1);

    recorder.events.clear();
    // The point is 4 px into the column and the new half-step note is 10 px wide, so this tap hits
    // the note. Removing it writes Enabled only.
    test::tap (grid, cell (2, 3));
    const auto removal = recorder.valuesOnly();
    ASSERT_EQ (removal.size(), 1u);
    EXPECT_EQ (removal[0].id, stepId (2, "Enabled"));
    EXPECT_EQ (removal[0].plain, 0.0f);
}

TEST_F (SequencerPanelTest, TheFirstMoveFixesTheDragDirection)
{
    struct Case
    {
        // Both moves are measured from the press point, not from each other. In the second case 5
        // px up picks velocity, 100 + 5 x 0.6 = 103, and the later 40 px to the right is ignored.
        juce::Point<float> first, second;
        int velocity;
        // In the third case the tie picks length, and 20 px right is one step, 0.5 + 1 = 1.5. The
        // long drags stop at the limits, 0.02 and 2 for length, 1 and 127 for velocity.
        float length;
    };
    // 0.6 per pixel up; a cell right adds one step; a tie counts as length.
    const Case cases[] = { { { 0, -10 }, { 0, -10 }, 106, 0.5f },
                           { { 0, -5 }, { 40, -5 }, 103, 0.5f },
                           { { 5, 5 }, { 20, 5 }, 100, 1.5f },
                           { { 0, -400 }, { 0, -400 }, 127, 0.5f },
                           { { 0, 400 }, { 0, 400 }, 1, 0.5f },
                           { { 100, 0 }, { 100, 0 }, 100, 2.0f },
                           { { -100, 0 }, { -100, 0 }, 100, 0.02f } };
    for (const auto& c : cases)
    {
        // Restores velocity 100 and length 0.5, which the previous case has changed.
        addNote (4, 5, 0.5f);
        const auto start = cell (4, 6);
        grid.mouseDown (test::pointerEvent (grid, start, start));
        grid.mouseDrag (test::pointerEvent (grid, start + c.first, start));
        grid.mouseDrag (test::pointerEvent (grid, start + c.second, start));
        grid.mouseUp (test::pointerEvent (grid, start + c.second, start));
        EXPECT_EQ ((int) test::plainValue (processor, stepId (4, "Velocity")), c.velocity) << c.second.toString();
        EXPECT_NEAR (test::plainValue (processor, stepId (4, "Length")), c.length, 1.0e-4f) << c.second.toString();
        // A press that turned into a drag must not also count as the click that removes the note.
        EXPECT_GE (test::plainValue (processor, stepId (4, "Enabled")), 0.5f);
    }
}

TEST_F (SequencerPanelTest, ADragIsOneGestureAndAnEmptyRightClickDoesNothing)
{
    addNote (1, 11, 0.5f);
    test::ParameterRecorder recorder (processor);
    test::pressDragRelease (grid, cell (1, 0), cell (1, 0) + juce::Point<float> (0, -20));
    EXPECT_EQ (recorder.count (stepId (1, "Velocity"), ParameterEvent::begin), 1);
    EXPECT_EQ (recorder.count (stepId (1, "Velocity"), ParameterEvent::end), 1);
    recorder.events.clear();
    test::pressDragRelease (grid, cell (9, 2), cell (9, 2), test::rightButton);
    // Not even an empty gesture may be logged.
    EXPECT_TRUE (recorder.events.empty());
    // Each right click on a note raises its octave by one, and 2 wraps round to -2.
    const int octaves[] = { 1, 2, -2, -1, 0 };
    for (int o : octaves)
    {
        test::pressDragRelease (grid, cell (1, 0), cell (1, 0), test::rightButton);
        EXPECT_EQ ((int) test::plainValue (processor, stepId (1, "Octave")), o);
    }
}

TEST_F (SequencerPanelTest, NotesKeepAMinimumWidthAndStopAtThePageEnd)
{
    // 0.02 of a 20-px column is 0.4 px, so the 3-px minimum applies.
    addNote (0, 0, 0.02f);
    // Two steps would be 40 px, but column 15 starts at 300 and the page ends at 320, which leaves
    // 20.
    addNote (15, 0, 2.0f);
    addNote (3, 4, 1.5f);
    EXPECT_EQ (grid.noteBounds (0).getWidth(), 3.0f);
    EXPECT_EQ (grid.noteBounds (15).getWidth(), 20.0f);
    EXPECT_EQ (grid.noteBounds (3).getWidth(), 30.0f);
    EXPECT_EQ (grid.noteBounds (3).getY(), 7.0f * 16.0f);

    // The covered half of step 4's column still belongs to step 3, even with a note of its own there.
    addNote (4, 4, 0.5f);
    // x = 85 lies inside step 3's note, 60 to 90, and step 4's own, 80 to 90. The earlier step
    // wins, so the tap switches off step 3 and leaves step 4 on.
    const juce::Point<float> covered (4 * 20.0f + 5.0f, 7 * 16.0f + 8.0f);
    EXPECT_EQ (grid.noteAt (covered), 3);
    test::tap (grid, covered);
    EXPECT_LT (test::plainValue (processor, stepId (3, "Enabled")), 0.5f);
    EXPECT_GE (test::plainValue (processor, stepId (4, "Enabled")), 0.5f);
}

TEST_F (SequencerPanelTest, PresetMenuNamesTheButtonUntilTheNextEdit)
{
    EXPECT_EQ (panel.presetButton->text, "PRESET");
    // Menu ids start at 1. 0 is what a dismissed popup menu returns, and 16 is one past the last
    // pattern; both must change nothing.
    panel.handlePresetMenuResult (0);
    panel.handlePresetMenuResult (16);
    EXPECT_EQ (panel.presetButton->text, "PRESET");
    for (int id = 1; id <= numSequencerFactoryPatterns; ++id)
    {
        panel.handlePresetMenuResult (id);
        EXPECT_EQ (panel.presetButton->text, sequencerFactoryPatterns[id - 1].name);
        EXPECT_EQ ((int) test::plainValue (processor, "seqLength"), sequencerFactoryPatterns[id - 1].stepCount);
    }
    panel.handlePresetMenuResult (11);
    EXPECT_EQ (panel.presetButton->text, "Bassline");
    EXPECT_EQ (test::tickedMenuItems (panel.makePresetMenu ()), std::vector<int>{11});
    // An edit by hand means the steps no longer match the preset, so both the name and the menu's
    // tick go.
    test::tap (grid, cell (0, 0));
    EXPECT_EQ (panel.presetButton->text, "CUSTOM");
    EXPECT_TRUE (test::tickedMenuItems (panel.makePresetMenu ()).empty ());

    auto& rate = *panel.knobCells[0].control;
    EXPECT_EQ (rate.getTextFromValue (0.0), "1/32");
    EXPECT_EQ (rate.getTextFromValue (11.0), "1 bar");
    // An index below the range shows the first label.
    EXPECT_EQ (rate.getTextFromValue (-3.0), "1/32");
}

// Paints the component afresh at scale 1, so x and y are its own pixels. The painting itself can
// also update state, which the playing-step check relies on.
juce::Colour pixelOf (juce::Component& c, int x, int y)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f).getPixelAt (x, y);
}

TEST_F (SequencerPanelTest, PaintsTheLengthThePlayingStepAndThePowerState)
{
    test::setPlain (processor, "seqLength", 8.0f);
    panel.setSequencerEnabled (true);
    // With a length of 8, column 10 lies past the end and takes the background shade, while column
    // 2 is inside. y = 40 is the middle of row 2.
    EXPECT_EQ (pixelOf (grid, 10 * 20 + 10, 40), juce::Colour (0xff0c0e11));
    EXPECT_NE (pixelOf (grid, 2 * 20 + 10, 40), juce::Colour (0xff3b3f46));
    panel.shownPlayingStep = 2;
    // The pixel is not used: painting the panel is what passes the shown step on to the grid.
    pixelOf (panel, 0, 0);
    EXPECT_EQ (grid.playingStep, 2);
    EXPECT_EQ (pixelOf (grid, 2 * 20 + 10, 40), juce::Colour (0xff3b3f46));

    // A card drawn with the grey accent at the panel's size gives the exact pixel expected once
    // the power is off.
    juce::Image reference (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (reference);
        drawPanelCard (g, panel.getLocalBounds(), juce::Colour (0xff6a6e76));
    }
    const int x = panel.getWidth() / 2;
    // Must be sampled before the switch-off for the last comparison to mean anything.
    const auto powered = pixelOf (panel, x, 8);
    panel.setSequencerEnabled (false);
    EXPECT_EQ (pixelOf (panel, x, 8), reference.getPixelAt (x, 8));
    EXPECT_NE (powered, pixelOf (panel, x, 8));
}

TEST_F (SequencerPanelTest, HidingTheGridOrDestroyingThePanelEndsAnOpenDrag)
{
    addNote (6, 2, 0.5f);
    const auto start = cell (6, 9);
    // Variant 0 hides the grid, 1 hides the panel and 2 destroys it. Destruction has to come last,
    // because grid and panel dangle afterwards.
    for (int variant = 0; variant < 3; ++variant)
    {
        if (panelOwner == nullptr)
            break;
        // A fresh recorder starts each round's counts at zero. It listens to the processor, so it
        // still logs the gesture's end while the panel is being destroyed.
        test::ParameterRecorder recorder (processor);
        // Undoes the hiding of the round before.
        grid.setVisible (true);
        panel.setVisible (true);
        grid.mouseDown (test::pointerEvent (grid, start, start));
        grid.mouseDrag (test::pointerEvent (grid, start + juce::Point<float> (0, -10), start));
        EXPECT_EQ (recorder.count (stepId (6, "Velocity"), ParameterEvent::begin), 1);
        EXPECT_EQ (recorder.count (stepId (6, "Velocity"), ParameterEvent::end), 0);
        if (variant == 0)
            grid.setVisible (false);
        else if (variant == 1)
            panel.setVisible (false);
        else
            panelOwner.reset();
        EXPECT_EQ (recorder.count (stepId (6, "Velocity"), ParameterEvent::end), 1) << "variant " << variant;
        if (panelOwner != nullptr)
        {
            // The late release must not end the gesture a second time.
            grid.mouseUp (test::pointerEvent (grid, start, start));
            EXPECT_EQ (recorder.count (stepId (6, "Velocity"), ParameterEvent::end), 1) << "variant " << variant;
        }
    }
}
} // namespace
} // namespace kelvo
