/*
 * Checks that importing a bank into the user preset library either takes effect as a whole or
 * changes nothing. Presets are written as text, read back through the import reader and handed,
 * with a file writer and a folder replacer, to importUserPresetLibrary, which answers with an
 * empty string on success and a message on refusal. The fixture supplies a small user library and
 * factory folder, and tests swap in a failing writer or replacer to stop an import midway.
 * Refusals are judged by comparing folder snapshots from before and after and by counting what
 * lies beside the library.
 */
#include <gtest/gtest.h>

#include "presets/PresetBackup.h"
#include "presets/PresetFile.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetLibraryImport.h"
#include "presets/PresetLibraryTestSupport.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <iostream>
#include <map>

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
const juce::String bankA = "11111111-2222-4333-8444-555555555555";
const juce::String bankB = "99999999-8888-4777-8666-555555555555";
// The bank of one factory preset, distinct from factoryBankId, so the tests can show that a bank
// is protected merely because a factory preset belongs to it.
const juce::String factoryOwnBank = "fbfbfbfb-0000-4000-8000-0000000000fb";
const juce::String factoryPresetId = "fafafafa-0000-4000-8000-00000000000f";

// Pads the number to the twelve digits of the last UUID group, so 90 gives
// "aaaaaaaa-0000-4000-8000-000000000090". Equal numbers give equal IDs, which is how the tests
// provoke collisions.
juce::String presetId (int n)
{
    return juce::String::formatted ("aaaaaaaa-0000-4000-8000-%012d", n);
}

// Every file and folder below the root with its full content.
std::map<juce::String, juce::String> snapshot (const juce::File& root)
{
    std::map<juce::String, juce::String> entries;
    // Folders are recorded under a marker text, so an added or removed empty folder also makes two
    // snapshots differ. Links are not followed, which keeps the walk inside the root. Permissions
    // and times are not recorded.
    for (const auto& entry :
         root.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        entries[entry.getRelativePathFrom (root)] = entry.isDirectory () ? "<folder>" : entry.loadFileAsString ();
    return entries;
}

// Presets as the import reader hands them over.
std::vector<ImportedPreset> imported (const std::vector<PresetFileSpec>& specs)
{
    PresetImportContext context;
    context.expectedRootName = "PARAMETERS";
    context.identity = testIdentity ();
    // Accepts whatever it is asked about, so that the reader turns nothing away on this ground and
    // the import itself has to do the refusing.
    context.recognises = [] (const juce::String&) { return true; };
    for (const auto& spec : specs)
    {
        const auto text = presetText (spec);
        // The stream reads the text in place without copying it, so the string has to outlive the
        // stream; both end with this pass of the loop.
        juce::MemoryInputStream in (text.toRawUTF8 (), text.getNumBytesAsUTF8 (), false);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one. The one context collects the presets of all passes in the
        // order of the specs.
        EXPECT_EQ (readImportedPresetXml (context, in), "") << spec.name;
    }
    // A member of a local variable is not moved on return by itself, so the move is spelled out.
    return std::move (context.presets);
}

PresetFileSpec spec (int n, const juce::String& bank = bankA, const juce::String& title = "Imported Bank")
{
    return {"Preset " + juce::String (n), presetId (n), bank, "Pads", "0", title};
}

// The library sits alone in its data folder, and the factory presets lie outside it. That way a
// staging copy made beside the library shows up as a second child of data. The folder members are
// built from temp, so temp must stay declared before them.
struct UserLibrary : ::testing::Test
{
    TempFolder temp;
    juce::File data = temp / "data";
    juce::File user = temp / "data/Presets";
    juce::File factory = temp / "factory/Presets";

    // A member rather than a constant, so that a test can replace it before calling run and make a
    // chosen write fail.
    PresetFileWriter writer = [] (const juce::File& target, juce::XmlElement& preset)
    { return writePresetFileVerified (target, preset); };

    void SetUp () override
    {
        user.createDirectory ();
        // The user library starts with this one preset in bank B and without a folder for bank A.
        // Tests use it to see that an import into bank A carries the other bank over.
        writePresetText (user.getChildFile (bankB + "/" + presetId (90) + ".xml"),
                         {"Other Bank Preset", presetId (90), bankB, "Keys", "0", "Other"});
        // One factory preset has a bank of its own and the other lies in factoryBankId, so both
        // ways of touching a factory bank can be tried.
        writePresetText (factory.getChildFile ("bells.xml"),
                         {"Glass Bells", factoryPresetId, factoryOwnBank, "Bells", "1"});
        writePresetText (factory.getChildFile ("init.xml"),
                         {"Init", "f0f0f0f0-0000-4000-8000-0000000000f0", factoryBankId, "Keys", "1"});
    }

    // Takes the presets by value, so callers hand over temporaries or move their vectors in; the
    // import then works on this function's own copy of the list.
    juce::String run (std::vector<ImportedPreset> presets, bool update,
                      const PresetFolderReplacer& replacer = replaceUserPresetLibraryFolder)
    {
        return importUserPresetLibrary (presets, user, factory, update, writer, replacer);
    }

    // Nothing but the library itself is left beside it.
    void expectNoStagingLeft () const
    {
        EXPECT_EQ (data.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }
};
} // namespace

TEST_F (UserLibrary, NewBankLandsCompleteAsUserPresets)
{
    ASSERT_EQ (run (imported ({spec (1), spec (2), spec (3)}), false), "");

    const auto presets = scanPresetFolder (user, false);
    // Three imported presets plus the one from SetUp.
    ASSERT_EQ (presets.size (), 4u);
    for (int n = 1; n <= 3; ++n)
    {
        const auto file = user.getChildFile (bankA + "/" + presetId (n) + ".xml");
        auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr) << n;
        EXPECT_EQ (xml->getStringAttribute ("factory"), "0");
        EXPECT_EQ (xml->getStringAttribute ("featured"), "0");
        EXPECT_EQ (xml->getStringAttribute ("bank"), "Imported Bank");
        EXPECT_FALSE (xml->hasAttribute ("markedForDeletion"));
    }
    EXPECT_TRUE (user.getChildFile (bankB + "/" + presetId (90) + ".xml").existsAsFile ());
    expectNoStagingLeft ();
}

