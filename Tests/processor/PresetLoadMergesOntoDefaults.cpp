/*
 * Follows a preset from its document to the sounding state: merging onto the defaults, applying,
 * loading from the user library and deciding when a load may begin. Merged trees are inspected
 * directly, while the apply and load tests look at live parameters, the current preset and the
 * reset flags. Refused or missing presets are checked against a snapshot taken beforehand. Most
 * tests first set a parameter to a value of its own, so that kept, default and loaded values can
 * be told apart.
 */
#include <gtest/gtest.h>

#include "presets/PresetFile.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetValidation.h"
#include "processor/FMProcessor.h"

#include <atomic>
#include <thread>

using namespace kelvo;

namespace
{
const juce::String userBank = "11111111-2222-4333-8444-555555555555";

// An unknown ID gives -12345, a value no test here expects, so a misspelt ID shows up as a failed
// comparison and not as a crash.
float plain (FMProcessor& p, const juce::String& id)
{
    auto* param = p.getParameter (id);
    return param != nullptr ? param->convertFrom0to1 (param->getValue ()) : -12345.0f;
}

// A failed ASSERT leaves this helper alone; the calling test records the failure and carries on.
void setPlain (FMProcessor& p, const juce::String& id, float value)
{
    auto* param = p.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// The default state stores plain values, so the result compares directly with plain().
float defaultOf (FMProcessor& p, const juce::String& id)
{
    return (float)(double)p.getDefaultState ().getChildWithProperty ("id", id).getProperty ("value");
}

// Uses the same marker as plain() for an ID that is not in the tree.
float valueIn (const juce::ValueTree& state, const juce::String& id)
{
    const auto child = state.getChildWithProperty ("id", id);
    return child.isValid () ? (float)(double)child.getProperty ("value") : -12345.0f;
}

// Values are stored as text, as they would be after reading a file, so the merge has to parse
// them. The name on the root lets a test check that it is not carried over.
juce::ValueTree presetTree (std::initializer_list<std::pair<const char*, const char*>> params)
{
    juce::ValueTree preset ("PARAMETERS");
    preset.setProperty ("name", "From The File", nullptr);
    for (const auto& [id, value] : params)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", value, nullptr);
        preset.appendChild (child, nullptr);
    }
    return preset;
}

// Every test starts without user files: no settings, no user library, no favourites.
struct PresetLoad : ::testing::Test
{
    static void clearUserFiles ()
    {
        juce::File ("~/.config/Kelvo Audio").deleteRecursively ();
        juce::File ("~/.config/Kelvo Vorrel").deleteRecursively ();
    }
    void SetUp () override { clearUserFiles (); }
    void TearDown () override { clearUserFiles (); }
};
} // namespace

