// The on-screen keyboard's notes, pointers, HOLD and messages, its computer
// keys (through a fake key query), its controls and its layout.

#include "VirtualKeyboardTestSupport.h"

#include "processor/FMProcessor.h"
#include "ui/widgets/ThemePalette.h"

#include <map>
#include <random>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
struct Keyboard : ::testing::Test
{
    Keyboard ()
    {
        keyboard.setPhysicalKeyState (std::make_unique<FakeKeys> (down));
        keyboard.setSize (698, 201);
        log.attach (keyboard);
    }
    void powerOn ()
    {
        if (!keyboard.isPowerOn ())
            keyboard.togglePower ();
        log.clear ();
    }
    void press (juce::juce_wchar key, int pointer = 0) { keyboard.pointerDown (pointer, pointOnKey (keyboard, key)); }

    juce::ScopedJuceInitialiser_GUI gui;
    std::set<char32_t> down;
    // A processor the keyboard's parameter attachments may bind to; declared
    // before the keyboard so that it outlives them.
    std::unique_ptr<FMProcessor> processor;
    VirtualKeyboard keyboard { juce::Colour (0xff4fb3c8) };
    MidiLog log;
};

// Checks that every note-on is matched by a later note-off of the same note
// and channel, and that no note-off comes without a note-on. Two keys may
// sound the same note (the rows overlap), so notes are counted.
void expectBalanced (const Bytes& messages)
{
    std::map<std::pair<int, int>, int> open;
    for (const auto& m : messages)
    {
        if ((m[0] & 0xf0) == 0x90)
            ++open[std::make_pair (m[0] & 15, m[1])];
        if ((m[0] & 0xf0) == 0x80)
            EXPECT_GE (--open[std::make_pair (m[0] & 15, m[1])], 0) << "note-off " << m[1] << " without a note-on";
    }
    for (const auto& [note, count] : open)
        EXPECT_EQ (count, 0) << "note " << note.second << " left sounding";
}
} // namespace

TEST_F (Keyboard, ClickSendsSlideResetThenNoteOnWithRowOctaveAndVelocity)
{
    powerOn ();
    press ('z');
    EXPECT_EQ (log.messages, (Bytes { { 0xb0, 0x4a, 0 }, { 0x90, 60, 96 } }));
    log.clear ();
    press ('q', 1);
    EXPECT_EQ (log.messages, (Bytes { { 0xb0, 0x4a, 0 }, { 0x90, 72, 96 } }));
    EXPECT_EQ (keyboard.lowerLastNoteLabel.getText (), "60");
    EXPECT_EQ (keyboard.upperLastNoteLabel.getText (), "72");
}

TEST_F (Keyboard, WithoutCallbacksKeysLightAndNothingIsSent)
{
    keyboard.onMidiMessage = nullptr;
    powerOn ();
    press ('c');
    EXPECT_EQ (keyboard.heldKeys, (std::set<juce::juce_wchar> { 'c' }));
    EXPECT_EQ (keyboard.keyChannels.at ('c'), 1);
    EXPECT_EQ (keyboard.pointerNotes.at (0).bendRange, 2);
    EXPECT_EQ (keyboard.lowerLastNoteLabel.getText (), "64");
}

TEST_F (Keyboard, PowerOffAndOutOfRangePointersPlayNothing)
{
    press ('z');
    EXPECT_TRUE (log.messages.empty ());
    powerOn ();
    keyboard.pointerDown (10, pointOnKey (keyboard, 'z'));
    keyboard.pointerDown (-1, pointOnKey (keyboard, 'z'));
    EXPECT_TRUE (log.messages.empty ());
    // Ten pointers on ten different keys play; a second press on a held key does not.
    const juce::juce_wchar keys[] = { 'z', 'x', 'c', 'v', 'b', 'n', 'm', 'q', 'w', 'e' };
    for (int i = 0; i < 10; ++i)
        press (keys[i], i);
    EXPECT_EQ (keyboard.pointerNotes.size (), 10u);
    log.clear ();
    keyboard.pointerDown (5, pointOnKey (keyboard, 'r'));
    EXPECT_TRUE (log.messages.empty ());
}

