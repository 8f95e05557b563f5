#pragma once

#include "engine/FMEngineTypes.h"
#include "fm/FMVoiceControlFrame.h"
#include "fm/LastResultCache.h"
#include "fm/SixOperatorEnvelope.h"

#include <cstdint>

namespace kelvo
{
struct EngineSettings;

// Control-rate (8 samples) envelopes of the four operators of the two- and
// four-operator engines.
struct FourOperatorEnvelopeBlock
{
    double current[4] = {};
    double increment[4] = {};
    int32_t countdown = 0;
    bool initialised = false;
    bool releasedSeen = false;
    bool skipped[4] = {}; // left out of the last step: starts afresh when needed
};

// One four-operator envelope's times in seconds and sustain level, with the
// global scales and limits applied.
struct FourOperatorEnvelopeShape
{
    double attack = 0.0;
    double decay = 0.0;
    double sustain = 0.0;
    double release = 0.0;
};

// Coefficients of the voice filter for one cutoff, resonance and sample rate.
struct VoiceFilterCoefficients
{
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
};

// The output stage's coefficients for one control step: the tone pole, the
// drive and the voice filter, worked out from the settings and the note's
// expression at the step's first sample.
struct VoiceOutputControls
{
    double toneFactor = 0.0; // 1 - the tone filter's pole
    bool driveOn = false;
    float driveAmount = 0.0f;
    float driveInputGain = 1.0f;
    float driveCompensation = 1.0f;
    bool filterOn = false;
    VoiceFilterCoefficients filter;
};

// What the six-operator engine works out once per control step of 32 samples:
// the envelope gains of the step's samples (by a constant factor per sample
// while an envelope runs straight in dB, from its levels where it turns), and
// the values that hold for the step. While the note's pressure or slide still
// moves a control with a per-note source, the step is one sample long.
struct SixOperatorControlStep
{
    static constexpr int longLength = 32;

    double envelopeGains[6][longLength] = {};
    double relativeLevel[6] = {};
    double soloFactor[6] = {};
    // Frequency values of the operators without per-note sources.
    double ratio[6] = {};
    double detuneFactor[6] = {};
    double fixedHz[6] = {};
    bool fixed[6] = {};
    double incrementScale[6] = {};
    double incrementOffset[6] = {};
    bool perNoteFrequencies = false;
    SixOperatorEnvelope envelopesAtStart[6];
    double note = 60.0;
    double modulationTarget = 0.0;
    double modulationCoefficient = 0.0;
    double unisonRatio = 1.0;
    double feedbackScale = 0.0;
    double widthA = 0.0, widthB = 0.0, widthC = 0.0;
    double pwm = 0.0;
    double gain = 0.0;
    // Per operator in computing order: which operators modulate it (at most 6)
    // and by how much; a term reads the previous sample's output when it closes a
    // cycle, and a self term of a custom routing runs through tanh.
    int8_t order[6] = {};
    int8_t termCount[6] = {};
    int8_t termSource[6][6] = {};
    bool termPrevious[6][6] = {};
    bool termSelf[6][6] = {};
    double termAmount[6][6] = {};
    uint8_t carrierMask = 0;
    int8_t carriers[6] = {};
    int8_t carrierCount = 0;
    // Every term reads an operator computed before it in the same sample, or
    // its own or an earlier operator's output of the sample before: the
    // operators can then run one after the other over a run of samples.
    bool operatorsInRuns = false;
    int32_t routingKey = -2; // algorithm * 8 + feedback of the lists; -1 custom
    int32_t feedbackOperator = -1;
    int32_t length = 1;
    int32_t countdown = 0;
    int32_t samplesDone = 0;
    // A new note value, velocity or routing starts a new step at once.
    int32_t noteSeen = -1;
    double velocitySeen = -1.0;
    uint64_t routingSeen = 0;
    bool unisonOn = false;
    bool releasedSeen = false;
    bool primed = false;
    bool subVoicesFollow = true;
    VoiceOutputControls output;
};

// What the four-operator engine works out once per control step (32 samples,
// one while the note's pressure or slide still moves a per-note control): the
// operator values, the routing target and its modulator lists, and the values
// that hold for the step.
struct FourOperatorControlStep
{
    static constexpr int longLength = 32;

