/*
 * Checks how marking, clearing, looking up and migrating favourites change the favourites file on
 * disk. The tests go through the public functions and then read the file back with the framework's
 * own parser or as raw text, so the stored form is checked apart from the answers the functions
 * give. They all share one file, whose folder the fixture deletes before and after each test.
 * Tests that need a given starting point write the file themselves before the first call.
 */
#include <gtest/gtest.h>

#include "presets/PresetFavourites.h"

using namespace kelvo;

namespace
{
// The IDs differ from each other from the first character on, and their letters are lower case,
// which the letter case check relies on.
const juce::String bankA = "11111111-2222-4333-8444-555555555555";
const juce::String bankB = "99999999-8888-4777-8666-555555555555";
const juce::String id1 = "aaaaaaaa-0000-4000-8000-000000000001";
const juce::String id2 = "bbbbbbbb-0000-4000-8000-000000000002";
const juce::String id3 = "cccccccc-0000-4000-8000-000000000003";

// The favourites file lives in this test process's own $HOME; each test starts without one.
struct Favourites : ::testing::Test
{
    // Cleaning up before the test as well covers a run that ended before its TearDown.
    void SetUp () override { favouritesFile ().getParentDirectory ().deleteRecursively (); }
    void TearDown () override { favouritesFile ().getParentDirectory ().deleteRecursively (); }

    // Goes past the favourites reader on purpose, to see what is really in the file. It gives null
    // if the file is missing or does not parse.
    static std::unique_ptr<juce::XmlElement> document () { return juce::parseXML (favouritesFile ()); }
    // SetUp has removed the folder, so it is made again here. A failed assertion leaves this
    // helper but not the test that called it.
    static void writeFile (const juce::String& text)
    {
        favouritesFile ().getParentDirectory ().createDirectory ();
        ASSERT_TRUE (favouritesFile ().replaceWithText (text));
    }

    // Builds a library record with just the fields that the migration matches on or copies; the
    // others keep their defaults.
    static PresetInfo preset (const juce::String& name, const juce::String& category, bool factory,
                              const juce::String& presetId, const juce::String& bankId)
    {
        PresetInfo info;
        info.name = name;
        info.category = category;
        info.factory = factory;
        info.presetId = presetId;
        info.bankId = bankId;
        return info;
    }
};
} // namespace

TEST_F (Favourites, FileInTheMakersFolder)
{
    const auto home = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    EXPECT_EQ (favouritesFile (), home.getChildFile (".config/Kelvo Audio/Preset Favourites/Kelvo Vorrel.xml"));
}

TEST_F (Favourites, MarkTwiceKeepsOneEntryAndClearRemovesIt)
{
    // There is no file yet, which has to read as nothing marked.
    EXPECT_FALSE (isPresetFavourite (id1, bankA));
    ASSERT_TRUE (setPresetFavourite (id1, bankA, true));
    ASSERT_TRUE (setPresetFavourite (id1, bankA, true));
    ASSERT_TRUE (setPresetFavourite (id2, bankB, true));

    EXPECT_TRUE (isPresetFavourite (id1, bankA));
    EXPECT_TRUE (isPresetFavourite (id2, bankB));
    // Both IDs must match, exactly.
    EXPECT_FALSE (isPresetFavourite (id1, bankB));
    // The ID has letters, so its upper case form is a different string and must not match.
    EXPECT_FALSE (isPresetFavourite (id1.toUpperCase (), bankA));

    auto doc = document ();
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getTagName (), "PRESET_FAVOURITES");
    // Three successful marks, two of them for the same pair, leave two entries.
    ASSERT_EQ (doc->getNumChildElements (), 2);
    auto* first = doc->getChildElement (0);
    EXPECT_EQ (first->getTagName (), "FAVOURITE");
    // The order of the attributes is part of the stored form, so they are checked by position
    // here.
    EXPECT_EQ (first->getAttributeName (0), "presetId");
    EXPECT_EQ (first->getAttributeName (1), "bankId");
    EXPECT_EQ (first->getStringAttribute ("presetId"), id1);

    // The framework's default text form: declaration and CR LF line ends.
    const auto text = favouritesFile ().loadFileAsString ();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    ASSERT_TRUE (setPresetFavourite (id1, bankA, false));
    EXPECT_FALSE (isPresetFavourite (id1, bankA));
    EXPECT_TRUE (isPresetFavourite (id2, bankB));

    // Clearing what is not marked rewrites the same content.
    const auto before = favouritesFile ().loadFileAsString ();
    ASSERT_TRUE (setPresetFavourite (id3, bankA, false));
    EXPECT_EQ (favouritesFile ().loadFileAsString (), before);
}

