// The settings page's MPE input section in the real editor: the presets and
// what they write into the parameters and the two per-user files, manual
// edits, the slide-mode texts, the info toasts and the page's two columns.

#include "EditorTestSupport.h"

#include "processor/UserSettingsFiles.h"
#include "ui/widgets/KnobTestSupport.h"

#include <vector>

namespace kelvo
{
namespace
{
using namespace kelvo::test;
using S = ExpressionInputSettings;

// Drives the settings page through its button handlers, sliders and simulated drags, then compares
// the parameters, the selected preset and the settings files on disk. The input file is one line
// of 15 numbers: mode, bend range, MPE bend range, lower members, upper members, slide controller,
// selected preset and slide mode, then the custom set of seven, with its slide mode last. A test
// that needs a stored set-up writes it before opening the editor. Time comes from the fixture's
// clock, so the limit on file writes is tested without waiting.
std::vector<int> storedExpressionInput ()
{
    std::vector<int> values;
    // A file that does not exist reads as empty text and gives an empty vector, so compare the
    // whole vector or check its size before trusting an index.
    const auto text = expressionInputSettingsFile ().loadFileAsString ().trim ();
    for (const auto& field : juce::StringArray::fromTokens (text, ",", ""))
        values.push_back (field.getIntValue ());
    return values;
}

class EditorSettingsMpeInput : public ::testing::Test
{
protected:
    // A stored set-up whose custom set no preset writes: 3, 5, 24, 4, 9, 20, 2.
    void storeSetup (int presetIndex)
    {
        // The index becomes the seventh number. The current values and the custom set differ in
        // each place, so a test can tell which of the two was written.
        ASSERT_TRUE (writeSettingsFileAtomically (expressionInputSettingsFile (),
                                                  "0,2,48,15,15,74," + juce::String (presetIndex) +
                                                      ",1,3,5,24,4,9,20,2"));
    }

    // Builds a new processor and editor at a fixed size, on which the layout figures below depend.
    // It replaces the processor first, so a test that calls it again has to reset the old editor
    // beforehand. The check is an EXPECT because a fatal one cannot be used in a function that
    // returns a value.
    FMEditor& open (bool standalone = false)
    {
        processor = makeProcessor (standalone);
        editor = openEditor (*processor);
        EXPECT_NE (editor, nullptr);
        editor->setSize (726, standalone ? 527 : 513);
        // The limit on file writes now follows the clock member, which moves only when a test sets
        // it. The function keeps a pointer to the fixture, so the editor must not outlive it.
        editor->millisecondClock = [this] { return clock; };
        return *editor;
    }

    // Turns the normalised value back into the parameter's own units and rounds it, so choices and
    // ranges compare as integers. A missing parameter fails the test and gives -1.
    int plain (const char* id)
    {
        auto* p = processor->getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return p == nullptr ? -1 : juce::roundToInt (p->convertFrom0to1 (p->getValue ()));
    }

    void setPlain (const char* id, int value)
    {
        auto* p = processor->getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (static_cast<float> (value)));
    }

    // Checks on the way that no two buttons are lit together; returns -1 when none is.
    int selectedPreset ()
    {
        int found = -1;
        for (size_t i = 0; i < editor->inputPresetButtons.size (); ++i)
            if (editor->inputPresetButtons[i]->selected)
            {
                EXPECT_EQ (found, -1) << "two presets selected";
                found = static_cast<int> (i);
            }
        return found;
    }

