// A host hands back whatever its project file holds. Damaged or hostile state
// blobs are refused within a time limit, change no parameter and no part of
// the preset identity, and the instrument plays on.
#include "presets/PresetValidation.h"
#include "processor/PluginState.h"
#include "processor/ProcessorRenderSupport.h"
#include "support/EndsInTime.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
std::string blobText (const juce::MemoryBlock& blob)
{
    // "VC2!", the 32-bit text length, the text, a closing zero.
    const auto* bytes = static_cast<const char*> (blob.getData ());
    return std::string (bytes + 8, blob.getSize () - 9);
}

juce::MemoryBlock makeBlob (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int)text.size ());
    out.write (text.data (), text.size ());
    out.writeByte (0);
    return out.getMemoryBlock ();
}

// Every occurrence of from replaced by to.
std::string replaceAll (std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size ()))
        text.replace (at, from.size (), to);
    return text;
}

// The real state with every value's quotes taken away: value=20 instead of value="20".
std::string withUnquotedValues (const std::string& text)
{
    std::string result;
    result.reserve (text.size ());
    const std::string key = "value=\"";
    size_t from = 0;
    for (auto at = text.find (key); at != std::string::npos; at = text.find (key, from))
    {
        const auto close = text.find ('"', at + key.size ());
        result += text.substr (from, at - from) + "value=" + text.substr (at + key.size (), close - at - key.size ());
        from = close + 1;
    }
    return result + text.substr (from);
}

std::string insertBeforeEndTag (std::string text, const std::string& inserted)
{
    const auto at = text.rfind ("</PARAMETERS>");
    text.insert (at, inserted);
    return text;
}

struct HostileState : ::testing::Test
{
    std::unique_ptr<FMProcessor> processor = makePreparedProcessor ();
    juce::MemoryBlock realBlob;

    void SetUp () override
    {
        // Values away from their defaults, so that a refusal that reset
        // anything would show.
        setPlainValue (*processor, "tone", 20.0f);
        setPlainValue (*processor, "reverbOn", 1.0f);
        setPlainValue (*processor, "operatorCount", 2.0f);
        processor->getCurrentPreset ().name = "Kept Name";
        processor->getCurrentPreset ().presetId = "kept-id";
        processor->getStateInformation (realBlob);
        ASSERT_GT (realBlob.getSize (), 100000u) << "a real state holds every parameter";
    }

    std::vector<float> values () const
    {
        std::vector<float> all;
        for (auto* tree : {&processor->getMainTree (), &processor->getInternalTree ()})
            for (auto* p : tree->processor.getParameters ())
                all.push_back (p->getValue ());
        return all;
    }

    juce::StringArray identity () const
    {
        auto& preset = processor->getCurrentPreset ();
        return {preset.name.get (),   preset.category.get (), preset.presetId.get (),
                preset.bankId.get (), preset.author.get (),   preset.isFactory.load () ? "1" : "0"};
    }

    void expectRefused (const juce::MemoryBlock& blob, const std::string& what)
    {
        juce::ValueTree state;
        CurrentPresetRecord record;
        bool accepted = true;
        endsInTime ([&]
                    { accepted = readStateBlob (blob.getData (), (int)blob.getSize (), "PARAMETERS", record, state); },
                    what + " (reader)");
        EXPECT_FALSE (accepted) << what;

        const auto before = values ();
        const auto identityBefore = identity ();
        endsInTime ([&] { processor->setStateInformation (blob.getData (), (int)blob.getSize ()); },
                    what + " (processor)");
        EXPECT_EQ (values (), before) << what << ": a refused state changed a parameter";
        EXPECT_EQ (identity (), identityBefore) << what << ": a refused state changed the preset identity";

        // The next blocks play the note.
        EXPECT_GT (renderBlocks (*processor, 8, 512, noteOnAt (0, 60)).peak (), 0.01f) << what;
        renderBlocks (*processor, 1, 512, noteOffAt (0, 60));
    }
};
} // namespace

