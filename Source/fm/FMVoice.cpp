/*
 * Resets a voice for a new note, renders it with the engine that matches the operator count, and
 * hides the jump in its output when the routing changes. resetForNoteStart has to run before the
 * first sample of a note. After that, either renderSample followed by applyPatchChangeCrossfade
 * handles one sample, or renderBlock does both for a run of samples. Both ways keep the last
 * output and its slope in the voice, because a crossfade starts from them.
 */
#include "fm/FMVoice.h"

#include "engine/EngineSettings.h"
#include "fm/FourOperatorEngine.h"
#include "fm/SixOperatorEngine.h"
#include "fm/TwoOperatorEngine.h"

#include <cmath>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
// Start-phase offsets of the seven two-operator sub-voices, in radians.
constexpr double twoOperatorStartOffsets[FMVoice::twoOperatorSubVoices] = {-1.89, -1.26, -0.63, 0.0, 0.63, 1.26, 1.89};
} // namespace

double modulationSlotVoiceValue (const EngineSettings& settings, const FMVoiceControlFrame& frame, int slot) noexcept
{
    // A slot without per-note sources has the same value for every voice, so the frame is not
    // needed; an inactive one reads as 0.
    if (!settings.slotHasPerNoteFlag (slot))
        return settings.slotActive[slot] ? settings.slotTarget[slot] : 0.0;
    return settings.voiceModulatedValue (slot, frame, settings.slotBase[slot], settings.slotTarget[slot]);
}

void FMVoice::resetForNoteStart (FMVoice& voice) noexcept
{
    // Xorshift maps 0 to 0 for ever, so a zero seed is replaced by 1. The seed itself is not
    // changed: the same seed gives the same start phases again. Seed 1 gives x = 270369, a start
    // phase of about 0.0004 radians.
    uint32_t state = voice.seed != 0 ? voice.seed : 1u;
    const uint32_t x = xorshift32 (state);
    voice.twoOperatorRandomState = x;

    const double startPhase = static_cast<double> (x) * twoPi / 4294967295.0;
    for (int k = 0; k < twoOperatorSubVoices; ++k)
    {
        // fmod keeps the sign of its input, so a full turn is added first: 0.0004 - 1.89 would be
        // negative, but becomes about 4.39.
        const double phase = std::fmod (startPhase + twoOperatorStartOffsets[k] + twoPi, twoPi);
        voice.twoOperatorPhases[k][0] = phase;
        voice.twoOperatorPhases[k][1] = phase;
    }

    // Six-operator state: the engine sets it up on its first sample.
    for (int s = 0; s < unisonSubVoices; ++s)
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
    voice.sixOperatorInitialised = false;

    // Four-operator state.
    for (int s = 0; s < unisonSubVoices; ++s)
        for (int i = 0; i < 4; ++i)
        {
            voice.operatorPhases[s][i] = 0.0;
            voice.previousOutputs[s][i] = 0.0;
            voice.ratioCurrent[s][i] = 0.0;
            voice.ratioIncrement[s][i] = 0.0;
            voice.keyScaleCurrent[s][i] = 0.0;
            voice.keyScaleIncrement[s][i] = 0.0;
        }
    voice.planCacheValid = false;
    voice.modulationScaleState = -1.0;
    for (int n = 0; n < 4; ++n)
        for (int m = 0; m < 4; ++m)
            voice.smoothedModulation[n][m] = 0.0;
    voice.smoothedModulationState = 0;
    voice.ratioCountdown = 0;
    voice.ratioInitialised = false;
    // Fresh records have a countdown of 0 and, in the control steps, a noteSeen of -1, so no
    // timing or note value of the previous note carries over.
    voice.envelopeBlock = FourOperatorEnvelopeBlock{};
    voice.fourOperatorStep = FourOperatorControlStep{};
    voice.twoOperatorStep = TwoOperatorControlStep{};
    voice.unisonRamp = 0.0;

    // Patch-change declick.
    voice.routingSignatureSeen = 0;
    for (int c = 0; c < 2; ++c)
    {
        voice.declickHeld[c] = 0.0;
        voice.declickVelocity[c] = 0.0;
        voice.lastOutputDelta[c] = 0.0;
        voice.lastOutput[c] = 0.0f;
    }
    voice.declickCoefficient = 1.0;
    voice.declickSamplesLeft = 0;
    // While this is false the signature above is not compared: the first crossfade call adopts the
    // current routing without a fade.
    voice.declickPrimed = false;

    voice.toneStateRight = 0.0;
}

void FMVoice::renderSample (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart, double sampleRate,
                            float& left, float& right) noexcept
{
    switch (settings.engineOperatorCount)
    {
    case 2:
        renderTwoOperatorSample (settings, voice, secondsSinceStart, sampleRate, left, right);
        break;
    case 6:
        renderSixOperatorSample (settings, voice, secondsSinceStart, sampleRate, left, right);
        break;
    default:
        // Any count other than 2 or 6 renders as four operators.
        renderFourOperatorSample (settings, voice, secondsSinceStart, sampleRate, left, right);
        break;
    }
}