    // Destroyed last, since closing an editor can still write a held-back edit to the settings
    // file.
    FreshHome home;
    juce::uint32 clock = 1000;
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};

TEST_F (EditorSettingsMpeInput, MpeLower7WritesItsValuesAndKeepsTheSavedCustomSet)
{
    storeSetup (0);
    auto& e = open ();
    ASSERT_EQ (e.inputPresetButtons.size (), 8u);
    EXPECT_EQ (selectedPreset (), 0);
    EXPECT_EQ (e.inputPresetButtons[2]->text, "MPE LOWER 7");

    // Preset 2 changes the first eight numbers of the file and leaves the last seven, the custom
    // set 3, 5, 24, 4, 9, 20, 2, as they were stored.
    e.inputPresetButtons[2]->onClick ();

    EXPECT_EQ (plain ("expressionMode"), 1);
    EXPECT_EQ (plain ("pitchBendRange"), 2);
    EXPECT_EQ (plain ("mpePitchBendRange"), 48);
    EXPECT_EQ (plain ("mpeLowerMembers"), 7);
    EXPECT_EQ (plain ("mpeUpperMembers"), 15);
    EXPECT_EQ (plain ("slideController"), 74);
    EXPECT_EQ (plain ("slideMode"), 1);
    EXPECT_EQ (selectedPreset (), 2);
    // The controls follow the parameters.
    EXPECT_EQ (juce::roundToInt (e.lowerMembersControl.control->getValue ()), 7);
    EXPECT_EQ (storedExpressionInput (), (std::vector<int>{1, 2, 48, 7, 15, 74, 2, 1, 3, 5, 24, 4, 9, 20, 2}));

    // CUSTOM brings the saved set back, into the parameters and the file.
    e.inputPresetButtons[0]->onClick ();
    EXPECT_EQ (plain ("expressionMode"), 3);
    EXPECT_EQ (plain ("pitchBendRange"), 5);
    EXPECT_EQ (plain ("mpePitchBendRange"), 24);
    EXPECT_EQ (plain ("mpeLowerMembers"), 4);
    EXPECT_EQ (plain ("mpeUpperMembers"), 9);
    EXPECT_EQ (plain ("slideController"), 20);
    EXPECT_EQ (plain ("slideMode"), 2);
    EXPECT_EQ (selectedPreset (), 0);
    // The custom set now stands in the file twice: as the current values, split by the selected
    // preset 0, and unchanged at the end.
    EXPECT_EQ (storedExpressionInput (), (std::vector<int>{3, 5, 24, 4, 9, 20, 0, 2, 3, 5, 24, 4, 9, 20, 2}));
}

TEST_F (EditorSettingsMpeInput, EveryPresetButStandardMidiOpensAFilteredChannelToAll)
{
    auto& e = open ();
    const auto channelFile = midiChannelSettingsFile ();
    constexpr int channel5 = 6, all = 1, off = 0; // choice indexes of "5", "All", "Off"
    struct Case
    {
        int preset, channelBefore, channelAfter;
        bool fileWritten;
    };
    // Presets 1 to 6 turn a single channel into All. Preset 7 leaves it, an Off stays Off under
    // both presets tried, and preset 0 goes by the mode in its custom set. That row relies on the
    // earlier clicks not having altered the custom set.
    const Case cases[] = {{1, channel5, all, true}, {2, channel5, all, true}, {3, channel5, all, true},
                          {4, channel5, all, true}, {5, channel5, all, true}, {6, channel5, all, true},
                          {7, channel5, channel5, false}, {0, channel5, all, true}, {2, off, off, false},
                          {7, off, off, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("preset ") + juce::String (c.preset) + " from " + juce::String (c.channelBefore));
        // CUSTOM's saved set is the default one, mode 1: a zone mode.
        setPlain ("midiChannel", c.channelBefore);
        // Deleted after the channel is set, so if the file exists below, the click wrote it.
        // Deleting a file that is not there also succeeds.
        ASSERT_TRUE (channelFile.deleteFile ());
        e.inputPresetButtons[(size_t)c.preset]->onClick ();
        EXPECT_EQ (plain ("midiChannel"), c.channelAfter);
        EXPECT_EQ (channelFile.existsAsFile (), c.fileWritten);
        if (c.fileWritten)
            EXPECT_EQ (channelFile.loadFileAsString ().trim (), "1");
    }
}

TEST_F (EditorSettingsMpeInput, TurningAControlByHandSelectsCustomAndWritesAtMostEvery250Ms)
{
    storeSetup (0);
    auto& e = open ();
    e.inputPresetButtons[5]->onClick (); // written at 1000
    ASSERT_EQ (storedExpressionInput ()[1], 12);

    // The parameter and the selection change at once; only the file waits. The preset was written
    // at 1000, so 1249 is 249 ms later and still too early, while 1250 is exactly 250 ms and
    // writes.
    e.pitchRangeControl.control->setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (plain ("pitchBendRange"), 7);
    EXPECT_EQ (selectedPreset (), 0);
    EXPECT_EQ (storedExpressionInput ()[1], 12) << "held back within 250 ms of the last write";
    clock = 1249;
    e.timerCallback ();
    EXPECT_EQ (storedExpressionInput ()[1], 12);
    clock = 1250;
    e.timerCallback ();
    const auto afterTick = storedExpressionInput ();
    ASSERT_EQ (afterTick.size (), 15u);
    EXPECT_EQ (afterTick[1], 7);
    // Index 9 is the bend range inside the custom set, and index 6 the selected preset.
    EXPECT_EQ (afterTick[9], 7) << "the custom set takes the edit";
    EXPECT_EQ (afterTick[6], 0);
    EXPECT_EQ (afterTick[0], afterTick[8]) << "the whole current set became the custom set";

    // A drag's end writes what the limit kept.
    clock = 1300;
    e.mpeRangeControl.control->setValue (60.0, juce::sendNotificationSync);
    EXPECT_EQ (storedExpressionInput ()[2], 48);
    e.mpeRangeControl.control->onDragEnd ();
    EXPECT_EQ (storedExpressionInput ()[2], 60);
    EXPECT_EQ (storedExpressionInput ()[10], 60);

    // So does closing the editor.
    clock = 1310;
    e.upperMembersControl.control->setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (storedExpressionInput ()[4], 15);
    editor.reset ();
    EXPECT_EQ (storedExpressionInput ()[4], 3);
    EXPECT_EQ (storedExpressionInput ()[12], 3);
}

TEST_F (EditorSettingsMpeInput, SlideModeReadsItsNamesAndShowsTheFourthChoiceAsAppUni)
{
    auto& e = open ();
    auto& slider = *e.slideModeControl.control;
    // Upper and lower case do not matter, and a text that is none of the three names shown gives
    // 0. The longer name in the last row is treated like any unknown text.
    const std::pair<const char*, double> typed[] = {{"device", 1.0}, {"xyz", 0.0},   {"APP UNI", 2.0},
                                                    {"Off", 0.0},    {"App Relative Bi", 0.0}};
    for (const auto& [text, index] : typed)
        EXPECT_DOUBLE_EQ (slider.getValueFromText (text), index) << text;

    slider.setValue (slider.getValueFromText ("device"), juce::sendNotificationSync);
    EXPECT_EQ (plain ("slideMode"), 1);

    // The parameter can hold 3, but the slider's last position is 2. Were the slider to send its
    // own value back while following, the host's 3 would turn into 2.
    setPlain ("slideMode", 3);
    EXPECT_DOUBLE_EQ (slider.getValue (), 2.0);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue ()), "App Uni");
    EXPECT_EQ (plain ("slideMode"), 3) << "showing the fourth choice does not rewrite it";
}

