/*
 * Hands small generated preset documents to the preset reader and checks only one thing, whether
 * an element comes back or null. The tests follow the reader's layers: raw bytes through a memory
 * stream, the size limit also through real files, then markup rules and content rules on text that
 * is already decoded. The helpers wrap each snippet in an otherwise valid document, so that a
 * refusal can be traced to the one feature a table row names. Tables carry the expected verdict
 * beside the input, and accepted neighbours mark where each rule ends.
 */
#include <gtest/gtest.h>

#include "presets/PresetValidation.h"

#include <string>

using namespace kelvo;

namespace
{
// Put in front by the helpers; rows that need a different root element or an incomplete document
// add it by hand instead of calling document.
const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Both arguments are pasted in as they stand, without escaping. The attributes follow the tag name
// directly, so the caller supplies the leading blank, as in " schemaVersion=\"1\"".
std::string document (const std::string& children, const std::string& rootAttributes = "")
{
    return header + "<PARAMETERS" + rootAttributes + ">\n" + children + "</PARAMETERS>\n";
}

// The valid filler child. A root without children is refused, so a row about something else needs
// at least one good parameter to fail or pass for its own reason.
const std::string oneParam = "  <PARAM id=\"drive\" value=\"0.5\"/>\n";

std::unique_ptr<juce::XmlElement> loadBytes (const std::string& bytes)
{
    // The length goes in explicitly, so a zero byte inside the text reaches the reader. With false
    // the stream reads the caller's bytes without copying them, which holds because the string
    // outlives this call.
    juce::MemoryInputStream stream (bytes.data (), bytes.size (), false);
    return readPresetXmlFromStream (stream);
}

// A valid document padded with a comment to exactly the given size.
std::string documentOfSize (size_t size)
{
    // The padding sits in a comment after the root element, so the parameters stay the same at
    // every size.
    const std::string head = header + "<PARAMETERS>" + oneParam + "</PARAMETERS>\n<!--";
    const std::string tail = "-->\n";
    // The subtraction is unsigned: size must be at least the length of head plus tail, or the
    // filler count wraps round to a huge number.
    return head + std::string (size - head.size () - tail.size (), 'x') + tail;
}

std::string manyParams (int count)
{
    std::string children;
    // A child with a five-digit index takes 31 bytes, so 32 each avoids regrowth. Even 32,768
    // children stay near 1 MB, half the byte limit, which leaves the element count as the only
    // limit in play.
    children.reserve ((size_t)count * 32);
    for (int i = 0; i < count; ++i)
        children += "<PARAM id=\"p" + std::to_string (i) + "\" value=\"0\"/>\n";
    return document (children);
}
} // namespace

TEST (PresetLoaderBytes, SizeLimitIsInclusive)
{
    const auto atLimit = documentOfSize ((size_t)maximumPresetFileBytes);
    // Pins both the helper's arithmetic and the constant itself: 2 x 1024 x 1024 bytes. A changed
    // limit has to be changed here too.
    ASSERT_EQ (atLimit.size (), 2097152u);
    EXPECT_NE (loadBytes (atLimit), nullptr);

    // One byte more of comment filler and nothing else, so only the size can cause the refusal.
    const auto overLimit = documentOfSize ((size_t)maximumPresetFileBytes + 1);
    EXPECT_EQ (loadBytes (overLimit), nullptr);

    // The same through a file on disk.
    auto folder = juce::File::createTempFile ("limits");
    // createTempFile only picks an unused path; the folder has to be made before files can be
    // written into it.
    ASSERT_TRUE (folder.createDirectory ());
    auto good = folder.getChildFile ("good.xml");
    auto big = folder.getChildFile ("big.xml");
    auto empty = folder.getChildFile ("empty.xml");
    ASSERT_TRUE (good.replaceWithData (atLimit.data (), atLimit.size ()));
    ASSERT_TRUE (big.replaceWithData (overLimit.data (), overLimit.size ()));
    // Creates a file of zero length, which must give null just as the missing path below does.
    ASSERT_TRUE (empty.create ());
    EXPECT_NE (loadPresetXmlFile (good), nullptr);
    EXPECT_EQ (loadPresetXmlFile (big), nullptr);
    EXPECT_EQ (loadPresetXmlFile (empty), nullptr);
    EXPECT_EQ (loadPresetXmlFile (folder.getChildFile ("missing.xml")), nullptr);
    folder.deleteRecursively ();
}

TEST (PresetLoaderBytes, RefusesEmptyZeroBytesAndInvalidUtf8)
{
    EXPECT_EQ (loadBytes (""), nullptr);

    auto withZero = document (oneParam);
    // Lands before the final ">" and line break, inside the closing root tag. Nearly the whole
    // document precedes it, so the zero must be noticed late in the input as well.
    withZero.insert (withZero.size () - 2, 1, '\0');
    EXPECT_EQ (loadBytes (withZero), nullptr);

    // C3 announces a two-byte character, but 28 is a plain "(" and no continuation byte, which
    // would lie between 80 and BF. The accepted twin below differs in that one byte.
    auto badUtf8 = document ("  <PARAM id=\"dr\xC3\x28ve\" value=\"0.5\"/>\n");
    EXPECT_EQ (loadBytes (badUtf8), nullptr);

    auto goodUtf8 = document ("  <PARAM id=\"dr\xC3\xA9ve\" value=\"0.5\"/>\n");
    EXPECT_NE (loadBytes (goodUtf8), nullptr);
}

