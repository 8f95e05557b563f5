#pragma once

#include <algorithm>
#include <cmath>

namespace kelvo
{

// One nonlinear stage run at twice the sample rate: linear interpolation up, one one-pole
// low-pass at 0.42 of the base rate, every second value kept. Shared by the Saturation,
// Amp / Preamp and Exciter engines.
struct SaturationShaperState
{
    double sampleRate = 44100.0;
    float previousLeft = 0.0f, previousRight = 0.0f;
    float stage1Left = 0.0f, stage1Right = 0.0f;

    void prepare (double newSampleRate)
    {
        *this = SaturationShaperState ();
        sampleRate = newSampleRate;
    }

    float decimationStep () const
    {
        const float fs = (float)std::max (sampleRate, 1.0);
        return 1.0f - std::exp (-6.2831853f * 0.42f * fs / (2.0f * fs));
    }

    // Runs `shape` (sub-sample input, channel 0 or 1) -> output on both channels.
    template <typename Shape> void run (float left, float right, Shape&& shape, float& outLeft, float& outRight)
    {
        const float c2 = decimationStep ();
        for (int k = 1; k <= 2; ++k)
        {
            const float t = (float)k / 2.0f;
            const float yl = shape (previousLeft + (left - previousLeft) * t, 0);
            const float yr = shape (previousRight + (right - previousRight) * t, 1);
            stage1Left = stage1Left + (yl - stage1Left) * c2;
            stage1Right = stage1Right + (yr - stage1Right) * c2;
        }
        previousLeft = left;
        previousRight = right;
        outLeft = stage1Left;
        outRight = stage1Right;
    }
};

} // namespace kelvo