TEST_F (EditorSettingsMpeInput, InfoButtonsGiveEachDescriptionWithTheDisclaimer)
{
    auto& e = open ();
    const std::pair<const char*, const char*> presets[] = {
        {"CUSTOM", "Your last manually edited Input mode, bend ranges, member counts, Slide CC and Slide mode."},
        {"MPE LOWER 15", "15-member lower MPE, 48-semitone per-note bend and Slide CC 74, as used by ROLI Seaboard "
                         "controllers."},
        {"MPE LOWER 7", "Seven-member lower MPE, 48-semitone per-note bend and Slide CC 74, matching a LinnStrument "
                        "left split."},
        {"MPE UPPER 7", "Seven-member upper MPE, 48-semitone per-note bend and Slide CC 74, matching a LinnStrument "
                        "right split."},
        {"MPE BOTH 7 + 7", "Seven-member lower and upper MPE zones, matching a LinnStrument two-split MPE setup."},
        {"MULTI-CHANNEL 12", "For a multi-channel string or guitar-style controller: independent note channels and "
                             "12-semitone pitch bend, without an MPE zone."},
        {"AUTO / RPN", "For MPE hardware that announces its zone through RPN messages. Starts with lower and upper "
                       "seven-member zones."},
        {"STANDARD MIDI", "Standard MIDI and two-semitone bend for polyphonic-aftertouch keyboards such as Native "
                          "Instruments Kontrol S61 MK3."},
    };
    // Fatal, because the loop below indexes both button lists up to 7.
    ASSERT_EQ (e.inputPresetInfoButtons.size (), 8u);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (e.inputPresetButtons[i]->text, presets[i].first);
        e.inputPresetInfoButtons[i]->onClick ();
        ASSERT_NE (e.toast, nullptr);
        EXPECT_EQ (e.toast->title, presets[i].first);
        EXPECT_EQ (e.toast->message,
                   juce::String (presets[i].second) + " Examples only; no affiliation or endorsement.");
    }
    // An info toast changes no setting.
    EXPECT_EQ (plain ("expressionMode"), 1);
    // No file existed at the start, so even a write of unchanged values would show here.
    EXPECT_FALSE (expressionInputSettingsFile ().existsAsFile ());
}

TEST_F (EditorSettingsMpeInput, AStoredPresetOutsideTheRangeShowsTheLastOne)
{
    storeSetup (9);
    open ();
    // The stored 9 is past the last index, 7, and is brought down to it; it does not fall back to
    // CUSTOM at 0.
    EXPECT_EQ (selectedPreset (), 7);
}

