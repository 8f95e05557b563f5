/*
 * Pins down how a preset gets its identity: the canonical XML text, the ID hashed from that text,
 * the filling in of missing IDs and bank titles, the grouping into banks and the generated
 * description. The tests follow the data in that order, since legacyPresetId depends on the exact
 * bytes of legacyPresetXmlText and ensurePresetIdentity stores that ID as presetId. The expected
 * strings are literals, so a change to the layout, the hash or the wording shows up as a failure
 * here. The cases share no state beyond the hand-built fixture, which is made anew for each test
 * that uses it.
 */
#include <gtest/gtest.h>

#include "presets/PresetIdentity.h"
#include "presets/PresetLegacyXmlText.h"

using namespace kelvo;

namespace
{
// Gives nullptr when the text is not well-formed, so a typo in a test document turns into a null
// element. Several tests assert on the pointer before they use it.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    return juce::parseXML (text);
}

// The default text form of the fixture below, written out by hand from the
// layout rules: declaration and blank line, "\r\n" line ends, attributes
// wrapped once more than 60 bytes of them stand on a line (the continuation
// indented by the tag name's length plus one, then the attribute's own
// leading blank), two-space child indentation,
// non-ASCII and line breaks in attribute values as numeric entities.
const char* const fixtureText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                "<PARAMETERS name=\"Glass Pad\" category=\"Pads\" author=\"Jos&#233; &amp; Co\"\r\n"
                                "            bank=\"User\" description=\"Line1&#10;Line2\">\r\n"
                                "  <PARAM id=\"attackMs\" value=\"1200\"/>\r\n"
                                "  <PARAM id=\"op1Ratio\" value=\"0.5\"/>\r\n"
                                "</PARAMETERS>\r\n";

// Its legacy ID, from the hash rule (h = h * 101 + c over the text, and over
// "legacy-preset:" + text; bytes little-endian; version 5, variant 10).
const char* const fixtureLegacyId = "a6b46a48-d748-5577-8d87-da8ec0e94df3";

// Builds the fixture attribute by attribute instead of parsing fixtureText, so the writer is
// tested without relying on the parser. The order of the calls matters because attributes are
// written in the order they were set. The first three take 17 + 16 + 28 = 61 bytes with their
// leading blanks and escapes, which is just over 60, so bank starts the second line.
std::unique_ptr<juce::XmlElement> makeFixture ()
{
    auto e = std::make_unique<juce::XmlElement> ("PARAMETERS");
    e->setAttribute ("name", "Glass Pad");
    e->setAttribute ("category", "Pads");
    // The two bytes c3 a9 are one UTF-8 character, code 233, which comes out as &#233; in the
    // text. CharPointer_UTF8 is needed because a plain char pointer given to juce::String is taken
    // as ASCII.
    e->setAttribute ("author", juce::String (juce::CharPointer_UTF8 ("Jos\xc3\xa9 & Co")));
    e->setAttribute ("bank", "User");
    e->setAttribute ("description", "Line1\nLine2");
    auto* a = e->createNewChildElement ("PARAM");
    a->setAttribute ("id", "attackMs");
    a->setAttribute ("value", "1200");
    auto* b = e->createNewChildElement ("PARAM");
    b->setAttribute ("id", "op1Ratio");
    b->setAttribute ("value", "0.5");
    return e;
}
} // namespace

// IDs become folder and file names in presetRelativePath, so the check accepts a single spelling
// of each. Upper case, braces, missing dashes, a dash one place off, a letter beyond f, path text
// and the empty string are all refused. The null UUID is refused too, although its form is right.
TEST (PresetIds, ValidIdsAreLowerCaseDashedAndNotNull)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"c8951212-1b45-4bf3-a808-fc275637b06a", true},    {"5a5c631b-7d96-4d84-945c-99db5f7b7860", true},
        {"C8951212-1B45-4BF3-A808-FC275637B06A", false},   {"00000000-0000-0000-0000-000000000000", false},
        {"{c8951212-1b45-4bf3-a808-fc275637b06a}", false}, {"c89512121b454bf3a808fc275637b06a", false},
        {"c8951212-1b454-bf3-a808-fc275637b06a", false},   {"c8951212-1b45-4bf3-a808-fc275637b06g", false},
        {"../../../../etc/passwd-000000000000", false},    {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (isValidPresetUuid (c.text), c.valid) << c.text;

    // The built-in bank IDs and freshly generated ones have to pass the same check, otherwise
    // presets stored under them would be rejected.
    EXPECT_TRUE (isValidPresetUuid (factoryBankId));
    EXPECT_TRUE (isValidPresetUuid (defaultUserBankId));
    EXPECT_TRUE (isValidPresetUuid (juce::Uuid ().toDashedString ()));
}

