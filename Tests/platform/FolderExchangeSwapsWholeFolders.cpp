/*
 * Checks the three ways of swapping a live folder with a prepared one beside it. The fixture gives
 * each folder one file with its own name and text, so that afterwards the files tell which content
 * lies where. After a success the old content must sit under the replacement's name; after a
 * refusal the live folder must be as before.
 */
#include <gtest/gtest.h>

#include "platform/FolderExchange.h"
#include "support/TempFolder.h"

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
struct TwoFolders : ::testing::Test
{
    // Must stay first: members are initialised in the order of declaration, and both paths below
    // are built from it.
    TempFolder temp;
    juce::File live = temp / "Presets";
    juce::File replacement = temp / ".Presets-staged";

    void SetUp () override
    {
        // create also makes the missing parent folders, so it comes before the text is written.
        live.getChildFile ("bank/old.xml").create ();
        live.getChildFile ("bank/old.xml").replaceWithText ("old");
        replacement.getChildFile ("bank/new.xml").create ();
        replacement.getChildFile ("bank/new.xml").replaceWithText ("new");
    }

    void expectSwapped () const
    {
        EXPECT_EQ (live.getChildFile ("bank/new.xml").loadFileAsString (), "new");
        EXPECT_FALSE (live.getChildFile ("bank/old.xml").exists ());
        EXPECT_EQ (replacement.getChildFile ("bank/old.xml").loadFileAsString (), "old");
        EXPECT_FALSE (replacement.getChildFile ("bank/new.xml").exists ());
        // Nothing else is left beside the two.
        EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    }

    void expectUnchanged () const
    {
        EXPECT_EQ (live.getChildFile ("bank/old.xml").loadFileAsString (), "old");
        EXPECT_FALSE (live.getChildFile ("bank/new.xml").exists ());
    }
};
} // namespace

TEST_F (TwoFolders, ExchangeSwapsTheContentsInOneStep)
{
    ASSERT_TRUE (exchangeFolders (live, replacement));
    expectSwapped ();
}

TEST_F (TwoFolders, RenamesDoTheSameWhereNoExchangeExists)
{
    ASSERT_TRUE (replaceFolderByRenames (live, replacement));
    expectSwapped ();
}

TEST_F (TwoFolders, ReplacementFallsBackAndAlwaysEndsSwapped)
{
    ASSERT_TRUE (replaceFolderWithReplacement (live, replacement));
    expectSwapped ();
}

TEST_F (TwoFolders, MissingReplacementChangesNothing)
{
    replacement.deleteRecursively ();
    EXPECT_FALSE (exchangeFolders (live, replacement));
    EXPECT_FALSE (replaceFolderByRenames (live, replacement));
    EXPECT_FALSE (replaceFolderWithReplacement (live, replacement));
    expectUnchanged ();
    // Only the live folder remains, so a failed attempt leaves no helper folder behind.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (TwoFolders, LinksAndFoldersElsewhereAreRefused)
{
    const auto elsewhere = temp / "other/.staged";
    replacement.copyDirectoryTo (elsewhere);
    EXPECT_FALSE (replaceFolderWithReplacement (live, elsewhere));
    expectUnchanged ();

    const auto link = temp / ".link";
    // An assertion, because without the link the refusal below would only show that a missing
    // folder is refused.
    ASSERT_TRUE (makeSymbolicLink (replacement, link));
    EXPECT_FALSE (replaceFolderWithReplacement (live, link));
    expectUnchanged ();
    EXPECT_EQ (replacement.getChildFile ("bank/new.xml").loadFileAsString (), "new");
}
