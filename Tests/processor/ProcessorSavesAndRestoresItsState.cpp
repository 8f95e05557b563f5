/*
 * Checks that a processor's saved state can be written, read back and rejected when damaged. The
 * tests compare two views of a processor: a map from parameter ID to plain value, and the whole
 * blob byte for byte, which also covers the preset identity stored beside the parameters. Blobs
 * come either from a live processor or from XML text wrapped in JUCE's binary form. Expected
 * values come from fresh instances, so the fixture clears the per-user settings before each test,
 * or the defaults could differ between machines.
 */
#include <gtest/gtest.h>

#include "processor/FMProcessor.h"
#include "processor/PluginState.h"

#include <cstring>
#include <set>

using namespace kelvo;

namespace
{
// Every parameter of both trees, in tree order.
std::vector<juce::RangedAudioParameter*> allParameters (FMProcessor& p)
{
    // The main tree comes first because the blob test relies on that order when it splits the
    // saved elements by index. Parameters that are not ranged are skipped.
    std::vector<juce::RangedAudioParameter*> list;
    for (auto* tree : {&p.mainTree, &p.internalTree})
        for (auto* param : tree->processor.getParameters ())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                list.push_back (ranged);
    return list;
}

// Keyed by ID, so two processors compare equal whatever order their parameters are visited in.
// Values are converted out of the 0 to 1 range, and map equality compares the floats exactly,
// without tolerance.
std::map<juce::String, float> plainValues (FMProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* param : allParameters (p))
        values[param->getParameterID ()] = param->convertFrom0to1 (param->getValue ());
    return values;
}

juce::MemoryBlock stateOf (FMProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

void setPlain (FMProcessor& p, const juce::String& id, float value)
{
    auto* param = p.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// The text must be well-formed: the parse result is dereferenced without a check, and parseXML
// returns null on an error.
juce::MemoryBlock blobFromXml (const juce::String& text)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), blob);
    return blob;
}

class ProcessorState : public ::testing::Test
{
protected:
    // No per-user settings: every instance starts from the layout defaults.
    void SetUp () override { juce::File ("~/.config/Kelvo Audio/Settings").deleteRecursively (); }
};
} // namespace

TEST_F (ProcessorState, BlobStartsWithTheMagicAndCarriesThePresetIdentity)
{
    FMProcessor p;
    p.currentPreset.name = "Warm Pad";
    p.currentPreset.category = "Pads";
    p.currentPreset.author = "K";
    p.currentPreset.isFactory = true;
    p.currentPreset.presetId = "11111111-2222-4333-8444-555555555555";
    p.currentPreset.bankId = "c8951212-1b45-4bf3-a808-fc275637b06a";

    const auto blob = stateOf (p);
    // JUCE puts an 8-byte header, the magic and a length, before the XML text, so a blob of 8
    // bytes or fewer would hold no state.
    ASSERT_GT (blob.getSize (), 8u);
    EXPECT_EQ (std::memcmp (blob.getData (), "VC2!", 4), 0);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData (), (int)blob.getSize ());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName (), "PARAMETERS");
    EXPECT_EQ (xml->getStringAttribute ("kelvovorrelPresetName"), "Warm Pad");
    EXPECT_EQ (xml->getStringAttribute ("kelvovorrelPresetNameCategory"), "Pads");
    EXPECT_EQ (xml->getStringAttribute ("kelvovorrelPresetNameIsFactory"), "1");
    EXPECT_EQ (xml->getStringAttribute ("kelvovorrelPresetNameAuthor"), "K");
    EXPECT_EQ (xml->getStringAttribute ("currentPresetId"), "11111111-2222-4333-8444-555555555555");
    EXPECT_EQ (xml->getStringAttribute ("currentBankId"), "c8951212-1b45-4bf3-a808-fc275637b06a");

    // One PARAM per parameter of both trees: the host-visible ones first, each
    // part in the order its tree keeps.
    const auto mainCount = (int)p.getParameters ().size ();
    ASSERT_EQ (xml->getNumChildElements (), (int)allParameters (p).size ());
    std::set<juce::String> ids;
    int i = 0;
    for (auto* child : xml->getChildIterator ())
    {
        const auto id = child->getStringAttribute ("id");
        ids.insert (id);
        EXPECT_EQ (child->getTagName (), "PARAM");
        EXPECT_TRUE (child->hasAttribute ("value")) << id;
        // The index advances once per child: with mainCount children for the host-visible part,
        // child mainCount is the first one looked up in the internal tree.
        auto& tree = i++ < mainCount ? p.mainTree : p.internalTree;
        EXPECT_NE (tree.getParameter (id), nullptr) << id;
    }
    // The set drops duplicates, so an equal size proves that no ID was written twice. With the
    // matching child count, no parameter is left out either.
    EXPECT_EQ (ids.size (), allParameters (p).size ());
}