    double ratio[4] = {};
    double offsetHz[4] = {};
    double level[4] = {};
    double modulationTarget[4][4] = {};
    bool feedbackEdge[4][4] = {};
    int8_t order[4] = {};
    int8_t termCount[4] = {};   // per operator in computing order
    int8_t termSource[4][4] = {};
    uint8_t carrierMask = 0;
    double carrierGain = 1.0;
    double depthTarget = 0.0;
    double harmonicSolo = 0.0;
    double unisonRatio = 1.0;
    double widthA = 0.0, widthB = 0.0, widthC = 0.0;
    double pwm = 0.0;
    int32_t countdown = 0;
    // A new note value, velocity or routing starts a new step at once.
    int32_t noteSeen = -1;
    double velocitySeen = -1.0;
    uint64_t routingSeen = 0;
    bool unisonOn = false;
    bool routingSettled = false; // the smoothed routing sits on its target
    bool subVoicesFollow = true;
    VoiceOutputControls output;
    // What the routing settle test and the modulator lists were made from
    // (smoothed routing, targets, order, smoothing factor) and the test's result.
    double listsModulation[4][4] = {};
    double listsTarget[4][4] = {};
    int8_t listsOrder[4] = {};
    double listsK3 = 0.0;
    bool listsSettled = false;
    bool listsValid = false;
};

// What the two-operator engine works out once per control step (32 samples,
// one while the note's pressure or slide still moves a per-note control): the
// operator values, the routing's connections, and the values that hold for the
// step.
struct TwoOperatorControlStep
{
    static constexpr int longLength = 32;

    double ratio[2] = {};
    double offsetHz[2] = {};
    double level[2] = {};
    double detuneCents[2] = {};
    double drift[2] = {};
    double keyTrack[2] = {};
    double detuneFactor[2] = {1.0, 1.0};
    double soloFactor[2] = {1.0, 1.0};
    // The routing's target (the four-operator matrix for the built-in
    // algorithms, the two-operator plan for a custom routing).
    double modulationTarget[4][4] = {};
    // Per operator in computing order, from which operators its terms come, and
    // whether a term reads the previous sample or runs through tanh.
    int8_t order[2] = {1, 0};
    bool termPrevious[2][2] = {};
    bool termSelf[2][2] = {};
    uint8_t carrierMask = 0;
    double carrierScale = 1.0;
    // Per sub-voice (an eighth, silent one fills the last pair): the pitch
    // factor of its unison place and wander, and its operators' detune with
    // drift, exact at the step's first and last sample and linear in between.
    double pitchFactorStart[8] = {};
    double pitchFactorSlope[8] = {};
    double detuneStart[2][8] = {};
    double detuneSlope[2][8] = {};
    int32_t samplesDone = 0;
    double depthTarget = 0.0;
    double spread = 0.0;
    double pwm = 0.0;
    int32_t countdown = 0;
    // A new note value, velocity or routing starts a new step at once.
    int32_t noteSeen = -1;
    double velocitySeen = -1.0;
    uint64_t routingSeen = 0;
    bool custom = false;
    bool operator2ModulatesOperator1 = false;
    bool routingSettled = false; // the smoothed routing sits on its target
    VoiceOutputControls output;
};

// Last results of the per-sample functions whose inputs mostly stay put: the
// smoothing coefficients of the sample rate, transposes and bends, the tone and
// filter coefficients, detune factors and envelope gains. Each entry serves one
// call site (or one function shared by several engines).
struct FMVoiceResultCaches
{
    LastResultCache<1> smoothing3ms;    // 1 - e^(-1 / 3 ms)
    LastResultCache<1> smoothing8ms;    // 1 - e^(-1 / 8 ms)
    LastResultCache<1> smoothing25ms;   // 1 - e^(-1 / 25 ms)
    LastResultCache<1> smoothing350ms;  // 1 - e^(-1 / 350 ms)
    LastResultCache<2> glide;           // e^(-1 / glide time)
    LastResultCache<1> bendUp;          // 2^(up / 12)
    LastResultCache<1> bendDown;        // 2^(-down / 12)
    LastResultCache<1> noteBend;        // 2^(bend / 12)
    LastResultCache<1> unisonSpread;    // 2^(cents / 1200)
    LastResultCache<2> tone;            // the tone filter's pole
    LastResultCache<1> filterCutoff;    // cutoff percent to Hz
    LastResultCache<3, VoiceFilterCoefficients> filter;
    LastResultCache<1> detune[6];       // 2^(cents / 1200) per operator
    LastResultCache<1> envelopeGain[6]; // six-operator envelope dB to gain
    LastResultCache<1> noteNumber;      // pitch in Hz to note number
};

// One sounding note of the FM engine. A plain record: no heap memory, no virtual
// functions. Voice allocation writes the note fields and calls resetForNoteStart;
// the voice loop calls renderSample and then applyPatchChangeCrossfade for every
// sample of an active voice.
struct FMVoice
{
    static constexpr int unisonSubVoices = 3;
    static constexpr int twoOperatorSubVoices = 7;

