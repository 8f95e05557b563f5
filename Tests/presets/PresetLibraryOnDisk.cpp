/*
 * Tests the preset library against real files: where its folders lie, which files a scan lists,
 * when the cached list is built again, which paths and names are accepted, and what saving and
 * updating do on disc. Most tests build their own temporary folder tree. The Libraries fixture
 * adds two factory presets and an empty user folder, and its save helper keeps the preset it gets
 * back in a member from which later steps take the id and path. Refused operations are often
 * checked twice, by their result and by what is left in the folders.
 */
#include <gtest/gtest.h>

#include "presets/PresetFile.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetLibraryTestSupport.h"

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
const juce::String userBank = "11111111-2222-4333-8444-555555555555";
const juce::String otherUserBank = "99999999-8888-4777-8666-555555555555";
const juce::String idA = "aaaaaaaa-0000-4000-8000-000000000001";
const juce::String idB = "bbbbbbbb-0000-4000-8000-000000000002";
const juce::String idC = "cccccccc-0000-4000-8000-000000000003";
// The preset id of Glass Bells in the fixture, kept as a constant because a later test tries to
// save over it.
const juce::String factoryId = "fafafafa-0000-4000-8000-00000000000f";

// Keeps the order of the list, so joining the result with commas lets one comparison check both
// names and order.
juce::StringArray namesOf (const std::vector<PresetInfo>& presets)
{
    juce::StringArray names;
    for (const auto& p : presets)
        names.add (p.name);
    return names;
}

// Sets the last-write time with sub-second precision, which juce::File cannot.
void setLastWrite (const juce::File& file, time_t seconds, long nanoseconds)
{
    struct timespec times[2];
    // The call takes two times, the last access and the last write, and both get the same value.
    times[0].tv_sec = seconds;
    times[0].tv_nsec = nanoseconds;
    times[1] = times[0];
    ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName ().toRawUTF8 (), times, 0), 0);
}

::ino_t inodeOf (const juce::File& file)
{
    // The empty braces zero the structure, so a failed call gives inode 0. The word struct is
    // needed because a function has the same name.
    struct stat info
    {
    };
    ::stat (file.getFullPathName ().toRawUTF8 (), &info);
    return info.st_ino;
}

juce::ValueTree someState ()
{
    juce::ValueTree state ("PARAMETERS");
    // The loop takes its element type from the first entry, so the second can do without naming
    // it.
    for (const auto& [id, value] : {std::pair<const char*, double>{"drive", 12.0}, {"op1Ratio", 2.0}})
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", value, nullptr);
        state.appendChild (child, nullptr);
    }
    return state;
}

// A user library and a factory library with one factory preset in a bank
// of its own ("Glass Bells") and one in the factory bank ("Init").
struct Libraries : ::testing::Test
{
    // Declared before the two folders because their initialisers use it; members are initialised
    // in the order they are declared.
    TempFolder temp;
    juce::File user = temp / "user/Presets";
    juce::File factory = temp / "factory/Presets";

    void SetUp () override
    {
        // Only the user folder is created by hand and stays empty, so files found there later come
        // from the test itself.
        user.createDirectory ();
        writePresetText (factory.getChildFile ("bells.xml"),
                         {"Glass Bells", factoryId, "fbfbfbfb-0000-4000-8000-0000000000fb", "Bells", "1"});
        writePresetText (factory.getChildFile ("init.xml"),
                         {"Init", "f0f0f0f0-0000-4000-8000-0000000000f0", factoryBankId, "Keys", "1"});
    }

    // By default this is a first attempt at a new preset: no preset id and nothing confirmed. A
    // preset id means saving over that preset, and confirmed is the answer to a question asked by
    // an earlier attempt.
    PresetSaveResult save (const juce::String& name, const juce::String& bankId, const juce::String& presetId = {},
                           bool confirmed = false, const juce::String& category = "Pads",
                           const juce::String& bankTitle = "Mine")
    {
        auto state = someState ();
        // Cleared on each call, so a refused save cannot be mistaken for the one before it. A test
        // that needs an earlier id or path must copy it first.
        saved = {};
        return saveUserPresetToLibrary (user, factory, state, testIdentity (), name, category, "", bankTitle, bankId,
                                        presetId, confirmed, saved);
    }