// Three outcomes are told apart: the current value stays, the preset's value is taken and brought
// into range, or the default applies.
TEST_F (PresetLoad, MergeKeepsPerUserAndOutputValuesAndSnapsTheRest)
{
    FMProcessor p;
    // These five belong to the user or the output. Their current values differ from the ones the
    // preset offers below.
    setPlain (p, "midiChannel", 5.0f);
    setPlain (p, "pitchBendRange", 7.0f);
    setPlain (p, "volumeDb", -6.0f);
    setPlain (p, "masterLimiterEnabled", 0.0f);
    setPlain (p, "volumeModeOn", 1.0f);
    // Half the default plus one moves the cutoff away from its default; the next line makes sure
    // of it, as otherwise the last check on filterCutoff would prove nothing.
    setPlain (p, "filterCutoff", defaultOf (p, "filterCutoff") * 0.5f + 1.0f);
    ASSERT_NE (plain (p, "filterCutoff"), defaultOf (p, "filterCutoff"));

    const auto merged = p.buildPresetLoadState (presetTree ({
        {"midiChannel", "9"},
        {"pitchBendRange", "2"},
        {"volumeDb", "1"},
        {"masterLimiterEnabled", "1"},
        {"volumeModeOn", "0"},
        {"drive", "250"},          // above its maximum of 100
        {"operatorCount", "1.4"},  // between two steps of 0, 1, 2
        {"echoMix", " 12.5 "},     // blanks around a number are fine
        {"effectSlot1Mix", "abc"}, // not a number: the default stays
        {"noSuchParameter", "3"},
        {"", "1"},
    }));
    ASSERT_TRUE (merged.isValid ());

    EXPECT_EQ (merged.getType (), p.getDefaultState ().getType ());
    // The merged tree has the shape of the default state: the unknown and the empty ID add no
    // entry, and nothing is lost.
    EXPECT_EQ (merged.getNumChildren (), p.getDefaultState ().getNumChildren ());
    EXPECT_FALSE (merged.hasProperty ("name"));
    EXPECT_FALSE (merged.getChildWithProperty ("id", "noSuchParameter").isValid ());

    // 5 is the current value; the preset asked for 9.
    EXPECT_EQ (valueIn (merged, "midiChannel"), 5.0f);
    EXPECT_EQ (valueIn (merged, "pitchBendRange"), 7.0f);
    EXPECT_EQ (valueIn (merged, "volumeDb"), -6.0f);
    EXPECT_EQ (valueIn (merged, "masterLimiterEnabled"), 0.0f);
    EXPECT_EQ (valueIn (merged, "volumeModeOn"), 1.0f);
    // 250 is limited to the maximum of 100, and below 1.4 goes to the nearest step, 1.
    EXPECT_EQ (valueIn (merged, "drive"), 100.0f);
    EXPECT_EQ (valueIn (merged, "operatorCount"), 1.0f);
    EXPECT_EQ (valueIn (merged, "echoMix"), 12.5f);
    EXPECT_EQ (valueIn (merged, "effectSlot1Mix"), defaultOf (p, "effectSlot1Mix"));
    // Absent from the preset: the default, not the current value.
    EXPECT_EQ (valueIn (merged, "filterCutoff"), defaultOf (p, "filterCutoff"));

    // An invalid tree in gives an invalid tree out, which a caller can tell from a merge with the
    // defaults.
    EXPECT_FALSE (p.buildPresetLoadState ({}).isValid ());
}

// Goes through all four combinations of the two pins. A pinned group keeps its current values, an
// unpinned one takes the preset's.
TEST_F (PresetLoad, PinsKeepTheirGroups)
{
    struct Group
    {
        const char* id;
        // Chosen to differ from inPreset in every row, so the two outcomes cannot be confused.
        float current;
        const char* inPreset;
        bool effects; // false: the sequencer pin's group
    };
    const Group groups[] = {
        {"effectsEnabled", 0.0f, "1", true},
        {"effectSlot1Type", 5.0f, "2", true},
        {"effectSlot2Mix", 80.0f, "10", true},
        {"echoMix", 40.0f, "10", true},
        {"reverbOn", 1.0f, "0", true},
        {"standaloneTempoBpm", 140.0f, "90", false},
        {"arpOn", 1.0f, "0", false},
        {"seqRateDivisionIndex", 2.0f, "7", false},
        {"virtualKeyboardLowerOctave", 1.0f, "4", false},
    };

    // Bit 0 pins the effects and bit 1 the sequencer: 0 is none, 1 effects, 2 sequencer, 3 both.
    for (int pins = 0; pins < 4; ++pins)
    {
        // A new processor for each combination, so no value or pin carries over.
        FMProcessor p;
        p.effectsPinned = (pins & 1) != 0;
        p.sequencerPinned = (pins & 2) != 0;

        std::initializer_list<std::pair<const char*, const char*>> none{};
        auto preset = presetTree (none);
        for (const auto& g : groups)
        {
            ASSERT_NE (p.getParameter (g.id), nullptr) << g.id;
            setPlain (p, g.id, g.current);
            juce::ValueTree child ("PARAM");
            child.setProperty ("id", g.id, nullptr);
            child.setProperty ("value", g.inPreset, nullptr);
            preset.appendChild (child, nullptr);
        }
        // drive belongs to neither group and must follow the preset under all four combinations.
        juce::ValueTree drive ("PARAM");
        drive.setProperty ("id", "drive", nullptr);
        drive.setProperty ("value", "20", nullptr);
        preset.appendChild (drive, nullptr);

        const auto merged = p.buildPresetLoadState (preset);
        for (const auto& g : groups)
        {
            const bool kept = g.effects ? p.effectsPinned : p.sequencerPinned;
            // The kept value is read from the parameter and not from the table, since the
            // parameter may have settled on a slightly different number. For effectSlot2Mix that
            // is about 80 when pinned and 10 when not.
            const float expected = kept ? plain (p, g.id) : (float)juce::String (g.inPreset).getDoubleValue ();
            EXPECT_EQ (valueIn (merged, g.id), expected) << g.id << " pins " << pins;
        }
        EXPECT_EQ (valueIn (merged, "drive"), 20.0f) << "pins " << pins;
    }
}

