#pragma once

// The standalone program's audio and MIDI device panel: audio system (where
// the framework offers more than one, as ALSA and JACK), output device, sample
// rate, buffer size, output channels and MIDI inputs, each choice written back
// into the device manager as a whole set-up. Audio input is never used. A
// choice that cannot be opened is named with the reason above the controls,
// and the device that played before plays on.

#include "ui/widgets/PresetActionButton.h"
#include "ui/widgets/ThemePalette.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvo
{
class SynthDeviceSettings : public juce::Component,
                            private juce::ChangeListener,
                            private juce::AudioIODeviceType::Listener,
                            private juce::AsyncUpdater
{
public:
    struct ExtraRow
    {
        juce::Component* component = nullptr;
        int height = 0;
        int gap = 0;
    };

    using MidiInputList = std::function<juce::Array<juce::MidiDeviceInfo> ()>;

    SynthDeviceSettings (juce::AudioDeviceManager& manager, const AccentColours& colours);
    ~SynthDeviceSettings () override;

    // Takes the components in (not owned) and stacks each existing, visible one
    // full width above the device controls; hidden or absent rows take no space.
    void setExtraRows (std::vector<ExtraRow> rows);

    // Rebuilds every control from the device manager.
    void refresh ();

    void resized () override;

    // Where the device controls start below the extra rows.
    int deviceControlsTop () const noexcept { return controlsTop; }

    // Where the list of MIDI inputs comes from (the system's list unless a test
    // replaces it). The list is looked at once a second; a change refreshes.
    void setMidiInputListSource (MidiInputList source);

    static constexpr int midiPollIntervalMs = 1000;
    static constexpr const char* stereoLimitMessage =
        "Stereo output: select at most two channels. Deselect an output first.";
    // Shown above the output row while no audio device is open.
    static constexpr const char* noDeviceMessage = "No audio output device was found. Connect one, or start a sound "
                                                   "server (JACK or PulseAudio), then choose it here.";
    static constexpr int noticeGap = 6;
    // Shown when JACK is chosen and no server answers.
    static constexpr const char* noJackServerMessage =
        "Could not use JACK: no JACK server is running. Start one, then choose JACK again.";

    // The controls, for the settings page's layout and for tests.
    juce::ComboBox deviceTypeBox, outputDeviceBox, sampleRateBox, bufferSizeBox;
    PresetActionButton outputChannelsButton;
    juce::Label statusLabel;
    // A sentence wrapped over as many lines as the panel's width needs.
    struct Notice : juce::Component
    {
        juce::String text;
        juce::Font font{13.0f};
        juce::Colour colour;
        juce::TextLayout layoutFor (int width) const;
        int heightFor (int width) const;
        void paint (juce::Graphics& g) override;
    };
    Notice noDeviceNotice;
    // Why the last choice could not be opened; hidden after one that could.
    Notice failureNotice;
    juce::Viewport viewport;
    juce::Component content;
    std::vector<std::unique_ptr<PresetActionButton>> midiInputButtons;
    std::vector<std::unique_ptr<PresetActionButton>> outputChannelButtons;
    std::unique_ptr<juce::Label> deviceTypeCaption, outputCaption, sampleRateCaption, bufferSizeCaption,
        midiInputsCaption;

    void toggleOutputChannel (int channel);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void audioDeviceListChanged () override;
    void handleAsyncUpdate () override;

    void applySetup (juce::AudioDeviceManager::AudioDeviceSetup setup);
    void applyDeviceType ();
    void applyOutputDevice ();
    // After a choice failed: opens the device that played before it again
    // (of the given type, with the given set-up); whether one plays now.
    bool reopenPrevious (const juce::String& type, const juce::AudioDeviceManager::AudioDeviceSetup& previous,
                         bool hadDevice);
    // Shows why a choice failed, and which device plays on when one does.
    void showFailure (const juce::String& sentence, bool previousPlays);
    // More than one device type: the audio system row is shown.
    bool offersDeviceTypes () const;
    void applySampleRate ();
    void applyBufferSize ();
    void pollMidiInputs ();
    juce::StringArray midiInputIdentifiers () const;
    // Enables a control and gives it the colours of its state: a switched-off
    // control is drawn in grey, so that it never looks as if it would act.
    void showEnabled (juce::ComboBox& box, bool enabled);
    void showEnabled (PresetActionButton& button, bool enabled);

    // Looks at the MIDI input list now and then: the framework has no
    // notification of plugged or removed MIDI devices.
    struct MidiListPoll : juce::Timer
    {
        std::function<void ()> onTick;
        void timerCallback () override
        {
            if (onTick)
                onTick ();
        }
    };

    juce::AudioDeviceManager& deviceManager;
    juce::Colour highlight, primary, secondary;
    std::vector<ExtraRow> extraRows;
    juce::Array<double> sampleRates;
    juce::Array<int> bufferSizes;
    MidiInputList midiInputList;
    juce::StringArray knownMidiInputs;
    MidiListPoll midiDeviceListConnection;
    bool updating = false;
    int controlsTop = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthDeviceSettings)
};
} // namespace kelvo
