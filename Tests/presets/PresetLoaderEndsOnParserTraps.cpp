#include <gtest/gtest.h>

#include "presets/PresetFile.h"
#include "presets/PresetValidation.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace kelvo;

namespace
{
// Runs one load on a thread of its own and waits far longer than any preset
// takes to parse (milliseconds). A load that is still running then is stuck in
// a loop that cannot be interrupted, so the test process ends with a failure
// instead of hanging the suite.
bool endsInTime (std::function<void ()> load, const std::string& what)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto shared = std::make_shared<Shared> ();

    std::thread worker (
        [shared, load]
        {
            load ();
            const std::lock_guard<std::mutex> lock (shared->mutex);
            shared->finished = true;
            shared->done.notify_all ();
        });

    std::unique_lock<std::mutex> lock (shared->mutex);
    if (!shared->done.wait_for (lock, std::chrono::seconds (10), [&] { return shared->finished; }))
    {
        ADD_FAILURE () << what << ": the loader never returned";
        std::fflush (stdout);
        std::_Exit (1);
    }
    lock.unlock ();
    worker.join ();
    return true;
}

bool loaderAccepts (const std::string& text, const std::string& what)
{
    bool accepted = true;
    endsInTime (
        [&] { accepted = parsePresetXmlText (juce::String::fromUTF8 (text.data (), (int)text.size ())) != nullptr; },
        what);
    return accepted;
}

std::string document (const std::string& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS>\n" + children + "</PARAMETERS>\n";
}

const std::string oneParam = "  <PARAM id=\"drive\" value=\"0.5\"/>\n";

juce::File corpusFolder ()
{
    return juce::File (KELVO_SOURCE_DIR).getChildFile ("Tests/fuzz/corpus");
}
} // namespace

// Inputs the fuzzer found that kept the framework's parser busy for good.
TEST (PresetLoaderParserTraps, FuzzerHangsAreRefusedAndLeaveTheFileAlone)
{
    const char* names[] = {"hang-comment-entity-365ec792.xml", "hang-comment-entity-888255f9.xml",
                           "hang-comment-entity-c8a11c76.xml"};
    for (auto* name : names)
    {
        const auto file = corpusFolder ().getChildFile (name);
        ASSERT_TRUE (file.existsAsFile ()) << name;
        juce::MemoryBlock before;
        ASSERT_TRUE (file.loadFileAsData (before));

        std::unique_ptr<juce::XmlElement> loaded;
        bool readInfo = true;
        PresetInfo info;
        endsInTime (
            [&]
            {
                loaded = loadPresetXmlFile (file);
                readInfo = readPresetInfo (file, info, false);
            },
            name);
        EXPECT_EQ (loaded, nullptr) << name;
        EXPECT_FALSE (readInfo) << name;

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_EQ (before, after) << name;
    }
}

TEST (PresetLoaderParserTraps, MalformedReferencesAndCommentsAreRefused)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        // The parser reads an entity name up to the next ';' anywhere, lands
        // inside the comment and meets the instruction there.
        {"entity name running into a comment", "<PARAMETERS>&a<!--;<?p?>x--></PARAMETERS>", false},
        {"entity name running into a value", document ("&a" + oneParam + "<PARAM id=\";<?p?>x\" value=\"1\"/>"), false},
        // A malformed hex reference makes the parser skip the '<' after it.
        {"hex reference swallowing a comment start", document (oneParam + "&#x<!--<?p?>x-->"), false},
        // A decimal one reads any twelve characters up to a ';'.
        {"decimal reference running over a comment start", document (oneParam + "&#1<!--;<?p?>x-->"), false},
        {"unknown entity", document ("<PARAM id=\"a&foo;\" value=\"1\"/>"), false},
        {"ampersand alone", document ("<PARAM id=\"a&b\" value=\"1\"/>"), false},
        {"predefined entity in upper case", document ("<PARAM id=\"a&AMP;b\" value=\"1\"/>"), false},
        {"ampersand outside a value", document ("<PARAM id=\"a\" & value=\"1\"/>"), false},
        {"empty numeric reference", document ("<PARAM id=\"a&#;\" value=\"1\"/>"), false},
        {"numeric reference without end", document ("<PARAM id=\"a&#65\" value=\"1\"/>"), false},
        {"upper-case hex marker", document ("<PARAM id=\"a&#X41;\" value=\"1\"/>"), false},
        {"reference to character zero", document ("<PARAM id=\"a&#0;\" value=\"1\"/>"), false},
        {"reference beyond the last code point", document ("<PARAM id=\"a&#x110000;\" value=\"1\"/>"), false},
        {"decimal reference with eight digits", document ("<PARAM id=\"a&#00000065;\" value=\"1\"/>"), false},
        {"double hyphen inside a comment", document (oneParam + "<!-- a -- b -->"), false},
        {"comment ending in a hyphen", document (oneParam + "<!-- a --->"), false},
        {"comment opened inside a comment", document (oneParam + "<!-- <!-- x --> -->"), false},
        {"comment without end", document (oneParam + "<!-- a"), false},
        {"instruction without end", document (oneParam) + "<?app", false},
        // What the instrument's own writer produces stays readable.
        {"predefined entities", document ("<PARAM id=\"&amp;&lt;&gt;&quot;&apos;\" value=\"1\"/>"), true},
        {"decimal references", document ("<PARAM id=\"a&#233;&#1114111;\" value=\"1\"/>"), true},
        {"hex reference", document ("<PARAM id=\"a&#xe9;&#x10FFFF;\" value=\"1\"/>"), true},
        {"reference in text between params", document (oneParam + "&#10;" + "<PARAM id=\"b\" value=\"1\"/>"), true},
        {"empty comment", document ("<!---->" + oneParam), true},
        {"comment with single hyphens", document ("<!-- a - b -->" + oneParam), true},
        {"comment holding markup", document ("<!-- <PARAM id=\"x\"/> & <?p?> -->" + oneParam), true},
    };

    for (const auto& c : cases)
        EXPECT_EQ (loaderAccepts (c.text, c.what), c.accepted) << c.what;
}

TEST (PresetLoaderParserTraps, WrittenNamesWithEveryEscapeReadBack)
{
    // The framework's writer escapes markup characters as entities and every
    // character outside printable ASCII as a decimal reference.
    juce::XmlElement preset ("PARAMETERS");
    auto* param = preset.createNewChildElement ("PARAM");
    const auto id = juce::String::fromUTF8 ("a&<>\"'\t\n\xC3\xA9\xF0\x9F\x8E\xB9;");
    param->setAttribute ("id", id);
    param->setAttribute ("value", "1");

    const auto text = preset.toString ();
    std::unique_ptr<juce::XmlElement> back;
    endsInTime ([&] { back = parsePresetXmlText (text); }, "written names");
    ASSERT_NE (back, nullptr);
    ASSERT_NE (back->getFirstChildElement (), nullptr);
    EXPECT_EQ (back->getFirstChildElement ()->getStringAttribute ("id"), id);
}
