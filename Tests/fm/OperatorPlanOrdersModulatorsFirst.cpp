// The evaluation plan: modulators come before the operators they feed, and the
// edges that close a cycle read the previous sample.
#include "fm/OperatorPlanBuilder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kelvo;

namespace
{
// Takes edges as 0-based (modulator, modulated) pairs, unlike the 1-based operator numbers in the
// test names. The unlisted cells are never written, so the helper relies on a new plan starting
// without connections.
template <std::size_t N> OperatorPlan<N> planFor (const std::vector<std::pair<int, int>>& edges)
{
    OperatorPlan<N> w;
    for (auto [a, b] : edges)
        w.modulation[a][b] = 1.0;
    buildOperatorPlan<N> (w);
    return w;
}

template <std::size_t N> void expectOrder (const OperatorPlan<N>& p, const std::vector<int>& order)
{
    // Stops this helper before order is indexed beyond its end; the calling test still goes on.
    ASSERT_EQ (order.size (), N);
    for (int i = 0; i < (int)N; ++i)
        EXPECT_EQ (p.order[i], order[(size_t)i]) << "position " << i;
}

// Skips the diagonal because the builder marks it as feedback even for operators that do not
// modulate themselves.
template <std::size_t N> int countOffDiagonalFeedback (const OperatorPlan<N>& p)
{
    int count = 0;
    for (int a = 0; a < (int)N; ++a)
        for (int b = 0; b < (int)N; ++b)
            if (a != b && p.feedbackEdge[a][b])
                ++count;
    return count;
}
} // namespace

TEST (OperatorPlanOrdersModulatorsFirst, DefaultFourOperatorChainRunsFourThreeTwoOne)
{
    double connections[4][4] = {};
    connections[1][0] = connections[2][1] = connections[3][2] = 1.0;
    int32_t order[4];
    bool feedback[4][4];
    buildFourOperatorPlan (connections, order, feedback);
    EXPECT_EQ (order[0], 3);
    EXPECT_EQ (order[1], 2);
    EXPECT_EQ (order[2], 1);
    EXPECT_EQ (order[3], 0);
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ (feedback[a][b], a == b) << a << "->" << b;
}

TEST (OperatorPlanOrdersModulatorsFirst, SixOperatorChainRunsFromSixDownToOne)
{
    const auto p = planFor<6> ({{5, 4}, {4, 3}, {3, 2}, {2, 1}, {1, 0}});
    expectOrder (p, {5, 4, 3, 2, 1, 0});
    EXPECT_EQ (countOffDiagonalFeedback (p), 0);
}

TEST (OperatorPlanOrdersModulatorsFirst, TwoOperatorsModulatingEachOtherAreBothFeedbackEdges)
{
    const auto p = planFor<2> ({{0, 1}, {1, 0}});
    EXPECT_TRUE (p.feedbackEdge[0][1]);
    EXPECT_TRUE (p.feedbackEdge[1][0]);
    // Neither operator has to wait for the other once both edges read the previous sample, so they
    // keep their numerical order.
    expectOrder (p, {0, 1});

    const auto single = planFor<2> ({{1, 0}});
    expectOrder (single, {1, 0});
    EXPECT_FALSE (single.feedbackEdge[1][0]);
    EXPECT_TRUE (single.feedbackEdge[0][0]);
    EXPECT_TRUE (single.feedbackEdge[1][1]);
}

TEST (OperatorPlanOrdersModulatorsFirst, CycleEdgesAreFeedbackAndTheRestStaysOrdered)
{
    // 4 -> 1, and a cycle 1 -> 2 -> 3 -> 1: every cycle edge reads the previous
    // sample, the edge from outside the cycle stays a forward edge.
    const auto p = planFor<4> ({{3, 0}, {0, 1}, {1, 2}, {2, 0}});
    EXPECT_FALSE (p.feedbackEdge[3][0]);
    EXPECT_TRUE (p.feedbackEdge[0][1]);
    EXPECT_TRUE (p.feedbackEdge[1][2]);
    EXPECT_TRUE (p.feedbackEdge[2][0]);
    // Operator 4 feeds operator 1, which the scan reaches once 4 is placed.
    expectOrder (p, {1, 2, 3, 0});
}

TEST (OperatorPlanOrdersModulatorsFirst, ConnectionThresholdIsStrict)
{
    OperatorPlan<2> w;
    w.modulation[1][0] = 0.000001;
    buildOperatorPlan<2> (w);
    expectOrder (w, {0, 1});
    // Just above the threshold the edge counts and operator 2 moves to the front. The same plan is
    // built twice, so the builder must replace the earlier order completely.
    w.modulation[1][0] = 0.0000011;
    buildOperatorPlan<2> (w);
    expectOrder (w, {1, 0});
}
