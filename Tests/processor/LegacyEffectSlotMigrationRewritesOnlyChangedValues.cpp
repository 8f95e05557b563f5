#include <gtest/gtest.h>

#include "processor/LegacyEffectSlotMigration.h"

#include <cmath>
#include <map>

using namespace kelvo;

namespace
{
std::unique_ptr<juce::XmlElement> presetWith (const std::map<juce::String, juce::String>& params)
{
    auto root = std::make_unique<juce::XmlElement> ("PARAMETERS");
    root->setAttribute ("presetName", "Old");
    for (const auto& [id, value] : params)
    {
        auto* child = root->createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    }
    return root;
}

std::map<juce::String, juce::String> paramsOf (const juce::XmlElement& root)
{
    std::map<juce::String, juce::String> params;
    for (auto* child : root.getChildWithTagNameIterator ("PARAM"))
        params[child->getStringAttribute ("id")] = child->getStringAttribute ("value");
    return params;
}

juce::String withoutRevision (const juce::XmlElement& root)
{
    juce::XmlElement copy (root);
    copy.removeAttribute ("effectRevision");
    return copy.toString ();
}
} // namespace

TEST (LegacyEffectSlotMigration, PresetWithoutSlotsGainsOnlyTheRevision)
{
    auto root = presetWith ({{"filterCutoff", "40"}, {"effectSlot1Type", "0"}, {"effectSlot1A", "12"}});
    const auto before = root->toString ();
    migrateLegacyEffectSlots (*root);
    EXPECT_EQ (root->getStringAttribute ("effectRevision"), "2");
    EXPECT_EQ (withoutRevision (*root), before);
}

TEST (LegacyEffectSlotMigration, DelayWithoutLayoutMarkerMovesToTheCurrentLayout)
{
    // An older multi-tap Delay (device 3) kept its taps in G..I.
    auto root = presetWith ({{"effectSlot2Type", "1"},
                             {"effectSlot2Device", "3"},
                             {"effectSlot2G", "20"},
                             {"effectSlot2H", "30"},
                             {"effectSlot2I", "40"}});
    migrateLegacyEffectSlots (*root);
    const std::map<juce::String, juce::String> expected = {
        {"effectSlot2Type", "1"}, {"effectSlot2Device", "0"}, {"effectSlot2G", "50"}, {"effectSlot2H", "0"},
        {"effectSlot2I", "0"},    {"effectSlot2J", "100"},    {"effectSlot2K", "20"}, {"effectSlot2L", "30"},
        {"effectSlot2M", "40"},   {"effectSlot2P", "100"}};
    EXPECT_EQ (paramsOf (*root), expected);
}

TEST (LegacyEffectSlotMigration, ReverbDeviceIsRemappedAndOnlyChangedKnobsWritten)
{
    auto root = presetWith ({{"effectSlot5Type", "2"},
                             {"effectSlot5Device", "4"},
                             {"effectSlot5A", "70"},
                             {"effectSlot5G", "10"},
                             {"effectSlot5H", "10"}});
    migrateLegacyEffectSlots (*root);
    const std::map<juce::String, juce::String> expected = {{"effectSlot5Type", "2"},
                                                           {"effectSlot5Device", "3"},
                                                           {"effectSlot5A", "70"},
                                                           {"effectSlot5G", "50"},
                                                           {"effectSlot5H", "35"}};
    EXPECT_EQ (paramsOf (*root), expected);
}

TEST (LegacyEffectSlotMigration, CurrentLayoutsAndLaterTypesStayAsTheyWere)
{
    const std::map<juce::String, juce::String> cases[] = {
        {{"effectSlot3Type", "30"}, {"effectSlot3Device", "7"}, {"effectSlot3A", "3"}}, // Graphic EQ
        {{"effectSlot8Type", "2"}, {"effectSlot8Device", "2"}, {"effectSlot8G", "10"}}, // current Reverb
        {{"effectSlot1Type", "1"}, {"effectSlot1P", "100"}, {"effectSlot1G", "5"}},     // current Delay
    };
    for (const auto& params : cases)
    {
        auto root = presetWith (params);
        migrateLegacyEffectSlots (*root);
        EXPECT_EQ (paramsOf (*root), params) << params.begin ()->first;
    }
}

TEST (LegacyEffectSlotMigration, HostileValuesAreClampedAndNothingNonFiniteIsWritten)
{
    // Type 99 is read as the last type (46), which no normaliser touches; a
    // device of 1e9 as 10; a text without a number as 0 (so slot 4 is empty).
    auto root = presetWith ({{"effectSlot1Type", "99"},
                             {"effectSlot1Device", "1e9"},
                             {"effectSlot4Type", "abc"},
                             {"effectSlot4A", "nan"},
                             {"effectSlot6Type", "1"},
                             {"effectSlot6P", "nan"},
                             {"effectSlot6A", "1e30"}});
    migrateLegacyEffectSlots (*root);
    const auto params = paramsOf (*root);
    EXPECT_EQ (params.at ("effectSlot1Device"), "1e9");
    EXPECT_EQ (params.at ("effectSlot4A"), "nan");
    // The Delay's unreadable marker is replaced by its default (100, the current
    // layout), so the slot keeps its device and knobs; A is read as 100.
    EXPECT_EQ (params.at ("effectSlot6P"), "100");
    EXPECT_EQ (params.count ("effectSlot6G"), 0u);
    EXPECT_EQ (params.count ("effectSlot6Device"), 0u);
    for (const auto& [id, value] : params)
        if (id.startsWith ("effectSlot6"))
            EXPECT_TRUE (std::isfinite (value.getDoubleValue ()) && !value.containsIgnoreCase ("n")) << id << value;
}

TEST (LegacyEffectSlotMigration, SetPresetParamValueRewritesTheFirstOrAppends)
{
    auto root = presetWith ({{"a", "1"}});
    root->createNewChildElement ("PARAM")->setAttribute ("id", "a");
    setPresetParamValue (*root, "a", 2.5f);
    setPresetParamValue (*root, "b", 0.1f);
    ASSERT_EQ (root->getNumChildElements (), 3);
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("value"), "2.5");
    EXPECT_FALSE (root->getChildElement (1)->hasAttribute ("value"));
    EXPECT_EQ (root->getChildElement (2)->getStringAttribute ("id"), "b");
    EXPECT_FLOAT_EQ ((float)root->getChildElement (2)->getStringAttribute ("value").getDoubleValue (), 0.1f);
}

#include "processor/FMProcessor.h"

TEST (LegacyEffectSlotMigration, PresetApplyLoadsTheMigratedSlot)
{
    FMProcessor p;
    auto document = juce::parseXML ("<PARAMETERS><PARAM id=\"effectSlot1Type\" value=\"2\"/>"
                                    "<PARAM id=\"effectSlot1Device\" value=\"4\"/>"
                                    "<PARAM id=\"effectSlot1G\" value=\"10\"/>"
                                    "<PARAM id=\"effectSlot1H\" value=\"10\"/></PARAMETERS>");
    ASSERT_NE (document, nullptr);
    ASSERT_TRUE (p.applyPresetXml (*document));
    auto plain = [&p] (const char* id)
    {
        auto* param = p.getParameter (id);
        return param->convertFrom0to1 (param->getValue ());
    };
    EXPECT_EQ (plain ("effectSlot1Type"), 2.0f);
    EXPECT_EQ (plain ("effectSlot1Device"), 3.0f);
    EXPECT_EQ (plain ("effectSlot1G"), 50.0f);
    EXPECT_EQ (plain ("effectSlot1H"), 35.0f);
}
