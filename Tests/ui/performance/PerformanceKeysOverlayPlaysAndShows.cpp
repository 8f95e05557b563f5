// The performance keys overlay: geometry and hit test, pointer notes with
// bend and slide, the controller strips, the octave column, the voice display
// and its painting.

#include "ui/performance/PerformanceKeysOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace kelvo;

namespace
{
using Bytes = std::vector<std::vector<int>>;

std::vector<int> bytesOf (const juce::MidiMessage& m)
{
    std::vector<int> bytes;
    for (int i = 0; i < m.getRawDataSize (); ++i)
        bytes.push_back (m.getRawData ()[i]);
    return bytes;
}

int bendValue (int low, int high)
{
    return low | (high << 7);
}

struct Overlay : ::testing::Test
{
    Overlay ()
    {
        keys.setSize (1012, 412);
        keys.onMidiMessage = [this] (const juce::MidiMessage& m) { sent.push_back (bytesOf (m)); };
    }

    // The centre x of a key and a y at a fraction of the keys' height.
    juce::Point<float> onKey (int note, float fraction = 0.9f) const
    {
        const auto g = keys.geometry ();
        return {keys.noteX (g, (float)note), 6.0f + fraction * g.innerHeight};
    }

    juce::ScopedJuceInitialiser_GUI gui;
    PerformanceKeysOverlay keys{juce::Colour (0xff349aba)};
    Bytes sent;
};

// Every note-on is followed by its own note-off on the same channel.
void expectBalanced (const Bytes& messages)
{
    std::map<std::pair<int, int>, int> open;
    for (const auto& m : messages)
    {
        if ((m[0] & 0xf0) == 0x90 && m[2] > 0)
            ++open[std::make_pair (m[0] & 15, m[1])];
        if ((m[0] & 0xf0) == 0x80)
            EXPECT_GE (--open[std::make_pair (m[0] & 15, m[1])], 0) << "note-off " << m[1] << " without a note-on";
    }
    for (const auto& [key, count] : open)
        EXPECT_EQ (count, 0) << "note " << key.second << " on channel " << key.first + 1 << " left sounding";
}
} // namespace

TEST_F (Overlay, GeometryFollowsTheSizeAndTheRange)
{
    EXPECT_EQ (keys.getComponentID (), "performanceKeys");
    EXPECT_TRUE (keys.isOpaque ());
    EXPECT_FALSE (keys.getWantsKeyboardFocus ());

    auto g = keys.geometry ();
    // w' = 1000, h' = 400: strips 0.28 x 1000 capped at 224, columns of 32;
    // button column 0.32 x 400 capped at 48; note display 0.18 x 400 capped at 30.
    EXPECT_FLOAT_EQ (g.stripAreaWidth, 224.0f);
    EXPECT_FLOAT_EQ (g.columnWidth, 32.0f);
    EXPECT_FLOAT_EQ (g.captionHeight, 22.0f);
    EXPECT_FLOAT_EQ (g.buttonX, 238.0f);
    EXPECT_FLOAT_EQ (g.buttonWidth, 48.0f);
    EXPECT_FLOAT_EQ (g.noteDisplayHeight, 30.0f);
    EXPECT_FLOAT_EQ (g.cellBounds (0).getY (), 36.0f);
    EXPECT_FLOAT_EQ (g.cellHeight, (406.0f - 36.0f) / 4.0f);
    EXPECT_FLOAT_EQ (g.keysX, 292.0f);
    EXPECT_FLOAT_EQ (g.keysWidth, 714.0f);
    EXPECT_EQ (keys.firstNote (), 48);
    EXPECT_EQ (keys.lastNoteOfRange (), 96);
    EXPECT_EQ (keys.whiteKeyCount (), 29);
    EXPECT_FLOAT_EQ (g.whiteKeyWidth, 714.0f / 29.0f);
    EXPECT_EQ (g.stripBounds (2), juce::Rectangle<float> (6 + 64 + 9.6f, 30, 12.8f, 374));

    keys.setLayout (true, 48);
    g = keys.geometry ();
    EXPECT_EQ (keys.firstNote (), 21);
    EXPECT_EQ (keys.lastNoteOfRange (), 108);
    EXPECT_EQ (keys.whiteKeyCount (), 52);
    EXPECT_FLOAT_EQ (g.whiteKeyWidth, 714.0f / 52.0f);

    // A small overlay: h' = 88 gives a 32-wide column and a note display of 15.84.
    keys.setSize (300, 100);
    g = keys.geometry ();
    EXPECT_FLOAT_EQ (g.stripAreaWidth, 0.28f * 288.0f);
    EXPECT_FLOAT_EQ (g.buttonWidth, 32.0f);
    EXPECT_FLOAT_EQ (g.noteDisplayHeight, 0.18f * 88.0f);
    EXPECT_FLOAT_EQ (g.captionHeight, 0.2f * 88.0f);
}

