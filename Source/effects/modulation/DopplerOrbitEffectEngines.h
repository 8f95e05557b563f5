#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/primitives/FractionalDelayLine.h"

#include <cstdint>

namespace kelvo
{
// The seven paths of the Doppler Orbit, in the order of knob F.
enum class DopplerTrajectory
{
    linearPass,
    circularOrbit,
    ellipticalOrbit,
    figureEight,
    stereoFlyby,
    randomOrbit,
    extremeDoppler
};

// Trajectory 0..6 from knob F, halves away from zero (F 75 gives 5).
int dopplerTrajectory (float knobF) noexcept;

// The source's rate in Hz: free between minHz and maxHz on an exponential
// scale of knob A, or synced, one pass per tempo division.
double dopplerRateHz (float knobA, bool synced, float bpm, double minHz, double maxHz) noexcept;

// Delay and gain of a source for each ear.
struct DopplerGeometry
{
    double delayLeftMs = 0.0, delayRightMs = 0.0;
    float gainLeft = 0.0f, gainRight = 0.0f;
};

// The source at lateral position x (-1.5..1.5, negative left) and distance
// coordinate y (0..2) heard by two ears: delays grow with distance by the
// Doppler scale, gains fall with distance and follow the pan.
DopplerGeometry dopplerGeometry (double x, double y, double scale, double earSpacing) noexcept;

// A virtual source moving around the listener; its distance to each ear
// becomes a delay (Doppler pitch shift) and a gain.
struct DopplerOrbitEngine
{
    static constexpr uint32_t seedStartX = 0x83A51D27u;
    static constexpr uint32_t seedStartY = 0x4B729CE1u;
    static constexpr int lineCount = 6;

    double sampleRate = 44100.0; // written by the slot before every call
    double orbitPhase = 0.0;     // cycles, 0..1
    // 0, 1: ears of the single source; 2, 3: flyby source 1; 4, 5: flyby source 2.
    FractionalDelayLine lines[lineCount];
    double retargetCountdown = 1.0;
    uint32_t randomSeedX = seedStartX;
    uint32_t randomSeedY = seedStartY;
    float randomX = 0.0f, randomY = 0.0f;
    float randomTargetX = 0.0f, randomTargetY = 0.0f;

    void prepare (double rate);
    // Back to the prepared state (the random path restarts from its seeds).
    void reset () noexcept;

    void linearPass (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
                     float bpm) noexcept;
    void circularOrbit (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
                        float bpm) noexcept;
    void ellipticalOrbit (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
                          float bpm) noexcept;
    void figureEight (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
                      float bpm) noexcept;
    void stereoFlyby (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
                      float bpm) noexcept;
    void randomOrbit (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
                      float bpm) noexcept;
    void extremeDoppler (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
                         float bpm) noexcept;

    // The single-source output stage: reads lines 0 and 1 at the geometry's
    // delays, writes the mono input into both, blends with the dry input.
    void render (float dryLeft, float dryRight, const DopplerGeometry& geometry, float mixGain, float& left,
                 float& right) noexcept;

private:
    // Advances orbitPhase by one sample of the rate (with its direction).
    void advance (double rateHz, double direction, double rate) noexcept;
};

// The Doppler Orbit. Stores the slot's sample rate in the engine and runs the
// trajectory that knob F picks; the device value is only a name.
struct DopplerOrbitEffectEngines
{
    DopplerOrbitEngine orbit;

    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