// Compares with a literal, so the result does not move if the framework's own XML writer changes
// its layout. That matters because legacy IDs are hashed from this text, and one changed byte
// would give an existing preset another ID.
TEST (PresetLegacyXmlText, MatchesTheFixedExpectedText)
{
    auto fixture = makeFixture ();
    EXPECT_EQ (legacyPresetXmlText (*fixture), juce::String (fixtureText));
}

// Compares the project's writer with toString () over shapes the fixture lacks. The literal test
// above holds the text still, while this one shows where the two writers part.
TEST (PresetLegacyXmlText, MatchesTheFrameworksDefaultTextOnFixtures)
{
    // Long values, wrapping, escapes, text and nesting, an element without children.
    const char* const documents[] = {
        "<PARAMETERS a=\"1\"/>",
        "<PARAMETERS name=\"x &lt; y &gt; z\" q=\"it's &quot;quoted&quot;\" tab=\"a&#9;b\" cr=\"a&#13;b\">"
        "<PARAM id=\"a\" value=\"1\"/></PARAMETERS>",
        "<PARAMETERS aaaaaaaaaaaaaaaaaaaa=\"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\" "
        "c=\"d\" e=\"f\" g=\"hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh\" i=\"j\">"
        "<PARAM id=\"filterCutoffModeAt\" value=\"1\" comment=\"\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xb9 \"/>"
        "<PARAM id=\"z\" value=\"2\"/></PARAMETERS>",
        "<ROOT>text &amp; more<CHILD x=\"1\">inner\ntext</CHILD>tail<CHILD/><DEEP><DEEPER k=\"v\"/></DEEP></ROOT>",
        "<LONGERTAGNAME attr=\"\xc3\xa9\xc3\xa9\xc3\xa9\" more=\"22222222222222222222222222222222222222222222222222\" "
        "y=\"3\" "
        "z=\"4444444444444444444444444444444444444444444444444444444444444444444444444444\" w=\"5\"/>",
    };

    for (auto* text : documents)
    {
        // The documents hold raw UTF-8 bytes, so they are decoded explicitly before parsing.
        auto element = parse (juce::String::fromUTF8 (text));
        ASSERT_NE (element, nullptr) << text;
        EXPECT_EQ (legacyPresetXmlText (*element), element->toString ()) << text;
    }

    auto fixture = makeFixture ();
    EXPECT_EQ (legacyPresetXmlText (*fixture), fixture->toString ());
}

// Fixes the end result and the hash step separately, which tells a layout change from a hash
// change when a test fails. For "ab" the hash starts at 0, becomes 97 after 'a', then 97 * 101 +
// 98 = 9895 after 'b'. A different start value or multiplier would change that number.
TEST (PresetLegacyIds, FixtureIdIsPinned)
{
    auto fixture = makeFixture ();
    EXPECT_EQ (legacyPresetId (*fixture), juce::String (fixtureLegacyId));
    EXPECT_EQ (legacyPresetTextHash ("ab"), (std::uint64_t) ('a' * 101 + 'b'));
}

// The ID is taken from the parsed tree written out again, not from the file's bytes. Indentation,
// line ends, quote style and the choice between <PARAM/> and <PARAM></PARAM> are therefore lost
// before hashing. An added attribute or a value going from 3.5 to 3.6 stays in the text and gives
// another ID.
TEST (PresetLegacyIds, StableAcrossLayoutAndChangedByContent)
{
    auto compact = parse ("<PARAMETERS name=\"Bell\"><PARAM id=\"op1Ratio\" value=\"1\"/>"
                          "<PARAM id=\"op2Ratio\" value=\"3.5\"/></PARAMETERS>");
    auto reindented = parse ("<?xml version=\"1.0\"?>\n\n<PARAMETERS   name=\"Bell\"  >\r\n"
                             "\t\t<PARAM id=\"op1Ratio\"\n value=\"1\" />\n"
                             "        <PARAM id='op2Ratio' value='3.5'></PARAM>\n</PARAMETERS>\n");
    auto extraAttribute = parse ("<PARAMETERS name=\"Bell\" category=\"Keys\"><PARAM id=\"op1Ratio\" value=\"1\"/>"
                                 "<PARAM id=\"op2Ratio\" value=\"3.5\"/></PARAMETERS>");
    auto changedValue = parse ("<PARAMETERS name=\"Bell\"><PARAM id=\"op1Ratio\" value=\"1\"/>"
                               "<PARAM id=\"op2Ratio\" value=\"3.6\"/></PARAMETERS>");
    ASSERT_TRUE (compact && reindented && extraAttribute && changedValue);

    const auto id = legacyPresetId (*compact);
    EXPECT_TRUE (isValidPresetUuid (id));
    EXPECT_EQ (legacyPresetId (*compact), id);
    EXPECT_EQ (legacyPresetId (*reindented), id);
    EXPECT_NE (legacyPresetId (*extraAttribute), id);
    EXPECT_NE (legacyPresetId (*changedValue), id);

    for (auto* e : {compact.get (), extraAttribute.get (), changedValue.get ()})
    {
        const auto groups = juce::StringArray::fromTokens (legacyPresetId (*e), "-", "");
        // Stops the test before groups[2] and groups[3] are read if the ID does not split into
        // five parts.
        ASSERT_EQ (groups.size (), 5);
        EXPECT_EQ (groups[2][0], '5');
        // The variant sets the top two bits of this digit to 10 and leaves two free, so it runs
        // from 1000 to 1011, that is 8, 9, a or b. In the fixture's ID the group is 8d87, and the
        // version digit leads 5577.
        EXPECT_TRUE (juce::String ("89ab").containsChar (groups[3][0])) << groups[3];
    }
}

