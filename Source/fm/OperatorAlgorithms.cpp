/*
 * Expands algorithm numbers into routing: a two-operator template by reference, or a row-major
 * matrix in percent with output flags, unpacked from bit masks or from a six-operator recipe.
 */
#include "fm/OperatorAlgorithms.h"

#include "fm/FMSixOperatorRecipes.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
// Self-modulation of operator 1 in the four-operator feedback template, percent.
constexpr float fourOperatorFeedbackPercent = 35.0f;
} // namespace

const TwoOperatorAlgorithm& twoOperatorAlgorithm (int algorithm) noexcept
{
    return twoOperatorAlgorithms[std::clamp (algorithm, 1, twoOperatorAlgorithmCount) - 1];
}

void fourOperatorAlgorithmRouting (int algorithm, float matrix[16], bool outputs[4]) noexcept
{
    const uint8_t* row = fourOperatorAlgorithms[std::clamp (algorithm, 0, fourOperatorAlgorithmCount - 1)];
    for (int c = 0; c < 4; ++c)
    {
        // For algorithm 3, byte 0 is 0x0E, so bits 1 to 3 put 100 into matrix[4], matrix[8] and
        // matrix[12]: operators 2, 3 and 4 modulate operator 1.
        for (int m = 0; m < 4; ++m)
            matrix[m * 4 + c] = ((row[c] >> m) & 1u) != 0 ? 100.0f : 0.0f;
        outputs[c] = ((row[4] >> c) & 1u) != 0;
    }
    if (row[5] != 0)
        matrix[0] = fourOperatorFeedbackPercent;
}

void sixOperatorAlgorithmRouting (int algorithm, int feedback, float matrix[36], bool outputs[6]) noexcept
{
    const SixOperatorRecipe& recipe = sixOperatorRecipe (algorithm);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            matrix[r * 6 + c] = recipe.plan.modulation[r][c] > 0.0 ? 100.0f : 0.0f;
    for (int k = 0; k < 6; ++k)
        outputs[k] = ((recipe.plan.carrierMask >> k) & 1u) != 0;

    // Feedback doubles per level: 7 is full (100 %), 1 is 1.5625 %.
    const int f = recipe.feedbackOperator;
    // f * 7 equals f * 6 + f, the diagonal entry, so this must follow the loop that fills the
    // matrix; level 0 leaves it alone.
    if (f >= 0 && feedback >= 1)
        matrix[f * 7] = static_cast<float> (std::ldexp (100.0, std::min (feedback, 7) - 7));
}
} // namespace kelvo
