// The favourites file is outside XML like any other: a file that would hang
// the framework's parser, nest without bound, hold invalid text or is not
// well-formed is refused in time, reads as "no favourites" and is left as it
// was, also when favourites are marked meanwhile.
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
        {"an entity definition",
         "<!DOCTYPE x [<!ENTITY e \"e\">]><PRESET_FAVOURITES>" + entry () + "</PRESET_FAVOURITES>"},
        {"an unknown entity", "<PRESET_FAVOURITES>&e;" + entry () + "</PRESET_FAVOURITES>"},
        {"a repeated attribute", "<PRESET_FAVOURITES><FAVOURITE presetId=\"" + id.toStdString () + "\" bankId=\"" +
                                     bank.toStdString () + "\" bankId=\"" + bank.toStdString () +
                                     "\"/></PRESET_FAVOURITES>"},
        {"an unquoted value", "<PRESET_FAVOURITES><FAVOURITE presetId=" + id.toStdString () + " bankId=\"" +
                                  bank.toStdString () + "\"/></PRESET_FAVOURITES>"},
        {"a control byte", "<PRESET_FAVOURITES>" + entry () + "\x01</PRESET_FAVOURITES>"},
        {"U+FFFF in a value", "<PRESET_FAVOURITES><FAVOURITE presetId=\"" + id.toStdString () +
                                  "\xEF\xBF\xBF\" bankId=\"" + bank.toStdString () + "\"/></PRESET_FAVOURITES>"},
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

TEST_F (HostileFavourites, MarksOverADamagedFileAreHeldAndTheFileIsNeverWritten)
{
    // A list from before preset IDs, with its "name" given twice: the
    // framework's parser would keep both and the migration would match the
    // first and write the second back.
    const std::string damaged = "<PRESET_FAVOURITES><FAVOURITE name=\"Glass\" category=\"Pads\" factory=\"1\" "
                                "name=\"Other\"/></PRESET_FAVOURITES>";
    writeBytes (damaged);
    const auto fileIsUnchanged = [&damaged]
    {
        juce::MemoryBlock after;
        return favouritesFile ().loadFileAsData (after) && after.matches (damaged.data (), damaged.size ());
    };

    PresetInfo glass;
    glass.name = "Glass";
    glass.category = "Pads";
    glass.factory = true;
    glass.presetId = id;
    glass.bankId = bank;
    migrateLegacyFavourites ({glass});
    EXPECT_TRUE (fileIsUnchanged ()) << "the migration wrote the damaged file";
    EXPECT_FALSE (isPresetFavourite (id, bank));

    // The player is told once.
    EXPECT_TRUE (takeDamagedFavouritesNotice ());
    EXPECT_FALSE (takeDamagedFavouritesNotice ());

    // Marks work for as long as the program runs, and the file stays as it is.
    ASSERT_TRUE (setPresetFavourite (id, bank, true));
    EXPECT_TRUE (isPresetFavourite (id, bank));
    ASSERT_TRUE (setPresetFavourite (id, bank, false));
    EXPECT_FALSE (isPresetFavourite (id, bank));
    ASSERT_TRUE (setPresetFavourite (id, bank, true));
    EXPECT_TRUE (fileIsUnchanged ()) << "a mark was written over the damaged file";
    EXPECT_FALSE (takeDamagedFavouritesNotice ());

    // Once the user mends the file, it is read and written again.
    writeBytes ("<PRESET_FAVOURITES>" + entry () + "</PRESET_FAVOURITES>");
    EXPECT_TRUE (isPresetFavourite (id, bank));
    EXPECT_FALSE (takeDamagedFavouritesNotice ());
    ASSERT_TRUE (setPresetFavourite (id, "99999999-8888-4777-8666-555555555555", true));
    EXPECT_TRUE (isPresetFavourite (id, "99999999-8888-4777-8666-555555555555"));
}

TEST_F (HostileFavourites, AnotherRootIsDamagedAndStaysByteForByteAfterAMark)
{
    // Well-formed lists under roots other than the one the instrument writes
    // (its letter case aside).
    for (const char* root : {"PRESET_FAVORITES", "FAVOURITES", "PRESET_FAVOURITES_OLD"})
    {
        const auto bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + std::string (root) + ">\n  " + entry () +
                           "\n  <FAVOURITE presetId=\"bbbbbbbb-0000-4000-8000-000000000002\" bankId=\"" +
                           bank.toStdString () + "\"/>\n</" + root + ">\n";
        writeBytes (bytes);
        const auto fileIsUnchanged = [&bytes]
        {
            juce::MemoryBlock after;
            return favouritesFile ().loadFileAsData (after) && after.matches (bytes.data (), bytes.size ());
        };

        EXPECT_EQ (readFavouritesDocument (favouritesFile ()), nullptr) << root;
        ASSERT_TRUE (setPresetFavourite ("cccccccc-0000-4000-8000-000000000003", bank, true)) << root;
        EXPECT_TRUE (isPresetFavourite ("cccccccc-0000-4000-8000-000000000003", bank)) << root;
        EXPECT_TRUE (fileIsUnchanged ()) << root << ": the first mark replaced the file";
        migrateLegacyFavourites ({});
        EXPECT_TRUE (fileIsUnchanged ()) << root;
        EXPECT_TRUE (takeDamagedFavouritesNotice ()) << root;
        EXPECT_FALSE (takeDamagedFavouritesNotice ()) << root;
    }
}
