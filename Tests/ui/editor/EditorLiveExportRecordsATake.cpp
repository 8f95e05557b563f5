// Live export in the standalone editor, from the confirmed destination to
// the finished WAV file: the count-in toasts, the RECORD button's texts, a
// stop during the count-in, a destination that cannot be written, a fresh
// home folder without a music folder and a file of the recorded name that
// already exists.

#include "EditorTestSupport.h"

#include "platform/UserFolders.h"

#include <juce_audio_formats/juce_audio_formats.h>


namespace kelvo
{
namespace
{
using namespace kelvo::test;

// Drives live export in a standalone editor without its file dialog and without an audio device.
// The fixture holds a prepared processor and an editor whose millisecond clock is the member
// clock, so the count-in advances only when tick() moves that number and runs the timer callback.
// confirm() enters where the dialog would hand over the chosen file, tick() carries the count-in
// on to the recorder's start, and stop() ends either stage. The tests then compare the toast, the
// button texts, the recorder's state and the files in a fresh home folder.
class EditorLiveExport : public ::testing::Test
{
protected:
    void SetUp () override
    {
        processor = makeProcessor (true);
        // As a wrapper does it: the rate first, then prepare.
        processor->setRateAndBufferSizeDetails (44100.0, 256);
        processor->prepareToPlay (44100.0, 256);
        editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        editor->setSize (726, 527);
        // The lambda reads the member at each call, so a later change of clock reaches the editor
        // without setting it again.
        editor->millisecondClock = [this] { return clock; };
        ASSERT_NE (editor->liveExportButton, nullptr);
        ASSERT_NE (editor->recordButton, nullptr);
    }

    void TearDown () override
    {
        // The editor closes while its processor still exists, and the recorder is stopped before
        // the processor goes, so a test that ends in the middle of a take leaves no file open.
        editor.reset ();
        // TearDown also runs when SetUp was cut short. The derived fixture may skip before it has
        // made a processor, so the pointer can be null here.
        if (processor != nullptr)
            processor->liveExportRecorder.stop ();
        processor.reset ();
    }

    // What a click on RECORD and a confirmed dialog do, without the dialog.
    void confirm (const juce::File& chosen)
    {
        // A real click turns the toggle before its handler runs. Setting it silently gives the
        // same state without starting the handler, which would ask for a file.
        editor->liveExportButton->setToggleState (true, juce::dontSendNotification);
        editor->liveExportButton->destinationChosen (chosen);
    }

    void stop ()
    {
        // The toggle goes off first, so that handleClick finds the button as a second click would
        // leave it and takes the stopping path.
        editor->liveExportButton->setToggleState (false, juce::dontSendNotification);
        editor->liveExportButton->handleClick ();
    }

    // The callback runs synchronously, so a test can check its result on the next line without a
    // message loop.
    void tick (juce::uint32 advance)
    {
        clock += advance;
        editor->timerCallback ();
    }

    // With no toast on screen these give an empty string, so an expectation fails with a readable
    // message instead of following a null pointer.
    juce::String title () const { return editor->toast != nullptr ? editor->toast->title : juce::String (); }
    juce::String message () const { return editor->toast != nullptr ? editor->toast->message : juce::String (); }

