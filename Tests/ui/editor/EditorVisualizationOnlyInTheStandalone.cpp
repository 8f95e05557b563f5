// The sound visualization belongs to the standalone program: a plug-in
// editor has none, and the editor's factory builds it on the processor's
// scope and live tempo.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace kelvo::test
{
namespace
{
// Searches depth first and tests the root itself before its children. It stops at the first match,
// so false means that the entire tree was visited.
bool hasDescendantWithId (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID () == id)
        return true;
    for (auto* child : root.getChildren ())
        if (hasDescendantWithId (*child, id))
            return true;
    return false;
}

TEST (EditorVisualizationOnlyInTheStandalone, APlugInEditorHasNoVisualization)
{
    FreshHome home;
    auto processor = makeProcessor (false);
    auto editor = openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    // The member and the component tree are checked separately, so a visualization added as a
    // child without being stored in the member would fail the test as well.
    EXPECT_EQ (editor->visualization, nullptr);
    EXPECT_FALSE (hasDescendantWithId (*editor, "fmTunnelVisualization"));
}

TEST (EditorVisualizationOnlyInTheStandalone, TheFactoryBuildsItOnTheProcessorsScopeAndTempo)
{
    FreshHome home;
    auto processor = makeProcessor (true);
    auto editor = openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    // The factory is called directly, so the checks do not depend on whether opening the editor
    // already built a visualization.
    auto visualization = editor->createVisualization (*processor);
    ASSERT_NE (visualization, nullptr);
    EXPECT_EQ (visualization->getComponentID (), "fmTunnelVisualization");
    EXPECT_TRUE (visualization->isOpaque ());
    EXPECT_EQ (visualization->getNumScenes (), 5);
    EXPECT_EQ (visualization->scope, processor->scopeBuffer.get ());
    // The null check comes first because two null pointers would compare equal below. The
    // comparison is by address: the visualization has to read the processor's own parameter value,
    // not a copy that would miss later changes.
    ASSERT_NE (visualization->tempo, nullptr);
    EXPECT_EQ (visualization->tempo, processor->getRawParameterValue ("standaloneTempoBpm"));
    EXPECT_EQ (visualization->productName, "Kelvo Vorrel");
    EXPECT_EQ (visualization->accent, juce::Colour (0xff349aba));
}
} // namespace
} // namespace kelvo::test
