#pragma once

// A full-width expression keyboard for mouse, pen or touch: every pointer plays
// its own note on its own channel, bends by moving sideways and slides by
// moving up and down; seven strips send or show the global controllers; every
// sounding voice is drawn over its key by pitch, slide and pressure.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>

namespace kelvo
{
class PerformanceKeysOverlay : public juce::Component
{
public:
    // One voice slot as the processor shows it.
    struct VoiceDisplay
    {
        float note = 0.0f;     // MIDI note, a whole number
        float bend = 0.0f;     // current pitch offset in semitones
        float pressure = 0.0f; // 0..1, marker size
        float slide = 0.5f;    // 0..1, marker height
        float intensity = 0.0f;
        float level = 0.0f; // the voice sounds while above 0.001
    };

    struct VoiceView
    {
        // Wheel, expression, pressure, slide, LFO and swell.
        std::array<float, 6> controllerValues{};
        std::array<VoiceDisplay, 16> voices{};
    };

    struct PointerNote
    {
        int note = 0;
        int channel = 1;
        juce::Point<float> downPosition, lastPosition;
    };

    enum Column
    {
        bendStrip,
        wheelStrip,
        expressionStrip,
        pressureStrip,
        slideStrip,
        lfoColumn,
        swellColumn,
        numColumns
    };
    static constexpr int numStrips = 5;

    // Everything the overlay draws and hit-tests, from its current size.
    struct Geometry
    {
        float innerWidth = 0, innerHeight = 0; // w' and h'
        float stripAreaWidth = 0, columnWidth = 0, captionHeight = 0;
        float buttonX = 0, buttonWidth = 0, noteDisplayHeight = 0, cellY = 0, cellHeight = 0;
        float keysX = 0, keysWidth = 0, whiteKeyWidth = 0;

        juce::Rectangle<float> stripBounds (int column) const;
        juce::Rectangle<float> cellBounds (int cell) const;
    };

    explicit PerformanceKeysOverlay (juce::Colour accent);
    ~PerformanceKeysOverlay () override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The mouse handlers forward here with the event's pointer index, so that
    // several pointers can be driven where the framework delivers only one.
    void pointerDown (int pointer, juce::Point<float> position);
    void pointerDrag (int pointer, juce::Point<float> position);
    void pointerUp (int pointer);

    // fullRange shows notes 21..108; otherwise 49 keys from n rounded down to
    // an octave, held to 24..60.
    void setLayout (bool fullRange, int lowestNote);
    void updateVoices (const VoiceView& view);
    // Note-off and bend centre for every held pointer; an active strip goes
    // back to its resting value.
    void releaseAllNotes ();

    Geometry geometry () const;
    int firstNote () const;
    int lastNoteOfRange () const;
    static bool isBlackKey (int note);
    int whiteKeyCount () const;
    // x of a (fractional) note: a white key's centre, a black key's boundary.
    float noteX (const Geometry& g, float note) const;
    juce::Rectangle<float> keyBounds (const Geometry& g, int note) const;
    // The key under a point, black keys first; -1 for none.
    int keyAt (juce::Point<float> position) const;

    std::function<void (const juce::MidiMessage&)> onMidiMessage;
    std::function<int (int)> midiChannelForTouch;
    std::function<int ()> pitchBendRange;
    std::function<int ()> slideController;
    std::function<void (bool fullRange, int lowestNote)> onLayoutChanged;

    juce::Colour accentColour;
    VoiceView voiceView;
    std::map<int, PointerNote> pointerNotes;
    std::array<float, numStrips> stripValues{0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
    int activeStrip = -1;
    bool fullRange = false;
    int lowestNote = 48;
    int lastNote = -1;

private:
    void send (const juce::MidiMessage& message);
    void sendStrip (int strip, float value);
    float stripValueAt (const Geometry& g, int strip, float y) const;
    void releasePointerNote (const PointerNote& entry);
    void pressButtonColumn (const Geometry& g, juce::Point<float> position);
    void pressKey (const Geometry& g, int pointer, juce::Point<float> position);
    int slideControllerNumber () const;

    void paintStrips (juce::Graphics& g, const Geometry& geo) const;
    void paintButtonColumn (juce::Graphics& g, const Geometry& geo) const;
    void paintKeys (juce::Graphics& g, const Geometry& geo) const;
    void paintMarker (juce::Graphics& g, const Geometry& geo, int note, juce::Point<float> at, float pressure) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceKeysOverlay)
};
} // namespace kelvo
