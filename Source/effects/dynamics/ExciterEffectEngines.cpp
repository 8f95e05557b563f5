#include "effects/dynamics/ExciterEffectEngines.h"

#include "effects/core/ToneEffectMath.h"

namespace kelvo
{

using namespace toneMath;

namespace
{

// Widens the processed pair, adds it to the dry signal and blends with the mix gain.
void addWidenedAndBlend (float& left, float& right, float pLeft, float pRight, float widthFactor, float stereoKnob,
                         float amount, float level, float trimKnob, float mixGain)
{
    const float dryLeft = left, dryRight = right;
    const float mid = (pLeft + pRight) / 2.0f;
    const float side = (pLeft - pRight) / 2.0f * (1.0f + widthFactor * stereoKnob);
    const float wetLeft = dryLeft + (mid + side) * amount * level;
    const float wetRight = dryRight + (mid - side) * amount * level;
    const float trim = gainFromDb (trimKnob * 8.0f - 4.0f);
    const float m = mixAmount (mixGain);
    blendGainedWet (left, wetLeft, trim, m, dryLeft);
    blendGainedWet (right, wetRight, trim, m, dryRight);
}

} // namespace

void HarmonicExciterEngine::prepare (double sampleRate)
{
    *this = HarmonicExciterEngine ();
    shaper.prepare (sampleRate);
}

void HarmonicExciterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                     double sampleRate)
{
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float c = knobFraction (settings, toneKnob::C), v = knobFraction (settings, toneKnob::D);
    const float e = knobFraction (settings, toneKnob::E), g = knobFraction (settings, toneKnob::G);
    const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);

    const float cutoff = (float)(900.0 * std::pow (10.0, (double)b));
    const float hLeft = onePoleHighpass (highpassLeft, left, cutoff, sampleRate);
    const float hRight = onePoleHighpass (highpassRight, right, cutoff, sampleRate);

    const float k = 1.0f + 5.0f * c;
    const float offset = std::tanh (0.18f * k);
    float yLeft, yRight;
    shaper.run (
        hLeft, hRight,
        [&] (float x, int)
        {
            const float even = std::tanh (k * (x + 0.18f)) - offset;
            const float odd = std::tanh (k * x);
            return v * even + (1.0f - v) * odd;
        },
        yLeft, yRight);

    const float toneStep = clampedLowpassStep (3500.0 * std::pow (4.5, (double)e), sampleRate);
    toneLeft = toneLeft + (yLeft - toneLeft) * toneStep;
    toneRight = toneRight + (yRight - toneRight) * toneStep;

    // Most of the input band is taken out again, leaving mainly the generated harmonics.
    const float pLeft = (toneLeft - 0.72f * hLeft) * i;
    const float pRight = (toneRight - 0.72f * hRight) * i;
    addWidenedAndBlend (left, right, pLeft, pRight, 0.8f, g, a, 0.8f, h, mixGain);
}

//==============================================================================
void PresenceExciterEngine::prepare (double)
{
    *this = PresenceExciterEngine ();
}

void PresenceExciterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                     double sampleRate)
{
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float w = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
    const float e = knobFraction (settings, toneKnob::E), g = knobFraction (settings, toneKnob::G);
    const float h = knobFraction (settings, toneKnob::H), edge = knobFraction (settings, toneKnob::I);

    const double centre = 1200.0 * std::pow (4.0, (double)b);
    const double lowEdge = clampCutoff (std::max (centre * (0.45 - 0.2 * (double)w), 300.0), sampleRate);
    const double highEdge = clampCutoff (std::min (centre * (1.65 + 1.35 * (double)w), 0.45 * sampleRate), sampleRate);

    const float bandStep = lowpassStep (highEdge, sampleRate);
    const float hpLeft = onePoleHighpass (highpassLeft, left, (float)lowEdge, sampleRate);
    const float hpRight = onePoleHighpass (highpassRight, right, (float)lowEdge, sampleRate);
    bandLeft = bandLeft + (hpLeft - bandLeft) * bandStep;
    bandRight = bandRight + (hpRight - bandRight) * bandStep;

    const float detector = peakOf (bandLeft, bandRight);
    const float envStep = (float)(1.0 - std::exp (-1.0 / (0.025 * sampleRate)));
    envelope = envelope + (detector - envelope) * envStep;

    const float k = 1.0f + 3.5f * d;
    const float dynamicGain = 1.0f / (1.0f + envelope * e * 1.8f);
    // Edge crossfades the soft, level-dependent saturation into a fixed cubic.
    auto shape = [&] (float z)
    { return (1.0f - edge) * std::tanh (k * z * dynamicGain) + edge * (z - 0.28f * z * z * z); };

    addWidenedAndBlend (left, right, shape (bandLeft), shape (bandRight), 0.65f, g, a, 0.55f, h, mixGain);
}

//==============================================================================
void AirExciterEngine::prepare (double sampleRate)
{
    *this = AirExciterEngine ();
    shaper.prepare (sampleRate);
}

void AirExciterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                double sampleRate)
{
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float c = knobFraction (settings, toneKnob::C), s = knobFraction (settings, toneKnob::D);
    const float width = knobFraction (settings, toneKnob::E), deEss = knobFraction (settings, toneKnob::G);
    const float h = knobFraction (settings, toneKnob::H), sparkle = knobFraction (settings, toneKnob::I);

    const float cutoff = (float)(4500.0 * std::pow (3.2, (double)b));
    const float hLeft = onePoleHighpass (highpassLeft, left, cutoff, sampleRate);
    const float hRight = onePoleHighpass (highpassRight, right, cutoff, sampleRate);

    const float k = 1.0f + 2.5f * c + 1.2f * sparkle;
    float yLeft, yRight;
    // The sine is never driven past 1.5 rad, so the curve stays monotonic.
    shaper.run (
        hLeft, hRight,
        [&] (float x, int)
        {
            const float u = k * x;
            return (1.0f - s) * std::sin (clampF (u, -1.5f, 1.5f)) + s * std::tanh (u) + 0.12f * sparkle * x;
        },
        yLeft, yRight);

    const float detector = peakOf (hLeft, hRight);
    const float envStep = (float)(1.0 - std::exp (-1.0 / (0.018 * sampleRate)));
    envelope = envelope + (detector - envelope) * envStep;
    const float deEssGain = 1.0f / (1.0f + envelope * deEss * 5.0f);

    const float toneStep = clampedLowpassStep (9000.0 * (1.0 + (double)s), sampleRate);
    toneLeft = toneLeft + (yLeft * deEssGain - toneLeft) * toneStep;
    toneRight = toneRight + (yRight * deEssGain - toneRight) * toneStep;

    addWidenedAndBlend (left, right, toneLeft, toneRight, 1.25f, width, a, 0.42f, h, mixGain);
}

} // namespace kelvo