TEST_F (Keyboard, BendAndSlideFollowThePointer)
{
    powerOn ();
    const auto row = keyboard.lowerRowBounds ();
    const float ww = row.getWidth () / 10.0f;
    const auto start = pointOnKey (keyboard, 'z');
    press ('z');
    log.clear ();
    // One centre-to-centre step to the right is one semitone: half the range of 2.
    keyboard.pointerDrag (0, { start.x + 0.5f * ww, start.y });
    EXPECT_EQ (log.messages, (Bytes { { 0xe0, 0x00, 0x60 }, { 0xb0, 0x4a, 0 } }));
    log.clear ();
    // Half way down to the row's bottom: round (63.5) with ties to even is 64.
    const float halfDown = start.y + (row.getBottom () - start.y) * 0.5f;
    keyboard.pointerDrag (0, { start.x, halfDown });
    EXPECT_EQ (log.messages, (Bytes { { 0xe0, 0x00, 0x40 }, { 0xb0, 0x4a, 64 } }));
    log.clear ();
    // Far beyond the range: clamped to the extremes.
    keyboard.pointerDrag (0, { start.x + 40.0f * ww, start.y });
    keyboard.pointerDrag (0, { start.x - 40.0f * ww, start.y });
    EXPECT_EQ (log.messages[0], (std::vector<int> { 0xe0, 0x7f, 0x7f }));
    EXPECT_EQ (log.messages[2], (std::vector<int> { 0xe0, 0x01, 0x00 }));
    log.clear ();
    keyboard.pointerUp (0);
    EXPECT_EQ (log.messages, (Bytes { { 0xb0, 0x4a, 0 }, { 0xe0, 0x00, 0x40 }, { 0x80, 60, 0 } }));
    log.clear ();
    press ('x');
    log.clear ();
    keyboard.pointerUp (0);
    EXPECT_EQ (log.messages, (Bytes { { 0xb0, 0x4a, 0 }, { 0x80, 62, 0 } }));
}

TEST_F (Keyboard, HoldLatchesAndAFreshChordReplacesIt)
{
    powerOn ();
    keyboard.toggleHold ();
    press ('z', 0);
    press ('c', 1);
    press ('b', 2);
    keyboard.pointerUp (0);
    keyboard.pointerUp (1);
    keyboard.pointerUp (2);
    log.clear ();
    EXPECT_EQ (keyboard.latchedKeys.size (), 3u);
    press ('x');
    // Latched notes stop in ascending key order: b, c, z.
    EXPECT_EQ (log.messages, (Bytes { { 0xb0, 0x4a, 0 }, { 0x80, 67, 0 }, { 0x80, 64, 0 }, { 0x80, 60, 0 }, { 0x90, 62, 96 } }));
    keyboard.pointerUp (0);
    log.clear ();
    keyboard.toggleHold ();
    EXPECT_EQ (log.messages, (Bytes { { 0x80, 62, 0 } }));
}

TEST_F (Keyboard, RepressingALatchedKeyStopsItsOldNoteFirst)
{
    powerOn ();
    keyboard.toggleHold ();
    press ('z', 0);
    press ('c', 1);
    keyboard.pointerUp (0);
    keyboard.setLowerOctave (5);
    log.clear ();
    press ('z', 0);
    EXPECT_EQ (log.messages, (Bytes { { 0xb0, 0x4a, 0 }, { 0x80, 60, 0 }, { 0x90, 72, 96 } }));
}

TEST_F (Keyboard, OctaveChangeWhileHeldReleasesTheNoteThatWasPlayed)
{
    powerOn ();
    press ('z');
    keyboard.setLowerOctave (5);
    log.clear ();
    keyboard.pointerUp (0);
    EXPECT_EQ (log.messages, (Bytes { { 0xb0, 0x4a, 0 }, { 0x80, 60, 0 } }));
}