TEST_F (HostileState, TheUnchangedRealBlobIsAccepted)
{
    // The control for every case below: the same bytes unharmed restore.
    auto fresh = makePreparedProcessor ();
    fresh->setStateInformation (realBlob.getData (), (int)realBlob.getSize ());
    EXPECT_FLOAT_EQ (fresh->getRawParameterValue ("tone")->load (), 20.0f);
    EXPECT_EQ (fresh->getCurrentPreset ().name.get (), "Kept Name");
}

TEST_F (HostileState, ReproducersAreRefusedInTimeAndChangeNothing)
{
    const auto real = blobText (realBlob);
    const std::string root = "<PARAMETERS>";
    const std::string end = "</PARAMETERS>";

    std::string nested = root;
    for (int i = 0; i < 30000; ++i)
        nested += "<a>";
    for (int i = 0; i < 30000; ++i)
        nested += "</a>";
    nested += end;

    std::string million = root;
    million.reserve (26 * 1000000 + 32);
    for (int i = 0; i < 1000000; ++i)
        million += "<PARAM id=\"p\" value=\"0\"/>";
    million += end;

    // More elements than any state holds, in a text of well below the size limit.
    std::string manyElements = root;
    for (int i = 0; i < 40000; ++i)
        manyElements += "<P/>";
    manyElements += end;

    const std::string longName = "<PARAMETERS kelvovorrelPresetName=\"" + std::string (20 * 1024 * 1024, 'n') + "\">" +
                                 "<PARAM id=\"tone\" value=\"50\"/>" + end;

    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"an instruction followed by text", root + "<?x?>text" + end},
        {"a real state with an instruction and text before its end", insertBeforeEndTag (real, "<?x?>t")},
        {"64 bytes of 0xF0 before the end tag", insertBeforeEndTag (real, std::string (64, '\xF0'))},
        {"1 MB of 0xF0 before the end tag", insertBeforeEndTag (real, std::string (1024 * 1024, '\xF0'))},
        {"30,000 levels of nesting", nested},
        {"a million PARAM children", million},
        {"40,000 elements", manyElements},
        {"a 20 MB preset name", longName},
        {"a real state cut inside its end tag", real.substr (0, real.size () - 3)},
        {"a real state with a zero byte inside", real.substr (0, 5000) + std::string (1, '\0') + real.substr (5001)},
        {"a document type", "<!DOCTYPE PARAMETERS [<!ENTITY e \"x\">]>" + real},
        // Text the framework's lenient parser reads as some other document.
        {"a repeated attribute", replaceAll (real, "<PARAM id=\"tone\"", "<PARAM id=\"tone\" id=\"volumeDb\"")},
        {"a repeated preset name",
         replaceAll (real, "kelvovorrelPresetName=", "kelvovorrelPresetName=\"x\" kelvovorrelPresetName=")},
        {"unquoted values", withUnquotedValues (real)},
        {"no space between attributes", replaceAll (real, "\" value=", "\"value=")},
        {"a control byte in a value", replaceAll (real, "Kept Name", "Kept\x01Name")},
        {"a control byte between elements", insertBeforeEndTag (real, "\x1b")},
        {"a character reference to a control character", replaceAll (real, "Kept Name", "Kept&#x7;Name")},
        {"U+FFFE in the preset name", replaceAll (real, "Kept Name", "Kept Name\xEF\xBF\xBE")},
        {"U+FFFF in the preset name", replaceAll (real, "Kept Name", "Kept Name\xEF\xBF\xBF")},
        {"an end tag that names another element", replaceAll (real, "<PARAM id=\"tone\"", "<X></Y><PARAM id=\"tone\"")},
        {"a second root", real + "<PARAMETERS/>"},
    };

    for (const auto& c : cases)
        expectRefused (makeBlob (c.text), c.what);

    // The 43-byte blob exactly as a damaged project holds it.
    EXPECT_EQ (makeBlob (cases[0].text).getSize (), 43u);
}

