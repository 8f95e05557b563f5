#include "processor/LiveExportRecorder.h"

#include <algorithm>

namespace kelvo
{
namespace
{
constexpr int streamBufferBytes = 32768;
constexpr int fifoSamplesPerChannel = 32768;
constexpr int bitsPerSample = 16;
constexpr int encoderReapIntervalMs = 1000;

// The nearest folder above file that exists, or file's root.
juce::File nearestExistingAncestor (const juce::File& file)
{
    auto folder = file.getParentDirectory ();
    while (!folder.exists () && folder.getParentDirectory () != folder)
        folder = folder.getParentDirectory ();
    return folder;
}
} // namespace

juce::Result LiveExportRecorder::prepareDestination (const juce::File& file)
{
    if (file == juce::File ())
        return juce::Result::fail ("No file was chosen for the recording.");
    const auto folder = file.getParentDirectory ();
    if (!folder.isDirectory ())
    {
        const auto blocker = nearestExistingAncestor (file);
        if (blocker.existsAsFile ())
            return juce::Result::fail ("Could not create the folder " + folder.getFullPathName () + ": " +
                                       blocker.getFullPathName () + " is a file, not a folder.");
        const auto created = folder.createDirectory ();
        if (created.failed () || !folder.isDirectory ())
            return juce::Result::fail (
                "Could not create the folder " + folder.getFullPathName () + ": " +
                (created.failed () ? created.getErrorMessage () : juce::String ("unknown error")) + ".");
    }
    if (file.isDirectory ())
        return juce::Result::fail ("Could not record into the folder " + folder.getFullPathName () + ": " +
                                   file.getFileName () + " is a folder, not a file.");

    // Opening it is the only check that tells the real reason (permissions, a
    // read-only disk, a full one); the stream appends, so an existing file's
    // contents stay as they are.
    const bool existed = file.exists ();
    juce::Result opened = juce::Result::ok ();
    {
        juce::FileOutputStream probe (file, 16);
        opened = probe.getStatus ();
    }
    if (opened.failed ())
        return juce::Result::fail ("Could not write " + file.getFileName () + " in the folder " +
                                   folder.getFullPathName () + ": " + opened.getErrorMessage () + ".");
    if (!existed)
        file.deleteFile ();
    return juce::Result::ok ();
}

LiveExportRecorder::LiveExportRecorder () : writerThread ("Kelvo Vorrel Live Export") {}

LiveExportRecorder::~LiveExportRecorder ()
{
    // Completes a running recording's file before the thread that feeds it stops.
    threadedWriter.reset ();
    stopTimer ();
    // Encoders that still run are left to finish their file; they are not ours
    // to kill.
}

juce::Result LiveExportRecorder::start (const juce::File& file, double sampleRate)
{
    if (file == juce::File ())
        return juce::Result::fail ("No file was chosen for the recording.");
    if (!(sampleRate > 0.0))
        return juce::Result::fail ("The recording needs a running audio device.");

    // Two writers must never share a file: restarting on the running
    // recording's own file finishes that recording first.
    if (isRecording () && file == recordingFile)
        stop ();

    // The folder may have gone since the destination was chosen.
    if (const auto ready = prepareDestination (file); ready.failed ())
        return ready;

    const bool existed = file.exists ();
    auto stream = std::make_unique<juce::FileOutputStream> (file, streamBufferBytes);
    if (stream->failedToOpen ())
        return juce::Result::fail ("Could not open " + file.getFullPathName () +
                                   " for writing: " + stream->getStatus ().getErrorMessage ());
    // The stream appends; an existing file (the user agreed to replace it) starts over.
    stream->setPosition (0);
    const auto truncated = stream->truncate ();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (truncated.wasOk ())
        writer.reset (
            wav.createWriterFor (stream.get (), sampleRate, juce::AudioChannelSet::stereo (), bitsPerSample, {}, 0));
    if (writer == nullptr)
    {
        stream.reset ();
        if (!existed)
            file.deleteFile ();
        return juce::Result::fail ("Could not write a WAV file at " + file.getFullPathName () + ".");
    }
    stream.release (); // the writer owns it now
    return start (std::move (writer), file, sampleRate);
}

juce::Result LiveExportRecorder::start (std::unique_ptr<juce::AudioFormatWriter> writer, const juce::File& file,
                                        double sampleRate)
{
    if (writer == nullptr)
        return juce::Result::fail ("Could not write a recording at " + file.getFullPathName () + ".");
    if (!writerThread.isThreadRunning ())
        writerThread.startThread ();
    auto next = std::make_unique<Writer> (writer.release (), writerThread, fifoSamplesPerChannel);

    auto previous = swapWriter (std::move (next), file, sampleRate);
    previous.reset (); // drains the old FIFO and closes the old file, outside the lock
    return juce::Result::ok ();
}

juce::File LiveExportRecorder::stop ()
{
    auto previous = swapWriter (nullptr, {}, 0.0);
    if (previous == nullptr)
        return {};
    previous.reset ();
    return finishedFile;
}

std::unique_ptr<LiveExportRecorder::Writer> LiveExportRecorder::swapWriter (std::unique_ptr<Writer> next,
                                                                            const juce::File& file, double rate)
{
    {
        const juce::ScopedLock lock (recorderLock);
        std::swap (threadedWriter, next);
    }
    // next now holds the old writer. Its file is the one the conversion may use,
    // and only when a writer really was recording into it.
    if (next != nullptr)
        finishedFile = recordingFile;
    recordingFile = file;
    recordingSampleRate = rate;
    return next;
}

void LiveExportRecorder::finishIfSampleRateChanged (double newSampleRate)
{
    if (isRecording () && newSampleRate != recordingSampleRate)
        stop ();
}

void LiveExportRecorder::write (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = buffer.getNumChannels ();
    const int n = buffer.getNumSamples ();
    if (channels < 1 || n < 1)
        return;

    const juce::ScopedTryLock lock (recorderLock);
    if (!lock.isLocked () || threadedWriter == nullptr)
        return;
    const float* data[2] = {buffer.getReadPointer (0), buffer.getReadPointer (channels > 1 ? 1 : 0)};
    threadedWriter->write (data, n);
}

bool LiveExportRecorder::isRecording () const
{
    const juce::ScopedLock lock (recorderLock);
    return threadedWriter != nullptr;
}

juce::File LiveExportRecorder::getRecordingFile () const
{
    return recordingFile;
}

std::vector<juce::File> LiveExportRecorder::defaultMp3EncoderCandidates ()
{
    return {juce::File ("/opt/homebrew/bin/lame"), juce::File ("/usr/local/bin/lame"), juce::File ("/usr/bin/lame")};
}

juce::File LiveExportRecorder::findMp3Encoder (const std::vector<juce::File>& candidates)
{
    for (const auto& candidate : candidates)
        if (candidate.existsAsFile ())
            return candidate;
    return {};
}

juce::StringArray LiveExportRecorder::mp3EncoderArguments (const juce::File& encoder, const juce::File& wavFile)
{
    return {encoder.getFullPathName (), "-V2", wavFile.getFullPathName (),
            wavFile.withFileExtension ("mp3").getFullPathName ()};
}

juce::Result LiveExportRecorder::convertToMp3 (const juce::File& wavFile)
{
    reapFinishedEncoders ();
    // Only a file that a recording of ours wrote: never a file that merely
    // happens to sit at the chosen path.
    if (wavFile == juce::File () || wavFile != finishedFile || !wavFile.existsAsFile ())
        return juce::Result::fail ("No finished recording to convert.");
    finishedFile = juce::File ();

    const auto encoder = findMp3Encoder (mp3EncoderCandidates);
    if (encoder == juce::File ())
        return juce::Result::fail ("No MP3 encoder is installed.");

    auto process = std::make_unique<juce::ChildProcess> ();
    // No stream flags: the encoder's output goes to /dev/null, so no pipe fills up unread.
    if (!process->start (mp3EncoderArguments (encoder, wavFile), 0))
        return juce::Result::fail ("The MP3 encoder could not be started.");
    encoderProcesses.push_back (std::move (process));
    if (!isTimerRunning ())
        startTimer (encoderReapIntervalMs);
    return juce::Result::ok ();
}

int LiveExportRecorder::reapFinishedEncoders ()
{
    // isRunning collects an ended child's exit status, so it leaves no zombie.
    encoderProcesses.erase (std::remove_if (encoderProcesses.begin (), encoderProcesses.end (),
                                            [] (const auto& p) { return !p->isRunning (); }),
                            encoderProcesses.end ());
    return (int)encoderProcesses.size ();
}

void LiveExportRecorder::timerCallback ()
{
    if (reapFinishedEncoders () == 0)
        stopTimer ();
}
} // namespace kelvo
