// File choosers open where the last chooser of their kind was left, in this
// session and the next, and never in the program's working folder.

#include <gtest/gtest.h>

#include "platform/UserFolders.h"
#include "processor/UserSettingsFiles.h"
#include "ui/widgets/ChooserFolders.h"

#include <cstdlib>

namespace kelvo
{
namespace
{
// Each test runs against its own temporary tree with HOME pointed into it, so what the code
// derives from the home folder lands there and not with the person running the tests.
class ChooserFoldersTest : public ::testing::Test
{
protected:
    // The folders come first: a failed ASSERT leaves SetUp at once and skips the test body, with
    // the environment still untouched. Both old values are saved before either variable is
    // changed.
    void SetUp () override
    {
        ASSERT_TRUE (home.createDirectory ());
        ASSERT_TRUE (banks.createDirectory ());
        ASSERT_TRUE (takes.createDirectory ());
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            previous.set (name, std::getenv (name) != nullptr ? juce::String (std::getenv (name)) : juce::String ());
        ::setenv ("HOME", home.getFullPathName ().toRawUTF8 (), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }
    void TearDown () override
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            if (previous[name].isNotEmpty ())
                ::setenv (name, previous[name].toRawUTF8 (), 1);
        root.deleteRecursively ();
    }

    // Declared before home, banks and takes because they are built from it, and members are
    // initialised in declaration order. The Uuid keeps simultaneous runs apart.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("kelvo-chooser-" + juce::Uuid ().toDashedString ());
    juce::File home = root.getChildFile ("home"), banks = root.getChildFile ("banks"),
               takes = root.getChildFile ("takes");
    juce::StringPairArray previous;
    // Only names the file. The fixture does not create it, so a test starts without a store unless
    // it writes one.
    juce::File store () const { return root.getChildFile ("store.txt"); }
};

TEST_F (ChooserFoldersTest, NothingRememberedStartsInTheFallbackElseTheHomeFolder)
{
    ChooserFolders folders (store ());
    EXPECT_EQ (folders.startFolder (ChooserKind::presets), userHomeFolder ());
    EXPECT_NE (folders.startFolder (ChooserKind::presets), juce::File::getCurrentWorkingDirectory ());
    EXPECT_EQ (folders.startFolder (ChooserKind::recordings, takes), takes);
    EXPECT_EQ (folders.startFolder (ChooserKind::recordings, takes.getChildFile ("missing")), userHomeFolder ())
        << "a fallback that is not there";
}

TEST_F (ChooserFoldersTest, EachKindKeepsItsOwnLastFolderAcrossSessions)
{
    {
        // The inner scope destroys this object before the next one is built, so the second cannot
        // lean on the first one's memory.
        ChooserFolders session (store ());
        // Set.zip is never created, so the parent folder has to be found from a path that does not
        // exist.
        session.remember (ChooserKind::presets, banks.getChildFile ("Set.zip")); // a file: its folder
        session.remember (ChooserKind::recordings, takes);                       // a folder: itself
        session.remember (ChooserKind::recordings, {});                          // a cancelled chooser: ignored
        EXPECT_EQ (session.startFolder (ChooserKind::presets), banks);
        EXPECT_EQ (session.startFolder (ChooserKind::recordings, banks), takes) << "remembered before the fallback";
    }
    ChooserFolders next (store ());
    EXPECT_EQ (next.startFolder (ChooserKind::presets), banks);
    EXPECT_EQ (next.startFolder (ChooserKind::recordings), takes);

    // A folder removed since falls back.
    ASSERT_TRUE (takes.deleteRecursively ());
    // The same object answered takes just before, so existence is checked on each call and not
    // only on loading.
    EXPECT_EQ (next.startFolder (ChooserKind::recordings), userHomeFolder ());
}

TEST_F (ChooserFoldersTest, ADamagedStoreOnlyForgets)
{
    // One fault per line: a relative path, a kind without a path, an unknown name, and a last line
    // with neither tab nor line break.
    ASSERT_TRUE (store ().replaceWithText ("presets\trelative/folder\nrecordings\n\x01garbage\tno\npresets"));
    ChooserFolders folders (store ());
    EXPECT_EQ (folders.startFolder (ChooserKind::presets), userHomeFolder ());
    EXPECT_EQ (folders.startFolder (ChooserKind::recordings), userHomeFolder ());
    folders.remember (ChooserKind::presets, banks);
    // A second object reads the store while the first is still alive, so remember has to write
    // before it returns.
    EXPECT_EQ (ChooserFolders (store ()).startFolder (ChooserKind::presets), banks) << "rewritten whole";
}

TEST_F (ChooserFoldersTest, TheUsersRecordLivesInTheSettingsFolderAndFollowsIt)
{
    auto& mine = ChooserFolders::forThisUser ();
    mine.remember (ChooserKind::presets, banks);
    EXPECT_TRUE (settingsFile ("Kelvo Vorrel-chooser-folders.txt").existsAsFile ());
    EXPECT_EQ (ChooserFolders::forThisUser ().startFolder (ChooserKind::presets), banks);

    // Another home folder: another user's record, which starts empty.
    ASSERT_TRUE (root.getChildFile ("other").createDirectory ());
    ::setenv ("HOME", root.getChildFile ("other").getFullPathName ().toRawUTF8 (), 1);
    // The new home has no record, so the answer is that home itself and not banks, which was
    // remembered under the old one.
    EXPECT_EQ (ChooserFolders::forThisUser ().startFolder (ChooserKind::presets), root.getChildFile ("other"));
}
} // namespace
} // namespace kelvo
