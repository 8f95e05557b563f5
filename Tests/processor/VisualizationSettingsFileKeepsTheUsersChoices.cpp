#include <gtest/gtest.h>

#include "processor/UserSettingsFiles.h"

using namespace kelvo;

namespace
{
const juce::String product = "Kelvo Vorrel";

juce::File settingsFolder ()
{
    return juce::File ("~/.config").getChildFile ("Kelvo Audio").getChildFile ("Settings");
}

class VisualizationSettingsFile : public ::testing::Test
{
protected:
    void SetUp () override { settingsFolder ().deleteRecursively (); }
    void TearDown () override { settingsFolder ().deleteRecursively (); }

    static void writeRaw (const juce::String& text)
    {
        const auto file = visualizationSettingsFile (product);
        file.getParentDirectory ().createDirectory ();
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    }

    static juce::String rawText ()
    {
        juce::MemoryBlock data;
        visualizationSettingsFile (product).loadFileAsData (data);
        return data.toString ();
    }
};

struct Expected
{
    int maxResolution, frameRate;
    bool showVirtualKeys;
    int scene;
    bool keysFullRange;
    int keysLowestNote;
};

void expectRecord (const VisualizationSettings& s, const Expected& e, const juce::String& context)
{
    SCOPED_TRACE (context.toStdString ());
    EXPECT_EQ (s.maxResolution, e.maxResolution);
    EXPECT_EQ (s.frameRate, e.frameRate);
    EXPECT_EQ (s.showVirtualKeys, e.showVirtualKeys);
    EXPECT_EQ (s.scene, e.scene);
    EXPECT_EQ (s.keysFullRange, e.keysFullRange);
    EXPECT_EQ (s.keysLowestNote, e.keysLowestNote);
}

const Expected defaults{720, 30, false, 1, false, 48};
} // namespace

TEST_F (VisualizationSettingsFile, LivesBesideTheOtherSettingsUnderTheProductName)
{
    const auto config = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).getChildFile (".config");
    EXPECT_EQ (visualizationSettingsFile (product),
               config.getChildFile ("Kelvo Audio/Settings/Kelvo Vorrel-visualization.txt"));
    EXPECT_EQ (visualizationSettingsFile ("Other").getFileName (), "Other-visualization.txt");
}

TEST_F (VisualizationSettingsFile, WithoutAFileTheDefaultsAreReadAndSavedAsFifteenBytes)
{
    expectRecord (VisualizationSettings (), defaults, "constructed");
    const auto loaded = loadVisualizationSettings (product);
    expectRecord (loaded, defaults, "no file");

    saveVisualizationSettings (loaded, product);
    EXPECT_EQ (rawText (), "720 30 0 1 0 48");
    EXPECT_EQ (visualizationSettingsFile (product).getSize (), 15);

    // The temporary file is gone: only the target is left in the folder.
    const auto files = settingsFolder ().findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    ASSERT_EQ (files.size (), 1);
    EXPECT_EQ (files[0].getFileName (), "Kelvo Vorrel-visualization.txt");
}

