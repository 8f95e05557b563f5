// The library listing is kept in a file between runs, so that a new start
// parses only the files that changed; the kept listing never makes a file
// look other than it is, and a damaged one is ignored and written anew.

#include <gtest/gtest.h>

#include "platform/FileAttributes.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetLibraryTestSupport.h"

#include <algorithm>
#include <functional>
#include <set>

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
const juce::String bank = "11111111-2222-4333-8444-555555555555";
const juce::String factoryBank = "99999999-2222-4333-8444-555555555555";

// A whole second: the framework sets file times in seconds, so a time put
// back is exactly the time the first listing saw.
const juce::Time fixedTime (2026, 0, 5, 10, 20, 30, 0, false);

// Sets up one factory file and four user files, one of them broken, and records which files get
// parsed. A call of start plays one run of the instrument, so two calls in a row share nothing but
// the files on disc, the kept listing among them.
struct KeptListing : ::testing::Test
{
    TempFolder temp;
    juce::File user = temp / "user/Presets";
    juce::File factory = temp / "factory/Presets";
    // Lies outside both preset folders, so it is not scanned as a preset itself. SetUp creates
    // neither the file nor its folder; the first start has to.
    juce::File listingFile = temp / "settings/Kelvo Vorrel-library-listing.xml";
    // Full paths of the files parsed since the last start. Being a set, it shows a file once even
    // if it was parsed twice.
    std::set<juce::String> parsed;

    void SetUp () override
    {
        user.createDirectory ();
        factory.createDirectory ();
        writeFile (factory.getChildFile ("f1.xml"),
                   presetText ({"Factory One", "f0000000-0000-4000-8000-000000000001", factoryBank, "Keys", "1"}));
        writeFile (user.getChildFile ("a/alpha.xml"),
                   presetText ({"Alpha", "aaaaaaaa-0000-4000-8000-000000000001", bank, "Pads"}));
        writeFile (user.getChildFile ("a/bravo.xml"),
                   presetText ({"Bravo", "bbbbbbbb-0000-4000-8000-000000000002", bank, "Bass"}));
        writeFile (user.getChildFile ("charlie.xml"),
                   presetText ({"Charlie", "cccccccc-0000-4000-8000-000000000003", bank, "Lead"}));
        // The closing bracket is missing, so this file must end up among the unreadable ones.
        writeFile (user.getChildFile ("broken.xml"), "<PARAMETERS name=\"Broken\"");
        // The observer holds a pointer to this fixture and is installed outside it, so it has to
        // be taken off again in TearDown.
        setPresetFileParseObserver ([this] (const juce::File& f) { parsed.insert (f.getFullPathName ()); });
    }

    void TearDown () override { setPresetFileParseObserver ({}); }

    // The assertions here end only this helper and not the test that called it; the failure is
    // still recorded.
    static void writeFile (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory ().createDirectory ();
        ASSERT_TRUE (file.replaceWithText (text));
        // Set after writing, since writing moves the time to now.
        ASSERT_TRUE (file.setLastModificationTime (fixedTime));
    }

    // A new instrument's listing: a fresh cache that keeps its listing in the same file.
    PresetLibraryListing start ()
    {
        // The cache lives only for this call, so whatever the next start knows without parsing
        // must have come from the listing file.
        PresetLibraryCache cache;
        cache.listingFile = listingFile;
        // Cleared before loading, so that afterwards the set holds this run's files alone.
        parsed.clear ();
        loadPresetLibrary (cache, factory, user);
        return readyPresetLibrary (cache);
    }

    // The listing file, changed by the function, written back.
    void editListing (const std::function<void (juce::XmlElement&)>& change)
    {
        // If the change function gives up through a failed assertion, it returns only to here and
        // the listing is still written back.
        auto root = juce::XmlDocument::parse (listingFile);
        ASSERT_NE (root, nullptr);
        change (*root);
        ASSERT_TRUE (root->writeTo (listingFile));
    }

    // Looks two levels down, through the libraries to their files, and compares the path relative
    // to the library folder. The returned element belongs to root and lives only as long as it
    // does. A miss records a failure and returns null, so callers must still check.
    juce::XmlElement* listedFile (juce::XmlElement& root, const juce::String& relative)
    {
        for (auto* library : root.getChildIterator ())
            for (auto* file : library->getChildIterator ())
                if (file->getStringAttribute ("path") == relative)
                    return file;
        ADD_FAILURE () << relative << " is not in the kept listing";
        return nullptr;
    }
};

