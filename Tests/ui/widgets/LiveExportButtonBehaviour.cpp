/*
 * Drives a record button through its cycle with callbacks that only note their calls, so no
 * dialog, recorder or encoder is needed. A round goes from the toggle and destinationChosen,
 * through a possible question about replacing the WAV, to the start callback and the STOP text.
 * Switching the toggle off and calling handleClick ends it: the stop callback runs and the
 * recording is offered for conversion, after another question if the MP3 exists. The files live in
 * a temporary folder that is made and deleted around each test.
 */
#include <gtest/gtest.h>

#include "platform/UserFolders.h"
#include "ui/widgets/LiveExportButton.h"

#include <cstdlib>
#include <functional>
#include <vector>

namespace kelvo
{
namespace
{
// Notes what the button asked of its surroundings. The callbacks hold a reference to it, so it has
// to be declared before the button and outlive it.
struct Calls
{
    std::vector<juce::File> started;
    int stopped = 0;
    std::vector<juce::File> converted;
};

std::unique_ptr<LiveExportButton> makeButton (Calls& calls)
{
    // The name given here also becomes the proposed file name, with .wav added.
    auto button = std::make_unique<LiveExportButton> (
        "Kelvo Vorrel Live Export", [&calls] (const juce::File& f) { calls.started.push_back (f); },
        [&calls] { ++calls.stopped; });
    button->onConvert = [&calls] (const juce::File& f) { calls.converted.push_back (f); };
    return button;
}

class LiveExportButtonBehaviour : public ::testing::Test
{
protected:
    void SetUp () override
    {
        // The random part keeps runs apart. A file left by another run could raise a replace
        // question that the test doesn't expect.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("kelvo-live-button-" + juce::String::toHexString (juce::Random ().nextInt64 ()));
        ASSERT_TRUE (folder.createDirectory ());
    }
    void TearDown () override { folder.deleteRecursively (); }

    // The user clicked "REC" and the dialog answered with result.
    void choose (LiveExportButton& button, const juce::File& result)
    {
        // A real click flips the toggle before the dialog answers. Setting it without notification
        // gives the same state without going through the click.
        button.setToggleState (true, juce::dontSendNotification);
        button.destinationChosen (result);
    }

    juce::File folder;
};
} // namespace

TEST_F (LiveExportButtonBehaviour, StartsAsRecWithItsColours)
{
    Calls calls;
    auto button = makeButton (calls);
    EXPECT_EQ (button->getButtonText (), "REC");
    // A click flips the toggle by itself before the handler runs, which is why the tests below set
    // the state first and then call handleClick.
    EXPECT_TRUE (button->getClickingTogglesState ());
    EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), juce::Colour (0xFF000000));
    EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xFFFF0000));
    EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), juce::Colour (0xFFFFFFFF));
}

TEST_F (LiveExportButtonBehaviour, ProposesTheMusicFolderWhenItExistsElseTheHomeFolder)
{
    // A home folder of the test's own, without the desktop's folder list, so
    // that the music folder is ~/Music.
    const juce::String previousHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
    ::setenv ("HOME", folder.getFullPathName ().toRawUTF8 (), 1);
    Calls calls;
    auto button = makeButton (calls);
    const auto name = juce::String ("Kelvo Vorrel Live Export.wav");
    const auto music = userMusicFolder ();
    EXPECT_EQ (music, folder.getChildFile ("Music"));
    // The folders are looked up on each call, so creating Music between the two calls changes the
    // answer of the same button.
    EXPECT_EQ (button->proposedDestination (), folder.getChildFile (name)) << "no music folder yet";
    ASSERT_TRUE (music.createDirectory ());
    EXPECT_EQ (button->proposedDestination (), music.getChildFile (name));
    ::setenv ("HOME", previousHome.toRawUTF8 (), 1);
}