TEST_F (Keyboard, ReleaseAllNotesCentresEveryPointerThenStopsKeysInOrder)
{
    keyboard.midiChannelForTouch = [] (int pointer) { return pointer + 2; };
    powerOn ();
    press ('c', 0); // channel 2
    press ('z', 1); // channel 3
    log.clear ();
    keyboard.releaseAllNotes ();
    // Ascending key order: ',' (none here), 'c' before 'z'.
    EXPECT_EQ (log.messages, (Bytes { { 0xe1, 0, 0x40 }, { 0xb1, 0x4a, 0 }, { 0xe2, 0, 0x40 }, { 0xb2, 0x4a, 0 },
                                      { 0x81, 64, 0 }, { 0x82, 60, 0 }, { 0xe0, 0, 0x40 } }));
    EXPECT_TRUE (keyboard.pointerNotes.empty ());
    log.clear ();
    keyboard.pointerUp (0);
    EXPECT_TRUE (log.messages.empty ()); // the pointer was cleared with its note
}

TEST_F (Keyboard, PowerOffStopsEveryNoteAndLaterReleasesSendNothing)
{
    powerOn ();
    press ('z');
    keyboard.togglePower ();
    EXPECT_NE (std::find (log.messages.begin (), log.messages.end (), std::vector<int> { 0x80, 60, 0 }), log.messages.end ());
    EXPECT_TRUE (keyboard.keyNotes.empty ());
    log.clear ();
    keyboard.pointerUp (0);
    EXPECT_TRUE (log.messages.empty ());
}

TEST_F (Keyboard, RandomPlayingLeavesNoNoteHanging)
{
    powerOn ();
    std::mt19937 random (20261226);
    const juce::juce_wchar keys[] = { 'z', 'x', 'c', 'd', ',', 'q', '2', 'e', 'p', '-' };
    for (int step = 0; step < 3000; ++step)
    {
        const int action = (int) (random () % 8);
        const int pointer = (int) (random () % 4);
        const auto key = keys[random () % 10];
        switch (action)
        {
            case 0: case 1: case 2: press (key, pointer); break;
            case 3: case 4: keyboard.pointerUp (pointer); break;
            case 5: keyboard.toggleHold (); break;
            case 6: (random () % 2 ? keyboard.setLowerOctave (keyboard.lowerOctave + (random () % 2 ? 1 : -1))
                                    : keyboard.setUpperOctave (keyboard.upperOctave + (random () % 2 ? 1 : -1))); break;
            default:
                if (random () % 2) down.insert (key); else down.erase (key);
                keyboard.pollComputerKeys ();
                break;
        }
    }
    keyboard.releaseAllNotes ();
    expectBalanced (log.messages);
    EXPECT_TRUE (keyboard.keyNotes.empty ());
}

TEST_F (Keyboard, ComputerKeysPlayOnlyWhilePowered)
{
    down = { 'z' };
    EXPECT_FALSE (keyboard.keyPressed (juce::KeyPress ('z', {}, 'z')));
    EXPECT_TRUE (log.messages.empty ());
    powerOn ();
    EXPECT_TRUE (keyboard.keyPressed (juce::KeyPress ('z', {}, 'z')));
    EXPECT_EQ (log.messages, (Bytes { { 0x90, 60, 96 } }));
    // Auto-repeat of the held key starts nothing new.
    EXPECT_TRUE (keyboard.keyPressed (juce::KeyPress ('z', {}, 'z')));
    keyboard.pollComputerKeys ();
    EXPECT_EQ (log.messages.size (), 1u);
    // Shift+Z is z.
    EXPECT_TRUE (keyboard.keyPressed (juce::KeyPress ('Z', juce::ModifierKeys::shiftModifier, 'Z')));
    EXPECT_EQ (log.messages.size (), 1u);
    // An on-screen press of the key held on the computer is ignored.
    press ('z');
    EXPECT_EQ (log.messages.size (), 1u);
    down.clear ();
    EXPECT_FALSE (keyboard.keyStateChanged (false));
    EXPECT_EQ (log.messages, (Bytes { { 0x90, 60, 96 }, { 0x80, 60, 0 } }));
}

