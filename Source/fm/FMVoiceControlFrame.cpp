/*
 * Turns a voice's note state and the shared settings into per-sample control values: smoothed
 * expression, pitch, pan, modulation depth and routing. buildControlFrame runs updateExpression
 * first, because the later steps read the frame's pressure, slide and velocity when they blend
 * modulated values. The smoothing state lives in the voice and moves on by one sample per call, so
 * a second call for the same sample would speed up glides and fades. Results of exp and pow go
 * through voice.caches with the inputs they depend on as the key.
 */
#include "fm/FMVoiceControlFrame.h"

#include "engine/EngineSettings.h"
#include "fm/FMVoice.h"
#include "fm/FastSine.h"
#include "fm/FourOperatorEngine.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
// Per-sample coefficient of the pressure, slide and per-note bend smoothing.
constexpr double expressionSmoothing = 0.0015;
// ln 2 / 12: full vibrato depth swings about +-0.28 semitone.
constexpr double semitoneLog = 0.057762265;

// When this is false the slot's block in updateExpressionInto is skipped and the neutral value set
// before it stands.
bool slotInUse (const EngineSettings& settings, int slot) noexcept
{
    return settings.slotHasPerNoteFlag (slot) || settings.slotActive[slot];
}
} // namespace

// At 48 kHz the factor is 1 - exp(-1 / 144), about 0.0069, so a call closes roughly 0.7 % of the
// remaining gap. Targets have to be non-negative: a state that drifted below zero would be taken
// for unset and would jump.
double smoothTowards3ms (double& state, double target, double sampleRate) noexcept
{
    if (state < 0.0)
        state = target;
    else
        state += (1.0 - std::exp (-1.0 / (0.003 * sampleRate))) * (target - state);
    return state;
}

// The key holds the sample rate alone because the lambda depends on nothing else; another input to
// the formula would have to join the key.
double smoothTowards3ms (double& state, double target, double sampleRate, LastResultCache<1>& coefficient) noexcept
{
    if (state < 0.0)
        state = target;
    else
        state += coefficient.get ({sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (0.003 * sampleRate)); }) *
                 (target - state);
    return state;
}

// Gives the share of the distance that remains after one sample, not the share covered: 0.1 s at
// 48 kHz gives exp(-1 / 4800), about 0.99979. The caller multiplies the gap by it.
double glideCoefficient (const EngineSettings& settings, FMVoice& voice, double sampleRate) noexcept
{
    const double seconds = settings.glideSeconds;
    return voice.caches.glide.get ({seconds, sampleRate}, [&] {
        // The floor of 1 ms keeps a glide time of zero from dividing by zero; the pitch then still
        // takes about a millisecond to settle.
        return std::exp (-1.0 / (std::max (static_cast<double> (settings.glideSeconds), 0.001) * sampleRate));
    });
}

double noteBendFactor (FMVoice& voice) noexcept
{
    const double bend = voice.noteBend;
    // The bend is in semitones: 12 gives 2, 0 gives 1, -12 gives 0.5.
    return voice.caches.noteBend.get ({bend}, [&] { return std::pow (2.0, bend / 12.0); });
}

FMVoiceControlFrame FMVoice::updateExpression (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                                               double sampleRate) noexcept
{
    FMVoiceControlFrame frame;
    updateExpressionInto (settings, voice, secondsSinceStart, sampleRate, frame);
    return frame;
}

