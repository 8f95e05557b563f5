// The favourites file is outside XML like any other: a file that would hang
// the framework's parser, nest without bound or hold invalid text is refused
// in time, reads as "no favourites" and is left as it was.
#include "presets/PresetFavourites.h"
#include "support/EndsInTime.h"

#include <gtest/gtest.h>

using namespace kelvo;

namespace
{
const juce::String bank = "11111111-2222-4333-8444-555555555555";
const juce::String id = "aaaaaaaa-0000-4000-8000-000000000001";

struct HostileFavourites : ::testing::Test
{
    void SetUp () override { favouritesFile ().getParentDirectory ().deleteRecursively (); }
    void TearDown () override { favouritesFile ().getParentDirectory ().deleteRecursively (); }

    static void writeBytes (const std::string& bytes)
    {
        favouritesFile ().getParentDirectory ().createDirectory ();
        ASSERT_TRUE (favouritesFile ().replaceWithData (bytes.data (), bytes.size ()));
    }
};

std::string entry ()
{
    return "<FAVOURITE presetId=\"" + id.toStdString () + "\" bankId=\"" + bank.toStdString () + "\"/>";
}
} // namespace

TEST_F (HostileFavourites, HostileFilesReadAsNoFavouritesAndStayAsTheyWere)
{
    std::string deep = "<PRESET_FAVOURITES>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (int i = 0; i < 100000; ++i)
        deep += "</a>";
    deep += entry () + "</PRESET_FAVOURITES>";

    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"an instruction followed by text", "<PRESET_FAVOURITES><?x?>t</PRESET_FAVOURITES>"},
        {"an instruction and text beside an entry", "<PRESET_FAVOURITES>" + entry () + "<?x?>t</PRESET_FAVOURITES>"},
        {"100,000 levels of nesting", deep},
        {"invalid UTF-8", "<PRESET_FAVOURITES>" + entry () + std::string (64, '\xF0') + "</PRESET_FAVOURITES>"},
        {"an entity definition", "<!DOCTYPE x [<!ENTITY e \"e\">]><PRESET_FAVOURITES>" + entry () + "</PRESET_FAVOURITES>"},
        {"an unknown entity", "<PRESET_FAVOURITES>&e;" + entry () + "</PRESET_FAVOURITES>"},
    };

    for (const auto& c : cases)
    {
        writeBytes (c.bytes);
        bool favourite = true;
        bool documentRead = true;
        test::endsInTime (
            [&]
            {
                favourite = isPresetFavourite (id, bank);
                documentRead = readFavouritesDocument (favouritesFile ()) != nullptr;
                migrateLegacyFavourites ({});
            },
            c.what);
        EXPECT_FALSE (favourite) << c.what;
        EXPECT_FALSE (documentRead) << c.what;

        juce::MemoryBlock after;
        ASSERT_TRUE (favouritesFile ().loadFileAsData (after));
        EXPECT_EQ (after.toString ().toStdString ().size (), c.bytes.size ()) << c.what;
        EXPECT_TRUE (after.matches (c.bytes.data (), c.bytes.size ())) << c.what << ": the file was changed";
    }
}

TEST_F (HostileFavourites, AnOrdinaryFileStillReads)
{
    // The control: the same entry in a plain file, with the header and
    // indentation the writer uses, is found.
    writeBytes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PRESET_FAVOURITES>\n  " + entry () +
                "\n</PRESET_FAVOURITES>\n");
    EXPECT_TRUE (isPresetFavourite (id, bank));

    // And what the writer writes reads back.
    ASSERT_TRUE (setPresetFavourite (id, "99999999-8888-4777-8666-555555555555", true));
    EXPECT_TRUE (isPresetFavourite (id, bank));
    EXPECT_TRUE (isPresetFavourite (id, "99999999-8888-4777-8666-555555555555"));
}
