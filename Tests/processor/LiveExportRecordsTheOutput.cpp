/*
 * Checks the recording of the instrument's output to a WAV file and its later conversion to MP3. A
 * recording runs from start through any number of write calls to stop, or to another start, which
 * finishes the old file before the new one counts; convertToMp3 comes after that. Some tests
 * record through a prepared processor, others drive a LiveExportRecorder directly, and most read
 * the finished file back with openWav. Further tests cover unusable destinations, a file that is
 * slow to close, and blocks that must not allocate. Each test has a temporary folder of its own,
 * which the fixture removes.
 */
#include <gtest/gtest.h>

#include "processor/ProcessorRenderSupport.h"

#include <future>
#include <thread>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
class LiveExport : public ::testing::Test
{
protected:
    void SetUp () override
    {
        // The random suffix keeps test runs that go on at the same time out of each other's
        // folders.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("kelvo-live-export-" + juce::String::toHexString (juce::Random ().nextInt64 ()));
        ASSERT_TRUE (folder.createDirectory ());
    }
    // Runs after the test body's locals are gone, so a recorder or reader declared there no longer
    // has a file open in the folder.
    void TearDown () override { folder.deleteRecursively (); }

    juce::File folder;
};

// The reader takes over the stream; the argument true has the stream deleted as well if no reader
// can be made. Call this only once the recording is finished, because the header gets its final
// length when the file is closed.
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream ().release (), true));
}

// Waits (with a generous limit, only so a failure cannot hang the suite) for
// every encoder the recorder started to end.
bool encodersEnd (LiveExportRecorder& recorder)
{
    const auto limit = juce::Time::getMillisecondCounter () + 20000;
    // A result above zero is taken to mean that encoders are still running, so this polls every 5
    // ms until none is left or the 20 seconds are over.
    while (recorder.reapFinishedEncoders () > 0)
    {
        if (juce::Time::getMillisecondCounter () > limit)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

// A writer whose closing blocks until the test lets it go: stands in for a
// slow disk while a recording is being finished.
struct GatedWriter : juce::AudioFormatWriter
{
    // The base class gets no output stream, as nothing is ever written. Both events are held by
    // reference and must outlive the writer.
    GatedWriter (juce::WaitableEvent& closing, juce::WaitableEvent& release)
        : juce::AudioFormatWriter (nullptr, "gated", 48000.0, 2, 16), closing (closing), release (release)
    {
    }
    // The wait sits in the destructor because closing a file means deleting its writer. The signal
    // comes first, so the test knows that closing has begun; the time limit lets the thread go on
    // even if the test never releases it.
    ~GatedWriter () override
    {
        closing.signal ();
        release.wait (20000);
    }
    bool write (const int**, int) override { return true; }

    juce::WaitableEvent& closing;
    juce::WaitableEvent& release;
};
} // namespace

TEST_F (LiveExport, RecordsTheRenderedBlocksAsSixteenBitStereo)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    auto p = makePreparedProcessor (rate, block);
    const auto file = folder.getChildFile ("take 1.wav");
    ASSERT_TRUE (p->liveExportRecorder.start (file, rate).wasOk ());
    EXPECT_TRUE (p->liveExportRecorder.isRecording ());

    Rendered out;
    // The note starts in the first block and is never released.
    renderBlock (*p, out, block, noteOnAt (0, 60));
    // One second in all, paced like an audio device: rendered back to back on a
    // busy machine the blocks can outrun the writer thread and overflow its
    // buffer, which a real device callback never does.
    for (int b = 1; b < 100; ++b)
    {
        // A block of 480 samples at 48 kHz lasts 10 ms, and 100 blocks make the 48000 samples of
        // one second.
        juce::Thread::sleep (10);
        renderBlock (*p, out, block);
    }
    EXPECT_EQ (p->liveExportRecorder.stop (), file);
    EXPECT_FALSE (p->liveExportRecorder.isRecording ());
    // A silent take would pass the sample comparison below without proving anything.
    ASSERT_GT (out.peak (), 0.01f);

    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, rate);
    // The exact length shows that no block was dropped or written twice.
    ASSERT_EQ (reader->lengthInSamples, (juce::int64)out.left.size ());

    juce::AudioBuffer<float> recorded (2, (int)reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&recorded, 0, recorded.getNumSamples (), 0, true, true));
    // 16-bit samples: within one step of 2^-15 (plus rounding).
    const float step = 1.0f / 32768.0f;
    for (int i = 0; i < recorded.getNumSamples (); ++i)
    {
        ASSERT_NEAR (recorded.getSample (0, i), out.left[(size_t)i], 1.01f * step) << i;
        ASSERT_NEAR (recorded.getSample (1, i), out.right[(size_t)i], 1.01f * step) << i;
    }
}

