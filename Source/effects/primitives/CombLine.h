#pragma once

#include "effects/primitives/FractionalDelayLine.h"

#include <limits>

namespace kelvo
{
// Feedback amount from a knob: 50 % is none, the ends are -limit and +limit.
float combFeedback (float knobPercent, float limit) noexcept;

// One feedback comb: a delay line whose output is low-passed on its way back
// into the line.
struct CombLine
{
    FractionalDelayLine line;
    float lowpass = 0.0f;

    // The loop filter's step for the damping and rate it was last worked out
    // for (a NaN damping never matches, so it is worked out every call).
    float stepDamping = std::numeric_limits<float>::quiet_NaN ();
    double stepRate = 0.0;
    float step = 0.0f;

    // Zero-fills the line and the loop filter; size and rate stay.
    void clear () noexcept;

    // Reads the line at `delayMs`, damps the loop with a low-pass at
    // 18000 * 0.075^(damping / 100) Hz, writes the damped feedback plus the
    // input and returns the undamped delayed sample. An empty line returns 0.
    float process (float input, double delayMs, float feedback, float dampingPercent) noexcept;
};
} // namespace kelvo