    int32_t allocationState = 0;
    int32_t note = -1;
    int32_t channel = 1;

    double samplesSinceStart = 0.0;
    double samplesSinceRelease = 0.0;
    double targetFrequency = 440.0;
    double frequency = 440.0;
    double velocity = 0.0;
    double smoothedVelocity = 0.0;
    double pressure = 0.0;
    double pressureTarget = 0.0;
    double slide = 0.0;
    double slideTarget = 0.0;
    double noteBend = 0.0;
    double noteBendTarget = 0.0;
    bool bendUnlocked = true;
    uint32_t seed = 1;
    bool released = false;
    bool active = false;

    double toneStateLeft = 0.0;
    uint64_t routingSignatureSeen = 0;
    double declickHeld[2] = {};
    double declickVelocity[2] = {};
    double lastOutputDelta[2] = {};
    double declickCoefficient = 1.0;
    float lastOutput[2] = {};
    int32_t declickSamplesLeft = 0;
    bool declickPrimed = false;

    // Four-operator state: the evaluation-plan cache and the bytes it was built from.
    bool planCacheValid = false;
    bool planCacheConnections[4][4] = {};
    int32_t planCacheOrder[4] = {};
    bool planCacheFeedbackEdge[4][4] = {};
    // The four-operator records and routing values of the last read, and, while
    // no per-note source moves any of them (plain), the values read from them:
    // those do not depend on the note's expression then.
    struct FourOperatorReads
    {
        FourOperatorRecords records;
        PerNoteValue routing[4][4];
        FourOperatorParameters values;
        bool filled = false;
        bool plain = false;
        // The envelope shapes of plain values, and the global attack, decay,
        // sustain and release scales they were made with.
        FourOperatorEnvelopeShape shapes[4];
        float shapeScales[4] = {};
        bool shapesFilled = false;
    };
    FourOperatorReads fourOperatorReads;
    double modulationScaleState = -1.0;
    double smoothedModulation[4][4] = {};
    int32_t smoothedModulationState = 0;
    double operatorPhases[unisonSubVoices][4] = {};
    double previousOutputs[unisonSubVoices][4] = {};

    // Six-operator state.
    double sixOperatorPhases[unisonSubVoices][6] = {};
    double sixOperatorPreviousOutputs[unisonSubVoices][6] = {};
    SixOperatorEnvelope sixOperatorEnvelopes[6];
    double outputLevelDecibelsAtStart[6] = {};
    double scalingDecibelsAtStart[6] = {};
    double feedbackHistory[unisonSubVoices][2] = {};
    double lastSecondsSinceStart = 0.0;
    bool sixOperatorInitialised = false;
    SixOperatorControlStep sixOperatorStep;

