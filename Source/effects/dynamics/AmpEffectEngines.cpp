/*
 * Four stereo amplifier stages, each turning one left and right sample into its driven, saturated
 * and tone-filtered version and blending that with the dry input in place. A process call first
 * reworks its gains and filter steps if `settled.changed` reports a change, and otherwise runs on
 * the values held in its fields. The filter, envelope and slew states carry from one sample to the
 * next, so calls must follow the order of the signal. `prepare` wipes all of this by assigning a
 * fresh engine, and in the two oversampled engines it also hands the rate to the shaper. The free
 * tube shaper applies the same two-stage curve as the tube engine, but on a state and parameters
 * owned by its caller.
 */
#include "effects/dynamics/AmpEffectEngines.h"

#include "effects/core/ToneEffectMath.h"
#include "effects/dynamics/ShaperCurves.h"
#include "effects/dynamics/TwiceOversampled.h"

namespace kelvo
{

using namespace toneMath;

namespace
{

// Low-pass of the tone output at a presence corner; the band above it is boosted.
float presenceCornerStep (double cornerHz, double sampleRate)
{
    // The 0.45 limit keeps the corner below half the sample rate; at 44100 Hz it is 19845 Hz, so a
    // 2200 Hz corner passes unchanged.
    return clampedLowpassStep (std::min (cornerHz, 0.45 * sampleRate), sampleRate);
}

// One-pole envelope follower: a rising input closes the gap by the attack step, a falling or equal
// one by the release step. Both steps are worked out by the caller, so nothing here depends on the
// sample rate.
inline void followWithSteps (float& envelope, float input, float attackStep, float releaseStep)
{
    const float step = input > envelope ? attackStep : releaseStep;
    envelope = envelope + (input - envelope) * step;
}

// onePoleHighpass with its step worked out beforehand.
inline float highpassWithStep (float& state, float input, float step)
{
    // The low-pass moves before it is subtracted: from state 0, input 1 at step 0.25 moves the
    // state to 0.25 and returns 0.75. A constant input therefore fades to zero.
    state = state + (input - state) * step;
    return input - state;
}

struct Pair
{
    float left, right;
};

// Saturates both channels in one vector call. `_mm_set_ps` takes the highest lane first, so left
// lands in out[0] and right in out[1]; the aligned store needs the 16-byte array.
inline Pair tanhPair (float left, float right)
{
    alignas (16) float out[4];
    _mm_store_ps (out, rationalTanh (_mm_set_ps (0.0f, 0.0f, right, left)));
    return {out[0], out[1]};
}

} // namespace

// Two tanh stages in series, run through the caller's oversampling state. Each offset is its
// stage's output at zero input, so subtracting it brings silence back to zero, to within rounding,
// whatever the bias.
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
            // Sag scales the signal but not the bias, so the resting point stays where offset1
            // expects it.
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

// The path is channel link, low cut, soft limit, tone low-pass, presence boost and then the
// dry/wet blend.
void CleanPreampEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                 double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
        const float c = knobFraction (settings, toneKnob::C);
        const float e = knobFraction (settings, toneKnob::E);
        const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);
        const float gainDb = 18.0f * a;
        driveGain = gainFromDb (gainDb);
        headroom = 1.2f + 5.8f * c;
        // Exponential sweep, equal ratios for equal knob travel: 20 Hz at 0, about 69 Hz at 0.5
        // and 240 Hz at 1.
        const float lowCutHz = (float)(20.0 * std::pow (12.0, (double)e));
        lowCutStep = clampedLowpassStep (lowCutHz, sampleRate);
        presence = knobFraction (settings, toneKnob::D);
        link = knobFraction (settings, toneKnob::G);
        toneStep = clampedLowpassStep (1800.0 * std::pow (9.0, (double)b), sampleRate);
        presenceStep = presenceCornerStep (2200.0, sampleRate);
        gain = gainFromDb (-gainDb * 0.3f * h) * gainFromDb (i * 12.0f - 6.0f);
    }
    const float dryLeft = left, dryRight = right;

    // Link pulls each channel up to 8 percent towards the mean and leaves their sum alone: at full
    // link, 1 and 0 become 0.96 and 0.04.
    const float mean = (left + right) / 2.0f;
    const float inLeft = (1.0f - 0.08f * link) * left + 0.08f * link * mean;
    const float inRight = (1.0f - 0.08f * link) * right + 0.08f * link * mean;

    // The soft limit approaches plus or minus the headroom.
    const Pair t = tanhPair (driveGain * highpassWithStep (lowCutLeft, inLeft, lowCutStep) / headroom,
                             driveGain * highpassWithStep (lowCutRight, inRight, lowCutStep) / headroom);
    // Dividing by the headroom before the curve and multiplying after it moves the limit without
    // changing the gain of small signals: a driven value of 1 at headroom 4 comes out near 0.98.
    const float yl = headroom * t.left;
    const float yr = headroom * t.right;

    toneLeft = toneLeft + (yl - toneLeft) * toneStep;
    toneRight = toneRight + (yr - toneRight) * toneStep;

    // This second low-pass follows the tone output just updated, so the difference taken below is
    // the band between the presence corner and the tone corner. At full presence that band is
    // added back at 0.35.
    presenceLeft = presenceLeft + (toneLeft - presenceLeft) * presenceStep;
    presenceRight = presenceRight + (toneRight - presenceRight) * presenceStep;
    const float outLeft = toneLeft + 0.35f * presence * (toneLeft - presenceLeft);
    const float outRight = toneRight + 0.35f * presence * (toneRight - presenceRight);

    const float m = mixAmount (mixGain);
    blendGainedWet (left, outLeft, gain, m, dryLeft);
    blendGainedWet (right, outRight, gain, m, dryRight);
}

