/*
 * Runs two checks on a parsed preset element: whether it belongs to this instrument, and whether
 * its stepped parameter values exist. Both are driven by tables whose rows are built into a
 * PARAMETERS element by preset and compared with an exact message, an empty message meaning that
 * the element passed. The identity check writes to the element it is given, so those tests look at
 * the element after the call as well as at the message. The choice check learns the permitted
 * values through a lookup into the state of a small processor.
 */
#include <gtest/gtest.h>

#include "presets/PresetInstrumentIdentity.h"
#include "presets/PresetParameterChoices.h"
#include "presets/PresetValidation.h"

#include <juce_audio_processors/juce_audio_processors.h>

using namespace kelvo;

namespace
{
// Returned by value, so a test can clear the hooks on its own copy without touching what other
// tests compare against.
PresetInstrumentIdentity ourIdentity ()
{
    PresetInstrumentIdentity identity;
    identity.productId = "com.kelvoaudio.fm";
    identity.product = "Kelvo Vorrel";
    identity.soundVersion = 1;
    identity.isCompatible = &isLegacyFmPreset;
    identity.migrate = &migrateLegacyFmPreset;
    return identity;
}

// The attributes are pasted straight behind the tag name, so they must be empty or begin with a
// blank: " a=\"1\"" gives <PARAMETERS a="1">. Text that is not well-formed yields a null pointer.
std::unique_ptr<juce::XmlElement> preset (const juce::String& rootAttributes, const juce::String& children)
{
    return juce::parseXML ("<PARAMETERS" + rootAttributes + ">" + children + "</PARAMETERS>");
}

// Together these two ratios are enough for an unmarked file to count as legacy; the table below
// shows that op1Ratio alone is not.
const juce::String ratios = "<PARAM id=\"op1Ratio\" value=\"1\"/><PARAM id=\"op2Ratio\" value=\"2\"/>";

const char* const differentInstrument = "This preset belongs to a different instrument.";
const char* const noIdentifier =
    "This old preset has no instrument identifier. Export it from its original instrument first.";
const char* const badVersion = "Invalid preset sound version.";
const char* const newerVersion = "This preset needs a newer version of the instrument. Nothing was imported.";
} // namespace

TEST (PresetInstrumentCheck, MessagesForEachRefusal)
{
    struct Case
    {
        const char* what;
        juce::String attributes;
        juce::String children;
        // Passed on as the third argument. It lets an element without any identity through, but it
        // does not excuse a wrong one: the rows with another product id or product are trusted and
        // still refused.
        bool trusted;
        const char* message;
    };
    // The product id outranks the product name, so the second row is refused although its name is
    // ours. The sound version must be a whole number of at least 1: " 1.0 " passes despite its
    // blanks and decimal point, 1.5 and 0 are invalid, and 2 is above our version 1 and reported
    // as newer.
    const Case cases[] = {
        {"ours", " productId=\"com.kelvoaudio.fm\"", ratios, false, ""},
        {"wrong product id", " productId=\"com.other.synth\" product=\"Kelvo Vorrel\"", ratios, true,
         differentInstrument},
        {"product only, ours", " product=\"Kelvo Vorrel\"", ratios, false, ""},
        {"product only, other", " product=\"Other Synth\"", ratios, true, differentInstrument},
        {"product id case", " productId=\"COM.KELVOAUDIO.FM\"", ratios, true, differentInstrument},
        {"no identity, trusted", "", "<PARAM id=\"a\" value=\"1\"/>", true, ""},
        {"no identity, legacy ratios", "", ratios, false, ""},
        {"no identity, op2 missing", "", "<PARAM id=\"op1Ratio\" value=\"1\"/>", false, noIdentifier},
        {"sound version 2", " productId=\"com.kelvoaudio.fm\" soundVersion=\"2\"", ratios, false, newerVersion},
        {"sound version 0", " productId=\"com.kelvoaudio.fm\" soundVersion=\"0\"", ratios, false, badVersion},
        {"sound version 1.5", " productId=\"com.kelvoaudio.fm\" soundVersion=\"1.5\"", ratios, false, badVersion},
        {"sound version text", " productId=\"com.kelvoaudio.fm\" soundVersion=\"one\"", ratios, false, badVersion},
        {"sound version 1.0", " productId=\"com.kelvoaudio.fm\" soundVersion=\" 1.0 \"", ratios, false, ""},
        {"invalid document", " productId=\"com.kelvoaudio.fm\"", "", true,
         "Invalid preset XML or unsupported file format."},
    };

    for (const auto& c : cases)
    {
        auto element = preset (c.attributes, c.children);
        // Stops here on a row that does not parse, because the next line dereferences the element.
        ASSERT_NE (element, nullptr) << c.what;
        // The text has to be taken before the call, since the check works on the element itself
        // and not on a copy.
        const auto before = element->toString ();
        const auto message = checkPresetInstrumentIdentity (*element, ourIdentity (), c.trusted);
        EXPECT_EQ (message, juce::String (c.message)) << c.what;
        // Accepted elements are left out of the comparison because passing adds the identity and
        // possibly a migrated parameter.
        if (message.isNotEmpty ())
        {
            EXPECT_EQ (element->toString (), before) << c.what << ": a refused element must stay unchanged";
        }
    }
}

