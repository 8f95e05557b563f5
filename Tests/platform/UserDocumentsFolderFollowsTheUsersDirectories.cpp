/*
 * Checks which folder userDocumentsFolder () returns by changing real files under HOME; Documents
 * and Papers there are deleted with their contents, so HOME must be a throwaway directory.
 */
#include <gtest/gtest.h>

#include "platform/UserFolders.h"

#include <cstdlib>

using namespace kelvo;

namespace
{
juce::File home ()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
}

juce::File userDirsFile ()
{
    return home ().getChildFile (".config/user-dirs.dirs");
}
} // namespace

TEST (UserDocumentsFolder, IsDocumentsInTheHomeFolderEvenBeforeItExists)
{
    userDirsFile ().deleteFile ();
    home ().getChildFile ("Documents").deleteRecursively ();
    EXPECT_EQ (userDocumentsFolder (), home ().getChildFile ("Documents"));
    EXPECT_FALSE (userDocumentsFolder ().exists ()) << "nothing is created";
}

TEST (UserDocumentsFolder, FollowsTheUsersDirectoryFileWhenItsFolderExists)
{
    const auto papers = home ().getChildFile ("Papers");
    userDirsFile ().getParentDirectory ().createDirectory ();
    // $HOME goes into the file unexpanded, so the lookup has to resolve it to reach Papers.
    ASSERT_TRUE (userDirsFile ().replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"));

    // A named folder that does not exist is not used.
    papers.deleteRecursively ();
    EXPECT_EQ (userDocumentsFolder (), home ().getChildFile ("Documents"));

    // The file stays the same and only the folder appears, so an answer cached from the call above
    // would fail.
    ASSERT_TRUE (papers.createDirectory ());
    EXPECT_EQ (userDocumentsFolder (), papers);

    userDirsFile ().deleteFile ();
    papers.deleteRecursively ();
}
