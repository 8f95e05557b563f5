/*
 * Shows a two-row piano keyboard, played by mouse or touch and by the computer's keys, and turns
 * the playing into MIDI messages for the onMidiMessage callback. Pointer events and polls of the
 * computer keys both end in pressKey and liftKey, which share the sets of held and latched keys
 * and remember the note and channel each key started with, so that its note-off matches. Pointer
 * drags add pitch bend and slide, and the wheels send on channel 1. Layout fixes keyboardArea,
 * from which painting and hit testing derive the same key rectangles. Octaves and velocities can
 * be tied to plugin parameters through attachParameters.
 */
#include "ui/performance/VirtualKeyboard.h"

#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/RoundedTextBoxLookAndFeel.h"
#include "ui/widgets/ThemePalette.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelvo
{
// Each entry holds a key character, a semitone and 1 for a black key. A row has 17 entries in
// rising semitone order and begins on a C: pitchPositionAt relies on the 17, keyPosition on the C
// it measures from. This row's semitones start at 12, which noteForKey takes off again.
const KeyRow upperKeyRow { { { 'q', 12, 0 }, { '2', 13, 1 }, { 'w', 14, 0 }, { '3', 15, 1 }, { 'e', 16, 0 },
                             { 'r', 17, 0 }, { '5', 18, 1 }, { 't', 19, 0 }, { '6', 20, 1 }, { 'y', 21, 0 },
                             { '7', 22, 1 }, { 'u', 23, 0 }, { 'i', 24, 0 }, { '9', 25, 1 }, { 'o', 26, 0 },
                             { '0', 27, 1 }, { 'p', 28, 0 } } };
// 0xf6 is the Latin-1 code of ö. The last five keys reach into the next octave, so with the upper
// octave set one above the lower one, ',' to '-' give the same notes as 'q' to 'e'.
const KeyRow lowerKeyRow { { { 'z', 0, 0 }, { 's', 1, 1 }, { 'x', 2, 0 }, { 'd', 3, 1 }, { 'c', 4, 0 },
                             { 'v', 5, 0 }, { 'g', 6, 1 }, { 'b', 7, 0 }, { 'h', 8, 1 }, { 'n', 9, 0 },
                             { 'j', 10, 1 }, { 'm', 11, 0 }, { ',', 12, 0 }, { 'l', 13, 1 }, { '.', 14, 0 },
                             { 0xf6, 15, 1 }, { '-', 16, 0 } } };
// Keys that sit where the piano has no black key, such as '4' between '3' and '5', or to the left
// of a row's first black key. They play nothing, but the key handlers still report them as used.
const std::array<juce::juce_wchar, 6> gapKeys { { '1', '4', '8', 'a', 'f', 'k' } };

namespace
{
constexpr juce::uint32 disabledGrey = 0xff6a6e76;

// Case mapping of the key characters (ASCII and Latin-1 letters) that does
// not depend on the process's locale.
juce::juce_wchar latinLower (juce::juce_wchar c)
{
    // Upper and lower case lie 0x20 apart in both ranges. 0xd7 is the multiplication sign in the
    // middle of the Latin-1 capitals and has no lower case, so it passes through unchanged.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xc0 && c <= 0xde && c != 0xd7))
        return c + 0x20;
    return c;
}

// The reverse of latinLower. 0xf7 is the division sign, and ß (0xdf) and ÿ (0xff) fall outside the
// range because their capitals are not 0x20 below them; all three come back as they are.
juce::juce_wchar latinUpper (juce::juce_wchar c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xe0 && c <= 0xfe && c != 0xf7))
        return c - 0x20;
    return c;
}

// In the default rounding mode nearbyint sends a tie to the even neighbour, so 63.5 becomes 64 and
// 62.5 becomes 62.
int roundEven (double v) { return static_cast<int> (std::nearbyint (v)); }

bool inTable (const KeyRow& table, juce::juce_wchar c)
{
    return std::any_of (table.begin (), table.end (), [c] (const KeyRowEntry& e) { return e.key == c; });
}

bool isUpperKey (juce::juce_wchar c) { return inTable (upperKeyRow, c); }

// A character found in neither row also yields the lower table, so callers pass only keys that
// came from one of the rows.
const KeyRow& tableOf (juce::juce_wchar c) { return isUpperKey (c) ? upperKeyRow : lowerKeyRow; }

// Channels are counted from 1 here and from 0 in the status byte: 0x90 on channel 3 becomes 0x92.
// An out-of-range channel is clamped so that it cannot spill into the status half of the byte. The
// data bytes are masked, not clamped, so 128 would wrap to 0 and callers have to limit their
// values first.
juce::MidiMessage threeBytes (int status, int channel, int a, int b)
{
    const int channelByte = juce::jlimit (0, 15, channel - 1);
    return juce::MidiMessage (status + channelByte, a & 0x7f, b & 0x7f, 0.0);
}

// MIDI sends the 14-bit bend with its low seven bits first. The centre, 8192, goes out as 0 and
// 64, and the maximum, 16383, as 127 and 127.
juce::MidiMessage pitchBendMessage (int channel, int value)
{
    return threeBytes (0xe0, channel, value & 0x7f, (value >> 7) & 0x7f);
}

// Maps -1..1 onto the 14-bit range around the centre: 0 gives exactly 8192, 1 gives 16383 and -1
// gives 1. The limit matters only for input outside -1..1.
int bendValue (double bend) { return juce::jlimit (0, 16383, roundEven (bend * 8191.0 + 8192.0)); }

int whiteCount (const KeyRow& table)
{
    return static_cast<int> (std::count_if (table.begin (), table.end (), [] (const KeyRowEntry& e) { return e.black == 0; }));
}

// Position of an entry in white-key widths: a white key's index, or the
// boundary between the two white keys a black key sits on.
float keyPosition (const KeyRow& table, int entry)
{
    // Measured from the row's first key, so both rows share the tables below. In the upper row 'i'
    // is semitone 24, offset 12, hence octave 1 and class 0: position 7, the eighth white key. '9'
    // is offset 13 and lands on boundary 8, between 'i' at 7 and 'o' at 8. The -1 entries are
    // never read while the black flags agree with the semitones.
    const int offset = static_cast<int> (table[(size_t) entry].semitone - table[0].semitone);
    const int octave = offset / 12, noteClass = offset % 12;
    static constexpr int whiteIndex[12] = { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };
    static constexpr int blackBoundary[12] = { -1, 1, -1, 2, -1, -1, 4, -1, 5, -1, 6, -1 };
    return static_cast<float> (7 * octave + (table[(size_t) entry].black != 0 ? blackBoundary[noteClass] : whiteIndex[noteClass]));
}

float keyCentre (const KeyRow& table, int entry, juce::Rectangle<int> row)
{
    // A white key's centre is half a key past its left edge, while a black key's position is
    // already its centre. In a row 1000 px wide with 10 white keys, 'z' is centred at 50, 's' at
    // 100 and 'x' at 150, so the centres rise with the semitones.
    const float ww = static_cast<float> (row.getWidth ()) / static_cast<float> (whiteCount (table));
    const float p = keyPosition (table, entry);
    return static_cast<float> (row.getX ()) + (table[(size_t) entry].black != 0 ? p * ww : (p + 0.5f) * ww);
}

bool inside (juce::Rectangle<float> r, juce::Point<float> p)
{
    // The right and bottom edges are excluded, so a point on the border of two touching rectangles
    // belongs to one of them, and an empty rectangle contains nothing.
    return p.x >= r.getX () && p.y >= r.getY () && p.x < r.getRight () && p.y < r.getBottom ();
}

bool inside (juce::Rectangle<int> r, juce::Point<float> p) { return inside (r.toFloat (), p); }

// Hands out a width from left to right. When less is left than asked for, the caller gets the
// remainder and later callers get 0, so a narrow panel shrinks its last items instead of giving
// them negative widths.
struct Take
{
    int remaining;
    int take (int n)
    {
        const int amount = std::min (remaining, n);
        remaining -= amount;
        return amount;
    }
};
} // namespace

