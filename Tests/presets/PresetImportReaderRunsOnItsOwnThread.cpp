// The import reader reads and checks a chosen archive on a thread of its own:
// it reports how far it is, stops at its next entry when cancelled, and ends
// with the same answer the reading on the message thread gives.

#include <gtest/gtest.h>

#include "RawZipTestSupport.h"
#include "presets/PresetImportReader.h"
#include "presets/PresetLibraryTestSupport.h"

#include <atomic>

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
const juce::String bank = "11111111-2222-4333-8444-555555555555";

struct ImportReader : ::testing::Test
{
    TempFolder temp;
    juce::File chosen = temp / "bank.zip";
    juce::AudioParameterFloat drive{juce::ParameterID{"drive", 1}, "Drive", 0.0f, 100.0f, 0.0f};
    juce::AudioParameterFloat ratio{juce::ParameterID{"op1Ratio", 1}, "Ratio", 0.0f, 32.0f, 1.0f};
    // Written on the reading thread and read by the test, hence atomic.
    std::atomic<bool> listedOnAThread{false};

    void SetUp () override
    {
        RawZip zip;
        for (int i = 0; i < 30; ++i)
        {
            const PresetFileSpec spec ("Sound " + juce::String (i), juce::Uuid ().toDashedString (), bank, "Pads",
                                       "0", "Thirty");
            zip.add (("Pads/Sound " + juce::String (i) + ".xml").toStdString (), presetText (spec));
        }
        const auto bytes = zip.build ();
        chosen.replaceWithData (bytes.getData (), bytes.getSize ());
    }
    // The observer is static and its lambda refers to locals of a test, so it has to be removed
    // before another test starts a reader.
    void TearDown () override { PresetImportReader::setEntryObserver ({}); }

    // The lookup hands out pointers to this fixture's parameters and both lambdas keep this, so a
    // reader must be destroyed before the fixture.
    std::unique_ptr<PresetImportReader> makeReader ()
    {
        const PresetParameterLookup lookup = [this] (const juce::String& id) -> juce::RangedAudioParameter*
        {
            if (id == "drive")
                return &drive;
            return id == "op1Ratio" ? &ratio : nullptr;
        };
        return std::make_unique<PresetImportReader> (chosen, testIdentity (), lookup,
                                                     [this]
                                                     {
                                                         // getCurrentThread gives nullptr on a thread that
                                                         // juce::Thread did not start, such as the one
                                                         // running the test. A non-null result therefore
                                                         // shows that the list was asked for on a JUCE
                                                         // thread.
                                                         listedOnAThread.store (juce::Thread::getCurrentThread () !=
                                                                                nullptr);
                                                         return std::vector<PresetInfo> ();
                                                     });
    }
};
} // namespace

TEST_F (ImportReader, ReadsToTheEndOnItsOwnThread)
{
    auto reader = makeReader ();
    reader->start ();
    // result and pending belong to the reading thread until isDone () is true, so they are not
    // looked at earlier.
    while (!reader->isDone ())
        juce::Thread::sleep (1);
    EXPECT_FALSE (reader->result.isShown ()) << reader->result.message;
    EXPECT_EQ (reader->pending->presets.size (), 30u);
    EXPECT_TRUE (reader->pending->message.startsWith ("Thirty\n30 presets\n"));
    EXPECT_EQ (reader->entriesRead (), reader->entriesTotal ());
    EXPECT_TRUE (listedOnAThread.load ()) << "the library is asked for on the reading thread";
}

TEST_F (ImportReader, StopsAtItsNextEntryWhenCancelled)
{
    // Both events stay signalled until reset, so a signal sent before the other side waits is not
    // lost. They are declared before the readers and so outlive the threads that use them.
    juce::WaitableEvent reached (true), release (true);
    PresetImportReader::setEntryObserver (
        [&] (int done, int)
        {
            // Holds the reader after ten of its entries, which gives the test a fixed point to
            // look at. The time limit keeps a failed test from hanging.
            if (done != 10)
                return;
            reached.signal ();
            release.wait (10000);
        });
    auto reader = makeReader ();
    reader->start ();
    ASSERT_TRUE (reached.wait (10000));
    EXPECT_EQ (reader->entriesRead (), 10);
    EXPECT_GT (reader->entriesTotal (), 10);
    EXPECT_FALSE (reader->isDone ());

    // Cancel comes before release, so the flag is already set when the reader goes on. The other
    // order could let it read further entries first.
    reader->cancel ();
    release.signal ();
    while (!reader->isDone ())
        juce::Thread::sleep (1);
    EXPECT_TRUE (reader->wasCancelled ());
    EXPECT_TRUE (reader->result.isShown ());
    EXPECT_EQ (reader->result.message, presetBackupCancelledMessage);
    EXPECT_LT (reader->entriesRead (), reader->entriesTotal ()) << "no entry after the cancel was read";
    EXPECT_TRUE (reader->pending->presets.empty ());

    // Destroyed halfway through a read: the thread ends with it.
    release.reset ();
    // Without these resets the second reader would run straight past the tenth entry, and the wait
    // below would return at once.
    reached.reset ();
    auto another = makeReader ();
    another->start ();
    ASSERT_TRUE (reached.wait (10000));
    release.signal ();
    // The reader has just been let go and may still be reading, so its destructor has to end the
    // thread by itself.
    another.reset ();
}
