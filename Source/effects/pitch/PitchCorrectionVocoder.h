#pragma once

#include "effects/pitch/RealSpectrum.h"
#include "effects/pitch/SpreadFrameTransform.h"

#include <array>
#include <vector>

namespace kelvo
{
// One channel of the polyphonic spectral pitch corrector: a 1024-point
// transform every 256 samples finds up to twelve spectral peaks, moves each to
// its nearest allowed note and resynthesises. The output lags the input by
// 1024 samples and is silent until the first frame.
//
// A frame's work is spread over five calls so that no single call carries it:
// - two calls before the hop the frame is windowed and transformed as far as
//   it can be without its last two samples;
// - the call before the hop brings the second to last sample, finishes the
//   transform and works out the magnitudes and the phases of the lower bins.
//   The window's last weight is exactly 0, so the sample that the hop call
//   brings in adds nothing;
// - the call that completes the hop reads the controls, finishes the phases,
//   finds the peaks and their ratios and maps the lower bins;
// - the next call, after it has read its output, maps the rest and builds the
//   new spectrum. Frame sample 0 (window weight 0) belonged to the output this
//   call has already read, and sample 1, read on the next call, is summed
//   directly from the spectrum;
// - the call after that runs the inverse transform and starts the
//   overlap-add, which the following calls finish a few samples at a time,
//   always ahead of the reads.
// The output is that of the whole frame run at once, but for rounding in
// sample 1, whose squared window weight is about 1e-10.
//
// Construct it on the message thread: the transform object allocates its
// tables there and the buffers below are sized there once, on the heap, so
// that a slot holding several shifters stays small. process never allocates.
struct PitchCorrectionVocoder
{
    static constexpr int fftOrder = 10;
    static constexpr int frameSize = 1 << fftOrder; // 1024
    static constexpr int hopSize = 256;
    static constexpr int binCount = frameSize / 2 + 1; // 0..512
    static constexpr int maxPeaks = 12;

    struct Peak
    {
        int bin = 0;
        float magnitude = 0.0f;
        double ratio = 1.0;
    };

    RealSpectrum fft{fftOrder};
    double sampleRate = 44100.0;
    std::vector<float> inputRing = std::vector<float> (frameSize);
    std::vector<float> outputAccumulator = std::vector<float> (frameSize);
    std::vector<float> window = std::vector<float> (frameSize);
    std::vector<double> previousPhase = std::vector<double> (binCount);
    std::vector<double> synthesisPhase = std::vector<double> (binCount);
    std::vector<double> smoothedRatio = std::vector<double> (binCount);
    int writePosition = 0;
    int readPosition = 0; // always equal to writePosition
    int hopCounter = 0;
    int sampleCounter = 0; // counts up to frameSize, then stays
    float runningEnergy = 0.0f;
    bool synthesisPending = false; // the last frame's new spectrum is built in the next call
    bool inversePending = false; // and its inverse transform in the call after

    PitchCorrectionVocoder ();

    void reset () noexcept;

    // Fractions are limited to 0..1, the region width to 2..48 bins; scale
    // index 0 is chromatic, 1..4 the harmony scales.
    float process (float input, int key, int scaleIndex, float strength, float threshold, int regionWidth, float glide,
                   float transientSensitivity) noexcept;

    // True when the next process call completes a hop and reads its
    // controls; on every other call they are not used.
    bool frameDueNext () const noexcept { return sampleCounter + 1 >= frameSize && hopCounter + 1 >= hopSize; }

    // Number of peaks the last frame found and kept (at most maxPeaks).
    int peakCount () const noexcept { return peaksFound; }
    const std::array<Peak, maxPeaks>& peaks () const noexcept { return peakList; }

private:
    // Frame scratch, kept here rather than on the audio thread's stack.
    std::vector<float> timeBuffer = std::vector<float> (frameSize);
    std::vector<float> spectrumRe = std::vector<float> (binCount);
    std::vector<float> spectrumIm = std::vector<float> (binCount);
    std::vector<float> binMagnitude = std::vector<float> (binCount);
    std::vector<double> trueBin = std::vector<double> (binCount);
    std::vector<double> expectedAdvance = std::vector<double> (binCount); // a bin-centred partial's phase step per hop
    // The new spectrum between the two halves of a frame, summed into each
    // target bin: the magnitude (also the frequency weight) and the weighted frequency.
    std::vector<double> magnitudeSum = std::vector<double> (binCount);
    std::vector<double> frequencySum = std::vector<double> (binCount);
    std::array<Peak, maxPeaks> peakList{};
    std::array<int, binCount> candidateBins{}; // the bins that stand above the floor and their neighbours
    int peaksFound = 0;
    std::array<int, maxPeaks> byBin{}; // indices into peakList, ordered by bin

    // Two calls before the hop the frame is windowed and transformed as far as it can be without its
    // last two samples; the call before the hop finishes the transform and works out the magnitudes and
    // the phases of bins 0 .. phasesBeforeTheHop - 1. A frame the hop finds unprepared runs whole.
    bool frameDueInTwo () const noexcept { return sampleCounter + 2 >= frameSize && hopCounter + 2 >= hopSize; }
    SpreadFrameTransform spreadTransform;
    RingFrame ringFrame () noexcept
    {
        return {fft, inputRing.data (), window.data (), timeBuffer.data (), frameSize, spectrumRe.data (),
                spectrumIm.data ()};
    }
    void measureFrame () noexcept; // the magnitudes and the first phases of the transformed frame
    // The new phases and true bin positions of bins from .. to - 1, against the previous frame's.
    void analysePhases (int from, int to) noexcept;
    static constexpr int phasesBeforeTheHop = 352;
    std::vector<double> framePhase = std::vector<double> (binCount); // becomes previousPhase on the hop
    float magnitudeTotal = 0.0f, magnitudeMaximum = 0.0f;

    void analyseFrame (float input, int key, int scaleIndex, float strength, float threshold, int regionWidth,
                       float glide, float transientSensitivity) noexcept;
    // The controls the later calls of a frame read.
    bool pendingPulled = false;
    int pendingRegion = 2;
    float pendingGlide = 0.0f;

    // Each bin's target ratio: that of its nearest listed peak within the region, or 1.
    std::vector<double> binTarget = std::vector<double> (binCount);
    void fillTargets () noexcept;
    // Each bin's ratio and its place in the new spectrum, for the bins from .. to - 1 in order; the
    // first part runs on the call that completes a hop, the rest on the next.
    void mapBins (int from, int to) noexcept;
    static constexpr int binsMappedOnTheHop = 206;
    void synthesiseFrame () noexcept;
    void inverseFrame () noexcept;

    // The resynthesised frame is added to the output a few samples a call, every sample before the
    // call that reads it and the whole frame well before the next hop needs the buffer again.
    static constexpr int overlapFirst = 32, overlapStep = 8;
    int overlapNext = frameSize; // the frame's next sample still to add
    int overlapBase = 0; // accumulator index of the frame's sample 0
    void addOverlap (int count) noexcept;
};
} // namespace kelvo