TEST_F (UserLibrary, RefusedImportsLeaveTheLibraryExactlyAsItWas)
{
    // Gives the library a preset 1 in bank A, which the first case below collides with.
    writePresetText (user.getChildFile (bankA + "/" + presetId (1) + ".xml"), spec (1, bankA, "Mine"));
    const auto before = snapshot (user);

    // These three are spoiled after reading, so the faults reach the import itself without the
    // reader having a chance to reject them.
    auto wrongTitle = imported ({spec (5)});
    wrongTitle[0].xml->setAttribute ("bank", "Tab\tTitle");
    auto noDocument = imported ({spec (5)});
    noDocument[0].xml.reset ();
    auto badCategory = imported ({spec (5)});
    badCategory[0].category = "a/b";

    struct Case
    {
        const char* what;
        std::vector<ImportedPreset> presets;
        bool update;
        juce::String expected;
    };
    std::vector<Case> cases;
    // The new preset 2 comes before the colliding preset 1, so an import that wrote as it went
    // would already have added preset 2 and the snapshot would differ.
    cases.push_back ({"add over an existing ID", imported ({spec (2), spec (1)}), false,
                      "Preset ID collision. Nothing was imported."});
    {
        // Update mode is on here, which shows that replacing is meant for presets in the library
        // and not for a second one with the same ID in the same import.
        auto twice = imported ({spec (3)});
        auto again = imported ({spec (3)});
        twice.push_back (std::move (again[0]));
        cases.push_back (
            {"the same preset twice", std::move (twice), true, "Preset ID collision. Nothing was imported."});
    }
    cases.push_back ({"factory bank", imported ({spec (4, factoryBankId)}), false,
                      "Factory bank identity is protected. Nothing was imported."});
    cases.push_back ({"a factory preset's bank", imported ({spec (4, factoryOwnBank)}), false,
                      "Factory bank identity is protected. Nothing was imported."});
    // The bank is an ordinary one and update mode is on, so only the preset's ID can cause the
    // refusal.
    cases.push_back ({"a factory preset's ID",
                      imported ({{"Copied", factoryPresetId, bankA, "Pads", "0", "Imported Bank"}}), true,
                      "Factory bank identity is protected. Nothing was imported."});
    {
        auto twoBanks = imported ({spec (6)});
        auto other = imported ({spec (7, bankB)});
        twoBanks.push_back (std::move (other[0]));
        cases.push_back ({"two banks", std::move (twoBanks), false, "Import one bank at a time."});
    }
    {
        // Both presets share bank A and differ only in the title, so one bank ID with two titles
        // counts as two banks.
        auto twoTitles = imported ({spec (6)});
        auto other = imported ({spec (7, bankA, "Another Title")});
        twoTitles.push_back (std::move (other[0]));
        cases.push_back ({"two titles", std::move (twoTitles), false, "Import one bank at a time."});
    }
    cases.push_back ({"control character in bank title", std::move (wrongTitle), false, "Invalid bank title."});
    cases.push_back ({"no document", std::move (noDocument), false, "Invalid preset identity."});
    cases.push_back ({"bad category", std::move (badCategory), false, "Invalid preset identity."});
    cases.push_back ({"nothing", {}, false, "Invalid user preset library or empty import."});

    // The cases share one library. As each must leave it unchanged, the next starts from the same
    // state and can be compared with the same snapshot.
    for (auto& c : cases)
    {
        EXPECT_EQ (run (std::move (c.presets), c.update), c.expected) << c.what;
        EXPECT_EQ (snapshot (user), before) << c.what;
        expectNoStagingLeft ();
    }
}