// Writes pressure, slide, velocity, released and pitchMultiplier and leaves the other fields
// alone, so renderFourOperatorBlock can keep one frame across samples.
void FMVoice::updateExpressionInto (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                                    double sampleRate, FMVoiceControlFrame& frame) noexcept
{
    // The factor is per sample whatever the sample rate: the time constant is about 667 samples,
    // 14 ms at 48 kHz.
    voice.pressure += (voice.pressureTarget - voice.pressure) * expressionSmoothing;
    voice.slide += (voice.slideTarget - voice.slide) * expressionSmoothing;

    frame.pressure = std::max (voice.pressure, 0.0);
    // With centred slide the lower half of the range gives 0 and the upper half is stretched: 0.75
    // becomes 0.5.
    frame.slide = settings.centredSlide ? std::clamp ((voice.slide - 0.5) * 2.0, 0.0, 1.0) : voice.slide;
    frame.velocity = voice.velocity;
    frame.released = voice.released;
    frame.pitchMultiplier = 1.0;

    if (slotInUse (settings, EngineSettings::vibratoSlot))
    {
        // Vibrato assigns the multiplier while the bends below multiply onto it, so it has to come
        // first.
        const double depth = modulationSlotVoiceValue (settings, frame, EngineSettings::vibratoSlot) * 0.01;
        const double phase = twoPi * settings.vibratoRateHz * secondsSinceStart;
        // Without depth the sum is exactly 1 when the phase is finite (so is its
        // sine), and the sine is left out.
        if (depth != 0.0 || !std::isfinite (phase))
            frame.pitchMultiplier = 1.0 + depth * 0.28 * fastSine (phase) * semitoneLog;
    }

    if (slotInUse (settings, EngineSettings::bendUpSlot))
    {
        const int slot = EngineSettings::bendUpSlot;
        // With a per-note source the bend lies between the slot's base and target according to
        // that source; without one the full target applies.
        const double up =
            settings.slotHasPerNoteFlag (slot)
                ? settings.voiceModulatedValue (slot, frame, settings.slotBase[slot], settings.slotTarget[slot])
                : settings.slotTarget[slot];
        frame.pitchMultiplier *= voice.caches.bendUp.get ({up}, [&] { return std::pow (2.0, up / 12.0); });
    }

    if (slotInUse (settings, EngineSettings::bendDownSlot))
    {
        const int slot = EngineSettings::bendDownSlot;
        // The amount is positive for a downward bend and is negated in the exponent: 12 halves the
        // pitch.
        const double down =
            settings.slotHasPerNoteFlag (slot)
                ? settings.voiceModulatedValue (slot, frame, settings.slotBase[slot], settings.slotTarget[slot])
                : settings.slotTarget[slot];
        frame.pitchMultiplier *= voice.caches.bendDown.get ({down}, [&] { return std::pow (2.0, -down / 12.0); });
    }

    // Stereo position: glides with a 25 ms time constant, except in the alternating
    // mode, where each note jumps straight to its side.
    auto k25 = [&] {
        return voice.caches.smoothing25ms.get (
            {sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (0.025 * sampleRate)); });
    };
    if (slotInUse (settings, EngineSettings::panSpreadSlot))
    {
        const double amount = modulationSlotVoiceValue (settings, frame, EngineSettings::panSpreadSlot) * 0.01;
        switch (settings.panSpreadMode)
        {
        case 1:
            voice.pan += k25 () * (amount * voice.pitchOrderPan - voice.pan);
            break;
        case 2:
        case 3:
        {
            // Note 72 sits in the centre and an octave to either side reaches the edge: note 78
            // gives 0.5, note 84 and above 1. Mode 3 mirrors this.
            double key = std::clamp ((voice.note - 72) / 12.0, -1.0, 1.0);
            if (settings.panSpreadMode == 3)
                key = -key;
            voice.pan += k25 () * (amount * key - voice.pan);
            break;
        }
        default:
            // The lowest seed bit picks the side, odd seeds going to -1.
            voice.pan = amount * ((voice.seed & 1u) != 0 ? -1.0 : 1.0);
            break;
        }
    }
    else if (settings.panSpreadMode != 0)
    {
        // With the slot out of use the voice glides back to the centre instead of jumping, which
        // would click on a sounding note.
        voice.pan += k25 () * (0.0 - voice.pan);
    }
    else
    {
        voice.pan = 0.0;
    }
}

