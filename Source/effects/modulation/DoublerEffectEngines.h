#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/core/EngineFamily.h"
#include "effects/modulation/DopplerDoublerKernels.h"

#include <vector>

namespace kelvo
{
// Classic automatic double tracking: two short, slowly wobbling delays.
struct DoublerEngine
{
    orbitKernels::MaskedRing bufferLeft;
    orbitKernels::MaskedRing bufferRight;
    double lfoPhaseLeft = 0.0;
    double lfoPhaseRight = 0.0;
    double sampleRate = 44100.0;

    void prepare (double newSampleRate);
    void process (float& left, float& right, float knobA, float knobB, float mixGain) noexcept;
    // The same as process on each of count samples in turn (knobs A and B as
    // they stand), sample j at mix gain mixGains[j].
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;

private:
    static constexpr int controlStep = 32;  // samples between exact values of the wobble's sines
    double stepLeft = 0.0, stepRight = 0.0; // the two phases' steps per sample
    // sin (1.83 pL + 0.6) and sin (1.61 pR + 2.1); sin (pL) and sin (pR); turned each sample.
    orbitKernels::TurningSinePair multiplied, plain;
    int samplesToResync = 0;

    // One sample once the buffers are known to hold samples; depth and
    // spread in milliseconds from knobs B and A.
    void step (float& left, float& right, double depth, double spread, float mixGain) noexcept;
};

// Tape double tracking: wow and flutter, a darkening tone filter and soft saturation.
struct TapeDoublerEngine
{
    double wowPhase = 0.0;
    double flutterPhase = 1.2;
    orbitKernels::MaskedRing lineLeft;
    orbitKernels::MaskedRing lineRight;
    float toneLeft = 0.0f;
    float toneRight = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  double sampleRate) noexcept;
    // The same as process on each of count samples in turn, sample j at mix gain mixGains[j].
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;

private:
    static constexpr int controlStep = 32;
    static constexpr int checkedKnobs = 6; // A .. F

    // What knobs A .. F and the rate give; worked out again when one changes.
    struct Constants
    {
        double longerMs = 10.0, shorterMs = 10.0; // 10 ms plus and minus half the spread
        double wowDepth = 0.0, wowWeight = 0.7, flutterWeight = 0.0;
        double wowStep = 0.0, flutterStep = 0.0;
        float toneFactor = 1.0f; // one minus the tone filter's pole
        float drive = 1.0f, norm = 1.0f;
    };
    double preparedRate = 44100.0;
    Constants k;
    float knobsSeen[checkedKnobs] = {};
    double rateSeen = 0.0;
    bool known = false;
    // sin (flutter) and sin (0.91 flutter + 2.0); sin (wow) and sin (1.07 wow + 1.4): the
    // left and right delays' motions, turned each sample.
    orbitKernels::TurningSinePair flutter, wow;
    int samplesToResync = 0;

    void refresh (const EffectSlotSettings& settings, double sampleRate) noexcept;
    void recompute (const EffectSlotSettings& settings, double sampleRate) noexcept;
    // One sample once the constants are up to date.
    void step (float& left, float& right, float mixGain) noexcept;
};

// Detune doubler: each channel pitch-shifted by a few cents with a two-tap window shifter.
struct DetuneDoublerEngine
{
    double sampleRate = 44100.0;
    double windowPhaseLeft = 0.0;
    double windowPhaseRight = 0.5;
    double lfoPhase = 0.0;
    std::vector<float> bufferLeft;
    std::vector<float> bufferRight;
    int writeLeft = 0;
    int writeRight = 0;

    void prepare (double newSampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
    // The same as process on each of count samples in turn, sample j at mix gain mixGains[j].
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;

private:
    static constexpr int controlStep = 32;
    static constexpr int checkedKnobs = 6; // A .. F

    // What knobs A .. F and the rate give; worked out again when one changes.
    struct Constants
    {
        double wobble = 0.0;
        double ratioLeft = 1.0, ratioRight = 1.0; // the pitch ratios without the wobble
        double window = 1.0;                      // in samples
        double lfoStep = 0.0;
    };
    Constants k;
    float knobsSeen[checkedKnobs] = {};
    double rateSeen = 0.0;
    bool known = false;
    orbitKernels::TurningSine lfo;
    // The window phases' angles, 2 pi phase, turned by each sample's own step.
    orbitKernels::TurningSine windowLeft, windowRight;
    int samplesToResync = 0;

    void refresh (const EffectSlotSettings& settings, double rate) noexcept;
    void recompute (const EffectSlotSettings& settings, double rate) noexcept;
    float shiftChannel (const std::vector<float>& buffer, int write, double& phase, orbitKernels::TurningSine& angle,
                        double ratio, bool exactAngle) const noexcept;
    // One sample once the buffers hold samples and the constants are up to date.
    void step (float& left, float& right, float mixGain) noexcept;
};

// The classic engine takes knobs A and B as they stand.
template <> inline constexpr EngineArguments engineArguments<DoublerEngine> = EngineArguments::knobsAB;

// The mode from knob C picks the Doubler's engine: mode 2 tape, mode 3 detune,
// every other mode classic.
struct DoublerModes
{
    static constexpr int engineOf[] = {0, 0, 1, 2, 0, 0, 0};
};

// The Doubler; the device is not read.
using DoublerEffectEngines = ModeEngineFamily<DoublerModes, DoublerEngine, TapeDoublerEngine, DetuneDoublerEngine>;
} // namespace kelvo
