// The library scan judges file names on their bytes (a file system allows
// names of invalid UTF-8), and lists only presets the loader would load.
#include "platform/FolderEntries.h"
#include "presets/PresetBackup.h"
#include "presets/PresetFile.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetLibraryTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
const juce::String bank = "11111111-2222-4333-8444-555555555555";

// Writes a file under a name of raw bytes, which juce::File could not name.
void writeRawNamed (const juce::File& folder, const std::string& name, const juce::String& text)
{
    const auto path = folder.getFullPathName ().toStdString () + "/" + name;
    const int fd = ::open (path.c_str (), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE (fd, 0) << path;
    const auto written = ::write (fd, text.toRawUTF8 (), text.getNumBytesAsUTF8 ());
    ::close (fd);
    ASSERT_EQ ((size_t)written, text.getNumBytesAsUTF8 ());
}

// Removes the raw-named files before the folder goes: the framework's own
// folder walk would have to decode their names.
struct RawNamedFiles
{
    juce::File folder;
    std::vector<std::string> names;
    ~RawNamedFiles ()
    {
        for (const auto& name : names)
            ::unlink ((folder.getFullPathName ().toStdString () + "/" + name).c_str ());
    }
};

juce::String withSoundVersion (const PresetFileSpec& spec, const char* version)
{
    return presetText (spec).replace ("soundVersion=\"1\"", juce::String ("soundVersion=\"") + version + "\"");
}
} // namespace

TEST (PresetLibraryScan, NamesOfInvalidUtf8AreJudgedOnTheirBytes)
{
    TempFolder temp;
    const auto folder = temp / "Presets";
    folder.createDirectory ();

    RawNamedFiles cleanup{folder, {"p\xF0.x", "p-\xFE.xml", "q\xF0.xml"}};
    writeRawNamed (folder, "p\xF0.x", presetText ({"Not A Preset", "aaaaaaaa-0000-4000-8000-000000000001", bank}));
    writeRawNamed (folder, "p-\xFE.xml", presetText ({"Odd Name", "bbbbbbbb-0000-4000-8000-000000000002", bank}));
    writeRawNamed (folder, "q\xF0.xml", presetText ({"Unnameable", "cccccccc-0000-4000-8000-000000000003", bank}));
    writeRawNamed (folder, "plain.XML", presetText ({"Plain", "dddddddd-0000-4000-8000-000000000004", bank}));

    const auto presets = scanPresetFolder (folder, false);
    juce::StringArray names;
    for (const auto& p : presets)
        names.add (p.name);
    names.sort (false);
    // "p\xF0.x" is no preset; "q\xF0.xml" is a name the framework's text cannot
    // hold byte for byte (its 0xF0 decodes to nothing), so no file object
    // could open it: skipped unread.
    EXPECT_EQ (names, juce::StringArray ({"Odd Name", "Plain"}));
}

TEST (PresetLibraryScan, RawNameRules)
{
    const struct
    {
        std::string name;
        bool held;
    } cases[] = {
        {"plain.xml", true},
        {"caf\xC3\xA9.xml", true}, // valid UTF-8
        {"p-\xFE.xml", true},      // invalid, but decodes to one character of one byte
        {"p\xF0.x", false},        // a four-byte lead before a plain byte decodes to zero
        {"\x81rest.xml", false},   // starts inside a character
        {"p\xC3", true},          // a lead byte cut short decodes to one character of one byte
    };
    for (const auto& c : cases)
        EXPECT_EQ (frameworkTextHoldsBytes (c.name), c.held) << c.name;

    EXPECT_TRUE (nameHasExtension ("a.xml", ".xml"));
    EXPECT_TRUE (nameHasExtension ("a.XmL", ".xml"));
    EXPECT_FALSE (nameHasExtension (".xml", ".xml"));
    EXPECT_FALSE (nameHasExtension ("a.xm", ".xml"));
    EXPECT_FALSE (nameHasExtension ("a\xF0xml", ".xml"));
}

TEST (PresetLibraryScan, PresetsTheLoaderWouldRefuseForTheirSoundVersionAreNotListed)
{
    TempFolder temp;
    const auto folder = temp / "Presets";
    folder.createDirectory ();

    const struct
    {
        const char* version;
        bool listed;
    } cases[] = {
        {"1", true}, {"NaN", false}, {"nan", false}, {"-inf", false}, {"inf", false},
        {"1e300", false}, {"2", false}, {"0", false}, {"1.5", false},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile ("v" + juce::String (n) + ".xml");
        const auto id = juce::String::formatted ("aaaaaaaa-0000-4000-8000-%012d", n + 1);
        ASSERT_TRUE (file.replaceWithText (withSoundVersion ({juce::String ("Version ") + c.version, id, bank}, c.version)));
        PresetInfo info;
        EXPECT_EQ (readPresetInfo (file, info, false), c.listed) << c.version;
        ++n;
    }
}

TEST (PresetImportMessages, AnEmptyFileSaysSo)
{
    PresetImportContext context;
    context.expectedRootName = "PARAMETERS";
    context.identity = testIdentity ();
    context.recognises = [] (const juce::String&) { return true; };
    juce::MemoryInputStream empty (nullptr, 0, false);
    EXPECT_EQ (readImportedPresetXml (context, empty), "The preset file is empty.");
    EXPECT_TRUE (context.presets.empty ());
}
