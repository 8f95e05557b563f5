#include "fm/SixOperatorEngine.h"

#include "engine/EngineSettings.h"
#include "fm/FMSixOperatorRecipes.h"
#include "fm/FMVoice.h"
#include "fm/VoiceOutputStage.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double fourPi = 2.0 * twoPi;
constexpr int subVoices = FMVoice::unisonSubVoices;
// Envelope and output levels at or below this are silent.
constexpr double silenceDecibels = -95.0;
// Per-sample coefficient of the per-note bend smoothing (as in the control frame).
constexpr double bendSmoothing = 0.0015;

double decibelsToGain (double decibels) noexcept
{
    return decibels > silenceDecibels ? std::pow (10.0, decibels / 20.0) : 0.0;
}

void resetSixOperatorState (FMVoice& voice) noexcept
{
    for (int s = 0; s < subVoices; ++s)
    {
        for (int i = 0; i < 6; ++i)
        {
            voice.sixOperatorPhases[s][i] = 0.0;
            voice.sixOperatorPreviousOutputs[s][i] = 0.0;
        }
        voice.feedbackHistory[s][0] = voice.feedbackHistory[s][1] = 0.0;
    }
    for (int i = 0; i < 6; ++i)
    {
        voice.sixOperatorEnvelopes[i].reset ();
        voice.outputLevelDecibelsAtStart[i] = 0.0;
        voice.scalingDecibelsAtStart[i] = 0.0;
    }
}

// The operator's output level in dB after its velocity sensitivity.
double velocityLevelDecibels (double outputLevel, double sensitivity, double velocity) noexcept
{
    return outputLevelDecibels (velocityScaledLevel (outputLevel, sensitivity, velocity));
}
} // namespace

SixOperatorValues readSixOperatorValues (const EngineSettings& settings, int op,
                                         const FMVoiceControlFrame& expression) noexcept
{
    SixOperatorValues v = settings.sixOperatorValues[op];
    const SixOperatorModulation& m = settings.sixOperatorModulation[op];
    if (!m.perNote)
        return v;

    v.ratio = operatorParameterVoiceValue (m.ratio, expression);
    v.detune = operatorParameterVoiceValue (m.detune, expression);
    v.rateScaling = operatorParameterVoiceValue (m.rateScaling, expression);
    v.breakPoint = operatorParameterVoiceValue (m.breakPoint, expression);
    v.rightDepth = operatorParameterVoiceValue (m.rightDepth, expression);
    v.leftDepth = operatorParameterVoiceValue (m.leftDepth, expression);
    v.fixedHz = operatorParameterVoiceValue (m.fixedHz, expression);
    for (int k = 0; k < 4; ++k)
    {
        v.rate[k] = operatorParameterVoiceValue (m.rate[k], expression);
        v.level[k] = operatorParameterVoiceValue (m.level[k], expression);
    }
    return v;
}

double renderSixOperatorSubVoice (FMVoice& voice, int s, const SixOperatorSampleValues& values, double basePitch,
                                  double sampleRate, double modulationScale) noexcept
{
    double frequencies[6];
    double phaseOffsets[6] = {};
    for (int k = 0; k < 6; ++k)
        frequencies[k] = (values.fixed[k] ? values.fixedHz[k] : basePitch * values.ratios[k]) * values.detuneFactors[k];

    // The feedback operator is modulated by the average of its last two outputs,
    // which keeps strong feedback from chattering.
    const int f = values.feedbackOperator;
    if (f >= 0 && values.feedbackScale != 0.0)
        phaseOffsets[f] = (voice.feedbackHistory[s][0] + voice.feedbackHistory[s][1]) / 2.0 * values.feedbackScale;

    const double sum =
        sixOperatorCore (*values.routing, voice.sixOperatorPhases[s], voice.sixOperatorPreviousOutputs[s], frequencies,
                         values.amplitudes, sampleRate, phaseOffsets, modulationScale);

    if (f >= 0)
    {
        voice.feedbackHistory[s][1] = voice.feedbackHistory[s][0];
        voice.feedbackHistory[s][0] = voice.sixOperatorPreviousOutputs[s][f];
    }
    return sum;
}

