#pragma once

#include "effects/core/EffectSlotSettings.h"
#include "effects/dynamics/SettledKnobs.h"
#include "effects/primitives/EqBiquad.h"

#include <array>

namespace kelvo
{

// The four coloured EQ engines share one skeleton: tanh drive, a filter network, an
// output trim that takes back part of the drive, and the family's wet/dry mix.

// The skeleton's drive and output gains, worked out when a knob or the rate moves.
struct ColouredEqGains
{
    SettledKnobs knobs;
    float driveGain = 1.0f, outGain = 1.0f;
};

// EQ engine 4 "Passive Program EQ": separate low boost and low cut shelves (the cut a
// little above the boost), a high peaking boost and a high shelf cut.
struct PassiveProgramEqEngine
{
    double sampleRate = 44100.0;
    ColouredEqGains gains;
    EqBiquad lowBoost, lowCut, highBoost, highCut;
    std::array<float, 8> designedKnobs{};
    int designCounter = 0;
    bool redesignPending = true;

    void prepare (double newSampleRate) noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept;
    void design (const EffectSlotSettings& settings) noexcept;
};

// EQ engine 5 "Baxandall": low and high shelves with a shared slope around a gentle
// mid peak.
struct BaxandallEqEngine
{
    double sampleRate = 44100.0;
    ColouredEqGains gains;
    EqBiquad lowShelf, mid, highShelf;
    std::array<float, 7> designedKnobs{};
    int designCounter = 0;

    void prepare (double newSampleRate) noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept;
    void design (const EffectSlotSettings& settings) noexcept;
};

// EQ engine 6 "Tilt EQ": a one- or two-pole split at the pivot, the lows and highs
// tilted against each other.
struct TiltEqEngine
{
    double sampleRate = 44100.0;
    ColouredEqGains gains;
    float stage1Left = 0.0f, stage1Right = 0.0f, stage2Left = 0.0f, stage2Right = 0.0f;
    float crossover = 0.0f, slope = 0.0f, lowGain = 1.0f, highGain = 1.0f;

    void prepare (double newSampleRate) noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept;
};

// EQ engine 7 "Interactive Tone Stack": bass, mid and treble bands split by two
// one-poles whose gains pull on each other like a passive tone stack.
struct InteractiveToneStackEngine
{
    double sampleRate = 44100.0;
    ColouredEqGains gains;
    float lowLeft = 0.0f, lowRight = 0.0f, upperLeft = 0.0f, upperRight = 0.0f;
    float lowStep = 0.0f, upperStep = 0.0f, bassGain = 1.0f, midGain = 1.0f, trebleGain = 1.0f;

    void prepare (double newSampleRate) noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept;
};

} // namespace kelvo
