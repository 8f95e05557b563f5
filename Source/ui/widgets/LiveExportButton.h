#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvo
{
// The live-export toggle: "REC" asks where to record (a WAV file) and hands
// the destination to onStart; "STOP" calls onStop and then offers the finished
// file for MP3 conversion. The button records nothing itself: the processor's
// recorder does, and it also owns any encoder it starts, so closing the editor
// never orphans one.
class LiveExportButton : public juce::TextButton
{
public:
    LiveExportButton (juce::String defaultFileName, std::function<void (const juce::File&)> onStart,
                      std::function<void ()> onStop);
    ~LiveExportButton () override;

    // What a click does once it has flipped the toggle state: on opens the
    // dialog; off stops, shows "REC" and offers the recording for conversion.
    void handleClick ();
    // Opens the save dialog at proposedDestination.
    void chooseDestination ();
    // The dialog's answer: an empty file means it was cancelled.
    void destinationChosen (const juce::File& result);
    // After a stop: hands an existing recorded file to onConvert. An existing
    // MP3 of that name that the user did not choose is only replaced after
    // asking.
    void startMp3Conversion (const juce::File& file);
    // Back to "REC" without calling anything, e.g. when the recorder could not
    // start: a failed start must never look like a recording.
    void returnToIdle ();

    // The file named defaultFileName + ".wav" in the folder of the last
    // destination chosen when it still exists, else in the music folder when
    // it exists, else in the home folder, else in the working folder.
    juce::File proposedDestination () const;

    juce::String defaultFileName;
    std::function<void (const juce::File&)> onStart;
    std::function<void ()> onStop;
    // Converts a finished recording to MP3 (the editor points it at the
    // processor's recorder); unset, nothing is converted.
    std::function<void (const juce::File&)> onConvert;
    // Asks whether an existing file may be replaced, answering through the
    // second argument: the recording's WAV, and the MP3 made from it. The save
    // dialog itself asks nothing. Unset, an existing file is never replaced.
    std::function<void (const juce::File&, std::function<void (bool)>)> askToReplace;

    juce::File recordedFile;
    juce::File chosenFile; // the name the dialog confirmed
    std::unique_ptr<juce::FileChooser> fileChooser;

private:
    void clicked () override;
    void beginRecording (const juce::File& file);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveExportButton)
};

// "take.wav already exists in FOLDER. Recording will replace it."
juce::String liveExportReplaceMessage (const juce::File& file);

// The save dialog for a live export: "Live export destination", *.wav, native.
std::unique_ptr<juce::FileChooser> makeLiveExportChooser (const juce::File& initialFile);
} // namespace kelvo