// A refusal has to be complete: no parameter, no current preset and no voice reset may come from a
// document that fails a check.
TEST_F (PresetLoad, RefusedDocumentsChangeNothing)
{
    FMProcessor p;
    setPlain (p, "drive", 33.0f);
    p.setCurrentPreset (
        []
        {
            PresetInfo info;
            info.name = "Before";
            info.presetId = "aaaaaaaa-0000-4000-8000-000000000001";
            return info;
        }());
    const auto before = p.copyCombinedState ();

    // Each document has one fault: a foreign root, a nested parameter, another product, a device
    // between two choices, a choice out of range. All of them set drive to 10, so a partial load
    // would disturb the 33.
    const char* const documents[] = {
        "<OTHER><PARAM id=\"drive\" value=\"10\"/></OTHER>",
        "<PARAMETERS><PARAM id=\"drive\" value=\"10\"><PARAM id=\"x\" value=\"1\"/></PARAM></PARAMETERS>",
        "<PARAMETERS productId=\"com.example.other\" product=\"Other\"><PARAM id=\"drive\" value=\"10\"/></PARAMETERS>",
        "<PARAMETERS><PARAM id=\"drive\" value=\"10\"/><PARAM id=\"effectSlot1Device\" value=\"2.5\"/></PARAMETERS>",
        "<PARAMETERS><PARAM id=\"drive\" value=\"10\"/><PARAM id=\"operatorCount\" value=\"7\"/></PARAMETERS>",
    };
    for (const auto* text : documents)
    {
        auto document = juce::parseXML (text);
        ASSERT_NE (document, nullptr) << text;
        // Cleared before each attempt so that a raised flag can only come from this document.
        p.resetRequested.store (false);
        EXPECT_FALSE (p.applyPresetXml (*document)) << text;
        EXPECT_FALSE (p.resetRequested.load ()) << text;
        // Compares the whole combined state, so a change to any parameter is found, not just one
        // to drive.
        EXPECT_TRUE (p.copyCombinedState ().isEquivalentTo (before)) << text;
    }
    EXPECT_EQ (p.getCurrentPreset ().name, "Before");
    EXPECT_EQ (plain (p, "drive"), 33.0f);

    // The same document with a usable choice is applied, and the voices are reset.
    auto accepted = juce::parseXML (
        "<parameters><PARAM id=\"drive\" value=\"10\"/><PARAM id=\"operatorCount\" value=\"2\"/></parameters>");
    // The lower-case root is accepted here.
    EXPECT_TRUE (p.applyPresetXml (*accepted));
    EXPECT_TRUE (p.resetRequested.load ());
    // The smoothers are reset along with the voices.
    EXPECT_TRUE (p.smoothersNeedReset.load ());
    EXPECT_EQ (plain (p, "drive"), 10.0f);
    EXPECT_EQ (plain (p, "operatorCount"), 2.0f);
    // Applying a document alone does not make it the current preset.
    EXPECT_EQ (p.getCurrentPreset ().name, "Before");
}