FMVoiceControlFrame FMVoice::buildControlFrame (const EngineSettings& settings, FMVoice& voice,
                                                double secondsSinceStart, double sampleRate,
                                                bool readEveryOperatorValue) noexcept
{
    FMVoiceControlFrame frame = updateExpression (settings, voice, secondsSinceStart, sampleRate);

    frame.envelopeTime = secondsSinceStart;
    frame.releaseTime = voice.samplesSinceRelease / sampleRate;

    // The depth is brought to the percent scale of the slot values before blending, then back: an
    // amount of 0.5 becomes 50, then 0.5, then a scale of 3.
    double depth = static_cast<double> (settings.modAmount) * 100.0;
    if (settings.slotHasPerNoteFlag (EngineSettings::modSlot))
        depth = settings.voiceModulatedValue (EngineSettings::modSlot, frame,
                                              settings.slotBase[EngineSettings::modSlot], depth);
    frame.modulationScale = smoothTowards3ms (voice.modulationScaleState, std::clamp (depth * 0.01, 0.0, 1.0) * 6.0,
                                              sampleRate, voice.caches.smoothing3ms);

    frame.releaseScale = settings.releaseScale;

    const double glide = settings.glideEnabled ? glideCoefficient (settings, voice, sampleRate) : 0.0;
    // Written as gap times glide plus target so that a glide of 0 lands on the target exactly.
    voice.frequency = (voice.frequency - voice.targetFrequency) * glide + voice.targetFrequency;

    voice.noteBend += (voice.noteBendTarget - voice.noteBend) * expressionSmoothing;
    frame.pitch = voice.frequency * frame.pitchMultiplier * noteBendFactor (voice);

    frame.harmonicSolo = modulationSlotVoiceValue (settings, frame, EngineSettings::harmonicSoloSlot) * 0.01;

    voice.smoothedVelocity +=
        voice.caches.smoothing8ms.get ({sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (0.008 * sampleRate)); }) *
        (voice.velocity - voice.smoothedVelocity);
    frame.smoothedVelocity = voice.smoothedVelocity;
    // A velocity of 0.7 is neutral; 1.0 gives 1.18 and 0 gives 0.58.
    frame.modulatorLevelScale = 1.0 + 0.6 * (voice.smoothedVelocity - 0.7);

    // The shorter read leaves detune, drift, key tracking and the envelope values at their
    // defaults of zero.
    if (readEveryOperatorValue)
        readFourOperatorParametersInto (settings, frame, voice, frame.fourOperator);
    else
        readFourOperatorSampleParameters (settings, frame, voice, frame.fourOperator);

    // The two-operator engine smooths its own routing when it is custom or modulated per note.
    const bool twoOperatorOwnsRouting =
        settings.engineOperatorCount == 2 && (settings.twoOperatorCustom || settings.twoOperatorRoutingModulated);
    if (!twoOperatorOwnsRouting)
    {
        auto& m = frame.fourOperator.modulation;
        // A state other than 4 means the matrix holds no history for this path, so it takes the
        // targets at once instead of sliding from stale numbers.
        if (voice.smoothedModulationState != 4)
        {
            for (int n = 0; n < 4; ++n)
                for (int k = 0; k < 4; ++k)
                    voice.smoothedModulation[n][k] = m[n][k];
        }
        else
        {
            const double k3 = voice.caches.smoothing3ms.get (
                {sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (0.003 * sampleRate)); });
            for (int n = 0; n < 4; ++n)
                for (int k = 0; k < 4; ++k)
                    voice.smoothedModulation[n][k] += k3 * (m[n][k] - voice.smoothedModulation[n][k]);
        }
        // Later stages read the routing from the frame, so the smoothed matrix replaces the raw
        // one there.
        for (int n = 0; n < 4; ++n)
            for (int k = 0; k < 4; ++k)
                m[n][k] = voice.smoothedModulation[n][k];
        voice.smoothedModulationState = 4;
    }

    return frame;
}

// The strongest enabled source sets the weight, sources are not summed: base 20, target 80,
// pressure 0.25 and velocity 0.5 give 50. With no flag set the weight is 0 and the base comes
// back. Weights above 1 are not clamped and overshoot the target.
double EngineSettings::voiceModulatedValue (int slot, const FMVoiceControlFrame& frame, double base,
                                            double target) const noexcept
{
    double m = 0.0;
    if (pressureFlag[slot])
        m = std::max (frame.pressure, 0.0);
    if (slideFlag[slot])
        m = std::max (frame.slide, m);
    if (velocityFlag[slot])
        m = std::max (frame.velocity, m);
    return base + (target - base) * m;
}
} // namespace kelvo