TEST_F (Overlay, SetLayoutRoundsTheLowestNoteDownToAnOctaveInsideItsRange)
{
    const std::pair<int, int> cases[] = {{47, 36}, {13, 24}, {75, 60}, {-5, 24}, {48, 48}, {60, 60}, {59, 48}, {0, 24}};
    for (const auto& [given, expected] : cases)
    {
        keys.setLayout (false, given);
        EXPECT_EQ (keys.lowestNote, expected) << given;
        EXPECT_FALSE (keys.fullRange);
    }
    keys.setLayout (true, 36);
    EXPECT_TRUE (keys.fullRange);
    EXPECT_EQ (keys.lowestNote, 36);
}

TEST_F (Overlay, KeysArePlacedByWhiteKeysAndHitBlackKeysFirst)
{
    const auto g = keys.geometry ();
    const float wk = g.whiteKeyWidth;
    // C 48 is the centre of the first white key; C# 49 the boundary after it;
    // E 52 the third white key; the last C 96 the centre of white key 29.
    EXPECT_FLOAT_EQ (keys.noteX (g, 48.0f), 292.0f + 0.5f * wk);
    EXPECT_FLOAT_EQ (keys.noteX (g, 49.0f), 292.0f + 1.0f * wk);
    EXPECT_FLOAT_EQ (keys.noteX (g, 52.0f), 292.0f + 2.5f * wk);
    EXPECT_FLOAT_EQ (keys.noteX (g, 96.0f), 292.0f + 28.5f * wk);
    // Fractions move linearly between neighbours and hold at the range's ends.
    EXPECT_FLOAT_EQ (keys.noteX (g, 48.5f), 292.0f + 0.75f * wk);
    EXPECT_FLOAT_EQ (keys.noteX (g, 40.0f), keys.noteX (g, 48.0f));
    EXPECT_FLOAT_EQ (keys.noteX (g, 100.0f), keys.noteX (g, 96.0f));

    const auto black = keys.keyBounds (g, 49);
    EXPECT_FLOAT_EQ (black.getWidth (), 0.58f * wk - 1.5f);
    EXPECT_FLOAT_EQ (black.getHeight (), 0.62f * 400.0f);
    EXPECT_FLOAT_EQ (black.getCentreX (), 292.0f + wk);
    const auto white = keys.keyBounds (g, 50);
    EXPECT_FLOAT_EQ (white.getWidth (), wk - 1.5f);
    EXPECT_FLOAT_EQ (white.getHeight (), 400.0f);
    EXPECT_FLOAT_EQ (white.getY (), 6.0f);

    const struct
    {
        juce::Point<float> at;
        int note;
    } hits[] = {
        {{292.0f + wk, 100.0f}, 49},             // black key over the C-D boundary
        {{292.0f + wk * 0.9f, 300.0f}, 48},      // below the black key: the white keys, full width
        {{292.0f + wk * 1.1f, 300.0f}, 50},
        {{292.0f + wk * 0.5f, 100.0f}, 48},      // inside C, left of the black key
        {{292.0f + wk * 1.5f, 300.0f}, 50},      // D
        {{292.0f + 3.2f * wk, 50.0f}, 53},       // no black key between E and F: F at the top
        {{292.0f + 28.9f * wk, 405.0f}, 96},     // last key, near the bottom
        {{291.0f, 200.0f}, -1},                  // left of the keys
        {{292.0f + 2.0f * wk, 406.5f}, -1},      // below the keys
        {{292.0f + 714.0f + 1.0f, 200.0f}, -1},  // right of the keys
    };
    for (const auto& h : hits)
        EXPECT_EQ (keys.keyAt (h.at), h.note) << h.at.toString ();
}