TEST_F (Favourites, DuplicatesInTheFileAllGo)
{
    writeFile ("<PRESET_FAVOURITES><FAVOURITE presetId=\"" + id1 + "\" bankId=\"" + bankA +
               "\"/><FAVOURITE presetId=\"" + id1 + "\" bankId=\"" + bankA + "\"/></PRESET_FAVOURITES>");
    // Marking a pair that is already there twice leaves one entry: the count falls from 2 to 1
    // rather than staying or growing to 3.
    ASSERT_TRUE (setPresetFavourite (id1, bankA, true));
    EXPECT_EQ (document ()->getNumChildElements (), 1);
}

TEST_F (Favourites, EmptyIdsNeverTouchTheFile)
{
    writeFile ("<PRESET_FAVOURITES/>");
    const auto before = favouritesFile ().loadFileAsString ();
    // An empty ID on either side makes the call report failure, and the file's text must be the
    // same afterwards.
    EXPECT_FALSE (setPresetFavourite ({}, bankA, true));
    EXPECT_FALSE (setPresetFavourite (id1, {}, true));
    EXPECT_EQ (favouritesFile ().loadFileAsString (), before);
}

TEST_F (Favourites, DocumentElementLetterCaseDoesNotMatter)
{
    // Another root altogether is a damaged file (PresetFavouritesRefuseHostileFiles).
    writeFile ("<preset_favourites><FAVOURITE presetId=\"" + id1 + "\" bankId=\"" + bankA + "\"/></preset_favourites>");
    // The entry is found under the lower case root, and the mark that follows is added beside it:
    // two entries mean that the old list was not replaced by a new one.
    EXPECT_TRUE (isPresetFavourite (id1, bankA));
    ASSERT_TRUE (setPresetFavourite (id2, bankB, true));
    EXPECT_EQ (document ()->getNumChildElements (), 2);
}

TEST_F (Favourites, HostileOrOversizedFileMarksNothing)
{
    const auto entry = "<FAVOURITE presetId=\"" + id1 + "\" bankId=\"" + bankA + "\"/>";
    // All but the last hold a good entry for the pair asked about, so reading them despite the
    // problem would give true. In the third the filler alone is 2 MiB, so the tags around it push
    // the file over the limit.
    const juce::String cases[] = {
        "<!DOCTYPE PRESET_FAVOURITES [<!ENTITY x \"y\">]><PRESET_FAVOURITES>" + entry + "</PRESET_FAVOURITES>",
        "<!doctype PRESET_FAVOURITES SYSTEM \"/etc/passwd\"><PRESET_FAVOURITES>" + entry + "</PRESET_FAVOURITES>",
        "<PRESET_FAVOURITES>" + entry + "<!-- " + juce::String::repeatedString ("x", 2 * 1024 * 1024) +
            " --></PRESET_FAVOURITES>",
        "not xml at all",
    };
    for (const auto& text : cases)
    {
        writeFile (text);
        // The message is cut to 40 characters because one of the texts is over 2 MiB long.
        EXPECT_FALSE (isPresetFavourite (id1, bankA)) << text.substring (0, 40);
    }

    // Exactly at the limit is still read.
    const auto head = "<PRESET_FAVOURITES>" + entry + "<!-- ";
    const juce::String tail = " --></PRESET_FAVOURITES>";
    // The filler is the limit of 2,097,152 less the two ends. The text is ASCII without line
    // breaks, so characters equal bytes, and the size check below confirms it before the result is
    // trusted.
    writeFile (head + juce::String::repeatedString ("x", 2 * 1024 * 1024 - head.length () - tail.length ()) + tail);
    ASSERT_EQ (favouritesFile ().getSize (), 2 * 1024 * 1024);
    EXPECT_TRUE (isPresetFavourite (id1, bankA));
}