TEST_F (ProcessorState, RoundTripAfterFiftyRandomChangesReproducesEveryValue)
{
    FMProcessor source;
    auto params = allParameters (source);
    // A fixed seed makes the same changes on each run, so a failure can be repeated. One parameter
    // may be drawn more than once; its last value counts.
    juce::Random random (20261221);
    for (int n = 0; n < 50; ++n)
    {
        auto* param = params[(size_t)random.nextInt ((int)params.size ())];
        param->setValueNotifyingHost (random.nextFloat ());
    }
    source.currentPreset.name = "Random";
    source.currentPreset.presetId = "abc";
    const auto expected = plainValues (source);
    // Guards the test itself: if the random changes had left everything at the defaults, a load
    // that did nothing would pass.
    ASSERT_NE (expected, plainValues (*std::make_unique<FMProcessor> ()));

    const auto blob = stateOf (source);
    FMProcessor fresh;
    fresh.setStateInformation (blob.getData (), (int)blob.getSize ());
    EXPECT_EQ (plainValues (fresh), expected);
    EXPECT_EQ (fresh.currentPreset.name, "Random");
    EXPECT_EQ (fresh.currentPreset.presetId, "abc");
    // Loading must raise this flag besides setting the values.
    EXPECT_TRUE (fresh.smoothersNeedReset.load ());
    // Saving again must give identical bytes, which also catches differences the value map can't
    // show, such as preset fields.
    EXPECT_EQ (stateOf (fresh), blob);
}

TEST_F (ProcessorState, OneParameterBlobSetsItAndReturnsTheRestToDefaults)
{
    // Three parameters the blob doesn't mention are moved first, so a load that merely applied the
    // listed ones would leave them changed and fail.
    FMProcessor p;
    setPlain (p, "op1Ratio", 3.0f);
    setPlain (p, "effectSlot3Device", 4.0f);
    setPlain (p, "filterCutoffModeOn", 1.0f);

    const auto blob = blobFromXml ("<PARAMETERS><PARAM id=\"volumeDb\" value=\"-9\"/></PARAMETERS>");
    p.setStateInformation (blob.getData (), (int)blob.getSize ());

    FMProcessor reference;
    auto expected = plainValues (reference);
    expected["volumeDb"] = -9.0f;
    EXPECT_EQ (plainValues (p), expected);
}

TEST_F (ProcessorState, BadBlobsChangeNothing)
{
    // Values and preset identity are moved off their defaults, so a rejected blob that reset
    // anything would show up just like one that was partly applied.
    FMProcessor p;
    setPlain (p, "volumeDb", -20.0f);
    setPlain (p, "effectSlot2Device", 3.0f);
    p.currentPreset.name = "Kept";
    p.currentPreset.presetId = "id";
    const auto before = plainValues (p);
    const auto blobBefore = stateOf (p);

    FMProcessor other; // a valid blob of a different state to damage
    const auto good = stateOf (other);
    const auto* bytes = static_cast<const char*> (good.getData ());

    std::vector<std::pair<std::string, juce::MemoryBlock>> cases;
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData ())[0] = 'X';
    cases.push_back ({"wrong magic", wrongMagic});
    // 7 bytes is shorter than the 8-byte header, while the other cuts keep the header but end
    // inside or just before the end of the XML, so it no longer parses in full.
    for (auto cut : {(size_t)7, (size_t)100, good.getSize () / 2, good.getSize () - 4})
        cases.push_back ({"truncated at " + std::to_string (cut), juce::MemoryBlock (bytes, cut)});
    // These two are well-formed and name a real parameter; the root tag alone must make the load
    // refuse them.
    cases.push_back ({"other root", blobFromXml ("<STATE><PARAM id=\"volumeDb\" value=\"-3\"/></STATE>")});
    cases.push_back (
        {"internal root",
         blobFromXml ("<INTERNAL_PARAMETERS><PARAM id=\"volumeDb\" value=\"-3\"/></INTERNAL_PARAMETERS>")});

    // The same processor takes every case in turn, which works because each one must leave it as
    // it was.
    for (const auto& [name, blob] : cases)
    {
        p.setStateInformation (blob.getData (), (int)blob.getSize ());
        EXPECT_EQ (plainValues (p), before) << name;
        EXPECT_EQ (stateOf (p), blobBefore) << name;
    }
    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (stateOf (p), blobBefore);
}

TEST_F (ProcessorState, NonFiniteValuesKeepTheCurrentValue)
{
    FMProcessor p;
    // Taken before the three changes below, so the blob holds defaults for them. Falling back to
    // the default instead of keeping the current value would therefore fail.
    const auto blob = stateOf (p);
    setPlain (p, "volumeDb", -20.0f);
    setPlain (p, "effectSlot2A", 12.0f);
    setPlain (p, "lfoRatePercent", 37.0f);
    const auto before = plainValues (p);

    // The full state of a fresh instance, with these three values damaged.
    for (auto bad : {"nan", "inf", "-inf", "1e2147483648", "1e4294967296"})
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData (), (int)blob.getSize ());
        for (auto* child : xml->getChildIterator ())
        {
            const auto id = child->getStringAttribute ("id");
            // The other parameters keep their valid saved values, which equal the current ones, so
            // the whole map must stay the same.
            if (id == "volumeDb" || id == "effectSlot2A" || id == "lfoRatePercent")
                child->setAttribute ("value", bad);
        }
        juce::MemoryBlock damaged;
        juce::AudioProcessor::copyXmlToBinary (*xml, damaged);
        p.setStateInformation (damaged.getData (), (int)damaged.getSize ());
        EXPECT_EQ (plainValues (p), before) << bad;
    }
}
