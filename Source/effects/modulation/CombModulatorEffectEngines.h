#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
#include "effects/modulation/ModulationLookup.h"
#include "effects/primitives/CombLine.h"

namespace kelvo
{
// The feedback comb of CombLine (same read, loop filter and write) on a
// masked delay ring, with its loop filter's factor worked out by its owner.
struct MaskedCombLine
{
    modulationLookup::MaskedDelayRing line;
    float lowpass = 0.0f;

    void clear () noexcept
    {
        line.clear ();
        lowpass = 0.0f;
    }

    // `damping` is the loop filter's factor (dampingFactor), `feedback` already limited.
    float process (float input, double delayMs, float feedback, float damping) noexcept
    {
        if (line.size == 0)
            return 0.0f;
        const float v = line.readMilliseconds (delayMs);
        lowpass += damping * (v - lowpass);
        line.write (lowpass * feedback + input);
        return v;
    }
};

// Two combs at once: their reads share the arithmetic (readPair), then each
// damps and writes its own loop as process does.
[[gnu::always_inline]] inline void processCombPair (MaskedCombLine& a, MaskedCombLine& b, float inputA, float inputB, double delayMsA,
                             double delayMsB, float feedback, float damping, float& outA, float& outB) noexcept
{
    if (a.line.size == 0 || b.line.size == 0)
    {
        outA = a.process (inputA, delayMsA, feedback, damping);
        outB = b.process (inputB, delayMsB, feedback, damping);
        return;
    }
    float va, vb;
    modulationLookup::readPairMilliseconds (a.line, b.line, delayMsA, delayMsB, va, vb);
    a.lowpass += damping * (va - a.lowpass);
    a.line.write (a.lowpass * feedback + inputA);
    b.lowpass += damping * (vb - b.lowpass);
    b.line.write (b.lowpass * feedback + inputB);
    outA = va;
    outB = vb;
}

// The loop filter's factor of CombLine for a damping knob in percent: a
// low-pass at 18000 * 0.075^(damping / 100) Hz.
float combDampingFactor (float dampingPercent, double rate) noexcept;

// A stereo feedback comb whose delay glides to knob A's value (0.5..40 ms);
// knob D spreads the two channels' delays by up to 9 % either way.
struct CombModulatorEngine
{
    double sampleRate = 44100.0;
    float smoothedDelayMs = 5.0f;
    MaskedCombLine left, right;

    // Worked out when the knobs or the rate change.
    modulationLookup::KnobRecord inputs;
    float glide = 1.0f, target = 5.0f, feedback = 0.0f, damping = 1.0f, level = 1.0f;
    double leftScale = 1.0, rightScale = 1.0;

    void prepare (double rate);
    void reset () noexcept;
    // Knobs: A delay, B feedback -0.88..+0.88, C damping, D stereo spread,
    // G wet polarity, H output level, I delay smoothing.
    void process (float& l, float& r, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
};

// A comb tuned to an interval of the most recent note (110 Hz before any
// note), gliding to each new pitch; the delays never exceed 50 ms.
struct TunedResonatorEngine
{
    static constexpr float ratios[12] = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f};

    double sampleRate = 44100.0;
    float frequency = 0.0f; // Hz; 0 until the first sample after preparation
    MaskedCombLine left, right;

    // Worked out when the knobs, the last note or the rate change.
    modulationLookup::KnobRecord inputs;
    float target = 110.0f, glide = 1.0f, feedback = 0.0f, drive = 1.0f, norm = 1.0f, damping = 1.0f;
    double leftScale = 1.0, rightScale = 1.0;

    void prepare (double rate);
    void reset () noexcept;
    // Knobs: A interval ratio, B feedback -0.94..+0.94, C damping, D detune
    // spread +-15 cents, G fine tune +-50 cents, H glide time, I drive.
    void process (float& l, float& r, const EffectSlotSettings& settings, float mixGain, double rate,
                  float lastNoteOnHz) noexcept;
};

template <> inline constexpr EngineArguments engineArguments<TunedResonatorEngine> = EngineArguments::sampleRateAndNote;
template <> inline constexpr bool engineResetsItself<CombModulatorEngine> = true;
template <> inline constexpr bool engineResetsItself<TunedResonatorEngine> = true;

// The mode of knob F that runs the tuned resonator ("Tuned Comb").
constexpr int combModulatorTunedMode = 4;

// Every other mode of knob F runs the comb.
struct CombModulatorModes
{
    static constexpr int engineOf[] = {0, 0, 0, 0, 1, 0, 0};
};

// The Comb Modulator; the device is only a name.
using CombModulatorEffectEngines = ModeEngineFamily<CombModulatorModes, CombModulatorEngine, TunedResonatorEngine>;
} // namespace kelvo
