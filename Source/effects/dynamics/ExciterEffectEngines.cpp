/*
 * Adds generated harmonics to a stereo signal, one sample pair per process call. Each engine
 * high-passes the input, bends the result with a saturation curve, filters or levels it, and hands
 * it to addWidenedAndBlend, which adds it to the untouched input. Coefficients that need pow or
 * exp are recomputed only when SettledKnobs reports a change of knobs or rate. Filter memories and
 * envelopes carry over between calls, so samples must arrive in order, after prepare.
 */
#include "effects/dynamics/ExciterEffectEngines.h"

#include "effects/core/ToneEffectMath.h"
#include "effects/dynamics/ShaperCurves.h"
#include "effects/dynamics/TwiceOversampled.h"

namespace kelvo
{

using namespace toneMath;

namespace
{

// Widens the processed pair, adds it to the dry signal and blends with the mix gain.
// The output trim of knob H (percent as a fraction).
float exciterTrim (float trimKnob)
{
    // The knob's middle is neutral: 0 gives -4 dB, 0.5 gives 0 dB and 1 gives +4 dB.
    return gainFromDb (trimKnob * 8.0f - 4.0f);
}

// The harmonics are added to the dry signal before the mix, so even a fully wet output still
// contains the input. Trim acts on that whole sum, not on the harmonics alone.
void addWidenedAndBlend (float& left, float& right, float pLeft, float pRight, float widthFactor, float stereoKnob,
                         float amount, float level, float trim, float mixGain)
{
    // Both inputs are copied first because left and right are references that the blends
    // overwrite.
    const float dryLeft = left, dryRight = right;
    const float mid = (pLeft + pRight) / 2.0f;
    // Only the difference between the channels is scaled, so a mono pair stays mono. With pLeft 1,
    // pRight 0, factor 0.8 and knob 1, mid is 0.5 and side 0.9, which gives 1.4 on the left and
    // -0.4 on the right.
    const float side = (pLeft - pRight) / 2.0f * (1.0f + widthFactor * stereoKnob);
    const float wetLeft = dryLeft + (mid + side) * amount * level;
    const float wetRight = dryRight + (mid - side) * amount * level;
    const float m = mixAmount (mixGain);
    blendGainedWet (left, wetLeft, trim, m, dryLeft);
    blendGainedWet (right, wetRight, trim, m, dryRight);
}

// onePoleHighpass with its step worked out beforehand.
inline float highpassWithStep (float& state, float input, float step)
{
    // The state is a low-pass that follows the input; subtracting its updated value leaves the
    // highs. A constant input therefore decays to zero.
    state = state + (input - state) * step;
    return input - state;
}

} // namespace

void HarmonicExciterEngine::prepare (double sampleRate)
{
    *this = HarmonicExciterEngine ();
    // Must follow the assignment above, which would otherwise overwrite the prepared shaper with a
    // default one.
    shaper.prepare (sampleRate);
}

void HarmonicExciterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                     double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float b = knobFraction (settings, toneKnob::B), c = knobFraction (settings, toneKnob::C);
        const float e = knobFraction (settings, toneKnob::E);
        // 900 Hz at B = 0, about 2.8 kHz at one half, 9 kHz at 1.
        const float cutoff = (float)(900.0 * std::pow (10.0, (double)b));
        highpassStep = clampedLowpassStep (cutoff, sampleRate);
        k = 1.0f + 5.0f * c;
        // The value the shifted curve takes at zero input. It is subtracted later so that silence
        // stays silent instead of becoming a constant offset.
        offset = rationalTanh (0.18f * k);
        even = knobFraction (settings, toneKnob::D);
        // The low-pass after the shaper runs from 3.5 kHz at E = 0 to 15.75 kHz at 1.
        toneStep = clampedLowpassStep (3500.0 * std::pow (4.5, (double)e), sampleRate);
        trim = exciterTrim (knobFraction (settings, toneKnob::H));
        c2 = shaper.decimationStep ();
    }
    // These knobs are plain factors with nothing costly to derive, so they are read on every call.
    const float a = knobFraction (settings, toneKnob::A), g = knobFraction (settings, toneKnob::G);
    const float i = knobFraction (settings, toneKnob::I);

    const float hLeft = highpassWithStep (highpassLeft, left, highpassStep);
    const float hRight = highpassWithStep (highpassRight, right, highpassStep);

    // All four lanes go through the same arithmetic, so their order matters only to points and
    // finish.
    const __m128 x = twiceOversampled::points (shaper, hLeft, hRight);
    const __m128 kv = _mm_set1_ps (k);
    // Shifting the input by 0.18 makes the curve lopsided, which creates even harmonics. With k =
    // 1, an input of 0.5 gives about 0.41 but -0.5 gives about -0.49. The unshifted curve below is
    // symmetric and yields odd harmonics only.
    const __m128 evenPart =
        _mm_sub_ps (rationalTanh (_mm_mul_ps (kv, _mm_add_ps (x, _mm_set1_ps (0.18f)))), _mm_set1_ps (offset));
    const __m128 oddPart = rationalTanh (_mm_mul_ps (kv, x));
    const __m128 shaped =
        _mm_add_ps (_mm_mul_ps (_mm_set1_ps (even), evenPart), _mm_mul_ps (_mm_set1_ps (1.0f - even), oddPart));
    float yLeft, yRight;
    twiceOversampled::finish (shaper, shaped, hLeft, hRight, c2, yLeft, yRight);

    toneLeft = toneLeft + (yLeft - toneLeft) * toneStep;
    toneRight = toneRight + (yRight - toneRight) * toneStep;

    // Most of the input band is taken out again, leaving mainly the generated harmonics.
    const float pLeft = (toneLeft - 0.72f * hLeft) * i;
    const float pRight = (toneRight - 0.72f * hRight) * i;
    // The dry side is the full-band input, not the high-passed pair, so the lows pass through
    // unshaped.
    addWidenedAndBlend (left, right, pLeft, pRight, 0.8f, g, a, 0.8f, trim, mixGain);
}

