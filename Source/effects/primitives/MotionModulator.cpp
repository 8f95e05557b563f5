/*
 * Mixes a sine, a smoothed random walk and a note-driven level into one control value per sample.
 * The weights 0.45, 0.35 and 0.2 add up to 1, so the amount bounds the result.
 */
#include "effects/primitives/MotionModulator.h"

#include "effects/primitives/XorshiftRandom.h"
#include "engine/VoiceActivitySnapshot.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
void MotionModulator::prepare (double rate) noexcept
{
    *this = MotionModulator ();
    // Must follow the reset, which would overwrite the rate.
    sampleRate = rate;
}

float MotionModulator::next (float rateKnob, float amountKnob, const VoiceActivitySnapshot& activity) noexcept
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    const double rate = std::clamp ((double)rateKnob, 0.0, 100.0) * 0.01 * 1.985 + 0.015; // 0.015 .. 2 Hz

    phase += rate * twoPi / sampleRate;
    if (phase >= twoPi)
        phase -= twoPi;

    if (--countdown < 1)
    {
        randomTarget = (float)(2.0 * (double)xorshiftUnit (random) - 1.0);
        // At 2 Hz and 48000 samples per second a target lasts 48000 / 1.3, about 36923 calls.
        countdown = std::max ((int32_t)(sampleRate / std::max (rate * 0.65, 0.02)), 1);
    }
    const float k = std::exp ((float)(-1.0 / ((0.65 / (rate + 0.05) + 0.08) * sampleRate)));
    randomLevel += (1.0f - k) * (randomTarget - randomLevel);

    if (activity.noteOnThisBlock != 0)
        eventLevel += std::clamp (activity.newestVelocity, 0.0f, 1.0f) * 0.35f + 0.65f;
    if (activity.allReleasedThisBlock != 0)
        eventLevel -= 0.75f;
    // The block flags act on every call while set, so this clamp stops the level from piling up.
    eventLevel = std::clamp (eventLevel * 0.9992f, -1.0f, 1.0f);

    const float amount = std::clamp (amountKnob, 0.0f, 100.0f) * 0.01f;
    return ((float)std::sin (phase) * 0.45f + randomLevel * 0.35f + eventLevel * 0.2f) * amount;
}
} // namespace kelvo