TEST_F (LiveExport, OneChannelBufferIsRecordedOnBothSides)
{
    LiveExportRecorder recorder;
    const auto file = folder.getChildFile ("mono.wav");
    ASSERT_TRUE (recorder.start (file, 44100.0).wasOk ());
    juce::AudioBuffer<float> mono (1, 100);
    // A ramp from 0 to 0.495 stays clear of clipping and gives each sample its own value, so a
    // shifted sample would show.
    for (int i = 0; i < 100; ++i)
        mono.setSample (0, i, (float)i / 200.0f);
    recorder.write (mono);
    recorder.stop ();

    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    juce::AudioBuffer<float> recorded (2, 100);
    ASSERT_TRUE (reader->read (&recorded, 0, 100, 0, true, true));
    for (int i = 0; i < 100; ++i)
    {
        // The two sides must be equal to the bit, while the original is only met to within one
        // 16-bit step.
        EXPECT_EQ (recorded.getSample (0, i), recorded.getSample (1, i));
        EXPECT_NEAR (recorded.getSample (0, i), (float)i / 200.0f, 1.0f / 32768.0f);
    }
}

TEST_F (LiveExport, UnwritablePathFailsAndCreatesNothing)
{
    LiveExportRecorder recorder;
    const auto blocker = folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // Three ways to fail: the parent is a file, a folder further up is a file, and the target is
    // itself a folder.
    const juce::File targets[] = {blocker.getChildFile ("take.wav"), blocker.getChildFile ("deeper/take.wav"), folder};
    for (const auto& target : targets)
    {
        const auto result = recorder.start (target, 48000.0);
        EXPECT_TRUE (result.failed ()) << target.getFullPathName ();
        EXPECT_TRUE (result.getErrorMessage ().contains (target.getParentDirectory ().getFullPathName ()))
            << result.getErrorMessage ();
        EXPECT_FALSE (recorder.isRecording ());
        // With nothing recording, stop returns an empty File, so a caller can tell that there is
        // no take.
        EXPECT_EQ (recorder.stop (), juce::File ());
    }
    EXPECT_EQ (blocker.loadFileAsString (), "x");
    // Without a running device not even the folder is made.
    EXPECT_TRUE (recorder.start (folder.getChildFile ("later/x.wav"), 0.0).failed ());
    EXPECT_FALSE (folder.getChildFile ("later").exists ());
}

TEST_F (LiveExport, AMissingFolderIsCreatedAndTheTakeRecordedInIt)
{
    LiveExportRecorder recorder;
    // Two folder levels are missing, so start has to create the whole path and not just the last
    // folder.
    const auto file = folder.getChildFile ("takes/2026/jam.wav");
    ASSERT_TRUE (recorder.start (file, 48000.0).wasOk ());
    EXPECT_TRUE (file.getParentDirectory ().isDirectory ());
    juce::AudioBuffer<float> block (2, 64);
    block.clear ();
    recorder.write (block);
    EXPECT_EQ (recorder.stop (), file);
    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 64);
}