TEST_F (Overlay, PressSendsSlideCentreThenNoteOnWithVelocityFromItsHeight)
{
    keys.midiChannelForTouch = [] (int pointer) { return pointer + 3; };
    const struct
    {
        float fraction;
        int velocity;
    } cases[] = {
        {0.0f, 35},   // top of a key
        {0.999f, 127}, // bottom
        {0.5f, 81},   // 0.5 x 92 + 35
        {0.25f, 58},  // 23 + 35
    };
    for (const auto& c : cases)
    {
        sent.clear ();
        keys.pointerDown (0, {keys.noteX (keys.geometry (), 50.0f), 6.0f + c.fraction * 400.0f});
        EXPECT_EQ (sent, (Bytes{{0xB2, 74, 64}, {0x92, 50, c.velocity}})) << c.fraction;
        keys.pointerUp (0);
        EXPECT_EQ (sent.back (), (std::vector<int>{0xE2, 0, 64})) << "bend centre after the note-off";
        EXPECT_EQ (sent[sent.size () - 2], (std::vector<int>{0x82, 50, 0}));
    }
    EXPECT_EQ (keys.lastNote, 50);
    EXPECT_TRUE (keys.pointerNotes.empty ());

    // The slide controller comes from its callback, masked to seven bits.
    keys.slideController = [] { return 128 + 20; };
    sent.clear ();
    keys.pointerDown (1, onKey (60));
    EXPECT_EQ (sent.front (), (std::vector<int>{0xB3, 20, 64}));
}

TEST_F (Overlay, DraggingBendsBySemitoneWidthsAndSlidesByHeight)
{
    const auto g = keys.geometry ();
    const float semitone = g.whiteKeyWidth * 7.0f / 12.0f;
    const auto down = onKey (72, 0.5f);

    struct Case
    {
        int range;
        float dx, dy;
    };
    const Case cases[] = {
        {48, semitone, 0.0f},      // one semitone right
        {48, -2.0f * semitone, -100.0f}, // two left while moving up a quarter
        {2, semitone * 1.5f, 50.0f}, // three quarters of a range of two
        {0, semitone * 0.25f, 0.0f}, // a range below 1 counts as 1
        {48, 2000.0f, 0.0f},       // past the keys' right edge: held at the edge
        {48, 0.0f, 1000.0f},       // below the keys: held at their bottom
    };
    for (const auto& c : cases)
    {
        keys.pitchBendRange = [r = c.range] { return r; };
        keys.pointerDown (0, down);
        sent.clear ();
        keys.pointerDrag (0, down + juce::Point<float> (c.dx, c.dy));

        const double x = juce::jlimit ((double)g.keysX, (double)(g.keysX + g.keysWidth), (double)(down.x + c.dx));
        const double y = juce::jlimit (6.0, 406.0, (double)(down.y + c.dy));
        const double bend = juce::jlimit (-1.0, 1.0, ((x - down.x) / semitone) / std::max (1, c.range));
        const int expectedBend = (int)std::nearbyint (bend * 8191.0 + 8192.0);
        const int expectedSlide = juce::jlimit (0, 127, (int)std::nearbyint ((down.y - y) / 400.0 * 127.0 + 64.0));

        ASSERT_EQ (sent.size (), 2u);
        EXPECT_EQ (sent[0][0], 0xE0);
        EXPECT_EQ (bendValue (sent[0][1], sent[0][2]), expectedBend) << c.dx << " range " << c.range;
        EXPECT_EQ (sent[1], (std::vector<int>{0xB0, 74, expectedSlide})) << c.dy;
        EXPECT_EQ (keys.pointerNotes[0].lastPosition, juce::Point<float> ((float)x, (float)y));
        keys.pointerUp (0);
    }

    // The rule's own example: one semitone at range 48 is 8192 + 8191 / 48, rounded: 8363.
    keys.pitchBendRange = [] { return 48; };
    keys.pointerDown (0, down);
    sent.clear ();
    keys.pointerDrag (0, down + juce::Point<float> (semitone, 0.0f));
    EXPECT_EQ (sent.front (), (std::vector<int>{0xE0, 0x2B, 0x41}));

    // Without a callback the range is 48 as well; a drag further out than the edge repeats the edge value.
    keys.pitchBendRange = nullptr;
    keys.pointerDrag (0, {g.keysX + g.keysWidth + 5.0f, down.y});
    const auto atEdge = sent[sent.size () - 2];
    keys.pointerDrag (0, {g.keysX + g.keysWidth + 500.0f, down.y});
    EXPECT_EQ (sent[sent.size () - 2], atEdge);
}