void expectSameListing (const PresetLibraryListing& a, const PresetLibraryListing& b)
{
    // Equal sizes are asserted first, because the loop indexes both lists with the length of one.
    // The order of the presets counts as well.
    ASSERT_EQ (a.presets.size (), b.presets.size ());
    for (size_t i = 0; i < a.presets.size (); ++i)
    {
        const auto &x = a.presets[i], &y = b.presets[i];
        EXPECT_EQ (x.name, y.name);
        EXPECT_EQ (x.category, y.category);
        EXPECT_EQ (x.description, y.description);
        EXPECT_EQ (x.engineLabel, y.engineLabel);
        EXPECT_EQ (x.author, y.author);
        EXPECT_EQ (x.bank, y.bank);
        EXPECT_EQ (x.presetId, y.presetId);
        EXPECT_EQ (x.bankId, y.bankId);
        EXPECT_EQ (x.maximumCpuPercent, y.maximumCpuPercent);
        EXPECT_EQ (x.maximumOutputDb, y.maximumOutputDb);
        EXPECT_EQ (x.factory, y.factory);
        EXPECT_EQ (x.featured, y.featured);
        EXPECT_EQ (x.markedForDeletion, y.markedForDeletion);
        EXPECT_EQ (x.file, y.file);
    }
    ASSERT_EQ (a.unreadable.size (), b.unreadable.size ());
    for (size_t i = 0; i < a.unreadable.size (); ++i)
    {
        EXPECT_EQ (a.unreadable[i].file, b.unreadable[i].file);
        EXPECT_EQ (a.unreadable[i].reason, b.unreadable[i].reason);
    }
}

std::vector<juce::String> listedNames (const PresetLibraryListing& listing)
{
    std::vector<juce::String> names;
    for (const auto& preset : listing.presets)
        names.push_back (preset.name);
    return names;
}
} // namespace

TEST_F (KeptListing, ASecondStartReadsNoFileAndListsTheSame)
{
    const auto first = start ();
    ASSERT_TRUE (listingFile.existsAsFile ());
    // One factory file, three good user files and the broken one make five.
    EXPECT_GE (parsed.size (), 5u) << "the first start reads every file";
    ASSERT_EQ (first.presets.size (), 4u);
    ASSERT_EQ (first.unreadable.size (), 1u);

    const auto second = start ();
    // The broken file is not tried again either; its reason, checked below, comes from the kept
    // listing.
    EXPECT_TRUE (parsed.empty ()) << "parsed " << parsed.size () << " files";
    EXPECT_TRUE (second.loaded);
    expectSameListing (first, second);
    EXPECT_EQ (second.unreadable.front ().reason, "not well-formed");
    // The factory library is listed ahead of the user library.
    EXPECT_TRUE (second.presets.front ().factory);
}

TEST_F (KeptListing, AFileWhoseStampChangedIsReadAgain)
{
    // Each change leaves the other two parts of the stamp as they were.
    const std::function<void (const juce::File&)> changes[] = {
        [] (const juce::File& f) { // same size and file, a new time
            // Both names have five letters, so the size stays the same. The quotes in the search
            // text limit it to the attribute value.
            auto text = f.loadFileAsString ().replace ("\"Bravo\"", "\"Brave\"");
            // Opening an existing file this way neither empties nor replaces it, so going back to
            // position 0 overwrites the same file from its start.
            juce::FileOutputStream out (f);
            out.setPosition (0);
            out.writeText (text, false, false, nullptr);
            // Flushed before the time is set, as bytes that reach the disc later would move the
            // time again.
            out.flush ();
            ASSERT_TRUE (f.setLastModificationTime (fixedTime + juce::RelativeTime::seconds (7)));
        },
        [] (const juce::File& f) { // same time and file, a new size
            // Six characters longer than the old name, so the size must differ.
            auto text = f.loadFileAsString ().replace ("\"Bravo\"", "\"Brave Sound\"");
            {
                // The inner block closes the stream before the time is put back.
                juce::FileOutputStream out (f);
                out.setPosition (0);
                out.truncate ();
                out.writeText (text, false, false, nullptr);
            }
            ASSERT_TRUE (f.setLastModificationTime (fixedTime));
        },
        [] (const juce::File& f) { // same size and time, another file in its place
            // Written as a second file while the first still exists, so the two cannot share an
            // identity. The move then puts the new identity under the old path.
            const auto replacement = f.getSiblingFile ("replacement.tmp");
            ASSERT_TRUE (replacement.replaceWithText (f.loadFileAsString ().replace ("\"Bravo\"", "\"Brave\"")));
            ASSERT_TRUE (replacement.setLastModificationTime (fixedTime));
            ASSERT_TRUE (replacement.moveFileTo (f));
        },
    };
    for (const auto& change : changes)
    {
        const auto bravo = user.getChildFile ("a/bravo.xml");
        // Puts back the original text, which the change before has altered, and the start after it
        // brings the kept listing up to date.
        writeFile (bravo, presetText ({"Bravo", "bbbbbbbb-0000-4000-8000-000000000002", bank, "Bass"}));
        start ();
        const auto before = readFileChangeStamp (bravo);
        change (bravo);
        const auto after = readFileChangeStamp (bravo);
        // Guards the test itself: a change that left the whole stamp alone would prove nothing
        // about the start that follows.
        ASSERT_FALSE (before.sizeInBytes == after.sizeInBytes &&
                      before.lastWriteMilliseconds == after.lastWriteMilliseconds &&
                      before.fileIdentity == after.fileIdentity);

        const auto listing = start ();
        // Exactly one file: a changed neighbour must not cause the rest of the library to be read
        // again.
        EXPECT_EQ (parsed, std::set<juce::String> ({bravo.getFullPathName ()}));
        const auto names = listedNames (listing);
        EXPECT_EQ (std::count (names.begin (), names.end (), "Bravo"), 0);
        EXPECT_EQ (names.size (), 4u);
        // And the kept listing now holds the new reading.
        start ();
        EXPECT_TRUE (parsed.empty ());
    }
}