TEST_F (LiveExport, PreparingADestinationMakesItsFolderAndSaysWhyWhenItCannot)
{
    const auto blocker = folder.getChildFile ("a-file");
    ASSERT_TRUE (blocker.replaceWithText ("keep me"));
    const auto existing = folder.getChildFile ("earlier.wav");
    ASSERT_TRUE (existing.replaceWithText ("an earlier take"));
    ASSERT_TRUE (folder.getChildFile ("a-folder.wav").createDirectory ());

    // The first two destinations are usable, one new and one already there. The other three fail,
    // and the reason has to name the file that is in the way, even when it is not the direct
    // parent.
    const struct
    {
        juce::File file;
        bool ok;
        juce::String reason; // a part of the message that says why
    } cases[] = {
        {folder.getChildFile ("new/deeper/take.wav"), true, {}},
        {existing, true, {}},
        {blocker.getChildFile ("take.wav"), false, blocker.getFullPathName () + " is a file, not a folder"},
        {blocker.getChildFile ("sub/take.wav"), false, blocker.getFullPathName () + " is a file, not a folder"},
        {folder.getChildFile ("a-folder.wav"), false, "is a folder, not a file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName ());
        // Noted before the call: a new path must still have no file afterwards, and an existing
        // take must still be there.
        const bool existed = c.file.existsAsFile ();
        const auto result = LiveExportRecorder::prepareDestination (c.file);
        EXPECT_EQ (result.wasOk (), c.ok) << result.getErrorMessage ();
        if (c.ok)
        {
            EXPECT_TRUE (c.file.getParentDirectory ().isDirectory ());
            EXPECT_EQ (c.file.existsAsFile (), existed) << "the check leaves no file behind";
            continue;
        }
        EXPECT_TRUE (result.getErrorMessage ().contains (c.file.getParentDirectory ().getFullPathName ()))
            << "names the folder: " << result.getErrorMessage ();
        EXPECT_TRUE (result.getErrorMessage ().contains (c.reason)) << result.getErrorMessage ();
    }
    // Being asked about a destination must not empty the take that is already there; only a real
    // start may replace it.
    EXPECT_EQ (existing.loadFileAsString (), "an earlier take");
    EXPECT_EQ (blocker.loadFileAsString (), "keep me");
    EXPECT_TRUE (LiveExportRecorder::prepareDestination (juce::File ()).failed ());
}

// A new destination has to prove usable before the running recording is given up for it.
TEST_F (LiveExport, FailedStartKeepsTheRunningRecording)
{
    LiveExportRecorder recorder;
    const auto file = folder.getChildFile ("keep.wav");
    ASSERT_TRUE (recorder.start (file, 48000.0).wasOk ());
    const auto blocker = folder.getChildFile ("in-the-way");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    EXPECT_TRUE (recorder.start (blocker.getChildFile ("place.wav"), 48000.0).failed ());
    EXPECT_TRUE (recorder.isRecording ());
    EXPECT_EQ (recorder.getRecordingFile (), file);
}

TEST_F (LiveExport, RestartReplacesAnExistingFileAndFinishesTheOldOne)
{
    LiveExportRecorder recorder;
    const auto first = folder.getChildFile ("a.wav");
    const auto second = folder.getChildFile ("b.wav");
    // Were the new recording added after this text, the file would not begin with a WAV header and
    // no reader would open it.
    ASSERT_TRUE (second.replaceWithText ("an older file of that name, far longer than a WAV header"));
    juce::AudioBuffer<float> buffer (2, 10);
    buffer.clear ();
    ASSERT_TRUE (recorder.start (first, 48000.0).wasOk ());
    recorder.write (buffer);
    // Starting again without stop closes the first file with its 10 samples. The two blocks that
    // follow go to the second file alone, which makes 20.
    ASSERT_TRUE (recorder.start (second, 48000.0).wasOk ());
    recorder.write (buffer);
    recorder.write (buffer);
    recorder.stop ();
    auto a = openWav (first);
    auto b = openWav (second);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (a->lengthInSamples, 10);
    EXPECT_EQ (b->lengthInSamples, 20);
}

TEST_F (LiveExport, SampleRateChangeFinishesTheRecording)
{
    auto p = makePreparedProcessor (48000.0, 256);
    const auto file = folder.getChildFile ("rate.wav");
    ASSERT_TRUE (p->liveExportRecorder.start (file, 48000.0).wasOk ());
    Rendered out;
    renderBlock (*p, out, 256);
    p->prepareToPlay (48000.0, 256); // same rate: goes on
    EXPECT_TRUE (p->liveExportRecorder.isRecording ());
    // A WAV file has one sample rate for its whole length, so a new rate has to end the take.
    p->prepareToPlay (96000.0, 256);
    EXPECT_FALSE (p->liveExportRecorder.isRecording ());
    // This block comes after the end of the take; if it still reached the file, the length would
    // be 512 and not 256.
    renderBlock (*p, out, 256);
    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, 256);
}