TEST_F (Overlay, StripsSendTheirControllersAndOnlyBendSpringsBack)
{
    const auto g = keys.geometry ();
    keys.slideController = [] { return 2; };
    auto yAt = [&g] (int strip, float value) { return g.stripBounds (strip).getBottom () - value * g.stripBounds (strip).getHeight (); };
    auto xOf = [&g] (int column) { return 6.0f + (column + 0.5f) * g.columnWidth; };

    const struct
    {
        int strip;
        float value;
        std::vector<int> message;
    } cases[] = {
        {0, 1.0f, {0xE0, 0x7F, 0x7F}},   // 16383
        {0, 0.0f, {0xE0, 0, 0}},
        {0, 0.25f, {0xE0, 4096 & 127, 4096 >> 7}}, // R(0.25 x 16383) = 4096 (4095.75)
        {1, 0.5f, {0xB0, 1, 64}},        // R(63.5) = 64, halves to even
        {2, 1.0f, {0xB0, 11, 127}},
        {3, 0.25f, {0xD0, 32}},          // R(31.75)
        {4, 0.75f, {0xB0, 2, 95}},       // R(95.25)
    };
    for (const auto& c : cases)
    {
        sent.clear ();
        keys.pointerDown (0, {xOf (c.strip), yAt (c.strip, c.value)});
        EXPECT_EQ (keys.activeStrip, c.strip);
        ASSERT_EQ (sent.size (), 1u) << c.strip;
        EXPECT_EQ (sent[0], c.message) << c.strip << " at " << c.value;
        EXPECT_NEAR (keys.stripValues[(size_t)c.strip], c.value, 1e-5);

        sent.clear ();
        keys.pointerUp (0);
        EXPECT_EQ (keys.activeStrip, -1);
        if (c.strip == 0)
        {
            EXPECT_EQ (sent, (Bytes{{0xE0, 0x00, 0x40}}));
            EXPECT_FLOAT_EQ (keys.stripValues[0], 0.5f);
        }
        else
        {
            EXPECT_TRUE (sent.empty ());
            EXPECT_NEAR (keys.stripValues[(size_t)c.strip], c.value, 1e-5);
        }
    }

    // A drag by any pointer moves the active strip, beyond its ends held at 0 and 1.
    keys.pointerDown (0, {xOf (1), yAt (1, 0.5f)});
    sent.clear ();
    keys.pointerDrag (5, {xOf (3), -50.0f});
    keys.pointerDrag (0, {xOf (1), 1000.0f});
    EXPECT_EQ (sent, (Bytes{{0xB0, 1, 127}, {0xB0, 1, 0}}));

    // The LFO and swell columns are read-only: nothing is sent and the active strip ends.
    for (const int column : {5, 6})
    {
        keys.pointerDown (0, {xOf (1), yAt (1, 0.5f)});
        sent.clear ();
        keys.pointerDown (1, {xOf (column), yAt (column, 0.5f)});
        EXPECT_TRUE (sent.empty ());
        EXPECT_EQ (keys.activeStrip, -1);
        keys.pointerUp (0);
        EXPECT_TRUE (sent.empty ());
    }
}

