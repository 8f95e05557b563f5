/*
 * Checks that the state of a small two-tree instrument survives being written to a binary blob and
 * read back, and that refused blobs leave parameters and preset identity alone. Instrument joins a
 * main tree, an internal tree and a preset record. Its save combines both trees and writes them
 * with the record; its load reads the blob first and restores the trees after a successful read.
 * Tests either round-trip a saved blob or wrap hand-written XML with blobFromXml, which controls
 * exactly which parameters and attributes are present. Values are compared in plain units, not
 * normalised ones.
 */
#include <gtest/gtest.h>

#include "processor/ParameterTestProcessor.h"
#include "processor/PluginState.h"

#include <cstring>

using namespace kelvo;

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// One parameter of each kind: linear float, skewed float, choice and bool. The combined-state test
// counts on four entries here, and changeEverything relies on these defaults differing from the
// values it sets.
Layout mainLayout ()
{
    Layout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"volumeDb", 1}, "Volume",
                                                             juce::NormalisableRange<float> (-60.0f, 6.0f), -6.0f));
    // The interval of 0 leaves the range continuous. The skew of 0.3 makes normalising a power
    // function, so this value also exercises rounding between plain and normalised form.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{"filterCutoff", 1}, "Cutoff", juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.3f),
        1000.0f));
    // A choice parameter's plain value is its index, not its text: the default 1 means "4", and
    // setting 2 selects "6".
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{"operatorCount", 1}, "Operators",
                                                              juce::StringArray{"2", "4", "6"}, 1));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{"arpOn", 1}, "Arp", false));
    return layout;
}

// Three more parameters, which bring the combined state to seven. None of the IDs occurs in
// mainLayout, so an ID alone tells which tree owns it.
Layout internalLayout ()
{
    Layout layout;
    layout.add (
        std::make_unique<juce::AudioParameterInt> (juce::ParameterID{"effectSlot1Device", 1}, "Device", 0, 10, 0));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"effectSlot1A", 1}, "A",
                                                             juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID{"seqLane1", 1}, "Lane", 0, 16, 0));
    return layout;
}

// Must name the parameters of both layouts, because values() walks this list and one left out
// would go unchecked.
const char* const allIds[] = {"volumeDb",          "filterCutoff", "operatorCount", "arpOn",
                              "effectSlot1Device", "effectSlot1A", "seqLane1"};

// The two trees of the instrument in small: "PARAMETERS" and "INTERNAL_PARAMETERS".
struct Instrument
{
    test::ParameterTestProcessor main{mainLayout (), "PARAMETERS"};
    test::ParameterTestProcessor internal{internalLayout (), "INTERNAL_PARAMETERS"};
    CurrentPresetRecord preset;

    // Tries the main tree first and falls back to the internal one; the result is null when
    // neither knows the ID.
    juce::RangedAudioParameter* parameter (const juce::String& id)
    {
        if (auto* p = main.tree.getParameter (id))
            return p;
        return internal.tree.getParameter (id);
    }

    // The ID must belong to one of the two trees, as the second lookup is dereferenced directly.
    float plain (const juce::String& id)
    {
        if (auto* v = main.tree.getRawParameterValue (id))
            return v->load ();
        return internal.tree.getRawParameterValue (id)->load ();
    }

