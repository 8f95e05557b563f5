/*
 * Checks how migrateLegacyEffectSlots brings the effect slots of a preset's XML to the current
 * layout, and that it leaves alone what needs no change. Most tests build a document from a map
 * with presetWith, migrate it in place and turn it back into a map with paramsOf, so that the
 * whole set of parameters is compared and a stray write shows up as well. Knobs that the file
 * leaves out are expected at the effect type's defaults, which withTypeDefaults fills in. The last
 * tests go through FMProcessor instead, to see that loading a preset applies the migration and
 * that a saved state survives being loaded again.
 */
#include <gtest/gtest.h>

#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "presets/PresetNumber.h"
#include "processor/LegacyEffectSlotMigration.h"
#include "effects/catalogue/InstrumentEffectType.h"

#include <cmath>
#include <map>

using namespace kelvo;

namespace
{
// The map sorts the children by ID and cannot hold an ID twice; a test that needs a duplicate adds
// the child itself. The presetName attribute is there so that a change to the root's other
// attributes would be noticed.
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

// The order of the children is lost here, and of two children with one ID the later wins. Tests
// that care about either look at the XML itself.
std::map<juce::String, juce::String> paramsOf (const juce::XmlElement& root)
{
    std::map<juce::String, juce::String> params;
    for (auto* child : root.getChildWithTagNameIterator ("PARAM"))
        params[child->getStringAttribute ("id")] = child->getStringAttribute ("value");
    return params;
}

// The expected knobs plus, for every knob of the slot that the file leaves
// out, the effect type's own default.
std::map<juce::String, juce::String> withTypeDefaults (std::map<juce::String, juce::String> expected,
                                                       const std::map<juce::String, juce::String>& given,
                                                       int slot, int type)
{
    const auto defaults = defaultEffectMacroValues (type);
    for (int k = 0; k < 16; ++k)
    {
        // The sixteen knobs are lettered A to P: k = 6 gives G and k = 15 gives P.
        const auto id = "effectSlot" + juce::String (slot) + juce::String::charToString ((juce::juce_wchar) ('A' + k));
        // A knob that was given but is absent from the expected map is not filled in, so the
        // comparison fails until the test says what becomes of it.
        if (given.count (id) == 0 && expected.count (id) == 0)
            expected[id] = formatPresetValue (defaults[(size_t)k]);
    }
    return expected;
}

// Works on a copy, so the migrated document can still be examined afterwards.
juce::String withoutRevision (const juce::XmlElement& root)
{
    juce::XmlElement copy (root);
    copy.removeAttribute ("effectRevision");
    return copy.toString ();
}
} // namespace

// Slot 1 has a stored knob but type 0, so it counts as empty and gets no defaults. Comparing the
// text of the document also covers the order of the children and the spelling of the values.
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
    const std::map<juce::String, juce::String> given = {{"effectSlot2Type", "1"},
                                                        {"effectSlot2Device", "3"},
                                                        {"effectSlot2G", "20"},
                                                        {"effectSlot2H", "30"},
                                                        {"effectSlot2I", "40"}};
    auto root = presetWith (given);
    migrateLegacyEffectSlots (*root);
    const std::map<juce::String, juce::String> expected = {
        {"effectSlot2Type", "1"}, {"effectSlot2Device", "0"}, {"effectSlot2G", "50"}, {"effectSlot2H", "0"},
        {"effectSlot2I", "0"},    {"effectSlot2J", "100"},    {"effectSlot2K", "20"}, {"effectSlot2L", "30"},
        {"effectSlot2M", "40"},   {"effectSlot2P", "100"}};
    EXPECT_EQ (paramsOf (*root), withTypeDefaults (expected, given, 2, 1));
}

TEST (LegacyEffectSlotMigration, ReverbDeviceIsRemappedAndChangedOrMissingKnobsWritten)
{
    const std::map<juce::String, juce::String> given = {{"effectSlot5Type", "2"},
                                                        {"effectSlot5Device", "4"},
                                                        {"effectSlot5A", "70"},
                                                        {"effectSlot5G", "10"},
                                                        {"effectSlot5H", "10"}};
    auto root = presetWith (given);
    migrateLegacyEffectSlots (*root);
    // Device 4 becomes 3, and G and H go from 10 to 50 and 35. A already has a fitting value and
    // keeps its 70.
    const std::map<juce::String, juce::String> expected = {{"effectSlot5Type", "2"},
                                                           {"effectSlot5Device", "3"},
                                                           {"effectSlot5A", "70"},
                                                           {"effectSlot5G", "50"},
                                                           {"effectSlot5H", "35"}};
    EXPECT_EQ (paramsOf (*root), withTypeDefaults (expected, given, 5, 2));
}

// The given parameters serve as the expected ones too, so each must come through unchanged and
// only missing knobs may be added. The Delay has no Device entry, and since withTypeDefaults adds
// knobs alone, the migration must not add one either.
TEST (LegacyEffectSlotMigration, CurrentLayoutsKeepTheirKnobsAndGainTheMissingOnes)
{
    struct Case
    {
        int slot, type;
        std::map<juce::String, juce::String> params;
    };
    const Case cases[] = {
        {3, 30, {{"effectSlot3Type", "30"}, {"effectSlot3Device", "7"}, {"effectSlot3A", "3"}}}, // Graphic EQ
        {8, 2, {{"effectSlot8Type", "2"}, {"effectSlot8Device", "2"}, {"effectSlot8G", "10"}}},  // current Reverb
        {1, 1, {{"effectSlot1Type", "1"}, {"effectSlot1P", "100"}, {"effectSlot1G", "5"}}},      // current Delay
    };
    for (const auto& c : cases)
    {
        auto root = presetWith (c.params);
        migrateLegacyEffectSlots (*root);
        EXPECT_EQ (paramsOf (*root), withTypeDefaults (c.params, c.params, c.slot, c.type)) << c.slot;
    }
}