TEST (PresetInstrumentCheck, PassingElementIsStampedAndMigrated)
{
    // Starts with the name only, so the product id and sound version read below can only have been
    // written by the check.
    auto productOnly = preset (" product=\"Kelvo Vorrel\"", ratios);
    EXPECT_EQ (checkPresetInstrumentIdentity (*productOnly, ourIdentity (), false), "");
    EXPECT_EQ (productOnly->getStringAttribute ("productId"), "com.kelvoaudio.fm");
    EXPECT_EQ (productOnly->getStringAttribute ("product"), "Kelvo Vorrel");
    EXPECT_EQ (productOnly->getStringAttribute ("soundVersion"), "1");

    // Version 1 files from before the operator count get four operators (index 1).
    auto* added = productOnly->getChildByAttribute ("id", "operatorCount");
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added->getStringAttribute ("value"), "1");
    // Two ratios plus the one added operatorCount make three; a fourth child would mean that the
    // migration had added something else or run twice.
    EXPECT_EQ (productOnly->getNumChildElements (), 3);

    auto withCount = preset ("", ratios + "<PARAM id=\"operatorCount\" value=\"2\"/>");
    EXPECT_EQ (checkPresetInstrumentIdentity (*withCount, ourIdentity (), false), "");
    // Still the three children it came with: a count that is already there is neither doubled nor
    // reset to 1.
    EXPECT_EQ (withCount->getNumChildElements (), 3);
    EXPECT_EQ (withCount->getChildByAttribute ("id", "operatorCount")->getStringAttribute ("value"), "2");

    // Without hooks: nothing is migrated, and an unmarked outside file is refused.
    auto bare = ourIdentity ();
    bare.isCompatible = nullptr;
    bare.migrate = nullptr;
    auto legacy = preset ("", ratios);
    EXPECT_EQ (checkPresetInstrumentIdentity (*legacy, bare, false), juce::String (noIdentifier));
    // The same element is used again, which works because the refusal above left it as it was.
    // Being trusted now replaces the compatibility hook.
    EXPECT_EQ (checkPresetInstrumentIdentity (*legacy, bare, true), "");
    EXPECT_EQ (legacy->getChildByAttribute ("id", "operatorCount"), nullptr);
}

TEST (PresetInstrumentCheck, IdentityOfTheRunningInstrument)
{
    juce::AudioProcessorGraph namedProcessor; // any processor: only its name is asked for
    const auto identity = makePresetInstrumentIdentity (namedProcessor);
    EXPECT_EQ (identity.productId, "com.kelvoaudio.fm");
    // The product name is taken from the processor, so the expectation asks the processor too
    // instead of repeating a fixed name.
    EXPECT_EQ (identity.product, namedProcessor.getName ());
    EXPECT_EQ (identity.soundVersion, 1);
    // An unset hook must end the test here, before isCompatible is called below.
    ASSERT_TRUE (identity.isCompatible);
    ASSERT_TRUE (identity.migrate);
    EXPECT_TRUE (identity.isCompatible (*preset ("", ratios)));
}