TEST_F (LiveExportButtonBehaviour, ProposesTheFolderOfTheLastDestinationWhileItExists)
{
    // Copied into a string at once, because setenv may invalidate the pointer that getenv
    // returned.
    const juce::String previousHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
    ::setenv ("HOME", folder.getFullPathName ().toRawUTF8 (), 1);
    const auto takes = folder.getChildFile ("takes");
    ASSERT_TRUE (takes.createDirectory ());
    Calls calls;
    auto button = makeButton (calls);
    choose (*button, takes.getChildFile ("first.wav"));
    // A second button proposes the folder chosen with the first, so the memory outlasts a single
    // button. It counts only while the folder exists; a folder remembered from another test is
    // gone with that test's temporary folder and doesn't get in the way.
    auto next = makeButton (calls);
    EXPECT_EQ (next->proposedDestination (), takes.getChildFile ("Kelvo Vorrel Live Export.wav"));
    ASSERT_TRUE (takes.deleteRecursively ());
    EXPECT_EQ (next->proposedDestination (), folder.getChildFile ("Kelvo Vorrel Live Export.wav"))
        << "gone: the home folder again (no music folder here)";
    ::setenv ("HOME", previousHome.toRawUTF8 (), 1);
}

TEST_F (LiveExportButtonBehaviour, ChosenDestinationIsRecordedAsWav)
{
    const struct
    {
        const char* chosen;
        const char* recorded;
    } cases[] = {{"take.mp3", "take.wav"}, {"take", "take.wav"}, {"take.wav", "take.wav"}};
    // The extension is replaced or added, so all three names end as take.wav. The start callback
    // here writes no file, so take.wav never exists and no round meets the replace question.
    for (const auto& c : cases)
    {
        Calls calls;
        auto button = makeButton (calls);
        choose (*button, folder.getChildFile (c.chosen));
        ASSERT_EQ (calls.started.size (), 1u) << c.chosen;
        EXPECT_EQ (calls.started[0], folder.getChildFile (c.recorded));
        EXPECT_EQ (button->recordedFile, folder.getChildFile (c.recorded));
        EXPECT_EQ (button->getButtonText (), "STOP");
        EXPECT_TRUE (button->getToggleState ());
    }
}

TEST_F (LiveExportButtonBehaviour, CancelledDialogReturnsToRec)
{
    Calls calls;
    auto button = makeButton (calls);
    // An empty file stands for a cancelled dialog. The toggle was already on from the click, so
    // the button has to switch it back itself.
    choose (*button, {});
    EXPECT_TRUE (calls.started.empty ());
    EXPECT_FALSE (button->getToggleState ());
    EXPECT_EQ (button->getButtonText (), "REC");
}

// The save dialog asks nothing: the button asks about the WAV it will write,
// whether that is the name chosen or the name the extension became.
TEST_F (LiveExportButtonBehaviour, AnExistingWavIsOnlyReplacedWhenAllowed)
{
    const auto wav = folder.getChildFile ("take.wav");
    ASSERT_TRUE (wav.replaceWithText ("keep me"));
    for (const char* chosen : {"take.mp3", "take.wav"})
        for (const bool allow : {false, true})
        {
            SCOPED_TRACE (juce::String (chosen) + (allow ? " replaced" : " kept"));
            Calls calls;
            auto button = makeButton (calls);
            std::vector<juce::File> asked;
            std::function<void (bool)> answer;
            // The answer is kept instead of given at once, so the test can look at the button
            // while the question is open: asked once, nothing started.
            button->askToReplace = [&] (const juce::File& f, std::function<void (bool)> a)
            {
                asked.push_back (f);
                answer = std::move (a);
            };
            choose (*button, folder.getChildFile (chosen));
            ASSERT_EQ (asked.size (), 1u);
            EXPECT_EQ (asked[0], wav);
            EXPECT_TRUE (calls.started.empty ());
            answer (allow);
            EXPECT_EQ (calls.started.size (), allow ? 1u : 0u);
            // A refusal has to undo the toggle set by the click, or the button would stay on with
            // nothing running.
            EXPECT_EQ (button->getToggleState (), allow);
            EXPECT_EQ (button->getButtonText (), allow ? "STOP" : "REC");
            EXPECT_EQ (wav.loadFileAsString (), "keep me"); // the button itself never touches it
        }

    // Nobody to ask (the button outside any window, no question wired): kept.
    Calls calls;
    // The first try uses the question the button starts with, the second an empty one. Both have
    // to count as a no.
    auto lone = makeButton (calls);
    choose (*lone, wav);
    EXPECT_TRUE (calls.started.empty ());
    EXPECT_FALSE (lone->getToggleState ());
    lone->askToReplace = nullptr;
    choose (*lone, wav);
    EXPECT_TRUE (calls.started.empty ());
    EXPECT_FALSE (lone->getToggleState ());
}