//==============================================================================
void PresenceExciterEngine::prepare (double)
{
    *this = PresenceExciterEngine ();
}

// Cuts a band out with a high-pass followed by a low-pass, then saturates it at the base rate. An
// envelope of the band lowers the drive as the band gets louder.
void PresenceExciterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                     double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float b = knobFraction (settings, toneKnob::B), w = knobFraction (settings, toneKnob::C);
        const float d = knobFraction (settings, toneKnob::D);
        const double centre = 1200.0 * std::pow (4.0, (double)b);
        const double lowEdge = clampCutoff (std::max (centre * (0.45 - 0.2 * (double)w), 300.0), sampleRate);
        // The band widens around its centre as C rises. With B at one half the centre is 2400 Hz,
        // and the edges go from 1080 and 3960 Hz at C = 0 to 600 and 7200 Hz at C = 1. At low
        // sample rates the upper edge is held to 0.45 of the rate.
        const double highEdge =
            clampCutoff (std::min (centre * (1.65 + 1.35 * (double)w), 0.45 * sampleRate), sampleRate);
        bandStep = lowpassStep (highEdge, sampleRate);
        highpassStep = clampedLowpassStep ((float)lowEdge, sampleRate);
        // A 25 ms time constant, used for rising and falling levels alike.
        envelopeStep = (float)(1.0 - std::exp (-1.0 / (0.025 * sampleRate)));
        k = 1.0f + 3.5f * d;
        dynamics = knobFraction (settings, toneKnob::E);
        edge = knobFraction (settings, toneKnob::I);
        trim = exciterTrim (knobFraction (settings, toneKnob::H));
    }
    const float a = knobFraction (settings, toneKnob::A), g = knobFraction (settings, toneKnob::G);

    const float hpLeft = highpassWithStep (highpassLeft, left, highpassStep);
    const float hpRight = highpassWithStep (highpassRight, right, highpassStep);
    bandLeft = bandLeft + (hpLeft - bandLeft) * bandStep;
    bandRight = bandRight + (hpRight - bandRight) * bandStep;

    // One envelope from the louder channel drives both, so the level-dependent gain does not shift
    // the stereo image.
    const float detector = peakOf (bandLeft, bandRight);
    envelope = envelope + (detector - envelope) * envelopeStep;

    // At envelope 1 and full dynamics the drive falls to 1 / 2.8, about 0.36; with dynamics at 0
    // it stays at 1.
    const float dynamicGain = 1.0f / (1.0f + envelope * dynamics * 1.8f);
    // Edge crossfades the soft, level-dependent saturation into a fixed cubic.
    alignas (16) float t[4];
    // _mm_set_ps lists the highest lane first, so the left channel lands in t[0] and the right in
    // t[1]. The store needs the 16-byte alignment of t.
    _mm_store_ps (t, rationalTanh (_mm_set_ps (0.0f, 0.0f, k * bandRight * dynamicGain, k * bandLeft * dynamicGain)));
    // The cubic takes the band itself, without k or the dynamic gain: 0.5 becomes 0.465 at any
    // drive setting.
    auto shape = [&] (float z, float tanhOfZ) { return (1.0f - edge) * tanhOfZ + edge * (z - 0.28f * z * z * z); };

    addWidenedAndBlend (left, right, shape (bandLeft, t[0]), shape (bandRight, t[1]), 0.65f, g, a, 0.55f, trim,
                        mixGain);
}