    // Hosts are notified in the range 0 to 1, so the plain value is converted first. For volumeDb,
    // -12.5 becomes (-12.5 + 60) / 66, about 0.72.
    void set (const juce::String& id, float plainValue)
    {
        auto* p = parameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    juce::MemoryBlock save ()
    {
        juce::MemoryBlock blob;
        writeStateBlob (copyCombinedState (main.tree, internal.tree), preset, blob);
        return blob;
    }

    // The live preset record is handed straight to the reader, so a test can see whether a failed
    // read has touched it. The trees are reached only after the read succeeded.
    bool load (const void* data, int size)
    {
        juce::ValueTree state;
        if (!readStateBlob (data, size, "PARAMETERS", preset, state))
            return false;
        restoreCombinedState (state, main.tree, internal.tree);
        return true;
    }

    bool load (const juce::MemoryBlock& blob) { return load (blob.getData (), (int)blob.getSize ()); }

    std::vector<float> values ()
    {
        std::vector<float> v;
        for (auto id : allIds)
            v.push_back (plain (id));
        return v;
    }

    // Moves all seven parameters off their defaults and fills the whole identity. A value that a
    // load resets, or fails to bring back, therefore differs visibly from the one set here.
    void changeEverything ()
    {
        set ("volumeDb", -12.5f);
        set ("filterCutoff", 440.0f);
        set ("operatorCount", 2.0f);
        set ("arpOn", 1.0f);
        set ("effectSlot1Device", 7.0f);
        set ("effectSlot1A", 12.25f);
        set ("seqLane1", 9.0f);
        preset.name = "Glass Bells";
        preset.presetId = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";
        preset.bankId = "5a5c631b-7d96-4d84-945c-99db5f7b7860";
        preset.category = "Keys";
        preset.author = "Someone";
        preset.isFactory = true;
    }
};

// The text must be well-formed, since the parsed result is used without a check. The framework
// adds the header, so a refusal of such a blob comes from its content.
juce::MemoryBlock blobFromXml (const juce::String& xmlText)
{
    auto xml = juce::parseXML (xmlText);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}

void expectSameIdentity (const CurrentPresetRecord& a, const CurrentPresetRecord& b)
{
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.presetId, b.presetId);
    EXPECT_EQ (a.bankId, b.bankId);
    EXPECT_EQ (a.category, b.category);
    EXPECT_EQ (a.author, b.author);
    EXPECT_EQ (a.isFactory, b.isFactory);
}
} // namespace

// Four of the six root attributes start with this key; the two ID attributes have names of their
// own.
TEST (PluginState, PresetAttributeKeyIsTheLowerCasedProductIdentifier)
{
    EXPECT_EQ (presetAttributeKey (), "kelvovorrelPresetName");
}

// A parameter is changed just before the copy, so the combined state has to hold the live value
// and not the one from construction.
TEST (PluginState, CombinedStateHoldsTheMainThenTheInternalParameters)
{
    Instrument instrument;
    instrument.set ("effectSlot1A", 80.0f);
    const auto state = copyCombinedState (instrument.main.tree, instrument.internal.tree);
    EXPECT_EQ (state.getType ().toString (), "PARAMETERS");
    // Four main and three internal parameters. The loops below index the ID list up to 6, so a
    // wrong count must stop the test here.
    ASSERT_EQ (state.getNumChildren (), 7);
    juce::StringArray ids;
    for (const auto& child : state)
    {
        EXPECT_EQ (child.getType ().toString (), "PARAM");
        ids.add (child["id"].toString ());
    }
    // Main tree first, internal tree after it; within each the APVTS keeps its own order.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE (instrument.main.tree.getParameter (ids[i]), nullptr) << ids[i];
    for (int i = 4; i < 7; ++i)
        EXPECT_NE (instrument.internal.tree.getParameter (ids[i]), nullptr) << ids[i];
    // The tree stores plain values: 80, where the normalised value would be 0.8.
    EXPECT_FLOAT_EQ ((float)state.getChildWithProperty ("id", "effectSlot1A")["value"], 80.0f);
}