TEST_F (LiveExportButtonBehaviour, AnswerAfterAStopStartsNothing)
{
    ASSERT_TRUE (folder.getChildFile ("take.wav").replaceWithText ("x"));
    Calls calls;
    auto button = makeButton (calls);
    std::function<void (bool)> answer;
    button->askToReplace = [&] (const juce::File&, std::function<void (bool)> a) { answer = std::move (a); };
    // take.aiff becomes take.wav, which exists, so the start waits for an answer. The click to off
    // ends that wait, and the late yes must not start a recording behind a button that has been
    // switched off.
    choose (*button, folder.getChildFile ("take.aiff"));
    button->setToggleState (false, juce::dontSendNotification);
    button->handleClick ();
    answer (true);
    EXPECT_TRUE (calls.started.empty ());
}

TEST_F (LiveExportButtonBehaviour, StopCallsBackThenOffersTheRecordingForConversion)
{
    Calls calls;
    auto button = makeButton (calls);
    const auto wav = folder.getChildFile ("take1.wav");
    // The file is written only after the start. If it were there before, the button would have to
    // ask about it and, with nobody to ask, would start nothing.
    choose (*button, wav);
    ASSERT_TRUE (wav.replaceWithText ("recorded"));

    button->setToggleState (false, juce::dontSendNotification);
    button->handleClick ();
    EXPECT_EQ (calls.stopped, 1);
    EXPECT_EQ (button->getButtonText (), "REC");
    // The recording exists by now and no take1.mp3 does, so it is offered without a question.
    ASSERT_EQ (calls.converted.size (), 1u);
    EXPECT_EQ (calls.converted[0], wav);

    // Nothing to offer when the file is missing or a folder.
    button->startMp3Conversion (folder.getChildFile ("missing.wav"));
    button->startMp3Conversion (folder);
    button->startMp3Conversion ({});
    EXPECT_EQ (calls.converted.size (), 1u);
}
} // namespace kelvo

namespace kelvo
{
TEST_F (LiveExportButtonBehaviour, AnExistingMp3IsReplacedOnlyWhenAllowed)
{
    const auto wav = folder.getChildFile ("take.wav");
    const auto mp3 = folder.getChildFile ("take.mp3");
    ASSERT_TRUE (mp3.replaceWithText ("older mp3"));
    ASSERT_TRUE (wav.replaceWithText ("recorded"));
    const struct
    {
        juce::File chosen;
        bool asks;
        bool allow;
        size_t conversions;
    } cases[] = {{wav, true, false, 0}, {wav, true, true, 1}, {mp3, true, false, 0}, {mp3, true, true, 1}};
    // Both files exist from the beginning and the callbacks leave them alone, so the four cases
    // start alike. Choosing take.mp3 still records to take.wav, so either name leads to the same
    // MP3 question.
    for (const auto& c : cases)
    {
        Calls calls;
        auto button = makeButton (calls);
        int questions = 0;
        // Both questions come through this function and are told apart by the file. The WAV gets a
        // yes so that the round reaches the MP3 question, the only one counted.
        button->askToReplace = [&] (const juce::File& f, std::function<void (bool)> answer)
        {
            if (f == wav)
                return answer (true); // the recording itself may replace the WAV
            ++questions;
            EXPECT_EQ (f, mp3);
            answer (c.allow);
        };
        button->setToggleState (true, juce::dontSendNotification);
        button->destinationChosen (c.chosen);
        ASSERT_EQ (button->recordedFile, wav);
        button->setToggleState (false, juce::dontSendNotification);
        // The stop raises the MP3 question: a no leaves 0 conversions, a yes gives 1.
        button->handleClick ();
        EXPECT_EQ (questions, c.asks ? 1 : 0) << c.chosen.getFileName ();
        EXPECT_EQ (calls.converted.size (), c.conversions) << c.chosen.getFileName ();
    }
}

TEST_F (LiveExportButtonBehaviour, ReturnToIdleCallsNothing)
{
    Calls calls;
    auto button = makeButton (calls);
    button->setToggleState (true, juce::dontSendNotification);
    button->destinationChosen (folder.getChildFile ("x.wav"));
    // Unlike a stop by click, this resets the toggle and the text without running the stop
    // callback or offering the file.
    button->returnToIdle ();
    EXPECT_FALSE (button->getToggleState ());
    EXPECT_EQ (button->getButtonText (), "REC");
    EXPECT_EQ (calls.stopped, 0);
    EXPECT_TRUE (calls.converted.empty ());
}
} // namespace kelvo