TEST_F (EditorSettingsMpeInput, APressLeavesAnInputAloneAndAnUpwardDragRaisesIt)
{
    auto& e = open ();
    // Opens the page first, so that the slider is laid out and its centre is a real point to
    // press.
    e.header.settingsButton->onClick ();
    auto& slider = *e.pitchRangeControl.control;
    ASSERT_EQ (slider.getSliderStyle (), juce::Slider::LinearVertical);
    ASSERT_EQ (plain ("pitchBendRange"), 2);
    const auto centre = slider.getLocalBounds ().getCentre ().toFloat ();
    kelvo::test::tap (slider, centre);
    EXPECT_EQ (plain ("pitchBendRange"), 2) << "a press on the knob changes nothing";
    EXPECT_FALSE (expressionInputSettingsFile ().existsAsFile ());

    // Screen y grows downwards, so subtracting 30 drags up. Only the direction is checked, because
    // the amount depends on the slider's sensitivity.
    kelvo::test::pressDragRelease (slider, centre, centre - juce::Point<float> (0.0f, 30.0f));
    EXPECT_GT (plain ("pitchBendRange"), 2);
    EXPECT_EQ (selectedPreset (), 0);
}

TEST_F (EditorSettingsMpeInput, TheCurveControlsSitBelowTheInputGridAndMoveTheirParameters)
{
    auto& e = open (true);
    e.header.settingsButton->onClick ();
    ASSERT_TRUE (e.settingsViewport.isVisible ());
    // The upper members control stands in the grid's bottom row, so its lower edge is where the
    // grid ends.
    const auto gridBottom = e.upperMembersControl.control->getBottom ();
    for (auto* curve : {&e.atCurveControl, &e.wheelCurveControl})
    {
        ASSERT_NE (curve->knob, nullptr);
        for (juce::Component* c :
             std::initializer_list<juce::Component*>{curve->caption.get (), curve->knob.get (), curve->preview.get ()})
        {
            EXPECT_EQ (c->getParentComponent (), &e.settingsContent);
            EXPECT_TRUE (c->isVisible ());
            EXPECT_FALSE (c->getBounds ().isEmpty ());
            EXPECT_GE (c->getY (), gridBottom);
            // A part outside the content's bounds would be cut off and could not be reached by
            // scrolling.
            EXPECT_TRUE (e.settingsContent.getLocalBounds ().contains (c->getBounds ()));
        }
        // The preview beside its knob, clear of the preset buttons below.
        EXPECT_GE (curve->preview->getX (), curve->knob->getRight ());
        EXPECT_LE (curve->knob->getBottom (), e.inputPresetButtons[0]->getY ());
    }
    EXPECT_EQ (e.atCurveControl.caption->getText (), "AT CURVE");
    EXPECT_EQ (e.wheelCurveControl.caption->getText (), "WHEEL CURVE");
    EXPECT_GE (e.wheelCurveControl.caption->getX (), e.atCurveControl.preview->getRight ());

    // A drag up turns a curve knob and its parameter; the preview follows,
    // and so does a value the host writes.
    auto& knob = *e.atCurveControl.knob;
    const auto centre = knob.getLocalBounds ().getCentre ().toFloat ();
    pressDragRelease (knob, centre, centre - juce::Point<float> (0.0f, 200.0f));
    EXPECT_GT (plain ("atCurve"), 0);
    EXPECT_EQ (e.atCurveControl.preview->curveType, plain ("atCurve"));
    // Each value differs from the one before, so a knob or preview that stopped following would
    // fail by the second pass at the latest. Ending on 0 shows that it also comes back down.
    for (const int value : {3, 1, 0})
    {
        setPlain ("wheelCurve", value);
        // A value written from outside reaches the knob and preview through the message loop, so
        // it has to run before they are read.
        runMessageLoop (20);
        EXPECT_EQ (juce::roundToInt (e.wheelCurveControl.knob->getValue ()), value);
        EXPECT_EQ (e.wheelCurveControl.preview->curveType, value);
    }
}