TEST_F (Overlay, WithoutAMidiOutputKeysDoNothingWhileStripsStillMove)
{
    keys.onMidiMessage = nullptr;
    keys.pointerDown (0, onKey (60));
    EXPECT_TRUE (keys.pointerNotes.empty ());
    EXPECT_EQ (keys.lastNote, -1);

    const auto g = keys.geometry ();
    keys.pointerDown (0, {6.0f + 2.5f * g.columnWidth, g.stripBounds (2).getCentreY ()});
    EXPECT_EQ (keys.activeStrip, 2);
    EXPECT_NEAR (keys.stripValues[2], 0.5f, 1e-5);
    keys.pointerUp (0);
    EXPECT_NEAR (keys.stripValues[2], 0.5f, 1e-5);
}

TEST_F (Overlay, OctaveColumnReleasesHeldNotesBeforeItReportsTheNewLayout)
{
    std::vector<std::string> events;
    keys.onMidiMessage = [&events] (const juce::MidiMessage& m)
    { events.push_back (juce::String::toHexString (m.getRawData (), m.getRawDataSize ()).toStdString ()); };
    keys.onLayoutChanged = [&events, this] (bool full, int lowest)
    {
        EXPECT_EQ (keys.fullRange, full) << "the layout is set before it is reported";
        events.push_back ("layout " + std::to_string (full) + " " + std::to_string (lowest));
    };
    keys.midiChannelForTouch = [] (int pointer) { return pointer + 1; };

    const auto g = keys.geometry ();
    auto cell = [&g] (int k) { return g.cellBounds (k).getCentre (); };

    // Two held notes and a held strip: all released, in pointer order, then the report.
    keys.pointerDown (1, onKey (62));
    keys.pointerDown (0, onKey (60));
    keys.pointerDown (2, {6.0f + 1.5f * g.columnWidth, g.stripBounds (1).getY ()});
    events.clear ();
    keys.pointerDown (3, cell (0));
    EXPECT_EQ (events, (std::vector<std::string>{"80 3c 00", "e0 00 40", "81 3e 00", "e1 00 40", "b0 01 00",
                                                 "layout 0 60"}));
    EXPECT_TRUE (keys.pointerNotes.empty ());
    EXPECT_EQ (keys.activeStrip, -1);

    const struct
    {
        int cell;
        const char* event; // nullptr: nothing changes
        bool full;
        int lowest;
    } steps[] = {
        {0, nullptr, false, 60},       // already at the top
        {2, "layout 0 48", false, 48}, // down
        {2, "layout 0 36", false, 36},
        {2, "layout 0 24", false, 24},
        {2, nullptr, false, 24}, // already at the bottom
        {1, nullptr, false, 24}, // the octave label is not a button
        {3, "layout 1 24", true, 24},
        {0, nullptr, true, 24}, // octave steps do nothing on the full range
        {2, nullptr, true, 24},
        {3, "layout 0 24", false, 24},
    };
    for (const auto& s : steps)
    {
        events.clear ();
        keys.pointerDown (0, cell (s.cell));
        keys.pointerUp (0);
        if (s.event == nullptr)
            EXPECT_TRUE (events.empty ()) << s.cell;
        else
            EXPECT_EQ (events, (std::vector<std::string>{s.event})) << s.cell;
        EXPECT_EQ (keys.fullRange, s.full);
        EXPECT_EQ (keys.lowestNote, s.lowest);
    }

    // The note display above the cells is not a button either.
    events.clear ();
    keys.pointerDown (0, {g.buttonX + 10.0f, 20.0f});
    EXPECT_TRUE (events.empty ());
}

