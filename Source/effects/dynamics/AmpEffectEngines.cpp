#include "effects/dynamics/AmpEffectEngines.h"

#include "effects/core/ToneEffectMath.h"

namespace kelvo
{

using namespace toneMath;

namespace
{

// Low-pass of the tone output at a presence corner; the band above it is boosted.
float presenceStep (double cornerHz, double sampleRate)
{
    return clampedLowpassStep (std::min (cornerHz, 0.45 * sampleRate), sampleRate);
}

} // namespace

void tubePreampShaper (SaturationShaperState& state, float left, float right, const TubePreampShaperParameters& p,
                       float& outLeft, float& outRight)
{
    const float k1 = 1.0f + 1.8f * p.tubeDrive;
    const float k2 = 0.9f + 0.8f * p.tubeDrive;
    const float offset1 = std::tanh (k1 * p.bias);
    const float offset2 = std::tanh (k2 * 0.35f * p.bias);
    state.run (
        left, right,
        [&] (float x, int)
        {
            const float y1 = std::tanh (k1 * (x * p.driveGain * p.sagGain + p.bias)) - offset1;
            const float y2 = std::tanh (k2 * (0.35f * p.bias + y1)) - offset2;
            return p.stageBlend * y2 + (1.0f - p.stageBlend) * y1;
        },
        outLeft, outRight);
}

//==============================================================================
void CleanPreampEngine::prepare (double)
{
    *this = CleanPreampEngine ();
}

void CleanPreampEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                 double sampleRate)
{
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float c = knobFraction (settings, toneKnob::C), p = knobFraction (settings, toneKnob::D);
    const float e = knobFraction (settings, toneKnob::E), link = knobFraction (settings, toneKnob::G);
    const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);

    const float gainDb = 18.0f * a;
    const float g = gainFromDb (gainDb);
    const float headroom = 1.2f + 5.8f * c;
    const float lowCutHz = (float)(20.0 * std::pow (12.0, (double)e));
    const float dryLeft = left, dryRight = right;

    const float mean = (left + right) / 2.0f;
    const float inLeft = (1.0f - 0.08f * link) * left + 0.08f * link * mean;
    const float inRight = (1.0f - 0.08f * link) * right + 0.08f * link * mean;

    // The soft limit approaches plus or minus the headroom.
    const float yl = headroom * std::tanh (g * onePoleHighpass (lowCutLeft, inLeft, lowCutHz, sampleRate) / headroom);
    const float yr = headroom * std::tanh (g * onePoleHighpass (lowCutRight, inRight, lowCutHz, sampleRate) / headroom);

    const float toneStep = clampedLowpassStep (1800.0 * std::pow (9.0, (double)b), sampleRate);
    toneLeft = toneLeft + (yl - toneLeft) * toneStep;
    toneRight = toneRight + (yr - toneRight) * toneStep;

    const float pStep = presenceStep (2200.0, sampleRate);
    presenceLeft = presenceLeft + (toneLeft - presenceLeft) * pStep;
    presenceRight = presenceRight + (toneRight - presenceRight) * pStep;
    const float outLeft = toneLeft + 0.35f * p * (toneLeft - presenceLeft);
    const float outRight = toneRight + 0.35f * p * (toneRight - presenceRight);

    const float gain = gainFromDb (-gainDb * 0.3f * h) * gainFromDb (i * 12.0f - 6.0f);
    const float m = mixAmount (mixGain);
    blendGainedWet (left, outLeft, gain, m, dryLeft);
    blendGainedWet (right, outRight, gain, m, dryRight);
}

//==============================================================================
void TubePreampEngine::prepare (double sampleRate)
{
    *this = TubePreampEngine ();
    shaper.prepare (sampleRate);
}

void TubePreampEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                double sampleRate)
{
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float c = knobFraction (settings, toneKnob::C), t = knobFraction (settings, toneKnob::D);
    const float s = knobFraction (settings, toneKnob::E), w = knobFraction (settings, toneKnob::G);
    const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);

    const float gainDb = 3.0f + 24.0f * a;
    const float dryLeft = left, dryRight = right;

    const float detector = peakOf (left, right);
    followAttackRelease (sagEnvelope, detector, 0.01, 0.18, sampleRate);

    TubePreampShaperParameters p;
    p.driveGain = gainFromDb (gainDb);
    p.bias = (c - 0.5f) * 0.3f;
    p.tubeDrive = t;
    p.stageBlend = w;
    p.sagGain = 1.0f / (1.0f + sagEnvelope * s * 1.5f);

    float wetLeft, wetRight;
    tubePreampShaper (shaper, dryLeft, dryRight, p, wetLeft, wetRight);

    const float dcStep = clampedLowpassStep (18.0, sampleRate);
    dcLeft = dcLeft + (wetLeft - dcLeft) * dcStep;
    dcRight = dcRight + (wetRight - dcRight) * dcStep;

    const float toneStep = clampedLowpassStep (1800.0 * std::pow (9.0, (double)b), sampleRate);
    toneLeft = toneLeft + ((wetLeft - dcLeft) - toneLeft) * toneStep;
    toneRight = toneRight + ((wetRight - dcRight) - toneRight) * toneStep;

    const float gain = gainFromDb (-gainDb * 0.42f * h) * gainFromDb (i * 12.0f - 6.0f);
    const float m = mixAmount (mixGain);
    blendGainedWet (left, toneLeft, gain, m, dryLeft);
    blendGainedWet (right, toneRight, gain, m, dryRight);
}