TEST_F (UserLibrary, FailedCommitLeavesTheLibraryAndNoStagingCopy)
{
    const auto before = snapshot (user);
    // Starts as false, so the test also fails if the import never gets as far as calling the
    // replacer.
    bool stagedComplete = false;
    const auto failingCommit = [&] (const juce::File& library, const juce::File& staged)
    {
        // Everything was staged beside the library before the commit was asked for.
        stagedComplete = library == user && staged.getParentDirectory () == data &&
                         staged.getChildFile (bankA + "/" + presetId (2) + ".xml").existsAsFile () &&
                         staged.getChildFile (bankB + "/" + presetId (90) + ".xml").existsAsFile ();
        return false;
    };
    // The replacer checks for preset 2, the last one imported, and for preset 90, which was
    // already there: the staged folder has to be the full future library and not just the new
    // bank.
    EXPECT_EQ (run (imported ({spec (1), spec (2)}), false, failingCommit),
               "Could not commit the preset library. Nothing was imported.");
    EXPECT_TRUE (stagedComplete);
    EXPECT_EQ (snapshot (user), before);
    expectNoStagingLeft ();
}

TEST_F (UserLibrary, FailedStagedWriteNamesThePresetAndChangesNothing)
{
    const auto before = snapshot (user);
    int writes = 0;
    // The first call counts to 1 and writes for real; the second counts to 2, returns false and
    // writes nothing. One preset is then already staged when the failure comes, and the message
    // must name the second.
    writer = [&] (const juce::File& target, juce::XmlElement& preset)
    { return ++writes < 2 && writePresetFileVerified (target, preset); };
    EXPECT_EQ (run (imported ({spec (1), spec (2)}), false), "Could not stage Preset 2. Nothing was imported.");
    EXPECT_EQ (snapshot (user), before);
    expectNoStagingLeft ();
}

TEST_F (UserLibrary, LinksInTheLibraryAreRefusedBeforeAnythingIsCopied)
{
    ASSERT_TRUE (makeSymbolicLink (temp / "factory", user.getChildFile (bankB + "/link")));
    EXPECT_EQ (run (imported ({spec (1)}), false), "Symbolic links are not supported in the user preset library.");
    // Checked before the second link is made, since that link lies in data as well and would be
    // counted as a leftover.
    expectNoStagingLeft ();

    const auto linkedLibrary = temp / "data/Linked";
    ASSERT_TRUE (makeSymbolicLink (temp / "factory/Presets", linkedLibrary));
    std::vector<ImportedPreset> presets = imported ({spec (1)});
    // Called directly because run always imports into user. Here the library folder itself is the
    // link, which gives a different message from a link found inside it.
    EXPECT_EQ (importUserPresetLibrary (presets, linkedLibrary, factory, false, writer, replaceUserPresetLibraryFolder),
               "Invalid user preset library or empty import.");
}

TEST_F (UserLibrary, UpdateKeepsTheBanksOtherPresetsUnderTheImportedTitle)
{
    for (int n = 1; n <= 3; ++n)
        writePresetText (user.getChildFile (bankA + "/" + presetId (n) + ".xml"), spec (n, bankA, "Old Title"));
    // The fourth lies under another file name; its update moves it to its ID's path.
    writePresetText (user.getChildFile (bankA + "/renamed by hand.xml"), spec (4, bankA, "Old Title"));

    // Preset 4 replaces an existing one and preset 5 is new, while 1 to 3 are not in the import at
    // all. These three must still take over the new title, so that the bank does not end up with
    // two.
    ASSERT_EQ (run (imported ({spec (4, bankA, "New Title"), spec (5, bankA, "New Title")}), true), "");

    const auto presets = scanPresetFolder (user, false);
    int inBank = 0;
    for (const auto& p : presets)
        if (p.bankId == bankA)
        {
            ++inBank;
            EXPECT_EQ (p.bank, "New Title") << p.name;
            EXPECT_EQ (juce::File (p.file), user.getChildFile (bankA + "/" + p.presetId + ".xml")) << p.name;
        }
    // Presets 1 to 3 kept, 4 replaced and 5 added.
    EXPECT_EQ (inBank, 5);
    EXPECT_FALSE (user.getChildFile (bankA + "/renamed by hand.xml").exists ());
    EXPECT_EQ (findUserPreset (user, presetId (90), bankB).bank, "Other");
    expectNoStagingLeft ();
}

