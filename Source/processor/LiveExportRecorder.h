#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace kelvo
{
// Records the instrument's final stereo output into a 16-bit stereo WAV file
// while the user plays, and afterwards may hand the finished file to an
// external MP3 encoder.
//
// Block processing hands every block to write(); a threaded writer queues it
// in a FIFO and the recorder's own thread moves it to disk. Starting and
// stopping swap the writer under the recorder's lock and finish the old one
// (which drains its FIFO and closes the file) after the lock is released, so
// the audio thread never waits on the disk: it only tries the lock and skips
// that one block in the moment a writer is being swapped.
class LiveExportRecorder : private juce::Timer
{
public:
    LiveExportRecorder ();
    ~LiveExportRecorder () override;

    // Message thread. Begins writing to file at the sample rate, replacing (and
    // finishing) a recording that runs. On failure nothing is recorded, a file
    // that did not exist before is not left behind, and a running recording
    // goes on.
    juce::Result start (const juce::File& file, double sampleRate);
    // The same with a writer that the caller made for file (already open on
    // it); the recorder takes it over, also on failure.
    juce::Result start (std::unique_ptr<juce::AudioFormatWriter> writer, const juce::File& file, double sampleRate);

    // Message thread. Makes sure a recording can be written to file: creates its
    // folder (and the folders above it) when missing and opens the file for
    // writing once. The file's contents are left as they are, and a file that
    // did not exist before is not left behind. On failure the message names the
    // folder and says why, so that it can be shown before any count-in.
    static juce::Result prepareDestination (const juce::File& file);

    // Message thread. Finishes the running recording and returns its file, or
    // an empty file when nothing was recording.
    juce::File stop ();

    // Message thread, from prepareToPlay: a recording made at another rate is
    // finished, so that its header never describes samples of a different rate.
    void finishIfSampleRateChanged (double newSampleRate);

    // Audio thread: the block's first channel as left and its second as right
    // (the first twice for a one-channel buffer). A block that does not fit into
    // the FIFO, or arrives while the writer is being swapped, is not recorded.
    void write (const juce::AudioBuffer<float>& buffer) noexcept;

    bool isRecording () const;
    juce::File getRecordingFile () const;

    //==========================================================================
    // MP3 conversion.

    // Places where an MP3 encoder is looked for, in order: /opt/homebrew/bin/lame,
    // /usr/local/bin/lame, /usr/bin/lame.
    static std::vector<juce::File> defaultMp3EncoderCandidates ();
    // The first candidate that exists as a file, or an empty file.
    static juce::File findMp3Encoder (const std::vector<juce::File>& candidates);
    // The encoder, "-V2", the WAV file and the same path with the extension mp3.
    static juce::StringArray mp3EncoderArguments (const juce::File& encoder, const juce::File& wavFile);

    // Message thread. Starts the encoder on wavFile, but only when it is the file
    // that this recorder's last recording wrote and finished, and only once.
    // The encoder runs without a shell, its output goes nowhere, and the
    // recorder keeps the process until it ends (and reaps it then), so closing
    // the editor does not orphan it. Fails quietly (a failed result) when no
    // encoder is installed.
    juce::Result convertToMp3 (const juce::File& wavFile);

    // Forgets the encoders that have ended; returns how many still run.
    int reapFinishedEncoders ();

    // Where convertToMp3 looks for the encoder.
    std::vector<juce::File> mp3EncoderCandidates = defaultMp3EncoderCandidates ();

private:
    using Writer = juce::AudioFormatWriter::ThreadedWriter;

    // Exchanges the writer under the lock; the caller destroys the old one
    // after the lock is released.
    std::unique_ptr<Writer> swapWriter (std::unique_ptr<Writer> next, const juce::File& file, double rate);
    void timerCallback () override;

    juce::TimeSliceThread writerThread;
    juce::CriticalSection recorderLock;
    std::unique_ptr<Writer> threadedWriter; // null while not recording

    // Message thread only.
    juce::File recordingFile;
    double recordingSampleRate = 0.0;
    juce::File finishedFile; // the last recording's file, until it is converted
    std::vector<std::unique_ptr<juce::ChildProcess>> encoderProcesses;

    JUCE_DECLARE_NON_COPYABLE (LiveExportRecorder)
};
} // namespace kelvo
