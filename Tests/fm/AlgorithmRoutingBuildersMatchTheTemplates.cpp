// The routing builders turn an algorithm number into routing parameters
// (percent, [modulator][modulated]) and output flags, from the fixed templates.
#include "fm/FMSixOperatorRecipes.h"
#include "fm/OperatorAlgorithms.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kelvo;

namespace
{
// "a>b" pairs, 1-based: operator a modulates operator b at 100 %.
using Connections = std::vector<std::pair<int, int>>;

// One expected row: operator numbers in connections and outputs count from 1, and
// operator1Feedback is the percentage the builder must leave on the diagonal cell of operator 1.
struct FourOperatorCase
{
    int algorithm;
    Connections connections;
    std::vector<int> outputs;
    float operator1Feedback;
};

// Works out the expected value of every cell and compares the whole N x N matrix, so a connection
// the builder adds by mistake fails just as a missing one does. feedbackOperator counts from 0,
// unlike the pairs in connections, so callers subtract 1 from a 1-based number.
template <int N>
void expectMatrix (const float* matrix, const Connections& connections, int feedbackOperator, float feedback,
                   const char* context)
{
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
        {
            float expected = 0.0f;
            for (auto [a, b] : connections)
                if (a - 1 == r && b - 1 == c)
                    expected = 100.0f;
            // Runs after the connection lookup so that the feedback percentage decides the
            // diagonal cell; a feedback of 0 expects plain 0 there.
            if (r == c && r == feedbackOperator)
                expected = feedback;
            // Rows are modulators, stored one after the other: with N = 4 the pair 4>3 has r = 3
            // and c = 2 and is read from matrix[14].
            EXPECT_FLOAT_EQ (matrix[r * N + c], expected) << context << " cell " << r + 1 << ">" << c + 1;
        }
}

// Checks all N flags, so an operator missing from the expected list must be silent, and an empty
// list would demand that all are.
template <int N> void expectOutputs (const bool* outputs, const std::vector<int>& expected, const char* context)
{
    for (int k = 0; k < N; ++k)
    {
        bool heard = false;
        for (int o : expected)
            heard = heard || o - 1 == k;
        EXPECT_EQ (outputs[k], heard) << context << " operator " << k + 1;
    }
}
} // namespace

TEST (AlgorithmRoutingBuildersMatchTheTemplates, FourOperatorAlgorithmsAsTheirRoutingDescribesThem)
{
    // Rows 0 and 7 share connections and outputs and differ only in the 35 % feedback, which is
    // therefore what shows whether -3 and 12 landed on the right end of the table.
    const FourOperatorCase cases[] = {
        {0, {{4, 3}, {3, 2}, {2, 1}}, {1}, 0.0f},
        {1, {{3, 2}, {2, 1}}, {1, 4}, 0.0f},
        {2, {{2, 1}, {4, 3}}, {1, 3}, 0.0f},
        {3, {{2, 1}, {3, 1}, {4, 1}}, {1}, 0.0f},
        {4, {}, {1, 2, 3, 4}, 0.0f},
        {5, {{2, 1}, {3, 1}}, {1, 4}, 0.0f},
        {6, {{4, 1}, {3, 2}, {4, 2}}, {1, 2}, 0.0f},
        {7, {{4, 3}, {3, 2}, {2, 1}}, {1}, 35.0f},
        // Out-of-range numbers clamp to the first and the last row.
        {-3, {{4, 3}, {3, 2}, {2, 1}}, {1}, 0.0f},
        {12, {{4, 3}, {3, 2}, {2, 1}}, {1}, 35.0f},
    };
    for (const auto& c : cases)
    {
        float matrix[16];
        bool outputs[4];
        // No expected cell is negative, so a cell the builder fails to write keeps -1 and is
        // reported instead of passing as a zero.
        for (float& m : matrix)
            m = -1.0f;
        fourOperatorAlgorithmRouting (c.algorithm, matrix, outputs);
        const std::string context = "algorithm " + std::to_string (c.algorithm);
        // The 0 is the 0-based index of operator 1, the one operator that carries feedback in
        // these rows.
        expectMatrix<4> (matrix, c.connections, 0, c.operator1Feedback, context.c_str ());
        expectOutputs<4> (outputs, c.outputs, context.c_str ());
    }
}

