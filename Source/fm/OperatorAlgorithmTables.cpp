// The four- and two-operator algorithm templates, one row per line.
#include "fm/OperatorAlgorithms.h"

namespace kelvo
{
// into 1, into 2, into 3, into 4, outputs, operator 1 feedback
constexpr uint8_t fourOperatorAlgorithms[fourOperatorAlgorithmCount][6] = {
    {0x02, 0x04, 0x08, 0x00, 0x01, 0}, // 4 -> 3 -> 2 -> 1; output 1
    {0x02, 0x04, 0x00, 0x00, 0x09, 0}, // 3 -> 2 -> 1; outputs 1, 4
    {0x02, 0x00, 0x08, 0x00, 0x05, 0}, // 2 -> 1, 4 -> 3; outputs 1, 3
    {0x0E, 0x00, 0x00, 0x00, 0x01, 0}, // 2, 3 and 4 -> 1; output 1
    {0x00, 0x00, 0x00, 0x00, 0x0F, 0}, // no modulation; outputs 1 to 4
    {0x06, 0x00, 0x00, 0x00, 0x09, 0}, // 2 and 3 -> 1; outputs 1, 4
    {0x08, 0x0C, 0x00, 0x00, 0x03, 0}, // 4 -> 1, 3 and 4 -> 2; outputs 1, 2
    {0x02, 0x04, 0x08, 0x00, 0x01, 1}, // as the first, with operator 1 feedback
};

constexpr TwoOperatorAlgorithm twoOperatorAlgorithms[twoOperatorAlgorithmCount] = {
    {true, 0x01},  // operator 2 modulates operator 1; operator 1 heard
    {false, 0x03}, // no modulation; both operators heard
};
} // namespace kelvo