// Sets the time stamp and flags by hand instead of running blocks, so each reason for being ready
// is tested by itself.
TEST_F (PresetLoad, ReadinessFollowsTheFadeAndTheAudioThread)
{
    FMProcessor p;
    // The idle limit is worked out from rate and block size, so both must be set before the times
    // below mean anything.
    p.setRateAndBufferSizeDetails (48000.0, 512);

    EXPECT_TRUE (p.isReadyForPresetLoad ()); // no block yet

    const auto ticksPerSecond = juce::Time::getHighResolutionTicksPerSecond ();
    // Gives the tick count of a moment s seconds in the past, as if a block had started then.
    const auto secondsAgo = [&] (double s)
    { return juce::Time::getHighResolutionTicks () - (juce::int64) (s * (double)ticksPerSecond); };

    // A block of 512 at 48 kHz lasts 0.01067 s; the audio thread counts as
    // idle 0.1 s after that.
    p.blockStartTime.store (secondsAgo (0.0));
    EXPECT_FALSE (p.isReadyForPresetLoad ());
    // The limit is 0.01067 + 0.1, about 0.111 s: 0.09 lies below it and 0.13 above, with room for
    // a slow test machine.
    p.blockStartTime.store (secondsAgo (0.09));
    EXPECT_FALSE (p.isReadyForPresetLoad ());
    p.blockStartTime.store (secondsAgo (0.13));
    EXPECT_TRUE (p.isReadyForPresetLoad ());

    p.blockStartTime.store (secondsAgo (0.0));
    // With a block just started, the finished fade is the sole reason for being ready.
    p.presetFadeComplete.store (true);
    EXPECT_TRUE (p.isReadyForPresetLoad ());
    p.presetFadeComplete.store (false);

    // A suspended processor renders nothing, so no fade is needed. Once it is resumed, the recent
    // block counts again.
    p.suspendProcessing (true);
    EXPECT_TRUE (p.isReadyForPresetLoad ());
    p.suspendProcessing (false);
    EXPECT_FALSE (p.isReadyForPresetLoad ());

    // A longer block gives the audio thread longer: 48000 samples last a second.
    p.setRateAndBufferSizeDetails (48000.0, 48000);
    // The limit is now about 1.1 s, so half a second is still too soon, although it would have
    // been plenty with blocks of 512.
    p.blockStartTime.store (secondsAgo (0.5));
    EXPECT_FALSE (p.isReadyForPresetLoad ());
}

// Saving does three things checked here: it writes the file, makes the preset current and lets the
// library list it.
TEST_F (PresetLoad, SavedPresetLandsInTheUserLibraryAndBecomesCurrent)
{
    FMProcessor p;
    setPlain (p, "drive", 42.0f);
    ASSERT_EQ (saveUserPreset (p, "My Sound", "Keys", false, "", "My Bank", userBank, {}),
               PresetSaveResult::presetSaved);

    const auto& current = p.getCurrentPreset ();
    EXPECT_EQ (current.name, "My Sound");
    EXPECT_EQ (current.category, "Keys");
    EXPECT_EQ (current.bankId, userBank);
    EXPECT_FALSE (current.isFactory.load ());
    ASSERT_TRUE (isValidPresetUuid (current.presetId.get ()));

    // The expected path is built separately from HOME, the bank ID and the preset ID, so a change
    // in the folder layout is noticed.
    const auto home = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    const auto file =
        home.getChildFile (".config/Kelvo Vorrel/Presets/" + userBank + "/" + current.presetId.get () + ".xml");
    EXPECT_TRUE (file.existsAsFile ());

    const auto listed = loadPresetLibrary (p);
    ASSERT_EQ (listed.size (), 1u);
    EXPECT_EQ (juce::File (listed[0].file), file);
    EXPECT_TRUE (isCurrentPreset (p, listed[0]));
    // The same entry with its factory flag raised is no longer the current preset: matching IDs
    // alone are not enough.
    auto other = listed[0];
    other.factory = true;
    EXPECT_FALSE (isCurrentPreset (p, other));
}