    // Members are destroyed in reverse order: the editor, then the processor, and the home folder
    // last, after everything that may still write into it.
    FreshHome home;
    juce::uint32 clock = 5000;
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};

TEST_F (EditorLiveExport, ACountInOfThreeSecondsThenA16BitStereoTakeAtTheProcessorsRate)
{
    // The button's text and selected look are refreshed by the timer callback, so a tick comes
    // before they are read.
    tick (1);
    EXPECT_EQ (editor->recordButton->text, "RECORD (* / SPACE STOP)");
    EXPECT_FALSE (editor->recordButton->selected);

    const auto wav = home.home.getChildFile ("take.wav");
    // The clock stands at 5001 here, so the steps are due at 6001, 7001 and 8001. The tick further
    // down moves the clock to 5002 but must not shift those times.
    const juce::uint32 confirmed = clock;
    confirm (home.home.getChildFile ("take.aiff"));
    EXPECT_EQ (editor->liveExportFile, wav) << "the extension becomes wav";
    EXPECT_EQ (title (), "3");
    EXPECT_EQ (message (), "Recording will start");
    tick (1);
    EXPECT_EQ (editor->recordButton->text, "STOP RECORDING (* / SPACE)");
    EXPECT_TRUE (editor->recordButton->selected);

    // One step per second counted from the confirmation.
    const char* const steps[] = {"3", "2", "1", "GO"};
    for (int second = 1; second <= 3; ++second)
    {
        // Sets the clock outright to one millisecond before the step. For second 1 that is 6000,
        // where the toast still says 3, and one more millisecond brings 2. For second 3 it is 8000
        // with 1, then 8001 with GO.
        clock = confirmed + 1000u * (juce::uint32)second - 1u;
        editor->timerCallback ();
        EXPECT_EQ (title (), steps[second - 1]) << "not before the second is up";
        EXPECT_FALSE (processor->liveExportRecorder.isRecording ());
        clock += 1;
        editor->timerCallback ();
        EXPECT_EQ (title (), steps[second]);
    }
    EXPECT_EQ (message (), "Recording started\n" + wav.getFullPathName ());
    ASSERT_TRUE (processor->liveExportRecorder.isRecording ());
    EXPECT_EQ (processor->liveExportRecorder.getRecordingFile (), wav);

    // The processor's output reaches the file.
    juce::AudioBuffer<float> block (2, 256);
    // The channels differ in sign and size, so swapped or merged channels would show when the file
    // is read back.
    for (int i = 0; i < 256; ++i)
    {
        block.setSample (0, i, 0.5f);
        block.setSample (1, i, -0.25f);
    }
    // Four blocks of 256 frames make the 1024 frames expected in the file. They go straight to the
    // recorder, since no device is calling the processor.
    for (int b = 0; b < 4; ++b)
        processor->liveExportRecorder.write (block);

    stop ();
    EXPECT_EQ (title (), "Recording stopped");
    EXPECT_EQ (message (), wav.getFullPathName ());
    EXPECT_FALSE (processor->liveExportRecorder.isRecording ());
    tick (1);
    EXPECT_EQ (editor->recordButton->text, "RECORD (* / SPACE STOP)");
    EXPECT_FALSE (editor->recordButton->selected);

    juce::WavAudioFormat format;
    // The format takes over the released stream, and the second argument makes it delete the
    // stream even when no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream ().release (), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_DOUBLE_EQ (reader->sampleRate, 44100.0);
    ASSERT_EQ (reader->lengthInSamples, 4 * 256);
    juce::AudioBuffer<float> back (2, 4);
    // Reads four frames from position 100, inside the first block, into the start of the buffer.
    // The last two arguments ask for both channels.
    reader->read (&back, 0, 4, 100, true, true);
    // One step of a 16-bit sample is 1/32768, which is the most that rounding may move the value.
    EXPECT_NEAR (back.getSample (0, 0), 0.5f, 1.0f / 32768.0f);
    EXPECT_NEAR (back.getSample (1, 3), -0.25f, 1.0f / 32768.0f);
    EXPECT_FALSE (home.home.getChildFile ("take.aiff").exists ());
}

TEST_F (EditorLiveExport, AStopDuringTheCountInStartsNothing)
{
    const auto wav = home.home.getChildFile ("early.wav");
    // Stops with 3, with 2 and with 1 on screen, so each stage of the count-in is left once. The
    // same file name serves every round, because none of them may create it.
    for (const int secondsBeforeStop : {0, 1, 2})
    {
        SCOPED_TRACE (secondsBeforeStop);
        confirm (wav);
        for (int s = 0; s < secondsBeforeStop; ++s)
            tick (1000);
        stop ();
        EXPECT_EQ (title (), "Recording stopped");
        EXPECT_EQ (message (), wav.getFullPathName ());
        EXPECT_EQ (editor->liveExportCountIn, 0);
        // Five more seconds go well past the three of a whole count-in, so a step left waiting
        // would have to show itself.
        for (int s = 0; s < 5; ++s)
            tick (1000);
        EXPECT_EQ (title (), "Recording stopped") << "no GO follows";
        EXPECT_FALSE (processor->liveExportRecorder.isRecording ());
        EXPECT_FALSE (wav.exists ());
        EXPECT_EQ (editor->recordButton->text, "RECORD (* / SPACE STOP)");
    }
}

TEST_F (EditorLiveExport, AnUnwritableDestinationSaysWhereAndWhyBeforeAnyCountIn)
{
    // A folder that is a file: nothing can be created inside it.
    const auto notAFolder = home.home.getChildFile ("plain-file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    ASSERT_TRUE (home.home.getChildFile ("a-folder.wav").createDirectory ());
    // Three ways to fail: the parent is a file, the parent would have to be created inside a file,
    // and the target itself is a folder. The first two give the message about a file, the last the
    // one about a folder.
    for (const auto& wav : {notAFolder.getChildFile ("take.wav"), notAFolder.getChildFile ("new/take.wav"),
                            home.home.getChildFile ("a-folder.wav")})
    {
        SCOPED_TRACE (wav.getFullPathName ());
        confirm (wav);
        EXPECT_EQ (title (), "Recording failed") << "at once, not after a count-in";
        EXPECT_TRUE (message ().contains (wav.getParentDirectory ().getFullPathName ())) << message ();
        EXPECT_TRUE (message ().contains ("is a file, not a folder") || message ().contains ("is a folder, not a file"))
            << message ();
        EXPECT_EQ (editor->liveExportCountIn, 0);
        // confirm() switched the toggle on, so the refusal itself has to switch it off again.
        EXPECT_FALSE (editor->liveExportButton->getToggleState ());
        EXPECT_EQ (editor->liveExportButton->getButtonText (), "REC");
        EXPECT_EQ (editor->recordButton->text, "RECORD (* / SPACE STOP)");
        for (int s = 0; s < 4; ++s)
            tick (1000);
        EXPECT_EQ (title (), "Recording failed") << "no count-in follows";
        EXPECT_FALSE (processor->liveExportRecorder.isRecording ());
        EXPECT_FALSE (editor->recordButton->selected);
    }
    EXPECT_EQ (notAFolder.loadFileAsString (), "x");
}

TEST_F (EditorLiveExport, AFreshHomeWithoutAMusicFolderRecordsIntoTheHomeFolder)
{
    // The case under test depends on this: with a music folder present, the proposal could lie
    // there instead of in the home folder.
    ASSERT_FALSE (userMusicFolder ().exists ());
    // The installed encoder, or a stand-in that copies the take to the MP3 name.
    auto& recorder = processor->liveExportRecorder;
    // This lies beside the home folder and not in it, so it does not go with the folder's contents
    // and is deleted at the end of the test.
    const auto standIn = home.home.getParentDirectory ().getChildFile (home.home.getFileName () + "-encoder");
    if (LiveExportRecorder::findMp3Encoder (recorder.mp3EncoderCandidates) == juce::File ())
    {
        // The script copies its second argument to its third. The text is written without a byte
        // order mark and with plain line feeds, since the #! must be the first bytes of the file
        // for the system to run it.
        ASSERT_TRUE (standIn.replaceWithText ("#!/bin/sh\ncp \"$2\" \"$3\"\n", false, false, "\n"));
        ASSERT_TRUE (standIn.setExecutePermission (true));
        recorder.mp3EncoderCandidates = {standIn};
    }
    const auto proposed = editor->liveExportButton->proposedDestination ();
    EXPECT_EQ (proposed, home.home.getChildFile ("Kelvo Vorrel Live Export.wav"));

    // The proposed name, and a name in a folder that is not there yet.
    for (const auto& wav : {proposed, home.home.getChildFile ("Music/Takes/jam.wav")})
    {
        SCOPED_TRACE (wav.getFullPathName ());
        confirm (wav);
        EXPECT_EQ (title (), "3");
        // The missing folders are there as soon as the destination is confirmed, before the
        // count-in has moved.
        EXPECT_TRUE (wav.getParentDirectory ().isDirectory ());
        for (int s = 0; s < 3; ++s)
            tick (1000);
        EXPECT_EQ (title (), "GO");
        ASSERT_TRUE (processor->liveExportRecorder.isRecording ());
        juce::AudioBuffer<float> block (2, 256);
        block.clear ();
        processor->liveExportRecorder.write (block);
        stop ();
        EXPECT_EQ (title (), "Recording stopped");

        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (
            format.createReaderFor (wav.createInputStream ().release (), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 256);

        // The stop hands the take to the encoder. (The limit only keeps a
        // failure from hanging the suite.)
        const auto limit = juce::Time::getMillisecondCounter () + 20000;
        // This limit uses the real clock and not the fixture's, because the encoder is a separate
        // process that takes real time.
        while (recorder.reapFinishedEncoders () > 0 && juce::Time::getMillisecondCounter () < limit)
            juce::Thread::sleep (5);
        // Only the size is checked, since the content depends on whether a real encoder or the
        // copying script ran.
        EXPECT_GT (wav.withFileExtension ("mp3").getSize (), 0);
    }
    standIn.deleteFile ();
}

TEST_F (EditorLiveExport, WithoutARunningDeviceTheStartFailsInsteadOfPretending)
{
    // Undoes the preparation made in SetUp and leaves a rate of zero. The destination is writable,
    // so the failure can only come from starting the recorder.
    processor->releaseResources ();
    processor->setRateAndBufferSizeDetails (0.0, 0);
    confirm (home.home.getChildFile ("take.wav"));
    for (int s = 0; s < 3; ++s)
        tick (1000);
    EXPECT_EQ (title (), "Recording failed");
    EXPECT_FALSE (editor->liveExportButton->getToggleState ());
    EXPECT_FALSE (home.home.getChildFile ("take.wav").exists ());
}
} // namespace
} // namespace kelvo

namespace kelvo
{
namespace
{
// The question about an existing file of the recorded name, asked inside
// the editor.
class EditorLiveExportReplace : public EditorLiveExport
{
protected:
    void SetUp () override
    {
        // The skip returns from this SetUp before the base class has made anything, so processor
        // and editor stay null.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP () << "needs a display (EditorTestsUnderXvfb)";
        ASSERT_TRUE (ignoreXErrors ());
        EditorLiveExport::SetUp ();
    }