TEST_F (UserLibrary, AddModeRefusesWhatUpdateModeReplaces)
{
    writePresetText (user.getChildFile (bankA + "/" + presetId (1) + ".xml"), spec (1, bankA, "Old Title"));
    // The same import is run twice with only the update flag changed, so the flag alone decides
    // between refusal and replacement.
    EXPECT_EQ (run (imported ({spec (1)}), false), "Preset ID collision. Nothing was imported.");
    EXPECT_EQ (run (imported ({spec (1)}), true), "");
    EXPECT_EQ (findUserPreset (user, presetId (1), bankA).bank, "Imported Bank");
}

namespace
{
// Runs the import on a thread of its own; an import that is still waiting
// after the watchdog's time is reported as frozen, and a FIFO it waits on is
// opened for writing so that it can end.
juce::String runWithWatchdog (const std::function<juce::String ()>& import, const juce::File& fifo, bool& frozen)
{
    // The explicit launch policy forces a real thread. With the default policy the call could be
    // deferred until get, and the wait would then never report it as ready.
    auto result = std::async (std::launch::async, import);
    frozen = result.wait_for (std::chrono::seconds (10)) != std::future_status::ready;
    if (frozen && fifo.getFullPathName ().isNotEmpty ())
    {
        // Opening without blocking succeeds only if a reader is there and otherwise fails at once,
        // so the watchdog cannot get stuck itself. Closing the writer again gives the reader end
        // of file.
        const int writer = ::open (fifo.getFullPathName ().toRawUTF8 (), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close (writer);
    }
    return result.get ();
}
} // namespace

TEST_F (UserLibrary, EntriesThatAreNoRegularFilesAreNeitherOpenedNorCopied)
{
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
    };
    // Each maker returns false when the system does not allow such an entry, and the loop then
    // leaves that case out instead of failing.
    const Case cases[] = {
        {"FIFO", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName ().toRawUTF8 (), 0644) == 0; }},
        {"socket",
         [] (const juce::File& f)
         {
             const int s = ::socket (AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const auto path = f.getFullPathName ();
             // The path needs room for its terminating null as well, so a length equal to the size
             // of sun_path is already too long for the copy below.
             if (s < 0 || (size_t)path.getNumBytesAsUTF8 () >= sizeof (address.sun_path))
                 return false;
             std::strcpy (address.sun_path, path.toRawUTF8 ());
             const bool bound = ::bind (s, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
             ::close (s);
             // Closing the descriptor does not remove the bound name, so the socket entry stays in
             // the folder for the import to find.
             return bound;
         }},
        // The null device's numbers; only where devices may be made.
        {"device", [] (const juce::File& f)
         { return ::mknod (f.getFullPathName ().toRawUTF8 (), S_IFCHR | 0644, makedev (1, 3)) == 0; }},
    };

    for (const auto& c : cases)
    {
        // The name ends in .xml inside an existing bank, so by name alone the entry would pass for
        // a preset.
        const auto odd = user.getChildFile (bankB + "/something.xml");
        if (!c.make (odd))
        {
            std::cout << "[ INFO ] " << c.what << " cannot be made here; case left out\n";
            continue;
        }

        bool frozen = false;
        std::vector<ImportedPreset> presets = imported ({spec (1)});
        // Comparing with a std::string compares the text and not the two pointers. For the other
        // kinds an empty file is passed, and the watchdog then opens nothing.
        const auto result = runWithWatchdog ([&] { return run (std::move (presets), false); },
                                             c.what == std::string ("FIFO") ? odd : juce::File (), frozen);
        EXPECT_FALSE (frozen) << c.what;
        EXPECT_EQ (result, "") << c.what;
        EXPECT_TRUE (user.getChildFile (bankA + "/" + presetId (1) + ".xml").existsAsFile ()) << c.what;
        EXPECT_TRUE (user.getChildFile (bankB + "/" + presetId (90) + ".xml").existsAsFile ()) << c.what;
        expectNoStagingLeft ();

        // And when the commit fails after the staged copy was made.
        std::vector<ImportedPreset> again = imported ({spec (2)});
        EXPECT_EQ (run (std::move (again), false, [] (const juce::File&, const juce::File&) { return false; }),
                   "Could not commit the preset library. Nothing was imported.")
            << c.what;
        expectNoStagingLeft ();

        ::unlink (odd.getFullPathName ().toRawUTF8 ());
        // Preset 1 was really imported above. Without this, the next case would add it a second
        // time and be refused as an ID collision.
        user.getChildFile (bankA).deleteRecursively ();
    }
}

