// Which tree each parameter lives in, and how lookups by ID find it.
#include <gtest/gtest.h>

#include "engine/ParameterTrees.h"
#include "processor/FMProcessor.h"
#include "processor/ParameterTreeSplit.h"

namespace
{
// Checks the rule that sends a parameter ID to the host-visible main tree or to the hidden
// internal tree. The rule is first tried on bare strings, then compared with what the two trees of
// a constructed processor hold. After that the processor's own lookups are matched against each
// tree's, and the combined state copy against both parameter lists. The tests that need a
// processor share one and only read from it, so they can run in any order.
kelvo::FMProcessor& sharedProcessor ()
{
    // Built on the first call and kept until the program ends. A test that wrote a parameter here
    // would change what later tests see, such as the midiChannel default checked in the combined
    // state.
    static kelvo::FMProcessor processor;
    return processor;
}

// One expectation: internal is true when the ID belongs in the hidden tree.
struct SplitCase
{
    const char* id;
    bool internal;
};
} // namespace

TEST (ParameterTreeSplit, RuleSendsEachFamilyToItsTree)
{
    // Near pairs mark the edges of the rule. effectSlot3A is internal, but effectSlot3Q and
    // effectSlot9A are not, so both the suffix and the slot number count. An ID that merely ends
    // in Mode, like playMode, stays in the main tree, while filterCutoffModeOn does not. The
    // lower-case m in filterCutoffmodeOn shows that case matters.
    const SplitCase cases[] = {
        {"effectSlot3Device", true},
        {"effectSlot3A", true},
        {"effectSlot3P", true},
        {"effectSlot3Type", false},
        {"effectSlot3Mix", false},
        {"effectSlot3MixModeOn", true},
        {"effectSlot9A", false},
        {"effectSlot3Q", false},
        {"filterCutoffModeOn", true},
        {"filterCutoffModeMin", true},
        {"playMode", false},
        {"slideMode", false},
        {"panSpreadKeyboardMode", false},
        {"expressionMode", false},
        {"panSpreadPitchMode", false},
        {"someModeThing", false},
        {"arpStep12Velocity", true},
        {"seqStep1Enabled", true},
        {"seqLaneAnything", true},
        {"op2Output", true},
        {"op1Ratio", false},
        {"operatorCount", false},
        {"op3ModOp2", true},
        {"op1RatioModeLfo", true},
        {"sixOperatorAlgorithm", true},
        {"twoOperatorOp1ModOp2", true},
        {"op6VelocitySensitivity", true},
        {"velocitySensitivity", false},
        {"volumeModeInvert", true},
        {"tone", false},
        {"filterCutoffmodeOn", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (kelvo::isInternalParameterId (c.id), c.internal) << c.id;
}

TEST (ParameterTreeSplit, EachParameterSitsInTheTreeTheRuleNames)
{
    auto& processor = sharedProcessor ();
    const SplitCase cases[] = {{"effectSlot3Device", true}, {"effectSlot3A", true},     {"filterCutoffModeOn", true},
                               {"op2Output", true},         {"effectSlot3Type", false}, {"effectSlot3Mix", false},
                               {"operatorCount", false},    {"op1Ratio", false}};
    for (const auto& c : cases)
    {
        const bool inMain = processor.getMainTree ().getParameter (c.id) != nullptr;
        const bool inInternal = processor.getInternalTree ().getParameter (c.id) != nullptr;
        // Two bools differ only when exactly one is true, so an ID missing from both trees fails
        // here just like one present in both. The next check then settles which tree it is.
        EXPECT_NE (inMain, inInternal) << c.id;
        EXPECT_EQ (inInternal, c.internal) << c.id;
    }

    // The host only ever sees the main tree.
    for (auto* p : processor.getParameters ())
    {
        // The list holds base-class pointers without an ID, hence the cast; a parameter of another
        // kind is passed over.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            EXPECT_FALSE (kelvo::isInternalParameterId (ranged->getParameterID ())) << ranged->getParameterID ();
        }
    }
    // The internal tree is attached to a processor of its own, which is what keeps its parameters
    // out of the main processor's list.
    for (auto* p : processor.getInternalTree ().processor.getParameters ())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            EXPECT_TRUE (kelvo::isInternalParameterId (ranged->getParameterID ())) << ranged->getParameterID ();
        }
    }
}