//==============================================================================
void SolidStatePreampEngine::prepare (double)
{
    *this = SolidStatePreampEngine ();
}

void SolidStatePreampEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                      double sampleRate)
{
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float c = knobFraction (settings, toneKnob::C), s = knobFraction (settings, toneKnob::D);
    const float edge = knobFraction (settings, toneKnob::E), lowCut = knobFraction (settings, toneKnob::G);
    const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);

    const float gainDb = 24.0f * a;
    const float g = gainFromDb (gainDb);
    const float headroom = 0.55f + 2.45f * c;
    const float lowCutHz = (float)(20.0 * std::pow (15.0, (double)lowCut));
    const float maxStep = 0.5f - 0.495f * clampF (s, 0.0f, 1.0f);
    const float dryLeft = left, dryRight = right;

    // The edge knob crossfades the soft curve into a hard clip at plus or minus the headroom.
    auto shape = [&] (float highPassed)
    {
        const float u = g * highPassed / headroom;
        return headroom * ((1.0f - edge) * std::tanh (u) + edge * clampF (u, -1.0f, 1.0f));
    };
    const float yl = shape (onePoleHighpass (lowCutLeft, dryLeft, lowCutHz, sampleRate));
    const float yr = shape (onePoleHighpass (lowCutRight, dryRight, lowCutHz, sampleRate));

    slewLeft = slewLeft + clampF (yl - slewLeft, -maxStep, maxStep);
    slewRight = slewRight + clampF (yr - slewRight, -maxStep, maxStep);

    const float toneStep = clampedLowpassStep (1800.0 * std::pow (9.0, (double)b), sampleRate);
    toneLeft = toneLeft + (slewLeft - toneLeft) * toneStep;
    toneRight = toneRight + (slewRight - toneRight) * toneStep;

    const float gain = gainFromDb (-gainDb * 0.38f * h) * gainFromDb (i * 12.0f - 6.0f);
    const float m = mixAmount (mixGain);
    blendGainedWet (left, toneLeft, gain, m, dryLeft);
    blendGainedWet (right, toneRight, gain, m, dryRight);
}

//==============================================================================
void OverdriveAmpEngine::prepare (double sampleRate)
{
    *this = OverdriveAmpEngine ();
    shaper.prepare (sampleRate);
}

void OverdriveAmpEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                  double sampleRate)
{
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float c = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
    const float s = knobFraction (settings, toneKnob::E), pr = knobFraction (settings, toneKnob::G);
    const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);

    const float gainDb = 6.0f + 30.0f * a;
    const float g = gainFromDb (gainDb);
    const float k1 = 0.8f + 3.2f * c;
    const float k2 = 0.8f + 2.7f * d;
    const float dryLeft = left, dryRight = right;

    const float detector = peakOf (left, right);
    followAttackRelease (sagEnvelope, detector, 0.006, 0.16, sampleRate);
    const float sagGain = 1.0f / (1.0f + sagEnvelope * s * 1.8f);

    // Preamp into power amp; no bias, so silence stays silence.
    float wetLeft, wetRight;
    shaper.run (
        dryLeft, dryRight,
        [&] (float x, int)
        {
            const float pre = std::tanh (x * g * k1);
            const float power = std::tanh (pre * k2 * sagGain);
            return 0.65f * power + 0.35f * pre;
        },
        wetLeft, wetRight);

    const float toneStep = clampedLowpassStep (1200.0 * std::pow (10.0, (double)b), sampleRate);
    toneLeft = toneLeft + (wetLeft - toneLeft) * toneStep;
    toneRight = toneRight + (wetRight - toneRight) * toneStep;

    const float pStep = presenceStep (2600.0, sampleRate);
    presenceLeft = presenceLeft + (toneLeft - presenceLeft) * pStep;
    presenceRight = presenceRight + (toneRight - presenceRight) * pStep;
    const float outLeft = toneLeft + 0.55f * pr * (toneLeft - presenceLeft);
    const float outRight = toneRight + 0.55f * pr * (toneRight - presenceRight);

    const float gain = gainFromDb (-gainDb * 0.48f * h) * gainFromDb (i * 16.0f - 8.0f);
    const float m = mixAmount (mixGain);
    blendGainedWet (left, outLeft, gain, m, dryLeft);
    blendGainedWet (right, outRight, gain, m, dryRight);
}

} // namespace kelvo