// Besides the sound, a load clears the held maxima, so peaks from the previous preset do not
// linger.
TEST_F (PresetLoad, LibraryPresetLoadsAndBecomesCurrentWithFreshMaxima)
{
    FMProcessor p;
    setPlain (p, "drive", 42.0f);
    ASSERT_EQ (saveUserPreset (p, "Loaded Sound", "Bass", false, "", "My Bank", userBank, {}),
               PresetSaveResult::presetSaved);
    const auto id = p.getCurrentPreset ().presetId.get ();

    // The current preset is emptied and drive moved to 5, so the name and the 42 found later must
    // come from the file.
    p.setCurrentPreset ({});
    setPlain (p, "drive", 5.0f);
    // Both maxima start above zero, as otherwise the final checks would pass without a reset.
    p.cpuLoadPeak.store (55.0f);
    p.outputPeakHold.store (0.7f);

    p.loadLibraryPreset (id, userBank);
    EXPECT_EQ (plain (p, "drive"), 42.0f);
    EXPECT_EQ (p.getCurrentPreset ().name, "Loaded Sound");
    EXPECT_EQ (p.getCurrentPreset ().category, "Bass");
    EXPECT_EQ (p.getCurrentPreset ().presetId, id);
    EXPECT_EQ (p.getCurrentPreset ().bankId, userBank);
    EXPECT_EQ (p.cpuLoadPeak.load (), 0.0f);
    EXPECT_EQ (p.outputPeakHold.load (), 0.0f);
}

// Tries four ways for a load to fail on one processor and compares with the same snapshot after
// each.
TEST_F (PresetLoad, MissingOrSpoiltPresetLeavesEverythingAsItWas)
{
    FMProcessor p;
    ASSERT_EQ (saveUserPreset (p, "Fragile", "Pads", false, "", "My Bank", userBank, {}),
               PresetSaveResult::presetSaved);
    const auto id = p.getCurrentPreset ().presetId.get ();
    const juce::File file (loadPresetLibrary (p).front ().file);

    PresetInfo before;
    before.name = "Still Here";
    p.setCurrentPreset (before);
    setPlain (p, "drive", 61.0f);
    // A failed load must leave the maxima alone too; this value shows whether it did.
    p.cpuLoadPeak.store (12.0f);
    const auto state = p.copyCombinedState ();

    const auto expectUnchanged = [&] (const char* what)
    {
        EXPECT_TRUE (p.copyCombinedState ().isEquivalentTo (state)) << what;
        EXPECT_EQ (p.getCurrentPreset ().name, "Still Here") << what;
        EXPECT_EQ (p.cpuLoadPeak.load (), 12.0f) << what;
    };

    // The preset ID is right but the bank is not; both have to match.
    p.loadLibraryPreset (id, "99999999-8888-4777-8666-555555555555");
    expectUnchanged ("other bank");
    p.loadLibraryPreset (id.toUpperCase (), userBank);
    expectUnchanged ("IDs compare exactly");

    // Listed, then spoilt before the load: the identity no longer fits.
    loadPresetLibrary (p);
    // The file stays well-formed XML with its IDs unchanged, so the product ID is what makes it
    // unusable.
    auto xml = juce::parseXML (file);
    xml->setAttribute ("productId", "com.example.other");
    ASSERT_TRUE (file.replaceWithText (xml->toString ()));
    p.loadLibraryPreset (id, userBank);
    expectUnchanged ("foreign product");

    // The listing may still know the preset, but its file is gone.
    ASSERT_TRUE (file.deleteFile ());
    p.loadLibraryPreset (id, userBank);
    expectUnchanged ("deleted");
}

