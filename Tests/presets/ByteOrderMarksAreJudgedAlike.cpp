/*
 * Feeds one preset text and one favourites text to five readers, once as plain UTF-8 and again
 * behind various byte order marks, and compares what comes back. Each reader is wrapped in a
 * function from bytes to a string, so that a parsed document, a listing entry and an error message
 * can be compared with one plain equality. The first test takes the unmarked result as its
 * measure, the second the reader's own answer to text that is not XML. The readers write their
 * files into a temporary folder, which has to exist as long as they are called.
 */
#include <gtest/gtest.h>

#include "presets/PresetBackup.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetLibraryTestSupport.h"
#include "presets/PresetValidation.h"

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
const juce::String bankA = "11111111-2222-4333-8444-555555555555";
const juce::String presetA = "aaaaaaaa-0000-4000-8000-000000000001";

// The size leaves out the terminating zero, so the block holds the text's bytes and nothing after
// them.
juce::MemoryBlock utf8 (const juce::String& text)
{
    return {text.toRawUTF8 (), text.getNumBytesAsUTF8 ()};
}

// The mark comes as ints because a value such as 0xef in braces would be a narrowing error where
// char is signed.
juce::MemoryBlock withPrefix (std::initializer_list<int> mark, const juce::MemoryBlock& body)
{
    juce::MemoryBlock bytes;
    for (auto b : mark)
    {
        const char byte = (char)b;
        bytes.append (&byte, 1);
    }
    bytes.append (body.getData (), body.getSize ());
    return bytes;
}

// The text in UTF-16 or UTF-32 code units, as such an editor writes it.
juce::MemoryBlock wide (const juce::String& text, int unitBytes, bool bigEndian)
{
    juce::MemoryBlock bytes;
    auto put = [&] (juce::uint32 unit)
    {
        for (int i = 0; i < unitBytes; ++i)
        {
            // The shift picks the byte to write next. For 0xfeff in two bytes, big endian shifts
            // by 8 and then 0, giving fe ff; little endian shifts by 0 and then 8, giving ff fe.
            // With four bytes, little endian gives ff fe 00 00.
            const auto shift = 8 * (bigEndian ? unitBytes - 1 - i : i);
            const char b = (char)((unit >> shift) & 0xff);
            bytes.append (&b, 1);
        }
    };
    // The mark goes through the same function as the text, so its width and byte order agree with
    // what follows it.
    put (0xfeff);
    for (auto p = text.getCharPointer (); !p.isEmpty ();)
        put ((juce::uint32)p.getAndAdvance ()); // the texts here are ASCII
    return bytes;
}

// One reader together with a text it accepts when there is no mark.
struct Document
{
    const char* what;
    juce::String text;
    // Whether a reader takes the bytes, and what it read, as text.
    std::function<juce::String (const juce::MemoryBlock&)> read;
};

// The lambdas copy the folder's path and the helpers they use, so they stay valid after this
// function returns.
std::vector<Document> documents (const juce::File& folder)
{
    const auto preset = presetText ({"Warm", presetA, bankA, "Pads", "0", "Bank"});
    const juce::String favourites = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PRESET_FAVOURITES>\n"
                                    "  <FAVOURITE presetId=\"" +
                                    presetA + "\" bankId=\"" + bankA +
                                    "\"/>\n"
                                    "</PRESET_FAVOURITES>\n";
    // The parsed document is returned as text, so equal results mean equal content and not just
    // that both parsed.
    const auto asText = [] (const std::unique_ptr<juce::XmlElement>& xml)
    { return xml == nullptr ? juce::String ("refused") : xml->toString (); };
    const auto fileOf = [folder] (const juce::MemoryBlock& bytes, const char* name)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.getData (), bytes.getSize ());
        return file;
    };

    return {
        {"preset file", preset,
         [=] (const juce::MemoryBlock& b) { return asText (loadPresetXmlFile (fileOf (b, "p.xml"))); }},
        {"preset in the library listing", preset,
         [=] (const juce::MemoryBlock& b)
         {
             const auto library = folder.getChildFile ("Library");
             // The listing is counted below, so what an earlier call left here must go first.
             library.deleteRecursively ();
             library.getChildFile (bankA).createDirectory ();
             library.getChildFile (bankA + "/" + presetA + ".xml").replaceWithData (b.getData (), b.getSize ());
             const auto listed = scanPresetFolder (library, false);
             return listed.size () == 1 ? listed[0].name + " " + listed[0].presetId : juce::String ("refused");
         }},
        {"imported preset", preset,
         [] (const juce::MemoryBlock& b)
         {
             juce::MemoryInputStream in (b, false);
             std::vector<ImportedPreset> out;
             // The preset is looked at when the error is empty; otherwise the error text itself is
             // the result, unlike the "refused" of the other readers.
             const auto error = readPresetBackup (
                 in, false, "PARAMETERS", testIdentity (), [] (const juce::String&) { return true; }, out);
             return error.isNotEmpty () ? error : out[0].xml->toString ();
         }},
        {"favourites", favourites,
         [=] (const juce::MemoryBlock& b) { return asText (readFavouritesDocument (fileOf (b, "f.xml"))); }},
        {"outside XML", favourites,
         [=] (const juce::MemoryBlock& b) { return asText (parseOutsideXml (b.getData (), b.getSize ())); }},
    };
}
} // namespace

TEST (ByteOrderMarks, Utf8MarkReadsExactlyAsTheSameBytesWithout)
{
    TempFolder temp;
    for (const auto& document : documents (temp.folder))
    {
        const auto plain = document.read (utf8 (document.text));
        // Without these two checks a reader that refused both forms would give equal results and
        // pass. "Invalid" is how the importer's error would show.
        ASSERT_NE (plain, "refused") << document.what;
        ASSERT_FALSE (plain.startsWith ("Invalid")) << document.what << ": " << plain;
        EXPECT_EQ (document.read (withPrefix ({0xef, 0xbb, 0xbf}, utf8 (document.text))), plain) << document.what;
    }
}

TEST (ByteOrderMarks, OtherMarksAreRefusedAsAnyUnreadableFile)
{
    TempFolder temp;
    for (const auto& document : documents (temp.folder))
    {
        // What the reader says of a file that is not XML at all.
        const auto refusal = document.read (utf8 ("not xml"));
        // The first four are consistent wide text; the next two have a mark that contradicts the
        // bytes after it. The last shows that skipping one UTF-8 mark does not mean skipping a
        // second.
        const std::pair<const char*, juce::MemoryBlock> marked[] = {
            {"UTF-16 LE", wide (document.text, 2, false)},
            {"UTF-16 BE", wide (document.text, 2, true)},
            {"UTF-32 LE", wide (document.text, 4, false)},
            {"UTF-32 BE", wide (document.text, 4, true)},
            {"UTF-16 LE mark before UTF-8", withPrefix ({0xff, 0xfe}, utf8 (document.text))},
            {"UTF-16 BE mark before UTF-8", withPrefix ({0xfe, 0xff}, utf8 (document.text))},
            {"two UTF-8 marks", withPrefix ({0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf}, utf8 (document.text))},
        };
        for (const auto& [what, bytes] : marked)
            EXPECT_EQ (document.read (bytes), refusal) << document.what << ", " << what;
    }
}