    // Looks at the disc and not at results, so a stray second copy in another bank folder is
    // noticed too.
    int userFileCount () const { return findPresetFilesBelow (user).size (); }

    PresetInfo saved;
};
} // namespace

TEST (PresetLibraryFolders, FactoryFolderInsideTheBundleOrBesideTheProgram)
{
    struct Case
    {
        const char* module;
        const char* expected;
    };
    // Only the paths matter here; none of these files need exist. In the fourth row the module's
    // folder is c and its parents are b, a and X.vst3, so the bundle is the third parent and is
    // found. With one more folder, d, it would be the fourth, and the presets are looked for
    // beside the module instead. The ending of the bundle folder may be in capitals.
    const Case cases[] = {
        {"/opt/X.vst3/Contents/x86_64-linux/X.so", "/opt/X.vst3/Contents/Resources/Presets"},
        {"/opt/X.vst3/Contents/x86_64-win/X.vst3", "/opt/X.vst3/Contents/Resources/Presets"},
        {"/opt/Kelvo Vorrel.VST3/Contents/x86_64-linux/Kelvo Vorrel.so",
         "/opt/Kelvo Vorrel.VST3/Contents/Resources/Presets"},
        // The bundle is looked for at the module's folder and three parents, no further.
        {"/opt/X.vst3/a/b/c/module.so", "/opt/X.vst3/Contents/Resources/Presets"},
        {"/opt/X.vst3/a/b/c/d/module.so", "/opt/X.vst3/a/b/c/d/Presets"},
        {"/usr/local/bin/Kelvo Vorrel", "/usr/local/bin/Presets"},
        {"/Kelvo Vorrel", "/Presets"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (factoryPresetFolderForModule (juce::File (c.module)).getFullPathName (), c.expected) << c.module;
}

TEST (PresetLibraryFolders, RunningProgramLooksBesideItself)
{
    // The tests run as a program of their own, outside any bundle.
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    EXPECT_EQ (factoryPresetFolder (), program.getParentDirectory ().getChildFile ("Presets"));
    // No such folder lies beside the test program, so asking for it must not have created one.
    EXPECT_FALSE (factoryPresetFolder ().exists ());
}

TEST (PresetLibraryFolders, UserLibraryInTheApplicationDataFolderAndCreated)
{
    const auto home = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    const auto expected = home.getChildFile (".config/Kelvo Vorrel/Presets");
    // Removed first, so that the folder can only be there afterwards if userPresetFolder made it.
    expected.deleteRecursively ();

    // Must come before the next line, since this call is what creates the folder.
    EXPECT_EQ (userPresetFolder (), expected);
    EXPECT_TRUE (expected.isDirectory ());
}

TEST (PresetLibraryFolders, UnavailableUserLibraryIsEmptyRefusesSavesAndCreatesNothing)
{
    TempFolder temp;
    const auto previous = juce::File::getCurrentWorkingDirectory ();
    // An empty path could be taken as relative to the working directory. Moving into an empty
    // folder makes anything written there by mistake show up in the count below.
    ASSERT_TRUE (temp.folder.setAsCurrentWorkingDirectory ());

    auto state = someState ();
    PresetInfo saved;
    // The two empty arguments stand for the user and the factory folder. The other input is valid,
    // so the missing folder is what makes the save fail.
    EXPECT_EQ (saveUserPresetToLibrary ({}, {}, state, testIdentity (), "Name", "Pads", "", "Mine", userBank, {}, false,
                                        saved),
               PresetSaveResult::saveFailed);
    EXPECT_TRUE (scanPresetFolder ({}, false).empty ());
    EXPECT_TRUE (presetFolderSignature ({}).isEmpty ());
    PresetInfo updated;
    EXPECT_FALSE (updateUserPreset ({}, testIdentity (), idA, userBank, "Name", "Pads", updated));
    PresetLibraryCache cache;
    EXPECT_TRUE (loadPresetLibrary (cache, {}, {}).empty ());

    // Goes back before the temporary folder is removed at the end of the test.
    previous.setAsCurrentWorkingDirectory ();
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles),
               0);
    // An empty folder joined with a slash and the bank id would give a folder at the top of the
    // file system.
    EXPECT_FALSE (juce::File ("/" + userBank).exists ());
}

