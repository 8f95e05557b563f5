/*
 * Checks how the per-user text files for the MIDI channel, the controller assignments and the
 * expression input are parsed, saved and applied to parameters, and that presets leave those
 * parameters out. A test puts exact text on disk or calls a save function, then compares the raw
 * file, the loaded values or the parameters of a small test processor. The fixture's tests share
 * one folder on disk, which is removed around each of them, so their order does not matter, but
 * two runs at the same time would delete each other's files. Parameters are reached through a
 * lookup callback, so a layout may lack some of them.
 */
#include <gtest/gtest.h>

#include "platform/UserFolders.h"
#include "processor/ParameterTestProcessor.h"
#include "processor/UserSettingsFiles.h"

using namespace kelvo;

namespace
{
juce::File settingsFolder ()
{
    // The path is spelled out here instead of being taken from the tested functions, so a file
    // written elsewhere shows up as missing from the folder listing. JUCE expands the "~" to the
    // home folder.
    return juce::File ("~/.config").getChildFile ("Kelvo Audio").getChildFile ("Settings");
}

class UserSettingsFiles : public ::testing::Test
{
protected:
    // Clearing beforehand as well removes what an aborted run left behind. The call also deletes a
    // plain file of this name, which one test below creates.
    void SetUp () override { settingsFolder ().deleteRecursively (); }
    void TearDown () override { settingsFolder ().deleteRecursively (); }

    static void writeRaw (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory ().createDirectory ();
        // No byte order mark is written and a null line ending leaves line ends as given, so cases
        // such as "\r\n3\r\n" reach the reader unchanged. A failed assertion leaves this helper
        // only; the calling test goes on.
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    }

    // Every file in the settings folder, hidden ones included.
    static juce::StringArray filesInSettingsFolder ()
    {
        juce::StringArray names;
        for (const auto& f : settingsFolder ().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName ());
        // Directory order is unspecified, so sorting makes the list comparable. A temporary file
        // left by a save would appear as an extra name.
        names.sort (false);
        return names;
    }

    static juce::String rawText (const juce::File& file)
    {
        juce::MemoryBlock data;
        // A file that cannot be read gives the same empty text as an empty file.
        file.loadFileAsData (data);
        return data.toString ();
    }
};

juce::AudioProcessorValueTreeState::ParameterLayout inputLayout (bool withMidiChannel = true)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    if (withMidiChannel)
    {
        juce::StringArray channels{"Off", "All"};
        // Channel 1 lands on index 2 and channel 16 on index 17, the highest choice.
        for (int c = 1; c <= 16; ++c)
            channels.add (juce::String (c));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{"midiChannel", 1}, "MIDI Channel",
                                                                  channels, 1));
    }
    // The tests that apply a file use values other than these defaults, so a parameter that was
    // not set is noticed.
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID{"expressionMode", 1}, "Mode", 0, 4, 1));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID{"pitchBendRange", 1}, "Bend", 1, 96, 2));
    layout.add (
        std::make_unique<juce::AudioParameterInt> (juce::ParameterID{"mpePitchBendRange", 1}, "MPE Bend", 1, 96, 48));
    layout.add (
        std::make_unique<juce::AudioParameterInt> (juce::ParameterID{"mpeLowerMembers", 1}, "Lower", 1, 15, 15));
    // mpeUpperMembers left out: a missing parameter is skipped.
    layout.add (
        std::make_unique<juce::AudioParameterInt> (juce::ParameterID{"slideController", 1}, "Slide CC", 0, 127, 74));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID{"slideMode", 1}, "Slide Mode", 0, 3, 1));
    return layout;
}
} // namespace

