/*
 * Runs a damped feedback comb sample by sample: the delayed sample is read, low-passed and written
 * back with the input.
 */
#include "effects/primitives/CombLine.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
float combFeedback (float knobPercent, float limit) noexcept
{
    const float v = std::clamp (knobPercent, 0.0f, 100.0f) * 0.01f;
    // 75 % with a limit of 0.9 gives (0.75 - 0.5) * 2 * 0.9 = 0.45.
    return std::clamp ((v - 0.5f) * 2.0f * limit, -limit, limit);
}

void CombLine::clear () noexcept
{
    line.clear ();
    lowpass = 0.0f;
}

float CombLine::process (float input, double delayMs, float feedback, float dampingPercent) noexcept
{
    if (line.samples.empty ())
        return 0.0f;
    const float v = line.readMilliseconds (delayMs);

    constexpr double twoPi = 6.283185307179586;
    const double rate = line.sampleRate;
    // The power and exponential are costly, so they run only when damping or rate has changed.
    if (dampingPercent != stepDamping || rate != stepRate)
    {
        const double c = std::clamp ((double)dampingPercent, 0.0, 100.0) / 100.0;
        const double fc = std::clamp (18000.0 * std::pow (0.075, c), 20.0, 0.45 * rate);
        step = 1.0f - std::exp ((float)(-twoPi * fc / rate));
        stepDamping = dampingPercent;
        stepRate = rate;
    }
    lowpass += step * (v - lowpass);

    // Writing after the read keeps the input out of this call's output.
    line.write (lowpass * std::clamp (feedback, -0.97f, 0.97f) + input);
    return v;
}
} // namespace kelvo
