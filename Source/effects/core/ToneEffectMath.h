#pragma once

#include "effects/core/EffectSlotSettings.h"

#include <algorithm>
#include <cmath>

// Small pieces shared by the dynamics and drive engines.
namespace kelvo
{

namespace toneKnob
{
constexpr int A = 0, B = 1, C = 2, D = 3, E = 4, F = 5, G = 6, H = 7, I = 8;
}

namespace toneMath
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr float twoPiF = 6.2831853f;
constexpr float piF = 3.14159265f;

// A level in dB as a linear gain; -100 dB and below are silence.
inline float gainFromDb (float dB)
{
    return dB > -100.0f ? std::pow (10.0f, dB / 20.0f) : 0.0f;
}

// Knob in percent, limited to 0..100.
inline float knobPercent (const EffectSlotSettings& s, int index)
{
    return std::min (std::max (s.macros[(std::size_t)index], 0.0f), 100.0f);
}

// Knob as a fraction 0..1: limited and scaled in double precision, used as a float.
inline float knobFraction (const EffectSlotSettings& s, int index)
{
    const double v = std::min (std::max ((double)s.macros[(std::size_t)index], 0.0), 100.0);
    return (float)(v / 100.0);
}

inline float clampF (float v, float lo, float hi)
{
    return std::min (std::max (v, lo), hi);
}

inline float mixAmount (float mixGain)
{
    return clampF (mixGain, 0.0f, 1.0f);
}

// Cutoff limited to 20 Hz .. 0.45 x sample rate.
inline double clampCutoff (double cutoffHz, double sampleRate)
{
    return std::max (20.0, std::min (cutoffHz, 0.45 * sampleRate));
}

// Step of a one-pole low-pass at a cutoff already limited by the caller.
inline float lowpassStep (double cutoffHz, double sampleRate)
{
    return (float)(1.0 - std::exp (-twoPi * cutoffHz / sampleRate));
}

// Step of a one-pole low-pass whose cutoff is limited to the usual range.
inline float clampedLowpassStep (double cutoffHz, double sampleRate)
{
    return lowpassStep (clampCutoff (cutoffHz, sampleRate), sampleRate);
}

// Step of an envelope follower with time constant `seconds` (floor 1 us, denominator floor 1).
inline float followerStep (double seconds, double sampleRate)
{
    const double t = std::max (seconds, 0.000001);
    return (float)(1.0 - std::exp (-1.0 / std::max (t * sampleRate, 1.0)));
}

// Step of the gates' and limiters' ballistics: the rate (not the product) has the floor.
inline float ballisticsStep (double seconds, double sampleRate)
{
    return (float)(1.0 - std::exp (-1.0 / (std::max (seconds, 1e-6) * std::max (sampleRate, 1.0))));
}

// An envelope follower: towards `input` with the attack time while the input is above
// the envelope, with the release time otherwise.
inline void followAttackRelease (float& envelope, float input, double attackSeconds, double releaseSeconds,
                                 double sampleRate)
{
    const float step = followerStep (input > envelope ? attackSeconds : releaseSeconds, sampleRate);
    envelope = envelope + (input - envelope) * step;
}

inline float peakOf (float left, float right)
{
    return std::max (std::abs (left), std::abs (right));
}

// The wet sample at its output gain, mixed with the dry one by m (0..1).
inline void blendGainedWet (float& sample, float wet, float gain, float m, float dry)
{
    sample = wet * gain * m + dry * (1.0f - m);
}

} // namespace toneMath

// One-pole high-pass: the input minus a one-pole low-pass of it; the cutoff is limited
// to 20 Hz .. 0.45 x sample rate.
inline float onePoleHighpass (float& state, float input, float cutoffHz, double sampleRate)
{
    const float step = toneMath::clampedLowpassStep (cutoffHz, sampleRate);
    state = state + (input - state) * step;
    return input - state;
}

} // namespace kelvo