void FMVoice::renderBlock (const EngineSettings& settings, FMVoice& voice, double sampleRate, float* left,
                           float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    if (settings.engineOperatorCount == 6)
    {
        // The time passed is that of the block's first sample.
        renderSixOperatorBlock (settings, voice, voice.samplesSinceStart / sampleRate, sampleRate, left, right,
                                numSamples);
    }
    else if (settings.engineOperatorCount == 2)
    {
        renderTwoOperatorBlock (settings, voice, voice.samplesSinceStart / sampleRate, sampleRate, left, right,
                                numSamples);
    }
    else
    {
        renderFourOperatorBlock (settings, voice, voice.samplesSinceStart / sampleRate, sampleRate, left, right,
                                 numSamples);
    }
    // Without a routing change and with no crossfade running, the crossfade only
    // remembers the last output and its slope.
    if (voice.declickPrimed && settings.routingSignature == voice.routingSignatureSeen &&
        voice.declickSamplesLeft <= 0)
    {
        const int last = numSamples - 1;
        // The slope needs the sample before the last one. In a block of one sample that is the
        // voice's stored output, so it has to be read before lastOutput is overwritten below.
        const float before[2] = {last > 0 ? left[last - 1] : voice.lastOutput[0],
                                 last > 0 ? right[last - 1] : voice.lastOutput[1]};
        voice.lastOutputDelta[0] = static_cast<double> (left[last]) - before[0];
        voice.lastOutputDelta[1] = static_cast<double> (right[last]) - before[1];
        voice.lastOutput[0] = left[last];
        voice.lastOutput[1] = right[last];
    }
    else
    {
        // The first block of a note also comes this way, since only the crossfade call sets
        // declickPrimed.
        for (int i = 0; i < numSamples; ++i)
            applyPatchChangeCrossfade (settings, voice, sampleRate, left[i], right[i]);
    }

    // The output stage's one-poles and filter decay towards zero after the note;
    // ended 600 dB down, they never reach the slow subnormal range.
    auto flush = [] (double& x) {
        if (std::abs (x) < 1.0e-30)
            x = 0.0;
    };
    flush (voice.toneStateLeft);
    flush (voice.toneStateRight);
    for (int k = 0; k < 2; ++k)
    {
        flush (voice.filterStateLeft[k]);
        flush (voice.filterStateRight[k]);
    }
}

void FMVoice::applyPatchChangeCrossfade (const EngineSettings& settings, FMVoice& voice, double sampleRate, float& left,
                                         float& right) noexcept
{
    // The crossfade lasts 24 ms.
    const int length = static_cast<int> (std::max (std::lround (0.024 * sampleRate), 1L));

    if (!voice.declickPrimed)
    {
        voice.routingSignatureSeen = settings.routingSignature;
        voice.declickPrimed = true;
    }
    else if (settings.routingSignature != voice.routingSignatureSeen)
    {
        // Start from the old output, moving with its old slope; a change during a
        // running crossfade restarts it from where the output is now.
        voice.routingSignatureSeen = settings.routingSignature;
        for (int c = 0; c < 2; ++c)
        {
            // The slope is a change per sample, the same unit in which the follower below adds its
            // velocity.
            voice.declickVelocity[c] = voice.lastOutputDelta[c];
            voice.declickHeld[c] = voice.lastOutput[c];
        }
        // At 48 kHz, 3 ms are 144 samples and the coefficient is about 0.0069; the fade itself
        // then runs for 1152 samples.
        voice.declickCoefficient = 1.0 - std::exp (-1.0 / (0.003 * sampleRate));
        voice.declickSamplesLeft = length;
    }

    float* outputs[2] = {&left, &right};
    if (voice.declickSamplesLeft > 0)
    {
        const double c = voice.declickCoefficient;
        // f is 0 on the first sample, which is therefore the follower alone, and (length - 1) /
        // length on the last. The smoothstep s is flat at both ends, so the blend starts and ends
        // without a kink: f = 0.25 gives s = 0.156, f = 0.5 gives 0.5.
        const double f = 1.0 - static_cast<double> (voice.declickSamplesLeft) / length;
        const double s = (3.0 - 2.0 * f) * f * f;
        for (int ch = 0; ch < 2; ++ch)
        {
            // The new routing's sample is read before the blend overwrites it in place.
            const double x = *outputs[ch];
            // Critically damped follower with a 3 ms time constant.
            voice.declickVelocity[ch] += c * c * (x - voice.declickHeld[ch]) - 2.0 * c * voice.declickVelocity[ch];
            // The position moves by the velocity just updated, so the order of these two steps
            // matters. For a jump from 0 to 1 with no old slope at 48 kHz, the first move is only
            // about 0.00005.
            voice.declickHeld[ch] += voice.declickVelocity[ch];
            *outputs[ch] = static_cast<float> (voice.declickHeld[ch] + (x - voice.declickHeld[ch]) * s);
        }
        voice.declickSamplesLeft -= 1;
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        // This runs with or without a fade and stores the blended output, so a restarted crossfade
        // continues from what was last heard. The slope comes first because it needs the previous
        // lastOutput.
        voice.lastOutputDelta[ch] = static_cast<double> (*outputs[ch]) - voice.lastOutput[ch];
        voice.lastOutput[ch] = *outputs[ch];
    }
}
} // namespace kelvo