TEST_F (HostileState, MutatedRealBlobsChangeNothingWhenRefused)
{
    // 2,000 copies of a real blob, each hit by a few random byte changes,
    // insertions, deletions or a cut; the seed keeps the run repeatable.
    std::mt19937 random (20261226u);
    const auto* original = static_cast<const char*> (realBlob.getData ());
    const std::string bytes (original, realBlob.getSize ());
    int refused = 0;

    endsInTime (
        [&]
        {
            for (int n = 0; n < 2000; ++n)
            {
                auto mutated = bytes;
                const int edits = 1 + (int)(random () % 4);
                for (int e = 0; e < edits; ++e)
                {
                    const auto at = (size_t)(random () % mutated.size ());
                    switch (random () % 4)
                    {
                    case 0:
                        mutated[at] = (char)(random () & 0xff);
                        break;
                    case 1:
                        mutated.insert (at, 1, (char)(random () & 0xff));
                        break;
                    case 2:
                        mutated.erase (at, 1 + random () % 16);
                        break;
                    default:
                        mutated.resize (juce::jmax ((size_t)1, at));
                        break;
                    }
                }

                juce::ValueTree state;
                CurrentPresetRecord record;
                if (readStateBlob (mutated.data (), (int)mutated.size (), "PARAMETERS", record, state))
                    continue; // a change the reader accepts is a different, valid state

                ++refused;
                const auto before = values ();
                const auto identityBefore = identity ();
                processor->setStateInformation (mutated.data (), (int)mutated.size ());
                if (values () != before || identity () != identityBefore)
                {
                    ADD_FAILURE () << "mutation " << n << " was refused but changed the instrument";
                    return;
                }
            }
        },
        "2,000 mutated blobs", 600);

    // Most random damage breaks the markup or the length; the loop must have
    // exercised the refusal path well.
    EXPECT_GT (refused, 500);
    EXPECT_GT (renderBlocks (*processor, 8, 512, noteOnAt (0, 60)).peak (), 0.01f);
}

TEST (StateEndTagCheck, ReadsOnlyTheBytesItIsGiven)
{
    const struct
    {
        std::string bytes;
        bool complete;
    } cases[] = {
        {"<PARAMETERS></PARAMETERS>", true},
        {"<PARAMETERS></PARAMETERS >\r\n ", true},
        {"<PARAMETERS/>", true},
        {"<PARAMETERS></PARAMETERS", false},
        {"<PARAMETERS></PARAMETER>", false},
        {"<PARAMETERS></parameters>", false},
        {"<PARAMETERS></XPARAMETERS>", false},
        {"PARAMETERS>", false},
        {">", false},
        {"", false},
        {std::string (64, '\xF0') + "</PARAMETERS>", true}, // the bytes before the tag are the parser's to judge
        {"</PARAMETERS>" + std::string (3, '\xF0'), false},
    };
    for (const auto& c : cases)
    {
        // An exact-size heap copy, so that a read past the end shows under AddressSanitizer.
        std::vector<char> exact (c.bytes.begin (), c.bytes.end ());
        EXPECT_EQ (endsWithCompleteEndTag (exact.data (), exact.size (), "PARAMETERS"), c.complete) << c.bytes;
    }
}

TEST_F (HostileState, Utf8ByteOrderMarkRestoresAsTheSameStateWithoutIt)
{
    const auto text = blobText (realBlob);
    auto fresh = makePreparedProcessor ();
    fresh->setStateInformation (makeBlob ("\xef\xbb\xbf" + text).getData (),
                                (int)makeBlob ("\xef\xbb\xbf" + text).getSize ());
    EXPECT_FLOAT_EQ (fresh->getRawParameterValue ("tone")->load (), 20.0f);
    EXPECT_FLOAT_EQ (fresh->getRawParameterValue ("operatorCount")->load (), 2.0f);
    EXPECT_EQ (fresh->getCurrentPreset ().name.get (), "Kept Name");

    // Marks of the wider encodings before the same UTF-8 text are refused.
    expectRefused (makeBlob ("\xff\xfe" + text), "UTF-16 LE mark");
    expectRefused (makeBlob ("\xfe\xff" + text), "UTF-16 BE mark");
    expectRefused (makeBlob (std::string ("\xff\xfe\0\0", 4) + text), "UTF-32 LE mark");
    expectRefused (makeBlob ("\xef\xbb\xbf\xef\xbb\xbf" + text), "two UTF-8 marks");
}
