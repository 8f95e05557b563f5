// The info badges' texts are read in the standalone program as much as in a
// host: they speak of the instrument, never of "the plugin".
#include "ui/editor/ControlHelpTexts.h"

#include <gtest/gtest.h>

namespace
{
template <typename Table> void expectNoPluginWording (const Table& table)
{
    for (const auto& entry : table)
        for (const char* word : {"plugin", "plug-in"})
        {
            EXPECT_FALSE (juce::String (entry.title).containsIgnoreCase (word)) << entry.title;
            EXPECT_FALSE (juce::String (entry.text).containsIgnoreCase (word)) << entry.title << ": " << entry.text;
        }
}
} // namespace

TEST (HelpTexts, SpeakOfTheInstrumentNotThePlugin)
{
    expectNoPluginWording (kelvo::controlHelpTexts ());
    expectNoPluginWording (kelvo::instrumentHelpTexts ());
    EXPECT_TRUE (juce::String (kelvo::controlHelpTexts ()[0].text).startsWith ("Sets the instrument's overall output"));
}
