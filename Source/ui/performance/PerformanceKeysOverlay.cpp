/*
 * Draws a touch keyboard with controller strips and turns pointer input into MIDI, while also
 * showing the voices the synth reports. A press is routed by position to the button column, a
 * strip or a key, and each held key is kept in pointerNotes with the channel it started on, so
 * later drags and the release reach the same note. Painting and hit testing both start from
 * geometry (), computed afresh from the current size and key range, so what is drawn and what is
 * hit agree. Messages leave through onMidiMessage; voice data comes in through updateVoices and is
 * used for display alone.
 */
#include "ui/performance/PerformanceKeysOverlay.h"

#include <cmath>

namespace kelvo
{
namespace
{
constexpr float margin = 6.0f;
// A voice at or below this level counts as silent: it lights no key, draws no marker and cannot
// change the note display.
constexpr float soundingLevel = 0.001f;
constexpr int bendCentre = 8192;
// Used when the owner has set no slideController or pitchBendRange callback; 74 and 48 are the
// usual MPE slide controller and per-note bend range.
constexpr int defaultSlideController = 74;
constexpr int defaultBendRange = 48;
// Notes 21 to 108 inclusive are the 88 keys of a piano, 52 of them white.
constexpr int fullRangeFirst = 21, fullRangeLast = 108;
// The order is shared with the strip constants and, from the second label on, with
// voiceView.controllerValues, so a column cannot be moved here alone.
constexpr const char* stripLabels[PerformanceKeysOverlay::numColumns] = {"BEND", "WHL", "EXP", "PRS",
                                                                        "SLD",  "LFO", "SWL"};
const juce::Colour background (0xff090b0f);
const juce::Colour stripBackground (0xff1d2329);
const juce::Colour whiteKeyColour (0xffd9d9d9);
const juce::Colour blackKeyColour (0xff1f1f22);
const juce::Colour markerLineColour (0xb3999999);

// Ties to even, as every computed MIDI value and alpha is rounded.
int roundEven (double x)
{
    return (int)std::nearbyint (x);
}

// MIDI channels in juce::MidiMessage count from 1, so an owner's answer of 0 becomes 1 and 17
// becomes 16.
int channelIn (int channel)
{
    return juce::jlimit (1, 16, channel);
}

juce::Font overlayFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}

bool isSounding (const PerformanceKeysOverlay::VoiceDisplay& v)
{
    return v.level > soundingLevel;
}

// The clamp makes the result a valid index into the 128-entry highlight table in paintKeys.
int roundedNote (const PerformanceKeysOverlay::VoiceDisplay& v)
{
    return juce::jlimit (0, 127, roundEven (v.note));
}

// Square top corners, rounded lower corners.
juce::Path keyShape (juce::Rectangle<float> r)
{
    // The radius is 15% of the key's width, at most 5 pixels, and never more than half a side, so
    // the two corners cannot overlap on a tiny key. A key 20 pixels wide gets a radius of 3.
    const float radius = juce::jmin (0.15f * r.getWidth (), 5.0f, r.getWidth () * 0.5f, r.getHeight () * 0.5f);
    // Control points 0.45 of the radius from the corner bring each cubic close to a quarter
    // circle.
    const float k = 0.45f * radius;
    const float x = r.getX (), y = r.getY (), right = r.getRight (), bottom = r.getBottom ();
    juce::Path p;
    p.startNewSubPath (x, y);
    p.lineTo (right, y);
    p.lineTo (right, bottom - radius);
    p.cubicTo (right, bottom - k, right - k, bottom, right - radius, bottom);
    p.lineTo (x + radius, bottom);
    p.cubicTo (x + k, bottom, x, bottom - k, x, bottom - radius);
    p.closeSubPath ();
    return p;
}
} // namespace

