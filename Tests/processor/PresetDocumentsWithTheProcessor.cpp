/*
 * Runs the preset document code against a real FMProcessor instead of a hand-made parameter set.
 * One test checks which parameter values count as usable choices. The other writes the processor's
 * default state to a file, loads it again and puts it through the identity, choice and listing
 * checks, comparing its parameters with those of the state it came from.
 */
#include <gtest/gtest.h>

#include "presets/PresetFile.h"
#include "presets/PresetInstrumentIdentity.h"
#include "presets/PresetParameterChoices.h"
#include "presets/PresetStateWriter.h"
#include "presets/PresetValidation.h"
#include "processor/FMProcessor.h"

#include <string>

using namespace kelvo;

namespace
{
const juce::StringArray perUserIds{"midiChannel",       "expressionMode",  "pitchBendRange",
                                   "mpePitchBendRange", "mpeLowerMembers", "mpeUpperMembers",
                                   "slideController",   "slideMode",       "volumeDb"};

// The volumeMode parameters are matched by prefix, so they need no entries in the list above.
bool isPerUser (const juce::String& id)
{
    return perUserIds.contains (id) || id.startsWith ("volumeMode");
}

// The lookup holds the processor by reference and must not outlive it.
PresetParameterLookup lookupInto (FMProcessor& processor)
{
    return [&processor] (const juce::String& id) { return processor.getParameter (id); };
}
} // namespace

TEST (PresetChoicesOnTheInstrument, DeviceBetweenTwoChoicesIsRefused)
{
    FMProcessor processor;
    ASSERT_NE (processor.getParameter ("effectSlot1Device"), nullptr);

    // Wraps one parameter in a document and returns the checker's message; an empty string means
    // accepted.
    const auto check = [&] (const juce::String& id, const juce::String& value)
    {
        auto preset = juce::parseXML ("<PARAMETERS><PARAM id=\"" + id + "\" value=\"" + value + "\"/></PARAMETERS>");
        return checkPresetParameterChoices (*preset, lookupInto (processor));
    };

    EXPECT_EQ (check ("effectSlot1Device", "2.5"),
               "Unsupported parameter choice: effectSlot1Device. This preset may require a newer instrument version.");
    EXPECT_EQ (check ("effectSlot1Device", "2"), "");
    // A deviation of 0.00005 from a whole step is tolerated, while 0.5 is not.
    EXPECT_EQ (check ("effectSlot1Device", "2.00005"), "");
    // An unknown ID is no error, whatever its value.
    EXPECT_EQ (check ("noSuchParameterAnywhere", "2.5"), "");
    // 46 is the highest accepted type and 47 the first refused one, so extending the list of types
    // means moving both numbers.
    EXPECT_EQ (check ("effectSlot1Type", "46"), "");
    EXPECT_EQ (check ("effectSlot1Type", "47"),
               "Unsupported parameter choice: effectSlot1Type. This preset may require a newer instrument version.");

    EXPECT_EQ (makePresetInstrumentIdentity (processor).product, "Kelvo Vorrel");
}

TEST (PresetWriterOnTheInstrument, DefaultStateSavesWithoutPerUserParametersInIdOrder)
{
    FMProcessor processor;
    auto state = processor.getDefaultState ().createCopy ();

    // The default state holds every per-user parameter, so leaving them out means something.
    int perUserCount = 0;
    int volumeModeCount = 0;
    for (const auto& child : state)
    {
        const auto id = child.getProperty ("id").toString ();
        perUserCount += isPerUser (id) ? 1 : 0;
        volumeModeCount += id.startsWith ("volumeMode") ? 1 : 0;
    }
    // The nine listed IDs plus at least one volumeMode parameter.
    ASSERT_GE (perUserCount, perUserIds.size () + 1);
    ASSERT_GE (volumeModeCount, 1);
    const int totalCount = state.getNumChildren ();

    // This yields an unused path and creates nothing; the folders come into being when the preset
    // is written.
    auto folder = juce::File::createTempFile ("instrument-presets");
    const auto target = folder.getChildFile ("user/default.xml");
    ASSERT_TRUE (writePresetFromState (target, state, makePresetInstrumentIdentity (processor), "Init", "Keys", "",
                                       -1.0f, -1000.0f, "", "", "", ""));

    auto written = loadPresetXmlFile (target);
    ASSERT_NE (written, nullptr);
    // The exact count shows that nothing besides the per-user parameters was dropped.
    EXPECT_EQ (written->getNumChildElements (), totalCount - perUserCount);

    std::string previous;
    bool first = true;
    for (auto* child : written->getChildIterator ())
    {
        const auto id = child->getStringAttribute ("id");
        EXPECT_FALSE (isPerUser (id)) << id;
        // UTF-8 byte order is code-point order.
        const std::string current = id.toStdString ();
        if (!first)
        {
            // Strictly less, so a duplicated ID fails as well as a wrong order.
            EXPECT_LT (previous, current);
        }
        previous = current;
        first = false;
    }

    // What the instrument writes passes its own checks and lists.
    EXPECT_EQ (checkPresetInstrumentIdentity (*written, makePresetInstrumentIdentity (processor), false), "");
    EXPECT_EQ (checkPresetParameterChoices (*written, lookupInto (processor)), "");
    PresetInfo info;
    ASSERT_TRUE (readPresetInfo (target, info, false));
    EXPECT_EQ (info.name, "Init");
    EXPECT_FALSE (info.engineLabel.isEmpty ());
    folder.deleteRecursively ();
}
