// The standalone editor's performance keys strip: it plays through the
// processor's UI MIDI queue with the processor's member channels, bend range
// and slide controller; hiding it, by the keys toggle or by the visualization
// menu's "Virtual keys" item, or closing the editor ends every held note; and
// its own octave and range buttons are remembered for the next editor.

#include "EditorTestSupport.h"

#include "processor/ChannelExpressionState.h"
#include "ui/editor/VisualizationSettingsMenu.h"


#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace kelvo
{
namespace
{
using namespace kelvo::test;
using Bytes = std::vector<std::vector<int>>;

constexpr const char* product = "Kelvo Vorrel";

Bytes drain (FMProcessor& processor)
{
    Bytes out;
    processor.uiMidiQueue.drain ([&] (const juce::MidiMessage& m)
    {
        std::vector<int> bytes;
        for (int i = 0; i < m.getRawDataSize (); ++i)
            bytes.push_back (m.getRawData ()[i]);
        out.push_back (bytes);
    });
    return out;
}

std::vector<int> pitchBend (int channel, int value)
{
    return {0xe0 + channel - 1, value & 0x7f, (value >> 7) & 0x7f};
}

// True when the messages hold the expected ones one after another (other
// parts of the editor may send their own around them).
bool containsInOrder (const Bytes& messages, const Bytes& expected)
{
    return std::search (messages.begin (), messages.end (), expected.begin (), expected.end ()) != messages.end ();
}

void setPlainValue (FMProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

class EditorPerformanceKeys : public ::testing::Test
{
protected:
    void open ()
    {
        processor = makeProcessor (true);
        editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        ASSERT_NE (editor->performanceKeys, nullptr);
    }

    void showKeys ()
    {
        if (!editor->performanceKeys->isVisible ())
            editor->keysToggleButton->onClick ();
        ASSERT_TRUE (editor->performanceKeys->isVisible ());
        ASSERT_GT (editor->performanceKeys->getHeight (), 12);
        drain (*processor);
    }

    // A point on a key, at a fraction of the keys' height from their top.
    juce::Point<float> onKey (int note, float fraction) const
    {
        auto& keys = *editor->performanceKeys;
        const auto g = keys.geometry ();
        return {keys.noteX (g, (float)note), 6.0f + fraction * g.innerHeight};
    }

    FreshHome home;
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};

TEST_F (EditorPerformanceKeys, PlaysThroughTheQueueWithTheProcessorsChannelsBendRangeAndSlide)
{
    open ();
    setPlainValue (*processor, "expressionMode", (float)mpeLowerExpressionMode);
    setPlainValue (*processor, "mpeLowerMembers", 15.0f);
    setPlainValue (*processor, "mpePitchBendRange", 24.0f);
    setPlainValue (*processor, "slideController", 20.0f);
    showKeys ();
    auto& keys = *editor->performanceKeys;

    // Lower-zone members start on channel 2, one per pointer.
    keys.pointerDown (0, onKey (60, 0.0f));
    keys.pointerDown (1, onKey (64, 0.999f));
    const Bytes pressed = drain (*processor);
    const Bytes expectedPress = {{0xb1, 20, 64}, {0x91, 60, 35}, {0xb2, 20, 64}, {0x92, 64, 127}};
    EXPECT_EQ (pressed, expectedPress);

    // One semitone to the right with the processor's 24-semitone range.
    const auto g = keys.geometry ();
    const auto start = onKey (60, 0.0f);
    keys.pointerDrag (0, start.translated (g.whiteKeyWidth * 7.0f / 12.0f, 0.0f));
    const Bytes dragged = drain (*processor);
    ASSERT_EQ (dragged.size (), 2u);
    EXPECT_EQ (dragged[0], pitchBend (2, (int)std::nearbyint (8192.0 + 8191.0 / 24.0)));
    EXPECT_EQ (dragged[1], (std::vector<int>{0xb1, 20, 64}));

    // Outside the MPE modes every pointer plays on channel 1 with the
    // ordinary bend range.
    keys.pointerUp (0);
    keys.pointerUp (1);
    drain (*processor);
    setPlainValue (*processor, "expressionMode", (float)standardExpressionMode);
    setPlainValue (*processor, "pitchBendRange", 12.0f);
    keys.pointerDown (0, onKey (62, 0.5f));
    keys.pointerDrag (0, onKey (62, 0.5f).translated (-g.whiteKeyWidth * 7.0f / 12.0f, 0.0f));
    const Bytes standard = drain (*processor);
    ASSERT_EQ (standard.size (), 4u);
    EXPECT_EQ (standard[1][0], 0x90);
    EXPECT_EQ (standard[1][1], 62);
    EXPECT_EQ (standard[2], pitchBend (1, (int)std::nearbyint (8192.0 - 8191.0 / 12.0)));
}

// Both ways of hiding the strip must end what it holds: note-off and bend
// centre for each held pointer, in pointer order, before the strip goes.
TEST_F (EditorPerformanceKeys, HidingTheStripSendsTheHeldNotesNoteOffs)
{
    struct Way
    {
        const char* name;
        std::function<void (FMEditor&)> hide;
    };
    const Way ways[] = {
        {"keys toggle", [] (FMEditor& e) { e.keysToggleButton->onClick (); }},
        {"Virtual keys menu item",
         [] (FMEditor& e)
         {
             auto settings = e.visualizationSettings;
             ASSERT_TRUE (applyVisualizationMenuResult (settings, virtualKeysMenuId));
             e.applyVisualizationSettings (settings);
         }},
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        open ();
        setPlainValue (*processor, "expressionMode", (float)mpeLowerExpressionMode);
        showKeys ();
        auto& keys = *editor->performanceKeys;
        keys.pointerDown (0, onKey (55, 0.5f));
        keys.pointerDown (1, onKey (67, 0.5f));
        drain (*processor);

        way.hide (*editor);
        EXPECT_FALSE (keys.isVisible ());
        EXPECT_FALSE (editor->keysToggleButton->getToggleState ());
        EXPECT_TRUE (keys.pointerNotes.empty ());
        const Bytes released = drain (*processor);
        const Bytes expected = {{0x81, 55, 0}, pitchBend (2, 8192), {0x82, 67, 0}, pitchBend (3, 8192)};
        EXPECT_EQ (released, expected);
        EXPECT_EQ (visualizationSettingsFile (product).loadFileAsString ().trim (), "720 30 0 1 0 48");

        // Showing it again plays nothing by itself.
        way.hide (*editor);
        EXPECT_TRUE (keys.isVisible ());
        EXPECT_TRUE (drain (*processor).empty ());
        editor.reset ();
        processor.reset ();
    }
}

TEST_F (EditorPerformanceKeys, ClosingTheEditorReleasesTheHeldNoteAndAnActiveBend)
{
    open ();
    setPlainValue (*processor, "expressionMode", (float)mpeLowerExpressionMode);
    showKeys ();
    auto& keys = *editor->performanceKeys;
    const auto g = keys.geometry ();
    keys.pointerDown (0, onKey (72, 0.5f));
    // Pointer 1 holds the BEND strip near its top.
    const auto bend = g.stripBounds (PerformanceKeysOverlay::bendStrip);
    keys.pointerDown (1, {bend.getCentreX (), bend.getY () + 1.0f});
    drain (*processor);

    editor.reset ();
    const Bytes closing = drain (*processor);
    // The note on its member channel, then the strip back to its centre.
    const Bytes expected = {{0x81, 72, 0}, pitchBend (2, 8192), pitchBend (1, 8192)};
    EXPECT_TRUE (containsInOrder (closing, expected)) << ::testing::PrintToString (closing);
}

// The whole loop on screen: a press on the strip reaches the engine through
// the queue, and the refresh timer hands the sounding voice back to the strip.
TEST_F (EditorPerformanceKeys, ANoteItPlaysIsShownBackAsASoundingVoice)
{
    open ();
    setPlainValue (*processor, "expressionMode", (float)standardExpressionMode);
    showKeys ();
    ASSERT_TRUE (ignoreXErrors ());
    editor->setName ("Kelvo Vorrel");
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    // The first tick asks the engine to publish its voices.
    editor->timerCallback ();
    ASSERT_TRUE (processor->scopeBuffer->visualizationActive.load ());

    auto& keys = *editor->performanceKeys;
    keys.pointerDown (0, onKey (60, 0.5f));
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    keys.lastNote = -1;
    editor->timerCallback ();

    int sounding = 0;
    for (const auto& voice : keys.voiceView.voices)
        if (voice.level > 0.001f)
        {
            ++sounding;
            EXPECT_EQ (std::lround (voice.note), 60);
            // A press half-way down the key plays velocity 81.
            EXPECT_NEAR (voice.intensity, 81.0f / 127.0f, 1.0e-3f);
        }
    EXPECT_EQ (sounding, 1);
    // A voice that starts sounding becomes the shown note.
    EXPECT_EQ (keys.lastNote, 60);

    // Released, the voice fades: it no longer sounds at full level.
    keys.pointerUp (0);
    processor->processBlock (buffer, midi);
    editor->timerCallback ();
    for (const auto& voice : keys.voiceView.voices)
        EXPECT_LT (voice.level, 0.5f * 81.0f / 127.0f);
    editor->removeFromDesktop ();
}

TEST_F (EditorPerformanceKeys, TheStripsOctaveAndRangeButtonsAreRememberedByTheNextEditor)
{
    open ();
    setPlainValue (*processor, "expressionMode", (float)standardExpressionMode);
    showKeys ();
    auto& keys = *editor->performanceKeys;
    const auto g = keys.geometry ();
    keys.pointerDown (0, onKey (50, 0.5f));
    drain (*processor);

    // Octave up: the held note ends first, then the layout is stored.
    const auto up = g.cellBounds (0).getCentre ();
    keys.pointerDown (1, up);
    keys.pointerUp (1);
    const Bytes released = drain (*processor);
    const Bytes expected = {{0x80, 50, 0}, pitchBend (1, 8192)};
    EXPECT_EQ (released, expected);
    EXPECT_EQ (keys.lowestNote, 60);
    EXPECT_EQ (editor->visualizationSettings.keysLowestNote, 60);
    EXPECT_EQ (visualizationSettingsFile (product).loadFileAsString ().trim (), "720 30 1 1 0 60");

    const auto fullRange = g.cellBounds (3).getCentre ();
    keys.pointerDown (1, fullRange);
    keys.pointerUp (1);
    EXPECT_TRUE (editor->visualizationSettings.keysFullRange);
    EXPECT_EQ (visualizationSettingsFile (product).loadFileAsString ().trim (), "720 30 1 1 1 60");

    editor.reset ();
    editor = openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->performanceKeys->isVisible ());
    EXPECT_TRUE (editor->keysToggleButton->getToggleState ());
    EXPECT_TRUE (editor->performanceKeys->fullRange);
    EXPECT_EQ (editor->performanceKeys->lowestNote, 60);
}
} // namespace
} // namespace kelvo