// One thread replaces the current preset without pause while this one reads its texts and saves
// the state.
TEST_F (PresetLoad, CurrentPresetTextsReadWhileWrittenFromAnotherThread)
{
    FMProcessor p;
    // Two names of very different length, each made of a single letter: a text mixed from both, or
    // cut short, would equal neither.
    const juce::String names[] = {juce::String::repeatedString ("a", 100), juce::String::repeatedString ("b", 3)};

    std::atomic<bool> running{true};
    std::thread writer (
        [&]
        {
            // Name and category swap between the two texts from one pass to the next, so both
            // fields change in length with each write.
            for (int i = 0; running.load (); ++i)
            {
                PresetInfo info;
                info.name = names[i & 1];
                info.category = names[(i + 1) & 1];
                p.setCurrentPreset (info);
            }
        });

    // A host saving its project from a thread of its own.
    int seen = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const auto name = p.getCurrentPreset ().name.get ();
        // The name a new processor starts with; seeing it means the writer has not got through
        // yet.
        if (name != "Init")
        {
            EXPECT_TRUE (name == names[0] || name == names[1]);
            ++seen;
        }
        // Ten full saves spread over the 2000 reads, at passes 0, 200, 400 and so on.
        if (i % 200 == 0)
        {
            juce::MemoryBlock blob;
            p.getStateInformation (blob);
            // More than the eight header bytes, so some state was written.
            EXPECT_GT (blob.getSize (), 8u);
        }
    }
    // The writer loops until this is cleared, so joining first would wait forever.
    running.store (false);
    writer.join ();
    // Without at least one written name seen, the loop would have passed without testing anything.
    EXPECT_GT (seen, 0);
}

TEST_F (PresetLoad, TwoFilesWithOneIdNeverLoadInEachOthersPlace)
{
    // Two user presets saved apart, then the second file given the first's
    // IDs, as a copy made by hand would have them.
    FMProcessor p;
    // The two presets differ in drive, 20 and 70, which shows whose sound a load has brought.
    setPlain (p, "drive", 20.0f);
    ASSERT_EQ (saveUserPreset (p, "First", "Bass", false, "", "My Bank", userBank, {}), PresetSaveResult::presetSaved);
    const auto id = p.getCurrentPreset ().presetId.get ();
    setPlain (p, "drive", 70.0f);
    ASSERT_EQ (saveUserPreset (p, "Second", "Bass", false, "", "My Bank", userBank, {}), PresetSaveResult::presetSaved);
    const auto secondId = p.getCurrentPreset ().presetId.get ();
    ASSERT_NE (secondId, id);

    juce::File secondFile;
    // The file is found through the listing while its ID is still its own; after the edit below
    // the two could not be told apart this way.
    for (const auto& entry : loadPresetLibrary (p))
        if (entry.presetId == secondId)
            secondFile = juce::File (entry.file);
    ASSERT_TRUE (secondFile.existsAsFile ());
    auto xml = juce::parseXML (secondFile);
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("presetId", id);
    ASSERT_TRUE (secondFile.replaceWithText (xml->toString ()));

    // Each listed entry loads its own file's sound: the second, which now
    // repeats the first's IDs, is no longer offered.
    const auto listed = loadPresetLibrary (p);
    ASSERT_FALSE (listed.empty ());
    int withTheId = 0;
    for (const auto& entry : listed)
    {
        if (entry.presetId != id || entry.bankId != userBank)
            continue;
        ++withTheId;
        // 1 is neither 20 nor 70, so a load that does nothing is noticed.
        setPlain (p, "drive", 1.0f);
        ASSERT_TRUE (p.loadLibraryPreset (entry.presetId, entry.bankId).wasOk ());
        // The expected value is read from the entry's own file, so the check holds whichever of
        // the two files is listed.
        const auto own = juce::parseXML (juce::File (entry.file));
        ASSERT_NE (own, nullptr);
        const auto* driveInFile = own->getChildByAttribute ("id", "drive");
        ASSERT_NE (driveInFile, nullptr);
        EXPECT_FLOAT_EQ (plain (p, "drive"), (float)driveInFile->getDoubleAttribute ("value")) << entry.name;
        EXPECT_EQ (p.getCurrentPreset ().name, entry.name);
    }
    // Exactly one entry may carry the shared ID. None would mean the original was hidden too, and
    // with two a load by ID would be ambiguous.
    EXPECT_EQ (withTheId, 1);
    // The hidden file is left as it is.
    EXPECT_TRUE (secondFile.existsAsFile ());
}