TEST_F (Keyboard, GapKeysAreConsumedSilentlyAndOtherKeysPassOn)
{
    powerOn ();
    for (auto c : gapKeys)
    {
        down = { (char32_t) c };
        EXPECT_TRUE (keyboard.keyPressed (juce::KeyPress ((int) c, {}, c))) << (char) c;
        EXPECT_TRUE (keyboard.keyStateChanged (true)) << (char) c;
    }
    down.clear ();
    EXPECT_FALSE (keyboard.keyPressed (juce::KeyPress ('[', {}, '[')));
    EXPECT_FALSE (keyboard.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
    EXPECT_TRUE (log.messages.empty ());
}

TEST_F (Keyboard, ComputerChordsStopKeyByKeyAndFocusLossLetsGo)
{
    powerOn ();
    down = { 'z', 'x', 0xf6 };
    keyboard.pollComputerKeys ();
    EXPECT_EQ (log.messages, (Bytes { { 0x90, 62, 96 }, { 0x90, 60, 96 }, { 0x90, 75, 96 } }));
    log.clear ();
    down.erase ('z');
    keyboard.pollComputerKeys ();
    EXPECT_EQ (log.messages, (Bytes { { 0x80, 60, 0 } }));
    log.clear ();
    keyboard.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (log.messages, (Bytes { { 0x80, 62, 0 }, { 0x80, 75, 0 } }));
}

// The keys are the instrument's only while its window has the keyboard
// focus: typed into another window they are not even read, the focus leaving
// ends the computer keys' notes (a note held by the mouse sounds on), and a
// key still down when the focus comes back plays only once pressed again.
// Where the key state cannot tell, the framework's focus decides: a keyboard
// on no window has none.
TEST_F (Keyboard, ComputerKeysAnswerOnlyWhileTheWindowHasTheFocus)
{
    for (const auto away : {PhysicalKeyState::Focus::elsewhere, PhysicalKeyState::Focus::unknown})
    {
        SCOPED_TRACE (away == PhysicalKeyState::Focus::elsewhere ? "elsewhere" : "unknown, no window");
        auto focus = PhysicalKeyState::Focus::inside;
        int reads = 0;
        keyboard.setPhysicalKeyState (std::make_unique<FakeKeys> (down, nullptr, &focus, &reads));
        powerOn ();
        down = {'z'};
        keyboard.pollComputerKeys ();
        press ('x');
        ASSERT_EQ (log.messages, (Bytes{{0x90, 60, 96}, {0xb0, 74, 0}, {0x90, 62, 96}}));
        log.clear ();

        focus = away;
        keyboard.pollComputerKeys ();
        EXPECT_EQ (log.messages, (Bytes{{0x80, 60, 0}}));
        log.clear ();
        const int readsWhenTheFocusLeft = reads;
        for (auto typed : {U'c', U'v', U'q'})
        {
            down.insert (typed);
            keyboard.pollComputerKeys ();
            down.erase (typed);
            keyboard.pollComputerKeys ();
        }
        down = {'z', 'c'};
        keyboard.pollComputerKeys ();
        EXPECT_TRUE (log.messages.empty ());
        EXPECT_EQ (reads, readsWhenTheFocusLeft);

        focus = PhysicalKeyState::Focus::inside;
        keyboard.pollComputerKeys ();
        keyboard.pollComputerKeys ();
        EXPECT_TRUE (log.messages.empty ());
        down = {'c'};
        keyboard.pollComputerKeys ();
        down = {'c', 'z'};
        keyboard.pollComputerKeys ();
        down.clear ();
        keyboard.pollComputerKeys ();
        keyboard.pointerUp (0);
        EXPECT_EQ (log.messages, (Bytes{{0x90, 60, 96}, {0x80, 60, 0}, {0xb0, 74, 0}, {0x80, 62, 0}}));
        log.clear ();
    }
}

TEST_F (Keyboard, WheelsSendBendModulationAndExpressionOnChannelOne)
{
    keyboard.pitchBendWheel.setValue (0.5, juce::sendNotificationSync);
    keyboard.modulationWheel.setValue (0.5, juce::sendNotificationSync);
    keyboard.expressionWheel.setValue (1.0, juce::sendNotificationSync);
    // 0.5 × 8191 + 8192 = 12287.5 → 12288; 0.5 × 127 = 63.5 → 64.
    EXPECT_EQ (log.messages, (Bytes { { 0xe0, 0x00, 0x60 }, { 0xb0, 1, 64 }, { 0xb0, 11, 127 } }));
}

TEST_F (Keyboard, NormalLayoutPlacesEveryControl)
{
    const auto at = [] (juce::Component& c) { return c.getBounds (); };
    EXPECT_EQ (at (keyboard.informationLabel), juce::Rectangle<int> (18, 143, 662, 44));
    EXPECT_EQ (at (keyboard.fullscreenButton), juce::Rectangle<int> (650, 14, 30, 32));
    EXPECT_EQ (at (keyboard.powerButton), juce::Rectangle<int> (18, 14, 30, 32));
    EXPECT_EQ (at (keyboard.holdButton), juce::Rectangle<int> (54, 17, 60, 26));
    EXPECT_EQ (at (keyboard.title), juce::Rectangle<int> (122, 14, 522, 32));
    EXPECT_EQ (at (keyboard.bendCaption).getUnion (at (keyboard.expressionWheel)).expanded (2, 0),
               juce::Rectangle<int> (18, 54, 126, 81));
    EXPECT_EQ (keyboard.keyboardArea, juce::Rectangle<int> (154, 54, 434, 81));
    EXPECT_EQ (keyboard.upperRowBounds (), juce::Rectangle<int> (154, 54, 434, 36));
    EXPECT_EQ (keyboard.lowerRowBounds (), juce::Rectangle<int> (154, 98, 434, 36));
    // Control blocks (596, 54, 84, 36) and (596, 98, 84, 36): the last-note
    // label opens each block, the velocity stack fills its second column.
    EXPECT_EQ (at (keyboard.upperLastNoteLabel), juce::Rectangle<int> (600, 54, 34, 18));
    EXPECT_EQ (at (keyboard.upperVelocityPlus), juce::Rectangle<int> (644, 56, 30, 8));
    EXPECT_EQ (at (keyboard.lowerLastNoteLabel), juce::Rectangle<int> (600, 98, 34, 18));
    EXPECT_EQ (at (keyboard.lowerVelocityMinus), juce::Rectangle<int> (644, 124, 30, 8));
}

// The octave and velocity stacks leave the "+" and "-" buttons only a few
// pixels of height; their signs are still drawn at a readable size (a
// button's text is half its height unless it has a text height of its own).
TEST_F (Keyboard, SignButtonsKeepAReadableTextHeight)
{
    const std::pair<int, int> sizes[] = {{698, 201}, {698, 300}, {1000, 420}};
    for (const auto& size : sizes)
    {
        keyboard.setSize (size.first, size.second);
        for (auto* sign : {&keyboard.upperOctavePlus, &keyboard.upperOctaveMinus, &keyboard.lowerOctavePlus,
                           &keyboard.lowerOctaveMinus, &keyboard.upperVelocityPlus, &keyboard.upperVelocityMinus,
                           &keyboard.lowerVelocityPlus, &keyboard.lowerVelocityMinus})
        {
            const float textHeight =
                sign->fontHeight > 0.0f ? sign->fontHeight : static_cast<float> (sign->getHeight ()) * 0.5f;
            EXPECT_GE (textHeight, 11.0f) << size.first << " x " << size.second << " " << sign->text;
        }
    }
}

// In fullscreen the keys fill the space right of the wheels but stay inside
// the panel's frame (drawn 8 px in from every edge) and off the 18 px corner
// where a window's resize grip sits; power and fullscreen stay reachable.
TEST_F (Keyboard, FullscreenKeepsTheKeysInsideTheFrameAndPowerReachable)
{
    std::vector<bool> reported;
    keyboard.onFullscreenChanged = [&] (bool on) { reported.push_back (on); };
    for (const auto size : {juce::Point<int> (1000, 600), juce::Point<int> (1920, 1080), juce::Point<int> (640, 360)})
    {
        SCOPED_TRACE (size.toString ());
        keyboard.setSize (size.x, size.y);
        if (!keyboard.fullscreen)
            keyboard.toggleFullscreen ();
        const int side = std::max (size.x / 10, 156);
        const auto frame = keyboard.getLocalBounds ().reduced (8);
        const auto keys = keyboard.upperRowBounds ().getUnion (keyboard.lowerRowBounds ());
        EXPECT_EQ (keys.getX (), side);
        EXPECT_TRUE (frame.reduced (2).contains (keys)) << keys.toString ();
        EXPECT_FALSE (keys.intersects (juce::Rectangle<int> (size.x - 18, size.y - 18, 18, 18)));
        EXPECT_GT (keys.getWidth (), size.x - side - 40);
        EXPECT_GT (keys.getHeight (), size.y - 50);
        EXPECT_TRUE (keyboard.powerButton.isVisible ());
        EXPECT_TRUE (keyboard.fullscreenButton.isVisible ());
        for (auto* button : {(juce::Component*)&keyboard.powerButton, (juce::Component*)&keyboard.fullscreenButton})
        {
            EXPECT_TRUE (frame.contains (button->getBounds ()));
            EXPECT_LE (button->getRight (), side);
            EXPECT_LE (button->getBottom (), keyboard.bendCaption.getY ());
        }
        EXPECT_FALSE (keyboard.powerButton.getBounds ().intersects (keyboard.fullscreenButton.getBounds ()));
    }
    EXPECT_EQ (reported, std::vector<bool> { true });
    EXPECT_EQ (keyboard.bendCaption.getBounds ().getUnion (keyboard.expressionWheel.getBounds ()).expanded (2, 0),
               juce::Rectangle<int> (8, 52, 140, 300));
    EXPECT_FALSE (keyboard.holdButton.isVisible ());
    EXPECT_TRUE (keyboard.pitchBendWheel.isVisible ());

    // Drawn: the margin round the card hides what lies beneath, the keys are
    // where the layout puts them (a white key of a keyboard that is off), and
    // the corner shows no key.
    const auto image = keyboard.createComponentSnapshot (keyboard.getLocalBounds ());
    EXPECT_EQ (image.getPixelAt (2, 2), themePalette ().windowBackground);
    EXPECT_EQ (image.getPixelAt (keyboard.getWidth () - 3, keyboard.getHeight () / 2), themePalette ().windowBackground);
    const auto z = VirtualKeyboard::keyRectangle (lowerKeyRow, 0, keyboard.lowerRowBounds ());
    EXPECT_EQ (image.getPixelAt ((int) z.getX () + 4, (int) z.getBottom () - 6), juce::Colour (0xff8a8e96));
    for (const auto& corner : {juce::Point<int> (keyboard.getWidth () - 10, keyboard.getHeight () - 10),
                               juce::Point<int> (keyboard.getWidth () - 17, keyboard.getHeight () - 17)})
        EXPECT_NE (image.getPixelAt (corner.x, corner.y), juce::Colour (0xff8a8e96));
}

// A click on the keys of a keyboard that is off plays nothing and says how to
// switch it on; switching it on takes the note away.
TEST_F (Keyboard, AClickOnAKeyboardThatIsOffSaysHowToSwitchItOn)
{
    keyboard.pointerDown (0, {5.0f, 5.0f}); // outside the keys: no note
    EXPECT_EQ (keyboard.powerHint, nullptr);
    press ('z');
    keyboard.pointerUp (0);
    EXPECT_TRUE (log.messages.empty ());
    ASSERT_NE (keyboard.powerHint, nullptr);
    EXPECT_TRUE (keyboard.powerHint->isVisible ());
    EXPECT_TRUE (keyboard.powerHint->message.contains ("power button"));
    EXPECT_TRUE (keyboard.getLocalBounds ().contains (keyboard.powerHint->getBounds ()));
    EXPECT_GT (keyboard.powerHint->getHeight (), 0);
    keyboard.togglePower ();
    EXPECT_EQ (keyboard.powerHint, nullptr);
    press ('z');
    EXPECT_EQ (keyboard.powerHint, nullptr);
}

TEST_F (Keyboard, StartsWithDefaultLabelsAndStepsVelocityByFour)
{
    const juce::String dash (juce::CharPointer_UTF8 ("\xe2\x80\x94"));
    EXPECT_EQ (keyboard.upperOctaveLabel.getText (), "5");
    EXPECT_EQ (keyboard.lowerOctaveLabel.getText (), "4");
    EXPECT_EQ (keyboard.upperVelocityLabel.getText (), "96");
    EXPECT_EQ (keyboard.lowerVelocityLabel.getText (), "96");
    EXPECT_EQ (keyboard.upperLastNoteLabel.getText (), dash);
    EXPECT_EQ (keyboard.lowerLastNoteLabel.getText (), dash);
    std::vector<int> steps;
    for (int i = 0; i < 9; ++i)
    {
        keyboard.upperVelocityPlus.triggerClick ();
        juce::MessageManager::getInstance ()->runDispatchLoopUntil (1);
        steps.push_back (keyboard.upperVelocity);
    }
    EXPECT_EQ (steps, (std::vector<int> { 100, 104, 108, 112, 116, 120, 124, 127, 127 }));
    EXPECT_EQ (keyboard.upperVelocityLabel.getText (), "127");
}

namespace
{
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float v) override { events.add ("value " + juce::String (v, 4)); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
    juce::StringArray events;
};
} // namespace

