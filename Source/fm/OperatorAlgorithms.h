#pragma once

#include <cstdint>

namespace kelvo
{
// Four-operator algorithm templates, one row of 6 bytes each. Bytes 0..3: for
// operator 1..4 the operators that modulate it (bit m - 1: operator m). Byte 4:
// the output operators (bit k - 1: operator k). Byte 5: 1 when operator 1
// modulates itself.
constexpr int fourOperatorAlgorithmCount = 8;
extern const uint8_t fourOperatorAlgorithms[fourOperatorAlgorithmCount][6];

// The built-in routing behind the two-operator algorithm number.
struct TwoOperatorAlgorithm
{
    bool operator2ModulatesOperator1;
    uint8_t carrierMask; // bit k: operator k + 1 is heard
};
constexpr int twoOperatorAlgorithmCount = 2;
extern const TwoOperatorAlgorithm twoOperatorAlgorithms[twoOperatorAlgorithmCount];

// The template of two-operator algorithm n (1 or 2; other values clamp).
const TwoOperatorAlgorithm& twoOperatorAlgorithm (int algorithm) noexcept;

// The routing parameters of a four-operator algorithm 0..7 (clamped): matrix in
// row-major order, [n][m] the value in percent of "op" + (n+1) + "ModOp" + (m+1)
// (how much operator n + 1 modulates operator m + 1), and the output flags.
void fourOperatorAlgorithmRouting (int algorithm, float matrix[16], bool outputs[4]) noexcept;

// The routing parameters of six-operator algorithm 1..32 (clamped) with a
// feedback level 0..7 on the algorithm's feedback operator, in the same form as
// the "sixOperatorOp" + n + "ModOp" + m parameters.
void sixOperatorAlgorithmRouting (int algorithm, int feedback, float matrix[36], bool outputs[6]) noexcept;
} // namespace kelvo