TEST_F (Overlay, APointerHoldingAKeyIsReleasedWhileAnotherDragsTheBendStrip)
{
    keys.midiChannelForTouch = [] (int pointer) { return pointer + 2; };
    const auto g = keys.geometry ();

    keys.pointerDown (0, onKey (64, 0.0f));
    keys.pointerDown (1, {6.0f + 0.5f * g.columnWidth, g.stripBounds (0).getY ()});
    ASSERT_EQ (keys.activeStrip, 0);
    sent.clear ();
    keys.pointerDrag (1, {6.0f + 0.5f * g.columnWidth, g.stripBounds (0).getBottom ()});
    EXPECT_EQ (sent, (Bytes{{0xE0, 0, 0}}));

    sent.clear ();
    keys.pointerUp (0);
    EXPECT_EQ (sent, (Bytes{{0x81, 64, 0}, {0xE1, 0, 64}})) << "its own note-off and bend centre";
    EXPECT_EQ (keys.activeStrip, 0) << "the strip stays held by the other pointer";

    sent.clear ();
    keys.pointerUp (1);
    EXPECT_EQ (sent, (Bytes{{0xE0, 0, 64}}));
    EXPECT_EQ (keys.activeStrip, -1);
}

TEST_F (Overlay, TwoPointersPlayOnTheirOwnChannelsAndARepeatedPressEndsTheFirstNote)
{
    keys.midiChannelForTouch = [] (int pointer) { return pointer == 0 ? 2 : 9; };
    keys.pointerDown (0, onKey (60, 0.0f));
    keys.pointerDown (1, onKey (67, 0.0f));
    EXPECT_EQ (sent, (Bytes{{0xB1, 74, 64}, {0x91, 60, 35}, {0xB8, 74, 64}, {0x98, 67, 35}}));
    EXPECT_EQ (keys.lastNote, 67);

    sent.clear ();
    keys.pointerDown (1, onKey (69, 0.0f));
    EXPECT_EQ (sent, (Bytes{{0x88, 67, 0}, {0xE8, 0, 64}, {0xB8, 74, 64}, {0x98, 69, 35}}));

    sent.clear ();
    keys.pointerUp (1);
    EXPECT_EQ (sent, (Bytes{{0x88, 69, 0}, {0xE8, 0, 64}}));
    ASSERT_EQ (keys.pointerNotes.size (), 1u);
    EXPECT_EQ (keys.pointerNotes.begin ()->second.note, 60);

    // A channel outside 1..16 is held inside it.
    keys.midiChannelForTouch = [] (int) { return 40; };
    sent.clear ();
    keys.pointerDown (4, onKey (50));
    EXPECT_EQ (sent[1][0], 0x9F);
}

TEST_F (Overlay, RandomPointerPlayLeavesNoNoteSounding)
{
    keys.midiChannelForTouch = [] (int pointer) { return 1 + pointer % 16; };
    std::mt19937 random (20261227);
    std::uniform_real_distribution<float> x (0.0f, 1012.0f), y (0.0f, 412.0f);
    std::uniform_int_distribution<int> pointer (0, 3), action (0, 2);
    for (int step = 0; step < 4000; ++step)
    {
        const int p = pointer (random);
        switch (action (random))
        {
        case 0: keys.pointerDown (p, {x (random), y (random)}); break;
        case 1: keys.pointerDrag (p, {x (random), y (random)}); break;
        default: keys.pointerUp (p); break;
        }
    }
    keys.releaseAllNotes ();
    EXPECT_TRUE (keys.pointerNotes.empty ());
    EXPECT_EQ (keys.activeStrip, -1);
    expectBalanced (sent);
    int noteOns = 0;
    for (const auto& m : sent)
        noteOns += (m[0] & 0xf0) == 0x90 ? 1 : 0;
    EXPECT_GT (noteOns, 100) << "the walk played notes";
}