// A missing presetId is filled with the legacy ID, and missing bank details come from the factory
// flag. Values already there are kept, and a presetId that is present but invalid makes the call
// return false.
TEST (PresetIdentityFill, FillsMissingIdsAndBankTitles)
{
    auto legacy = parse ("<PARAMETERS><PARAM id=\"a\" value=\"1\"/></PARAMETERS>");
    // Taken before any identity is filled in, because added attributes would become part of the
    // hashed text. The match below shows that ensurePresetIdentity also works out the ID before it
    // writes bankId or bank.
    const auto expectedId = legacyPresetId (*legacy);

    auto asFactory = std::make_unique<juce::XmlElement> (*legacy);
    EXPECT_TRUE (ensurePresetIdentity (*asFactory, true));
    EXPECT_EQ (asFactory->getStringAttribute ("presetId"), expectedId);
    EXPECT_EQ (asFactory->getStringAttribute ("bankId"), juce::String (factoryBankId));
    EXPECT_EQ (asFactory->getStringAttribute ("bank"), "Factory");

    auto asUser = std::make_unique<juce::XmlElement> (*legacy);
    // A title of blanks counts as missing and is replaced by the default.
    asUser->setAttribute ("bank", "   ");
    EXPECT_TRUE (ensurePresetIdentity (*asUser, false));
    EXPECT_EQ (asUser->getStringAttribute ("bankId"), juce::String (defaultUserBankId));
    EXPECT_EQ (asUser->getStringAttribute ("bank"), "User");

    // The factory flag is passed as true here, yet the stored ID and title survive. The title
    // keeps its outer blanks, so it is tested for being blank but not trimmed.
    auto kept =
        parse ("<PARAMETERS presetId=\"0b5e3c2a-8f3e-4f5e-9d7c-2a1b3c4d5e6f\" bankId=\"" +
               juce::String (defaultUserBankId) + "\" bank=\" Mine \"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>");
    EXPECT_TRUE (ensurePresetIdentity (*kept, true));
    EXPECT_EQ (kept->getStringAttribute ("presetId"), "0b5e3c2a-8f3e-4f5e-9d7c-2a1b3c4d5e6f");
    EXPECT_EQ (kept->getStringAttribute ("bank"), " Mine ");

    // An empty presetId is not the same as a missing one: it is refused, and the attribute is left
    // as it was instead of being given a legacy ID.
    auto emptyId = parse ("<PARAMETERS presetId=\"\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>");
    EXPECT_FALSE (ensurePresetIdentity (*emptyId, false));
    EXPECT_EQ (emptyId->getStringAttribute ("presetId"), "");

    auto escaping = parse ("<PARAMETERS presetId=\"../../evil\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>");
    EXPECT_FALSE (ensurePresetIdentity (*escaping, false));

    EXPECT_EQ (presetRelativePath (defaultUserBankId, "0b5e3c2a-8f3e-4f5e-9d7c-2a1b3c4d5e6f"),
               juce::String (defaultUserBankId) + "/0b5e3c2a-8f3e-4f5e-9d7c-2a1b3c4d5e6f.xml");
}

// Banks are grouped by exact ID, so "b" and "B" stay apart and four presets give three banks. The
// title comes from the first preset of a bank, which is why "Other title" is dropped. The factory
// mark is different: a later preset can set it, as presets[2] does for "b".
TEST (PresetBanks, CollectedInOrderOfFirstPreset)
{
    std::vector<PresetInfo> presets (4);
    presets[0].bankId = "b";
    presets[0].bank = "Bee";
    presets[1].bankId = "a";
    presets[1].bank = "Ay";
    presets[2].bankId = "b";
    presets[2].bank = "Other title";
    presets[2].factory = true;
    presets[3].bankId = "B";
    presets[3].bank = "Upper";

    const auto banks = collectPresetBanks (presets);
    ASSERT_EQ (banks.size (), 3u);
    EXPECT_EQ (banks[0].bankId, "b");
    EXPECT_EQ (banks[0].title, "Bee");
    EXPECT_TRUE (banks[0].factory);
    EXPECT_EQ (banks[1].bankId, "a");
    EXPECT_FALSE (banks[1].factory);
    EXPECT_EQ (banks[2].bankId, "B");
}