// Checks the blob byte by byte: four bytes of magic, a four-byte little-endian length, the UTF-8
// text and a closing zero.
TEST (PluginState, BlobIsBinaryXmlWithTheSixIdentityAttributes)
{
    Instrument instrument;
    instrument.changeEverything ();
    const auto blob = instrument.save ();
    // Eight header bytes and the closing zero make 9, so a larger blob has some text. The reads
    // below depend on this.
    ASSERT_GT (blob.getSize (), 9u);
    const auto* bytes = static_cast<const char*> (blob.getData ());
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The stored length counts the text alone, without the 8 header bytes and the final zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (blob.getSize () - 9));
    EXPECT_EQ (bytes[blob.getSize () - 1], 0);

    // Reading from offset 8 without a length works because the last byte was just seen to be zero.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName (), "PARAMETERS");
    const char* const names[] = {"kelvovorrelPresetName",
                                 "kelvovorrelPresetNameCategory",
                                 "kelvovorrelPresetNameIsFactory",
                                 "kelvovorrelPresetNameAuthor",
                                 "currentPresetId",
                                 "currentBankId"};
    // Runs parallel to names, index by index, so the order of the attributes is checked too. The
    // factory flag is written as "1", not "true".
    const char* const values[] = {"Glass Bells",
                                  "Keys",
                                  "1",
                                  "Someone",
                                  "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9",
                                  "5a5c631b-7d96-4d84-945c-99db5f7b7860"};
    ASSERT_EQ (xml->getNumAttributes (), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (xml->getAttributeName (i), names[i]);
        EXPECT_EQ (xml->getAttributeValue (i), values[i]);
    }
    EXPECT_EQ (xml->getNumChildElements (), 7);

    // The flag has to be written when false as well. Both temporary blobs live until the end of
    // the statement, so the data pointer of the first stays valid, and the size of the second fits
    // because nothing changes between the two saves.
    instrument.preset.isFactory = false;
    const auto again =
        juce::AudioProcessor::getXmlFromBinary (instrument.save ().getData (), (int)instrument.save ().getSize ());
    EXPECT_EQ (again->getStringAttribute ("kelvovorrelPresetNameIsFactory"), "0");
}

// The fresh instance starts at the defaults, all different from the source's values, so equality
// can only come from the blob.
TEST (PluginState, RoundTripReproducesEveryValueAndTheIdentityInAFreshInstance)
{
    Instrument source;
    source.changeEverything ();
    const auto blob = source.save ();

    Instrument fresh;
    ASSERT_TRUE (fresh.load (blob));
    // Vector comparison is exact, so even a rounding difference in the last bit would fail.
    EXPECT_EQ (fresh.values (), source.values ());
    expectSameIdentity (fresh.preset, source.preset);
    // Saving again must give the same bytes, which also fixes the order of parameters and
    // attributes.
    EXPECT_EQ (fresh.save (), blob);
}

// Starts from changed values to tell "reset" from "kept": a filterCutoff that was merely left
// alone would read 440, not 1000.
TEST (PluginState, OneParameterBlobSetsItAndReturnsTheRestToDefaultsExceptSequencerLanes)
{
    Instrument instrument;
    instrument.changeEverything ();
    ASSERT_TRUE (instrument.load (blobFromXml ("<PARAMETERS><PARAM id=\"volumeDb\" value=\"-3\"/></PARAMETERS>")));

    EXPECT_FLOAT_EQ (instrument.plain ("volumeDb"), -3.0f);
    EXPECT_FLOAT_EQ (instrument.plain ("filterCutoff"), 1000.0f);
    EXPECT_FLOAT_EQ (instrument.plain ("operatorCount"), 1.0f);
    EXPECT_FLOAT_EQ (instrument.plain ("arpOn"), 0.0f);
    EXPECT_FLOAT_EQ (instrument.plain ("effectSlot1Device"), 0.0f);
    EXPECT_FLOAT_EQ (instrument.plain ("effectSlot1A"), 50.0f);
    EXPECT_FLOAT_EQ (instrument.plain ("seqLane1"), 9.0f); // a lane keeps its value

    // The root carried no identity: the name and its companions stay, the IDs empty.
    EXPECT_EQ (instrument.preset.name, "Glass Bells");
    EXPECT_EQ (instrument.preset.category, "Keys");
    EXPECT_EQ (instrument.preset.author, "Someone");
    EXPECT_TRUE (instrument.preset.isFactory);
    EXPECT_EQ (instrument.preset.presetId, "");
    EXPECT_EQ (instrument.preset.bankId, "");
}