//==============================================================================
VirtualKeyboard::VirtualKeyboard (juce::Colour accentColour)
    : accent (accentColour),
      powerButton (accentColour),
      upperOctavePlus ("+", accentColour),
      upperOctaveMinus ("-", accentColour),
      lowerOctavePlus ("+", accentColour),
      lowerOctaveMinus ("-", accentColour),
      upperVelocityPlus ("+", accentColour),
      upperVelocityMinus ("-", accentColour),
      lowerVelocityPlus ("+", accentColour),
      lowerVelocityMinus ("-", accentColour),
      holdButton ("HOLD", accentColour),
      fullscreenButton (accentColour),
      physicalKeys (makePhysicalKeyState ())
{
    // The button callbacks go through the setters, which clamp, so the +1 and +4 steps here need
    // no range check of their own.
    powerButton.lit = false;
    powerButton.onClick = [this] { togglePower (); };
    powerButton.setTooltip ("Keyboard on / off");
    upperOctavePlus.onClick = [this] { setUpperOctave (upperOctave + 1); };
    upperOctaveMinus.onClick = [this] { setUpperOctave (upperOctave - 1); };
    lowerOctavePlus.onClick = [this] { setLowerOctave (lowerOctave + 1); };
    lowerOctaveMinus.onClick = [this] { setLowerOctave (lowerOctave - 1); };
    upperVelocityPlus.onClick = [this] { setUpperVelocity (upperVelocity + 4); };
    upperVelocityMinus.onClick = [this] { setUpperVelocity (upperVelocity - 4); };
    lowerVelocityPlus.onClick = [this] { setLowerVelocity (lowerVelocity + 4); };
    lowerVelocityMinus.onClick = [this] { setLowerVelocity (lowerVelocity - 4); };
    // The stacks give these buttons only a few pixels of height; a sign at
    // half that height would read as a dot, so it keeps the labels' size.
    for (auto* sign : { &upperOctavePlus, &upperOctaveMinus, &lowerOctavePlus, &lowerOctaveMinus, &upperVelocityPlus,
                        &upperVelocityMinus, &lowerVelocityPlus, &lowerVelocityMinus })
        sign->fontHeight = signFontHeight;

    const auto defaultFont = [] (float height, bool bold)
    { return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain); };
    for (auto* label : { &upperOctaveLabel, &lowerOctaveLabel, &upperVelocityLabel, &lowerVelocityLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setFont (defaultFont (13.0f, true));
    }
    for (auto* label : { &upperLastNoteLabel, &lowerLastNoteLabel })
    {
        label->setText (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")), juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centred);
        label->setFont (defaultFont (12.0f, true));
        label->setTooltip ("Last MIDI note played on this virtual-keyboard row");
        label->setInterceptsMouseClicks (false, false);
    }

    // The range and start value are set before the onValueChange handlers exist, and without
    // notification, so building the keyboard sends no MIDI.
    setupWheel (pitchBendWheel, -1.0, 1.0, 0.0);
    setupWheel (modulationWheel, 0.0, 1.0, 0.0);
    setupWheel (expressionWheel, 0.0, 1.0, 0.0);
    pitchBendWheel.setLookAndFeel (&wheelLookAndFeel);
    pitchBendWheel.onValueChange = [this] { send (pitchBendMessage (1, bendValue (pitchBendWheel.getValue ()))); };
    // The bend wheel springs back when let go. The notification is what sends the centre bend,
    // through onValueChange; without it the pitch would stay bent although the wheel shows 0.
    pitchBendWheel.onDragEnd = [this] { pitchBendWheel.setValue (0.0, juce::sendNotificationAsync); };
    // Controller 1 is the modulation wheel and controller 11 below is expression. Both scale 0..1
    // to 0..127.
    modulationWheel.onValueChange = [this]
    { send (threeBytes (0xb0, 1, 1, juce::jlimit (0, 127, roundEven (modulationWheel.getValue () * 127.0)))); };
    expressionWheel.onValueChange = [this]
    { send (threeBytes (0xb0, 1, 11, juce::jlimit (0, 127, roundEven (expressionWheel.getValue () * 127.0)))); };

    const std::pair<juce::Label*, const char*> captions[] = { { &bendCaption, "BEND" },
                                                              { &wheelCaption, "WHL" },
                                                              { &expressionCaption, "EXP" } };
    for (auto& [label, text] : captions)
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centred);
        label->setFont (defaultFont (11.0f, true));
    }

    title.setText ("VIRTUAL KEY", juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centredLeft);
    title.setMinimumHorizontalScale (0.56f);
    title.setFont (defaultFont (13.0f, true));

    informationLabel.setText ("Mouse and computer-keyboard playing is for testing this synth; no MIDI notes are sent "
                              "to other apps.\nIn the standalone app, the piano button opens the expression keyboard, "
                              "showing each played note's position, bend, slide and pressure.",
                              juce::dontSendNotification);
    informationLabel.setFont (defaultFont (11.5f, false));
    informationLabel.setColour (juce::Label::textColourId, themePalette ()[8]);
    informationLabel.setJustificationType (juce::Justification::centredLeft);
    informationLabel.setInterceptsMouseClicks (false, false);

    holdButton.setTooltip ("Hold - latches whatever's currently down so it keeps sounding (and feeding the "
                           "arpeggiator) after you let go; playing a fresh chord releases the previous one.");
    holdButton.onClick = [this] { toggleHold (); };
    fullscreenButton.onClick = [this] { toggleFullscreen (); };
    fullscreenButton.setTooltip ("Full-screen keyboard");
    for (auto* plus : {&upperOctavePlus, &lowerOctavePlus})
        plus->setTooltip ("Octave up");
    for (auto* minus : {&upperOctaveMinus, &lowerOctaveMinus})
        minus->setTooltip ("Octave down");
    for (auto* plus : {&upperVelocityPlus, &lowerVelocityPlus})
        plus->setTooltip ("Velocity up");
    for (auto* minus : {&upperVelocityMinus, &lowerVelocityMinus})
        minus->setTooltip ("Velocity down");

    // Focus brings key events to this component, while the timer polls about 60 times a second and
    // so also catches presses and releases for which no event arrives.
    setWantsKeyboardFocus (true);
    startTimer (16);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &powerButton, &upperOctavePlus, &upperOctaveMinus, &lowerOctavePlus, &lowerOctaveMinus,
             &upperOctaveLabel, &lowerOctaveLabel, &upperLastNoteLabel, &lowerLastNoteLabel, &upperVelocityPlus,
             &upperVelocityMinus, &lowerVelocityPlus, &lowerVelocityMinus, &upperVelocityLabel, &lowerVelocityLabel,
             &pitchBendWheel, &modulationWheel, &expressionWheel, &bendCaption, &wheelCaption, &expressionCaption,
             &title, &informationLabel, &holdButton, &fullscreenButton })
        addAndMakeVisible (c);

    // The labels and colours are derived from the octave, velocity and power fields, so they are
    // filled in once here and refreshed by whatever changes those fields.
    refreshOctaveLabels ();
    refreshVelocityLabels ();
    updatePowerAppearance ();
}

VirtualKeyboard::~VirtualKeyboard ()
{
    // The timer stops first so that no poll can run during teardown. The slider must drop its
    // pointer to wheelLookAndFeel before that object goes, and the top-level component, which may
    // outlive the keyboard, must forget this listener.
    stopTimer ();
    pitchBendWheel.setLookAndFeel (nullptr);
    if (keyListenerTarget != nullptr)
        keyListenerTarget->removeKeyListener (this);
    keyListenerTarget = nullptr;
}

// Takes ownership of the state; null is allowed and leaves the computer keys silent while the
// mouse still plays. What the old state saw as down says nothing about the new one, so it is
// forgotten. The repaint is needed because the key labels come from the state.
void VirtualKeyboard::setPhysicalKeyState (std::unique_ptr<PhysicalKeyState> state)
{
    physicalKeys = std::move (state);
    computerKeysDown.clear ();
    repaint ();
}

//==============================================================================
void VirtualKeyboard::send (const juce::MidiMessage& m)
{
    if (onMidiMessage)
        onMidiMessage (m);
}