TEST_F (Favourites, LegacyEntriesGetTheIdsOfTheirOnlyMatch)
{
    // Legacy entries name a preset by name, category and factory flag. The first can be converted;
    // the next three must stay for the reasons beside them, and the last has IDs already although
    // its other attributes would match.
    writeFile ("<PRESET_FAVOURITES>"
               "<FAVOURITE name=\"Warm Pad\" category=\"Pads\" factory=\"1\"/>" // one match
               "<FAVOURITE name=\"Twice\" category=\"Keys\" factory=\"0\"/>"    // two matches
               "<FAVOURITE name=\"warm pad\" category=\"Pads\" factory=\"1\"/>" // letter case counts
               "<FAVOURITE name=\"Warm Pad\" category=\"Pads\"/>"               // absent factory: false
               "<FAVOURITE presetId=\"x\" bankId=\"y\" name=\"Warm Pad\" category=\"Pads\" factory=\"1\"/>"
               "</PRESET_FAVOURITES>");

    // "Twice" stands here under two preset IDs, so there is no telling which one the entry meant.
    const std::vector<PresetInfo> library{
        preset ("Warm Pad", "Pads", true, id1, bankA),
        preset ("Twice", "Keys", false, id2, bankB),
        preset ("Twice", "Keys", false, id3, bankB),
    };
    migrateLegacyFavourites (library);

    auto doc = document ();
    // Entries that cannot be converted are kept, not dropped, so the count is still five.
    ASSERT_EQ (doc->getNumChildElements (), 5);
    const auto* converted = doc->getChildElement (0);
    // Two attributes mean that the name, category and factory flag went when the IDs came in.
    EXPECT_EQ (converted->getNumAttributes (), 2);
    EXPECT_EQ (converted->getAttributeName (0), "presetId");
    EXPECT_EQ (converted->getStringAttribute ("presetId"), id1);
    EXPECT_EQ (converted->getStringAttribute ("bankId"), bankA);
    EXPECT_TRUE (isPresetFavourite (id1, bankA));

    for (int i = 1; i < 4; ++i)
    {
        EXPECT_FALSE (doc->getChildElement (i)->hasAttribute ("presetId")) << i;
        EXPECT_TRUE (doc->getChildElement (i)->hasAttribute ("name")) << i;
    }
    // An entry that already has IDs is left as it is.
    EXPECT_EQ (doc->getChildElement (4)->getStringAttribute ("presetId"), "x");
    EXPECT_TRUE (doc->getChildElement (4)->hasAttribute ("name"));

    // Nothing more to convert: the file is not rewritten.
    const auto modified = favouritesFile ().getLastModificationTime ();
    const auto text = favouritesFile ().loadFileAsString ();
    // A rewrite with the same content would not show in the text. Moving the time back 10 seconds
    // makes it show in the timestamp, even where the file system keeps coarse times.
    favouritesFile ().setLastModificationTime (modified - juce::RelativeTime::seconds (10));
    migrateLegacyFavourites (library);
    EXPECT_EQ (favouritesFile ().loadFileAsString (), text);
    EXPECT_EQ (favouritesFile ().getLastModificationTime (), modified - juce::RelativeTime::seconds (10));
}
