// The operator routing rules over the processor's parameters and the
// operator matrix built on them: detection, choosing an algorithm, custom
// routing on edit, INIT, the operator-count box and the card layout.

#include "ui/sounddesign/FMOperatorMatrixComponent.h"
#include "ui/sounddesign/OperatorRoutingModel.h"

#include "fm/OperatorAlgorithms.h"
#include "processor/FMProcessor.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kelvo
{
namespace
{
// The function-local static outlives each matrix the tests build, so a component may keep the
// returned reference.
const AccentColours& colours()
{
    // The second colour, 0xff1f5c70, is read back pixel by pixel in OnlyRoutingCellsAreOutlined;
    // changing it here means changing the expected value there.
    static const AccentColours accent (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
    return accent;
}

// Records every parameter write in order, as (ID, plain value).
class ParameterLog
{
public:
    // Writes made before the log exists are not recorded, so a test finishes its set-up first and
    // creates the log just before the call it examines.
    explicit ParameterLog (FMProcessor& p)
    {
        // Both trees are covered because a write to either one counts. The exact write counts in
        // the tests rely on each parameter being listened to once.
        for (auto* tree : { &p.mainTree, &p.internalTree })
            for (auto* parameter : tree->processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    listeners.push_back (std::make_unique<One> (*ranged, writes));
    }
    // Declared before the listeners, so it is destroyed after them: each listener holds a
    // reference to this vector and must never outlive it. For the same reason a log must stay
    // where it was created.
    std::vector<std::pair<juce::String, float>> writes;

    std::vector<juce::String> ids() const
    {
        std::vector<juce::String> result;
        for (const auto& w : writes)
            result.push_back (w.first);
        return result;
    }

private:
    // Registers itself on construction and deregisters on destruction. The parameter keeps a
    // pointer to it, so its address has to stay fixed; that is why the log holds these through
    // unique_ptr rather than by value in a growing vector.
    struct One : juce::AudioProcessorParameter::Listener
    {
        One (juce::RangedAudioParameter& p, std::vector<std::pair<juce::String, float>>& log) : parameter (p), writes (log)
        {
            parameter.addListener (this);
        }
        ~One() override { parameter.removeListener (this); }
        // The value arrives normalised to 0..1 and is converted back, so tests compare plain
        // numbers such as 100 for a full cell. It runs synchronously inside the write, which keeps
        // the log in write order but also means that writes must come from the test's own thread.
        void parameterValueChanged (int, float value) override
        {
            writes.emplace_back (parameter.getParameterID(), parameter.convertFrom0to1 (value));
        }
        // Pure virtual in the listener interface, so it has to be here; gestures are left out of
        // the log.
        void parameterGestureChanged (int, bool) override {}
        // Belongs to the processor, so the log has to be destroyed before the processor is. In the
        // tests the log is a local and the processor a fixture member, which gives that order.
        juce::RangedAudioParameter& parameter;
        std::vector<std::pair<juce::String, float>>& writes;
    };
    std::vector<std::unique_ptr<One>> listeners;
};

// GoogleTest constructs a new fixture for each test, so every test begins with a new processor and
// no routing carries over from another one.
class OperatorRoutingRules : public ::testing::Test
{
protected:
    void set (const juce::String& id, float plain)
    {
        // In a helper, ASSERT leaves only the helper: a misspelt ID records a failure and the
        // calling test goes on. It also requires the helper to return void.
        ASSERT_NE (processor.getParameter (id), nullptr) << id;
        setParameterValueWithoutGesture (processor, id, plain);
    }
    // A plain value as the parameter stores it (snapped to its range).
    float stored (const juce::String& id, float value)
    {
        // Converting to 0..1 and back applies the range's snapping in both directions. A recipe
        // value such as 1.5625 may not lie on the parameter's grid, so it has to be compared in
        // this form. The ID must name a parameter, as nothing checks it here.
        auto* parameter = processor.getParameter (id);
        return parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
    }
    float plain (const juce::String& id)
    {
        auto* parameter = processor.getParameter (id);
        // A missing parameter reads as -1, which none of the tests expect, so a wrong ID shows up
        // as a failed comparison instead of a crash.
        return parameter == nullptr ? -1.0f : parameter->convertFrom0to1 (parameter->getValue());
    }
    // The parameter holds a choice index, not the count: 2 gives 0, 4 gives 1 and 6 gives 2. Any
    // other number falls through to 1, four operators.
    void setOperatorCount (int n) { set ("operatorCount", n == 2 ? 0.0f : n == 6 ? 2.0f : 1.0f); }

    // Four-operator cells and outputs from a list of (A, B, amount) and carriers.
    void setFourOperatorRouting (std::initializer_list<std::tuple<int, int, float>> cells,
                                 std::initializer_list<int> carriers)
    {
        // All 16 cells and 4 outputs are cleared first, because one test applies several routings
        // to the same processor and a leftover cell would change what is detected.
        for (int a = 0; a < 4; ++a)
        {
            for (int b = 0; b < 4; ++b)
                set (routingCellId (4, a, b), 0.0f);
            set (operatorOutputId (4, a), 0.0f);
        }
        // Cells and carriers are given with operator numbers from 1, while the ID functions count
        // from 0. The entry { 2, 1, 3.0f } therefore writes 3 to routingCellId (4, 1, 0), which is
        // op2ModOp1.
        for (const auto& [a, b, amount] : cells)
            set (routingCellId (4, a - 1, b - 1), amount);
        for (int c : carriers)
            set (operatorOutputId (4, c - 1), 1.0f);
    }

    // The count is set before the matrix is constructed, so the component starts out with the
    // cards of that count. The caller owns the matrix and, as a local, it is gone before the
    // fixture's processor.
    std::unique_ptr<FMOperatorMatrixComponent> makeMatrix (int operatorCount)
    {
        setOperatorCount (operatorCount);
        auto matrix = std::make_unique<FMOperatorMatrixComponent> (processor, colours());
        // The first call gives the component its width of 708, so that the preferred height is
        // asked of a component with its final width; the second call then applies that height.
        matrix->setBounds (4, 0, 708, 100);
        matrix->setBounds (4, 0, 708, matrix->getPreferredHeight());
        return matrix;
    }

    // Matrices and logs in the tests refer to this object and are locals of the test body, so they
    // are destroyed before it.
    FMProcessor processor;
};

TEST_F (OperatorRoutingRules, IdsOfEachFamily)
{
    // Indices count from 0 and names from 1, with the modulating operator first: (4, 1, 0) is
    // operator 2 modulating operator 1. The four-operator family carries no prefix, the other two
    // start with twoOperator and sixOperator.
    EXPECT_EQ (routingCellId (4, 1, 0), "op2ModOp1");
    EXPECT_EQ (routingCellId (6, 5, 5), "sixOperatorOp6ModOp6");
    EXPECT_EQ (routingCellId (2, 0, 1), "twoOperatorOp1ModOp2");
    EXPECT_EQ (operatorOutputId (2, 0), "twoOperatorOp1Output");
    EXPECT_EQ (operatorOutputId (4, 2), "op3Output");
    EXPECT_EQ (operatorOutputId (6, 5), "sixOperatorOp6Output");
}

TEST_F (OperatorRoutingRules, FourOperatorDetectionComparesPresenceOnly)
{
    struct Case
    {
        std::initializer_list<std::tuple<int, int, float>> cells;
        std::initializer_list<int> carriers;
        int expected;
    };
    // The first case is the chain 4 to 3 to 2 to 1 with amounts 3, 100 and 0.5, and still counts
    // as algorithm 1. Feedback of 20 on operator 1 turns it into algorithm 8, while 0.01 counts as
    // none. One carrier too many gives 0, the result for a routing that matches no algorithm, and
    // so does an empty routing.
    const Case cases[] = {
        { { { 2, 1, 3.0f }, { 3, 2, 100.0f }, { 4, 3, 0.5f } }, { 1 }, 1 },
        { { { 2, 1, 3.0f }, { 3, 2, 100.0f }, { 4, 3, 0.5f }, { 1, 1, 20.0f } }, { 1 }, 8 },
        { { { 2, 1, 3.0f }, { 3, 2, 100.0f }, { 4, 3, 0.5f }, { 1, 1, 0.01f } }, { 1 }, 1 },
        { { { 2, 1, 3.0f }, { 3, 2, 100.0f }, { 4, 3, 0.5f } }, { 1, 4 }, 0 },
        { { { 2, 1, 3.0f }, { 3, 2, 100.0f } }, { 1, 4 }, 2 },
        { {}, { 1, 2, 3, 4 }, 5 },
        { {}, {}, 0 },
        { { { 4, 1, 1.0f }, { 3, 2, 1.0f }, { 4, 2, 1.0f } }, { 1, 2 }, 7 },
    };
    // Names the failing case in the message, since the routing lists cannot be printed usefully.
    int row = 0;
    for (const auto& c : cases)
    {
        setFourOperatorRouting (c.cells, c.carriers);
        EXPECT_EQ (detectAlgorithm (processor, 4), c.expected) << "case " << row;
        ++row;
    }
}

TEST_F (OperatorRoutingRules, TwoAndSixOperatorDetectionFollowsTheCustomFlag)
{
    // For two and six operators the result comes from the stored algorithm number and the custom
    // flag, so no cells are set up here. The pair 0.5 and 0.49 pins the flag's limit: from 0.5
    // upwards the routing is custom and the result is 0.
    set ("twoOperatorAlgorithm", 2.0f);
    set ("twoOperatorRoutingCustom", 0.5f);
    EXPECT_EQ (detectAlgorithm (processor, 2), 0);
    set ("twoOperatorRoutingCustom", 0.49f);
    EXPECT_EQ (detectAlgorithm (processor, 2), 2);

    // The same rule for six operators, with the flag at its end values: 0 gives the stored number
    // 17, 1 gives 0.
    set ("sixOperatorAlgorithm", 17.0f);
    set ("sixOperatorRoutingCustom", 0.0f);
    EXPECT_EQ (detectAlgorithm (processor, 6), 17);
    set ("sixOperatorRoutingCustom", 1.0f);
    EXPECT_EQ (detectAlgorithm (processor, 6), 0);
}

TEST_F (OperatorRoutingRules, ChoosingFourOperatorAlgorithmThreeWritesTheCellsInRowOrder)
{
    set ("op1ModOp1", 40.0f); // feedback before: algorithm 3 has none
    // Created after the feedback is set, so the log holds only what the selection writes.
    ParameterLog log (processor);
    selectAlgorithmRouting (processor, 4, 3);

    // Each row is four cells followed by that operator's output, which makes 4 x 5 = 20 writes.
    // Cells that already hold the right value are expected too, so skipping unchanged values would
    // fail this test.
    std::vector<std::pair<juce::String, float>> expected;
    for (int a = 0; a < 4; ++a)
    {
        for (int b = 0; b < 4; ++b)
        {
            // In zero-based indices this is operator 2 into 1 and operator 4 into 3: two separate
            // pairs, with operators 1 and 3 as carriers.
            const bool connected = (a == 1 && b == 0) || (a == 3 && b == 2);
            expected.emplace_back (routingCellId (4, a, b), connected ? 100.0f : 0.0f);
        }
        expected.emplace_back (operatorOutputId (4, a), a == 0 || a == 2 ? 1.0f : 0.0f);
    }
    // An assertion rather than an expectation, because the loop below indexes the log by the
    // expected length.
    ASSERT_EQ (log.writes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (log.writes[i].first, expected[i].first) << i;
        EXPECT_FLOAT_EQ (log.writes[i].second, expected[i].second) << expected[i].first;
    }
    // Closes the circle: the routing just written must be recognised as the algorithm that was
    // asked for.
    EXPECT_EQ (detectAlgorithm (processor, 4), 3);
}

TEST_F (OperatorRoutingRules, ChoosingASixOperatorAlgorithmKeepsTheStoredFeedback)
{
    // The feedback setting must find its way into the chosen algorithm's feedback cell. The custom
    // flag starts at 1 so that clearing it is visible as well.
    set ("sixOperatorFeedback", 1.0f);
    set ("sixOperatorRoutingCustom", 1.0f);
    selectAlgorithmRouting (processor, 6, 5);
    EXPECT_EQ (plain ("sixOperatorAlgorithm"), 5.0f);
    EXPECT_EQ (plain ("sixOperatorRoutingCustom"), 0.0f);
    // Row-major, 6 x 6: the amount of operator a + 1 into operator b + 1 is at a * 6 + b, so the
    // diagonal holds the feedback cells.
    float recipe[36] {};
    bool outputs[6] {};
    // The second argument is the same feedback of 1 that was stored above; with any other value
    // the expected diagonal would not match the parameters.
    sixOperatorAlgorithmRouting (5, 1, recipe, outputs);
    int feedbackCells = 0;
    for (int a = 0; a < 6; ++a)
    {
        for (int b = 0; b < 6; ++b)
        {
            const auto id = routingCellId (6, a, b);
            // Compared after snapping, since the parameter can only hold values of its own range.
            EXPECT_FLOAT_EQ (plain (id), stored (id, recipe[a * 6 + b]));
            if (a == b && recipe[a * 6 + b] > 0.0f)
            {
                ++feedbackCells;
                EXPECT_FLOAT_EQ (recipe[a * 6 + b], 1.5625f); // 2^(1 - 7) x 100
                EXPECT_FLOAT_EQ (plain (id), stored (id, 1.5625f));
            }
        }
        EXPECT_EQ (plain (operatorOutputId (6, a)) >= 0.5f, outputs[a]);
    }
    // Makes sure the feedback checks inside the loop ran at all, and that exactly one operator
    // feeds back.
    EXPECT_EQ (feedbackCells, 1);
}

TEST_F (OperatorRoutingRules, CustomRoutingStartsFromWhatWasPlaying)
{
    // Two operators, algorithm 2 (both carriers, no modulation) with stale cells.
    set ("twoOperatorAlgorithm", 2.0f);
    // With the flag at 0, algorithm 2 is what plays and the cell parameters are not consulted, so
    // the 60 written next is a stale value. It must become 0 on entering custom routing, otherwise
    // the sound would change at that moment.
    set ("twoOperatorRoutingCustom", 0.0f);
    set ("twoOperatorOp2ModOp1", 60.0f);
    // The result tells the caller whether the routing was switched to custom by this call.
    EXPECT_TRUE (enterCustomRouting (processor, 2));
    EXPECT_EQ (plain ("twoOperatorOp2ModOp1"), 0.0f);
    EXPECT_EQ (plain ("twoOperatorOp1Output"), 1.0f);
    EXPECT_EQ (plain ("twoOperatorOp2Output"), 1.0f);
    EXPECT_EQ (plain ("twoOperatorRoutingCustom"), 1.0f);
    // Already custom: nothing more is written.
    ParameterLog log (processor);
    // The flag is already 1, so the cells now hold the user's own routing and must not be
    // overwritten with algorithm 2 again.
    EXPECT_FALSE (enterCustomRouting (processor, 2));
    // Four operators have nothing to enter: their algorithm is detected from the cells themselves,
    // so an edited cell is custom routing by itself.
    EXPECT_FALSE (enterCustomRouting (processor, 4));
    EXPECT_TRUE (log.writes.empty());
}

//==============================================================================
TEST_F (OperatorRoutingRules, MovingASixOperatorRoutingKnobWritesTheRecipeThenTheValue)
{
    // Everything is set before the matrix is built, so its knobs and algorithm box start from
    // algorithm 1 with feedback 1.
    set ("sixOperatorAlgorithm", 1.0f);
    set ("sixOperatorFeedback", 1.0f);
    set ("sixOperatorRoutingCustom", 0.0f);
    auto matrix = makeMatrix (6);
    // The card is looked up by index 0, operator 1, and the knob by its parameter ID, so the test
    // does not depend on where the cell sits in the card.
    OperatorCardKnob* cell = nullptr;
    for (auto* k : matrix->knobsOfOperator (0))
        if (k->parameterId == "sixOperatorOp1ModOp3")
            cell = k;
    ASSERT_NE (cell, nullptr);

    ParameterLog log (processor);
    // The synchronous notification runs the attachment and the matrix's own handler before
    // setValue returns, so the log is complete on the next line.
    cell->slider()->setValue (42.0, juce::sendNotificationSync);

    float recipe[36] {};
    bool outputs[6] {};
    sixOperatorAlgorithmRouting (1, 1, recipe, outputs);
    std::vector<std::pair<juce::String, float>> expected;
    expected.emplace_back ("sixOperatorOp1ModOp3", 42.0f); // the knob's own attachment
    // The recipe covers 36 cells and 6 outputs, 42 writes, and includes the cell being moved. It
    // therefore overwrites the 42 that the attachment has just written.
    for (int a = 0; a < 6; ++a)
    {
        for (int b = 0; b < 6; ++b)
            expected.emplace_back (routingCellId (6, a, b), stored (routingCellId (6, a, b), recipe[a * 6 + b]));
        expected.emplace_back (operatorOutputId (6, a), outputs[a] ? 1.0f : 0.0f);
    }
    // The flag follows the recipe, and the knob's value is written once more at the end; without
    // that last write the cell would stay at the recipe's amount and the user's movement would be
    // lost. That makes 1 + 42 + 1 + 1 = 45 writes.
    expected.emplace_back ("sixOperatorRoutingCustom", 1.0f);
    expected.emplace_back ("sixOperatorOp1ModOp3", 42.0f);
    ASSERT_EQ (log.writes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (log.writes[i].first, expected[i].first) << i;
        EXPECT_FLOAT_EQ (log.writes[i].second, expected[i].second) << expected[i].first;
    }
    // Confirms that the expected recipe really contains a feedback amount, so the comparison above
    // covers it. The exact float comparison works because 1.5625 is 25/16, a binary fraction.
    bool feedbackSeen = false;
    for (float v : recipe)
        feedbackSeen = feedbackSeen || v == 1.5625f;
    EXPECT_TRUE (feedbackSeen);
    EXPECT_EQ (matrix->getAlgorithmBox().getText(), "CUSTOM");
}

TEST_F (OperatorRoutingRules, OutButtonOfTwoOperatorsMakesTheRoutingCustom)
{
    set ("twoOperatorAlgorithm", 1.0f);
    set ("twoOperatorRoutingCustom", 0.0f);
    // The output starts at 0 so that the click below turns it on.
    set ("twoOperatorOp2Output", 0.0f);
    auto matrix = makeMatrix (2);
    EXPECT_EQ (matrix->getAlgorithmBox().getText(), "ALGORITHM 1");
    // Operators count from 0 here, so this is the button of operator 2.
    auto* out = matrix->outputButton (1);
    ASSERT_NE (out, nullptr);
    EXPECT_FALSE (out->getToggleState());
    // A click toggles the button, then runs its handler.
    out->setToggleState (true, juce::dontSendNotification);
    out->onClick();
    // The clicked output has to end up on while the remaining routing is that of algorithm 1, so
    // the click's value must survive the writing of the recipe.
    EXPECT_EQ (plain ("twoOperatorOp2Output"), 1.0f);
    EXPECT_EQ (plain ("twoOperatorOp2ModOp1"), 100.0f); // algorithm 1's routing kept
    EXPECT_EQ (plain ("twoOperatorOp1Output"), 1.0f);
    EXPECT_EQ (plain ("twoOperatorRoutingCustom"), 1.0f);
    EXPECT_EQ (matrix->getAlgorithmBox().getText(), "CUSTOM");
}

TEST_F (OperatorRoutingRules, AlgorithmBoxListsTheAlgorithmsOfTheCountAndChoosing)
{
    // Pairs of operator count and number of algorithms: 2 operators have 2, 4 have 8 and 6 have
    // 32. The box shows one entry more, for CUSTOM.
    for (const auto& [n, count] : { std::pair { 2, 2 }, std::pair { 4, 8 }, std::pair { 6, 32 } })
    {
        auto matrix = makeMatrix (n);
        auto& box = matrix->getAlgorithmBox();
        ASSERT_EQ (box.getNumItems(), count + 1) << n;
        EXPECT_EQ (box.getItemText (0), "CUSTOM");
        // isItemEnabled takes an item ID, whereas getItemText takes an index. ID 1 is the CUSTOM
        // entry at index 0: it is shown when it applies but cannot be chosen.
        EXPECT_FALSE (box.isItemEnabled (1));
        EXPECT_EQ (box.getItemText (count), "ALGORITHM " + juce::String (count));
    }
    auto matrix = makeMatrix (4);
    // IDs run one ahead of the algorithm numbers because CUSTOM takes ID 1, so ID 5 selects
    // algorithm 4.
    matrix->getAlgorithmBox().setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (detectAlgorithm (processor, 4), 4);
    EXPECT_EQ (plain ("op4ModOp1"), 100.0f);
}

TEST_F (OperatorRoutingRules, ChangingTheCountWritesOnlyTheCount)
{
    // Stored while the matrix shows four operators, to see that the six-operator routing comes
    // back as it was left.
    set ("sixOperatorAlgorithm", 9.0f);
    set ("sixOperatorRoutingCustom", 0.0f);
    auto matrix = makeMatrix (4);
    ParameterLog log (processor);
    // The third entry is six operators, stored as choice index 2. One single write is allowed;
    // writing a recipe here would replace the routing kept for the new count.
    matrix->getOperatorCountBox().setSelectedId (3, juce::sendNotificationSync);
    ASSERT_EQ (log.writes.size(), 1u);
    EXPECT_EQ (log.writes[0].first, "operatorCount");
    EXPECT_EQ (log.writes[0].second, 2.0f);
    EXPECT_EQ (matrix->getShownOperatorCount(), 6);
    EXPECT_EQ (matrix->getAlgorithmBox().getText(), "ALGORITHM 9");
}

TEST_F (OperatorRoutingRules, InitResetsTheShownOperatorsOnly)
{
    auto matrix = makeMatrix (4);
    // A ratio, a mode switch, a feedback cell and a second carrier are moved away from what INIT
    // should leave, one of each kind that it has to handle.
    set ("op3Ratio", 7.0f);
    set ("op2DetuneModeOn", 1.0f);
    set ("op1ModOp1", 50.0f);
    set ("op4Output", 1.0f);
    set ("sixOperatorOp1Ratio", 3.0f);
    // Read back rather than assumed to be 3, since the parameter may have snapped the value.
    const float sixBefore = plain ("sixOperatorOp1Ratio");
    ParameterLog log (processor);
    matrix->initialiseOperators();

    // Routing cells are left out of the default check because INIT gives them a routing of its
    // own, tested further down. The prefix check shows that the matrix is holding four-operator
    // knobs, since the other families start with two or six.
    for (const auto& k : matrix->getCardKnobs())
    {
        auto* p = processor.getParameter (k->parameterId);
        if (!k->isRoutingCell)
            EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue()) << k->parameterId;
        EXPECT_TRUE (k->parameterId.startsWith ("op")) << k->parameterId;
    }
    // A mode switch is not one of the card knobs, so the loop above does not reach it.
    auto* mode = processor.getParameter ("op2DetuneModeOn");
    ASSERT_NE (mode, nullptr);
    EXPECT_FLOAT_EQ (mode->getValue(), mode->getDefaultValue());
    for (int a = 0; a < 4; ++a)
    {
        // Each operator modulates the one below it: b == a - 1 holds for op2ModOp1, op3ModOp2 and
        // op4ModOp3. With operator 1 as the only carrier this is the chain that detection reports
        // as algorithm 1.
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ (plain (routingCellId (4, a, b)), b == a - 1 ? 100.0f : 0.0f) << a << b;
        EXPECT_EQ (plain (operatorOutputId (4, a)), a == 0 ? 1.0f : 0.0f) << a;
    }
    EXPECT_EQ (plain ("sixOperatorOp1Ratio"), sixBefore);
    // The log catches a write to another family even if it happened to leave the value unchanged.
    for (const auto& w : log.writes)
        EXPECT_FALSE (w.first.startsWith ("six") || w.first.startsWith ("two")) << w.first;
}

//==============================================================================
TEST_F (OperatorRoutingRules, CardLayoutForEachCount)
{
    struct Case
    {
        int operators, knobsPerCard, pages;
        std::vector<int> rowSizes;
    };
    // The row sizes add up to the knobs of a card: 6 + 6 = 12, 7 + 7 = 14 and 7 + 6 + 7 + 6 = 26.
    // The height is 398 for all three, so switching the count does not resize the component.
    const Case cases[] = {
        { 2, 12, 1, { 6, 6 } },
        { 4, 14, 2, { 7, 7 } },
        { 6, 26, 6, { 7, 6, 7, 6 } },
    };
    for (const auto& c : cases)
    {
        auto matrix = makeMatrix (c.operators);
        EXPECT_EQ (matrix->getPreferredHeight(), 398) << c.operators;
        EXPECT_EQ (matrix->pageCount(), c.pages);
        const auto& knobs = matrix->knobsOfOperator (0);
        ASSERT_EQ ((int) knobs.size(), c.knobsPerCard) << c.operators;
        std::vector<int> rows;
        // Starts at a position no card has, so that the first knob opens a row. Each change of Y
        // opens another, which relies on the knobs being listed row by row: seven at one Y and
        // seven at the next give { 7, 7 }.
        int lastY = -1;
        for (auto* k : knobs)
        {
            ASSERT_GT (k->bounds.getHeight(), 0);
            if (k->bounds.getY() != lastY)
                rows.push_back (0);
            lastY = k->bounds.getY();
            ++rows.back();
        }
        EXPECT_EQ (rows, c.rowSizes) << c.operators;
        // With two operators everything fits on one page, so the paging controls have to
        // disappear. Otherwise the matrix opens on page 1, where only stepping forward is
        // possible.
        const bool multi = c.pages > 1;
        EXPECT_EQ (matrix->getPageLabel().isVisible(), multi);
        EXPECT_EQ (matrix->getPreviousButton().isVisible(), multi);
        if (multi)
        {
            EXPECT_EQ (matrix->getPageLabel().getText(), "1/" + juce::String (c.pages));
            EXPECT_FALSE (matrix->getPreviousButton().isEnabled());
            EXPECT_TRUE (matrix->getNextButton().isEnabled());
        }
    }
}

// Whatever the cell size, a card holds its whole cell: the caption, the knob
// and the number under it (the badge's value, or a plain knob's own text box)
// are drawn inside the card, not cut off by its edge or by the next row.
TEST_F (OperatorRoutingRules, EveryCardHoldsItsCaptionKnobAndValue)
{
    for (const int operators : { 2, 4, 6 })
    {
        auto matrix = makeMatrix (operators);
        // Counts the knobs really examined, since the loop skips hidden ones and would otherwise
        // pass without checking anything.
        int checked = 0;
        for (int op = 0; op < operators; ++op)
            for (auto* k : matrix->knobsOfOperator (op))
            {
                // Knobs on other pages are hidden; only the page being shown is checked.
                if (! k->slider()->isVisible())
                    continue;
                const auto card = k->bounds;
                ASSERT_FALSE (card.isEmpty()) << k->parameterId;
                // Caption, slider and value label can have different parents, so their areas are
                // converted to the matrix's coordinates, in which the card bounds are given.
                auto inMatrix = [&] (juce::Component& c) { return matrix->getLocalArea (&c, c.getLocalBounds()); };
                const auto caption = inMatrix (*k->caption());
                const auto knob = inMatrix (*k->slider());
                EXPECT_TRUE (card.contains (caption)) << operators << " " << k->parameterId;
                EXPECT_TRUE (card.contains (knob)) << operators << " " << k->parameterId;
                // Areas are rounded out to whole pixels, so neighbours may share one.
                EXPECT_LE (caption.getBottom(), knob.getY() + 1) << operators << " " << k->parameterId;
                // Only knobs with a badge have a separate value label. A plain knob has its text
                // box inside the slider, so the check of the slider's area already covers it.
                if (k->knob != nullptr)
                {
                    auto& value = k->knob->badge->valueLabel;
                    ASSERT_TRUE (value.isVisible()) << k->parameterId;
                    const auto number = inMatrix (value);
                    EXPECT_TRUE (card.contains (number)) << operators << " " << k->parameterId << " " << number.toString()
                                                         << " in " << card.toString();
                    // The same one-pixel allowance for rounding as between caption and knob.
                    EXPECT_GE (number.getY(), knob.getBottom() - 1) << operators << " " << k->parameterId;
                }
                ++checked;
            }
        EXPECT_GT (checked, 0) << operators;
    }
}

TEST_F (OperatorRoutingRules, PagingAndSwitchingCountsStartsAtTheFirstPage)
{
    auto matrix = makeMatrix (4);
    // Steps are relative, so this goes from page 1 to page 2, where operator 3 is shown and
    // operator 1 hidden.
    matrix->stepPage (1);
    EXPECT_EQ (matrix->getPageLabel().getText(), "2/2");
    EXPECT_FALSE (matrix->getNextButton().isEnabled());
    EXPECT_TRUE (matrix->knobsOfOperator (2).front()->slider()->isVisible());
    EXPECT_FALSE (matrix->knobsOfOperator (0).front()->slider()->isVisible());
    // Already on the last page: the step has to stop at index 1 instead of wrapping round or
    // running past the end.
    matrix->stepPage (1);
    EXPECT_EQ (matrix->getPageIndex(), 1);

    // The parameter is changed directly and not through the count box, so refresh() is called to
    // make the matrix follow it. The page was 2 before, and a change of count has to return to
    // page 1.
    setOperatorCount (6);
    matrix->refresh();
    EXPECT_EQ (matrix->getPageLabel().getText(), "1/6");
    setOperatorCount (4);
    matrix->refresh();
    EXPECT_EQ (matrix->getPageLabel().getText(), "1/2");
}

TEST_F (OperatorRoutingRules, OnlyRoutingCellsAreOutlined)
{
    auto matrix = makeMatrix (4);
    // The image starts fully transparent, so an alpha of 0 later means that nothing was painted at
    // that point.
    juce::Image image (juce::Image::ARGB, matrix->getWidth(), matrix->getHeight(), true);
    {
        // The inner scope destroys the graphics context before any pixel is read, as a context may
        // complete its drawing only then.
        juce::Graphics g (image);
        // Calls paint on the matrix alone, so child components such as the sliders are not drawn
        // and cannot cover the outlines.
        matrix->paint (g);
    }
    auto leftEdge = [&] (const OperatorCardKnob& k) {
        // Two pixels inside the left edge at half height, a spot that the outline crosses but the
        // card's corners do not.
        return image.getPixelAt (k.bounds.getX() + 2, k.bounds.getCentreY());
    };
    int checked = 0;
    for (auto* k : matrix->knobsOfOperator (0))
    {
        // Asked first so that a feedback cell is held to its own colour even when it counts as a
        // routing cell too. Other routing cells use the second colour from colours().
        if (k->isFeedbackCell)
            EXPECT_EQ (leftEdge (*k).getARGB(), 0xff73b9cfu);
        else if (k->isRoutingCell)
            EXPECT_EQ (leftEdge (*k).getARGB(), 0xff1f5c70u) << k->parameterId;
        else
            EXPECT_EQ (leftEdge (*k).getAlpha(), 0) << k->parameterId;
        ++checked;
    }
    // The 14 knobs of a four-operator card, so none was left out.
    EXPECT_EQ (checked, 14);
}

TEST_F (OperatorRoutingRules, OutButtonPaintsStackedLettersWhenNarrow)
{
    FMOperatorMatrixComponent::OutputButton button;
    // White letters on a black button let a simple brightness limit tell the text from the
    // background.
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black);
    // Counts the bands of consecutive pixel rows that contain ink. Ink in rows 10 to 18, 30 to 38
    // and 50 to 58 would give 3, because a band is counted only where ink begins after an empty
    // row.
    auto inkRows = [&] (int w, int h) {
        button.setSize (w, h);
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        button.paintButton (g, false, false);
        int rows = 0;
        bool inInk = false;
        for (int y = 0; y < h; ++y)
        {
            bool ink = false;
            for (int x = 0; x < w; ++x)
                ink = ink || image.getPixelAt (x, y).getBrightness() > 0.7f;
            if (ink && !inInk)
                ++rows;
            inInk = ink;
        }
        return rows;
    };
    // At 22 pixels wide the three letters stand one above the other with gaps between them; at 60
    // they share one line and form a single band.
    EXPECT_EQ (inkRows (22, 84), 3);
    EXPECT_EQ (inkRows (60, 24), 1);
}
} // namespace
} // namespace kelvo