// Falls back to controller 74 when no callback is set. The callback is asked for each message, so
// a changed setting takes effect on the next slide.
int VirtualKeyboard::slideControllerNumber () const
{
    return slideController ? juce::jlimit (0, 127, slideController ()) : 74;
}

// Octave n starts at note (n + 1) * 12, so 'z' with the lower octave at 4 is 0 + 60 = 60. In the
// upper row 'q' with octave 5 is 12 - 12 + 72 = 72. With octaves limited to 0..8 the results stay
// within 12..124. A character from neither row gives -1.
int VirtualKeyboard::noteForKey (juce::juce_wchar key) const
{
    for (const auto& e : lowerKeyRow)
        if (e.key == key)
            return static_cast<int> (e.semitone) + (lowerOctave + 1) * 12;
    for (const auto& e : upperKeyRow)
        if (e.key == key)
            return static_cast<int> (e.semitone) - 12 + (upperOctave + 1) * 12;
    return -1;
}

// The channel the key's note was started on, or 1 when the key has no note. It has to be read
// before stopKeyNote erases the entry.
int VirtualKeyboard::channelForKey (juce::juce_wchar key) const
{
    const auto it = keyChannels.find (key);
    return it != keyChannels.end () ? it->second : 1;
}

// Starts a key's note and records what its note-off will need. A key already held is ignored, so
// mouse and computer keyboard cannot start the same key twice.
void VirtualKeyboard::pressKey (juce::juce_wchar key, int channel)
{
    if (heldKeys.count (key) != 0)
        return;
    const int note = noteForKey (key);
    if (note < 0)
        return;
    const bool upper = isUpperKey (key);
    (upper ? upperLastNoteLabel : lowerLastNoteLabel).setText (juce::String (note), juce::dontSendNotification);
    // With hold on, the first key pressed after all others were let go begins a new chord and ends
    // the latched one. Keys added while another is still down join the chord. This has to run
    // before the key enters heldKeys, or the set would never be empty here.
    if (holdEnabled && heldKeys.empty () && !latchedKeys.empty ())
        releaseLatchedKeys ();
    // A key still latched is stopped before it sounds again, so its old note
    // (perhaps on another channel or octave) gets its note-off.
    if (keyNotes.count (key) != 0)
        stopKeyNote (key);
    // The note is stored and not worked out again on release, because the octave may change in
    // between: 'z' pressed at octave 4 starts 60, and after a step to octave 5 the release must
    // still stop 60, not 72.
    heldKeys.insert (key);
    keyNotes[key] = note;
    keyChannels[key] = juce::jlimit (1, 16, channel);
    if (onMidiMessage)
        onMidiMessage (threeBytes (0x90, keyChannels[key], note, std::min (127, upper ? upperVelocity : lowerVelocity)));
    repaint ();
}

// Lets a key go: its bend is undone, then its note is either latched or stopped. Keys that are not
// held are ignored, so a pointer release after focusLost has lifted the key does no harm.
void VirtualKeyboard::liftKey (juce::juce_wchar key)
{
    if (heldKeys.count (key) == 0)
        return;
    heldKeys.erase (key);
    computerHeldKeys.erase (key);
    // The bend is centred on the note's own channel while keyChannels still knows it, and in the
    // hold case too, so a latched note does not stay bent.
    const bool wasBent = bentKeys.erase (key) != 0;
    if (wasBent && onMidiMessage)
        onMidiMessage (pitchBendMessage (channelForKey (key), 8192));
    if (holdEnabled)
    {
        // The key keeps its entries in keyNotes and keyChannels while latched; stopKeyNote needs
        // them when the latch ends.
        latchedKeys.insert (key);
        repaint ();
    }
    else
    {
        stopKeyNote (key);
    }
}

// Sends the note-off for the stored note and channel and drops the key's record, latch included. A
// second call for the same key finds no record and sends nothing. heldKeys is left alone, so
// callers take the key out of there themselves.
void VirtualKeyboard::stopKeyNote (juce::juce_wchar key)
{
    const auto it = keyNotes.find (key);
    if (it == keyNotes.end ())
        return;
    if (onMidiMessage)
        onMidiMessage (threeBytes (0x80, channelForKey (key), it->second, 0));
    keyNotes.erase (it);
    keyChannels.erase (key);
    latchedKeys.erase (key);
    repaint ();
}

void VirtualKeyboard::releaseLatchedKeys ()
{
    // Works on a copy because stopKeyNote erases from latchedKeys, which would invalidate the
    // iterator of a loop over the set itself.
    const auto keys = latchedKeys;
    for (auto key : keys)
        stopKeyNote (key);
}

// Goes through liftKey, so with hold on the keys end up latched and keep sounding; releaseAllNotes
// is the one that silences everything. The copy is needed because liftKey erases from heldKeys.
void VirtualKeyboard::liftAllKeys ()
{
    const auto keys = heldKeys;
    for (auto key : keys)
        liftKey (key);
}

// Returns the keyboard to silence whatever hold says. The expression of each touch is reset first,
// while pointerNotes still knows its channel.
void VirtualKeyboard::releaseAllNotes ()
{
    if (onMidiMessage)
        for (const auto& [index, pointer] : pointerNotes)
        {
            onMidiMessage (pitchBendMessage (pointer.channel, 8192));
            if (pointer.row.getWidth () >= 1 && pointer.row.getHeight () >= 1)
                onMidiMessage (threeBytes (0xb0, pointer.channel, slideControllerNumber (), 0));
        }
    // Stops the notes directly instead of calling liftKey, which would latch them when hold is on.
    const auto keys = heldKeys;
    for (auto key : keys)
    {
        heldKeys.erase (key);
        bentKeys.erase (key);
        stopKeyNote (key);
    }
    releaseLatchedKeys ();
    computerHeldKeys.clear ();
    // The wheel reports only a change of value, so a wheel already at 0 would send nothing. The
    // explicit message centres channel 1 in that case too.
    send (pitchBendMessage (1, 8192));
    // Once the pointers are forgotten, further drags and releases of buttons or fingers still down
    // find no entry and are ignored.
    pointerNotes.clear ();
    pitchBendWheel.setValue (0.0, juce::sendNotificationAsync);
}

//==============================================================================
juce::Rectangle<int> VirtualKeyboard::upperRowBounds () const
{
    // Each row gets half the height less 4 px, which leaves 8 px between them: a height of 200
    // gives rows of 96 at offsets 0 and 104. resized repeats this arithmetic for the controls
    // beside the rows, so the two have to change together.
    const int h = keyboardArea.getHeight (), half = h / 2;
    return { keyboardArea.getX (), keyboardArea.getY (), keyboardArea.getWidth (), std::min (h, half - 4) };
}

juce::Rectangle<int> VirtualKeyboard::lowerRowBounds () const
{
    const int h = keyboardArea.getHeight (), half = h / 2;
    const int uh = std::min (h, half - 4);
    const int gap = std::min (h - uh, 8);
    // For an odd height the spare pixel stays below the row: 201 gives 96 + 8 + 96, so both rows
    // remain equally tall.
    return { keyboardArea.getX (), keyboardArea.getY () + uh + gap, keyboardArea.getWidth (),
             std::min (h - uh - gap, half - 4) };
}

// The one source of key geometry, used for painting as well as hit testing, so a key reacts
// exactly where it is drawn. The sizes are kept from going below 0 for very small rows.
juce::Rectangle<float> VirtualKeyboard::keyRectangle (const KeyRow& table, int entry, juce::Rectangle<int> row)
{
    const int whites = whiteCount (table);
    if (whites == 0)
        return {};
    const auto r = row.toFloat ();
    const float ww = r.getWidth () / static_cast<float> (whites);
    const float p = keyPosition (table, entry);
    // White keys leave a gap between neighbours: with 50 px per white key the rectangle starts 1
    // px in and is 45 px wide.
    if (table[(size_t) entry].black == 0)
        return { r.getX () + p * ww + 1.0f, r.getY () + 1.0f, std::max (ww - 5.0f, 0.0f),
                 std::max (r.getHeight () - 2.0f, 0.0f) };
    // Black keys are centred on the boundary between two white ones. At 50 px per white key bw is
    // 29, so the first black key spans 36.5 to 63.5 around the boundary at 50.
    const float bw = 0.58f * ww, bh = 0.62f * r.getHeight ();
    return { r.getX () + p * ww - bw / 2.0f + 1.0f, r.getY () + 1.0f, std::max (bw - 2.0f, 0.0f),
             std::max (bh - 2.0f, 0.0f) };
}