// The settings files sit in the maker's folder, not the product's; the product name is a prefix of
// each file name, which keeps products apart in the shared folder.
TEST_F (UserSettingsFiles, LiveInTheMakersSettingsFolderUnderTheUsersConfigFolder)
{
    const auto config = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).getChildFile (".config");
    EXPECT_EQ (userApplicationDataFolder (), config);
    EXPECT_EQ (makerDataFolder (), config.getChildFile ("Kelvo Audio"));
    EXPECT_EQ (productDataFolder (), config.getChildFile ("Kelvo Vorrel"));
    EXPECT_EQ (midiChannelSettingsFile (), config.getChildFile ("Kelvo Audio/Settings/Kelvo Vorrel-midi-channel.txt"));
    EXPECT_EQ (midiLearnSettingsFile (), config.getChildFile ("Kelvo Audio/Settings/Kelvo Vorrel-midi-learn.txt"));
    EXPECT_EQ (expressionInputSettingsFile (),
               config.getChildFile ("Kelvo Audio/Settings/Kelvo Vorrel-expression-input.txt"));
}

TEST_F (UserSettingsFiles, IntegerParsingFollowsTheCLibraryRule)
{
    // White space is skipped, one sign is accepted, and digits are read up to the first other
    // character, so "12abc3" gives 12 and "- 3" gives 0. Numbers too large saturate at the int
    // limits. The lowest int is written as a difference because 2147483648 does not fit an int.
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {{"5", 5},
                 {"  5 ", 5},
                 {"\t+7x", 7},
                 {"-12", -12},
                 {"abc", 0},
                 {"", 0},
                 {"12abc3", 12},
                 {"- 3", 0},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases)
        EXPECT_EQ (parseSettingsInteger (c.text), c.expected) << c.text;
}

// The file stores the choice index, not the channel number: "5" selects index 5, which is channel
// 4. A negative number leaves the parameter alone, text without digits reads as 0 and selects
// "Off", and 99 is clamped to 17.
TEST_F (UserSettingsFiles, MidiChannelFileSelectsTheStoredChoice)
{
    // Choice index 0 "Off", 1 "All", 2..17 channels 1..16; the parameter starts at 1.
    const struct
    {
        const char* text;
        int expectedIndex;
    } cases[] = {{" 5 ", 5}, {"5", 5}, {"-1", 1}, {"abc", 0}, {"99", 17}, {"\r\n3\r\n", 3}, {"0", 0}};

    for (const auto& c : cases)
    {
        writeRaw (midiChannelSettingsFile (), c.text);
        // A new processor for each case brings the start value 1 back; with a shared one, "-1"
        // would leave the 5 from the case before.
        test::ParameterTestProcessor p (inputLayout ());
        applyMidiChannelSetting ([&p] (const juce::String& id) { return p.tree.getParameter (id); });
        EXPECT_EQ ((int)p.plain ("midiChannel"), c.expectedIndex) << '"' << c.text << '"';
    }
}

TEST_F (UserSettingsFiles, MissingOrFolderMidiChannelFileLeavesTheParameter)
{
    test::ParameterTestProcessor p (inputLayout ());
    auto lookup = [&p] (const juce::String& id) { return p.tree.getParameter (id); };
    applyMidiChannelSetting (lookup);
    EXPECT_EQ ((int)p.plain ("midiChannel"), 1);

    // This makes a folder with the settings file's own name, so the path exists but is not a file.
    // Loading then returns -1, the same value that means nothing is stored.
    midiChannelSettingsFile ().createDirectory ();
    applyMidiChannelSetting (lookup);
    EXPECT_EQ ((int)p.plain ("midiChannel"), 1);
    EXPECT_EQ (loadMidiChannelSetting (), -1);
}

TEST_F (UserSettingsFiles, SavingTheMidiChannelWritesItsDecimalIndexAndNoTemporaryFile)
{
    saveMidiChannelSetting (12);
    EXPECT_EQ (rawText (midiChannelSettingsFile ()), "12");
    // The shorter second value shows that the old text is replaced as a whole; writing over it in
    // place would leave "52".
    saveMidiChannelSetting (5);
    EXPECT_EQ (rawText (midiChannelSettingsFile ()), "5");
    EXPECT_EQ (loadMidiChannelSetting (), 5);
    EXPECT_EQ (filesInSettingsFolder (), juce::StringArray{"Kelvo Vorrel-midi-channel.txt"});
}