TEST_F (KeptListing, ARemovedFileIsNoLongerListedAndANewOneIsRead)
{
    start ();
    ASSERT_TRUE (user.getChildFile ("charlie.xml").deleteFile ());
    const auto added = user.getChildFile ("b/delta.xml");
    writeFile (added, presetText ({"Delta", "dddddddd-0000-4000-8000-000000000004", bank}));

    const auto listing = start ();
    // The removal costs no parsing; only the new file is opened.
    EXPECT_EQ (parsed, std::set<juce::String> ({added.getFullPathName ()}));
    EXPECT_EQ (listedNames (listing), (std::vector<juce::String>{"Factory One", "Alpha", "Bravo", "Delta"}));
    // The entry goes from the file as well as from the result, so removed presets do not pile up
    // in it.
    EXPECT_FALSE (listingFile.loadFileAsString ().contains ("charlie.xml"));
}

TEST_F (KeptListing, AKeptEntryIsTrustedOnlyWhileItsWholeStampMatches)
{
    // The broken file claimed as a preset in the kept listing, with one part
    // of its stamp off.
    for (const juce::String attribute : {"size", "time", "identity"})
    {
        // Brings the kept listing back in line with the disc, so that each pass forges one
        // attribute and not those of earlier passes.
        start ();
        editListing ([&] (juce::XmlElement& root) {
            auto* entry = listedFile (root, "broken.xml");
            ASSERT_NE (entry, nullptr);
            // The entry is made to look like a complete preset, so that its stamp is what stands
            // between it and the list.
            entry->setAttribute ("preset", "1");
            entry->setAttribute ("name", "Forged");
            entry->setAttribute ("presetId", "eeeeeeee-0000-4000-8000-000000000005");
            entry->setAttribute ("bankId", bank);
            // Adds 1 to one of the three parts and leaves the others correct. The value is read as
            // 64 bits because a time in milliseconds does not fit into 32.
            entry->setAttribute (attribute, juce::String (entry->getStringAttribute (attribute).getLargeIntValue () + 1));
        });
        const auto listing = start ();
        EXPECT_EQ (parsed.count (user.getChildFile ("broken.xml").getFullPathName ()), 1u) << attribute;
        const auto names = listedNames (listing);
        EXPECT_EQ (std::count (names.begin (), names.end (), "Forged"), 0) << attribute;
        ASSERT_EQ (listing.unreadable.size (), 1u) << attribute;
        EXPECT_EQ (listing.unreadable.front ().reason, "not well-formed");
    }
}