juce::juce_wchar VirtualKeyboard::keyAtPosition (const KeyRow& table, juce::Rectangle<int> row, juce::Point<float> point)
{
    if (whiteCount (table) == 0)
        return 0;
    // The first pass tests the black keys, which lie on top of the white ones; in table order a
    // white key could win a click on the black key covering it. A point in the gap between keys
    // matches nothing and gives 0.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < (int) table.size (); ++i)
            if ((table[(size_t) i].black != 0) == (pass == 0) && inside (keyRectangle (table, i, row), point))
                return table[(size_t) i].key;
    return 0;
}

// Turns a horizontal position into a fractional semitone by interpolating between the centres of
// neighbouring keys. In the 1000 px lower row 'c' (4) is centred at 250 and 'v' (5) at 350, so 300
// gives 4.5.
float VirtualKeyboard::pitchPositionAt (juce::juce_wchar key, juce::Rectangle<int> row, float px)
{
    const auto& table = tableOf (key);
    // Looks for the first key whose centre is at or past the point; k - 1 and k then enclose it.
    // Starting at 1 and stopping at 16 keeps both indices in the table. Points outside the outer
    // centres extend the nearest segment: x = 0 gives -1 in the same row.
    int k = 1;
    while (k < 17 && keyCentre (table, k, row) < px)
        ++k;
    if (k == 17)
        k = 16;
    const float cA = keyCentre (table, k - 1, row), cB = keyCentre (table, k, row);
    const float sA = static_cast<float> (table[(size_t) k - 1].semitone), sB = static_cast<float> (table[(size_t) k].semitone);
    // The distance is kept at 1 px or more so that an extremely narrow row cannot cause a division
    // by zero.
    return sA + (px - cA) / std::max (cB - cA, 1.0f) * (sB - sA);
}

//==============================================================================
void VirtualKeyboard::pointerDown (int index, juce::Point<float> position)
{
    if (!powerOn)
    {
        // Silence alone does not tell a player why: say how to switch it on.
        if (inside (upperRowBounds (), position) || inside (lowerRowBounds (), position))
            showPowerHint ();
        return;
    }
    // Accepts touch indices 0 to 9, one note per index, so a repeated press of the same index
    // cannot overwrite an entry whose note still sounds.
    if (index < 0 || index > 9 || pointerNotes.count (index) != 0 || pointerNotes.size () >= 10 ||
        keyboardArea.getWidth () < 1 || keyboardArea.getHeight () < 1)
        return;
    const auto upper = upperRowBounds (), lower = lowerRowBounds ();
    juce::Rectangle<int> row;
    const KeyRow* table = nullptr;
    if (inside (upper, position))
        row = upper, table = &upperKeyRow;
    else if (inside (lower, position))
        row = lower, table = &lowerKeyRow;
    else
        return;
    const auto key = keyAtPosition (*table, row, position);
    // A key already held by another finger or by the computer keyboard is left to its owner. A key
    // that is only latched is not in heldKeys and can be struck again.
    if (key == 0 || heldKeys.count (key) != 0)
        return;

    // The press point and its pitch are the zero from which later drags are measured, so pressing
    // off a key's centre does not detune the note. The row is copied too, so a drag keeps its
    // geometry if the layout changes meanwhile.
    PointerNote pointer;
    pointer.key = key;
    pointer.pressX = position.x;
    pointer.pressY = position.y;
    pointer.row = row;
    pointer.pressPitch = pitchPositionAt (key, row, position.x);
    pointer.channel = midiChannelForTouch ? midiChannelForTouch (index) : 1;
    pointer.bendRange = pitchBendRange ? pitchBendRange () : 2;
    pointerNotes[index] = pointer;

    // The slide controller is set to 0 before the note-on, so the note does not begin with a value
    // left over from an earlier touch on that channel.
    if (onMidiMessage && row.getWidth () >= 1 && row.getHeight () >= 1)
        onMidiMessage (threeBytes (0xb0, pointer.channel, slideControllerNumber (), 0));
    pressKey (key, pointer.channel);
}

void VirtualKeyboard::pointerDrag (int index, juce::Point<float> position)
{
    const auto it = pointerNotes.find (index);
    if (it == pointerNotes.end () || !powerOn)
        return;
    const auto& pointer = it->second;
    if (pointer.row.getWidth () < 1 || pointer.row.getHeight () < 1)
        return;
    // The bend is the semitone distance from the press, divided by the bend range and limited to
    // the full bend. From 4.5 to 5.5 with a range of 2 gives 0.5, sent as 12288. A range of 0 or
    // less counts as 1.
    const double bend = juce::jlimit (-1.0, 1.0, static_cast<double> (pitchPositionAt (pointer.key, pointer.row, position.x)
                                                                       - pointer.pressPitch)
                                                     / std::max (pointer.bendRange, 1));
    if (onMidiMessage)
        onMidiMessage (pitchBendMessage (pointer.channel, bendValue (bend)));
    // Marks the key so that liftKey centres the bend on release.
    bentKeys.insert (pointer.key);
    sendSlide (pointer, position);
}

void VirtualKeyboard::pointerUp (int index)
{
    const auto it = pointerNotes.find (index);
    if (it == pointerNotes.end ())
        return;
    // A slide measured from the press point to itself is 0, so this resets the controller before
    // the key is lifted. That matters with hold on, where the note goes on sounding.
    const auto pointer = it->second;
    sendSlide (pointer, { pointer.pressX, pointer.pressY });
    liftKey (pointer.key);
    pointerNotes.erase (index);
}

// Turns vertical travel from the press point into 0..127, counting up and down alike, with the
// full value at the row's edge on that side. In a row from 100 to 200 pressed at 150, both 125 and
// 175 are half way and give 64.
void VirtualKeyboard::sendSlide (const PointerNote& pointer, juce::Point<float> position)
{
    if (!onMidiMessage || pointer.row.getWidth () <= 0 || pointer.row.getHeight () <= 0)
        return;
    const float travel = pointer.pressY - position.y;
    const float top = static_cast<float> (pointer.row.getY ()), bottom = static_cast<float> (pointer.row.getBottom ());
    // A press right at an edge leaves almost no travel on that side; the minimum of 1 px avoids
    // dividing by zero. Beyond the edge the amount is limited to 1.
    const float amount = travel >= 0.0f ? travel / std::max (pointer.pressY - top, 1.0f)
                                        : -travel / std::max (bottom - pointer.pressY, 1.0f);
    const int value = juce::jlimit (0, 127, roundEven (juce::jlimit (0.0f, 1.0f, amount) * 127.0));
    onMidiMessage (threeBytes (0xb0, pointer.channel, slideControllerNumber (), value));
}

// The source index tells the fingers of a multi-touch screen apart, so every finger has its own
// entry in pointerNotes.
void VirtualKeyboard::mouseDown (const juce::MouseEvent& e) { pointerDown (e.source.getIndex (), e.position); }
void VirtualKeyboard::mouseDrag (const juce::MouseEvent& e) { pointerDrag (e.source.getIndex (), e.position); }
void VirtualKeyboard::mouseUp (const juce::MouseEvent& e) { pointerUp (e.source.getIndex ()); }

//==============================================================================
void VirtualKeyboard::togglePower ()
{
    // The order matters: the flag changes first because the appearance and the key listener both
    // depend on it, and the callback comes last, when the notes have been stopped and the listener
    // has been moved.
    powerOn = !powerOn;
    if (powerOn)
        powerHint.reset ();
    powerButton.lit = powerOn;
    powerButton.repaint ();
    updatePowerAppearance ();
    if (!powerOn)
        releaseAllNotes ();
    // No poll runs while power is off, so what the last one saw is stale.
    computerKeysDown.clear ();
    updateKeyListenerTarget ();
    if (onPowerChanged)
        onPowerChanged (powerOn);
}

