// The fixed tables of the six-operator engine, one row per line.
#include "fm/FMSixOperatorRecipes.h"

#include <initializer_list>

namespace kelvo
{
namespace
{
// "from > to": operator from (1-based) modulates operator to.
struct Connection
{
    int from;
    int to;
};

// Builds one algorithm from its connections, its output operators and its
// feedback operator (all 1-based, as musicians number them).
constexpr SixOperatorRecipe recipe (std::initializer_list<Connection> modulation, std::initializer_list<int> outputs,
                                    int feedbackOperator)
{
    SixOperatorRecipe r{};
    for (int i = 0; i < 6; ++i)
        r.plan.order[i] = 5 - i;
    for (const Connection& c : modulation)
        r.plan.modulation[c.from - 1][c.to - 1] = 1.0;
    for (int k : outputs)
        r.plan.carrierMask = static_cast<uint8_t> (r.plan.carrierMask | (1u << (k - 1)));
    r.feedbackOperator = feedbackOperator - 1;
    return r;
}
} // namespace

// Algorithm n at index n - 1: connections, outputs, feedback operator.
constexpr SixOperatorRecipe sixOperatorRecipes[sixOperatorAlgorithmCount] = {
    /*  1 */ recipe ({{2, 1}, {4, 3}, {5, 4}, {6, 5}}, {1, 3}, 6),
    /*  2 */ recipe ({{2, 1}, {4, 3}, {5, 4}, {6, 5}}, {1, 3}, 2),
    /*  3 */ recipe ({{2, 1}, {3, 2}, {5, 4}, {6, 5}}, {1, 4}, 6),
    /*  4 */ recipe ({{2, 1}, {3, 2}, {5, 4}, {6, 5}}, {1, 4}, 6),
    /*  5 */ recipe ({{2, 1}, {4, 3}, {6, 5}}, {1, 3, 5}, 6),
    /*  6 */ recipe ({{2, 1}, {4, 3}, {6, 5}}, {1, 3, 5}, 6),
    /*  7 */ recipe ({{2, 1}, {4, 3}, {5, 3}, {6, 5}}, {1, 3}, 6),
    /*  8 */ recipe ({{2, 1}, {4, 3}, {5, 3}, {6, 5}}, {1, 3}, 4),
    /*  9 */ recipe ({{2, 1}, {4, 3}, {5, 3}, {6, 5}}, {1, 3}, 2),
    /* 10 */ recipe ({{2, 1}, {3, 2}, {5, 4}, {6, 4}}, {1, 4}, 3),
    /* 11 */ recipe ({{2, 1}, {3, 2}, {5, 4}, {6, 4}}, {1, 4}, 6),
    /* 12 */ recipe ({{2, 1}, {4, 3}, {5, 3}, {6, 3}}, {1, 3}, 2),
    /* 13 */ recipe ({{2, 1}, {4, 3}, {5, 3}, {6, 3}}, {1, 3}, 6),
    /* 14 */ recipe ({{2, 1}, {4, 3}, {5, 4}, {6, 4}}, {1, 3}, 6),
    /* 15 */ recipe ({{2, 1}, {4, 3}, {5, 4}, {6, 4}}, {1, 3}, 2),
    /* 16 */ recipe ({{2, 1}, {3, 1}, {4, 3}, {5, 1}, {6, 5}}, {1}, 6),
    /* 17 */ recipe ({{2, 1}, {3, 1}, {4, 3}, {5, 1}, {6, 5}}, {1}, 2),
    /* 18 */ recipe ({{2, 1}, {3, 1}, {4, 1}, {5, 4}, {6, 5}}, {1}, 3),
    /* 19 */ recipe ({{2, 1}, {3, 2}, {6, 4}, {6, 5}}, {1, 4, 5}, 6),
    /* 20 */ recipe ({{3, 1}, {3, 2}, {5, 4}, {6, 4}}, {1, 2, 4}, 3),
    /* 21 */ recipe ({{3, 1}, {3, 2}, {6, 4}, {6, 5}}, {1, 2, 4, 5}, 3),
    /* 22 */ recipe ({{2, 1}, {6, 3}, {6, 4}, {6, 5}}, {1, 3, 4, 5}, 6),
    /* 23 */ recipe ({{3, 2}, {6, 4}, {6, 5}}, {1, 2, 4, 5}, 6),
    /* 24 */ recipe ({{6, 3}, {6, 4}, {6, 5}}, {1, 2, 3, 4, 5}, 6),
    /* 25 */ recipe ({{6, 4}, {6, 5}}, {1, 2, 3, 4, 5}, 6),
    /* 26 */ recipe ({{3, 2}, {5, 4}, {6, 4}}, {1, 2, 4}, 6),
    /* 27 */ recipe ({{3, 2}, {5, 4}, {6, 4}}, {1, 2, 4}, 3),
    /* 28 */ recipe ({{2, 1}, {4, 3}, {5, 4}}, {1, 3, 6}, 5),
    /* 29 */ recipe ({{4, 3}, {6, 5}}, {1, 2, 3, 5}, 6),
    /* 30 */ recipe ({{4, 3}, {5, 4}}, {1, 2, 3, 6}, 5),
    /* 31 */ recipe ({{6, 5}}, {1, 2, 3, 4, 5}, 6),
    /* 32 */ recipe ({}, {1, 2, 3, 4, 5, 6}, 6),
};

// Output levels 0..19 on the 0..127 scale; from 20 on the scale is level + 28.
constexpr double sixOperatorOutputLevelSteps[20] = {0,  5,  9,  13, 17, 20, 23, 25, 27, 29,
                                                    31, 33, 35, 37, 39, 41, 42, 43, 45, 46};

// Exponential scaling curve in level steps, by group 0..32.
constexpr double sixOperatorExponentialScaling[33] = {0,  1,   2,   3,   4,   5,   6,   7,   8,   9,   11,
                                                      14, 16,  19,  23,  27,  33,  39,  47,  56,  66,  80,
                                                      94, 110, 126, 142, 158, 174, 190, 206, 222, 238, 250};
} // namespace kelvo