TEST (PluginState, OutOfRangeValuesAreLimitedAndUnknownIdsIgnored)
{
    Instrument instrument;
    // The last entry has an ID but no value attribute; such an entry must not make the load fail.
    ASSERT_TRUE (instrument.load (blobFromXml ("<PARAMETERS><PARAM id=\"volumeDb\" value=\"50\"/>"
                                               "<PARAM id=\"effectSlot1A\" value=\"-20\"/>"
                                               "<PARAM id=\"effectSlot1Device\" value=\"6.6\"/>"
                                               "<PARAM id=\"noSuchParameter\" value=\"1\"/>"
                                               "<PARAM id=\"seqLane1\"/></PARAMETERS>")));
    EXPECT_FLOAT_EQ (instrument.plain ("volumeDb"), 6.0f);
    EXPECT_FLOAT_EQ (instrument.plain ("effectSlot1A"), 0.0f);
    // An integer parameter rounds to the nearest step, so 6.6 gives 7, where cutting off the
    // fraction would give 6.
    EXPECT_FLOAT_EQ (instrument.plain ("effectSlot1Device"), 7.0f);
    // An unknown ID must not be added to the live tree either.
    EXPECT_EQ (instrument.main.tree.state.getChildWithProperty ("id", "noSuchParameter").isValid (), false);
}

// Collects damaged blobs first, then feeds them all to one instrument, comparing values and
// identity after each attempt.
TEST (PluginState, BadBlobsChangeNothing)
{
    Instrument instrument;
    instrument.changeEverything ();
    const auto before = instrument.values ();
    const auto identity = instrument.preset;

    // Kept for the byte comparison at the end, which covers anything the values and the identity
    // do not show.
    auto good = instrument.save ();
    // Something different to restore, so that a wrongly accepted blob shows.
    Instrument other;
    auto otherBlob = other.save ();
    const auto* otherBytes = static_cast<const char*> (otherBlob.getData ());
    const int otherSize = (int)otherBlob.getSize ();

    std::vector<std::pair<std::string, juce::MemoryBlock>> cases;

    auto wrongMagic = otherBlob;
    // Turns "VC2!" into "VC2?" in a copy; the length and the text stay correct.
    static_cast<char*> (wrongMagic.getData ())[3] = '?';
    cases.push_back ({"wrong magic", wrongMagic});

    // otherSize - 3 cuts inside the root's end tag ("</PARAMETER"), which the
    // framework's parser alone would accept.
    for (int cut : {4, 8, 9, 40, otherSize / 2, otherSize - 3})
        cases.push_back ({"truncated at " + std::to_string (cut), juce::MemoryBlock (otherBytes, (size_t)cut)});

    auto zeroLength = otherBlob;
    // Bytes 4 to 7 hold the length. It now claims no text although the text still follows.
    std::memset (static_cast<char*> (zeroLength.getData ()) + 4, 0, 4);
    cases.push_back ({"zero length", zeroLength});

    // Header and XML are in order and only the root's name differs. The root carries identity
    // attributes, so a reader that took them over before checking the name would be noticed.
    cases.push_back (
        {"other root", blobFromXml ("<INTERNAL_PARAMETERS kelvovorrelPresetName=\"X\" currentPresetId=\"y\">"
                                    "<PARAM id=\"volumeDb\" value=\"-3\"/></INTERNAL_PARAMETERS>")});
    // The root's name is compared with its case here, whereas applyPresetXml accepts a lower-case
    // root.
    cases.push_back (
        {"root in other case", blobFromXml ("<parameters><PARAM id=\"volumeDb\" value=\"-3\"/></parameters>")});

    // Built by hand with correct magic, length and closing zero, so that the text itself is the
    // reason for refusal.
    juce::MemoryBlock notXml;
    notXml.append ("VC2!", 4);
    const juce::String junk ("this is not xml at all");
    const auto junkLength = juce::ByteOrder::swapIfBigEndian ((juce::uint32)junk.length ());
    notXml.append (&junkLength, 4);
    notXml.append (junk.toRawUTF8 (), (size_t)junk.length () + 1);
    cases.push_back ({"not xml", notXml});

    for (const auto& [name, blob] : cases)
    {
        EXPECT_FALSE (instrument.load (blob)) << name;
        EXPECT_EQ (instrument.values (), before) << name;
        expectSameIdentity (instrument.preset, identity);
    }
    EXPECT_FALSE (instrument.load (nullptr, 0));
    EXPECT_EQ (instrument.save (), good);
}