void VirtualKeyboard::toggleHold ()
{
    holdEnabled = !holdEnabled;
    holdButton.selected = holdEnabled;
    holdButton.repaint ();
    // Only the latched keys stop. Keys still held down keep sounding and from now on end when they
    // are let go.
    if (!holdEnabled)
        releaseLatchedKeys ();
}

void VirtualKeyboard::toggleFullscreen ()
{
    // Lays out at once, because the two modes differ even at an unchanged size, for which the
    // framework would not call resized. The callback follows, and whoever receives it may change
    // the size again.
    fullscreen = !fullscreen;
    fullscreenButton.fullscreen = fullscreen;
    resized ();
    repaint ();
    if (onFullscreenChanged)
        onFullscreenChanged (fullscreen);
}

//==============================================================================
namespace
{
// The key table's characters name keys by where they stand on the layout the
// table was drawn on (QWERTY letters, with ö and - at the right end of the two
// lower rows): each row of this table is a row of the main block, left to right.
constexpr std::array<const char32_t*, 4> referenceRows{
    {U"1234567890", U"qwertyuiop", U"asdfghjkl\u00f6", U"zxcvbnm,.-"}};
} // namespace

// Finds the physical place of a key: the row from 0 at the digits to 3 at the bottom, and the
// column counted from 1. 'q' gives row 1, column 1, and '-' gives row 3, column 10. A character
// outside the table gives row -1.
KeyPosition VirtualKeyboard::keyPositionOf (juce::juce_wchar key)
{
    for (int row = 0; row < (int)referenceRows.size (); ++row)
        for (int column = 0; referenceRows[(size_t)row][column] != 0; ++column)
            if (referenceRows[(size_t)row][column] == static_cast<char32_t> (key))
                return {row, column + 1, static_cast<char32_t> (key)};
    return {-1, 0, static_cast<char32_t> (key)};
}

// What the key at this place types on the current layout. Without an answer the plain form falls
// back to the table's own character, while the shifted form gives 0, meaning unknown, so that
// callers do not compare against an invented character.
juce::juce_wchar VirtualKeyboard::typedCharacterOf (juce::juce_wchar key, bool shifted) const
{
    const auto typed = physicalKeys != nullptr ? physicalKeys->typedCharacter (keyPositionOf (key), shifted) : 0;
    if (typed != 0)
        return static_cast<juce::juce_wchar> (typed);
    return shifted ? 0 : key;
}

juce::String VirtualKeyboard::keyLabel (juce::juce_wchar key) const
{
    const auto c = typedCharacterOf (key, false);
    // Latin-1 letters go through latinUpper and so do not depend on the locale; ö becomes Ö.
    // Characters from 0x100 upwards, as on a Cyrillic layout, use the framework's mapping.
    return juce::String::charToString (c < 0x100 ? latinUpper (c) : juce::CharacterFunctions::toUpperCase (c));
}

bool VirtualKeyboard::isComputerKeyDown (juce::juce_wchar c) const
{
    return physicalKeys != nullptr && physicalKeys->isKeyDown (keyPositionOf (c));
}

// Whether the keyboard focus is in the window that shows the keyboard (the
// main window, or in a host the top-level window around the editor): the
// key state's own answer, or the framework's where the key state cannot tell.
bool VirtualKeyboard::windowHasKeyboardFocus ()
{
    // The answer false for a missing key state is also what lets pollComputerKeys use physicalKeys
    // without a check of its own further down.
    if (physicalKeys == nullptr)
        return false;
    auto* peer = getPeer ();
    switch (physicalKeys->focusOfWindow (peer != nullptr ? peer->getNativeHandle () : nullptr))
    {
    case PhysicalKeyState::Focus::inside:
        return true;
    case PhysicalKeyState::Focus::elsewhere:
        return false;
    case PhysicalKeyState::Focus::unknown:
        break;
    }
    return peer != nullptr && peer->isFocused ();
}

// The single edge detector of the computer keys: a key starts its note only
// when a poll finds it down that the poll before found up, and stops it when
// a poll finds it up. Key events, focus changes and the timer all arrive here,
// so however they interleave, one press of a key is one note.
//
// The keys are read only while the window has the keyboard focus: what the
// player types into another program is not the instrument's. The focus
// leaving lets go of the notes of the computer keys held (the mouse's stay);
// keys still down when it comes back were pressed for someone else and play
// only once pressed again.
void VirtualKeyboard::pollComputerKeys ()
{
    if (!windowHasKeyboardFocus ())
    {
        // The exchange makes this a one-time step on the poll that first notices the loss. The set
        // is copied because liftKey erases from computerHeldKeys.
        if (std::exchange (windowHadFocus, false))
        {
            const auto keys = computerHeldKeys;
            for (auto c : keys)
                liftKey (c);
        }
        // What was down before the focus left no longer counts; the first poll after its return
        // takes a new baseline.
        computerKeysDown.clear ();
        return;
    }
    const bool focusCameBack = !std::exchange (windowHadFocus, true);
    physicalKeys->refresh ();
    std::set<juce::juce_wchar> down;
    for (const auto* table : { &lowerKeyRow, &upperKeyRow })
        for (const auto& e : *table)
            if (isComputerKeyDown (e.key))
                down.insert (e.key);
    if (focusCameBack)
    {
        // The keys found down are recorded as already seen, so the next poll finds no new press
        // for them and they stay silent until released and struck again.
        computerKeysDown = down;
        return;
    }
    const auto wasDown = std::exchange (computerKeysDown, down);
    for (auto c : down)
    {
        // A key that the mouse holds is skipped too, yet it is already recorded in
        // computerKeysDown. Letting the mouse go therefore does not start it while the computer
        // key stays down.
        if (wasDown.count (c) != 0 || computerHeldKeys.count (c) != 0 || heldKeys.count (c) != 0)
            continue;
        pressKey (c, 1);
        computerHeldKeys.insert (c);
    }
    // The released keys are collected first because liftKey erases from computerHeldKeys, the very
    // set being walked.
    std::vector<juce::juce_wchar> released;
    for (auto c : computerHeldKeys)
        if (down.count (c) == 0)
            released.push_back (c);
    for (auto c : released)
        if (heldKeys.count (c) != 0)
            liftKey (c);
}

// Expects a lower-case character and asks whether a piano key or a gap key types it on the current
// layout, with or without shift. On a French layout, where digits need shift, the digit row is
// matched either way.
bool VirtualKeyboard::isNoteOrGapCharacter (juce::juce_wchar c) const
{
    const auto typesIt = [this, c] (juce::juce_wchar key)
    {
        const auto plain = typedCharacterOf (key, false), shifted = typedCharacterOf (key, true);
        return c == toLowerKeyCharacter (plain) || (shifted != 0 && c == toLowerKeyCharacter (shifted));
    };
    for (const auto* table : {&lowerKeyRow, &upperKeyRow})
        for (const auto& e : *table)
            if (typesIt (e.key))
                return true;
    return std::any_of (gapKeys.begin (), gapKeys.end (), typesIt);
}

juce::juce_wchar VirtualKeyboard::toLowerKeyCharacter (juce::juce_wchar c)
{
    return c < 0x100 ? latinLower (c) : juce::CharacterFunctions::toLowerCase (c);
}

// Claims the key event when its character belongs to the keyboard. It does not start a note from
// the event itself but has the poll look at the real key state, so auto-repeat cannot strike a
// note again. False lets the event travel on to other components.
bool VirtualKeyboard::keyPressed (const juce::KeyPress& key)
{
    if (!powerOn)
        return false;
    const auto c = toLowerKeyCharacter (static_cast<juce::juce_wchar> (key.getTextCharacter ()));
    if (c == 0 || !isNoteOrGapCharacter (c))
        return false;
    pollComputerKeys ();
    return true;
}