TEST (AlgorithmRoutingBuildersMatchTheTemplates, SixOperatorAlgorithmWithFeedbackOnItsFeedbackOperator)
{
    // Adds to the four-operator row a feedback setting from 0 to 7, the operator it acts on and
    // the percentage it must turn into.
    struct Case
    {
        int algorithm;
        int feedback;
        Connections connections;
        std::vector<int> outputs;
        int feedbackOperator; // 1-based
        float feedbackPercent;
    };
    // Feedback 3 gives 2^(3 - 7) x 100 = 6.25. Setting 0 is a case of its own: the formula would
    // give 0.78125, but the expected cell is exactly 0.
    const Case cases[] = {
        // All six heard, no cross modulation; feedback 7 is full on operator 6.
        {32, 7, {}, {1, 2, 3, 4, 5, 6}, 6, 100.0f},
        {32, 0, {}, {1, 2, 3, 4, 5, 6}, 6, 0.0f},
        // 2^(feedback - 7) x 100; numbers below 1 build algorithm 1.
        {0, 3, {{2, 1}, {4, 3}, {5, 4}, {6, 5}}, {1, 3}, 6, 6.25f},
        {1, 1, {{2, 1}, {4, 3}, {5, 4}, {6, 5}}, {1, 3}, 6, 1.5625f},
        {2, 5, {{2, 1}, {4, 3}, {5, 4}, {6, 5}}, {1, 3}, 2, 25.0f},
        {16, 6, {{2, 1}, {3, 1}, {4, 3}, {5, 1}, {6, 5}}, {1}, 6, 50.0f},
        {18, 7, {{2, 1}, {3, 1}, {4, 1}, {5, 4}, {6, 5}}, {1}, 3, 100.0f},
        {19, 2, {{2, 1}, {3, 2}, {6, 4}, {6, 5}}, {1, 4, 5}, 6, 3.125f},
        {28, 4, {{2, 1}, {4, 3}, {5, 4}}, {1, 3, 6}, 5, 12.5f},
        // Numbers above 32 build algorithm 32.
        {40, 7, {}, {1, 2, 3, 4, 5, 6}, 6, 100.0f},
    };
    for (const auto& c : cases)
    {
        float matrix[36];
        bool outputs[6];
        for (float& m : matrix)
            m = -1.0f;
        sixOperatorAlgorithmRouting (c.algorithm, c.feedback, matrix, outputs);
        const std::string context = "algorithm " + std::to_string (c.algorithm);
        // The table counts the feedback operator from 1 and the helper from 0; without the
        // subtraction the percentage would be expected on the next operator's diagonal.
        expectMatrix<6> (matrix, c.connections, c.feedbackOperator - 1, c.feedbackPercent, context.c_str ());
        expectOutputs<6> (outputs, c.outputs, context.c_str ());
    }
}