namespace
{
// A processor with one parameter of each kind the check distinguishes.
struct ChoiceTestProcessor : juce::AudioProcessor
{
    // The layout is built by a static function because it is needed while the state member is
    // still being constructed. The null argument means that there is no undo manager.
    ChoiceTestProcessor () : state (*this, nullptr, "PARAMETERS", makeLayout ()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout ()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (
            std::make_unique<juce::AudioParameterInt> (juce::ParameterID{"effectSlot1Device", 1}, "Device", 0, 10, 0));
        // Three entries give the indices 0 to 2, so 3 is the first value outside.
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{"waveShape", 1}, "Shape",
                                                                  juce::StringArray{"Sine", "Saw", "Square"}, 0));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{"arpOn", 1}, "Arp", false));
        // A range without a step is continuous, so 33.3 is as good as any other value. The table
        // lets even 250 pass here.
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"filterCutoff", 1}, "Cutoff",
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f));
        // Also continuous, but the table expects 1.5 to be refused here, unlike the out-of-range
        // 250 for filterCutoff.
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"envCurve", 1}, "Curve",
                                                                 juce::NormalisableRange<float> (-1.0f, 1.0f), 0.0f));
        // Stored as a float but moving in steps of 1, so it behaves like a choice: 4.5 lies
        // between two steps and is refused.
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"opAlgorithmIndex", 1}, "Algorithm",
                                                                 juce::NormalisableRange<float> (1.0f, 32.0f, 1.0f),
                                                                 1.0f));
        return layout;
    }

    using juce::AudioProcessor::processBlock;
    const juce::String getName () const override { return "test"; }
    // The base class leaves these functions pure, so they need bodies; empty ones do, as the test
    // never plays audio.
    void prepareToPlay (double, int) override {}
    void releaseResources () override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor () override { return nullptr; }
    bool hasEditor () const override { return false; }
    bool acceptsMidi () const override { return true; }
    bool producesMidi () const override { return false; }
    double getTailLengthSeconds () const override { return 0; }
    int getNumPrograms () override { return 1; }
    int getCurrentProgram () override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState state;
};
} // namespace

TEST (PresetParameterChoices, ChoiceLikeValuesMustLieOnTheGrid)
{
    ChoiceTestProcessor processor;
    // Returns a null pointer for an id the processor does not have, which the unknownParameter row
    // relies on to pass. It refers to the processor above and must not outlive it.
    const PresetParameterLookup lookup = [&] (const juce::String& id) { return processor.state.getParameter (id); };

    const auto unsupported = [] (const char* id)
    {
        return "Unsupported parameter choice: " + juce::String (id) +
               ". This preset may require a newer instrument version.";
    };

    struct Case
    {
        const char* id;
        const char* value;
        juce::String message;
    };
    // Small rounding errors are forgiven: 2.00005 and 1.99995 are 0.00005 off the grid and pass,
    // while 2.0002 is 0.0002 off and fails. The value 1e39 is larger than the largest float, about
    // 3.4e38, and gets the same message as inf, even for a continuous parameter.
    const Case cases[] = {
        {"effectSlot1Device", "2", ""},
        {"effectSlot1Device", "2.5", unsupported ("effectSlot1Device")},
        {"effectSlot1Device", "2.00005", ""},
        {"effectSlot1Device", "1.99995", ""},
        {"effectSlot1Device", "2.0002", unsupported ("effectSlot1Device")},
        {"effectSlot1Device", "10", ""},
        {"effectSlot1Device", "11", unsupported ("effectSlot1Device")},
        {"effectSlot1Device", "-1", unsupported ("effectSlot1Device")},
        {"waveShape", "2", ""},
        {"waveShape", "3", unsupported ("waveShape")},
        {"waveShape", "0.5", unsupported ("waveShape")},
        {"arpOn", "1", ""},
        {"arpOn", "0.5", unsupported ("arpOn")},
        {"filterCutoff", "33.3", ""},
        {"filterCutoff", "250", ""}, // continuous: snapped to its range when applied
        {"filterCutoff", "1e39", "Invalid parameter value: filterCutoff"},
        {"filterCutoff", "inf", "Invalid parameter value: filterCutoff"},
        {"envCurve", "0.3", ""},
        {"envCurve", "1.5", unsupported ("envCurve")},
        {"opAlgorithmIndex", "4.5", unsupported ("opAlgorithmIndex")},
        {"unknownParameter", "2.5", ""},
    };

    for (const auto& c : cases)
    {
        auto element = preset ("", "<PARAM id=\"" + juce::String (c.id) + "\" value=\"" + c.value + "\"/>");
        EXPECT_EQ (checkPresetParameterChoices (*element, lookup), c.message) << c.id << " = " << c.value;
    }

    // The first failing child in document order is reported.
    auto two = preset ("", "<PARAM id=\"waveShape\" value=\"7\"/><PARAM id=\"effectSlot1Device\" value=\"2.5\"/>");
    // Both children are wrong, 7 being past the last shape and 2.5 between two devices, yet one
    // message comes back.
    EXPECT_EQ (checkPresetParameterChoices (*two, lookup), unsupported ("waveShape"));
}