// Polls on each press or release and then claims the event if any note or gap key is down. With
// none of them down it returns false and leaves the event to others.
bool VirtualKeyboard::keyStateChanged (bool)
{
    if (!powerOn)
        return false;
    pollComputerKeys ();
    for (const auto& e : lowerKeyRow)
        if (isComputerKeyDown (e.key))
            return true;
    for (const auto& e : upperKeyRow)
        if (isComputerKeyDown (e.key))
            return true;
    for (auto c : gapKeys)
        if (isComputerKeyDown (c))
            return true;
    return false;
}

// The KeyListener versions receive events from the top-level component and share the handling
// above. An event seen by both routes is harmless, since the second poll finds nothing new.
bool VirtualKeyboard::keyPressed (const juce::KeyPress& key, juce::Component*) { return keyPressed (key); }
bool VirtualKeyboard::keyStateChanged (bool isKeyDown, juce::Component*) { return keyStateChanged (isKeyDown); }

// Unlike the loss of window focus in the poll, this also lifts keys held with the mouse. With hold
// on they become latched instead of silent.
void VirtualKeyboard::focusLost (FocusChangeType) { liftAllKeys (); }

void VirtualKeyboard::timerCallback ()
{
    // A hidden keyboard neither follows the layout nor polls its keys.
    if (!isVisible ())
        return;
    // The key labels follow a change of the desktop's layout.
    if (physicalKeys != nullptr && physicalKeys->refreshLayout ())
        repaint ();
    if (powerOn)
        pollComputerKeys ();
}

// Showing, hiding or moving the keyboard to another parent can change which component is topmost,
// so the listener is looked up again.
void VirtualKeyboard::visibilityChanged () { updateKeyListenerTarget (); }
void VirtualKeyboard::parentHierarchyChanged () { updateKeyListenerTarget (); }

// Listens on the topmost component, so keys work while another component of the window has the
// focus. With power off or the keyboard hidden there is no target and the listener is only
// removed.
void VirtualKeyboard::updateKeyListenerTarget ()
{
    juce::Component* wanted = nullptr;
    if (powerOn && isVisible ())
    {
        wanted = this;
        while (wanted->getParentComponent () != nullptr)
            wanted = wanted->getParentComponent ();
    }
    // An unchanged target needs no work. Otherwise the old one is left before the new one is
    // joined, so the keyboard is registered with at most one component.
    if (wanted == keyListenerTarget)
        return;
    if (keyListenerTarget != nullptr)
        keyListenerTarget->removeKeyListener (this);
    keyListenerTarget = wanted;
    if (keyListenerTarget != nullptr)
        keyListenerTarget->addKeyListener (this);
}

//==============================================================================
void VirtualKeyboard::setupWheel (juce::Slider& slider, double minimum, double maximum, double start)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (minimum, maximum, 0.001);
    slider.setValue (start, juce::dontSendNotification);
    slider.setColour (juce::Slider::thumbColourId, accent);
    slider.setColour (juce::Slider::trackColourId, makeColourShades (accent).dark);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff243238));
}

void VirtualKeyboard::attachParameters (juce::AudioProcessorValueTreeState& state)
{
    // Ties a parameter id to the two members it fills and to the code that applies its value. The
    // members are references, so the loop below writes straight into the keyboard's own fields.
    struct Binding
    {
        const char* id;
        juce::RangedAudioParameter*& parameter;
        std::unique_ptr<juce::ParameterAttachment>& attachment;
        std::function<void (float)> setter;
    };
    // The setters change the field and the display but do not write the parameter, otherwise a
    // host change would be sent back to the host. Velocity starts at 1 because a note-on with
    // velocity 0 means note-off.
    Binding bindings[] = {
        { "virtualKeyboardUpperOctave", upperOctaveParameter, upperOctaveAttachment,
          [this] (float v) { upperOctave = juce::jlimit (0, 8, roundEven (v)); refreshOctaveLabels (); repaint (); } },
        { "virtualKeyboardLowerOctave", lowerOctaveParameter, lowerOctaveAttachment,
          [this] (float v) { lowerOctave = juce::jlimit (0, 8, roundEven (v)); refreshOctaveLabels (); repaint (); } },
        { "virtualKeyboardUpperVelocity", upperVelocityParameter, upperVelocityAttachment,
          [this] (float v) { upperVelocity = juce::jlimit (1, 127, roundEven (v)); refreshVelocityLabels (); } },
        { "virtualKeyboardLowerVelocity", lowerVelocityParameter, lowerVelocityAttachment,
          [this] (float v) { lowerVelocity = juce::jlimit (1, 127, roundEven (v)); refreshVelocityLabels (); } },
    };
    for (auto& b : bindings)
    {
        // An id the state does not know leaves the pointer null. The buttons still work then,
        // because writeInGesture skips a null parameter; the value just isn't stored.
        b.parameter = state.getParameter (b.id);
        if (b.parameter == nullptr)
            continue;
        b.attachment = std::make_unique<juce::ParameterAttachment> (*b.parameter, b.setter, nullptr);
        // Applies the parameter's current value at once, so a restored setting shows without
        // waiting for a change.
        b.attachment->sendInitialUpdate ();
    }
}

namespace
{
// Hosts record a change as one automation step when it lies between the begin and end of a
// gesture. The plain value is converted because hosts work with 0..1.
void writeInGesture (juce::RangedAudioParameter* parameter, int value)
{
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture ();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (value)));
    parameter->endChangeGesture ();
}
} // namespace

// Used by the buttons. The field is set first, so the keyboard also works before attachParameters
// has run. Notes already sounding keep their pitch; the repaint moves the C labels on the keys.
void VirtualKeyboard::setUpperOctave (int n)
{
    upperOctave = juce::jlimit (0, 8, n);
    refreshOctaveLabels ();
    repaint ();
    writeInGesture (upperOctaveParameter, upperOctave);
}

void VirtualKeyboard::setLowerOctave (int n)
{
    lowerOctave = juce::jlimit (0, 8, n);
    refreshOctaveLabels ();
    repaint ();
    writeInGesture (lowerOctaveParameter, lowerOctave);
}

// Steps of 4 stop at the limits, so 125 goes to 127 and not 129. The next step down then gives
// 123, and from 3 a step down gives 1.
void VirtualKeyboard::setUpperVelocity (int n)
{
    upperVelocity = juce::jlimit (1, 127, n);
    refreshVelocityLabels ();
    writeInGesture (upperVelocityParameter, upperVelocity);
}

void VirtualKeyboard::setLowerVelocity (int n)
{
    lowerVelocity = juce::jlimit (1, 127, n);
    refreshVelocityLabels ();
    writeInGesture (lowerVelocityParameter, lowerVelocity);
}

void VirtualKeyboard::refreshOctaveLabels ()
{
    upperOctaveLabel.setText (juce::String (upperOctave), juce::dontSendNotification);
    lowerOctaveLabel.setText (juce::String (lowerOctave), juce::dontSendNotification);
}

void VirtualKeyboard::refreshVelocityLabels ()
{
    upperVelocityLabel.setText (juce::String (upperVelocity), juce::dontSendNotification);
    lowerVelocityLabel.setText (juce::String (lowerVelocity), juce::dontSendNotification);
}

// Recolours every control for the power state. Switched off, the controls only look disabled;
// their callbacks stay connected.
void VirtualKeyboard::updatePowerAppearance ()
{
    const juce::Colour c = powerOn ? accent : juce::Colour (disabledGrey);
    const juce::Colour t = powerOn ? themePalette ()[7] : juce::Colour (disabledGrey);
    for (auto* b : { &holdButton, &upperOctavePlus, &upperOctaveMinus, &lowerOctavePlus, &lowerOctaveMinus,
                     &upperVelocityPlus, &upperVelocityMinus, &lowerVelocityPlus, &lowerVelocityMinus })
    {
        b->colour = c;
        b->repaint ();
    }
    for (auto* l : { &upperOctaveLabel, &lowerOctaveLabel, &upperVelocityLabel, &lowerVelocityLabel, &upperLastNoteLabel,
                     &lowerLastNoteLabel, &bendCaption, &wheelCaption, &expressionCaption, &title })
        l->setColour (juce::Label::textColourId, t);
    // The bend wheel paints with its look-and-feel's colour and not the slider's, so it has to be
    // set here as well.
    wheelLookAndFeel.colour = c;
    for (auto* w : { &pitchBendWheel, &modulationWheel, &expressionWheel })
    {
        w->setColour (juce::Slider::thumbColourId, c);
        w->setColour (juce::Slider::trackColourId, powerOn ? makeColourShades (accent).dark : juce::Colour (0xff45484d));
        w->repaint ();
    }
    repaint ();
}

