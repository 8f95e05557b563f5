/*
 * Runs a stereo chorus one sample at a time: two to six slowly swept reads of each channel's delay
 * line are summed, levelled and blended with the dry input. prepare has to size the lines first,
 * since process leaves the audio untouched while they are empty. A process call glides the knobs,
 * refreshes cached values whose keys moved, reads the active voices and only then stores the dry
 * input, so no wet signal is fed back. Both channels share one write position and one set of voice
 * phases.
 */
#include "effects/modulation/ChorusEffectEngines.h"

#include "effects/core/ModulationEffectMath.h"
#include "effects/modulation/FlangerEffectEngines.h"
#include "effects/primitives/PhaseMath.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
using phaseMath::pi;
using phaseMath::twoPi;

int chorusVoiceCount (float smoothedC) noexcept
{
    // In the default rounding mode ties go to the even step: knob 50 gives step 2 and four voices,
    // while 12.5 (half a step) stays at two.
    const float j = std::nearbyint (std::clamp (smoothedC, 0.0f, 100.0f) / 100.0f * 4.0f);
    return std::clamp ((int)j + 2, 2, ChorusEngine::maxVoices);
}

void ChorusEngine::prepare (double sampleRate)
{
    // With an LFO within -1..1 the longest read is 30 + 6 + 4 * (5/6 - 0.5), about 37.3 ms, which
    // fits in the line.
    const auto size = (size_t)std::max (1, (int)(0.06 * sampleRate));
    bufferLeft.prepare ((int)size);
    bufferRight.prepare ((int)size);
    reset ();
}

void ChorusEngine::reset () noexcept
{
    bufferLeft.clear ();
    bufferRight.clear ();
    writeIndex = 0;
    voicePhase.fill (0.0);
    smoothedA = 50.0f;
    smoothedB = 50.0f;
    smoothedC = 50.0f;
    smoothedD = 40.0f;
    smoothedE = 70.0f;
    smoothedF = 50.0f;
    smoothedG = 20.0f;
}

void ChorusEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                            double sampleRate) noexcept
{
    if (bufferLeft.empty ())
        return;

    // 30 ms glide; after a prepare the voices glide in from the reset values.
    if (sampleRate != cachedSampleRate)
    {
        cachedSampleRate = sampleRate;
        glideFactor = 1.0f - std::exp (-1.0f / (0.03f * (float)sampleRate));
    }
    const float k = glideFactor;
    smoothedA += (settings.macro ('A') - smoothedA) * k;
    smoothedB += (settings.macro ('B') - smoothedB) * k;
    smoothedC += (settings.macro ('C') - smoothedC) * k;
    smoothedD += (settings.macro ('D') - smoothedD) * k;
    smoothedE += (settings.macro ('E') - smoothedE) * k;
    smoothedF += (settings.macro ('F') - smoothedF) * k;
    smoothedG += (settings.macro ('G') - smoothedG) * k;

    // The power is computed only while the glide still moves the knob; 0, 50 and 100 give 0.05,
    // 0.5 and 5 Hz.
    if (smoothedA != cachedRateKnob)
    {
        cachedRateKnob = smoothedA;
        cachedLfoRate = 0.05 * std::pow (100.0, clampPercent (smoothedA) / 100.0);
    }
    const double rate = cachedLfoRate;
    if (smoothedC != cachedVoiceKnob)
    {
        cachedVoiceKnob = smoothedC;
        cachedVoices = chorusVoiceCount (smoothedC);
        // Dividing by the root (2 for four voices) keeps the level of uncorrelated voices roughly
        // steady as the count changes.
        cachedNorm = std::sqrt ((double)cachedVoices);
        for (int i = 0; i < maxVoices; ++i)
            voiceFraction[(size_t)i] = (double)i / (double)cachedVoices;
    }
    const int voices = cachedVoices;
    const double base = (clampPercent (smoothedD) / 100.0) * 22.0 + 8.0;
    const double depth = (clampPercent (smoothedB) / 100.0) * 6.0;
    const double spread = (clampPercent (smoothedF) / 100.0) * 4.0;
    const double stereoOffset = (clampPercent (smoothedE) / 100.0) * pi;
    const double rateSpread = (clampPercent (smoothedG) / 100.0) * 0.08;
    const float shape = settings.macro ('H');

    double sumL = 0.0, sumR = 0.0;
    for (int i = 0; i < voices; ++i)
    {
        const double t = voiceFraction[(size_t)i];
        // Even voices run fast and odd ones slow; at full G voice 0 gains 0.08 * 0.3, or 2.4 %.
        const double signedSpread = (i % 2 == 0) ? rateSpread : -rateSpread;
        auto& phase = voicePhase[(size_t)i];
        phase += (signedSpread * (0.7 * t + 0.3) + 1.0) * rate * twoPi / sampleRate;
        if (phase > twoPi)
            phase -= twoPi;
        // Every phase here is at least 0.
        const double phaseL = t * twoPi + phase;
        const double phaseR = phaseL + stereoOffset;
        // At full F, four voices sit at -2, -1, 0 and +1 ms.
        const double offset = (t - 0.5) * spread;
        const double delayL = (modulationLfoValueOfPositivePhase (shape, phaseL) * 0.5 + 0.5) * depth + base + offset;
        const double delayR = (modulationLfoValueOfPositivePhase (shape, phaseR) * 0.5 + 0.5) * depth + base + offset;
        sumL += FlangerEngine::readRing (bufferLeft, writeIndex, delayL, sampleRate);
        sumR += FlangerEngine::readRing (bufferRight, writeIndex, delayR, sampleRate);
    }
    const double norm = cachedNorm;
    const float wetL = (float)(sumL / norm);
    const float wetR = (float)(sumR / norm);

    const float dryL = left, dryR = right;
    bufferLeft.store (writeIndex, dryL);
    bufferRight.store (writeIndex, dryR);
    if (++writeIndex >= bufferLeft.size)
        writeIndex = 0;

    if (mixGain != cachedMixGain)
    {
        cachedMixGain = mixGain;
        // A quarter turn keeps the squared gains summing to 1: a mix of 0.5 gives about 0.707
        // each.
        const float a = std::clamp (mixGain, 0.0f, 1.0f) * 1.5707964f;
        wetGain = std::sin (a);
        dryGain = std::cos (a);
    }
    left = wetL * wetGain + dryGain * dryL;
    right = wetR * wetGain + dryGain * dryR;
}

} // namespace kelvo
