// User library files that do not read as presets are reported with the reason
// a player can act on, and never touched; the listing runs on a thread of its
// own and can be asked for while one runs.

#include <gtest/gtest.h>

#include "presets/PresetLibrary.h"
#include "presets/PresetLibraryTestSupport.h"

#include <map>
#include <string>

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
const juce::String bank = "11111111-2222-4333-8444-555555555555";
const juce::String idA = "aaaaaaaa-0000-4000-8000-000000000001";
const juce::String idB = "bbbbbbbb-0000-4000-8000-000000000002";

struct LibraryListing : ::testing::Test
{
    TempFolder temp;
    juce::File user = temp / "user/Presets";
    juce::File factory = temp / "factory/Presets";

    void SetUp () override
    {
        user.createDirectory ();
        factory.createDirectory ();
    }

    juce::File write (const juce::String& relative, const juce::MemoryBlock& bytes)
    {
        const auto file = user.getChildFile (relative);
        file.getParentDirectory ().createDirectory ();
        EXPECT_TRUE (file.replaceWithData (bytes.getData (), bytes.getSize ()));
        return file;
    }

    juce::File write (const juce::String& relative, const juce::String& text)
    {
        return write (relative, juce::MemoryBlock (text.toRawUTF8 (), text.getNumBytesAsUTF8 ()));
    }

    // Every file below the user library with its bytes (held as a std::string:
    // the framework's memory block copies and compares an empty block through
    // a null pointer, which the sanitizers rightly refuse).
    std::map<juce::String, std::string> snapshot () const
    {
        std::map<juce::String, std::string> files;
        for (const auto& f : user.findChildFiles (juce::File::findFiles, true, "*"))
        {
            juce::MemoryBlock bytes;
            f.loadFileAsData (bytes);
            files[f.getFullPathName ()] = bytes.isEmpty () ? std::string ()
                                                           : std::string (static_cast<const char*> (bytes.getData ()), bytes.getSize ());
        }
        return files;
    }
};

std::map<juce::String, juce::String> reasonsByName (const std::vector<UnreadablePresetFile>& files)
{
    std::map<juce::String, juce::String> reasons;
    for (const auto& f : files)
        reasons[juce::File (f.file).getFileName ()] = f.reason;
    return reasons;
}
} // namespace

TEST_F (LibraryListing, EachUnlistedUserFileIsReportedWithItsReasonAndLeftAsItIs)
{
    // Listed in path order: the later file with the same IDs is the one left out.
    write ("kept.xml", presetText ({"Kept", idA, bank}));
    write ("later-copy.xml", presetText ({"Copied", idA, bank}));
    ASSERT_TRUE (user.getChildFile ("empty.xml").create ());
    juce::MemoryBlock large;
    large.setSize ((size_t)maximumPresetFileBytes + 1, true);
    large.fillWith ('a');
    write ("large.xml", large);
    const auto good = presetText ({"Broken", idB, bank});
    write ("cut.xml", good.substring (0, good.length () / 2));
    write ("unquoted.xml", good.replace ("category=\"Pads\"", "category=Pads"));
    write ("other.xml", "<?xml version=\"1.0\"?>\n<SETTINGS a=\"1\"/>\n");
    write ("claims-factory.xml", presetText ({"Claims", idB, bank, "Pads", "1"}));
    write ("newer.xml", presetText ({"Newer", idB, bank}).replace ("soundVersion=\"1\"", "soundVersion=\"99\""));
    const auto before = snapshot ();

    PresetLibraryCache cache;
    const auto listed = loadPresetLibrary (cache, factory, user);
    ASSERT_EQ (listed.size (), 1u);
    EXPECT_EQ (listed.front ().name, "Kept");

    const auto listing = readyPresetLibrary (cache);
    const std::map<juce::String, juce::String> expected{{"later-copy.xml", "same ID as \"Kept\""},
                                                        {"empty.xml", "empty"},
                                                        {"large.xml", "too large"},
                                                        {"cut.xml", "not well-formed"},
                                                        {"unquoted.xml", "not well-formed"},
                                                        {"other.xml", "not a preset"},
                                                        {"claims-factory.xml", "marked as a factory preset"},
                                                        {"newer.xml", "made by a newer version"}};
    EXPECT_EQ (reasonsByName (listing.unreadable), expected);
    EXPECT_EQ (snapshot (), before) << "nothing is moved or changed";

    // Mended, a file is listed and no longer reported.
    write ("cut.xml", good);
    loadPresetLibrary (cache, factory, user);
    const auto mended = reasonsByName (readyPresetLibrary (cache).unreadable);
    EXPECT_EQ (mended.count ("cut.xml"), 0u);
    EXPECT_EQ (mended.size (), expected.size () - 1);
}

TEST_F (LibraryListing, AFactoryFileIsNeverReported)
{
    factory.getChildFile ("broken.xml").replaceWithText ("<PARAMETERS");
    write ("good.xml", presetText ({"Kept", idA, bank}));
    PresetLibraryCache cache;
    loadPresetLibrary (cache, factory, user);
    EXPECT_TRUE (readyPresetLibrary (cache).unreadable.empty ());
}

TEST_F (LibraryListing, ABackgroundListingPublishesWhatTheFoldersHold)
{
    for (int i = 0; i < 40; ++i)
        write ("bank/" + juce::String (i) + ".xml",
               presetText ({"Sound " + juce::String (i), juce::Uuid ().toDashedString (), bank}));
    write ("bad.xml", "<PARAMETERS");

    PresetLibraryCache cache;
    EXPECT_FALSE (readyPresetLibrary (cache).loaded);
    startPresetLibraryScan (cache, factory, user);
    // Asked again while it may still run: the files written meanwhile are listed too.
    write ("late.xml", presetText ({"Late", idA, bank}));
    startPresetLibraryScan (cache, factory, user);
    while (isPresetLibraryScanRunning (cache))
        juce::Thread::sleep (2);

    const auto listing = readyPresetLibrary (cache);
    EXPECT_TRUE (listing.loaded);
    EXPECT_EQ (listing.presets.size (), 41u);
    ASSERT_EQ (listing.unreadable.size (), 1u);
    EXPECT_EQ (listing.unreadable.front ().reason, "not well-formed");

    // Nothing changed: a listing on the message thread keeps the serial.
    const auto serial = listing.serial;
    EXPECT_EQ (loadPresetLibrary (cache, factory, user).size (), 41u);
    EXPECT_EQ (presetLibrarySerial (cache), serial);
}

TEST_F (LibraryListing, ACacheGoesAwayWhileItsListingRuns)
{
    for (int i = 0; i < 200; ++i)
        write ("bank/" + juce::String (i) + ".xml",
               presetText ({"Sound " + juce::String (i), juce::Uuid ().toDashedString (), bank}));
    for (int round = 0; round < 5; ++round)
    {
        auto cache = std::make_unique<PresetLibraryCache> ();
        startPresetLibraryScan (*cache, factory, user);
        cache.reset (); // joins the thread, which stops at its next file
    }
    SUCCEED ();
}
