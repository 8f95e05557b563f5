// Writes the complete parameter manifest of a fresh instrument into the build
// folder (one row per parameter, creation order, both trees) and checks the
// counts that the layout rules give.
#include <gtest/gtest.h>

#include "processor/FMProcessor.h"

#include <chrono>

namespace
{
juce::String typeName (const juce::RangedAudioParameter& p)
{
    if (p.isBoolean ())
        return "bool";
    if (dynamic_cast<const juce::AudioParameterInt*> (&p) != nullptr)
        return "int";
    if (dynamic_cast<const juce::AudioParameterChoice*> (&p) != nullptr)
        return "choice";
    if (dynamic_cast<const juce::AudioParameterFloat*> (&p) != nullptr)
        return "float";
    return "other";
}

juce::String manifestRow (const juce::String& tree, const juce::RangedAudioParameter& p)
{
    const auto& range = p.getNormalisableRange ();
    const float defaultPlain = p.convertFrom0to1 (p.getDefaultValue ());
    juce::StringArray cells{tree,
                            p.getParameterID (),
                            p.getName (1000),
                            typeName (p),
                            juce::String (range.start),
                            juce::String (range.end),
                            juce::String (range.interval),
                            juce::String (range.skew),
                            juce::String (defaultPlain),
                            p.getLabel (),
                            p.getText (p.getDefaultValue (), 1000)};
    return cells.joinIntoString ("\t");
}

// Counts from the layout rules: the global controls, the FM layout, the
// eight effect slots, the keyboard, tempo/LFO, arpeggiator and sequencer
// builders, each Mode family being ten hidden parameters.
constexpr int modeFamily = 10;
constexpr int fmDirect = 7 + 6 + 42 + 6 + 114 + 7 + 60;
constexpr int fmModeFamilies = 4 + 36 + 96 + 7 + 56;
constexpr int fmVisible = 1 + 7 + 4 * 10;
constexpr int globalVisible = 4 + 1 + 16 + 2 + 25;
constexpr int globalModeFamilies = 2 + 18 + 4;
constexpr int slotVisible = 8 * 2;
constexpr int slotHidden = 8 * (1 + 16 + 17 * modeFamily);
constexpr int keyboardTempoArpSeqVisible = 4 + 4 + 4 + 3;
constexpr int tempoArpSeqHidden = modeFamily + 32 * 4 + 32 * 5;

constexpr int expectedVisible = globalVisible + fmVisible + slotVisible + keyboardTempoArpSeqVisible;
constexpr int expectedHidden = globalModeFamilies * modeFamily + (fmDirect - fmVisible) + fmModeFamilies * modeFamily +
                               slotHidden + tempoArpSeqHidden;
static_assert (expectedVisible == 127, "host-visible count from the layout rules");
static_assert (expectedHidden == 4218, "hidden count from the layout rules");
} // namespace

TEST (ParameterManifest, DumpsEveryParameterAndCountsBothTrees)
{
    const auto started = std::chrono::steady_clock::now ();
    kelvo::FMProcessor processor;
    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now () - started).count ();

    // The rows follow the layout's creation order across both trees; the
    // tree column says where the split put each parameter.
    juce::StringArray lines{"tree\tid\tname\ttype\tstart\tend\tinterval\tskew\tdefault\tlabel\tdefaultText"};
    juce::StringArray ids, visibleIds, hiddenIds;
    int visible = 0, hidden = 0;
    for (const auto& created : kelvo::FMProcessor::createAllParameters ())
    {
        const auto id = created->getParameterID ();
        ids.add (id);
        if (auto* p = processor.getMainTree ().getParameter (id))
        {
            lines.add (manifestRow ("PARAMETERS", *p));
            visibleIds.add (id);
            ++visible;
        }
        else if (auto* q = processor.getInternalTree ().getParameter (id))
        {
            lines.add (manifestRow ("INTERNAL_PARAMETERS", *q));
            hiddenIds.add (id);
            ++hidden;
        }
        else
        {
            ADD_FAILURE () << "created but in neither tree: " << id;
        }
    }

    // Each tree holds its parameters in the same relative order, and nothing else.
    auto treeIds = [] (juce::AudioProcessor& owner)
    {
        juce::StringArray result;
        for (auto* p : owner.getParameters ())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                result.add (ranged->getParameterID ());
        return result;
    };
    EXPECT_EQ (treeIds (processor), visibleIds);
    EXPECT_EQ (treeIds (processor.getInternalTree ().processor), hiddenIds);

    const auto combined = processor.copyCombinedState ();
    int paramChildren = 0;
    for (const auto& child : combined)
        if (child.hasType ("PARAM"))
            ++paramChildren;

    const juce::File out = juce::File (KELVO_TEST_OUTPUT_DIR).getChildFile ("parameter-manifest.tsv");
    ASSERT_TRUE (out.replaceWithText (lines.joinIntoString ("\n") + "\n"));

    std::cout << "[manifest] " << out.getFullPathName () << ": host-visible " << visible << ", internal " << hidden
              << ", total " << visible + hidden << ", PARAM children " << paramChildren << "; constructor took "
              << elapsed * 1000.0 << " ms" << std::endl;

    EXPECT_EQ (visible, expectedVisible);
    EXPECT_EQ (hidden, expectedHidden);
    EXPECT_EQ (paramChildren, expectedVisible + expectedHidden);
    EXPECT_EQ (combined.getType ().toString (), "PARAMETERS");

    // Every ID exists once across both trees.
    auto unique = ids;
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size (), ids.size ());

    // The host numbers the visible parameters in creation order.
    ASSERT_EQ (visibleIds.size (), expectedVisible);
    EXPECT_EQ (visibleIds[0], "power");
    EXPECT_EQ (visibleIds[1], "effectsEnabled");
    EXPECT_EQ (visibleIds[2], "volumeDb");
    EXPECT_EQ (visibleIds[3], "masterLimiterEnabled");
    EXPECT_EQ (visibleIds[4], "instrumentLevelDb");
    EXPECT_EQ (visibleIds[expectedVisible - 1], "seqLength");
    EXPECT_EQ (ids[4], "volumeModeOn");
    EXPECT_EQ (ids[ids.size () - 1], "releaseModeMin");
}