TEST_F (Keyboard, ButtonsWriteTheirParametersInOneGesture)
{
    processor = std::make_unique<FMProcessor> ();
    auto& tree = processor->getMainTree ();
    auto* upperOctave = tree.getParameter ("virtualKeyboardUpperOctave");
    auto* lowerVelocity = tree.getParameter ("virtualKeyboardLowerVelocity");
    ASSERT_NE (upperOctave, nullptr);
    ASSERT_NE (lowerVelocity, nullptr);
    upperOctave->setValueNotifyingHost (upperOctave->convertTo0to1 (8.0f));
    lowerVelocity->setValueNotifyingHost (lowerVelocity->convertTo0to1 (3.0f));
    keyboard.attachParameters (tree);
    EXPECT_EQ (keyboard.upperOctaveLabel.getText (), "8");
    EXPECT_EQ (keyboard.lowerVelocityLabel.getText (), "3");

    GestureRecorder recorder;
    upperOctave->addListener (&recorder);
    keyboard.upperOctavePlus.triggerClick ();
    juce::MessageManager::getInstance ()->runDispatchLoopUntil (5);
    upperOctave->removeListener (&recorder);
    EXPECT_EQ (recorder.events.joinIntoString (","), "begin,value " + juce::String (upperOctave->convertTo0to1 (8.0f), 4) + ",end");
    EXPECT_EQ (keyboard.upperOctave, 8);

    keyboard.lowerVelocityMinus.triggerClick ();
    juce::MessageManager::getInstance ()->runDispatchLoopUntil (5);
    EXPECT_EQ (keyboard.lowerVelocity, 1);
    EXPECT_FLOAT_EQ (lowerVelocity->convertFrom0to1 (lowerVelocity->getValue ()), 1.0f);

    // A host change reaches the keys: the next upper note follows octave 7.
    upperOctave->setValueNotifyingHost (upperOctave->convertTo0to1 (7.0f));
    juce::MessageManager::getInstance ()->runDispatchLoopUntil (5);
    EXPECT_EQ (keyboard.upperOctaveLabel.getText (), "7");
    powerOn ();
    press ('q');
    EXPECT_EQ (log.messages.back (), (std::vector<int> { 0x90, 96, 96 }));
}