TEST (PresetLibraryScan, EveryXmlFileAtAnyDepthInSortedOrder)
{
    TempFolder temp;
    const auto root = temp.folder;
    writePresetText (temp / "c/deeper/still/one.xml", {"Deep", idA, userBank});
    // The ending is in capitals and still counts as a preset file.
    writePresetText (temp / "B/two.XML", {"Upper", idB, userBank});
    writePresetText (temp / "a/three.xml", {"Lower", idC, userBank});
    // Same ID again, copied elsewhere: both are listed.
    writePresetText (temp / "copy/one-again.xml", {"Deep copy", idA, userBank});
    // Not a preset file, not XML, hidden, not readable as a preset.
    (temp / "notes.txt").replaceWithText (presetText ({"Text", idB, userBank}));
    // Well-formed and with the right ending, so only the leading dot keeps it out.
    writePresetText (temp / ".hidden.xml", {"Hidden", idB, userBank});
    (temp / "broken.xml").replaceWithText ("<PARAMETERS name=\"x\"");

    // Sorted by full path with letter case ignored: "a" before "B".
    const auto presets = scanPresetFolder (root, false);
    // The folder c comes before copy because the slash after the c sorts ahead of the letter o.
    EXPECT_EQ (namesOf (presets).joinIntoString (","), "Lower,Upper,Deep,Deep copy");
    for (const auto& p : presets)
        EXPECT_TRUE (juce::File (p.file).isAChildOf (root));
}

TEST (PresetLibraryScan, FactoryFlagComesFromTheFolderNotTheFile)
{
    TempFolder temp;
    writePresetText (temp / "user/mine.xml", {"Mine", idA, userBank});
    // A file in the user folder that claims to be a factory preset is left out altogether, not
    // listed as a user preset.
    writePresetText (temp / "user/claims-factory.xml", {"Claims", idB, userBank, "Pads", "1"});
    // The other way round the file stays: marked "0" but found in the factory folder, it is listed
    // as a factory preset.
    writePresetText (temp / "factory/says-user.xml", {"Says user", idC, factoryBankId, "Keys", "0"});

    const auto users = scanPresetFolder (temp / "user", false);
    ASSERT_EQ (users.size (), 1u);
    EXPECT_EQ (users[0].name, "Mine");
    EXPECT_FALSE (users[0].factory);
    EXPECT_EQ (users[0].bank, "User");

    const auto factory = scanPresetFolder (temp / "factory", true);
    ASSERT_EQ (factory.size (), 1u);
    EXPECT_TRUE (factory[0].factory);
    EXPECT_EQ (factory[0].bank, "Factory");

    // A folder that does not exist gives an empty list.
    EXPECT_TRUE (scanPresetFolder (temp / "missing", true).empty ());
}

TEST (PresetLibraryScan, LinksAreNotFollowed)
{
    TempFolder temp;
    const auto root = temp / "library";
    writePresetText (root.getChildFile ("bank/inside.xml"), {"Inside", idA, userBank});
    writePresetText (temp / "outside/elsewhere.xml", {"Elsewhere", idB, userBank});

    // Three kinds of link are tried: to a folder, to a single file, and back to the root.
    ASSERT_TRUE (makeSymbolicLink (temp / "outside", root.getChildFile ("bank/linked-folder")));
    ASSERT_TRUE (makeSymbolicLink (temp / "outside/elsewhere.xml", root.getChildFile ("bank/linked-file.xml")));
    // A link back to the library's own root would be an endless walk.
    ASSERT_TRUE (makeSymbolicLink (root, root.getChildFile ("bank/loop")));

    EXPECT_EQ (namesOf (scanPresetFolder (root, false)).joinIntoString (","), "Inside");
    // The signature has to pass over links just as the scan does, or a change outside the library
    // would look like a change within it.
    EXPECT_EQ (presetFolderSignature (root).containsIgnoreCase ("elsewhere"), false);
}