// The length field covers the text without the zero, so with the last byte gone 8 + length still
// equals the size and no text is lost.
TEST (PluginState, ABlobMissingOnlyItsClosingZeroStillLoads)
{
    Instrument source;
    source.changeEverything ();
    const auto blob = source.save ();
    Instrument fresh;
    ASSERT_TRUE (fresh.load (blob.getData (), (int)blob.getSize () - 1));
    EXPECT_EQ (fresh.values (), source.values ());
}

// An entry with an unusable number differs from a missing entry: a missing volumeDb goes back to
// its default of -6, while here it stays at -12.5.
TEST (PluginState, NonFiniteValuesCountAsAbsentAndKeepTheCurrentValue)
{
    Instrument instrument;
    instrument.changeEverything ();

    // Exponents beyond the double range (and beyond a 32-bit integer, where
    // a reader that wraps them round would make an ordinary number).
    for (auto bad : {"nan", "NaN", "inf", "-inf", "Infinity", "1e999", "-1e300", "abc", "", "1.5.2", "0x10",
                     "1e2147483648", "1e4294967296", "5e-2147483649", "-1e9223372036854775808"})
    {
        // Set again in each pass so that one failing text cannot spoil the check of the next.
        instrument.set ("volumeDb", -12.5f);
        instrument.set ("effectSlot1A", 12.25f);
        // The valid filterCutoff beside the two bad values shows that a bad entry is skipped
        // without giving up the rest of the load.
        const auto xml = juce::String ("<PARAMETERS><PARAM id=\"volumeDb\" value=\"") + bad +
                         "\"/><PARAM id=\"effectSlot1A\" value=\"" + bad +
                         "\"/><PARAM id=\"filterCutoff\" value=\"440\"/></PARAMETERS>";
        ASSERT_TRUE (instrument.load (blobFromXml (xml))) << bad;
        EXPECT_FLOAT_EQ (instrument.plain ("volumeDb"), -12.5f) << bad;
        EXPECT_FLOAT_EQ (instrument.plain ("effectSlot1A"), 12.25f) << bad;
        EXPECT_FLOAT_EQ (instrument.plain ("filterCutoff"), 440.0f) << bad;
        for (auto id : allIds)
            EXPECT_TRUE (std::isfinite (instrument.plain (id))) << bad << " " << id;
    }
}

// The limit is that of a float, not a double: 3.4e38 still fits, while 1e300 is refused both as
// text and as a number. A bool counts as a number, an empty var does not.
TEST (PluginState, FiniteNumberValuesAreRecognised)
{
    const struct
    {
        juce::var value;
        bool finite;
    } cases[] = {
        {"0", true},
        {"-3", true},
        {"+2.5", true},
        {".5", true},
        {"5.", true},
        {"1e3", true},
        {"-1.5E-2", true},
        {" 7 ", true},
        {"nan", false},
        {"inf", false},
        {"-inf", false},
        {"1e", false},
        {".", false},
        {"", false},
        {"1e999", false},
        {"1e300", false},
        {"1e2147483648", false},
        {"1e4294967296", false},
        {"1e-2147483649", false},
        {"3.4e38", true},
        {1.0e300, false},
        {3, true},
        {2.5, true},
        {true, true},
        {std::nan (""), false},
        {std::numeric_limits<double>::infinity (), false},
        {juce::var (), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (isFiniteNumberValue (c.value), c.finite) << c.value.toString ();
}

// An attribute that is present but empty reads as false, unlike a missing one, which leaves the
// flag as it was.
TEST (PluginState, FactoryFlagIsReadAsABoolean)
{
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = {{"true", true}, {"yes", true},    {"1", true},   {" Y", true},
                 {"0", false},   {"false", false}, {"no", false}, {"", false}};
    for (const auto& c : cases)
    {
        Instrument instrument;
        // Starting from the opposite value proves that the flag was really read.
        instrument.preset.isFactory = !c.expected;
        ASSERT_TRUE (instrument.load (
            blobFromXml (juce::String ("<PARAMETERS kelvovorrelPresetNameIsFactory=\"") + c.text + "\"/>")));
        EXPECT_EQ (instrument.preset.isFactory, c.expected) << c.text;
    }
}
