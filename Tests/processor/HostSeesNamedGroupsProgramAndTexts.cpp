// What a host's lists show: named parameter groups in an unchanged order, a
// program named after the current preset, and value texts that read back.
#include "processor/FMProcessor.h"
#include "processor/ParameterTestProcessor.h"

#include <gtest/gtest.h>

#include <set>

using namespace kelvo;

namespace
{
// Stands in for a host. It asks for the program name inside the callback, so nameSeen holds what a
// host would get if it read the name the moment it heard of the change, not what the processor
// settles on later.
struct ProgramNotifications : juce::AudioProcessorListener
{
    int programChanges = 0;
    juce::String nameSeen;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details) override
    {
        if (details.programChanged)
        {
            ++programChanges;
            nameSeen = p->getProgramName (0);
        }
    }
};

// Takes host parameters only of a RangedAudioParameter type, because the result of the cast is
// used without a check.
juce::String idOf (const juce::AudioProcessorParameter* p)
{
    return dynamic_cast<const juce::RangedAudioParameter*> (p)->getParameterID ();
}

// The normalised values to try: every step of a stepped parameter (up to a
// few thousand), and 101 evenly spread values for every parameter.
std::vector<float> valuesToTry (const juce::RangedAudioParameter& p)
{
    std::vector<float> values;
    const auto& range = p.getNormalisableRange ();
    if (range.interval > 0.0f)
    {
        // Rounding matters, since the float quotient can land just below a whole number and a cast
        // alone would then lose the last step. A range of 0 to 1 with an interval of 0.1 gives 10
        // steps and so 11 values; jmin keeps the last one from passing the end of the range.
        const auto steps = (int)std::lround ((range.end - range.start) / range.interval);
        if (steps <= 4000)
            for (int s = 0; s <= steps; ++s)
                values.push_back (p.convertTo0to1 (juce::jmin (range.end, range.start + (float)s * range.interval)));
    }
    for (int i = 0; i <= 100; ++i)
        values.push_back ((float)i / 100.0f);
    return values;
}
} // namespace

// Compares text with text, not value with value: a text may show fewer digits than the value has,
// so one reading may move the value slightly, but the moved value must show the same text again.
TEST (HostParameterTexts, EveryHostParameterReadsItsOwnTextBack)
{
    FMProcessor processor;
    const auto& parameters = processor.getParameters ();
    // A parameter added to the host's list or taken from it fails here, before any text is tried.
    ASSERT_EQ (parameters.size (), 127);

    for (auto* parameter : parameters)
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        int failures = 0;
        for (const float value : valuesToTry (*ranged))
        {
            const auto text = parameter->getText (value, 1024);
            const auto back = parameter->getValueForText (text);
            const auto again = parameter->getText (back, 1024);
            // The count goes up only on a mismatch, and it starts again for each parameter, so one
            // bad parameter reports at most three values and does not hide the next.
            if (again != text && ++failures <= 3)
                ADD_FAILURE () << ranged->getParameterID () << ": \"" << text << "\" read back as \"" << again << "\"";
        }
    }
}

TEST (HostParameterTexts, LfoRateReadsEveryDivisionName)
{
    FMProcessor processor;
    auto* rate = processor.getParameter ("lfoRatePercent");
    ASSERT_NE (rate, nullptr);
    const juce::StringArray names{"1/16T", "1/16", "1/16.", "1/8T",  "1/8",    "1/8.",   "1/4T",
                                  "1/4",   "1/4.", "1/2",   "1 bar", "2 bars", "3 bars", "4 bars"};
    for (int i = 0; i < names.size (); ++i)
    {
        // The knob value of division i is 10 i.
        EXPECT_FLOAT_EQ (rate->convertFrom0to1 (rate->getValueForText (names[i])), 10.0f * (float)i) << names[i];
        // Reading must ignore case and surrounding spaces, while writing gives the one proper
        // spelling: " 2 BARS " comes back as "2 bars".
        EXPECT_EQ (rate->getText (rate->getValueForText (" " + names[i].toUpperCase () + " "), 64), names[i]);
    }
}