TEST_F (EditorSettingsMpeInput, EveryControlOfTheInputColumnCanBeScrolledTo)
{
    for (const bool standalone : {false, true})
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        auto& e = open (standalone);
        e.header.settingsButton->onClick ();
        std::vector<juce::Component*> column;
        for (auto& button : e.inputPresetButtons)
            column.push_back (button.get ());
        // An x of 14 is the left column's margin. The notices button counts as part of this column
        // only when the layout has put it there.
        if (e.noticesButton->getX () == 14)
            column.push_back (e.noticesButton.get ());
        for (auto* c : column)
        {
            EXPECT_TRUE (e.settingsContent.getLocalBounds ().contains (c->getBounds ())) << c->getBounds ().toString ();
            // Scrolled to the end, the viewport shows it whole.
            e.settingsViewport.setViewPosition (0, e.settingsContent.getHeight ());
            // A button passes if it is whole in the view at the end, or if it already fits in the
            // first screenful. With content 700 high and a view of 400, the end shows 300 to 700:
            // a button from 290 to 318 misses that but is whole at the top.
            EXPECT_TRUE (e.settingsViewport.getViewArea ().contains (c->getBounds ()) ||
                         c->getBottom () <= e.settingsViewport.getViewHeight ())
                << c->getBounds ().toString () << " in " << e.settingsViewport.getViewArea ().toString ();
        }
        // The order matters: the editor refers to the processor, and the next open would replace
        // the processor while this editor was still alive.
        editor.reset ();
        processor.reset ();
    }
}

TEST_F (EditorSettingsMpeInput, TheColumnsShareTheWidthOnlyWithARecordButton)
{
    for (const bool standalone : {false, true})
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        auto& e = open (standalone);
        e.header.settingsButton->onClick ();
        // Margins of 14 on both sides leave 698 of the 726. Standalone, two equal columns with a
        // gap of 14 get (698 - 14) / 2 = 342. In a plug-in the left one gets 698 - 334 = 364,
        // which lies inside the limits of 320 and 520.
        const int iw = e.settingsContent.getWidth () - 28;
        const int cw = standalone ? (iw - 14) / 2 : juce::jmin (520, juce::jmax (320, iw - 334));
        ASSERT_EQ (e.settingsContent.getWidth (), 726);
        EXPECT_EQ (cw, standalone ? 342 : 364);

        // The grid fills the left column below the top: q = (cw - 42) / 4.
        const int q = (cw - 42) / 4;
        EXPECT_TRUE (boundsAre (e.midiChannelControl.control->getBounds (), 14, 32, q - 8, 77));
        EXPECT_TRUE (boundsAre (e.slideModeControl.control->getBounds (), 14 + 3 * (q + 14), 141, q - 8, 77));
        // The curve row follows the grid's end at 14 + 218, each curve over two
        // grid columns; the presets in two columns 4 above the row's end.
        const int rowTop = 14 + 218;
        EXPECT_TRUE (boundsAre (e.atCurveControl.knob->getBounds (), 14, rowTop + 4 + 18, 60, 60));
        EXPECT_TRUE (boundsAre (e.wheelCurveControl.knob->getBounds (), 14 + 2 * (q + 14), rowTop + 4 + 18, 60, 60));
        const int top = rowTop + curveRowHeight - 4;
        // Two preset columns with a gap of 6, so 168 wide standalone and 179 in a plug-in. Rows
        // are 34 apart, 28 for the button and 6 between, and button 7 is in the fourth row on the
        // right.
        const int bw = (cw - 6) / 2;
        EXPECT_TRUE (boundsAre (e.inputPresetButtons[0]->getBounds (), 14, top, bw, 28));
        EXPECT_TRUE (boundsAre (e.inputPresetButtons[7]->getBounds (), 14 + bw + 6, top + 3 * 34, bw, 28));
        EXPECT_TRUE (
            boundsAre (e.inputPresetInfoButtons[7]->getBounds (), 14 + bw + 6 + bw - 11, top + 3 * 34 - 3, 14, 14));
        if (standalone)
        {
            // Without a device window the notices button stays in the left
            // column; RECORD heads the right one.
            ASSERT_NE (e.recordButton, nullptr);
            // The right column starts 14 after the left one ends: x is 370 standalone, and its
            // width of 342 brings it to 712, which leaves the right margin of 14.
            EXPECT_TRUE (boundsAre (e.recordButton->getBounds (), cw + 28, 14, iw - cw - 14, 32));
            EXPECT_EQ (e.recordButton->getParentComponent (), &e.settingsContent);
        }
        else
        {
            EXPECT_EQ (e.recordButton, nullptr);
            ASSERT_NE (e.hostSettingsLabel, nullptr);
            EXPECT_TRUE (boundsAre (e.hostSettingsLabel->getBounds (), cw + 28, 14, iw - cw - 14, 24));
        }
        // Below the four preset rows and as wide as the whole left column, in both kinds of
        // editor.
        EXPECT_TRUE (boundsAre (e.noticesButton->getBounds (), 14, top + 4 * 34, cw, 28));
        EXPECT_FALSE (e.shortcutsButton->isVisible ());
        editor.reset ();
        processor.reset ();
    }
}
} // namespace
} // namespace kelvo
