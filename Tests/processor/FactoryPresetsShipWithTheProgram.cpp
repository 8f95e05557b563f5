#include <gtest/gtest.h>

#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetValidation.h"
#include "processor/FMProcessor.h"

using namespace kelvo;

namespace
{
const juce::File repositoryPresets = juce::File (KELVO_SOURCE_DIR).getChildFile ("Presets");
const juce::File artefacts = juce::File (KELVO_TEST_OUTPUT_DIR).getChildFile ("KelvoVorrel_artefacts");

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
    const auto found =
        artefacts.findChildFiles (folder ? juce::File::findDirectories : juce::File::findFiles, true, wildcard);
    return found.isEmpty () ? juce::File () : found.getFirst ();
}
} // namespace

TEST (FactoryPresets, RepositoryHoldsTheFactoryBank)
{
    const auto presets = scanPresetFolder (repositoryPresets, true);
    ASSERT_EQ (presets.size (), 3u);
    const char* const expected[][3] = {
        {"Init", "Keys", "OP 4"},
        {"Six Operator Init", "Digital", "OP 6"},
        {"Two Operator Unison", "Lead", "OP 2 - UNISON 7"},
    };
    for (size_t i = 0; i < presets.size (); ++i)
    {
        EXPECT_EQ (presets[i].name, expected[i][0]);
        EXPECT_EQ (presets[i].category, expected[i][1]);
        EXPECT_EQ (presets[i].engineLabel, expected[i][2]);
        EXPECT_EQ (presets[i].bankId, factoryBankId);
        EXPECT_EQ (presets[i].bank, "Factory");
        EXPECT_TRUE (presets[i].factory);
        EXPECT_TRUE (isValidPresetCategory (presets[i].category));
        EXPECT_EQ (validatePresetName (presets[i].name, maximumPresetNameLength), "");
        EXPECT_EQ (juce::File (presets[i].file).getFileName (), presets[i].presetId + ".xml");
    }
}

TEST (FactoryPresets, EachAppliesToTheInstrument)
{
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
    const auto bundle = builtFile ("Kelvo Vorrel.vst3", true);
    if (program == juce::File () || bundle == juce::File ())
        GTEST_SKIP () << "the standalone program and the plug-in are not built";

    const auto module = bundle.getChildFile ("Contents/x86_64-linux/Kelvo Vorrel.so");
    const auto expected = listing (scanPresetFolder (repositoryPresets, true));
    EXPECT_EQ (listing (scanPresetFolder (factoryPresetFolderForModule (program), true)), expected);
    EXPECT_EQ (listing (scanPresetFolder (factoryPresetFolderForModule (module), true)), expected);
}
