#pragma once

#include "engine/FMEngineTypes.h"

#include <cstddef>

namespace kelvo
{
// Orders n operators so that modulators are computed before the operators they
// feed. An edge a -> b exists when a != b and connections[a][b] > 0.000001. Every
// self entry, and every edge that closes a cycle, becomes a feedback edge that
// reads the previous sample's output; the remaining edges form a DAG whose
// topological order is found by repeated index-order scans.
template <std::size_t N>
void buildOperatorEvaluationPlan (const double (&connections)[N][N], int32_t (&order)[N], bool (&feedbackEdge)[N][N])
{
    bool edge[N][N];
    bool reach[N][N];
    for (int a = 0; a < (int)N; ++a)
        for (int b = 0; b < (int)N; ++b)
        {
            edge[a][b] = a != b && connections[a][b] > 0.000001;
            reach[a][b] = edge[a][b];
        }

    for (int k = 0; k < (int)N; ++k)
        for (int a = 0; a < (int)N; ++a)
            for (int b = 0; b < (int)N; ++b)
                reach[a][b] = reach[a][b] || (reach[a][k] && reach[k][b]);

    int indegree[N] = {};
    for (int a = 0; a < (int)N; ++a)
        for (int b = 0; b < (int)N; ++b)
        {
            feedbackEdge[a][b] = a == b || (edge[a][b] && reach[b][a]);
            if (edge[a][b] && !feedbackEdge[a][b])
                ++indegree[b];
        }

    bool placed[N] = {};
    int placedCount = 0;
    while (placedCount < (int)N)
    {
        bool placedAny = false;
        for (int a = 0; a < (int)N; ++a)
        {
            if (placed[a] || indegree[a] != 0)
                continue;
            placed[a] = true;
            order[placedCount++] = a;
            placedAny = true;
            for (int b = 0; b < (int)N; ++b)
                if (edge[a][b] && !feedbackEdge[a][b])
                    --indegree[b];
        }

        if (!placedAny)
        {
            for (int a = 0; a < (int)N; ++a)
                if (!placed[a])
                {
                    placed[a] = true;
                    order[placedCount++] = a;
                }
        }
    }
}

// Fills order and feedbackEdge of a working plan whose modulation holds 1.0 for a
// connected pair and 0.0 otherwise.
template <std::size_t N> void buildOperatorPlan (OperatorPlan<N>& work)
{
    buildOperatorEvaluationPlan<N> (work.modulation, work.order, work.feedbackEdge);
}

inline void buildTwoOperatorPlan (TwoOperatorPlan& work)
{
    buildOperatorPlan<2> (work);
}
inline void buildSixOperatorPlan (SixOperatorPlan& work)
{
    buildOperatorPlan<6> (work);
}

inline void buildFourOperatorPlan (const double (&connections)[4][4], int32_t (&order)[4], bool (&feedbackEdge)[4][4])
{
    buildOperatorEvaluationPlan<4> (connections, order, feedbackEdge);
}
} // namespace kelvo
