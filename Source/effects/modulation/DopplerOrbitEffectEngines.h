#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/modulation/DopplerDoublerKernels.h"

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
    orbitKernels::MaskedRing lines[lineCount];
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

    // One sample of the trajectory that knob F picks.
    void run (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
              float bpm) noexcept;
    // count samples in place, sample j at mix gain mixGains[j]: the same as
    // run on each in turn, with the knobs checked once.
    void runSegment (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& settings,
                     double rate, float bpm) noexcept;

private:
    // What the knobs, the tempo and the rate give the trajectory that ran
    // last; worked out again only when one of them changes.
    struct Constants
    {
        double rateHz = 0.0;
        double step = 0.0;                             // cycles per sample, with the direction
        bool plainStep = false;                        // finite and below a cycle: the phase wraps by one subtraction
        double fadeWidth = 0.001;                      // of the passing sources' fades
        double scaleMs = 0.0;                          // 6.5 ms times the Doppler scale
        double earOffset = 0.1;                        // the ears sit at -earOffset and +earOffset
        double offset = 0.0;                           // knob C: the path's nearest distance
        double p1 = 0.0, p2 = 0.0, p3 = 0.0, p4 = 0.0; // the trajectory's own shape values
    };
    static constexpr int checkedKnobs = 9; // A .. I
    static constexpr int controlStep = 32; // samples between exact sine values of the orbit angle

    double preparedRate = 44100.0;
    Constants k;
    float knobsSeen[checkedKnobs] = {};
    float bpmSeen = 0.0f;
    double rateSeen = 0.0;
    int trajectorySeen = -1;
    orbitKernels::TurningSine angle;
    int samplesToResync = 0;

    bool inputsChanged (const EffectSlotSettings& s, double rate, float bpm) const noexcept;
    // Works k out for `trajectory` from the knobs, tempo and rate of this call;
    // the orbit angle then starts a new control step.
    void recompute (DopplerTrajectory trajectory, const EffectSlotSettings& s, double rate, float bpm) noexcept;
    void refresh (DopplerTrajectory trajectory, const EffectSlotSettings& s, double rate, float bpm) noexcept;
    // Advances orbitPhase by one sample of k.step.
    void advance () noexcept;
    // Advances the orbit angle's sine and cosine to 2 pi orbitPhase + shift.
    void turnAngle (double shift) noexcept;
    // The single source at (x, y) through lines 0 and 1.
    void renderAt (double x, double y, float mixGain, float& left, float& right) noexcept;

    // The trajectories' samples once k is up to date.
    void linearPassSample (float& left, float& right, float mixGain) noexcept;
    void circularOrbitSample (float& left, float& right, float mixGain) noexcept;
    void ellipticalOrbitSample (float& left, float& right, float mixGain) noexcept;
    void figureEightSample (float& left, float& right, float mixGain) noexcept;
    void stereoFlybySample (float& left, float& right, float mixGain) noexcept;
    void randomOrbitSample (float& left, float& right, float mixGain, double rate) noexcept;
    void extremeDopplerSample (float& left, float& right, float mixGain) noexcept;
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
    // The same as process on each of count samples in turn, sample j at mix gain mixGains[j].
    void processSegment (int engine, float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