// However the key's note is let go while the key stays down (a focus loss,
// a preset load silencing everything, the mouse letting go of the same key),
// the next polls strike no second note: only a fresh press of the key does.
TEST_F (Keyboard, AKeyHeldDownStrikesOneNoteWhateverLetsItsNoteGo)
{
    const std::pair<const char*, std::function<void (VirtualKeyboard&)>> interruptions[] = {
        {"focus loss", [] (VirtualKeyboard& k) { k.focusLost (juce::Component::focusChangedDirectly); }},
        {"release all", [] (VirtualKeyboard& k) { k.releaseAllNotes (); }},
    };
    for (const auto& [name, interrupt] : interruptions)
    {
        SCOPED_TRACE (name);
        powerOn ();
        down = {'z'};
        keyboard.pollComputerKeys ();
        interrupt (keyboard);
        EXPECT_TRUE (keyboard.keyNotes.empty ());
        log.clear ();
        keyboard.pollComputerKeys ();
        EXPECT_TRUE (keyboard.keyPressed (juce::KeyPress ('z', {}, 'z')));
        keyboard.keyStateChanged (true);
        EXPECT_TRUE (log.messages.empty ());
        down.clear ();
        keyboard.pollComputerKeys ();
        EXPECT_TRUE (log.messages.empty ());
        down = {'z'};
        keyboard.pollComputerKeys ();
        EXPECT_EQ (log.messages, (Bytes{{0x90, 60, 96}}));
        down.clear ();
        keyboard.pollComputerKeys ();
        EXPECT_EQ (log.messages, (Bytes{{0x90, 60, 96}, {0x80, 60, 0}}));
    }

    // The mouse holds z first; the computer's z pressed meanwhile plays
    // nothing, then or when the mouse lets go.
    log.clear ();
    press ('z');
    down = {'z'};
    keyboard.pollComputerKeys ();
    keyboard.pointerUp (0);
    keyboard.pollComputerKeys ();
    EXPECT_EQ (log.messages, (Bytes{{0xb0, 74, 0}, {0x90, 60, 96}, {0xb0, 74, 0}, {0x80, 60, 0}}));
}