//==============================================================================
void TubePreampEngine::prepare (double sampleRate)
{
    *this = TubePreampEngine ();
    // This has to come after the assignment above, which replaces the shaper too.
    shaper.prepare (sampleRate);
}

// Sag gain from the input peak, two biased saturation stages at the oversampled points, DC
// removal, tone low-pass and blend.
void TubePreampEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
        const float c = knobFraction (settings, toneKnob::C), t = knobFraction (settings, toneKnob::D);
        const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);
        const float gainDb = 3.0f + 24.0f * a;
        driveGain = gainFromDb (gainDb);
        // C at 0.5 gives no bias and a symmetric curve; the ends give -0.15 and 0.15.
        bias = (c - 0.5f) * 0.3f;
        k1 = 1.0f + 1.8f * t;
        k2 = 0.9f + 0.8f * t;
        bowed = 0.35f * bias;
        // The offsets must come from the same `rationalTanh` that shapes the signal below. Any
        // other tanh would not cancel exactly at rest and would leave a constant in the output.
        offset1 = rationalTanh (k1 * bias);
        offset2 = rationalTanh (k2 * 0.35f * bias);
        stageBlend = knobFraction (settings, toneKnob::G);
        sag = knobFraction (settings, toneKnob::E);
        attackStep = followerStep (0.01, sampleRate);
        releaseStep = followerStep (0.18, sampleRate);
        dcStep = clampedLowpassStep (18.0, sampleRate);
        toneStep = clampedLowpassStep (1800.0 * std::pow (9.0, (double)b), sampleRate);
        gain = gainFromDb (-gainDb * 0.42f * h) * gainFromDb (i * 12.0f - 6.0f);
        c2 = shaper.decimationStep ();
    }
    const float dryLeft = left, dryRight = right;
    followWithSteps (sagEnvelope, peakOf (left, right), attackStep, releaseStep);
    // The envelope follows the undriven input, so the drive knob does not alter the sag. An
    // envelope of 1 at full sag gives 1 / 2.5 = 0.4, and silence gives 1.
    const float sagGain = 1.0f / (1.0f + sagEnvelope * sag * 1.5f);

    const __m128 x = twiceOversampled::points (shaper, dryLeft, dryRight);
    const __m128 driven = _mm_mul_ps (_mm_mul_ps (x, _mm_set1_ps (driveGain)), _mm_set1_ps (sagGain));
    const __m128 y1 = _mm_sub_ps (rationalTanh (_mm_mul_ps (_mm_set1_ps (k1), _mm_add_ps (driven, _mm_set1_ps (bias)))),
                                  _mm_set1_ps (offset1));
    const __m128 y2 = _mm_sub_ps (rationalTanh (_mm_mul_ps (_mm_set1_ps (k2), _mm_add_ps (_mm_set1_ps (bowed), y1))),
                                  _mm_set1_ps (offset2));
    const __m128 shaped =
        _mm_add_ps (_mm_mul_ps (_mm_set1_ps (stageBlend), y2), _mm_mul_ps (_mm_set1_ps (1.0f - stageBlend), y1));
    float wetLeft, wetRight;
    twiceOversampled::finish (shaper, shaped, dryLeft, dryRight, c2, wetLeft, wetRight);

    // The offsets cancel the bias only at rest; a signal through the asymmetric curve still shifts
    // the average. This slow low-pass tracks that shift, and the tone filter takes the signal with
    // it subtracted.
    dcLeft = dcLeft + (wetLeft - dcLeft) * dcStep;
    dcRight = dcRight + (wetRight - dcRight) * dcStep;
    toneLeft = toneLeft + ((wetLeft - dcLeft) - toneLeft) * toneStep;
    toneRight = toneRight + ((wetRight - dcRight) - toneRight) * toneStep;

    const float m = mixAmount (mixGain);
    blendGainedWet (left, toneLeft, gain, m, dryLeft);
    blendGainedWet (right, toneRight, gain, m, dryRight);
}