void renderSixOperatorSample (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                              double sampleRate, float& left, float& right) noexcept
{
    // The state belongs to one note: it is set up on the note's first sample, and
    // again whenever the clock runs backwards (a new note in the same voice).
    bool firstSample = false;
    if (!voice.sixOperatorInitialised || voice.lastSecondsSinceStart > secondsSinceStart)
    {
        resetSixOperatorState (voice);
        voice.sixOperatorInitialised = true;
        firstSample = true;
    }
    voice.lastSecondsSinceStart = secondsSinceStart;

    FMVoiceControlFrame expression = FMVoice::updateExpression (settings, voice, secondsSinceStart, sampleRate);

    // Glide and per-note bend, as the control frame of the other engines does them.
    const double glide = settings.glideEnabled ? glideCoefficient (settings, voice, sampleRate) : 0.0;
    voice.frequency = (voice.frequency - voice.targetFrequency) * glide + voice.targetFrequency;
    voice.noteBend += (voice.noteBendTarget - voice.noteBend) * bendSmoothing;
    const double pitch = std::max (voice.frequency * expression.pitchMultiplier * noteBendFactor (voice), 1.0);
    expression.pitch = pitch;
    const double note =
        voice.caches.noteNumber.get ({pitch}, [&] { return 12.0 * std::log2 (pitch / 440.0) + 69.0; });
    const double dt = 1.0 / sampleRate;
    const double velocity = std::clamp (voice.velocity, 0.0, 1.0);

    // An operator without per-note sources reads the transferred values in place;
    // only the per-note ones are evaluated into the voice's own copy.
    SixOperatorValues perNoteValues[6];
    const SixOperatorValues* valuePointers[6];
    for (int k = 0; k < 6; ++k)
    {
        if (settings.sixOperatorModulation[k].perNote)
        {
            perNoteValues[k] = readSixOperatorValues (settings, k, expression);
            valuePointers[k] = &perNoteValues[k];
        }
        else
        {
            valuePointers[k] = &settings.sixOperatorValues[k];
        }
    }
    struct ValueList
    {
        const SixOperatorValues* const* pointers;
        const SixOperatorValues& operator[] (int k) const noexcept { return *pointers[k]; }
    } const values{valuePointers};

    // Output levels with velocity and keyboard scaling are fixed for the note.
    if (firstSample)
        for (int k = 0; k < 6; ++k)
        {
            voice.scalingDecibelsAtStart[k] = keyboardScalingDecibels (values[k], note);
            voice.outputLevelDecibelsAtStart[k] =
                velocityLevelDecibels (values[k].outputLevel, settings.velocitySensitivities[k], velocity) +
                voice.scalingDecibelsAtStart[k];
        }

    for (int k = 0; k < 6; ++k)
    {
        double offset = voice.outputLevelDecibelsAtStart[k];
        // A modulated scaling follows the gliding and bending pitch.
        if (settings.sixOperatorModulation[k].scalingModulated)
            offset += keyboardScalingDecibels (values[k], note) - voice.scalingDecibelsAtStart[k];
        advanceSixOperatorEnvelope (voice.sixOperatorEnvelopes[k], values[k], settings, voice.released, offset, note,
                                    dt);
    }

    double depth = static_cast<double> (settings.modAmount) * 100.0;
    if (settings.slotHasPerNoteFlag (EngineSettings::modSlot))
        depth = settings.voiceModulatedValue (EngineSettings::modSlot, expression,
                                              settings.slotBase[EngineSettings::modSlot], depth);
    const double modulationScale = smoothTowards3ms (
        voice.modulationScaleState, std::clamp (depth * 0.01, 0.0, 1.0) * fourPi, sampleRate, voice.caches.smoothing3ms);

    // What every sub-voice of this sample shares.
    SixOperatorSampleValues shared;
    const double solo = modulationSlotVoiceValue (settings, expression, EngineSettings::harmonicSoloSlot) * 0.01;
    for (int k = 0; k < 6; ++k)
    {
        const SixOperatorValues& v = values[k];
        const double cents = v.detune;
        shared.detuneFactors[k] =
            cents != 0.0 ? voice.caches.detune[k].get ({cents}, [&] { return std::pow (2.0, cents / 1200.0); }) : 1.0;
        shared.ratios[k] = v.ratio;
        shared.fixed[k] = v.fixed;
        shared.fixedHz[k] = v.fixedHz;

        // A per-note output level moves the operator relative to the level fixed
        // at note start.
        double relative = 1.0;
        const double modulatedLevel = operatorParameterVoiceValue (settings.sixOperatorOutputLevels[k], expression);
        if (modulatedLevel != v.outputLevel)
        {
            const double sensitivity = settings.velocitySensitivities[k];
            relative = decibelsToGain (velocityLevelDecibels (modulatedLevel, sensitivity, velocity) -
                                       velocityLevelDecibels (v.outputLevel, sensitivity, velocity));
        }
        const double level = voice.sixOperatorEnvelopes[k].level;
        const double envelope = voice.caches.envelopeGain[k].get ({level}, [&] { return decibelsToGain (level); });
        shared.amplitudes[k] = relative * envelope * (1.0 + solo * (k == 5 ? 1.5 : 0.3));
    }

    SixOperatorPlan custom;
    if (settings.sixOperatorCustom)
    {
        custom = settings.sixOperatorPlan;
        if (settings.sixOperatorRoutingPerNote)
            for (int r = 0; r < 6; ++r)
                for (int c = 0; c < 6; ++c)
                    custom.modulation[r][c] =
                        operatorParameterVoiceValue (settings.sixOperatorRoutingValues[r][c], expression) * 0.01 *
                        (r == c ? twoPi : 1.0);
        shared.routing = &custom;
    }
    else
    {
        const SixOperatorRecipe& recipe = sixOperatorRecipe (settings.sixOperatorAlgorithmNumber);
        shared.routing = &recipe.plan;
        shared.feedbackOperator = recipe.feedbackOperator;
        const int feedback = std::clamp (static_cast<int> (settings.sixOperatorFeedbackLevel), 0, 7);
        // twoPi * 2^(feedback - 7): halving by a power of two is exact, so this
        // is the double that ldexp gives, without its call per sample.
        shared.feedbackScale = feedback == 0 ? 0.0 : twoPi / static_cast<double> (1u << (7 - feedback));
    }

    const double out0 = renderSixOperatorSubVoice (voice, 0, shared, pitch, sampleRate, modulationScale);

    // Unison as in the four-operator engine: below 0.75 cent of spread the extra
    // sub-voices fade out and then follow sub-voice 0.
    const double spreadCents =
        modulationSlotVoiceValue (settings, expression, EngineSettings::detuneSpreadSlot) * 0.01 * 36.0;
    double ratio = 1.0;
    bool extraOn = false;
    if (spreadCents >= 0.75)
    {
        unisonRampStep (voice.unisonRamp, true, sampleRate);
        ratio = voice.caches.unisonSpread.get ({spreadCents}, [&] { return std::pow (2.0, spreadCents / 1200.0); });
        extraOn = true;
    }
    else
    {
        unisonRampStep (voice.unisonRamp, false, sampleRate);
        if (voice.unisonRamp > 0.0)
        {
            ratio = voice.caches.unisonSpread.get ({spreadCents}, [&] { return std::pow (2.0, spreadCents / 1200.0); });
            extraOn = true;
        }
    }

    double out1 = out0;
    double out2 = out0;
    if (extraOn)
    {
        out1 = renderSixOperatorSubVoice (voice, 1, shared, pitch * ratio, sampleRate, modulationScale);
        out2 = renderSixOperatorSubVoice (voice, 2, shared, pitch / ratio, sampleRate, modulationScale);
    }
    else
    {
        for (int s = 1; s < subVoices; ++s)
        {
            for (int i = 0; i < 6; ++i)
            {
                voice.sixOperatorPhases[s][i] = voice.sixOperatorPhases[0][i];
                voice.sixOperatorPreviousOutputs[s][i] = voice.sixOperatorPreviousOutputs[0][i];
            }
            voice.feedbackHistory[s][0] = voice.feedbackHistory[0][0];
            voice.feedbackHistory[s][1] = voice.feedbackHistory[0][1];
        }
    }

    const double w = modulationSlotVoiceValue (settings, expression, EngineSettings::stereoWidthSlot) * 0.01;
    const double c = 0.55 - 0.4 * w;
    const double a = (1.0 + w) * (1.0 - c) / 2.0;
    const double b = (1.0 - w) * (1.0 - c) / 2.0;
    const double ramp = voice.unisonRamp;
    const double l = out0 + (a * out1 + c * out0 + b * out2 - out0) * ramp;
    const double r = out0 + (a * out2 + c * out0 + b * out1 - out0) * ramp;

    double pulse = 0.0;
    const double pwm = modulationSlotVoiceValue (settings, expression, EngineSettings::pwmSlot) * 0.01;
    if (pwm > 0.0)
    {
        const SixOperatorValues& first = values[0];
        const double f1 = first.fixed ? first.fixedHz : pitch * first.ratio * shared.detuneFactors[0];
        const double a1 = decibelsToGain (voice.sixOperatorEnvelopes[0].level);
        pulse = polyBlepPulse (voice.sixOperatorPhases[0][0], f1 / sampleRate, 0.5 - 0.3 * pwm) * pwm * 0.15 * a1;
    }

    // Velocity acts through the operators' sensitivities, not on the whole voice.
    const double gain = settings.sixOperatorGain;
    renderVoiceOutput (settings, voice, expression, secondsSinceStart, sampleRate, (l + pulse) * gain,
                       (r + pulse) * gain, left, right);
}
} // namespace kelvo