// Finishing a file drains its FIFO and writes the header; that happens after
// the writer has left the lock, so blocks go on without waiting meanwhile.
TEST_F (LiveExport, FinishingAFileNeverHoldsUpTheAudioThread)
{
    // A writer can be retired by stop or by a new start, and both must keep the audio thread free.
    for (const bool restart : {false, true})
    {
        LiveExportRecorder recorder;
        juce::WaitableEvent closing, release;
        ASSERT_TRUE (
            recorder.start (std::make_unique<GatedWriter> (closing, release), folder.getChildFile ("g.wav"), 48000.0)
                .wasOk ());
        // Runs on a thread of its own because the call stays inside the gated writer's destructor
        // until the release.
        auto finishing = std::async (std::launch::async,
                                     [&]
                                     {
                                         if (restart)
                                             recorder.start (folder.getChildFile ("next.wav"), 48000.0);
                                         else
                                             recorder.stop ();
                                     });
        // Without this wait the blocks could be written before closing has begun, and the test
        // would pass without testing anything.
        ASSERT_TRUE (closing.wait (20000));

        // The old writer is still closing: blocks and queries must not wait for it.
        auto audio = std::async (std::launch::async,
                                 [&]
                                 {
                                     juce::AudioBuffer<float> buffer (2, 64);
                                     buffer.clear ();
                                     for (int b = 0; b < 100; ++b)
                                         recorder.write (buffer);
                                     return recorder.isRecording ();
                                 });
        // Judged before the release: once the writer is let go, a block that had been waiting
        // would finish too, and the delay would no longer show.
        const bool done = audio.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
        // Has to come before the wait on the finishing thread, which cannot return until the gate
        // opens or its 20 seconds run out.
        release.signal ();
        finishing.wait ();
        ASSERT_TRUE (done) << "a block waited for the closing file";
        // After a restart the next file is already recording while the old one closes; after a
        // stop nothing is.
        EXPECT_EQ (audio.get (), restart);
        recorder.stop ();
    }
}

TEST_F (LiveExport, EncoderSearchOrderAndArguments)
{
    const auto defaults = LiveExportRecorder::defaultMp3EncoderCandidates ();
    ASSERT_EQ (defaults.size (), 3u);
    EXPECT_EQ (defaults[0].getFullPathName (), "/opt/homebrew/bin/lame");
    EXPECT_EQ (defaults[1].getFullPathName (), "/usr/local/bin/lame");
    EXPECT_EQ (defaults[2].getFullPathName (), "/usr/bin/lame");

    const auto a = folder.getChildFile ("a-lame");
    const auto b = folder.getChildFile ("b-lame");
    const auto dir = folder.getChildFile ("dir-lame");
    ASSERT_TRUE (a.replaceWithText ("") && b.replaceWithText ("") && dir.createDirectory ());
    // The order of the list decides, so b is found before a. A missing path and a folder are
    // passed over, and since a and b are empty files without execute permission, being a file is
    // enough to be chosen.
    EXPECT_EQ (LiveExportRecorder::findMp3Encoder ({folder.getChildFile ("none"), dir, b, a}), b);
    EXPECT_EQ (LiveExportRecorder::findMp3Encoder ({folder.getChildFile ("none"), dir}), juce::File ());

    const auto wav = folder.getChildFile ("take1.wav");
    // The MP3 goes beside the WAV under the same name, with only the extension changed.
    const juce::StringArray expected{b.getFullPathName (), "-V2", wav.getFullPathName (),
                                     folder.getChildFile ("take1.mp3").getFullPathName ()};
    EXPECT_EQ (LiveExportRecorder::mp3EncoderArguments (b, wav), expected);
}

