#pragma once

#include "effects/pitch/RealSpectrum.h"
#include "effects/pitch/SpreadFrameTransform.h"

#include <array>
#include <vector>

namespace kelvo
{
// Single-channel phase-vocoder pitch shifter: a 512-point transform every 128
// samples, every bin moved to its shifted place with its phase rebuilt. The
// output lags the input by 512 samples and is silent for the first 512 calls
// after a reset. Optional controls lock the output phases to the input, smooth
// the spectrum, reset phases on transients and keep the spectral envelope
// (formants) in place.
//
// A frame's work is spread over five calls so that no single call carries it:
// two calls before the hop the frame is windowed and transformed as far as it
// can be without its last two samples; the call before the hop brings the
// second to last sample, finishes the transform, works out its magnitudes and
// measures the bins' phases (the window's last weight is exactly 0, so the
// sample the hop call brings in adds nothing); the call that completes the
// hop reads the controls, measures the rest, smooths the spectrum and works
// out each bin's shifted place; the next call, after it has read its output,
// sums each bin into its place, finishes the new phases and builds the new
// spectrum, and adds the frame's sample 1 (read
// on the next call) summed directly from it; the call after that runs the
// inverse transform and starts the overlap-add, which the following calls
// finish a few samples at a time, always ahead of the reads. Frame sample 0
// has window weight 0, so the output is that of the whole frame run at once,
// but for rounding in sample 1, whose squared window weight is about 2e-11.
//
// Construct it on the message thread: the transform object allocates its
// tables there and the buffers below are sized there once, on the heap, so
// that a slot holding several shifters stays small. processSample never allocates.
struct PitchShiftVocoder
{
    static constexpr int fftOrder = 9;
    static constexpr int frameSize = 1 << fftOrder; // 512
    static constexpr int hopSize = 128;
    static constexpr int binCount = frameSize / 2 + 1; // 0..256, 256 the Nyquist bin
    static constexpr int maxEnvelopeWidth = 24;

    RealSpectrum fft{fftOrder};
    double sampleRate = 44100.0; // stored by the owner; the shifter itself needs no rate
    std::vector<float> inputRing = std::vector<float> (frameSize);
    std::vector<float> outputAccumulator = std::vector<float> (frameSize);
    std::vector<float> window = std::vector<float> (frameSize);
    std::vector<double> lastPhase = std::vector<double> (binCount);
    std::vector<double> synthesisPhase = std::vector<double> (binCount);
    std::vector<float> magnitude = std::vector<float> (binCount);
    std::vector<float> smoothedMagnitude = std::vector<float> (binCount);
    std::vector<float> envelope = std::vector<float> (binCount);
    int ringPosition = 0;   // next write position of inputRing: the oldest sample
    int outputPosition = 0; // next read position of outputAccumulator
    int hopCounter = 0;
    int fillCount = 0; // samples since the reset, counted up to frameSize
    float previousEnergy = 0.0f;
    bool synthesisPending = false; // the last frame's new spectrum is built in the next call
    bool inversePending = false; // and its inverse transform in the call after

    PitchShiftVocoder ();

    void reset () noexcept;

    // Controls are clamped: phase lock, spectral smooth, transient reset and
    // formant amount to 0..1, the envelope width to 1..24 bins.
    float processSample (float input, float semitones, float phaseLock, float spectralSmooth, float transientReset,
                         float formantAmount, int envelopeWidth) noexcept;

    // True when the next processSample call completes a hop and reads its
    // controls; on every other call they are not used, so a caller may pass
    // anything there.
    bool frameDueNext () const noexcept { return fillCount + 1 >= frameSize && hopCounter + 1 >= hopSize; }

private:
    // Frame scratch, used by the calls a frame is spread over. Kept here rather than
    // on the stack so the audio thread's stack stays small.
    std::vector<float> timeBuffer = std::vector<float> (frameSize);
    std::vector<float> spectrumRe = std::vector<float> (binCount);
    std::vector<float> spectrumIm = std::vector<float> (binCount);
    std::vector<float> logEnvelope = std::vector<float> (binCount);
    std::vector<double> envelopePrefix = std::vector<double> (binCount + 1);
    std::vector<double> binPhase = std::vector<double> (binCount); // this frame's phase of each bin
    std::vector<double> trueBin = std::vector<double> (binCount);  // each bin's measured frequency, in bins
    std::vector<double> expectedAdvance = std::vector<double> (binCount); // a bin-centred partial's phase step per hop
    std::vector<int> targetOf = std::vector<int> (binCount); // each bin's shifted place for targetRatio, -1 past the top
    double targetRatio = -1.0;
    // The new spectrum between the two halves of a frame, summed into each
    // target bin: the magnitude (also the frequency weight), the weighted
    // frequency and the source phase, with the controls that finish it.
    std::vector<double> targetMagnitude = std::vector<double> (binCount);
    std::vector<double> targetFrequency = std::vector<double> (binCount);
    std::vector<double> sourcePhase = std::vector<double> (binCount);
    std::vector<float> formantFactor = std::vector<float> (binCount);
    // The synthesis' output phase and amount (0 where the bin is silent), between its two passes.
    std::vector<double> outputPhase = std::vector<double> (binCount);
    std::vector<float> outputAmount = std::vector<float> (binCount);
    float pendingLock = 0.0f;
    bool pendingTransient = false;
    double pendingRatio = 1.0;
    float pendingFormant = 0.0f; // 0: the formant is off

    // Two calls before the hop the frame is windowed and transformed as far as it can be without its
    // last two samples; the call before the hop finishes the transform and works out the magnitudes and
    // the phases of bins 0 .. phasesBeforeTheHop - 1. A frame the hop finds unprepared runs whole.
    bool frameDueInTwo () const noexcept { return fillCount + 2 >= frameSize && hopCounter + 2 >= hopSize; }
    SpreadFrameTransform spreadTransform;
    RingFrame ringFrame () noexcept
    {
        return {fft, inputRing.data (), window.data (), timeBuffer.data (), frameSize, spectrumRe.data (),
                spectrumIm.data ()};
    }
    void measureFrame () noexcept; // the magnitudes, their sum and the first phases of the transformed frame
    float frameTotal = 0.0f; // the sum of the frame's magnitudes
    void analyseFrame (float input, double semitones, float phaseLock, float spectralSmooth, float transientReset,
                       float formantAmount, int envelopeWidth) noexcept;
    // Each bin's phase and true frequency against the last frame's for the bins from .. to - 1 (from
    // even); the lower bins on the call before the hop, the rest on the hop.
    void measurePhases (int from, int to) noexcept;
    static constexpr int phasesBeforeTheHop = 224;
    // Each bin's shifted place and formant factor, worked out on the hop, and each bin summed into its
    // place in the new spectrum on the next call.
    void placeFrame () noexcept;
    void scatterFrame () noexcept;
    int placedEnd = 0; // the first bin whose place is past the top
    void synthesiseFrame () noexcept;
    void inverseFrame () noexcept;

    // The resynthesised frame is added to the output a few samples a call, every sample before the
    // call that reads it and the whole frame well before the next hop needs the buffer again.
    static constexpr int overlapFirst = 16, overlapStep = 8;
    int overlapNext = frameSize; // the frame's next sample still to add
    int overlapBase = 0; // accumulator index of the frame's sample 0
    void addOverlap (int count) noexcept;
};
} // namespace kelvo