TEST_F (VisualizationSettingsFile, FieldsAreReadByTheirCountAndEachFallsBackOrClampsOnItsOwn)
{
    const struct
    {
        const char* text;
        Expected expected;
    } cases[] = {
        {"1080 60 1 3 1 36", {1080, 60, true, 3, true, 36}},
        {"1440 15 0 0 0 60", {1440, 15, false, 0, false, 60}},
        // Resolution and rate outside their sets fall back; four fields keep the key range.
        {"1000 25 1 3", {720, 30, true, 3, false, 48}},
        {"2160 15 0 99 1 7", {2160, 15, false, 64, true, 24}},
        {"720 30 0 -5 0 100", {720, 30, false, 0, false, 60}},
        // Five fields: the key-range pair keeps its defaults.
        {"1440 60 1 2 1", {1440, 60, true, 2, false, 48}},
        // Two spaces give an empty field that reads 0 and moves the rest on.
        {"1440  60 1 2 1 36", {1440, 30, true, 1, true, 24}},
        // A line end stays on the last field, which still reads its digits.
        {"1080 60 1 3 1 36\r\n", {1080, 60, true, 3, true, 36}},
        {"1080 60 1 3 1 36\n", {1080, 60, true, 3, true, 36}},
        // Scene numbers above five are kept; the visualization shows scene 5 for them.
        {"720 30 0 7 0 48", {720, 30, false, 7, false, 48}},
        // One field is ignored entirely; two set only resolution and rate.
        {"1080", defaults},
        {"1080 60", {1080, 60, false, 1, false, 48}},
        {"", defaults},
        // Non-zero booleans are true; leading signs and trailing junk follow the integer rule.
        {"+1080 60x -3 2 9 36abc", {1080, 60, true, 2, true, 36}},
        {"abc def ghi jkl mno pqr", {720, 30, false, 0, false, 24}},
        // Long digit runs saturate instead of overflowing.
        {"720 30 0 99999999999999999999 0 -99999999999999999999", {720, 30, false, 64, false, 24}},
    };
    for (const auto& c : cases)
    {
        writeRaw (c.text);
        expectRecord (loadVisualizationSettings (product), c.expected, juce::String ("file: ") + c.text);
    }
}

TEST_F (VisualizationSettingsFile, AFolderInThePlaceOfTheFileReadsAsDefaults)
{
    ASSERT_TRUE (visualizationSettingsFile (product).createDirectory ());
    expectRecord (loadVisualizationSettings (product), defaults, "folder");
}

TEST_F (VisualizationSettingsFile, OnlyTheFirstFourKilobytesAreRead)
{
    // Six valid fields, then padding in the last field: within the limit the
    // sixth field still reads 36; a file whose fields start beyond the limit
    // is not reached at all.
    writeRaw ("1080 60 1 3 1 36" + juce::String::repeatedString ("x", 10000));
    expectRecord (loadVisualizationSettings (product), {1080, 60, true, 3, true, 36}, "long tail");

    writeRaw (juce::String::repeatedString ("7", 5000) + " 60 1 3 1 36");
    expectRecord (loadVisualizationSettings (product), defaults, "first field past the limit");
}

TEST_F (VisualizationSettingsFile, EveryValidRecordRoundTripsAndReplacesTheOldFile)
{
    writeRaw ("garbage that is longer than any record");
    const struct
    {
        Expected values;
        const char* text;
    } cases[] = {
        {{1080, 60, true, 3, true, 36}, "1080 60 1 3 1 36"},
        {{2160, 15, false, 0, false, 24}, "2160 15 0 0 0 24"},
        {{1440, 30, true, 64, true, 60}, "1440 30 1 64 1 60"},
    };
    for (const auto& c : cases)
    {
        VisualizationSettings s;
        s.maxResolution = c.values.maxResolution;
        s.frameRate = c.values.frameRate;
        s.showVirtualKeys = c.values.showVirtualKeys;
        s.scene = c.values.scene;
        s.keysFullRange = c.values.keysFullRange;
        s.keysLowestNote = c.values.keysLowestNote;
        saveVisualizationSettings (s, product);
        EXPECT_EQ (rawText (), c.text);
        expectRecord (loadVisualizationSettings (product), c.values, c.text);
    }
}

TEST_F (VisualizationSettingsFile, AnUnwritableFolderLeavesNothingAndReportsNothing)
{
    // A plain file where the settings folder should be: the folder cannot be created.
    settingsFolder ().getParentDirectory ().createDirectory ();
    ASSERT_TRUE (settingsFolder ().replaceWithText ("not a folder"));
    VisualizationSettings s;
    s.scene = 4;
    saveVisualizationSettings (s, product);
    EXPECT_TRUE (settingsFolder ().existsAsFile ());
    EXPECT_EQ (settingsFolder ().loadFileAsString (), "not a folder");
    expectRecord (loadVisualizationSettings (product), defaults, "unwritable");
    settingsFolder ().deleteFile ();
}
