// The editor's on-screen keyboard plays through the processor's UI MIDI queue
// and releases what still sounds when the editor closes.

#include "EditorTestSupport.h"

#include <vector>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
// Empties the processor's UI MIDI queue into plain byte vectors, one for each message, oldest
// handed over first. Each call starts its own list, so a test drains once to discard earlier
// traffic and again to see what one action queued.
std::vector<std::vector<int>> drain (FMProcessor& processor)
{
    std::vector<std::vector<int>> out;
    processor.uiMidiQueue.drain ([&] (const juce::MidiMessage& m)
    {
        std::vector<int> bytes;
        for (int i = 0; i < m.getRawDataSize (); ++i)
            bytes.push_back (m.getRawData ()[i]);
        out.push_back (bytes);
    });
    return out;
}
} // namespace

TEST (EditorVirtualKeyboard, NotesGoThroughTheQueueAndClosingReleasesThem)
{
    // Locals are destroyed in reverse order, so the toolkit and the home folder declared here
    // outlive the processor and the editor.
    juce::ScopedJuceInitialiser_GUI gui;
    FreshHome home;
    auto processor = makeProcessor (true);
    auto editor = openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    auto& keyboard = *editor->virtualKeyboard;
    keyboard.setSize (698, 201);
    keyboard.togglePower ();
    drain (*processor);

    const auto row = keyboard.lowerRowBounds ();
    // A tenth of the row is one key's width. Half of that from the left edge and 80 % of the way
    // down is a point on the first key, which must sound note 60.
    const float ww = row.getWidth () / 10.0f;
    keyboard.pointerDown (0, { row.getX () + 0.5f * ww, row.getY () + row.getHeight () * 0.8f });
    const auto pressed = drain (*processor);
    ASSERT_FALSE (pressed.empty ());
    EXPECT_EQ ((pressed.back () [0] & 0xf0), 0x90);
    EXPECT_EQ (pressed.back ()[1], 60);
    const int channelByte = pressed.back ()[0] & 0x0f;

    editor.reset ();
    const auto closing = drain (*processor);
    bool noteOff = false;
    // The release must carry the channel of the press: with channel nibble 0 that is status 0x80
    // followed by 60. The whole batch is searched, as closing may queue other messages too.
    for (const auto& m : closing)
        noteOff = noteOff || (m[0] == 0x80 + channelByte && m[1] == 60);
    EXPECT_TRUE (noteOff) << "closing the editor left note 60 sounding";
}
