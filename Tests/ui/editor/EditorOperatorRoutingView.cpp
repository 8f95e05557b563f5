// The Operators page with the operator matrix: the instrument view's
// Algorithm and Feedback knobs follow the operator count, and the ROUTING
// view places the matrix and takes its card rectangles.

#include "EditorTestSupport.h"

#include <algorithm>

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// Tests build their editor with open(), write parameters with setPlain(), then read the controls
// and rectangles the editor derives from them. open() has to come first, since setPlain() uses the
// processor it stores, and once per test, since a second call would destroy the processor while
// the old editor still stands on it.
class EditorOperatorRoutingView : public ::testing::Test
{
protected:
    FMEditor& open()
    {
        processor = makeProcessor (true);
        editor = openEditor (*processor);
        EXPECT_NE (editor, nullptr);
        editor->setSize (726, 527);
        return *editor;
    }

    // Takes the value in the parameter's own units; convertTo0to1 is needed because
    // setValueNotifyingHost expects 0 to 1. A failed ASSERT leaves this helper only, and the
    // calling test goes on.
    void setPlain (const char* id, float plain)
    {
        auto* parameter = processor->getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    FreshHome home;
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};

TEST_F (EditorOperatorRoutingView, AlgorithmAndFeedbackKnobsFollowTheOperatorCount)
{
    auto& e = open();
    e.showOperatorsPage (false);
    auto& fm = e.instrumentPage;
    auto& algorithm = *fm.algorithm.control;

    // The value is an index, not a number of operators: index 1 is the four-operator case, with
    // algorithms up to 8.
    setPlain ("operatorCount", 1.0f);
    for (int a = 0; a < 4; ++a)
        setPlain (("op" + juce::String (a + 1) + "Output").toRawUTF8(), 1.0f); // no template has all four plus cells
    setPlain ("op2ModOp1", 100.0f);
    e.refreshOperatorControls (*processor, fm);
    EXPECT_EQ (algorithm.getMinimum(), 0.0);
    EXPECT_EQ (algorithm.getMaximum(), 8.0);
    // With no template matching, the knob rests at 0, the extra step below the algorithms.
    EXPECT_EQ (algorithm.getValue(), 0.0);
    EXPECT_EQ (algorithm.getTextFromValue (0.0), "CUSTOM");
    EXPECT_TRUE (fm.feedback.knob->isEnabled());

    // Indices 0 and 2 lie on either side of the case above, and both must disable Feedback.
    for (const auto& [index, maximum] : { std::pair { 0.0f, 2.0 }, std::pair { 2.0f, 32.0 } })
    {
        setPlain ("operatorCount", index);
        e.refreshOperatorControls (*processor, fm);
        EXPECT_EQ (algorithm.getMaximum(), maximum);
        EXPECT_FALSE (fm.feedback.knob->isEnabled());
        EXPECT_EQ ((float) algorithm.getValue(), (float) fm.operatorMatrix->detectAlgorithm());
    }
}

TEST_F (EditorOperatorRoutingView, RoutingViewPlacesTheMatrixAndItsCards)
{
    auto& e = open();
    e.showOperatorsPage (true);
    auto& matrix = *e.instrumentPage.operatorMatrix;
    ASSERT_TRUE (matrix.isVisible());
    EXPECT_EQ (matrix.getX(), 4);
    EXPECT_EQ (matrix.getWidth(), 708);
    EXPECT_EQ (matrix.getHeight(), 398);
    std::vector<juce::Rectangle<int>> cards;
    matrix.appendCardBounds (cards);
    ASSERT_EQ (cards.size(), 28u); // two cards of 14 knobs
    KnobCardList pageCards;
    // Laying out again with a chosen top must move the matrix to 10 and keep its x and size.
    const int y = 10;
    e.layoutOperatorsPage (y, pageCards);
    EXPECT_EQ (matrix.getBounds(), juce::Rectangle<int> (4, y, 708, 398));
    // appendCardBounds adds to the list, so rectangles from the earlier position have to go first.
    cards.clear();
    matrix.appendCardBounds (cards);
    for (const auto& r : cards)
        EXPECT_TRUE (pageCards.contains (r)) << r.toString();
    std::vector<ParamKnob*> knobs;
    matrix.appendModulatedKnobs (knobs);
    const auto all = e.modulatedKnobs();
    for (auto* k : knobs)
        EXPECT_NE (std::find (all.begin(), all.end(), k), all.end());
}
} // namespace
} // namespace kelvo