// Keys are read by where they stand: on a US layout the keys of the table's
// "ö" and "-" type ";" and "/", which is what they show and what the key
// events carry; the US "-" (on the digit row) is not a note key.
TEST_F (Keyboard, ComputerKeysFollowTheLayoutTheyType)
{
    EXPECT_EQ (keyboard.keyLabel (0xf6), juce::String::charToString (0xd6)); // no layout known: the table's own
    EXPECT_EQ (keyboard.keyLabel ('-'), "-");

    const FakeKeys::Layout us{{{2, 10}, {';', ':'}}, {{3, 10}, {'/', '?'}}, {{3, 1}, {'z', 'Z'}}};
    keyboard.setPhysicalKeyState (std::make_unique<FakeKeys> (down, &us));
    EXPECT_EQ (keyboard.keyLabel (0xf6), ";");
    EXPECT_EQ (keyboard.keyLabel ('-'), "/");
    EXPECT_EQ (keyboard.keyLabel ('z'), "Z");
    EXPECT_EQ (keyboard.keyLabel ('q'), "Q"); // a key the map does not know keeps the table's label

    powerOn ();
    down = {0xf6};
    EXPECT_TRUE (keyboard.keyPressed (juce::KeyPress (';', {}, ';')));
    EXPECT_EQ (log.messages, (Bytes{{0x90, 75, 96}}));
    EXPECT_TRUE (keyboard.keyPressed (juce::KeyPress (':', juce::ModifierKeys::shiftModifier, ':')));
    EXPECT_TRUE (keyboard.keyPressed (juce::KeyPress ('Z', juce::ModifierKeys::shiftModifier, 'Z')));
    down.clear ();
    EXPECT_FALSE (keyboard.keyPressed (juce::KeyPress ('-', {}, '-')));
    EXPECT_FALSE (keyboard.keyPressed (juce::KeyPress (0xf6, {}, 0xf6)));
    EXPECT_EQ (log.messages, (Bytes{{0x90, 75, 96}}));
}
