#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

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
// tables there. processSample never allocates.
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
    std::array<float, frameSize> inputRing{};
    std::array<float, frameSize> outputAccumulator{};
    std::array<float, frameSize> window{};
    std::array<double, binCount> lastPhase{};
    std::array<double, binCount> synthesisPhase{};
    std::array<float, binCount> magnitude{};
    std::array<float, binCount> smoothedMagnitude{};
    std::array<float, binCount> envelope{};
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
    std::array<Complex, frameSize> timeBuffer{};
    std::array<Complex, frameSize> spectrum{};
    std::array<double, binCount> targetMagnitude{}; // also the frequency weight of each target bin
    std::array<double, binCount> targetFrequency{};
    std::array<double, binCount> sourcePhase{};

    void processFrame (double semitones, float phaseLock, float spectralSmooth, float transientReset,
                       float formantAmount, int envelopeWidth) noexcept;
};
} // namespace kelvo