// Ties three orders together: creation order equals host order, and host order equals the order
// met when walking the groups. A parameter moved to another place in any of them breaks a
// comparison.
TEST (HostParameterGroups, NamedGroupsKeepTheHostOrder)
{
    FMProcessor processor;

    // The host order is the creation order of the visible parameters.
    juce::StringArray creationOrder;
    // The filter drops created parameters that the main tree does not hold, since the host does
    // not list those.
    for (const auto& p : FMProcessor::createAllParameters ())
        if (processor.getMainTree ().getParameter (p->getParameterID ()) != nullptr)
            creationOrder.add (p->getParameterID ());
    juce::StringArray hostOrder;
    for (auto* p : processor.getParameters ())
        hostOrder.add (idOf (p));
    EXPECT_EQ (hostOrder, creationOrder);

    // Walking the groups gives the same order, every parameter once, and
    // every parameter sits in a named group.
    juce::StringArray grouped;
    std::set<juce::String> groupIds;
    // This walks the top level only. A node there is either a group or a bare parameter, and
    // getGroup gives null for the latter.
    for (auto* node : processor.getParameterTree ())
    {
        const auto* group = node->getGroup ();
        ASSERT_NE (group, nullptr) << "a parameter outside every group: " << idOf (node->getParameter ());
        EXPECT_TRUE (group->getName ().isNotEmpty ());
        EXPECT_TRUE (groupIds.insert (group->getID ()).second) << group->getID ();
        // The argument true also collects the parameters of nested groups, so none can be missed
        // by sitting deeper.
        for (auto* p : group->getParameters (true))
            grouped.add (idOf (p));
    }
    EXPECT_EQ (grouped, hostOrder);

    const struct
    {
        const char* id;
        const char* group;
    } cases[] = {
        {"phaserRate", "Phaser"},   {"phaserDepth", "Phaser"},        {"flangerRate", "Flanger"},
        {"flangerDepth", "Flanger"}, {"reverbDecay", "Reverb"},        {"decayTime", "Envelope"},
        {"effectSlot1Mix", "Effect Slot 1"}, {"effectSlot3Mix", "Effect Slot 3"}, {"effectSlot8Type", "Effect Slot 8"},
        {"echoMix", "Delay"},       {"op2Level", "Operator 2"},       {"lfoRatePercent", "Tempo and LFO"},
        {"arpOn", "Arpeggiator"},   {"seqLength", "Sequencer"},       {"power", "Output"},
    };
    for (const auto& c : cases)
    {
        auto* p = processor.getParameter (c.id);
        ASSERT_NE (p, nullptr) << c.id;
        const auto groups = processor.getParameterTree ().getGroupsForParameter (p);
        // The list holds every group on the way down to the parameter, so a size of one means that
        // it sits directly in a top-level group.
        ASSERT_EQ (groups.size (), 1) << c.id;
        EXPECT_EQ (groups[0]->getName (), c.group) << c.id;
    }

    // Names a host lists with their group's name are told apart.
    std::set<juce::String> qualified;
    for (auto* p : processor.getParameters ())
    {
        const auto groups = processor.getParameterTree ().getGroupsForParameter (p);
        // The insertion fails on a repeated pair: two parameters may share a name only if their
        // groups differ.
        EXPECT_TRUE (qualified.insert (groups[0]->getName () + " | " + p->getName (1024)).second)
            << groups[0]->getName () << " | " << p->getName (1024);
    }

    // The saved state is the one the same parameters give without groups.
    juce::AudioProcessorValueTreeState::ParameterLayout flat;
    // Each call to createAllParameters makes new parameters, so these can be moved into the flat
    // layout without touching the processor's own. The ID is read before the move empties the
    // pointer.
    for (auto& p : FMProcessor::createAllParameters ())
        if (processor.getMainTree ().getParameter (p->getParameterID ()) != nullptr)
            flat.add (std::move (p));
    test::ParameterTestProcessor ungrouped (std::move (flat), "PARAMETERS");
    EXPECT_EQ (processor.getMainTree ().copyState ().toXmlString (), ungrouped.tree.copyState ().toXmlString ());
}

TEST (HostProgram, TheProgramIsNamedAfterTheCurrentPresetAndHostsHearOfChanges)
{
    FMProcessor processor;
    EXPECT_EQ (processor.getNumPrograms (), 1);
    EXPECT_EQ (processor.getProgramName (0), "Init");

    ProgramNotifications host;
    processor.addListener (&host);
    PresetInfo bells;
    bells.name = "Glass Bells";
    bells.presetId = "aaaaaaaa-0000-4000-8000-000000000001";
    bells.bankId = "11111111-2222-4333-8444-555555555555";
    processor.setCurrentPreset (bells);
    // The listener is destroyed before the processor, so it has to be taken off the list first.
    processor.removeListener (&host);

    EXPECT_EQ (processor.getProgramName (0), "Glass Bells");
    // One preset change must give exactly one notification, not one for each field that differs.
    EXPECT_EQ (host.programChanges, 1);
    EXPECT_EQ (host.nameSeen, "Glass Bells");

    // A state or preset without a name still leaves the program named.
    processor.getCurrentPreset ().name = "";
    EXPECT_EQ (processor.getProgramName (0), "Init");
}

// A failed load has to leave the current preset alone, so the program keeps its first name.
TEST (HostProgram, LoadingAPresetThatIsNotThereSaysWhy)
{
    FMProcessor processor;
    const auto result = processor.loadLibraryPreset ("aaaaaaaa-0000-4000-8000-00000000dead",
                                                     "11111111-2222-4333-8444-555555555555");
    EXPECT_TRUE (result.failed ());
    EXPECT_EQ (result.getErrorMessage (), "The preset is not in the library.");
    EXPECT_EQ (processor.getProgramName (0), "Init");
}