TEST_F (LiveExport, EncoderConvertsOnlyTheFinishedRecording)
{
    // A stand-in encoder that writes the arguments it was given, one a line.
    const auto encoder = folder.getChildFile ("fake lame");
    const auto argsFile = folder.getChildFile ("fake lame.args");
    // The script prints its own path first and then each argument, into a file named after itself
    // with ".args" added, which is the argsFile above.
    ASSERT_TRUE (encoder.replaceWithText (
        "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n", false, false, "\n"));
    ASSERT_TRUE (encoder.setExecutePermission (true));

    LiveExportRecorder recorder;
    recorder.mp3EncoderCandidates = {folder.getChildFile ("missing"), encoder};
    // The spaces and the semicolon would break the name apart if the command went through a shell.
    // The name must reach the encoder as a single argument.
    const auto file = folder.getChildFile ("take 1; rm -rf x.wav");

    // A file that merely exists at the path was not recorded by us.
    ASSERT_TRUE (file.replaceWithText ("someone else's"));
    EXPECT_TRUE (recorder.convertToMp3 (file).failed ());

    // A start that never happened (failed) gives nothing to convert either.
    const auto blocker = folder.getChildFile ("no");
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder would be"));
    EXPECT_TRUE (recorder.start (blocker.getChildFile ("dir.wav"), 48000.0).failed ());
    EXPECT_EQ (recorder.stop (), juce::File ());
    EXPECT_TRUE (recorder.convertToMp3 (blocker.getChildFile ("dir.wav")).failed ());
    // As the script writes this file whenever it runs, its absence shows that the refused
    // conversions started no encoder.
    EXPECT_FALSE (argsFile.exists ());

    ASSERT_TRUE (recorder.start (file, 48000.0).wasOk ());
    EXPECT_EQ (recorder.stop (), file);
    ASSERT_TRUE (recorder.convertToMp3 (file).wasOk ());
    // The encoder runs as a separate process, so its output can be read only after it has ended.
    ASSERT_TRUE (encodersEnd (recorder));
    juce::StringArray lines;
    lines.addLines (argsFile.loadFileAsString ());
    lines.removeEmptyStrings ();
    const juce::StringArray expected{encoder.getFullPathName (), "-V2", file.getFullPathName (),
                                     file.withFileExtension ("mp3").getFullPathName ()};
    EXPECT_EQ (lines, expected);

    // Once per recording.
    EXPECT_TRUE (recorder.convertToMp3 (file).failed ());
}

TEST_F (LiveExport, WithoutAnEncoderTheWavStaysAsRecorded)
{
    LiveExportRecorder recorder;
    recorder.mp3EncoderCandidates = {folder.getChildFile ("missing")};
    const auto file = folder.getChildFile ("only.wav");
    ASSERT_TRUE (recorder.start (file, 48000.0).wasOk ());
    recorder.stop ();
    EXPECT_TRUE (recorder.convertToMp3 (file).failed ());
    // No encoder was found, so no process may have been started that would need collecting.
    EXPECT_EQ (recorder.reapFinishedEncoders (), 0);
    EXPECT_TRUE (file.existsAsFile ());
    EXPECT_FALSE (file.withFileExtension ("mp3").exists ());
}

#include "support/AllocationCounter.h"

TEST_F (LiveExport, RecordingBlocksAllocateNothing)
{
    auto p = makePreparedProcessor (48000.0, 256);
    ASSERT_TRUE (p->liveExportRecorder.start (folder.getChildFile ("alloc.wav"), 48000.0).wasOk ());
    Rendered out;
    // The first block, with its note-on, is rendered before the counting, so what is measured is a
    // recording already under way with a note sounding.
    renderBlock (*p, out, 256, noteOnAt (0, 64));
    // Both buffers are made outside the loop, so that their own memory is not counted against
    // processBlock.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int b = 0; b < 8; ++b)
    {
        // A new counter for each block, so that a failure names the block in which memory was
        // allocated.
        test::AllocationCounter counter;
        p->processBlock (buffer, midi);
        EXPECT_EQ (counter.count (), 0) << b;
    }
    p->liveExportRecorder.stop ();
}