// Byte sequences the framework's own check lets through and then decodes into
// other characters: a document holding them could not be written back as itself.
TEST (PresetLoaderBytes, RefusesEveryMalformedUtf8Form)
{
    // The bytes are a C string that ends at the first zero, so a raw zero byte cannot be a row
    // here; the test above covers it.
    struct Case
    {
        const char* what;
        const char* bytes;
        bool accepted;
    };
    // The refused rows follow from the decoding arithmetic. C1 A2 would give 1 x 64 + 34 = 98, the
    // letter "b", which already has a one-byte form. ED A0 80 gives D800, a surrogate, and F4 90
    // 80 80 gives 110000, one past the last code point.
    const Case cases[] = {
        {"two bytes", "\xC3\xA9", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9D\x84\x9E", true},
        {"last code point", "\xF4\x8F\xBF\xBF", true},
        {"overlong two-byte form", "\xC1\xA2", false},
        {"overlong zero", "\xC0\x80", false},
        {"overlong three-byte form", "\xE0\x81\x81", false},
        {"overlong four-byte form", "\xF0\x80\x81\x81", false},
        {"lone continuation byte", "\x80", false},
        {"lead byte followed by ASCII", "\xE2\x41\x41", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
    };
    for (const auto& c : cases)
    {
        // In an attribute name, where a fuzzer first found it, and in a value.
        const auto inName = document ("  <PARAM id=\"a\" value=\"0.5\" x" + std::string (c.bytes) + "=\"1\"/>\n");
        // Only this position is checked for the accepted rows. In a name the table makes no claim
        // about well-formed characters, only that malformed ones are refused.
        const auto inValue = document ("  <PARAM id=\"a" + std::string (c.bytes) + "\" value=\"0.5\"/>\n");
        EXPECT_EQ (loadBytes (inValue) != nullptr, c.accepted) << c.what;
        if (!c.accepted)
            EXPECT_EQ (loadBytes (inName), nullptr) << c.what;
    }
}

TEST (PresetLoaderMarkup, AllowsCommentsAndProcessingInstructionsOnly)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool accepted;
    };
    // Neighbouring rows differ in little: an instruction followed by text is refused, but one
    // followed by a line break and another parameter is accepted. "comments anywhere" even puts a
    // comment ahead of the XML declaration.
    const Case cases[] = {
        {"plain", document (oneParam), true},
        {"comments anywhere", "<!-- a -->" + document ("<!-- b -->" + oneParam + "<!-- c -->") + "<!-- d -->", true},
        {"processing instructions anywhere", document ("<?app x?>" + oneParam) + "<?app y?>", true},
        // The framework's parser alone never returns from these.
        {"instruction before text", document (oneParam + "<?app x?>text"), false},
        {"instruction before text in param", document ("<PARAM id=\"a\" value=\"1\"><?x?>t</PARAM>"), false},
        {"instruction between params", document (oneParam + "<?app x?>\n<PARAM id=\"b\" value=\"1\"/>"), true},
        {"less-than in a quoted value", document ("  <PARAM id=\"a<b\" value=\"1\"/>\n"), false},
        {"instruction hidden from the tag scan", document ("<PARAM id=\"a\" value=\"1\" x y=\"<?p?>\"/>"), false},
        {"doctype", header + "<!DOCTYPE PARAMETERS>\n<PARAMETERS>" + oneParam + "</PARAMETERS>", false},
        {"doctype late", document (oneParam) + "<!DOCTYPE x>", false},
        {"cdata", document (oneParam + "<![CDATA[x]]>"), false},
        {"unterminated comment", document (oneParam) + "<!-- x", false},
        {"repeated root attribute", document (oneParam, " factory=\"0\" bank=\"B\" factory=\"1\""), false},
        {"repeated param attribute", document ("  <PARAM id=\"a\" value=\"1\" value=\"2\"/>\n"), false},
        {"names differing in case", document (oneParam, " bank=\"B\" Bank=\"C\""), true},
        {"unquoted value", document ("  <PARAM id=\"a\" value=1/>\n"), false},
        {"no space between attributes", document ("  <PARAM id=\"a\"value=\"1\"/>\n"), false},
        {"attribute without a value", document ("  <PARAM id=\"a\" value=\"1\" checked/>\n"), false},
        {"space around the equals sign", document ("  <PARAM id = \"a\" value\t=\t'1'/>\n"), true},
        {"control character in a value",
         document (oneParam, " name=\"a\x02"
                             "b\""),
         false},
        {"control character between elements", document (oneParam + "\x7f\x1f"), false},
        {"reference to a control character", document (oneParam, " name=\"a&#1;b\""), false},
        {"U+FFFE in a value", document (oneParam, " name=\"a\xEF\xBF\xBE\""), false},
        {"U+FFFF in a comment", document (oneParam) + "<!-- \xEF\xBF\xBF -->", false},
        {"tab and line ends", document (oneParam, "\tname=\"a\"\r\n"), true},
        {"end tag of another element", header + "<PARAMETERS>" + oneParam + "</PARAM>", false},
        {"second root", document (oneParam) + document (oneParam), false},
        {"text after the root", document (oneParam) + "x", false},
        {"unterminated instruction", document (oneParam) + "<?x", false},
        {"quoted greater-than", document ("  <PARAM id=\"a>b\" value='0.5'/>\n"), true},
        {"quoted apostrophe", document ("  <PARAM id=\"a'b\" value='0.5'/>\n"), true},
        {"less-than inside tag", document ("  <PARAM id=\"a\" <value=\"0.5\"/>\n"), false},
        {"unterminated tag", header + "<PARAMETERS><PARAM id=\"a\" value=\"1\"/", false},
        {"nested param", document ("<PARAM id=\"a\" value=\"1\"><PARAM id=\"b\" value=\"1\"></PARAM></PARAM>"), false},
        {"nested self-closing", document ("<PARAM id=\"a\" value=\"1\"><PARAM id=\"b\" value=\"1\"/></PARAM>"), false},
        {"stray close", document (oneParam) + "</PARAMETERS>", false},
        {"unclosed root", header + "<PARAMETERS>" + oneParam, false},
        {"not xml", "hello", false},
    };

    // These rows start from decoded text and so skip the stream reader's byte checks. EXPECT
    // rather than ASSERT lets the loop go on, and the row's label tells which document failed.
    for (const auto& c : cases)
        EXPECT_EQ (parsePresetXmlText (juce::String::fromUTF8 (c.text.data (), (int)c.text.size ())) != nullptr,
                   c.accepted)
            << c.what;
}

