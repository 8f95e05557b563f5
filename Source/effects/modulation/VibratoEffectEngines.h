#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
#include "effects/modulation/ModulationLookup.h"
#include "effects/primitives/FractionalDelayLine.h"

#include <cstdint>

namespace kelvo
{
// LFO rate in Hz from a rate knob: free 0.05..12 Hz on an exponential scale,
// or synced, one cycle per tempo division ("1/16T" .. "1 bar").
double vibratoRateHz (float ratePercent, bool synced, float bpm) noexcept;

// One cycle per tempo division: the division 1..11 ("1/16T" .. "1 bar") is
// picked by `fraction` (0..1) in eleven steps, halves away from zero; the
// Panner and the Phase Modulator sync the same way.
double syncedLfoRateHz (float fraction, float bpm) noexcept;

// LFO shape 0..3 from a shape knob: sine, triangle, soft square, rounded saw.
int lfoShapeIndex (float shapePercent) noexcept;

// One LFO value in -1..1 for a shape 0..3 at a phase in radians.
float lfoShapeValue (int shape, double phase) noexcept;

// The plain modulated delay: one LFO, the right channel offset in phase by knob G.
struct ClassicVibratoEngine
{
    double sampleRate = 44100.0;
    double phase = 0.0;

    // Worked out from the knobs, the tempo and the rate when they change.
    modulationLookup::KnobRecord inputs;
    double step = 0.0, base = 0.0, depth = 0.0, offset = 0.0;
    int shape = 0;
    bool shortSteps = true;
    modulationLookup::MaskedDelayRing left, right;

    void prepare (double rate);
    void reset () noexcept;
    void process (float& l, float& r, const EffectSlotSettings& settings, float mixGain, double rate,
                  float bpm) noexcept;
};

// Tape: the LFO plus wow and flutter, darkened and saturated by age (knob G).
struct TapeVibratoEngine
{
    double sampleRate = 44100.0;
    double mainPhase = 0.0, wowPhase = 0.0, flutterPhase = 1.2;
    modulationLookup::MaskedDelayRing left, right;
    float lowLeft = 0.0f, lowRight = 0.0f;

    // Worked out from the knobs, the tempo and the rate when they change.
    modulationLookup::KnobRecord inputs;
    double mainStep = 0.0, wowStep = 0.0, flutterStep = 0.0, base = 0.0, depth = 0.0, g = 0.0, h = 0.0, i = 0.0;
    int shape = 0;
    float tone = 1.0f, drive = 1.0f, norm = 1.0f;
    bool saturates = false, shortSteps = true;

    void prepare (double rate);
    void reset () noexcept;
    void process (float& l, float& r, const EffectSlotSettings& settings, float mixGain, double rate,
                  float bpm) noexcept;
};

// Bucket brigade: the sweep moves in clock steps, low-passed, with clock noise.
struct BbdVibratoEngine
{
    static constexpr uint32_t noiseStartLeft = 0x58f21a31u;
    static constexpr uint32_t noiseStartRight = 0xc4917b25u;

    double sampleRate = 44100.0;
    double phase = 0.0;
    uint32_t noiseLeft = noiseStartLeft, noiseRight = noiseStartRight;
    modulationLookup::MaskedDelayRing left, right;
    float lowLeft = 0.0f, lowRight = 0.0f;

    // Worked out from the knobs, the tempo and the rate when they change.
    modulationLookup::KnobRecord inputs;
    double step = 0.0, base = 0.0, depth = 0.0, steps = 8.0;
    int shape = 0;
    float tone = 1.0f, noise = 0.0f;
    bool shortSteps = true;

    void prepare (double rate);
    void reset () noexcept;
    void process (float& l, float& r, const EffectSlotSettings& settings, float mixGain, double rate,
                  float bpm) noexcept;
};

// Warped: a wobbling rate, a bent waveform and smoothed delay times.
struct WarpedVibratoEngine
{
    double sampleRate = 44100.0;
    double mainPhase = 0.0, warpPhase = 1.3;
    float smoothedLeftMs = 8.0f, smoothedRightMs = 8.0f;
    modulationLookup::MaskedDelayRing left, right;

    // Worked out from the knobs, the tempo and the rate when they change.
    modulationLookup::KnobRecord inputs;
    double lfoRate = 0.0, warpStep = 0.0, base = 0.0, depth = 0.0, bend = 0.0;
    double second = 0.0, third = 0.0, kL = 1.0, tanhKL = 1.0, rightBend = 0.0, rightMultiple = 2.0,
           rightOffset = 0.0, kR = 1.0, tanhKR = 1.0;
    int shape = 0;
    float glide = 1.0f;
    bool shortSteps = true;

    void prepare (double rate);
    void reset () noexcept;
    void process (float& l, float& r, const EffectSlotSettings& settings, float mixGain, double rate,
                  float bpm) noexcept;
};

template <>
inline constexpr EngineArguments engineArguments<ClassicVibratoEngine> = EngineArguments::sampleRateAndTempo;
template <> inline constexpr EngineArguments engineArguments<TapeVibratoEngine> = EngineArguments::sampleRateAndTempo;
template <> inline constexpr EngineArguments engineArguments<BbdVibratoEngine> = EngineArguments::sampleRateAndTempo;
template <> inline constexpr EngineArguments engineArguments<WarpedVibratoEngine> = EngineArguments::sampleRateAndTempo;
template <> inline constexpr bool engineResetsItself<ClassicVibratoEngine> = true;
template <> inline constexpr bool engineResetsItself<TapeVibratoEngine> = true;
template <> inline constexpr bool engineResetsItself<BbdVibratoEngine> = true;
template <> inline constexpr bool engineResetsItself<WarpedVibratoEngine> = true;

// Knob F picks the Vibrato's engine: mode 1 Tape, 2 BBD, 6 Warped, every other
// mode the Classic engine.
struct VibratoModes
{
    static constexpr int engineOf[] = {0, 1, 2, 0, 0, 0, 3};
};

// The Vibrato; the device value is only a name.
using VibratoEffectEngines =
    ModeEngineFamily<VibratoModes, ClassicVibratoEngine, TapeVibratoEngine, BbdVibratoEngine, WarpedVibratoEngine>;
} // namespace kelvo
