/*
 * Compresses a stereo frame with one gain for both channels, so their balance is kept. Knob
 * changes are turned into dB settings and smoothing steps; then the peak of the two channels
 * drives an envelope, its level in dB goes through the knee curve, and the resulting gain is
 * smoothed and mixed with the dry signal.
 */
#include "effects/dynamics/CompressorEffectEngines.h"

#include "effects/core/ToneEffectMath.h"

namespace kelvo
{

void CompressorEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    envelope = 0.0f;
    gain = 1.0f;
    settled = SettledKnobs ();
    // Makes the next frame compute target afresh, even if its gain in dB equals the old targetDb.
    targetKnown = false;
}

void CompressorEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain)
{
    using namespace toneMath;
    if (settled.changed (settings, sampleRate))
    {
        const float a = knobPercent (settings, toneKnob::A) / 100.0f;
        const float b = knobPercent (settings, toneKnob::B);
        const float c = knobPercent (settings, toneKnob::C);
        const float d = knobPercent (settings, toneKnob::D);
        const float e = knobPercent (settings, toneKnob::E);

        // Knob A moves threshold, ratio and part of the makeup together; B trims around it.
        threshold = -12.0f - 30.0f * a;
        // With A and B at 50 the ratio is 7, the threshold -27 dB and the makeup 4 dB.
        ratio = 2.0f + 10.0f * a;
        makeup = (b - 50.0f) * 0.24f + 8.0f * a;
        const float attackSeconds = (c / 100.0f) * 0.099f + 0.001f;
        const float releaseSeconds = (d / 100.0f) * 0.48f + 0.02f;
        knee = (e / 100.0f) * 24.0f;

        const double fs = std::max (sampleRate, 1.0);
        attack = (float)(1.0 - std::exp (-1.0 / ((double)attackSeconds * fs)));
        release = (float)(1.0 - std::exp (-1.0 / ((double)releaseSeconds * fs)));
    }

    const float detector = peakOf (left, right);
    envelope = envelope + (detector - envelope) * (detector > envelope ? attack : release);

    // The inner floor keeps log10 away from zero: silence gives -120 dB, which is then raised to
    // -100.
    const float level = std::max (20.0f * std::log10 (std::max (envelope, 0.000001f)), -100.0f);

    float out;
    if (knee < 0.01f)
    {
        out = level > threshold ? threshold + (level - threshold) / ratio : level;
    }
    else
    {
        const float lo = threshold - knee / 2.0f;
        const float hi = threshold + knee / 2.0f;
        // At hi the curved branch has added (1 / ratio - 1) * knee / 2, which lands on the ratio
        // line, so the branches join without a jump.
        if (level < lo)
            out = level;
        else if (level > hi)
            out = threshold + (level - threshold) / ratio;
        else
            out = level + (1.0f / ratio - 1.0f) * (level - lo) * (level - lo) / (2.0f * knee);
    }

    const float gainDb = out - level + makeup;
    // Below the knee the gain is the makeup alone and stays put.
    if (!targetKnown || gainDb != targetDb)
    {
        targetDb = gainDb;
        target = gainFromDb (gainDb);
        targetKnown = true;
    }
    // A falling gain takes the attack step and a rising one the release step.
    gain = gain + (target - gain) * (gain > target ? attack : release);

    const float m = mixAmount (mixGain);
    left = left * gain * m + left * (1.0f - m);
    right = right * gain * m + right * (1.0f - m);
}

} // namespace kelvo