TEST (PresetLoaderMarkup, ElementLimitCountsTheDocumentElement)
{
    // The document element and 32,767 children make the allowed 32,768 elements.
    EXPECT_NE (parsePresetXmlText (manyParams (maximumPresetElements - 1)), nullptr);
    // One child more makes 32,769 elements with the root, the smallest count that must be refused.
    EXPECT_EQ (parsePresetXmlText (manyParams (maximumPresetElements)), nullptr);
}

TEST (PresetLoaderStructure, ChecksLayoutIdsAndNumbers)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool accepted;
    };
    // Neither argument is escaped, so a value with a quote or "<" would test the markup rules
    // instead of the content rules.
    const auto param = [] (const std::string& id, const std::string& value)
    { return "  <PARAM id=\"" + id + "\" value=\"" + value + "\"/>\n"; };

    // Here the markup is well formed and the content decides. Element names may be lower case, yet
    // ids "a" and "A" count as different. The schema version is compared as a number, so "1.0" and
    // " 1 " pass. Values must fit a float, whose limit is about 3.4e38: 3e38 passes and 1e39 does
    // not, although both fit a double.
    const Case cases[] = {
        {"lower-case names", header + "<parameters><param id=\"a\" value=\"1\"/></parameters>", true},
        {"other root", header + "<PRESET>" + oneParam + "</PRESET>", false},
        {"no children", document (""), false},
        {"other child", document (oneParam + "<OTHER id=\"x\" value=\"1\"/>"), false},
        {"text in param", document ("<PARAM id=\"a\" value=\"1\">t</PARAM>"), false},
        {"text in root", document (oneParam + "stray text"), false},
        {"missing id", document ("<PARAM value=\"1\"/>"), false},
        {"empty id", document (param ("", "1")), false},
        {"missing value", document ("<PARAM id=\"a\"/>"), false},
        {"duplicate id", document (param ("a", "1") + param ("a", "2")), false},
        {"ids differing in case", document (param ("a", "1") + param ("A", "2")), true},
        {"value with blanks", document (param ("a", " 0.5 ")), true},
        {"value 0.5x", document (param ("a", "0.5x")), false},
        {"value inf", document (param ("a", "inf")), false},
        {"value nan", document (param ("a", "nan")), false},
        {"value 1e39", document (param ("a", "1e39")), false},
        {"value 3e38", document (param ("a", "3e38")), true},
        {"value empty", document (param ("a", "")), false},
        {"schema 1", document (oneParam, " schemaVersion=\"1\""), true},
        {"schema 1.0", document (oneParam, " schemaVersion=\"1.0\""), true},
        {"schema blanks", document (oneParam, " schemaVersion=\" 1 \""), true},
        {"schema 2", document (oneParam, " schemaVersion=\"2\""), false},
        {"schema 1.5", document (oneParam, " schemaVersion=\"1.5\""), false},
        {"schema 0", document (oneParam, " schemaVersion=\"0\""), false},
        {"cpu measurement", document (oneParam, " maximumCpuPercent=\"12.5\""), true},
        {"cpu not a number", document (oneParam, " maximumCpuPercent=\"high\""), false},
        {"output over float", document (oneParam, " maximumOutputDb=\"-1e39\""), false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (parsePresetXmlText (juce::String::fromUTF8 (c.text.data (), (int)c.text.size ())) != nullptr,
                   c.accepted)
            << c.what;
}
