#pragma once

#include "effects/primitives/EqualPowerMix.h"

#include "effects/core/EffectProcessContext.h"
#include "effects/primitives/FractionalDelayLine.h"
#include "effects/primitives/MotionModulator.h"
#include "effects/creative/TailCopyRing.h"
#include "effects/time/MirroredRing.h"

#include <array>
#include <cstdint>

namespace kelvo
{
struct VoiceActivitySnapshot;

// The Creative type: six slowly moving texture engines driven by
// internal random motion and by the notes being played. Each process takes the
// state, the two samples in place, the settings, the mix gain, the sample rate
// and the voice activity (never null here: the group stands in an all-zero
// snapshot for a missing one).

// Morph position between two random target sets: a smoothstep over one period,
// flagging the end of each period so the engine draws the next set.
struct EvolutionRamp
{
    static constexpr uint32_t seed = 0x91E10DA5u;

    double sampleRate = 44100.0;
    double phase = 0.0;
    uint32_t random = seed;
    bool cycleEnded = true;

    // Knob in percent (period 2 .. 30 s); returns the morph position 0..1.
    float advance (float knob) noexcept;
    // The phase step of advance at a knob, and advance by such a step.
    double stepFor (float knob) const noexcept;
    float advanceBy (double step) noexcept;
    // Back to the start of a cycle with the first random draw; the rate stays.
    void restart () noexcept;
};

struct ResonatorTargets
{
    std::array<float, 6> detune{}, level{}, decay{}, damping{}, pan{};
};

struct EvolvingResonatorEngine
{
    double sampleRate = 44100.0;
    // Each partial's left line, then each partial's right line: all of one
    // size, all written once per sample at the one shared index. Mirrored
    // rings: twelve reads a sample need no wrap at all.
    std::array<MirroredRing, 12> lines;
    int32_t writeIndex = 0;
    std::array<float, 6> dampLeft{}, dampRight{};
    ResonatorTargets fromTargets, toTargets;
    EvolutionRamp ramp;
    // 8^A and 0.09^C (A, C as fractions) for the knob values beside them.
    float knobPowerA = 0.0f, knobPowerC = 0.0f;
    double powerOfA = 1.0, powerOfC = 1.0;
    bool knobPowersValid = false;

    // What each partial's delay, damping, feedback and output take from the
    // morph, worked out exactly at control points at most controlStep samples
    // apart and carried on between them along the slope of the last two. A
    // change of knob, note, pressure or rate, or a new set of targets, makes
    // the sample a control point.
    struct PartialControls
    {
        std::array<double, 6> period{}, periodRight{}, factor{}, ringing{}, pan{}, weight{};
    };
    static constexpr int32_t controlStep = 32;
    float lastMorph = 0.0f; // the morph position of the last sample
    PartialControls heldControls, controlSlopes;
    int32_t sinceControl = 0, nextControl = 0;
    bool controlValid = false;
    // Every delay of the current step lies within the lines' limits.
    bool delaysInside = false;
    std::array<float, 12> controlInputs{}; // knobs A..I, the note, the pressure and the rate

    void reset () noexcept;
    void newTargets (float amount) noexcept;
    void partialControls (float m, const EffectSlotSettings& settings, double rate,
                          const VoiceActivitySnapshot& activity, PartialControls& out) noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
                  const VoiceActivitySnapshot& activity) noexcept;
    // process on count samples in turn, sample j at mix gain mixGains[j].
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, double rate,
                         const VoiceActivitySnapshot& activity) noexcept;

private:
    bool stepStaysInside () const noexcept;
    void renderSample (float& left, float& right, float mixGain, float crossFeed, float feedbackLimit) noexcept;
};

struct DiffusionTargets
{
    std::array<float, 6> lengthLeft{}, coefficient{}, lengthRight{};
    float damping = 0.0f, level = 0.0f;
};

struct EvolvingDiffusionEngine
{
    double sampleRate = 44100.0;
    // The left stages' lines, then the right stages': all of one size, all
    // written once per sample at the one shared index.
    std::array<TailCopyRing, 12> lines;
    int32_t writeIndex = 0;
    float dampLeft = 0.0f, dampRight = 0.0f;
    DiffusionTargets fromTargets, toTargets;
    EvolutionRamp ramp;

    void reset () noexcept;
    void newTargets (float amount) noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
                  const VoiceActivitySnapshot& activity) noexcept;
    // process on count samples in turn, sample j at mix gain mixGains[j].
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, double rate,
                         const VoiceActivitySnapshot& activity) noexcept;
};

struct FeedbackMatrixEngine
{
    double sampleRate = 44100.0;
    // The four lines, of one size and written together at the shared index.
    std::array<TailCopyRing, 4> lines;
    int32_t writeIndex = 0;
    std::array<float, 4> damp{};
    MotionModulator modulator;

