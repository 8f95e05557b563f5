#pragma once

#include <cstdint>

namespace kelvo
{
// The rate/level envelope of one six-operator operator, in dB. A fresh envelope
// sits at -96 dB in its first stage, with no time scale prepared yet.
struct SixOperatorEnvelope
{
    double level = -96.0;
    double target = -96.0;
    double step = 0.0;
    double timeScale = 1.0;
    int32_t stage = 0; // 0..3 the four stages, 4 finished
    bool prepared = false;

    void reset () noexcept { *this = SixOperatorEnvelope{}; }
};
} // namespace kelvo