TEST_F (KeptListing, ADamagedKeptListingIsIgnoredAndWrittenAnew)
{
    // A preset outside the library, named by entries that would lead out of it.
    const auto outside = temp / "user/outside.xml";
    writeFile (outside, presetText ({"Outside", "ffffffff-0000-4000-8000-000000000006", bank}));

    const auto reference = start ();
    const auto good = listingFile.loadFileAsString ();
    // The stamp is the real one, so an entry built from it matches the outside file in size, time
    // and identity, and only its path can give it away.
    const auto stamp = readFileChangeStamp (outside);
    const auto outsideEntry = [&] (const juce::String& path) {
        juce::String entry;
        entry << "<FILE path=\"" << path << "\" size=\"" << stamp.sizeInBytes << "\" time=\""
              << stamp.lastWriteMilliseconds << "\" identity=\"" << juce::String ((juce::int64)stamp.fileIdentity)
              << "\" preset=\"1\" name=\"Outside\" category=\"Pads\" presetId=\"ffffffff-0000-4000-8000-000000000006\""
                 " bankId=\""
              << bank << "\"/>";
        // Puts the entry at the end of both libraries: the first replacement finds the place where
        // the factory library stops and the user library begins, the second the end of the last
        // library.
        return good.replace ("</LIBRARY><LIBRARY factory=\"0\"", entry + "</LIBRARY><LIBRARY factory=\"0\"")
            .replace ("</LIBRARY></LIBRARY_LISTING>", entry + "</LIBRARY></LIBRARY_LISTING>");
    };
    // If the listing were written in another layout, the replacement would silently change nothing
    // and the path cases would test a good listing.
    ASSERT_TRUE (good.contains ("</LIBRARY></LIBRARY_LISTING>"));

    juce::MemoryBlock oversized;
    // Nine mebibytes of blanks with the good listing copied over the front. Blanks after the root
    // element are allowed in XML, so the size is the only thing wrong with it.
    oversized.setSize (9 * 1024 * 1024, false);
    oversized.fillWith (' ');
    oversized.copyFrom (good.toRawUTF8 (), 0, (size_t)good.getNumBytesAsUTF8 ());

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const auto text = [] (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8 (), s.getNumBytesAsUTF8 ()); };
    const Case cases[] = {
        {"garbage", text ("\x01\x02 not a listing \xff")},
        {"truncated", text (good.substring (0, good.length () / 2))},
        {"wrong root", text (good.replace ("LIBRARY_LISTING", "SOMETHING_ELSE"))},
        {"other version", text (good.replace ("version=\"1\"", "version=\"2\""))},
        {"too large", oversized},
        {"parent path", text (outsideEntry ("../outside.xml"))},
        {"path through the parent", text (outsideEntry ("a/../../outside.xml"))},
        {"absolute path", text (outsideEntry (outside.getFullPathName ()))},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (listingFile.replaceWithData (c.bytes.getData (), c.bytes.getSize ()));
        const auto listing = start ();
        EXPECT_EQ (parsed.count (outside.getFullPathName ()), 0u) << c.what;
        // A single path that leads out spoils the whole listing and not just its own entry, so all
        // five library files are read again.
        EXPECT_GE (parsed.size (), 5u) << c.what << ": every file is read again";
        expectSameListing (reference, listing);

        // Written anew: the next start reads nothing.
        start ();
        EXPECT_TRUE (parsed.empty ()) << c.what;
    }
}

TEST_F (KeptListing, WhileChangedFilesAreReadTheUnchangedOnesAreShown)
{
    start ();
    const auto added = user.getChildFile ("b/delta.xml");
    writeFile (added, presetText ({"Delta", "dddddddd-0000-4000-8000-000000000004", bank}));

    // Does not use start, because the observer has to question this very cache while it is being
    // loaded.
    PresetLibraryCache cache;
    cache.listingFile = listingFile;
    std::vector<juce::String> shownWhileReading;
    // Starts as true, so the expectation below also fails if the observer never ran.
    bool loadedWhileReading = true;
    // Takes the place of the fixture's observer and refers to local variables. TearDown removes
    // it, and nothing is loaded between the end of this test and then.
    setPresetFileParseObserver ([&] (const juce::File& f) {
        // Only the first parse of the added file counts; a filled list marks that the question has
        // been asked.
        if (f != added || !shownWhileReading.empty ())
            return;
        // Asked while loadPresetLibrary has not yet returned, so the answer must come without
        // waiting for the load to finish.
        const auto listing = readyPresetLibrary (cache);
        loadedWhileReading = listing.loaded;
        shownWhileReading = listedNames (listing);
    });
    loadPresetLibrary (cache, factory, user);
    EXPECT_FALSE (loadedWhileReading);
    EXPECT_EQ (shownWhileReading, (std::vector<juce::String>{"Factory One", "Alpha", "Bravo", "Charlie"}));
    // The new preset takes its sorted place, b/delta.xml coming after a/bravo.xml and before
    // charlie.xml, instead of being added at the end.
    EXPECT_EQ (listedNames (readyPresetLibrary (cache)),
               (std::vector<juce::String>{"Factory One", "Alpha", "Bravo", "Delta", "Charlie"}));
}