//==============================================================================
void VirtualKeyboard::resized ()
{
    const int w = getWidth (), h = getHeight ();
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &holdButton, &title, &upperOctavePlus, &upperOctaveMinus, &lowerOctavePlus, &lowerOctaveMinus,
             &upperVelocityPlus, &upperVelocityMinus, &lowerVelocityPlus, &lowerVelocityMinus, &upperOctaveLabel,
             &lowerOctaveLabel, &upperVelocityLabel, &lowerVelocityLabel, &upperLastNoteLabel, &lowerLastNoteLabel,
             &informationLabel })
        c->setVisible (!fullscreen);

    if (fullscreen)
    {
        // The left strip takes a tenth of the width but no less than 156 px unless the window
        // itself is narrower: 1200 px gives 156, 2000 px gives 200. The top 44 px stay free for
        // the two buttons, which end at 12 + 32.
        const int side = std::min (std::max (w / 10, 156), w);
        const int top = std::min (std::max (h - 16, 0), 44);
        layoutWheels (8, 8 + top, std::max (side - 16, 0), std::max (h - 16, 0) - top);
        // The keys keep inside the panel's frame, and off the window's
        // bottom-right corner, where a resize grip may sit.
        keyboardArea = {side, fullscreenKeyMargin, std::max (w - side - fullscreenKeyMargin - 4, 0),
                        std::max (h - 2 * fullscreenKeyMargin - 4, 0)};
        // Power stays reachable: a keyboard that is off can be switched on here too.
        powerButton.setBounds (side / 2 - 36, 12, 32, 32);
        fullscreenButton.setBounds (side / 2 + 4, 12, 32, 32);
        // The buttons are raised above the other children so that they remain clickable where a
        // small window makes things overlap.
        powerButton.toFront (false);
        fullscreenButton.toFront (false);
        layoutPowerHint ();
        return;
    }

    // Margins are 18 px at the sides and 14 px at top and bottom. The information text takes up to
    // 44 px at the bottom, then the header up to 32, and the keys get the rest. At a height of 300
    // the text starts at 242 and the keys run from 54 to 234.
    const int W = std::max (w - 36, 0), H = std::max (h - 28, 0);
    const int i = std::min (H, 44);
    informationLabel.setBounds (18, 14 + H - i, W, i);
    const int C = H - i;
    const int hh = std::min (C, 32);
    const int body = C - hh;

    // The fullscreen button is taken first although it sits at the right end, so it keeps its
    // width longest when space runs out. The title comes last and gets what is left: 260 px when W
    // is 400.
    Take r { W };
    int x = 18;
    const int fw = r.take (30);
    fullscreenButton.setBounds (18 + W - fw, 14, fw, hh);
    r.take (6);
    const int pw = r.take (30);
    powerButton.setBounds (18, 14, pw, hh);
    x += pw;
    x += r.take (6);
    const int holdWidth = r.take (60);
    holdButton.setBounds (x, 17, holdWidth, std::max (hh - 6, 0));
    x += holdWidth;
    x += r.take (8);
    title.setBounds (x, 14, r.remaining, hh);

    const int y0 = hh + 22, bh = std::max (body - 16, 0);
    // The wheels and the row controls take their widths first and the keys get the remainder. With
    // W at 400 that is 126 for the wheels, a 10 px gap, 172 for the keys, an 8 px gap and 84 for
    // the controls.
    const int ww = std::min (W, 126);
    layoutWheels (18, y0, ww, bh);
    const int g = std::min (W - ww, 10);
    const int rest = W - ww - g;
    const int cw = std::min (rest, 84);
    const int kw = rest - cw;
    keyboardArea = { 18 + ww + g, y0, kw - std::min (kw, 8), bh };
    const int x0 = 18 + ww + g + kw;

    // The same split as in upperRowBounds and lowerRowBounds, so each group of controls lines up
    // with its row of keys.
    const int uh = std::min (bh, bh / 2 - 4);
    layoutRowControls (x0, y0, cw, uh, upperOctavePlus, upperOctaveLabel, upperOctaveMinus, upperLastNoteLabel,
                       upperVelocityPlus, upperVelocityLabel, upperVelocityMinus);
    const int gap = std::min (bh - uh, 8);
    layoutRowControls (x0, y0 + uh + gap, cw, std::min (bh - uh - gap, bh / 2 - 4), lowerOctavePlus, lowerOctaveLabel,
                       lowerOctaveMinus, lowerLastNoteLabel, lowerVelocityPlus, lowerVelocityLabel, lowerVelocityMinus);
    layoutPowerHint ();
}

void VirtualKeyboard::layoutPowerHint ()
{
    if (powerHint == nullptr)
        return;
    // At most 360 px wide and 8 px clear of the key area on either side. The height is asked for
    // afterwards because the text wraps according to the width.
    const int width = std::max (std::min (360, keyboardArea.getWidth () - 16), 0);
    powerHint->setBounds (keyboardArea.getCentreX () - width / 2, keyboardArea.getY () + 6, width,
                          powerHint->getHeightForWidth (width));
    powerHint->toFront (false);
}

void VirtualKeyboard::showPowerHint ()
{
    // A new press replaces a hint still on show, so no more than one exists at a time.
    powerHint = std::make_unique<ToastNotification> (
        "Keyboard is off", "Switch it on with the power button at the keyboard's top left, then play.", accent);
    powerHint->onDismiss = [this]
    {
        // The toast calls this as its very last step, so it may go now.
        powerHint.reset ();
    };
    addAndMakeVisible (*powerHint);
    layoutPowerHint ();
}

void VirtualKeyboard::layoutWheels (int x, int y, int w, int h)
{
    const int third = w / 3;
    // The last column takes the rounding remainder: a width of 140 splits into 46, 46 and 48.
    const int c1 = std::min (w, third), c2 = std::min (w - c1, third), c3 = w - c1 - c2;
    const int ch = std::min (std::max (h, 0), 16);
    const std::pair<juce::Label*, juce::Slider*> columns[] = { { &bendCaption, &pitchBendWheel },
                                                               { &wheelCaption, &modulationWheel },
                                                               { &expressionCaption, &expressionWheel } };
    const int widths[] = { c1, c2, c3 };
    int ox = x;
    for (int k = 0; k < 3; ++k)
    {
        columns[k].first->setBounds (ox + 2, y, std::max (widths[k] - 4, 0), ch);
        columns[k].second->setBounds (ox + 2, y + ch, std::max (widths[k] - 4, 0), std::max (h, 0) - ch);
        ox += widths[k];
    }
}

// Two columns of up to 42 px: the last note above the octave stack on the left, the velocity stack
// over the full height on the right. The octave stack stops at 66 px, which makes its parts 22 px
// each and its buttons 18 px high.
void VirtualKeyboard::layoutRowControls (int x, int y, int w, int h, juce::Component& octavePlus,
                                         juce::Component& octaveValue, juce::Component& octaveMinus,
                                         juce::Component& lastNote, juce::Component& velocityPlus,
                                         juce::Component& velocityValue, juce::Component& velocityMinus)
{
    const int col = std::min (w, 42);
    const int lh = std::min (std::max (h, 0), 18);
    lastNote.setBounds (x + 4, y, std::max (col - 8, 0), lh);
    layoutControlStack (x + 4, y + lh, std::max (col - 8, 0), std::min (std::max (h, 0) - lh, 66), octavePlus,
                        octaveValue, octaveMinus);
    layoutControlStack (x + col + 4, y, std::max (std::min (w - col, 42) - 8, 0), std::max (h, 0), velocityPlus,
                        velocityValue, velocityMinus);
}