// A name is split before its capitals and lowered, while lfo and pwm become upper case. A leading
// subtractive or additive is dropped, so additiveLfoAmount reads as "LFO amount". Digits do not
// split a word, which keeps op1 whole.
TEST (PresetDescription, ReadableNames)
{
    const char* const cases[][2] = {
        {"filterCutoff", "filter cutoff"},   {"lfoRate", "LFO rate"},
        {"pwmDepth", "PWM depth"},           {"subtractiveDrive", "drive"},
        {"additiveLfoAmount", "LFO amount"}, {"op1Ratio", "op1 ratio"},
        {"attackMs", "attack ms"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (readableParameterName (c[0]), juce::String (c[1])) << c[0];
}

// The first sentence takes one word each from attack, cutoff and drive, then a noun from the
// category. Sentences about modulation follow, built from IDs of the form target, Mode, source:
// filterCutoffModeAt gives "Pressure shapes filter cutoff."
TEST (PresetDescription, GeneratedFromAttackToneDriveAndModulation)
{
    auto pad = parse ("<PARAMETERS><PARAM id=\"attackMs\" value=\"1200\"/><PARAM id=\"filterCutoff\" value=\"30\"/>"
                      "<PARAM id=\"drive\" value=\"10\"/><PARAM id=\"filterCutoffModeAt\" value=\"1\"/>"
                      "<PARAM id=\"lfoRateModeWheel\" value=\"1\"/></PARAMETERS>");
    EXPECT_EQ (generatePresetDescription (*pad, "Pads"),
               "Slow, dark, clean pad. Pressure shapes filter cutoff. Wheel shapes LFO rate.");

    // None of the three sound parameters is stored, so the middle words are used, and without a
    // modulation entry the fixed closing sentence takes its place.
    auto defaults = parse ("<PARAMETERS><PARAM id=\"x\" value=\"0\"/></PARAMETERS>");
    EXPECT_EQ (generatePresetDescription (*defaults, ""),
               "Rounded, balanced, warm . Stored controls define the motion.");
    EXPECT_EQ (generatePresetDescription (*defaults, "KEYS"),
               "Rounded, balanced, warm keyboard sound. Stored controls define the motion.");
    EXPECT_EQ (generatePresetDescription (*defaults, "Bass"),
               "Rounded, balanced, warm bass. Stored controls define the motion.");

    // An attack of 10 already reads as immediate, a cutoff of 80 as bright and a drive of 70 as
    // driven.
    auto edges = parse ("<PARAMETERS><PARAM id=\"attackMs\" value=\"10\"/><PARAM id=\"filterCutoff\" value=\"80\"/>"
                        "<PARAM id=\"drive\" value=\"70\"/></PARAMETERS>");
    EXPECT_EQ (generatePresetDescription (*edges, "fx"),
               "Immediate, bright, driven effect. Stored controls define the motion.");

    // A mode counts as on from 0.5, so bModeLfo at 0.49 is left out and cModeSwell at 0.5 is in.
    // aModeExpression2 adds no sentence of its own. The list stops after three sentences, so
    // eModeSlide is not mentioned although it is on.
    auto four = parse ("<PARAMETERS><PARAM id=\"aModeExpression\" value=\"1\"/><PARAM id=\"bModeLfo\" value=\"0.49\"/>"
                       "<PARAM id=\"aModeExpression2\" value=\"1\"/><PARAM id=\"cModeSwell\" value=\"0.5\"/>"
                       "<PARAM id=\"dModeVelocity\" value=\"1\"/><PARAM id=\"eModeSlide\" value=\"1\"/></PARAMETERS>");
    EXPECT_EQ (generatePresetDescription (*four, "Strings"),
               "Rounded, balanced, warm string sound. Expression shapes a. Swell shapes c. Velocity shapes d.");

    // Two ids that read the same give one phrase; the engine prefix is dropped.
    auto same = parse (
        "<PARAMETERS><PARAM id=\"subtractiveFilterCutoffModeAt\" value=\"1\"/>"
        "<PARAM id=\"filterCutoffModeAt\" value=\"1\"/><PARAM id=\"pwmDepthModeLfo\" value=\"1\"/></PARAMETERS>");
    EXPECT_EQ (generatePresetDescription (*same, "Brass"),
               "Rounded, balanced, warm brass sound. Pressure shapes filter cutoff. LFO shapes PWM depth.");
}
