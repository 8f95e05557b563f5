/*
 * Checks the preset files in the repository against content rules for the bank, the instrument's
 * default state, the instrument's own loading code and the copies placed in the build output. Each
 * test scans the repository folder afresh, and the tests share only two constant folder paths, so
 * they can run in any order. Where parameter values matter, a scanned entry's file is opened again
 * and flattened into a map from id to number, which the counting and comparison code then reads.
 * The copies are compared as text listings of their scanned details.
 */
#include <gtest/gtest.h>

#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetNames.h"
#include "presets/PresetValidation.h"
#include "processor/FMProcessor.h"

#include <algorithm>
#include <map>
#include <set>

using namespace kelvo;

namespace
{
const juce::File repositoryPresets = juce::File (KELVO_SOURCE_DIR).getChildFile ("Presets");
const juce::File artefacts = juce::File (KELVO_TEST_OUTPUT_DIR).getChildFile ("KelvoVorrel_artefacts");

// Order matters in the result, since the text follows the scan order. The file path is left out so
// that copies in different folders can compare equal.
juce::String listing (const std::vector<PresetInfo>& presets)
{
    juce::StringArray lines;
    for (const auto& p : presets)
        lines.add (p.name + "|" + p.category + "|" + p.engineLabel + "|" + p.bankId + "|" + p.presetId +
                   (p.factory ? "|factory" : "|user"));
    return lines.joinIntoString ("\n");
}

// The built program or module at the given name below the build's artefacts, if built.
juce::File builtFile (const juce::String& wildcard, bool folder)
{
    // The search is recursive and takes the first match. With no match the default File comes
    // back, which callers compare against to detect a missing build.
    const auto found =
        artefacts.findChildFiles (folder ? juce::File::findDirectories : juce::File::findFiles, true, wildcard);
    return found.isEmpty () ? juce::File () : found.getFirst ();
}
// The stored parameter values of a preset file.
std::map<juce::String, double> storedValues (const PresetInfo& preset)
{
    std::map<juce::String, double> values;
    // A file that fails to load gives an empty map, so callers must treat an id as possibly
    // absent. If an id occurs twice, the later value wins.
    if (auto document = loadPresetXmlFile (juce::File (preset.file)))
        for (auto* param : document->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    return values;
}

// The sources of the modulation badges that are on and move a control that is
// not at zero (a badge on a silent control answers nothing).
std::set<juce::String> liveBadgeSources (const std::map<juce::String, double>& values)
{
    std::set<juce::String> sources;
    for (const auto& [id, value] : values)
    {
        if (!id.endsWith ("ModeOn") || value < 0.5)
            continue;
        // An id such as "levelModeOn" gives the mode "levelMode" and then the control "level"; its
        // source switches are "levelModeAt", "levelModeSlide" and "levelModeWheel".
        const auto mode = id.dropLastCharacters (2);
        const auto control = mode.dropLastCharacters (4);
        // Only a stored zero rules a badge out. A control absent from the file still counts as
        // live.
        if (values.count (control) != 0 && values.at (control) == 0.0)
            continue;
        for (const char* source : {"At", "Slide", "Wheel"})
            if (values.count (mode + source) != 0 && values.at (mode + source) >= 0.5)
                sources.insert (source);
    }
    return sources;
}
} // namespace

// The bank's promises to a player, counted over the shipped files.
TEST (FactoryPresets, RepositoryHoldsTheWholeFactoryBank)
{
    const juce::StringArray categories{"EP",      "Pads",    "Bass",     "Keys",  "Lead",       "Bells",
                                       "Mallets", "Plucked", "Brass",    "Organ", "Percussion", "Metallic",
                                       "Digital", "FX",      "Sequence", "Arp",   "Matrix",     "Experimental"};
    const auto presets = scanPresetFolder (repositoryPresets, true);
    // Eighteen categories with at least four presets each need 72 files.
    ASSERT_GE (presets.size (), 72u);

    std::map<juce::String, int> perCategory;
    std::set<juce::String> names;
    int sixOperator = 0, twoOperator = 0, withInserts = 0, playingPatterns = 0, expressive = 0;
    std::set<juce::String> builtIns;
    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name.toStdString ());
        const auto values = storedValues (preset);
        EXPECT_EQ (preset.bankId, factoryBankId);
        EXPECT_EQ (preset.bank, "Factory");
        EXPECT_EQ (preset.author, "Kelvo Audio");
        EXPECT_TRUE (preset.factory);
        EXPECT_EQ (validatePresetName (preset.name, maximumPresetNameLength), "");
        // Lower-casing first makes names that differ only in case collide.
        EXPECT_TRUE (names.insert (preset.name.toLowerCase ()).second) << "the name is used twice";
        EXPECT_EQ (juce::File (preset.file).getFileName (), preset.presetId + ".xml");
        EXPECT_TRUE (categories.contains (preset.category)) << preset.category;
        ++perCategory[preset.category];

        // One sentence: it ends with a full stop and holds no other.
        const auto description = preset.description.trim ();
        // Only a full stop followed by a space counts as a break, so "A 1.5 ratio bell." passes
        // and "Soft. Warm." fails.
        EXPECT_TRUE (description.endsWithChar ('.') && !description.dropLastCharacters (1).contains (". "))
            << description;