void VirtualKeyboard::layoutControlStack (int x, int y, int w, int h, juce::Component& top, juce::Component& middle,
                                          juce::Component& bottom)
{
    // Three equal parts, each inset by 2 px. The rounding remainder stays empty at the bottom: a
    // height of 86 gives parts of 28 with 2 px unused.
    const int third = h / 3;
    const int a = std::min (h, third), b = std::min (h - a, third), c = std::min (h - a - b, third);
    top.setBounds (x + 2, y + 2, std::max (w - 4, 0), std::max (a - 4, 0));
    middle.setBounds (x + 2, y + a + 2, std::max (w - 4, 0), std::max (b - 4, 0));
    bottom.setBounds (x + 2, y + a + b + 2, std::max (w - 4, 0), std::max (c - 4, 0));
}

//==============================================================================
void VirtualKeyboard::paint (juce::Graphics& g)
{
    // In fullscreen the keyboard covers the whole editor or window: the
    // margin round its card hides what lies beneath.
    if (fullscreen)
        g.fillAll (themePalette ().windowBackground);
    drawPanelCard (g, getLocalBounds (), powerOn ? accent : juce::Colour (disabledGrey));
    // The key area is empty until the first layout and in very small panels, where there is
    // nothing to draw.
    if (keyboardArea.getWidth () > 0 && keyboardArea.getHeight () > 0)
    {
        paintKeyRow (g, upperKeyRow, upperRowBounds ());
        paintKeyRow (g, lowerKeyRow, lowerRowBounds ());
    }
}

void VirtualKeyboard::paintKeyRow (juce::Graphics& g, const KeyRow& table, juce::Rectangle<int> row)
{
    const auto shades = makeColourShades (accent);
    // White keys are painted in the first pass and black ones over them in the second, the reverse
    // of the order in keyAtPosition, so the key seen on top is the one that gets the click.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < (int) table.size (); ++i)
        {
            const auto& e = table[(size_t) i];
            if ((e.black != 0) != (pass == 1))
                continue;
            const auto r = keyRectangle (table, i, row);
            // Latched keys are drawn like held ones, because their notes are still sounding.
            const bool pressed = heldKeys.count (e.key) != 0 || latchedKeys.count (e.key) != 0;
            const auto letter = keyLabel (e.key);
            if (e.black == 0)
            {
                g.setColour (pressed ? (powerOn ? shades.dark : juce::Colour (0xff45484d))
                                     : (powerOn ? juce::Colour (0xffdfe3e7) : juce::Colour (0xff8a8e96)));
                g.fillRoundedRectangle (r, 4.0f);
                g.setColour (powerOn ? shades.darker : juce::Colour (0xff2f3136));
                g.drawRoundedRectangle (r, 4.0f, 1.0f);
                const int note = noteForKey (e.key);
                // Only C keys carry a note name, counted so that note 60 is C4: 60 / 12 - 1. The
                // number therefore equals the octave setting on the row's first key.
                if (note >= 0 && note <= 127 && note % 12 == 0)
                {
                    const float lw = std::max (std::max (r.getWidth () * 0.65f, 0.0f) - 4.0f, 0.0f);
                    // The text size follows the key, up to 13 px. A key 45 px wide and 94 px high
                    // has lw 25.25 and reaches the 13; one 20 px wide has lw 9, which would give
                    // 5.4, and below 6 px the name is left out.
                    const float fh = std::min ({ std::max (r.getHeight () - 4.0f, 0.0f) * 0.25f, lw * 0.6f, 13.0f });
                    if (fh >= 6.0f)
                    {
                        g.setColour (powerOn ? juce::Colour (0xff20242a) : juce::Colour (0xff2f3136));
                        g.setFont (juce::Font (fh, juce::Font::bold));
                        g.drawText ("C" + juce::String (note / 12 - 1), juce::Rectangle<float> (r.getX () + 2.0f, r.getY () + 2.0f, lw, fh + 4.0f),
                                    juce::Justification::centred, true);
                    }
                }
                g.setColour (juce::Colour (0xff20242a));
                g.setFont (juce::Font (13.0f, juce::Font::bold));
                // The letter is centred in the lower 45 percent of the key, below the black keys,
                // which cover about 62 percent of the row's height.
                const int top = juce::roundToInt (r.getY () + std::round (r.getHeight () * 0.55f));
                g.drawText (letter, juce::Rectangle<int> (juce::roundToInt (r.getX ()), top, juce::roundToInt (r.getWidth ()),
                                                          juce::roundToInt (r.getBottom ()) - top),
                            juce::Justification::centred, false);
            }
            else
            {
                g.setColour (pressed ? (powerOn ? accent : juce::Colour (0xff45484d)) : juce::Colour (0xff111419));
                g.fillRoundedRectangle (r, 4.0f);
                g.setColour (powerOn ? shades.dark : juce::Colour (0xff2f3136));
                g.drawRoundedRectangle (r, 4.0f, 1.0f);
                g.setColour (juce::Colour (0xffd7d9de));
                g.setFont (juce::Font (12.0f, juce::Font::bold));
                const int top = juce::roundToInt (r.getY () + std::round (r.getHeight () * 0.45f));
                g.drawText (letter, juce::Rectangle<int> (juce::roundToInt (r.getX ()), top, juce::roundToInt (r.getWidth ()),
                                                          juce::roundToInt (r.getBottom ()) - top),
                            juce::Justification::centred, false);
            }
        }
}

// Fills the groove from its middle to the thumb instead of from one end, as suits a control that
// rests at its centre. With the thumb exactly in the middle the bar has no height.
void VirtualKeyboard::CenteredWheelLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                  float sliderPos, float, float, juce::Slider::SliderStyle,
                                                                  juce::Slider&)
{
    const float cx = static_cast<float> (x) + static_cast<float> (width) * 0.5f;
    g.setColour (juce::Colour (0xff243238));
    g.fillRoundedRectangle (cx - 3.0f, static_cast<float> (y) + 4.0f, 6.0f, static_cast<float> (height) - 8.0f, 3.0f);
    const float mid = static_cast<float> (y) + 4.0f + (static_cast<float> (height) - 8.0f) * 0.5f;
    g.setColour (makeColourShades (colour).dark);
    // Pixel positions grow downwards, so the smaller of the two is the bar's top whether the wheel
    // is pushed up or pulled down.
    g.fillRoundedRectangle (cx - 3.0f, std::min (sliderPos, mid), 6.0f, std::abs (sliderPos - mid), 3.0f);
    g.setColour (colour);
    g.fillEllipse (cx - 7.0f, sliderPos - 7.0f, 14.0f, 14.0f);
}

void VirtualKeyboard::FullscreenButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds ().toFloat ();
    drawButtonHoverBackground (g, bounds, colour, fullscreen, highlighted, down);
    const float w = bounds.getWidth (), h = bounds.getHeight ();
    // The icon is inset by a quarter of the button's width on all sides, so a 32 px button gets a
    // 16 px icon. Each arm is about a third of that, but no shorter than 3 px.
    const juce::Rectangle<float> icon (w / 4.0f, w / 4.0f, std::max (w - w / 2.0f, 0.0f), std::max (h - w / 2.0f, 0.0f));
    const float a = std::max (0.32f * icon.getWidth (), 3.0f);
    juce::Path p;
    const float l = icon.getX (), t = icon.getY (), r = icon.getRight (), b = icon.getBottom ();
    // Four separate corner brackets, each drawn as two lines that meet in the corner.
    p.startNewSubPath (l, t + a); p.lineTo (l, t); p.lineTo (l + a, t);
    p.startNewSubPath (r - a, t); p.lineTo (r, t); p.lineTo (r, t + a);
    p.startNewSubPath (r, b - a); p.lineTo (r, b); p.lineTo (r - a, b);
    p.startNewSubPath (l + a, b); p.lineTo (l, b); p.lineTo (l, b - a);
    g.setColour (themePalette ()[5]);
    g.strokePath (p, juce::PathStrokeType (2.0f));
}
} // namespace kelvo