//==============================================================================
void SolidStatePreampEngine::prepare (double)
{
    *this = SolidStatePreampEngine ();
}

// Low cut, a blend of soft and hard clipping, a slew limit, tone low-pass and blend, all at the
// plain sample rate.
void SolidStatePreampEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                      double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
        const float c = knobFraction (settings, toneKnob::C), s = knobFraction (settings, toneKnob::D);
        const float lowCut = knobFraction (settings, toneKnob::G);
        const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);
        const float gainDb = 24.0f * a;
        driveGain = gainFromDb (gainDb);
        headroom = 0.55f + 2.45f * c;
        const float lowCutHz = (float)(20.0 * std::pow (15.0, (double)lowCut));
        lowCutStep = clampedLowpassStep (lowCutHz, sampleRate);
        // Largest change per sample, 0.5 with D at 0 down to 0.005 at 1. The clamp keeps it
        // positive, so the slew stage can still move and its bounds stay in order.
        maxStep = 0.5f - 0.495f * clampF (s, 0.0f, 1.0f);
        edge = knobFraction (settings, toneKnob::E);
        toneStep = clampedLowpassStep (1800.0 * std::pow (9.0, (double)b), sampleRate);
        gain = gainFromDb (-gainDb * 0.38f * h) * gainFromDb (i * 12.0f - 6.0f);
    }
    const float dryLeft = left, dryRight = right;

    // The edge knob crossfades the soft curve into a hard clip at plus or minus the headroom.
    const float ul = driveGain * highpassWithStep (lowCutLeft, dryLeft, lowCutStep) / headroom;
    // Each driven value is kept because both curves use it, while the low-cut state must advance
    // only once per sample.
    const float ur = driveGain * highpassWithStep (lowCutRight, dryRight, lowCutStep) / headroom;
    const Pair t = tanhPair (ul, ur);
    // With headroom 2, edge 0.5 and a driven value of 1.5, the soft part is about 0.905 and the
    // hard part 1, giving about 1.905.
    const float yl = headroom * ((1.0f - edge) * t.left + edge * clampF (ul, -1.0f, 1.0f));
    const float yr = headroom * ((1.0f - edge) * t.right + edge * clampF (ur, -1.0f, 1.0f));

    // The output chases the clipped signal by at most maxStep: at 0.005, a jump from 0 to 1 takes
    // 200 samples, which dulls steep edges.
    slewLeft = slewLeft + clampF (yl - slewLeft, -maxStep, maxStep);
    slewRight = slewRight + clampF (yr - slewRight, -maxStep, maxStep);

    toneLeft = toneLeft + (slewLeft - toneLeft) * toneStep;
    toneRight = toneRight + (slewRight - toneRight) * toneStep;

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