TEST (PresetLibraryCacheKey, SignatureLinesCarrySizeMillisecondsAndIdentity)
{
    TempFolder temp;
    const auto file = writePresetText (temp / "bank/p.xml", {"Alpha", idA, userBank});
    // 1700000000 seconds and 250000000 nanoseconds are 1700000000250 milliseconds, the figure
    // expected in the signature.
    setLastWrite (file, 1700000000, 250000000);

    // One line for a file: path, size, time of last write and inode, divided by bars and ended by
    // a line break. With a single file in the folder, this line is the whole signature.
    const auto expected = file.getFullPathName () + "|" + juce::String (file.getSize ()) + "|1700000000250|" +
                          juce::String ((juce::int64)inodeOf (file)) + "\n";
    EXPECT_EQ (presetFolderSignature (temp.folder), expected);
}

TEST_F (Libraries, CacheListsAgainOnlyAfterAChange)
{
    PresetLibraryCache cache;
    const auto a = writePresetText (user.getChildFile (userBank + "/" + idA + ".xml"), {"Alpha", idA, userBank});
    // A tenth of a second past the full second, which leaves room to change the time later within
    // the same second.
    setLastWrite (a, 1700000000, 100000000);

    auto listed = loadPresetLibrary (cache, factory, user);
    EXPECT_EQ (namesOf (listed).joinIntoString (","), "Glass Bells,Init,Alpha");
    EXPECT_TRUE (cache.loaded);

    // Without a change the cached list comes back as it is, without a rescan:
    // a mark left in the cache is still there.
    cache.presets.back ().name = "Cached";
    // A rescan would have brought back the name Alpha from the file.
    EXPECT_EQ (namesOf (loadPresetLibrary (cache, factory, user)).joinIntoString (","), "Glass Bells,Init,Cached");

    // Same size, same second, written in place: only the milliseconds differ.
    const auto inPlace = inodeOf (a);
    {
        // Truncating and rewriting keeps the same inode, and Alpha and Bravo are equally long. The
        // block closes the stream before the time is set.
        std::ofstream out (a.getFullPathName ().toStdString (), std::ios::binary | std::ios::trunc);
        out << presetText ({"Bravo", idA, userBank}).toStdString ();
    }
    // Now 600 instead of 100 milliseconds into the same second, so a comparison by whole seconds
    // would miss the change.
    setLastWrite (a, 1700000000, 600000000);
    // Makes sure that the time is really the only difference, as a new inode would hide a fault in
    // comparing milliseconds.
    ASSERT_EQ (inodeOf (a), inPlace);
    EXPECT_EQ (namesOf (loadPresetLibrary (cache, factory, user)).joinIntoString (","), "Glass Bells,Init,Bravo");

    // Same size and the very same time, but replaced by another file.
    cache.presets.back ().name = "Cached";
    const auto before = inodeOf (a);
    {
        // The new text goes into a second file that then takes the place of the first, which gives
        // the path another inode.
        juce::TemporaryFile replacement (a);
        replacement.getFile ().replaceWithText (presetText ({"Delta", idA, userBank}));
        ASSERT_TRUE (replacement.overwriteTargetFileWithTemporary ());
    }
    // Back to the time the cache has already seen. Delta has five letters like Bravo, so only the
    // inode is left to tell the files apart.
    setLastWrite (a, 1700000000, 600000000);
    ASSERT_NE (inodeOf (a), before);
    EXPECT_EQ (namesOf (loadPresetLibrary (cache, factory, user)).joinIntoString (","), "Glass Bells,Init,Delta");

    // Added and removed files, in either library.
    writePresetText (user.getChildFile ("other/b.xml"), {"Echo", idB, otherUserBank});
    EXPECT_EQ (namesOf (loadPresetLibrary (cache, factory, user)).joinIntoString (","), "Glass Bells,Init,Delta,Echo");
    factory.getChildFile ("init.xml").deleteFile ();
    // A change in the factory folder alone is enough to have the list built again.
    EXPECT_EQ (namesOf (loadPresetLibrary (cache, factory, user)).joinIntoString (","), "Glass Bells,Delta,Echo");
}