//==============================================================================
juce::Rectangle<float> PerformanceKeysOverlay::Geometry::stripBounds (int column) const
{
    // The strip fills the middle 40% of its column and ends 2 pixels above the bottom margin. The
    // height is floored at zero for a component too low to hold it.
    return {margin + (float)column * columnWidth + 0.3f * columnWidth, captionHeight + 8.0f, 0.4f * columnWidth,
            juce::jmax (0.0f, innerHeight - captionHeight - 4.0f)};
}

juce::Rectangle<float> PerformanceKeysOverlay::Geometry::cellBounds (int cell) const
{
    return {buttonX, cellY + (float)cell * cellHeight, buttonWidth, cellHeight};
}

PerformanceKeysOverlay::PerformanceKeysOverlay (juce::Colour accent) : accentColour (accent)
{
    // Clicks leave keyboard focus where it was. Being opaque obliges paint () to cover the whole
    // area, which its fillAll does.
    setComponentID ("performanceKeys");
    setOpaque (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

// Held notes are released by the owner before it destroys the overlay.
PerformanceKeysOverlay::~PerformanceKeysOverlay () = default;

//==============================================================================
PerformanceKeysOverlay::Geometry PerformanceKeysOverlay::geometry () const
{
    // Everything is laid out left to right inside a 6 pixel margin: strips, button column, keys.
    // At 812 by 212 the inner area is 800 by 200, the strips take 224, the buttons start at 238
    // and are 48 wide, and the keys run from 292 to 806.
    Geometry g;
    g.innerWidth = juce::jmax (0.0f, (float)getWidth () - 12.0f);
    g.innerHeight = juce::jmax (0.0f, (float)getHeight () - 12.0f);
    g.stripAreaWidth = juce::jlimit (0.0f, 224.0f, 0.28f * g.innerWidth);
    g.columnWidth = g.stripAreaWidth / (float)numColumns;
    g.captionHeight = juce::jmin (0.2f * g.innerHeight, 22.0f, g.innerHeight);
    g.buttonX = g.stripAreaWidth + 14.0f;
    g.buttonWidth = juce::jlimit (32.0f, 48.0f, 0.32f * g.innerHeight);
    g.noteDisplayHeight = juce::jlimit (0.0f, 30.0f, 0.18f * g.innerHeight);
    g.cellY = g.noteDisplayHeight + margin;
    // Four equal cells share the height below the note display. With an inner height of 200 the
    // display takes 30, cellY is 36 and each cell is (206 - 36) / 4 = 42.5 high.
    g.cellHeight = juce::jmax (0.0f, (g.innerHeight + margin - g.cellY) / 4.0f);
    g.keysX = g.stripAreaWidth + g.buttonWidth + 20.0f;
    g.keysWidth = juce::jmax (0.0f, g.innerWidth + margin - g.keysX);
    // The count depends on fullRange and lowestNote, so a Geometry is out of date once setLayout
    // has run.
    g.whiteKeyWidth = g.keysWidth / (float)juce::jmax (1, whiteKeyCount ());
    return g;
}

int PerformanceKeysOverlay::firstNote () const
{
    return fullRange ? fullRangeFirst : lowestNote;
}

int PerformanceKeysOverlay::lastNoteOfRange () const
{
    // Four octaves plus the closing C, 49 notes in all. With lowestNote held to 60 or less, the
    // top note is at most 108.
    return fullRange ? fullRangeLast : lowestNote + 48;
}

bool PerformanceKeysOverlay::isBlackKey (int note)
{
    // Adding 12 before the second remainder keeps negative notes in 0 to 11, since % in C++ takes
    // the sign of the left operand.
    switch (((note % 12) + 12) % 12)
    {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

int PerformanceKeysOverlay::whiteKeyCount () const
{
    int count = 0;
    for (int n = firstNote (); n <= lastNoteOfRange (); ++n)
        count += isBlackKey (n) ? 0 : 1;
    return count;
}

// Maps a note, fractions included, to an x position by interpolating between neighbouring key
// centres. From a first note of 48, note 48 lies at 0.5 white keys, 49 at 1.0 (the border between
// two white keys) and 50 at 1.5, so 48.5 gives 0.75.
float PerformanceKeysOverlay::noteX (const Geometry& g, float note) const
{
    const int first = firstNote (), last = lastNoteOfRange ();
    // White keys before n, plus half a key for a white key's centre.
    auto position = [first] (int n)
    {
        int whites = 0;
        for (int m = first; m < n; ++m)
            whites += isBlackKey (m) ? 0 : 1;
        return (float)whites + (isBlackKey (n) ? 0.0f : 0.5f);
    };
    const float f = juce::jlimit ((float)first, (float)last, note);
    const int i = (int)std::floor (f);
    const float pi = position (i);
    // On the last note both positions are the same, so the interpolation stays on that key.
    const float pNext = position (juce::jmin (i + 1, last));
    return g.keysX + (pi + (pNext - pi) * (f - (float)i)) * g.whiteKeyWidth;
}

juce::Rectangle<float> PerformanceKeysOverlay::keyBounds (const Geometry& g, int note) const
{
    const float centre = noteX (g, (float)note);
    if (isBlackKey (note))
    {
        // The 1.5 pixels taken off each key's width leave a visible gap between neighbours.
        const float w = 0.58f * g.whiteKeyWidth - 1.5f;
        return {centre - w * 0.5f, margin, w, 0.62f * g.innerHeight};
    }
    const float w = g.whiteKeyWidth - 1.5f;
    return {centre - w * 0.5f, margin, w, g.innerHeight};
}

int PerformanceKeysOverlay::keyAt (juce::Point<float> position) const
{
    const auto g = geometry ();
    // Black keys lie over the white ones, so they are tested first; otherwise a touch on a black
    // key would find the white key beneath it.
    for (int n = firstNote (); n <= lastNoteOfRange (); ++n)
        if (isBlackKey (n) && keyBounds (g, n).contains (position))
            return n;
    for (int n = firstNote (); n <= lastNoteOfRange (); ++n)
    {
        if (isBlackKey (n))
            continue;
        // White keys are tested at their full width, without the drawn gap, so a touch between two
        // of them still finds a note.
        const juce::Rectangle<float> full (noteX (g, (float)n) - g.whiteKeyWidth * 0.5f, margin, g.whiteKeyWidth,
                                           g.innerHeight);
        if (full.contains (position))
            return n;
    }
    return -1;
}

//==============================================================================
void PerformanceKeysOverlay::setLayout (bool full, int n)
{
    fullRange = full;
    // Rounds down to a C before limiting the range: 59 becomes 48 and 10 becomes 24. It does not
    // call onLayoutChanged, so an owner can set a layout without being told of it in return.
    lowestNote = juce::jlimit (24, 60, 12 * (n / 12));
    repaint ();
}

void PerformanceKeysOverlay::updateVoices (const VoiceView& view)
{
    // Each slot is compared with its own previous state, so this must run before voiceView is
    // replaced. The display changes when a slot starts to sound or moves to another note; if
    // several do so in one update, the highest slot wins.
    for (size_t j = 0; j < view.voices.size (); ++j)
    {
        const auto& now = view.voices[j];
        const auto& before = voiceView.voices[j];
        if (isSounding (now) && (!isSounding (before) || roundEven (before.note) != roundEven (now.note)))
            lastNote = roundedNote (now);
    }
    voiceView = view;
    repaint ();
}

// Ends whatever the pointers hold and resets a strip being dragged: bend to its centre, the others
// to zero. An ordinary pointerUp differs, as it leaves the others where they were.
void PerformanceKeysOverlay::releaseAllNotes ()
{
    for (const auto& [pointer, entry] : pointerNotes)
        releasePointerNote (entry);
    pointerNotes.clear ();
    if (activeStrip >= 0)
        sendStrip (activeStrip, activeStrip == bendStrip ? 0.5f : 0.0f);
    activeStrip = -1;
}

//==============================================================================
void PerformanceKeysOverlay::mouseDown (const juce::MouseEvent& e)
{
    pointerDown (e.source.getIndex (), e.position);
}

void PerformanceKeysOverlay::mouseDrag (const juce::MouseEvent& e)
{
    pointerDrag (e.source.getIndex (), e.position);
}

void PerformanceKeysOverlay::mouseUp (const juce::MouseEvent& e)
{
    pointerUp (e.source.getIndex ());
}

void PerformanceKeysOverlay::pointerDown (int pointer, juce::Point<float> position)
{
    const auto g = geometry ();
    const float x = position.x, y = position.y;
    const bool inRows = y >= margin && y < g.innerHeight + margin;

    // The regions are tried in order, and a press in neither the buttons nor the strips goes to
    // the keys. The edges are half open, so a point on a shared border belongs to one region.
    if (inRows && x >= g.buttonX && x < g.buttonX + g.buttonWidth)
    {
        pressButtonColumn (g, position);
        return;
    }
    if (inRows && x >= margin && x < g.stripAreaWidth + margin)
    {
        // The whole column width takes the press, not just the narrower strip drawn in it. Getting
        // here means stripAreaWidth is above zero, so the division is defined.
        const int column = juce::jlimit (0, numColumns - 1, (int)((x - margin) / g.columnWidth));
        // Columns from numStrips on, the LFO and swell levels, are display only.
        if (column >= numStrips)
        {
            activeStrip = -1;
            return;
        }
        activeStrip = column;
        sendStrip (column, stripValueAt (g, column, y));
        return;
    }
    pressKey (g, pointer, position);
}

void PerformanceKeysOverlay::pressButtonColumn (const Geometry& g, juce::Point<float> position)
{
    if (g.cellHeight <= 0.0f || position.y < g.cellY)
        return;
    // Cells count from the top: 0 moves up an octave, 1 is the octave label and does nothing, 2
    // moves down and 3 toggles the full range. The octave is kept while the full range shows,
    // ready for the switch back.
    const int cell = (int)((position.y - g.cellY) / g.cellHeight);
    bool newFullRange = fullRange;
    int newLowest = lowestNote;
    if (cell == 0 && !fullRange)
        newLowest = juce::jmin (lowestNote + 12, 60);
    else if (cell == 2 && !fullRange)
        newLowest = juce::jmax (lowestNote - 12, 24);
    else if (cell == 3)
        newFullRange = !fullRange;

    // A press at the limit, such as up when lowestNote is 60, ends here, so held notes go on
    // sounding and the owner is not called.
    if (newFullRange == fullRange && newLowest == lowestNote)
        return;
    // Notes are released before the keys move, so no pointer is left holding a key that has
    // shifted or gone from view.
    releaseAllNotes ();
    setLayout (newFullRange, newLowest);
    // The members are passed, not the local values, so the owner receives the layout as setLayout
    // limited it.
    if (onLayoutChanged)
        onLayoutChanged (fullRange, lowestNote);
}

void PerformanceKeysOverlay::pressKey (const Geometry& g, int pointer, juce::Point<float> position)
{
    const int note = keyAt (position);
    // With no receiver nothing is recorded either, so pointerNotes holds just the notes that were
    // sent out.
    if (note < 0 || !onMidiMessage)
        return;

    lastNote = note;
    repaint ();

    // A pointer that somehow went down twice must not leave its first note hanging.
    if (const auto old = pointerNotes.find (pointer); old != pointerNotes.end ())
    {
        releasePointerNote (old->second);
        pointerNotes.erase (old);
    }

    const int channel = channelIn (midiChannelForTouch ? midiChannelForTouch (pointer) : 1);
    const double v = juce::jlimit (0.0, 1.0, (double)(position.y - margin) / juce::jmax (g.innerHeight, 1.0f));
    // Slide goes to its centre before the note starts, so the note does not begin with the value a
    // previous touch left on the channel. It is also the centre from which pointerDrag measures.
    send (juce::MidiMessage::controllerEvent (channel, slideControllerNumber (), 64));
    // Velocity grows from 35 at the top edge to 127 at the bottom; a touch halfway down gives 0.5
    // * 92 + 35 = 81.
    const int velocity = juce::jlimit (1, 127, roundEven (v * 92.0 + 35.0));
    send (juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity));
    // Stores the note and channel as sent, so the release matches them even if the channel
    // callback would answer differently by then.
    pointerNotes[pointer] = PointerNote{note, channel, position, position};
}

void PerformanceKeysOverlay::pointerDrag (int pointer, juce::Point<float> position)
{
    const auto g = geometry ();
    // An active strip takes the drag before the held keys are looked up.
    if (activeStrip >= 0)
    {
        sendStrip (activeStrip, stripValueAt (g, activeStrip, position.y));
        return;
    }
    const auto found = pointerNotes.find (pointer);
    if (found == pointerNotes.end () || !onMidiMessage)
        return;

    auto& entry = found->second;
    // Limiting to the key area keeps the marker on the keys and stops bend and slide from changing
    // once the pointer leaves it.
    const float x = juce::jlimit (g.keysX, g.keysX + g.keysWidth, position.x);
    const float y = juce::jlimit (margin, margin + g.innerHeight, position.y);
    entry.lastPosition = {x, y};
    repaint ();

    // Seven white keys span twelve semitones, so white keys 24 pixels wide give 14 pixels per
    // semitone. The floor of 1 avoids dividing by zero when the keys have no width.
    const double semitoneWidth = juce::jmax (1.0, (double)g.whiteKeyWidth * 7.0 / 12.0);
    const int range = pitchBendRange ? juce::jmax (1, pitchBendRange ()) : defaultBendRange;
    // Bend is measured from where the key was pressed, as a share of the range. With the example
    // of 14 pixels per semitone and a range of 48, a drag of 28 pixels is 2 / 48 and sends 8533.
    // The receiver needs the same range for the pitch to follow the finger.
    const double bend =
        juce::jlimit (-1.0, 1.0, ((double)(x - entry.downPosition.x) / semitoneWidth) / (double)range);
    // Scaling by 8191 around 8192 puts no movement exactly on the centre, with 1 and 16383 at the
    // ends.
    const int bendValue = juce::jlimit (0, 16383, roundEven (bend * 8191.0 + 8192.0));
    send (juce::MidiMessage::pitchWheel (entry.channel, bendValue));

    // Slide is relative to the press too, and up is positive. A rise of a quarter of the height
    // gives 0.25 * 127 + 64 = 95.75, sent as 96; half the height reaches the limit.
    const double rise = (double)(entry.downPosition.y - y) / juce::jmax (g.innerHeight, 1.0f);
    const int slide = juce::jlimit (0, 127, roundEven (rise * 127.0 + 64.0));
    send (juce::MidiMessage::controllerEvent (entry.channel, slideControllerNumber (), slide));
}

void PerformanceKeysOverlay::pointerUp (int pointer)
{
    // A held key is released even while another pointer drags a strip.
    if (const auto found = pointerNotes.find (pointer); found != pointerNotes.end ())
    {
        // Copied, because erasing the entry would leave a reference to it dangling.
        const auto entry = found->second;
        pointerNotes.erase (found);
        releasePointerNote (entry);
        return;
    }
    if (activeStrip >= 0)
    {
        // Bend springs back to its centre like a pitch wheel, while the other strips leave the
        // receiver at the last value sent.
        if (activeStrip == bendStrip)
            sendStrip (bendStrip, 0.5f);
        activeStrip = -1;
    }
}

//==============================================================================
void PerformanceKeysOverlay::send (const juce::MidiMessage& message)
{
    if (onMidiMessage)
        onMidiMessage (message);
}

int PerformanceKeysOverlay::slideControllerNumber () const
{
    // The mask keeps the number within the seven bits MIDI allows for a controller.
    return (slideController ? slideController () : defaultSlideController) & 127;
}

float PerformanceKeysOverlay::stripValueAt (const Geometry& g, int strip, float y) const
{
    const auto r = g.stripBounds (strip);
    // The strip's bottom is 0 and its top is 1, and a drag past either end stays at that end. The
    // floor of 1 guards against a strip with no height.
    return juce::jlimit (0.0f, 1.0f, (r.getBottom () - y) / juce::jmax (r.getHeight (), 1.0f));
}

// Strips send on channel 1, unlike the keys, whose channel can differ per touch. The value is
// stored before the receiver is checked, so the strip follows the pointer even when nothing is
// listening.
void PerformanceKeysOverlay::sendStrip (int strip, float value)
{
    stripValues[(size_t)strip] = value;
    repaint ();
    if (!onMidiMessage)
        return;
    const int c = juce::jlimit (0, 127, roundEven ((double)value * 127.0));
    switch (strip)
    {
    case bendStrip:
        // A value of 0.5 gives 8191.5, which rounds to the even 8192, the exact bend centre;
        // rounding down would leave a slight detune after each release.
        send (juce::MidiMessage::pitchWheel (1, juce::jlimit (0, 16383, roundEven ((double)value * 16383.0))));
        break;
    case wheelStrip:
        send (juce::MidiMessage::controllerEvent (1, 1, c));
        break;
    case expressionStrip:
        send (juce::MidiMessage::controllerEvent (1, 11, c));
        break;
    case pressureStrip:
        send (juce::MidiMessage::channelPressureChange (1, c));
        break;
    case slideStrip:
        send (juce::MidiMessage::controllerEvent (1, slideControllerNumber (), c));
        break;
    default:
        break;
    }
}

// The note ends first, so it is not heard jumping back to its unbent pitch while still held.
// Centring the bend afterwards matters because pressKey sends none, and the next note on the
// channel would start bent.
void PerformanceKeysOverlay::releasePointerNote (const PointerNote& entry)
{
    send (juce::MidiMessage::noteOff (entry.channel, entry.note, (juce::uint8)0));
    send (juce::MidiMessage::pitchWheel (entry.channel, bendCentre));
}

//==============================================================================
void PerformanceKeysOverlay::paint (juce::Graphics& g)
{
    g.fillAll (background);
    const auto geo = geometry ();
    paintStrips (g, geo);
    paintButtonColumn (g, geo);
    paintKeys (g, geo);
}

void PerformanceKeysOverlay::paintStrips (juce::Graphics& g, const Geometry& geo) const
{
    const auto& levels = voiceView.controllerValues;
    const float sw = geo.columnWidth;
    for (int i = 0; i < numColumns; ++i)
    {
        g.setFont (overlayFont (juce::jlimit (10.0f, 13.0f, 0.42f * sw)));
        g.setColour (accentColour.withMultipliedAlpha (0.85f));
        const juce::Rectangle<float> caption (margin + (float)i * sw, margin, sw, geo.captionHeight + 2.0f);
        g.drawFittedText (stripLabels[i], caption.toNearestInt (), juce::Justification::centred, 1, 0.8f);

        const auto strip = geo.stripBounds (i);
        g.setColour (stripBackground);
        g.fillRoundedRectangle (strip, 3.0f);

        // A strip being dragged shows the pointer's value, and otherwise the level last reported
        // in voiceView. Bend has no reported level, so it rests at the centre and the list starts
        // one column later, hence i - 1.
        float value = 0.0f;
        if (i == bendStrip)
            value = activeStrip == bendStrip ? stripValues[0] : 0.5f;
        else if (i < numStrips)
            value = activeStrip == i ? stripValues[(size_t)i] : levels[(size_t)(i - 1)];
        else
            value = levels[(size_t)(i - 1)]; // LFO and swell follow slide in the level list
        value = juce::jlimit (0.0f, 1.0f, value);

        const float valueY = strip.getBottom () - value * strip.getHeight ();
        g.setColour (accentColour);
        // Bend is filled from the centre towards the value; the extra 1.5 pixels leave a thin line
        // visible at rest. The other columns fill from the bottom.
        if (i == bendStrip)
        {
            const float centre = strip.getCentreY ();
            g.fillRect (juce::Rectangle<float> (strip.getX (), juce::jmin (centre, valueY), strip.getWidth (),
                                                std::abs (centre - valueY) + 1.5f));
        }
        else
        {
            g.fillRoundedRectangle (
                juce::Rectangle<float> (strip.getX (), valueY, strip.getWidth (), strip.getBottom () - valueY), 3.0f);
        }
    }
}

void PerformanceKeysOverlay::paintButtonColumn (juce::Graphics& g, const Geometry& geo) const
{
    const juce::Rectangle<float> noteDisplay (geo.buttonX, margin, geo.buttonWidth, geo.noteDisplayHeight);
    g.setColour (accentColour);
    g.setFont (overlayFont (16.0f));
    // Shows the MIDI note number itself, or a dash while lastNote is negative.
    g.drawText (lastNote < 0 ? juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")) : juce::String (lastNote),
                noteDisplay, juce::Justification::centred, false);

    const auto columnColour = accentColour.withMultipliedAlpha (0.7f);
    const auto dim = columnColour.withAlpha ((juce::uint8)0x4c);

    for (const int cell : {0, 2})
    {
        const auto r = geo.cellBounds (cell);
        const bool up = cell == 0;
        // The same limits as in pressButtonColumn, so an arrow is dimmed exactly when pressing it
        // would change nothing.
        const bool possible = !fullRange && (up ? lowestNote < 60 : lowestNote > 24);
        const float s = 0.28f * juce::jmin (r.getWidth (), r.getHeight ());
        const float mx = r.getCentreX (), my = r.getCentreY ();
        const float baseY = up ? my + 0.5f * s : my - 0.5f * s;
        const float apexY = up ? my - 0.6f * s : my + 0.6f * s;
        juce::Path triangle;
        triangle.addTriangle (mx - s, baseY, mx + s, baseY, mx, apexY);
        g.setColour (possible ? accentColour : dim);
        g.fillPath (triangle);
    }

    const auto octaveCell = geo.cellBounds (1);
    const auto labelFont = overlayFont (juce::jlimit (12.0f, 16.0f, 0.5f * octaveCell.getHeight ()));
    g.setFont (labelFont);
    g.setColour (fullRange ? columnColour.withAlpha ((juce::uint8)0x59) : columnColour);
    // Note 60 is labelled C4, so a lowestNote of 48 reads C3.
    g.drawText ("C" + juce::String (lowestNote / 12 - 1), octaveCell, juce::Justification::centred, false);

    const auto rangeCell = geo.cellBounds (3);
    const juce::Rectangle<float> box (rangeCell.getX () + 2.0f, rangeCell.getY () + 0.18f * geo.cellHeight,
                                      geo.buttonWidth - 4.0f, 0.64f * geo.cellHeight);
    g.setColour (fullRange ? accentColour : accentColour.withAlpha ((juce::uint8)0x99));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    g.drawText ("88", box, juce::Justification::centred, false);
}

void PerformanceKeysOverlay::paintMarker (juce::Graphics& g, const Geometry& geo, int note, juce::Point<float> at,
                                          float pressure) const
{
    const auto key = keyBounds (geo, note);
    g.setColour (markerLineColour);
    g.drawLine (key.getX () + key.getWidth () * 0.5f, 8.0f, at.x, at.y, 1.0f);
    // The radius runs from 0.18 of a white key's width at no pressure to 0.5 at full pressure,
    // where the marker is as wide as the key.
    const float radius = geo.whiteKeyWidth * (0.18f + 0.32f * pressure);
    g.setColour (juce::Colour::fromFloatRGBA (0.65f + 0.35f * pressure, 0.12f, 0.15f, 1.0f));
    g.fillEllipse (at.x - radius, at.y - radius, radius * 2.0f, radius * 2.0f);
}

void PerformanceKeysOverlay::paintKeys (juce::Graphics& g, const Geometry& geo) const
{
    std::array<float, 128> highlight{};
    for (const auto& v : voiceView.voices)
        if (isSounding (v))
        {
            auto& h = highlight[(size_t)roundedNote (v)];
            // When voices share a note the strongest decides, and the floor of 0.35 keeps a faint
            // voice's key visibly lit.
            h = juce::jmax (h, juce::jmax (v.intensity, 0.35f));
        }

    const float labelHeight = juce::jlimit (7.0f, 13.0f, 0.4f * geo.whiteKeyWidth);
    const auto labelColour =
        juce::Colour::fromFloatRGBA (accentColour.getFloatRed () * 0.45454544f, accentColour.getFloatGreen () * 0.45454544f,
                                     accentColour.getFloatBlue () * 0.45454544f, accentColour.getFloatAlpha ());
    const juce::Colour highlightColour (0x73, 0xcc, 0xff);

    // White keys are drawn in a first pass and black keys over them in a second, since black keys
    // overlap their neighbours.
    for (const bool black : {false, true})
        for (int n = firstNote (); n <= lastNoteOfRange (); ++n)
        {
            if (isBlackKey (n) != black)
                continue;
            const auto r = keyBounds (geo, n);
            const auto shape = keyShape (r);
            g.setColour (black ? blackKeyColour : whiteKeyColour);
            g.fillPath (shape);
            if (highlight[(size_t)n] > 0.0f)
            {
                g.setColour (highlightColour.withAlpha ((juce::uint8)juce::jmin (255, roundEven (255.0 * highlight[(size_t)n]))));
                g.fillPath (shape);
            }
            if (!black && n % 12 == 0)
            {
                g.setColour (labelColour);
                g.setFont (overlayFont (labelHeight));
                g.drawText ("C" + juce::String (n / 12 - 1),
                            juce::Rectangle<float> (r.getX (), r.getBottom () - labelHeight - 4.0f, r.getWidth (),
                                                    labelHeight + 4.0f),
                            juce::Justification::centred, false);
            }
        }

    // Finds the highest pressure among the voices sounding a note, or 0 when there are none,
    // because a pointer entry carries no pressure of its own.
    auto pressureOn = [this] (int note)
    {
        float p = 0.0f;
        for (const auto& v : voiceView.voices)
            if (isSounding (v) && roundEven (v.note) == note)
                p = juce::jmax (p, v.pressure);
        return juce::jlimit (0.0f, 1.0f, p);
    };
    for (const auto& [pointer, entry] : pointerNotes)
        paintMarker (g, geo, entry.note, entry.lastPosition, pressureOn (entry.note));

    // Voices get a marker of their own just when no pointer holds the same note; a held note
    // already has one at the finger, and would otherwise show two.
    for (const auto& v : voiceView.voices)
    {
        if (!isSounding (v))
            continue;
        const int note = roundEven (v.note);
        if (note < firstNote () || note > lastNoteOfRange ())
            continue;
        bool held = false;
        for (const auto& [pointer, entry] : pointerNotes)
            held = held || entry.note == note;
        if (held)
            continue;
        // The position includes the bend, while the key is chosen from the unbent note, so the
        // marker's line leans from the key's centre towards the sounding pitch.
        const float x = juce::jlimit (geo.keysX, geo.keysX + geo.keysWidth, noteX (geo, v.note + v.bend));
        const float kh = isBlackKey (note) ? 0.62f * geo.innerHeight : geo.innerHeight;
        const float base = margin + 0.9f * kh;
        // Slide 0 puts the marker at 90% of the key's height and slide 1 at 5%. On a key 200 high
        // that is y = 186 rising to y = 16.
        const float y = base - (base - margin - 0.05f * kh) * juce::jlimit (0.0f, 1.0f, v.slide);
        paintMarker (g, geo, note, {x, y}, juce::jlimit (0.0f, 1.0f, v.pressure));
    }
}
} // namespace kelvo