// Two unbiased saturation stages in series at the oversampled points, followed by tone and
// presence. With odd curves and no bias, no offsets or DC filter are needed.
void OverdriveAmpEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                  double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
        const float c = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
        const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);
        const float gainDb = 6.0f + 30.0f * a;
        driveGain = gainFromDb (gainDb);
        k1 = 0.8f + 3.2f * c;
        k2 = 0.8f + 2.7f * d;
        sag = knobFraction (settings, toneKnob::E);
        presence = knobFraction (settings, toneKnob::G);
        attackStep = followerStep (0.006, sampleRate);
        releaseStep = followerStep (0.16, sampleRate);
        toneStep = clampedLowpassStep (1200.0 * std::pow (10.0, (double)b), sampleRate);
        presenceStep = presenceCornerStep (2600.0, sampleRate);
        gain = gainFromDb (-gainDb * 0.48f * h) * gainFromDb (i * 16.0f - 8.0f);
        c2 = shaper.decimationStep ();
    }
    const float dryLeft = left, dryRight = right;
    followWithSteps (sagEnvelope, peakOf (left, right), attackStep, releaseStep);
    const float sagGain = 1.0f / (1.0f + sagEnvelope * sag * 1.8f);

    // Preamp into power amp; no bias, so silence stays silence.
    const __m128 x = twiceOversampled::points (shaper, dryLeft, dryRight);
    const __m128 pre = rationalTanh (_mm_mul_ps (_mm_mul_ps (x, _mm_set1_ps (driveGain)), _mm_set1_ps (k1)));
    // Sag acts between the stages here, so a loud input drives the power stage less while the
    // preamp stage keeps its full drive.
    const __m128 power = rationalTanh (_mm_mul_ps (_mm_mul_ps (pre, _mm_set1_ps (k2)), _mm_set1_ps (sagGain)));
    // The weights add up to 1, so the blend stays within the limits the two stages share.
    const __m128 shaped = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (0.65f), power), _mm_mul_ps (_mm_set1_ps (0.35f), pre));
    float wetLeft, wetRight;
    twiceOversampled::finish (shaper, shaped, dryLeft, dryRight, c2, wetLeft, wetRight);

    toneLeft = toneLeft + (wetLeft - toneLeft) * toneStep;
    toneRight = toneRight + (wetRight - toneRight) * toneStep;

    presenceLeft = presenceLeft + (toneLeft - presenceLeft) * presenceStep;
    presenceRight = presenceRight + (toneRight - presenceRight) * presenceStep;
    // Presence adds back up to 0.55 of what the tone output holds above the 2600 Hz corner, so a
    // low tone setting leaves it less to lift.
    const float outLeft = toneLeft + 0.55f * presence * (toneLeft - presenceLeft);
    const float outRight = toneRight + 0.55f * presence * (toneRight - presenceRight);

    const float m = mixAmount (mixGain);
    blendGainedWet (left, outLeft, gain, m, dryLeft);
    blendGainedWet (right, outRight, gain, m, dryRight);
}

} // namespace kelvo