TEST (PresetLibraryPaths, ContainmentTable)
{
    TempFolder temp;
    // The extra level leaves room for neighbours such as Presets-other next to the library.
    const auto root = temp / "x/Presets";
    root.getChildFile ("bank").createDirectory ();
    (temp / "outside").createDirectory ();
    ASSERT_TRUE (makeSymbolicLink (temp / "outside", root.getChildFile ("linked-bank")));
    // The file this link points to does not exist, and the link must be refused all the same.
    ASSERT_TRUE (makeSymbolicLink (temp / "outside/f.xml", root.getChildFile ("bank/linked.xml")));

    struct Case
    {
        juce::String target;
        bool safe;
    };
    const auto r = root.getFullPathName ();
    const auto t = temp.folder.getFullPathName ();
    // A bank folder that does not exist yet is allowed, since a first save has to create it; the
    // library folder itself is no place for a file. Presets-other begins with the same letters as
    // the root, so comparing the start of the text would wrongly accept it. From x/Presets/bank
    // the path ../../escape.xml goes up to x and ends as x/escape.xml, outside the library.
    const Case cases[] = {
        {r + "/bank/p.xml", true},
        {r + "/new-bank/p.xml", true},
        {r + "/p.xml", true},
        {r, false},
        {t + "/x/Presets-other/p.xml", false},
        {t + "/x/presets/bank/p.xml", false}, // letter case counts here
        {t + "/outside/p.xml", false},
        {root.getChildFile ("bank").getChildFile ("../../escape.xml").getFullPathName (), false},
        {r + "/linked-bank/p.xml", false},
        {r + "/bank/linked.xml", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (isSafePresetPath (root, juce::File (c.target)), c.safe) << c.target;

    // A library that is itself a link is refused as a whole.
    ASSERT_TRUE (makeSymbolicLink (root, temp / "linked-root"));
    EXPECT_FALSE (isSafePresetPath (temp / "linked-root", (temp / "linked-root").getChildFile ("bank/p.xml")));
    // Without a library folder there is nothing a path could lie within.
    EXPECT_FALSE (isSafePresetPath ({}, root.getChildFile ("p.xml")));
}

TEST (PresetLibraryNames, MessagesInTheirOrder)
{
    struct Case
    {
        juce::String text;
        int maximum;
        juce::String message;
    };
    const juce::String sixtyFour = juce::String::repeatedString ("a", 64);
    // A text can break several rules, and the first in this order is named: empty, control
    // character, length, character set. Sixty-four letters with "b" and a tab are too long as
    // well, yet the tab is reported; sixty-four with a slash are reported as too long. Blanks at
    // both ends are not counted, so 64 letters with four blanks around them pass, and blanks and a
    // tab alone count as empty. A maximum of 0 switches off both the length and the character set
    // rule.
    const Case cases[] = {
        {"", 64, "Enter a name."},
        {" \t ", 64, "Enter a name."},
        {"a\tb", 64, "Control characters are not allowed."},
        {juce::String ("bell") + juce::String::charToString (0x7f), 64, "Control characters are not allowed."},
        {juce::String ("bell") + juce::String::charToString (0x85), 64, "Control characters are not allowed."},
        {juce::String ("bell") + juce::String::charToString (0x9f), 64, "Control characters are not allowed."},
        {sixtyFour + "b\t", 64, "Control characters are not allowed."},
        {sixtyFour, 64, ""},
        {"  " + sixtyFour + "  ", 64, ""},
        {sixtyFour + "b", 64, "Use at most 64 characters."},
        {juce::String::repeatedString ("b", 41), 40, "Use at most 40 characters."},
        {sixtyFour + "/", 64, "Use at most 64 characters."},
        {"a/b", 64, "Use only A-Z, a-z, 0-9, spaces, _ and -."},
        {juce::String::fromUTF8 ("Caf\xc3\xa9"), 64, "Use only A-Z, a-z, 0-9, spaces, _ and -."},
        {"Soft Pad_2-b", 64, ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 _-", 0, ""},
        // Without a maximum only emptiness and control characters count.
        {juce::String::fromUTF8 ("Caf\xc3\xa9 / ") + sixtyFour, 0, ""},
        {"a\nb", 0, "Control characters are not allowed."},
    };
    for (const auto& c : cases)
        EXPECT_EQ (validatePresetName (c.text, c.maximum), c.message) << c.text.quoted ();
}

TEST (PresetLibraryNames, CategoryRule)
{
    // Unlike a name, a category is not trimmed: a blank at either end makes it invalid. The
    // longest one allowed has 128 characters.
    const std::pair<juce::String, bool> cases[] = {
        {"Pads", true},
        {"Sound FX", true},
        {"EP", true},
        {"", false},
        {" Pads", false},
        {"Pads ", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"a:b", false},
        {"a?b", false},
        {"a\"b", false},
        {"a*b", false},
        {"a|b", false},
        {juce::String::repeatedString ("c", 128), true},
        {juce::String::repeatedString ("c", 129), false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ (isValidPresetCategory (text), valid) << text.quoted ();
}

TEST_F (Libraries, NewPresetLandsInItsBankFolder)
{
    ASSERT_EQ (save ("  Warm Pad ", userBank), PresetSaveResult::presetSaved);
    EXPECT_TRUE (isValidPresetUuid (saved.presetId));
    // A new preset is filed as its bank id and then its own id, so the name the user gave plays no
    // part in the path.
    EXPECT_EQ (juce::File (saved.file), user.getChildFile (userBank + "/" + saved.presetId + ".xml"));
    EXPECT_EQ (saved.name, "Warm Pad");
    EXPECT_EQ (saved.bank, "Mine");
    EXPECT_EQ (saved.bankId, userBank);
    EXPECT_FALSE (saved.factory);

    const auto found = findUserPreset (user, saved.presetId, userBank);
    EXPECT_EQ (found.file, saved.file);
    // The id alone is not enough: with the wrong bank nothing is found, which shows as an empty
    // preset id.
    EXPECT_TRUE (findUserPreset (user, saved.presetId, otherUserBank).presetId.isEmpty ());
}

TEST_F (Libraries, FactoryBankAndNamesAreReserved)
{
    EXPECT_EQ (save ("Anything", factoryBankId), PresetSaveResult::factoryConflict);
    // Names are compared without regard to letter case or blanks at the ends. Blanks inside do
    // count, so Glassbells on the next line is another name and may be used.
    EXPECT_EQ (save ("  glass BELLS ", userBank), PresetSaveResult::factoryConflict);
    EXPECT_EQ (save ("Glassbells", userBank), PresetSaveResult::presetSaved);
    // A factory preset's own bank, or its preset ID.
    EXPECT_EQ (save ("Other", "fbfbfbfb-0000-4000-8000-0000000000fb"), PresetSaveResult::factoryConflict);
    EXPECT_EQ (save ("Other", userBank, factoryId, true), PresetSaveResult::factoryConflict);
    // Only Glassbells was written; the refused saves left no file behind.
    EXPECT_EQ (userFileCount (), 1);
    // Confirming does not lift the reservation.
    EXPECT_EQ (save ("Init", userBank, {}, true), PresetSaveResult::factoryConflict);
}

TEST_F (Libraries, ExistingPresetAsksAndConfirmedRewritesTheSameFile)
{
    ASSERT_EQ (save ("First", userBank), PresetSaveResult::presetSaved);
    // Copied now, because the next call of save clears the member.
    const auto id = saved.presetId;
    const auto file = saved.file;

    // Without confirmation the existing preset is reported and, as the next line shows, its file
    // still holds the old name.
    EXPECT_EQ (save ("First again", userBank, id), PresetSaveResult::alreadyExists);
    EXPECT_EQ (findUserPreset (user, id, userBank).name, "First");

    EXPECT_EQ (save ("Renamed", userBank, id, true), PresetSaveResult::presetSaved);
    // Renaming does not move the file, so a rename cannot leave the old one behind.
    EXPECT_EQ (saved.file, file);
    EXPECT_EQ (saved.presetId, id);
    EXPECT_EQ (findUserPreset (user, id, userBank).name, "Renamed");
    EXPECT_EQ (userFileCount (), 1);

    // That ID in another bank: nothing to replace there, and nothing moves.
    EXPECT_EQ (save ("Moved", otherUserBank, id, true), PresetSaveResult::saveFailed);
    EXPECT_EQ (userFileCount (), 1);
}

TEST_F (Libraries, PresetFoundInADeeperFolderIsReplacedWhereItIs)
{
    // Not where a new save would put it, so it can only be found by the ids written inside the
    // file.
    const auto deep = writePresetText (user.getChildFile ("old/layout/p.xml"), {"Deep", idA, userBank});
    EXPECT_EQ (save ("Deep", userBank, idA, true), PresetSaveResult::presetSaved);
    // Written back to its old place; moving it to the usual bank folder would have changed this
    // path.
    EXPECT_EQ (juce::File (saved.file), deep);
    EXPECT_EQ (userFileCount (), 1);
}

TEST_F (Libraries, NameTakenInAnyBankUnlessConfirmed)
{
    ASSERT_EQ (save ("Shared Name", otherUserBank), PresetSaveResult::presetSaved);
    const auto firstId = saved.presetId;

    // The name is looked for in all the user's banks, again ignoring letter case and the blank at
    // the end.
    EXPECT_EQ (save ("shared name ", userBank), PresetSaveResult::nameTaken);
    // Confirmed but without a preset id, so a second preset with an id of its own is written and
    // the first is kept.
    EXPECT_EQ (save ("shared name ", userBank, {}, true), PresetSaveResult::presetSaved);
    EXPECT_NE (saved.presetId, firstId);
    EXPECT_EQ (userFileCount (), 2);
}

TEST_F (Libraries, InvalidInputFailsBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* what;
        juce::String name, category, bankTitle, bankId, presetId;
    };
    // Each row spoils one field, apart from the last, which pairs a tab in the name with the
    // reserved bank and must report the input error. A title of 41 characters is one over its
    // limit of 40. Capital letters make an otherwise well-shaped bank id invalid.
    const Case cases[] = {
        {"65 characters", juce::String::repeatedString ("n", 65), "Pads", "Mine", userBank, {}},
        {"tab in name", "Warm\tPad", "Pads", "Mine", userBank, {}},
        {"empty name", "  ", "Pads", "Mine", userBank, {}},
        {"bank title of 41", "Name", "Pads", juce::String::repeatedString ("t", 41), userBank, {}},
        {"empty bank title", "Name", "Pads", "", userBank, {}},
        {"category a/b", "Name", "a/b", "Mine", userBank, {}},
        {"category with leading blank", "Name", " Pads", "Mine", userBank, {}},
        {"category ..", "Name", "..", "Mine", userBank, {}},
        {"bank id escaping", "Name", "Pads", "Mine", "../../escape", {}},
        {"bank id upper case", "Name", "Pads", "Mine", "ABCDEF01-2222-4333-8444-555555555555", {}},
        {"preset id escaping", "Name", "Pads", "Mine", userBank, "../x"},
        // Input checks come before the factory bank's reservation.
        {"factory bank, bad name", "Bad\tName", "Pads", "Mine", factoryBankId, {}},
    };
    for (const auto& c : cases)
    {
        auto state = someState ();
        // Always confirmed, so no row can fail merely because a question was left unanswered.
        EXPECT_EQ (saveUserPresetToLibrary (user, factory, state, testIdentity (), c.name, c.category, "", c.bankTitle,
                                            c.bankId, c.presetId, true, saved),
                   PresetSaveResult::saveFailed)
            << c.what;
    }
    // Counts from the top of the temporary folder and not just in the library, so a file written
    // outside it would be noticed too.
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, true).size (), 2); // the two factory files
    // Two levels up from user/Presets is the temporary folder itself, where this bank id would
    // have led.
    EXPECT_FALSE ((temp / "escape").exists ());

    // A default tree has no type and holds no state that could be saved.
    auto invalid = juce::ValueTree ();
    EXPECT_EQ (saveUserPresetToLibrary (user, factory, invalid, testIdentity (), "Name", "Pads", "", "Mine", userBank,
                                        {}, false, saved),
               PresetSaveResult::saveFailed);
}

TEST_F (Libraries, LinkedLibraryOrBankFolderRefusesTheWrite)
{
    const auto elsewhere = temp / "elsewhere";
    elsewhere.createDirectory ();
    // The link has the name of the bank folder, so an unchecked save would write its file into the
    // folder behind it.
    ASSERT_TRUE (makeSymbolicLink (elsewhere, user.getChildFile (userBank)));
    EXPECT_EQ (save ("Through A Link", userBank), PresetSaveResult::saveFailed);
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    const auto linkedRoot = temp / "linked-user";
    // The link leads to the real user folder, which is why counting the files there shows whether
    // the second save got through.
    ASSERT_TRUE (makeSymbolicLink (user, linkedRoot));
    auto state = someState ();
    EXPECT_EQ (saveUserPresetToLibrary (linkedRoot, factory, state, testIdentity (), "Name", "Pads", "", "Mine",
                                        otherUserBank, {}, false, saved),
               PresetSaveResult::saveFailed);
    EXPECT_EQ (userFileCount (), 0);
}

TEST_F (Libraries, UpdateRenamesInPlaceOrLeavesTheFile)
{
    ASSERT_EQ (save ("Before", userBank), PresetSaveResult::presetSaved);
    const auto id = saved.presetId;
    const juce::File file (saved.file);
    // An update is given no bank title, so the one already in the file has to survive, as checked
    // below.
    const auto bankTitle = saved.bank;

    PresetInfo updated;
    // The name is trimmed here just as it is for a new save.
    ASSERT_TRUE (updateUserPreset (user, testIdentity (), id, userBank, "  After ", "Bass", updated));
    EXPECT_EQ (updated.name, "After");
    EXPECT_EQ (updated.category, "Bass");
    EXPECT_EQ (updated.bank, bankTitle);
    EXPECT_EQ (juce::File (updated.file), file);
    EXPECT_EQ (userFileCount (), 1);

    const auto text = fileText (file);
    // Four ways to be refused: a bad name, a bad category, the wrong bank for a known id, and an
    // id that does not exist. The single comparison after them covers all four.
    EXPECT_FALSE (updateUserPreset (user, testIdentity (), id, userBank, "Bad\tName", "Bass", updated));
    EXPECT_FALSE (updateUserPreset (user, testIdentity (), id, userBank, "Fine", "a/b", updated));
    EXPECT_FALSE (updateUserPreset (user, testIdentity (), id, otherUserBank, "Fine", "Bass", updated));
    EXPECT_FALSE (updateUserPreset (user, testIdentity (), idC, userBank, "Fine", "Bass", updated));
    EXPECT_EQ (fileText (file), text);

    // Another product's preset is not ours to rewrite.
    auto foreign = juce::parseXML (text);
    // Both ids stay as they were, so the file is still found and only the product it names can
    // stop the update.
    foreign->setAttribute ("productId", "com.example.other");
    foreign->setAttribute ("product", "Other Synth");
    ASSERT_TRUE (file.replaceWithText (foreign->toString ()));
    // Read again after the replacement, because the earlier text no longer describes the file.
    const auto foreignText = fileText (file);
    EXPECT_FALSE (updateUserPreset (user, testIdentity (), id, userBank, "Fine", "Bass", updated));
    EXPECT_EQ (fileText (file), foreignText);
}
