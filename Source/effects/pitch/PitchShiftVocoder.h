#pragma once

#include <juce_dsp/juce_dsp.h>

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

    using Complex = juce::dsp::Complex<float>;

    juce::dsp::FFT fft{fftOrder};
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

    PitchShiftVocoder ();

    void reset () noexcept;

    // Controls are clamped: phase lock, spectral smooth, transient reset and
    // formant amount to 0..1, the envelope width to 1..24 bins.
    float processSample (float input, float semitones, float phaseLock, float spectralSmooth, float transientReset,
                         float formantAmount, int envelopeWidth) noexcept;

private:
    // Frame scratch: only meaningful inside processFrame. Kept here rather than
    // on the stack so the audio thread's stack stays small.
    std::vector<Complex> timeBuffer = std::vector<Complex> (frameSize);
    std::vector<Complex> spectrum = std::vector<Complex> (frameSize);
    std::vector<double> targetMagnitude =
        std::vector<double> (binCount); // also the frequency weight of each target bin
    std::vector<double> targetFrequency = std::vector<double> (binCount);
    std::vector<double> sourcePhase = std::vector<double> (binCount);

    void processFrame (double semitones, float phaseLock, float spectralSmooth, float transientReset,
                       float formantAmount, int envelopeWidth) noexcept;
};
} // namespace kelvo