//==============================================================================
void AirExciterEngine::prepare (double sampleRate)
{
    *this = AirExciterEngine ();
    shaper.prepare (sampleRate);
}

// Shapes the top of the spectrum with twofold oversampling, then turns the generated signal down
// when the high band is loud. The dry signal is not de-essed.
void AirExciterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float b = knobFraction (settings, toneKnob::B), c = knobFraction (settings, toneKnob::C);
        const float s = knobFraction (settings, toneKnob::D);
        const float cutoff = (float)(4500.0 * std::pow (3.2, (double)b));
        highpassStep = clampedLowpassStep (cutoff, sampleRate);
        sparkle = knobFraction (settings, toneKnob::I);
        k = 1.0f + 2.5f * c + 1.2f * sparkle;
        // Despite the name, this is the weight of the tanh curve; the sine gets the remainder.
        // Knob D also opens the tone low-pass, from 9 kHz at 0 to 18 kHz at 1.
        sine = s;
        envelopeStep = (float)(1.0 - std::exp (-1.0 / (0.018 * sampleRate)));
        deEss = knobFraction (settings, toneKnob::G);
        toneStep = clampedLowpassStep (9000.0 * (1.0 + (double)s), sampleRate);
        trim = exciterTrim (knobFraction (settings, toneKnob::H));
        c2 = shaper.decimationStep ();
    }
    const float a = knobFraction (settings, toneKnob::A), width = knobFraction (settings, toneKnob::E);

    const float hLeft = highpassWithStep (highpassLeft, left, highpassStep);
    const float hRight = highpassWithStep (highpassRight, right, highpassStep);

    // The sine is never driven past 1.5 rad, so the curve stays monotonic.
    const __m128 x = twiceOversampled::points (shaper, hLeft, hRight);
    const __m128 u = _mm_mul_ps (_mm_set1_ps (k), x);
    const __m128 bounded = _mm_min_ps (_mm_set1_ps (1.5f), _mm_max_ps (_mm_set1_ps (-1.5f), u));
    // Only the sine needs the bounded value; the tanh levels off by itself and takes u as it is.
    const __m128 sum = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.0f - sine), sineUpToHalfPi (bounded)),
                                   _mm_mul_ps (_mm_set1_ps (sine), rationalTanh (u)));
    const __m128 shaped = _mm_add_ps (sum, _mm_mul_ps (_mm_set1_ps (0.12f * sparkle), x));
    float yLeft, yRight;
    twiceOversampled::finish (shaper, shaped, hLeft, hRight, c2, yLeft, yRight);

    const float detector = peakOf (hLeft, hRight);
    envelope = envelope + (detector - envelope) * envelopeStep;
    // An envelope of 0.2 at full de-essing gives 1 / (1 + 1), so the generated signal is halved.
    // The envelope follows the high-passed input, before the shaper, so the drive does not affect
    // it.
    const float deEssGain = 1.0f / (1.0f + envelope * deEss * 5.0f);

    toneLeft = toneLeft + (yLeft * deEssGain - toneLeft) * toneStep;
    toneRight = toneRight + (yRight * deEssGain - toneRight) * toneStep;

    addWidenedAndBlend (left, right, toneLeft, toneRight, 1.25f, width, a, 0.42f, trim, mixGain);
}

} // namespace kelvo