TEST (AlgorithmRoutingBuildersMatchTheTemplates, EveryRecipeComputesModulatorsFirstAndFeedsBackOnlyThroughThePhase)
{
    for (int n = 1; n <= sixOperatorAlgorithmCount; ++n)
    {
        const SixOperatorRecipe& recipe = sixOperatorRecipe (n);
        // Compares addresses, so the lookup has to hand out the table entry itself and not a copy
        // with equal contents.
        EXPECT_EQ (&recipe, &sixOperatorRecipes[n - 1]);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (recipe.plan.order[i], 5 - i) << n;
        // The recipe's feedback operator counts from 0, and the carrier mask must have at least
        // one of bits 0 to 5 set and nothing above them.
        EXPECT_GE (recipe.feedbackOperator, 0) << n;
        EXPECT_LT (recipe.feedbackOperator, 6) << n;
        EXPECT_NE (recipe.plan.carrierMask, 0) << n;
        EXPECT_EQ (recipe.plan.carrierMask & ~0x3F, 0) << n;
        for (int r = 0; r < 6; ++r)
        {
            // Feedback is held in feedbackOperator alone: the plan has no self modulation and no
            // edge that reads a previous sample, not even on the diagonal.
            EXPECT_FALSE (recipe.plan.selfModulation[r]) << n;
            for (int c = 0; c < 6; ++c)
            {
                EXPECT_FALSE (recipe.plan.feedbackEdge[r][c]) << n;
                // Recipes store plain factors of 0 or 1, whereas the routing builder writes the
                // same connections as percentages.
                const double m = recipe.plan.modulation[r][c];
                EXPECT_TRUE (m == 0.0 || m == 1.0) << n;
                // Operator 6 is computed first: a modulator always has the higher number.
                if (m != 0.0)
                    EXPECT_GT (r, c) << "algorithm " << n;
            }
        }
    }
    // Numbers outside 1 to 32 clamp to the nearest end, so 33 gives the entry at index 31.
    EXPECT_EQ (&sixOperatorRecipe (-5), &sixOperatorRecipes[0]);
    EXPECT_EQ (&sixOperatorRecipe (33), &sixOperatorRecipes[31]);
}

TEST (AlgorithmRoutingBuildersMatchTheTemplates, NeighbouringRecipesDifferOnlyWhereTheTableSaysSo)
{
    // Pairs that share connections and outputs and differ (or not) in the
    // feedback operator, 1-based.
    struct Pair
    {
        int a, b;
        int feedbackA, feedbackB;
    };
    // Number 8 stands in two pairs, which ties 7, 8 and 9 to one set of connections with feedback
    // on operators 6, 4 and 2.
    const Pair pairs[] = {{1, 2, 6, 2},   {3, 4, 6, 6},   {5, 6, 6, 6},   {7, 8, 6, 4},   {8, 9, 4, 2},
                          {10, 11, 3, 6}, {12, 13, 2, 6}, {14, 15, 6, 2}, {16, 17, 6, 2}, {26, 27, 6, 3}};
    for (const auto& p : pairs)
    {
        const auto& a = sixOperatorRecipe (p.a);
        const auto& b = sixOperatorRecipe (p.b);
        EXPECT_EQ (a.feedbackOperator, p.feedbackA - 1) << p.a;
        EXPECT_EQ (b.feedbackOperator, p.feedbackB - 1) << p.b;
        EXPECT_EQ (a.plan.carrierMask, b.plan.carrierMask) << p.a << " " << p.b;
        // Compares all 36 factors of both recipes, so a change to the connections of one number
        // has to be made to its partner too.
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ (a.plan.modulation[r][c], b.plan.modulation[r][c]) << p.a << " " << p.b;
    }
}

TEST (AlgorithmRoutingBuildersMatchTheTemplates, TwoOperatorTemplates)
{
    // Algorithm 1 is a stack with only operator 1 heard (mask 0x01); algorithm 2 has no modulation
    // and both heard (0x03). Numbers 0 and 3 must return the very same objects as 1 and 2.
    EXPECT_TRUE (twoOperatorAlgorithm (1).operator2ModulatesOperator1);
    EXPECT_EQ (twoOperatorAlgorithm (1).carrierMask, 0x01);
    EXPECT_FALSE (twoOperatorAlgorithm (2).operator2ModulatesOperator1);
    EXPECT_EQ (twoOperatorAlgorithm (2).carrierMask, 0x03);
    EXPECT_EQ (&twoOperatorAlgorithm (0), &twoOperatorAlgorithm (1));
    EXPECT_EQ (&twoOperatorAlgorithm (3), &twoOperatorAlgorithm (2));
}