TEST_F (Overlay, TheNewestSoundingVoiceNamesTheNoteOnDisplay)
{
    auto view = [] (std::initializer_list<std::pair<float, float>> notesAndLevels)
    {
        PerformanceKeysOverlay::VoiceView v;
        size_t j = 0;
        for (const auto& [note, level] : notesAndLevels)
        {
            v.voices[j].note = note;
            v.voices[j].level = level;
            ++j;
        }
        return v;
    };

    keys.updateVoices (view ({{60, 1.0f}}));
    EXPECT_EQ (keys.lastNote, 60);
    keys.updateVoices (view ({{60, 1.0f}, {64, 0.5f}}));
    EXPECT_EQ (keys.lastNote, 64);
    keys.lastNote = 10;
    keys.updateVoices (view ({{60, 1.0f}, {64, 0.5f}}));
    EXPECT_EQ (keys.lastNote, 10) << "voices that go on sounding are not new";
    keys.updateVoices (view ({{62, 1.0f}, {64, 0.0005f}}));
    EXPECT_EQ (keys.lastNote, 62) << "a slot that changes its note is new; a level of 0.0005 is silent";
    keys.updateVoices (view ({{62, 1.0f}, {70, 1.0f}, {66, 1.0f}}));
    EXPECT_EQ (keys.lastNote, 66) << "the last new slot wins";
    keys.updateVoices (view ({{62, 1.0f}, {70, 1.0f}, {66, 1.0f}, {200, 1.0f}}));
    EXPECT_EQ (keys.lastNote, 127);
    EXPECT_FLOAT_EQ (keys.voiceView.voices[3].note, 200.0f);
}

TEST_F (Overlay, PaintShowsKeysHighlightsAndOneMarkerPerHeldVoice)
{
    const auto g = keys.geometry ();
    auto render = [this]
    {
        juce::Image image (juce::Image::ARGB, keys.getWidth (), keys.getHeight (), true);
        juce::Graphics graphics (image);
        keys.paintEntireComponent (graphics, false);
        return image;
    };
    auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed () - b.getRed ()) <= 2 && std::abs (a.getGreen () - b.getGreen ()) <= 2
               && std::abs (a.getBlue () - b.getBlue ()) <= 2;
    };

    auto image = render ();
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff090b0f));
    const auto whiteKey = keys.keyBounds (g, 50), blackKey = keys.keyBounds (g, 51);
    EXPECT_TRUE (near (image.getPixelAt ((int)whiteKey.getCentreX (), 350), juce::Colour (0xffd9d9d9)));
    EXPECT_TRUE (near (image.getPixelAt ((int)blackKey.getCentreX (), 150), juce::Colour (0xff1f1f22)));
    // Strip 1 at rest shows wheel 0: its background near the top.
    EXPECT_TRUE (near (image.getPixelAt ((int)g.stripBounds (1).getCentreX (), 100), juce::Colour (0xff1d2329)));

    // A sounding voice on 50 lights its key and draws a marker at its slide
    // height; a held pointer on 55 with a voice there shows only the pointer's marker.
    PerformanceKeysOverlay::VoiceView view;
    view.controllerValues[0] = 1.0f; // wheel full: strip 1 filled to the top
    view.voices[0] = {50.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    view.voices[1] = {55.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    keys.updateVoices (view);
    keys.pointerDown (0, onKey (55, 0.3f));
    image = render ();

    const juce::Colour fullHighlight (0x73, 0xcc, 0xff);
    // Beside the marker's line down the key's centre.
    EXPECT_TRUE (near (image.getPixelAt ((int)whiteKey.getCentreX () + 5, 200), fullHighlight));
    const float base = 6.0f + 0.9f * 400.0f; // slide 0: near the key's bottom
    const auto marker = image.getPixelAt ((int)whiteKey.getCentreX (), (int)base);
    EXPECT_TRUE (near (marker, juce::Colour::fromFloatRGBA (0.65f, 0.12f, 0.15f, 1.0f))) << marker.toDisplayString (true);

    const auto held = onKey (55, 0.3f);
    EXPECT_TRUE (near (image.getPixelAt ((int)held.x, (int)held.y), juce::Colour::fromFloatRGBA (1.0f, 0.12f, 0.15f, 1.0f)))
        << "the pointer's marker takes the voice's pressure";
    EXPECT_TRUE (near (image.getPixelAt ((int)held.x, (int)base + 2), fullHighlight))
        << "no second marker for the voice under the pointer";
    EXPECT_TRUE (near (image.getPixelAt ((int)g.stripBounds (1).getCentreX (), 100), juce::Colour (0xff349aba)));
}
