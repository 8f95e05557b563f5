/*
 * Checks how settings files in the user's folder reach a newly built processor. Each test writes
 * the files it needs first and then constructs the processor, because the values are taken up
 * during construction. The parameters then show the stored values, while the default state keeps
 * those of the layout.
 */
#include <gtest/gtest.h>

#include "processor/FMProcessor.h"
#include "processor/UserSettingsFiles.h"

using namespace kelvo;

namespace
{
juce::File settingsFolder ()
{
    return juce::File ("~/.config/Kelvo Audio/Settings");
}

// ASSERT_TRUE needs a function returning void, and it leaves only this helper on failure, not the
// calling test.
void writeSetting (const char* fileName, const juce::String& text)
{
    settingsFolder ().createDirectory ();
    ASSERT_TRUE (settingsFolder ().getChildFile (fileName).replaceWithText (text, false, false, nullptr));
}

float plain (FMProcessor& p, const juce::String& id)
{
    return p.getRawParameterValue (id)->load ();
}

// Removes the whole folder before and after each test, so no file carries over and
// NoFilesLeaveTheDefaults starts without one.
class ProcessorSettings : public ::testing::Test
{
protected:
    void SetUp () override { settingsFolder ().deleteRecursively (); }
    void TearDown () override { settingsFolder ().deleteRecursively (); }
};
} // namespace

TEST_F (ProcessorSettings, MidiChannelFileSelectsTheStoredChoice)
{
    // Index 0 is Off, 1 is All, and channels follow, so index 5 shows as 4. Spaces are ignored,
    // text without a number counts as 0, -1 selects All, and 99 is limited to 17, the last choice.
    const struct
    {
        const char* text;
        int expectedIndex;
        const char* expectedText;
    } cases[] = {{" 5 ", 5, "4"}, {"-1", 1, "All"}, {"abc", 0, "Off"}, {"99", 17, "16"}};
    for (const auto& c : cases)
    {
        writeSetting ("Kelvo Vorrel-midi-channel.txt", c.text);
        FMProcessor p;
        EXPECT_EQ ((int)plain (p, "midiChannel"), c.expectedIndex) << c.text;
        auto* param = p.getParameter ("midiChannel");
        EXPECT_EQ (param->getText (param->getValue (), 0), c.expectedText) << c.text;
    }
}

TEST_F (ProcessorSettings, ExpressionInputFileSetsTheInputParameters)
{
    // The values are read by position, in the order of the checks below; the seventh, 4, is not
    // compared here.
    writeSetting ("Kelvo Vorrel-expression-input.txt", "3,24,12,7,8,1,4,2");
    FMProcessor p;
    EXPECT_EQ (plain (p, "expressionMode"), 3.0f);
    EXPECT_EQ (plain (p, "pitchBendRange"), 24.0f);
    EXPECT_EQ (plain (p, "mpePitchBendRange"), 12.0f);
    EXPECT_EQ (plain (p, "mpeLowerMembers"), 7.0f);
    EXPECT_EQ (plain (p, "mpeUpperMembers"), 8.0f);
    EXPECT_EQ (plain (p, "slideController"), 1.0f);
    EXPECT_EQ (plain (p, "slideMode"), 2.0f);
}

TEST_F (ProcessorSettings, DefaultStateHoldsTheLayoutDefaultsNotTheUsersSettings)
{
    writeSetting ("Kelvo Vorrel-midi-channel.txt", "5");
    // A list may be shorter than eight values; the leading ones still apply.
    writeSetting ("Kelvo Vorrel-expression-input.txt", "3,24,12");
    FMProcessor p;
    auto valueIn = [&p] (const char* id)
    { return (float)p.getDefaultState ().getChildWithProperty ("id", id)["value"]; };
    EXPECT_EQ (valueIn ("midiChannel"), 1.0f);
    EXPECT_EQ (valueIn ("pitchBendRange"), 2.0f);
    EXPECT_EQ (plain (p, "midiChannel"), 5.0f);
    EXPECT_EQ (plain (p, "pitchBendRange"), 24.0f);
}

TEST_F (ProcessorSettings, NoFilesLeaveTheDefaults)
{
    FMProcessor p;
    EXPECT_EQ (plain (p, "midiChannel"), 1.0f);
    EXPECT_EQ (plain (p, "expressionMode"), 1.0f);
    EXPECT_EQ (plain (p, "pitchBendRange"), 2.0f);
    EXPECT_EQ (plain (p, "mpePitchBendRange"), 48.0f);
    EXPECT_EQ (plain (p, "slideController"), 74.0f);
    EXPECT_FALSE (settingsFolder ().exists ()); // reading never creates files
}
