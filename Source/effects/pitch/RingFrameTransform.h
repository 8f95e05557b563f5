#pragma once

#include "effects/pitch/RealSpectrum.h"
#include "effects/pitch/SpectralMath.h"

namespace kelvo
{
// The analysis transform of the Hann-windowed frame that a spectral vocoder's
// input ring holds on the call that completes a hop, in the steps that spread
// it: the window's last weight is exactly 0, so the frame is known a call
// before the hop, and all but its last two samples two calls before. ring and
// window hold frameSize samples; nextWrite is the ring index the current call
// writes next (the oldest sample).
namespace ringFrameTransform
{
// Two calls before the hop: everything that does not need the frame's last two samples.
inline void start (RealSpectrum& fft, const float* ring, const float* window, float* frame, int frameSize,
                   int nextWrite) noexcept
{
    spectralMath::windowRingFrame (ring, window, frame, frameSize, (nextWrite + 2) & (frameSize - 1), frameSize - 2);
    fft.forwardStart (frame);
}

// The call before the hop: its sample is the frame's second to last; the last, which the next call
// brings in, has window weight 0.
inline void finish (RealSpectrum& fft, const float* ring, const float* window, int frameSize, int nextWrite, float* re,
                    float* im) noexcept
{
    const float newest = ring[(nextWrite + frameSize - 1) & (frameSize - 1)];
    fft.forwardFinish (newest * window[frameSize - 2], 0.0f * window[frameSize - 1], re, im);
}

// On the hop itself, for a frame the earlier calls did not prepare.
inline void whole (RealSpectrum& fft, const float* ring, const float* window, float* frame, int frameSize,
                   int nextWrite, float* re, float* im) noexcept
{
    spectralMath::windowRingFrame (ring, window, frame, frameSize, nextWrite, frameSize);
    fft.forward (frame, re, im);
}
} // namespace ringFrameTransform
} // namespace kelvo