TEST_F (UserSettingsFiles, MidiLearnLinesAreReadTolerantly)
{
    // Two fields are enough, and a missing third one means enabled. Dropped are "74||1|x" for its
    // empty ID, the line with controller -1, the blank line and "garbage", which has no second
    // field. A lone "\r" ends a line too, and a fifth field such as "b" is ignored.
    const auto entries =
        parseMidiLearnText ("74|filterCutoff\r\n74||1|x\n-1|filterCutoff|1|x\r11|volumeDb|0|a|b\n\n  7|drive|2\n"
                            "garbage\n1|onlyTwo|");
    ASSERT_EQ (entries.size (), 4u);

    EXPECT_EQ (entries[0].cc, 74);
    EXPECT_EQ (entries[0].parameterId, "filterCutoff");
    EXPECT_TRUE (entries[0].enabled);
    EXPECT_EQ (entries[0].modeId, "");

    EXPECT_EQ (entries[1].cc, 11);
    EXPECT_EQ (entries[1].parameterId, "volumeDb");
    EXPECT_FALSE (entries[1].enabled);
    EXPECT_EQ (entries[1].modeId, "a");

    EXPECT_EQ (entries[2].cc, 7);
    EXPECT_TRUE (entries[2].enabled); // any non-zero number enables

    EXPECT_EQ (entries[3].parameterId, "onlyTwo");
    EXPECT_FALSE (entries[3].enabled); // an empty third field parses to 0
}

TEST_F (UserSettingsFiles, MidiLearnFileRoundTripsWithCrLfLinesAndSkipsInvalidEntries)
{
    std::vector<MidiLearnFileEntry> entries{
        {74, "filterCutoff", true, "filterCutoffMode"},
        {-1, "skipped", true, ""},
        {3, "", true, "skipped"},
        {1, "volumeDb", false, "vol|ume"},
    };
    saveMidiLearnFile (entries);
    // The mode ID is written without escaping, so the second line has five fields when read back
    // and only "vol" lands in the mode field.
    EXPECT_EQ (rawText (midiLearnSettingsFile ()), "74|filterCutoff|1|filterCutoffMode\r\n1|volumeDb|0|vol|ume\r\n");

    const auto loaded = loadMidiLearnFile ();
    ASSERT_EQ (loaded.size (), 2u);
    EXPECT_EQ (loaded[0].modeId, "filterCutoffMode");
    EXPECT_FALSE (loaded[1].enabled);
    EXPECT_EQ (loaded[1].modeId, "vol"); // a "|" inside a mode ID does not survive
    EXPECT_EQ (filesInSettingsFolder (), juce::StringArray{"Kelvo Vorrel-midi-learn.txt"});

    // An empty list still rewrites the file, so the assignments saved above do not come back on
    // the next load.
    saveMidiLearnFile ({});
    EXPECT_EQ (rawText (midiLearnSettingsFile ()), "");
    EXPECT_TRUE (loadMidiLearnFile ().empty ());
}

TEST_F (UserSettingsFiles, ExpressionInputDefaultsAndTheirFileText)
{
    const ExpressionInputSettings defaults;
    // Fields 0 to 7 are the active set-up, with the input preset in field 6. Fields 8 to 14 are
    // the custom set-up, which has no preset: 8 to 13 match 0 to 5, and 14 matches 7.
    const std::array<int, 15> expected{1, 2, 48, 15, 15, 74, 0, 1, 1, 2, 48, 15, 15, 74, 1};
    EXPECT_EQ (defaults.values, expected);
    EXPECT_EQ (loadExpressionInputSettings ().values, expected); // no file

    saveExpressionInputSettings (defaults);
    EXPECT_EQ (rawText (expressionInputSettingsFile ()), "1,2,48,15,15,74,0,1,1,2,48,15,15,74,1");
    EXPECT_EQ (loadExpressionInputSettings ().values, expected);
    EXPECT_EQ (filesInSettingsFolder (), juce::StringArray{"Kelvo Vorrel-expression-input.txt"});
}

