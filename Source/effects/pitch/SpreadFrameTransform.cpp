/*
 * Prepares a hop's spectrum ahead of time, with two flags carrying the progress between calls:
 * finish uses up started and sets prepared, and hop clears prepared whichever way it goes, so one
 * preparation serves one hop.
 */
#include "effects/pitch/SpreadFrameTransform.h"

#include "effects/pitch/SpectralMath.h"

namespace kelvo
{
void SpreadFrameTransform::start (const RingFrame& f, int nextWrite) noexcept
{
    started = true;
    spectralMath::windowRingFrame (f.ring, f.window, f.frame, f.frameSize, (nextWrite + 2) & (f.frameSize - 1),
                                   f.frameSize - 2);
    f.fft.forwardStart (f.frame);
}

void SpreadFrameTransform::finish (const RingFrame& f, int nextWrite) noexcept
{
    if (!started)
        start (f, nextWrite);
    started = false;
    prepared = true;
    // The mask wraps only for a power-of-two frameSize: with 1024 and nextWrite 0 this reads
    // ring[1023].
    const float newest = f.ring[(nextWrite + f.frameSize - 1) & (f.frameSize - 1)];
    f.fft.forwardFinish (newest * f.window[f.frameSize - 2], 0.0f * f.window[f.frameSize - 1], f.re, f.im);
}

bool SpreadFrameTransform::hop (const RingFrame& f, int nextWrite, bool newSampleFinite) noexcept
{
    const bool whole = !prepared || !newSampleFinite;
    prepared = false;
    if (whole)
    {
        spectralMath::windowRingFrame (f.ring, f.window, f.frame, f.frameSize, nextWrite, f.frameSize);
        f.fft.forward (f.frame, f.re, f.im);
    }
    return whole;
}
} // namespace kelvo