TEST (LegacyEffectSlotMigration, SlotWithEveryKnobIsLeftAsItWas)
{
    std::map<juce::String, juce::String> params = {{"effectSlot4Type", "2"}, {"effectSlot4Device", "2"}};
    // The knobs get 3 to 18, all different, so two knobs changing places would be noticed.
    for (int k = 0; k < 16; ++k)
        params["effectSlot4" + juce::String::charToString ((juce::juce_wchar) ('A' + k))] = juce::String (3 + k);
    auto root = presetWith (params);
    migrateLegacyEffectSlots (*root);
    EXPECT_EQ (paramsOf (*root), params);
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
    // The limits apply to the number as it is read. Where the migration has nothing to change, the
    // stored text stays as it was, even one like this.
    EXPECT_EQ (params.at ("effectSlot1Device"), "1e9");
    EXPECT_EQ (params.at ("effectSlot4A"), "nan");
    // The Delay's unreadable marker is replaced by its default (100, the current
    // layout), so the slot keeps its device and knobs; A is read as 100.
    EXPECT_EQ (params.at ("effectSlot6P"), "100");
    // Index 6 is knob G, counting from A at 0.
    EXPECT_EQ (params.at ("effectSlot6G"), formatPresetValue (defaultEffectMacroValues (1)[6])) << "missing: the default";
    EXPECT_EQ (params.count ("effectSlot6Device"), 0u);
    // The search for the letter n catches both "nan" and "inf" in the text itself, whatever number
    // the string parser makes of them.
    for (const auto& [id, value] : params)
        if (id.startsWith ("effectSlot6"))
            EXPECT_TRUE (std::isfinite (value.getDoubleValue ()) && !value.containsIgnoreCase ("n")) << id << value;
}

TEST (LegacyEffectSlotMigration, SetPresetParamValueRewritesTheFirstOrAppends)
{
    auto root = presetWith ({{"a", "1"}});
    // A second child with the same ID and no value: a write that reached it would give it one.
    root->createNewChildElement ("PARAM")->setAttribute ("id", "a");
    setPresetParamValue (*root, "a", 2.5f);
    setPresetParamValue (*root, "b", 0.1f);
    ASSERT_EQ (root->getNumChildElements (), 3);
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("value"), "2.5");
    EXPECT_FALSE (root->getChildElement (1)->hasAttribute ("value"));
    EXPECT_EQ (root->getChildElement (2)->getStringAttribute ("id"), "b");
    // Compared as floats, because the test does not fix how many digits 0.1f is written with.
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
    // A parameter's own value is normalised to 0..1; this converts it to the units that the preset
    // file uses.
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

// H is missing from the file, so the 35 can only come from a default. The small tolerance allows
// for the trip through the normalised value.
TEST (LegacyEffectSlotMigration, AReverbWithoutHLoadsTheReverbsOwnDefault)
{
    FMProcessor p;
    auto document = juce::parseXML ("<PARAMETERS><PARAM id=\"effectSlot1Type\" value=\"2\"/>"
                                    "<PARAM id=\"effectSlot1Device\" value=\"2\"/></PARAMETERS>");
    ASSERT_NE (document, nullptr);
    ASSERT_TRUE (p.applyPresetXml (*document));
    auto* h = p.getParameter ("effectSlot1H");
    ASSERT_NE (h, nullptr);
    EXPECT_NEAR (h->convertFrom0to1 (h->getValue ()), 35.0f, 1.0e-3f) << "the Reverb's H, not the layout's";
}

TEST (LegacyEffectSlotMigration, APresetSavedByTheInstrumentLoadsToTheSameDump)
{
    FMProcessor p;
    // A Reverb and a Delay inserted as the effect page does, one knob turned each.
    ASSERT_TRUE (p.insertEffect (-1, InstrumentEffectType::Reverb));
    // The knob IDs below count on the Reverb being in slot 1 and the Delay in slot 2.
    ASSERT_TRUE (p.insertEffect (0, InstrumentEffectType::Delay));
    for (const auto& [id, value] : std::map<juce::String, float>{{"effectSlot1H", 61.0f}, {"effectSlot2G", 12.0f}})
    {
        auto* param = p.getParameter (id);
        ASSERT_NE (param, nullptr) << id;
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }
    const auto saved = p.copyCombinedState ().createXml ();
    ASSERT_NE (saved, nullptr);
    // Reads the processor's state at the moment of the call, keyed by ID, so the same lambda
    // serves before and after loading.
    const auto dump = [&p]
    {
        std::map<juce::String, juce::String> values;
        for (const auto& child : p.copyCombinedState ())
            values[child.getProperty ("id").toString ()] = child.getProperty ("value").toString ();
        return values;
    };
    const auto before = dump ();
    ASSERT_TRUE (p.applyPresetXml (*saved));
    const auto after = dump ();
    // With equal sizes and every earlier ID found again, the load can neither have dropped nor
    // added a parameter.
    ASSERT_EQ (after.size (), before.size ());
    for (const auto& [id, value] : before)
        EXPECT_EQ (after.at (id), value) << id;
}