TEST (ParameterTreeSplit, LookupsSearchTheMainTreeThenTheInternalOne)
{
    auto& processor = sharedProcessor ();

    auto* device = processor.getParameter ("effectSlot3Device");
    ASSERT_NE (device, nullptr);
    // Pointers are compared, not values: the lookup must return the very object the tree owns, and
    // the same atomic for the raw value.
    EXPECT_EQ (device, processor.getInternalTree ().getParameter ("effectSlot3Device"));
    EXPECT_EQ (processor.getRawParameterValue ("effectSlot3Device"),
               processor.getInternalTree ().getRawParameterValue ("effectSlot3Device"));

    auto* type = processor.getParameter ("effectSlot3Type");
    ASSERT_NE (type, nullptr);
    EXPECT_EQ (type, processor.getMainTree ().getParameter ("effectSlot3Type"));
    EXPECT_EQ (processor.getRawParameterValue ("effectSlot3Type"),
               processor.getMainTree ().getRawParameterValue ("effectSlot3Type"));

    // IDs that neither tree holds must come back as null from both lookups, even those that look
    // close to a real one, such as effectSlot9Type.
    for (const char* unknown : {"", "noSuchParameter", "volumeMode", "effectSlot9Type", "seqLane0Mode", "Power"})
    {
        EXPECT_EQ (processor.getParameter (unknown), nullptr) << unknown;
        EXPECT_EQ (processor.getRawParameterValue (unknown), nullptr) << unknown;
    }
}

TEST (ParameterTreeSplit, TreesCarryTheirStateTypes)
{
    auto& processor = sharedProcessor ();
    EXPECT_EQ (processor.getMainTree ().state.getType ().toString (), "PARAMETERS");
    EXPECT_EQ (processor.getInternalTree ().state.getType ().toString (), "INTERNAL_PARAMETERS");
    EXPECT_EQ (processor.getInternalTree ().processor.getName (), "Internal Parameters");
    EXPECT_FALSE (processor.getInternalTree ().processor.hasEditor ());
    // The argument false asks for output buses.
    EXPECT_EQ (processor.getInternalTree ().processor.getBusCount (false), 0);
}

TEST (ParameterTreeSplit, CombinedStateListsTheMainTreeFirst)
{
    auto& processor = sharedProcessor ();
    const auto state = processor.copyCombinedState ();
    // Also the index of the first hidden child, since the main tree's children fill 0 to visible -
    // 1.
    const int visible = processor.getParameters ().size ();
    ASSERT_EQ (state.getNumChildren (), visible + processor.getInternalTree ().processor.getParameters ().size ());
    // The framework keeps each tree's children in its own order; the host-visible
    // block comes first, then the hidden one.
    for (int i = 0; i < state.getNumChildren (); ++i)
    {
        const auto child = state.getChild (i);
        EXPECT_TRUE (child.hasType ("PARAM"));
        const auto id = child.getProperty ("id").toString ();
        // Both sides are bools: a child below the boundary must be found in the main tree, and one
        // at or above it must not.
        EXPECT_EQ (processor.getMainTree ().getParameter (id) != nullptr, i < visible) << i << " " << id;
    }
    // Values are plain: midiChannel's default is the index 1 ("All").
    bool found = false;
    for (const auto& child : state)
        if (child.getProperty ("id").toString () == "midiChannel")
        {
            found = true;
            // A normalised value would fail here: index 1 of 18 choices would be stored as 1/17,
            // about 0.06.
            EXPECT_FLOAT_EQ ((float)child.getProperty ("value"), 1.0f);
        }
    // Without the flag, a state that lacked midiChannel would skip the value check and pass.
    EXPECT_TRUE (found);
}
