#pragma once

// The Keyboard page's instrument keyboard: two rows of piano keys played with
// the mouse or touch (each pointer on its own MIDI channel, bending and
// sliding its own note) and from the computer keyboard, with HOLD, three
// wheels, octave and velocity controls and a fullscreen mode. It produces MIDI
// messages only, through onMidiMessage.

#include "platform/PhysicalKeys.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/PresetActionButton.h"
#include "ui/widgets/ToastNotification.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace kelvo
{
struct KeyRowEntry
{
    juce::juce_wchar key;
    juce::uint32 semitone;
    juce::uint32 black;
};

using KeyRow = std::array<KeyRowEntry, 17>;
extern const KeyRow upperKeyRow;
extern const KeyRow lowerKeyRow;
extern const std::array<juce::juce_wchar, 6> gapKeys;

class VirtualKeyboard : public juce::Component, private juce::Timer, private juce::KeyListener
{
public:
    struct PointerNote
    {
        juce::juce_wchar key = 0;
        float pressX = 0.0f, pressY = 0.0f;
        juce::Rectangle<int> row;
        float pressPitch = 0.0f;
        int channel = 1;
        int bendRange = 2;
    };

    struct CenteredWheelLookAndFeel : public juce::LookAndFeel_V4
    {
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minPos,
                               float maxPos, juce::Slider::SliderStyle, juce::Slider&) override;
        juce::Colour colour;
    };

    struct FullscreenButton : public juce::Button
    {
        explicit FullscreenButton (juce::Colour c) : juce::Button ("Keyboard fullscreen"), colour (c) {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
        juce::Colour colour;
        bool fullscreen = false;
    };

    explicit VirtualKeyboard (juce::Colour accentColour);
    ~VirtualKeyboard () override;

    void attachParameters (juce::AudioProcessorValueTreeState& state);
    void releaseAllNotes ();
    bool isPowerOn () const noexcept { return powerOn; }

    // The mouse handlers route here by the event's source index, so that
    // every pointer rule holds (and can be exercised) per pointer.
    void pointerDown (int index, juce::Point<float> position);
    void pointerDrag (int index, juce::Point<float> position);
    void pointerUp (int index);

    // The key query the computer-key poll reads (the desktop's by default).
    void setPhysicalKeyState (std::unique_ptr<PhysicalKeyState> state);

    void togglePower ();
    void toggleHold ();
    void toggleFullscreen ();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged () override;
    void parentHierarchyChanged () override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType) override;
    void resized () override;

    std::function<void (const juce::MidiMessage&)> onMidiMessage;
    std::function<void (bool)> onPowerChanged;
    std::function<void (bool)> onFullscreenChanged;
    std::function<int (int)> midiChannelForTouch;
    std::function<int ()> pitchBendRange;
    std::function<int ()> slideController;

    // Note state (message thread only).
    int noteForKey (juce::juce_wchar key) const;
    void pressKey (juce::juce_wchar key, int channel);
    void liftKey (juce::juce_wchar key);
    void stopKeyNote (juce::juce_wchar key);
    void releaseLatchedKeys ();
    void liftAllKeys ();
    int channelForKey (juce::juce_wchar key) const;
    juce::Rectangle<int> upperRowBounds () const;
    juce::Rectangle<int> lowerRowBounds () const;
    static juce::juce_wchar keyAtPosition (const KeyRow& table, juce::Rectangle<int> row, juce::Point<float> point);
    static float pitchPositionAt (juce::juce_wchar key, juce::Rectangle<int> row, float px);
    static juce::Rectangle<float> keyRectangle (const KeyRow& table, int entry, juce::Rectangle<int> row);
    void pollComputerKeys ();
    // Where the key of a table character stands (row -1 for a character of
    // no key), what that key types on the current layout (the table's own
    // character when unknown; 0 for an unknown shifted one), and its label.
    static KeyPosition keyPositionOf (juce::juce_wchar key);
    juce::juce_wchar typedCharacterOf (juce::juce_wchar key, bool shifted) const;
    juce::String keyLabel (juce::juce_wchar key) const;

    void setUpperOctave (int n);
    void setLowerOctave (int n);
    void setUpperVelocity (int n);
    void setLowerVelocity (int n);

    juce::Colour accent;
    bool powerOn = false;
    bool fullscreen = false;
    int upperOctave = 5, lowerOctave = 4, upperVelocity = 96, lowerVelocity = 96;
    bool holdEnabled = false;
    std::set<juce::juce_wchar> heldKeys, computerHeldKeys, latchedKeys, bentKeys;
    // The note keys that the last poll found physically down.
    std::set<juce::juce_wchar> computerKeysDown;
    // Whether the last poll found the keyboard focus in the window.
    bool windowHadFocus = true;
    std::map<juce::juce_wchar, int> keyNotes, keyChannels;
    std::map<int, PointerNote> pointerNotes;
    juce::Rectangle<int> keyboardArea;

    MinimalPowerButton powerButton;
    // Text height of the eight "+" and "-" buttons, whatever their height.
    static constexpr float signFontHeight = 12.0f;
    PresetActionButton upperOctavePlus, upperOctaveMinus, lowerOctavePlus, lowerOctaveMinus;
    juce::Label upperOctaveLabel, lowerOctaveLabel, upperLastNoteLabel, lowerLastNoteLabel;
    PresetActionButton upperVelocityPlus, upperVelocityMinus, lowerVelocityPlus, lowerVelocityMinus;
    juce::Label upperVelocityLabel, lowerVelocityLabel;
    juce::Slider pitchBendWheel, modulationWheel, expressionWheel;
    CenteredWheelLookAndFeel wheelLookAndFeel;
    juce::Label bendCaption, wheelCaption, expressionCaption, title, informationLabel;
    PresetActionButton holdButton;
    FullscreenButton fullscreenButton;
    // The short note a click on the keys of a keyboard that is off shows.
    std::unique_ptr<ToastNotification> powerHint;
    // In fullscreen, the keys' distance from the top and bottom edges and
    // from the right one (the panel's frame lies 8 px in).
    static constexpr int fullscreenKeyMargin = 18;

private:
    void timerCallback () override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    bool keyStateChanged (bool isKeyDown, juce::Component*) override;

    void send (const juce::MidiMessage& m);
    void sendSlide (const PointerNote& pointer, juce::Point<float> position);
    int slideControllerNumber () const;
    bool isComputerKeyDown (juce::juce_wchar c) const;
    bool windowHasKeyboardFocus ();
    bool isNoteOrGapCharacter (juce::juce_wchar c) const;
    static juce::juce_wchar toLowerKeyCharacter (juce::juce_wchar c);
    void updateKeyListenerTarget ();
    void setupWheel (juce::Slider&, double minimum, double maximum, double start);
    void layoutWheels (int x, int y, int w, int h);
    void layoutRowControls (int x, int y, int w, int h, juce::Component& octavePlus, juce::Component& octaveValue,
                            juce::Component& octaveMinus, juce::Component& lastNote, juce::Component& velocityPlus,
                            juce::Component& velocityValue, juce::Component& velocityMinus);
    static void layoutControlStack (int x, int y, int w, int h, juce::Component& top, juce::Component& middle,
                                    juce::Component& bottom);
    void refreshOctaveLabels ();
    void refreshVelocityLabels ();
    void updatePowerAppearance ();
    void showPowerHint ();
    void layoutPowerHint ();
    void paintKeyRow (juce::Graphics& g, const KeyRow& table, juce::Rectangle<int> row);

    juce::RangedAudioParameter* upperOctaveParameter = nullptr;
    juce::RangedAudioParameter* lowerOctaveParameter = nullptr;
    juce::RangedAudioParameter* upperVelocityParameter = nullptr;
    juce::RangedAudioParameter* lowerVelocityParameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> upperOctaveAttachment, lowerOctaveAttachment,
        upperVelocityAttachment, lowerVelocityAttachment;
    std::unique_ptr<PhysicalKeyState> physicalKeys;
    juce::Component* keyListenerTarget = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualKeyboard)
};
} // namespace kelvo