    // Looks only among the children of the overlay layer. A dialog opened as a window of its own
    // would not be found, which is what makes a null result meaningful.
    juce::AlertWindow* question ()
    {
        for (auto* child : editor->overlayLayer.getChildren ())
            if (auto* dialog = dynamic_cast<juce::AlertWindow*> (child))
                return dialog;
        return nullptr;
    }

    void answer (int button)
    {
        auto* dialog = question ();
        ASSERT_NE (dialog, nullptr);
        // Ending the modal state only posts the result, so the message loop has to run before the
        // editor acts on the answer. Button 1 is Replace and 0 is Cancel.
        dialog->exitModalState (button);
        runMessageLoop (50);
    }
};

TEST_F (EditorLiveExportReplace, AnExistingTakeIsAskedAboutAndCancelKeepsItByteForByte)
{
    const auto wav = home.home.getChildFile ("take.wav");
    const juce::String original ("an earlier take, not to be lost");
    ASSERT_TRUE (wav.replaceWithText (original));
    const auto before = wav.loadFileAsString ();

    // Only take.wav exists, yet the question comes for take.aiff: the extension is changed before
    // the editor looks for an existing file.
    confirm (home.home.getChildFile ("take.aiff"));
    auto* dialog = question ();
    ASSERT_NE (dialog, nullptr) << "asked inside the editor";
    EXPECT_FALSE (dialog->isOnDesktop ());
    EXPECT_EQ (dialog->getName (), "Replace file?");
    EXPECT_EQ (editor->toast, nullptr) << "no count-in while the question is open";

    answer (0);
    EXPECT_EQ (question (), nullptr);
    EXPECT_FALSE (editor->liveExportButton->getToggleState ());
    EXPECT_EQ (editor->toast, nullptr) << "Cancel shows no toast";
    for (int s = 0; s < 4; ++s)
        tick (1000);
    EXPECT_FALSE (processor->liveExportRecorder.isRecording ());
    EXPECT_EQ (editor->recordButton->text, "RECORD (* / SPACE STOP)");
    EXPECT_EQ (wav.loadFileAsString (), before);

    // Replace goes ahead with the count-in and records over it.
    confirm (home.home.getChildFile ("take.aiff"));
    answer (1);
    EXPECT_EQ (title (), "3");
    for (int s = 0; s < 3; ++s)
        tick (1000);
    EXPECT_EQ (title (), "GO");
    stop ();
    // No audio was written, but starting and stopping the recorder is enough to replace the old
    // text.
    EXPECT_NE (wav.loadFileAsString (), before);
}

// The chooser asks nothing itself, so the chosen WAV is asked about here, in
// the editor's own dialog with the take's name.
TEST_F (EditorLiveExportReplace, TheChosenWavItselfIsAskedAboutInTheEditor)
{
    const auto wav = home.home.getChildFile ("again.wav");
    ASSERT_TRUE (wav.replaceWithText ("old"));
    confirm (wav);
    // The narrower cast tells the editor's own dialog from a plain alert window, which question()
    // would accept as well.
    auto* dialog = dynamic_cast<EditorDialog*> (question ());
    ASSERT_NE (dialog, nullptr) << "the editor's own dialog";
    EXPECT_EQ (dialog->getParentComponent (), &editor->overlayLayer);
    EXPECT_EQ (dialog->getName (), "Replace file?");
    EXPECT_EQ (dialog->getMessageText (),
               "again.wav already exists in " + home.home.getFullPathName () + ". Recording will replace it.");
    juce::StringArray buttons;
    for (auto* child : dialog->getChildren ())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            buttons.add (b->getButtonText ());
    // The texts are collected in child order, so this checks the order of the buttons as well as
    // their names.
    EXPECT_EQ (buttons.joinIntoString (","), "Replace,Cancel");
    answer (1);
    EXPECT_EQ (title (), "3");
}
} // namespace
} // namespace kelvo