    void reset () noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
                  const VoiceActivitySnapshot& activity) noexcept;
    // process on count samples in turn, sample j at mix gain mixGains[j].
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, double rate,
                         const VoiceActivitySnapshot& activity) noexcept;
};

// The two integrator states of a trapezoidal state-variable filter.
struct SvfBandState
{
    double ic1 = 0.0, ic2 = 0.0;

    // Band-pass output at tuning g and damping k; peak gain 1 / k at the centre.
    double bandPass (double x, double g, double k) noexcept;
};

struct SpectralAnimatorEngine
{
    double sampleRate = 44100.0;
    std::array<SvfBandState, 8> bandsLeft{}, bandsRight{};
    MotionModulator modulator;
    // Values of knobs A, D and G and what they set, worked out again only when one moves.
    float knobA = 0.0f, knobD = 0.0f, knobG = 0.0f;
    bool knobValuesValid = false;
    double centre = 180.0, detuneUp = 1.0, detuneDown = 1.0;
    std::array<float, 8> bandGains{};

    // The bands' tunings (left bands, then right) are worked out exactly at
    // control points at most controlStep samples apart and carried on between
    // them along the slope of the last two points. A knob, pressure or note
    // event, or a new random step of the modulator, makes the sample a control
    // point and the next sample another, so that the slope is taken afresh.
    static constexpr int32_t controlStep = 32;
    std::array<double, 16> heldTuning{}, tuningSlope{};
    int32_t sinceControl = 0, nextControl = 0;
    bool controlValid = false;
    std::array<float, 6> controlInputs{}; // knobs A, B, G, H, the pressure and the rate
    // The mix gain whose crossfade gains are held.
    HeldEqualPowerMix heldMix;

    void tuneBands (double mod, double spread, double press, double rate, std::array<double, 16>& tuning) const noexcept;

    void reset () noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
                  const VoiceActivitySnapshot& activity) noexcept;
};

struct GranularMotionEngine
{
    static constexpr std::array<double, 6> startPhases{0.0, 0.16, 0.33, 0.5, 0.67, 0.84};

    double sampleRate = 44100.0;
    // The two lines, of one size and written together at the shared index;
    // mirrored, so that the twelve reads a sample need no wrap at all.
    MirroredRing lineLeft, lineRight;
    int32_t writeIndex = 0;
    std::array<double, 6> grainPhases = startPhases;
    MotionModulator modulator;
    // The mix gain whose crossfade gains are held.
    HeldEqualPowerMix heldMix;

    void reset () noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
                  const VoiceActivitySnapshot& activity) noexcept;
    // process on count samples in turn, sample j at mix gain mixGains[j].
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, double rate,
                         const VoiceActivitySnapshot& activity) noexcept;
};

struct FrequencyShiftMotionEngine
{
    static constexpr int taps = 31;

    double sampleRate = 44100.0;
    std::array<float, taps> hilbert{};
    // The two channels' last taps inputs, left and right side by side, each
    // frame stored twice (at i and i + taps) so that the taps read without a wrap.
    std::array<float, 4 * taps> history{};
    int32_t index = 0;
    double phaseLeft = 0.0, phaseRight = 0.25; // cycles
    // The two feedback lines, of one size and written together at the shared index.
    TailCopyRing lineLeft, lineRight;
    int32_t writeIndex = 0;
    float dampLeft = 0.0f, dampRight = 0.0f;
    MotionModulator modulator;
    // The mix gain whose crossfade gains are held.
    HeldEqualPowerMix heldMix;

    FrequencyShiftMotionEngine ();

    void reset () noexcept; // also recomputes the Hilbert coefficients
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
                  const VoiceActivitySnapshot& activity) noexcept;
    // process on count samples in turn, sample j at mix gain mixGains[j].
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, double rate,
                         const VoiceActivitySnapshot& activity) noexcept;
};

// The Creative block of a slot: the device that ran last and the six engines.
// `engine` is the device the slot limited to 0..5.
struct CreativeEffectEngines
{
    static constexpr int numDevices = 6;

    int32_t lastDevice = 0;
    EvolvingResonatorEngine evolvingResonator;
    FeedbackMatrixEngine feedbackMatrix;
    SpectralAnimatorEngine spectralAnimator;
    GranularMotionEngine granularMotion;
    EvolvingDiffusionEngine evolvingDiffusion;
    FrequencyShiftMotionEngine frequencyShiftMotion;

    void prepare (double sampleRate);
    // As prepare at the rate last prepared, without allocating; only the engines
    // that ran since then have anything to clear.
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
    // process on count samples in turn, sample j at mix gain mixGains[j]; the
    // settings and the context hold for the whole run.
    void processSegment (int engine, float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;

private:
    uint32_t ranSinceReset = 0; // bit per device
    void resetEngine (int device) noexcept;
};
} // namespace kelvo
