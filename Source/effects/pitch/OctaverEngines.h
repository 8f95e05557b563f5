#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/primitives/FractionalDelayLine.h"

#include <array>
#include <cstdint>

namespace kelvo
{
// Delay-line read for the octaver's shifters: the delay limited to
// 1..size-4 samples, Catmull-Rom; an empty line reads 0.
float octaverLineRead (const FractionalDelayLine& line, double delaySamples) noexcept;

// Oscillator shape: 0 sine, 1 triangle, 2 square, 3 rising saw; any other index sine.
float octaverWaveValue (int wave, double phase) noexcept;

// Flip-flop dividers driven by the filtered input: square waves one and two
// octaves down, carrying the input's envelope.
struct ClassicDividerEngine
{
    float trackingState = 0.0f;
    float outputState = 0.0f;
    float envelope = 0.0f;
    bool lastPositive = false;
    bool divideBy2 = false;
    bool divideBy4 = false;

    void reset () noexcept { *this = ClassicDividerEngine{}; }
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  double sampleRate) noexcept;
};

// A two-head delay-line pitch shifter for a stereo pair.
struct OctaverShifter
{
    double sampleRate = 44100.0;
    double windowPhase = 0.0;
    FractionalDelayLine left;
    FractionalDelayLine right;
    // The shift whose phase step (1 - 2^(semitones / 12)) is held beside it.
    float stepSemitones = 0.0f;
    double phaseStep = 0.0;

    void prepare (double newSampleRate);
    void reset () noexcept;
    void process (float dryL, float dryR, float semitones, float windowKnob, float& outL, float& outR) noexcept;
    // One sample of process with the window w in samples and the phase
    // increment per sample (the held step over w) worked out by the caller.
    void runStep (float dryL, float dryR, double w, double increment, float& outL, float& outR) noexcept;
    // The two heads of runStep at the phase it has reached, crossfaded by fade.
    void runReads (double w, float fade, float& outL, float& outR) const noexcept;

private:
    // octaverLineRead of both lines at one delay.
    void readBoth (double delaySamples, float& outL, float& outR) const noexcept;
};

// Three shifters (-12, +12 and -24 semitones) blended with the dry signal.
struct PolyphonicOctaverEngine
{
    enum Shifter
    {
        octaveDown,
        octaveUp,
        twoOctavesDown
    };

    std::array<OctaverShifter, 3> shifters;
    float toneLeft = 0.0f;
    float toneRight = 0.0f;
    // Knob H and the tone low-pass factor it sets at the rate beside it.
    float toneKnob = 0.0f;
    double toneRate = 0.0;
    float toneFactor = 0.0f;
    bool toneValid = false;

    void prepare (double sampleRate);
    void reset () noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  double sampleRate) noexcept;
    // count samples of process in place, sample j at mix gain mixGains[j], the knob work done once.
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, double sampleRate) noexcept;
};

// Oscillators at half, a quarter and double the last played note.
struct SynthOctaverEngine
{
    double phaseHalf = 0.0;
    double phaseQuarter = 0.0;
    double phaseDouble = 0.0;
    float glidedHz = 0.0f;
    float envelope = 0.0f;
    float toneLeft = 0.0f;
    float toneRight = 0.0f;

    void reset () noexcept { *this = SynthOctaverEngine{}; }
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate,
                  float lastNoteOnHz) noexcept;
};

// A zero-crossing pitch tracker driving sub oscillators, with a slow random drift.
struct VintageTrackerEngine
{
    static constexpr uint32_t randomSeed = 0x5C21A7D3u;

    float trackingState = 0.0f;
    int32_t samplesSinceCrossing = 0; // saturates rather than overflowing
    bool lastPositive = false;
    float measuredHz = 110.0f;
    float smoothedHz = 110.0f;
    double phaseHalf = 0.0;
    double phaseQuarter = 0.0;
    float envelope = 0.0f;
    uint32_t randomState = randomSeed;
    double driftClock = 0.0;
    float smoothedDrift = 0.0f;
    float driftTarget = 0.0f;

    void reset () noexcept { *this = VintageTrackerEngine{}; }
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  double sampleRate) noexcept;
    // count samples of process in place, sample j at mix gain mixGains[j], the knob work done once.
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, double sampleRate) noexcept;
};

// Octaver: one engine per device.
struct OctaverEngines
{
    int device = 0;
    ClassicDividerEngine classicDivider;
    PolyphonicOctaverEngine polyphonic;
    SynthOctaverEngine synthOctaver;
    VintageTrackerEngine vintageTracker;

    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
    // count samples of one device, sample j at mix gain mixGains[j]: the same as process on each in turn.
    void processSegment (int engine, float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
