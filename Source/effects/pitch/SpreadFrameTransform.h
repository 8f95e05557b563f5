#pragma once

#include "effects/pitch/RealSpectrum.h"

namespace kelvo
{
// The buffers of a spectral vocoder's analysis: its input ring and Hann window
// (frameSize samples each), a frame buffer to window into, and the spectrum.
struct RingFrame
{
    RealSpectrum& fft;
    const float* ring;
    const float* window;
    float* frame;
    int frameSize;
    float* re;
    float* im;
};

// The analysis transform of the Hann-windowed frame that the input ring holds
// on the call that completes a hop, spread over the calls before it: the
// window's last weight is exactly 0, so the frame is known a call before the
// hop, and all but its last two samples two calls before. nextWrite is the
// ring index the current call writes next (the oldest sample). The steps are
// out of line: they run once a hop, and kept out of the vocoders' per-sample
// calls they leave those lean.
class SpreadFrameTransform
{
public:
    void reset () noexcept { started = prepared = false; }

    // Two calls before the hop: everything that does not need the frame's last two samples.
    void start (const RingFrame& f, int nextWrite) noexcept;

    // The call before the hop: its sample is the frame's second to last; the last, which the next
    // call brings in, has window weight 0.
    void finish (const RingFrame& f, int nextWrite) noexcept;

    // On the hop. A frame the earlier calls did not prepare, or whose new sample the window cannot
    // zero (not a number, or infinite), is transformed whole, so that it is what it would have been;
    // true when that happened, and the spectrum is new.
    bool hop (const RingFrame& f, int nextWrite, bool newSampleFinite) noexcept;

private:
    bool started = false;  // start has run for the coming frame
    bool prepared = false; // finish has run for the coming frame
};
} // namespace kelvo