TEST_F (UserLibrary, ReadOnlyLibraryIsRefusedBeforeAnythingIsCopied)
{
    // The administrator may write anywhere, so the import runs as a user for
    // whom the permissions hold: this one, or "nobody" in a child process.
    const auto* nobody = ::getpwnam ("nobody");
    if (::geteuid () == 0 && nobody == nullptr)
        GTEST_SKIP () << "running as the administrator without a user \"nobody\" to drop to";

    // A place the user may reach: the test folder may lie below folders only
    // the administrator can enter.
    char pattern[] = "/tmp/kelvo-read-only-XXXXXX";
    // Replaces the X characters in the array itself, so the pattern holds the real path only from
    // here on.
    ASSERT_NE (::mkdtemp (pattern), nullptr);
    const juce::File root (pattern);
    const auto library = root.getChildFile ("Presets");
    const auto preset = writePresetText (library.getChildFile (bankB + "/" + presetId (90) + ".xml"),
                                         {"Other Bank Preset", presetId (90), bankB, "Keys", "0", "Other"});
    // Taken before the permissions change, which is fine because a snapshot holds only names and
    // contents.
    const auto before = snapshot (library);

    const auto paths = {root, library, library.getChildFile (bankB), preset};
    // The root folder changes owner too, since mkdtemp lets only its owner in. It also stays
    // writable, so a staging copy beside the library would be possible and the refusal must come
    // from the library's own permissions.
    if (::geteuid () == 0)
        for (const auto& entry : paths)
            ASSERT_EQ (::chown (entry.getFullPathName ().toRawUTF8 (), nobody->pw_uid, nobody->pw_gid), 0);
    ::chmod (preset.getFullPathName ().toRawUTF8 (), 0444);
    ::chmod (library.getChildFile (bankB).getFullPathName ().toRawUTF8 (), 0555);
    ::chmod (library.getFullPathName ().toRawUTF8 (), 0555);

    // Lies beside the root and not in it, because the children of the root are counted below to
    // find a leftover staging copy.
    const auto answerFile = juce::File (pattern).getSiblingFile (juce::File (pattern).getFileName () + ".answer");
    // The privileges are dropped in a child because a process that gives them up with setuid
    // cannot take them back, and the remaining tests need the parent unchanged.
    const auto pid = ::fork ();
    ASSERT_GE (pid, 0);
    if (pid == 0)
    {
        // The group has to go first: once the user ID is given up, the process may no longer
        // change its group.
        if (::geteuid () == 0 && (::setgid (nobody->pw_gid) != 0 || ::setuid (nobody->pw_uid) != 0))
            ::_exit (2);
        std::vector<ImportedPreset> presets = imported ({spec (1)});
        // The child only records the answer. Test results noted in it would be lost with the
        // process, so the parent does the comparing.
        const auto answer =
            importUserPresetLibrary (presets, library, factory, false, writer, replaceUserPresetLibraryFolder);
        const int out = ::open (answerFile.getFullPathName ().toRawUTF8 (), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Exit code 3 means the answer could not be written in full and 2 that the privileges
        // could not be dropped. Leaving with _exit skips the fixture's destructors, which would
        // otherwise run in the child as well.
        const bool written = out >= 0 && ::write (out, answer.toRawUTF8 (), answer.getNumBytesAsUTF8 ()) ==
                                             (ssize_t)answer.getNumBytesAsUTF8 ();
        ::_exit (written ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);

    ::chmod (library.getFullPathName ().toRawUTF8 (), 0755);
    ::chmod (library.getChildFile (bankB).getFullPathName ().toRawUTF8 (), 0755);
    // The results are gathered and the folders removed before the first check on them, because a
    // failing ASSERT returns at once and would leave the files in /tmp. The folders were made
    // writable again just above, as an ordinary user could not delete their entries otherwise.
    const auto after = snapshot (library);
    const auto left = root.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    const auto answer = answerFile.loadFileAsString ();
    answerFile.deleteFile ();
    root.deleteRecursively ();

    // Comes first because the answer means something only if the child dropped its privileges and
    // wrote it completely.
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "child status " << status;
    EXPECT_EQ (answer, "The user preset library cannot be written. Nothing was imported.");
    EXPECT_EQ (after, before);
    EXPECT_EQ (left, 1) << "a staging copy was left beside the library";
}
