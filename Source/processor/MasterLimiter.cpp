/*
 * Holds the output under the ceiling by measuring peaks on the incoming signal and applying the
 * gain to a delayed copy, so the gain is already down when a peak comes out. The gain drops at
 * once, holds for the length of the look-ahead and then recovers exponentially. prepare sets the
 * times and coefficients that process relies on. The gain, the hold counter and the last two
 * samples of both channels carry over from block to block.
 */
#include "processor/MasterLimiter.h"

#include "effects/primitives/TruePeakEstimate.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
void MasterLimiter::prepare (double rate, bool enabled)
{
    sampleRate = std::max (rate, 1.0);
    lookaheadSamples = std::max (1, (int)std::lround (sampleRate * 0.001));
    lookahead.prepare (sampleRate, 0.006);
    // One-pole release with a 100 ms time constant: at 48000 Hz this is about 0.000208 per sample,
    // closing some 63% of the gap in 4800 samples.
    releaseCoefficient = (float)(1.0 - std::exp (-1.0 / (sampleRate * 0.1)));
    enableRamp.reset (sampleRate, 0.01);
    enableRamp.setCurrentAndTargetValue (enabled ? 1.0f : 0.0f);
    gain = 1.0f;
    previousLeft = previousRight = olderLeft = olderRight = 0.0f;
    holdCounter = 0;
    lowestGain = 1.0f;
}

void MasterLimiter::reset () noexcept
{
    lookahead.clear ();
    gain = 1.0f;
    previousLeft = previousRight = olderLeft = olderRight = 0.0f;
    holdCounter = 0;
}

void MasterLimiter::process (juce::AudioBuffer<float>& buffer, bool enabled) noexcept
{
    const int channels = buffer.getNumChannels ();
    const int n = buffer.getNumSamples ();
    if (channels < 1 || n < 1)
        return;

    enableRamp.setTargetValue (enabled ? 1.0f : 0.0f);
    float* left = buffer.getWritePointer (0);
    float* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    const int length = lookahead.length ();
    // Before prepare the length is 0 and this becomes -1, which is why the reads below check the
    // length first.
    const int delay = std::min (lookaheadSamples, length - 1);

    for (int i = 0; i < n; ++i)
    {
        float l = left[i];
        float r = right != nullptr ? right[i] : l;
        if (!std::isfinite (l))
            l = 0.0f;
        if (!std::isfinite (r))
            r = 0.0f;

        const float peak = std::max (truePeakEstimate (1.0f, olderLeft, previousLeft, l),
                                     truePeakEstimate (1.0f, olderRight, previousRight, r));
        olderLeft = previousLeft;
        olderRight = previousRight;
        previousLeft = l;
        previousRight = r;

        const float target = peak > ceiling ? ceiling / peak : 1.0f;
        if (gain > target)
        {
            gain = target;
            // The hold lasts as long as a sample spends in the delay, so recovery cannot begin
            // before the peak that caused the drop has left.
            holdCounter = lookaheadSamples;
        }
        else if (holdCounter > 0)
        {
            --holdCounter;
        }
        else
        {
            gain += (target - gain) * releaseCoefficient;
        }

        // Before the first prepare the line is empty: nothing is written and
        // the delayed signal is silence.
        lookahead.write (l, r);
        const float dl = length > 0 ? lookahead.readLeft (delay) : 0.0f;
        const float dr = length > 0 ? lookahead.readRight (delay) : 0.0f;

        const float delayedPeak = std::max (std::abs (dl), std::abs (dr));
        // A later peak that needs no lower gain does not renew the hold, so the gain may be
        // recovering when that peak emerges. Checking the delayed sample itself catches this.
        const float g = delayedPeak > ceiling ? std::min (ceiling / delayedPeak, gain) : gain;
        const float ramp = enableRamp.getNextValue ();
        // Scaled by the ramp like the output: a gain of 0.5 halfway through the fade counts as
        // 0.75.
        lowestGain = std::min (lowestGain, 1.0f + (g - 1.0f) * ramp);
        left[i] = dl + (g * dl - dl) * ramp;
        if (right != nullptr)
            right[i] = dr + (g * dr - dr) * ramp;
    }
}
} // namespace kelvo