TEST_F (UserSettingsFiles, ExpressionInputIsReadInGroupsAndClamped)
{
    using A = std::array<int, 15>;
    // Values count once their group is complete, which these cases show at 3, 8 and 15 fields. A
    // missing preset is 0, so short texts also copy the active set-up into the custom one. When
    // all 15 fields are present the custom values win even with preset 0: in the clamping case
    // field 8 is -3 and becomes 0, not the active 4. Clamping follows parsing, so "abc" as a bend
    // range reads 0 and ends as 1.
    const struct
    {
        const char* text;
        A expected;
    } cases[] = {
        // Only the first group; field 6 (0) makes the custom set-up a copy of the active one.
        {"4,12,24", {4, 12, 24, 15, 15, 74, 0, 1, 4, 12, 24, 15, 15, 74, 1}},
        // An incomplete group keeps its defaults.
        {"4,12,24,3,3", {4, 12, 24, 15, 15, 74, 0, 1, 4, 12, 24, 15, 15, 74, 1}},
        // Eight values with input preset 3: the custom set-up keeps its defaults.
        {"2,7,30,4,5,1,3,2", {2, 7, 30, 4, 5, 1, 3, 2, 1, 2, 48, 15, 15, 74, 1}},
        // Eight values with input preset 0: the custom set-up copies fields 0..5 and 7.
        {"2,7,30,4,5,1,0,2", {2, 7, 30, 4, 5, 1, 0, 2, 2, 7, 30, 4, 5, 1, 2}},
        // A stored input preset 8 reads as 5, 9 as the top 7.
        {"1,2,48,15,15,74,8,1", {1, 2, 48, 15, 15, 74, 5, 1, 1, 2, 48, 15, 15, 74, 1}},
        {"1,2,48,15,15,74,9,1", {1, 2, 48, 15, 15, 74, 7, 1, 1, 2, 48, 15, 15, 74, 1}},
        // Every value clamped to its range, below and above.
        {"9,0,200,0,99,-5,-1,7,-3,500,0,16,0,128,-9", {4, 1, 96, 1, 15, 0, 0, 3, 0, 96, 1, 15, 1, 127, 0}},
        // White space and trailing text around numbers; text without digits is 0.
        {" 3 , 5x,abc,2,2,2,1,0,1,2,3,4,5,6,1", {3, 5, 1, 2, 2, 2, 1, 0, 1, 2, 3, 4, 5, 6, 1}},
        // Empty fields count as fields.
        {",,", {0, 1, 1, 15, 15, 74, 0, 1, 0, 1, 1, 15, 15, 74, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseExpressionInputText (c.text).values, c.expected) << c.text;
}

TEST_F (UserSettingsFiles, ExpressionInputRoundTripsThroughItsFile)
{
    ExpressionInputSettings s;
    // All values are within range, the preset is not 0 and the custom set-up differs from the
    // active one, so neither clamping nor copying can hide a lost field.
    s.values = {3, 24, 12, 7, 8, 1, 4, 2, 2, 12, 36, 10, 11, 2, 3};
    saveExpressionInputSettings (s);
    EXPECT_EQ (rawText (expressionInputSettingsFile ()), "3,24,12,7,8,1,4,2,2,12,36,10,11,2,3");
    EXPECT_EQ (loadExpressionInputSettings ().values, s.values);
    EXPECT_EQ (filesInSettingsFolder (), juce::StringArray{"Kelvo Vorrel-expression-input.txt"});
}

TEST_F (UserSettingsFiles, ExpressionInputSetsTheSevenParametersAndSkipsMissingOnes)
{
    // Field 4 (8) belongs to mpeUpperMembers, which the layout lacks; the controller and slide
    // mode after it must still be set. Field 6, the input preset, reaches none of the parameters
    // checked here.
    writeRaw (expressionInputSettingsFile (), "3,24,12,7,8,1,4,2");
    test::ParameterTestProcessor p (inputLayout ());
    applyExpressionInputSettings (loadExpressionInputSettings (),
                                  [&p] (const juce::String& id) { return p.tree.getParameter (id); });
    EXPECT_EQ ((int)p.plain ("expressionMode"), 3);
    EXPECT_EQ ((int)p.plain ("pitchBendRange"), 24);
    EXPECT_EQ ((int)p.plain ("mpePitchBendRange"), 12);
    EXPECT_EQ ((int)p.plain ("mpeLowerMembers"), 7);
    EXPECT_EQ ((int)p.plain ("slideController"), 1);
    EXPECT_EQ ((int)p.plain ("slideMode"), 2);
}

TEST_F (UserSettingsFiles, AtomicWriteReplacesTheTargetAndConvertsLineEnds)
{
    const auto target = settingsFile ("atomic.txt");
    writeRaw (target, "old content that is longer than the new one");
    // A lone "\n" becomes "\r\n", while the existing "\r\n" is not doubled.
    EXPECT_TRUE (writeSettingsFileAtomically (target, "a\nb\r\nc"));
    EXPECT_EQ (rawText (target), "a\r\nb\r\nc");
    EXPECT_EQ (filesInSettingsFolder (), juce::StringArray{"atomic.txt"});
}

TEST_F (UserSettingsFiles, AtomicWriteThatCannotOpenItsTemporaryFileLeavesNothing)
{
    // The settings folder exists as a plain file: no folder, no stream, no target.
    settingsFolder ().getParentDirectory ().createDirectory ();
    ASSERT_TRUE (settingsFolder ().replaceWithText ("not a folder"));
    // The save returns nothing, so the failure shows only in the checks below: the blocking file
    // is untouched and loading finds no stored channel.
    saveMidiChannelSetting (4);
    EXPECT_TRUE (settingsFolder ().existsAsFile ());
    EXPECT_EQ (settingsFolder ().loadFileAsString (), "not a folder");
    EXPECT_EQ (loadMidiChannelSetting (), -1);
    settingsFolder ().deleteFile ();
}

TEST_F (UserSettingsFiles, AtomicWriteWithoutAPathDoesNothing)
{
    // A default-constructed File has an empty path, and the refusal is reported through the return
    // value.
    EXPECT_FALSE (writeSettingsFileAtomically (juce::File (), "x"));
}

TEST_F (UserSettingsFiles, PerUserParametersAreStrippedFromAPresetTree)
{
    juce::ValueTree state ("PARAMETERS");
    // The list holds the MIDI channel, the seven expression parameters and two IDs that must stay.
    // "slideRange" shows that sharing a prefix with "slideMode" is not enough to be removed.
    for (auto id : {"midiChannel", "expressionMode", "pitchBendRange", "mpePitchBendRange", "mpeLowerMembers",
                    "mpeUpperMembers", "slideController", "slideMode", "slideRange", "tuneLock", "midiChannel"})
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", 1.0, nullptr);
        state.appendChild (child, nullptr);
    }
    // A ValueTree is a handle to shared data, so both calls change the tree built above, and the
    // second works on what the first left.
    removeMidiChannelFromState (state);
    removeExpressionInputFromState (state);

    juce::StringArray left;
    for (const auto& child : state)
        left.add (child["id"].toString ());
    // Only the first "midiChannel" is removed.
    EXPECT_EQ (left, (juce::StringArray{"slideRange", "tuneLock", "midiChannel"}));

    juce::ValueTree empty ("PARAMETERS");
    removeMidiChannelFromState (empty);
    removeExpressionInputFromState (empty);
    EXPECT_EQ (empty.getNumChildren (), 0);
}

// A preset must leave out exactly the parameters that the per-user input file
// restores; the two lists live in different layers and must not drift apart.
TEST (PerUserParameterLists, PresetsStripEveryExpressionInputParameter)
{
    const auto& fromSettings = kelvo::expressionInputParameterIds ();
    const auto& fromPresets = kelvo::perUserExpressionParameterIds ();
    // This has to stop the test on a mismatch, because the loop indexes both lists by the length
    // of the first.
    ASSERT_EQ (fromSettings.size (), fromPresets.size ());
    // Order is compared as well as content, so a new parameter must go in the same position in
    // both lists. The text is compared, not the pointers, as the two layers keep their own
    // strings.
    for (size_t i = 0; i < fromSettings.size (); ++i)
        EXPECT_STREQ (fromSettings[i].first, fromPresets[i]) << i;
}