        // The stored value is a choice index, not a number of operators: 0 means two and 2 means
        // six. An absent value is taken as 1, which adds to neither count.
        const auto count = values.count ("operatorCount") != 0 ? values.at ("operatorCount") : 1.0;
        sixOperator += count == 2.0 ? 1 : 0;
        twoOperator += count == 0.0 ? 1 : 0;

        bool inserts = false;
        for (int slot = 1; slot <= 8; ++slot)
        {
            const auto type = "effectSlot" + juce::String (slot) + "Type";
            inserts = inserts || (values.count (type) != 0 && values.at (type) != 0.0);
        }
        withInserts += inserts ? 1 : 0;

        for (const char* builtIn : {"echoOn", "phaserOn", "flangerOn", "reverbOn"})
            if (values.count (builtIn) != 0 && values.at (builtIn) >= 0.5)
                builtIns.insert (builtIn);

        const bool arp = values.count ("arpOn") != 0 && values.at ("arpOn") >= 0.5;
        const bool seq = values.count ("seqOn") != 0 && values.at ("seqOn") >= 0.5;
        if (preset.category == "Arp")
            EXPECT_TRUE (arp) << "an Arp sound plays the arpeggiator";
        if (preset.category == "Sequence")
            EXPECT_TRUE (seq) << "a Sequence sound plays the sequencer";
        // A pattern counts only in its own category; a Pads preset with the arpeggiator on adds
        // nothing.
        playingPatterns += (preset.category == "Arp" && arp) || (preset.category == "Sequence" && seq) ? 1 : 0;

        const auto badges = liveBadgeSources (values);
        // Wheel is required together with At or Slide, though they may belong to different
        // controls because the set pools the whole preset.
        expressive += (badges.count ("At") != 0 || badges.count ("Slide") != 0) && badges.count ("Wheel") != 0 ? 1 : 0;
    }
    // Indexing the map creates a zero for a category with no presets, so a missing category fails
    // here too.
    for (const auto& category : categories)
        EXPECT_GE (perCategory[category], 4) << category;
    EXPECT_GE (sixOperator, 16);
    EXPECT_GE (twoOperator, 12);
    EXPECT_GE (withInserts, 20);
    EXPECT_GE (playingPatterns, 8);
    EXPECT_GE (expressive, 16);
    EXPECT_EQ (builtIns.size (), 4u) << "the built-in echo, phaser, flanger and reverb each serve some sound";
}

TEST (FactoryPresets, InitIsThePlainStartingPoint)
{
    const auto presets = scanPresetFolder (repositoryPresets, true);
    const auto init = std::find_if (presets.begin (), presets.end (),
                                    [] (const PresetInfo& p) { return p.presetId == factoryInitPresetId; });
    // Must stop the test here, because the lines below dereference the iterator.
    ASSERT_NE (init, presets.end ());
    EXPECT_EQ (init->name, "Init");
    EXPECT_EQ (init->category, "Keys");

    // Its every stored value is the instrument's default.
    FMProcessor processor;
    std::map<juce::String, double> defaults;
    for (const auto& child : processor.getDefaultState ())
        defaults[child.getProperty ("id").toString ()] = (double)child.getProperty ("value");
    const auto values = storedValues (*init);
    // Without this, an unreadable file would give an empty map and the loop would pass having
    // compared nothing.
    ASSERT_FALSE (values.empty ());
    for (const auto& [id, value] : values)
    {
        // Checked before the lookup below, which would insert 0 for an unknown id and let a stored
        // 0 match it. Parameters the file leaves out are not reported.
        ASSERT_EQ (defaults.count (id), 1u) << id;
        EXPECT_NEAR (value, defaults[id], 1.0e-4) << id;
    }
}

TEST (FactoryPresets, EachAppliesToTheInstrument)
{
    // One processor takes all the presets in turn, so each is applied over the state left by the
    // one before.
    FMProcessor processor;
    for (const auto& preset : scanPresetFolder (repositoryPresets, true))
    {
        auto document = loadPresetXmlFile (juce::File (preset.file));
        ASSERT_NE (document, nullptr) << preset.name;
        EXPECT_TRUE (processor.applyPresetXml (*document)) << preset.name;
    }
}

TEST (FactoryPresets, BuildCopiesThemBesideTheProgramAndIntoTheBundle)
{
    const auto program = builtFile ("Kelvo Vorrel", false);
    // A VST3 bundle is a directory, hence the folder search; the loadable module sits inside it.
    const auto bundle = builtFile ("Kelvo Vorrel.vst3", true);
    if (program == juce::File () || bundle == juce::File ())
        GTEST_SKIP () << "the standalone program and the plug-in are not built";

    const auto module = bundle.getChildFile ("Contents/x86_64-linux/Kelvo Vorrel.so");
    const auto expected = listing (scanPresetFolder (repositoryPresets, true));
    // Equal listings mean the same presets in the same order, so a missing, extra or renamed copy
    // fails. Parameter values are not compared.
    EXPECT_EQ (listing (scanPresetFolder (factoryPresetFolderForModule (program), true)), expected);
    EXPECT_EQ (listing (scanPresetFolder (factoryPresetFolderForModule (module), true)), expected);
}