    // Two-operator state.
    double twoOperatorPhases[twoOperatorSubVoices][2] = {};
    double twoOperatorPreviousOutputs[twoOperatorSubVoices][2] = {};
    double twoOperatorWander[twoOperatorSubVoices] = {};
    double twoOperatorWanderTarget[twoOperatorSubVoices] = {};
    double twoOperatorLeftGains[twoOperatorSubVoices] = {};
    double twoOperatorRightGains[twoOperatorSubVoices] = {};
    double twoOperatorGainWidth = -1.0;
    uint32_t twoOperatorRandomState = 1;
    int32_t twoOperatorWanderCountdown = 0;
    TwoOperatorControlStep twoOperatorStep;

    // Four-operator ratio and key-scale interpolation (control rate 32).
    double ratioCurrent[unisonSubVoices][4] = {};
    double ratioIncrement[unisonSubVoices][4] = {};
    double keyScaleCurrent[unisonSubVoices][4] = {};
    double keyScaleIncrement[unisonSubVoices][4] = {};
    int32_t ratioCountdown = 0;
    bool ratioInitialised = false;
    // Without drift a ratio step's targets depend only on these inputs (the
    // sub-voices' pitches, then each operator's ratio, detune and key
    // tracking); the last step's inputs and targets.
    double ratioTargetInputs[unisonSubVoices + 12] = {};
    double ratioTargets[unisonSubVoices][4] = {};
    double keyScaleTargets[unisonSubVoices][4] = {};
    bool ratioTargetsValid = false;

    FourOperatorEnvelopeBlock envelopeBlock;
    FourOperatorControlStep fourOperatorStep;
    double unisonRamp = 0.0;

    double toneStateRight = 0.0;
    double filterStateLeft[2] = {};
    double filterStateRight[2] = {};
    double pan = 0.0;
    double pitchOrderPan = 0.0;

    FMVoiceResultCaches caches;

    static void resetForNoteStart (FMVoice& voice) noexcept;

    static void renderSample (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                              double sampleRate, float& left, float& right) noexcept;

    // numSamples samples from the voice's clocks (samplesSinceStart and, once
    // released, samplesSinceRelease count the first of them), with the
    // patch-change crossfade; the same output as renderSample and
    // applyPatchChangeCrossfade sample by sample. The clocks are not advanced:
    // the voice loop does that.
    static void renderBlock (const EngineSettings& settings, FMVoice& voice, double sampleRate, float* left,
                             float* right, int numSamples) noexcept;

    static void applyPatchChangeCrossfade (const EngineSettings& settings, FMVoice& voice, double sampleRate,
                                           float& left, float& right) noexcept;

    // First stage of the control frame: per-note expression, vibrato, transpose and pan.
    static FMVoiceControlFrame updateExpression (const EngineSettings& settings, FMVoice& voice,
                                                 double secondsSinceStart, double sampleRate) noexcept;

    // The same into a frame of the caller's: only its expression fields are written.
    static void updateExpressionInto (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                                      double sampleRate, FMVoiceControlFrame& frame) noexcept;

    // With readEveryOperatorValue false, only the four-operator values of every
    // sample are read; the engine reads the pitch and envelope groups when it
    // computes a new control step from them.
    static FMVoiceControlFrame buildControlFrame (const EngineSettings& settings, FMVoice& voice,
                                                  double secondsSinceStart, double sampleRate,
                                                  bool readEveryOperatorValue = true) noexcept;
};

// The per-sample glide factor e^(-1 / (glide time * sample rate)) and the per-note
// bend factor 2^(bend / 12), from the voice's result caches.
double glideCoefficient (const EngineSettings& settings, FMVoice& voice, double sampleRate) noexcept;
double noteBendFactor (FMVoice& voice) noexcept;

// A voice's value of a modulation slot, in the slot's own unit.
double modulationSlotVoiceValue (const EngineSettings& settings, const FMVoiceControlFrame& frame, int slot) noexcept;

// 32-bit xorshift step (shifts 13, 17, 5).
inline uint32_t xorshift32 (uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
} // namespace kelvo
