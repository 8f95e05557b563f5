/*
 * Filters stereo samples in place, one pair per call, through four multimode filters or two wahs.
 * A call glides the knob values, finds the cutoff (moved by an input envelope in all but the
 * pedal-style wah), drives the signal, filters it and blends the result with the dry input. Costly
 * pow, exp and tan results are kept in each engine's `settled` block and redone when a knob, the
 * rate or the cutoff moves. The settling step must therefore come first in a call, before the
 * glides and filters read those values. The free functions in the first half give the same
 * mappings in plain scalar form.
 */
#include "effects/filter/FilterEffectEngines.h"

#include "effects/core/ToneEffectMath.h"
#include "effects/dynamics/ShaperCurves.h"

#include <emmintrin.h>

namespace kelvo
{

using namespace toneMath;

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

// Step of a one-pole glide with a time constant of `samples` samples.
float glideStep (double samples)
{
    // After `samples` steps a glide has covered about 63% of the way. One sample gives a step of
    // 0.632, and 960 samples (20 ms at 48 kHz) about 0.00104.
    return (float)(1.0 - std::exp (-1.0 / samples));
}

void glide (float& value, float target, float step)
{
    value = value + (target - value) * step;
}

// The smoothing every multimode device does first: cutoff and resonance over 20 ms,
// the mode position over 15 ms. The State Variable takes the products as they stand,
// the other three floor them at one sample.
template <typename State>
void smoothMultimode (State& s, const EffectSlotSettings& settings, double sr, bool floorAtOneSample)
{
    // The floor only takes effect at rates below 50 Hz for this constant and below about 67 Hz for
    // the next.
    const double slow = floorAtOneSample ? std::max (0.02 * sr, 1.0) : 0.02 * sr;
    const double fast = floorAtOneSample ? std::max (0.015 * sr, 1.0) : 0.015 * sr;
    const float slowStep = glideStep (slow);
    glide (s.cutoff, settings.macro ('A'), slowStep);
    glide (s.resonance, settings.macro ('B'), slowStep);
    // The factor 0.02 maps the knob's 0..100 to 0..2, the range blendFilterResponse expects.
    glide (s.position, 0.02f * knobPercent (settings, toneKnob::C), glideStep (fast));
}

// Envelope, then the envelope-moved cutoff in Hz.
template <typename State>
double multimodeCutoffHz (State& s, float dryLeft, float dryRight, const EffectSlotSettings& settings, double sr)
{
    // The envelope has to move first, since the cutoff is computed from its new value; s.cutoff
    // should already have been glided for this sample.
    const float env = followFilterEnvelope (s.envelope, dryLeft, dryRight, settings, sr);
    return filterCutoffHz (envelopeModulatedCutoff (s.cutoff, env, settings.macro ('F')), sr);
}

void blendWithDry (float& sample, double wet, float dry, float mix)
{
    sample = mix * (float)wet + (1.0f - mix) * dry;
}

// Glide time constants of the wah devices, floored at one sample.
float wahStep (double seconds, double sr)
{
    return glideStep (std::max (seconds * sr, 1.0));
}
} // namespace

//==============================================================================
double filterCutoffHz (float percent, double sampleRate)
{
    const double p = (double)std::min (std::max (percent, 0.0f), 100.0f) * 0.01;
    // Covers three decades from 20 Hz, as 1.30103 is log10 of 20: 0 gives 20 Hz, 50 about 632 Hz
    // and 100 20 kHz.
    const double f = std::pow (10.0, 3.0 * p + 1.30103);
    // The upper limit keeps the cutoff under half the rate; at 32 kHz it stops at 15680 Hz.
    return std::min (std::max (f, 20.0), 0.49 * sampleRate);
}

float envelopeModulatedCutoff (float smoothedCutoff, float envelope, float knobF)
{
    // Knob F works both ways around 50, where the envelope has no effect.
    const float amount = std::min (std::max (knobF, 0.0f), 100.0f) - 50.0f;
    // F at 75 with an envelope of 0.5 adds 25 points, so a cutoff of 40 becomes 65.
    return clampF (smoothedCutoff + amount * 0.02f * envelope * 100.0f, 0.0f, 100.0f);
}

float followFilterEnvelope (float& envelope, float left, float right, const EffectSlotSettings& settings,
                            double sampleRate)
{
    const float sensitivity = (float)std::pow (4.0, (double)(knobPercent (settings, toneKnob::I) - 50.0f) * 0.02);
    const float level = peakOf (left, right) * sensitivity;
    // Rising levels use the attack time, 1 to 100 ms, and falling ones the release time, 20 to 500
    // ms.
    const double seconds = level > envelope ? knobPercent (settings, toneKnob::G) * 0.00099 + 0.001
                                            : knobPercent (settings, toneKnob::H) * 0.0048 + 0.02;
    // The stored envelope is not limited, only the returned value is. After a very loud input the
    // result therefore stays at 1 until the stored value has fallen below it.
    envelope = envelope + (level - envelope) * glideStep (seconds * sampleRate);
    return clampF (envelope, 0.0f, 1.0f);
}

float filterDriveShaper (float x, float drivePercent)
{
    const float d = std::min (std::max (drivePercent, 0.0f), 100.0f) * 0.01f;
    // With practically no drive the sample goes through untouched, without the cost of tanh.
    if (d <= 0.00001f)
        return x;
    // Drive raises the gain into tanh and its share of the output together: at 50% the result is
    // half tanh (3x) and half x.
    return std::tanh ((4.0f * d + 1.0f) * x) * d + (1.0f - d) * x;
}

// Position 0 is low-pass, 1 band-pass and 2 high-pass, with straight fades between. Both branches
// give `band` at 1, so there is no jump there.
double blendFilterResponse (double low, double band, double high, double position)
{
    const double p = std::min (std::max (position, 0.0), 2.0);
    if (p <= 1.0)
        return low + (band - low) * p;
    return band + (high - band) * (p - 1.0);
}

// One step of a two-integrator filter whose feedback is solved within the sample, with no delay in
// the loop. g sets the cutoff and k the damping, so a smaller k resonates more. The outputs
// satisfy low + k * band + high = x.
FilterResponse stateVariableStep (StateVariableMemories& m, double x, double g, double k)
{
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double w = x - m.q;
    const double band = a1 * m.p + a2 * w;
    const double low = m.q + a2 * m.p + a3 * w;
    // The memories change only after both outputs are known, because band and low read their old
    // values.
    m.p = 2.0 * band - m.p;
    m.q = 2.0 * low - m.q;
    return {low, band, x - k * band - low};
}

FilterResponse wahBandPass (StateVariableMemories& m, double x, double cutoffHz, float resonancePercent,
                            double sampleRate)
{
    // Resonance takes q from 0.7 to 8, and the filter receives its inverse as damping.
    const double q = 0.7 + 7.3 * (double)std::min (std::max (resonancePercent, 0.0f), 100.0f) * 0.01;
    // The inner 40 Hz keeps the upper limit above the lower one even at a tiny sample rate.
    const double f = std::min (std::max (cutoffHz, 20.0), std::max (0.45 * sampleRate, 40.0));
    return stateVariableStep (m, x, std::tan (pi * f / sampleRate), 1.0 / q);
}

float wahVoicing (double low, double band, float resonancePercent, float characterPercent)
{
    // The character knob fades between two mixes, the second with less low and more band.
    // Resonance lifts the band in both, and the divisor takes back up to a factor of 1.32.
    const double c = (double)std::min (std::max (resonancePercent, 0.0f), 100.0f) * 0.01;
    const double d = (double)std::min (std::max (characterPercent, 0.0f), 100.0f) * 0.01;
    const double y0 = 0.42 * low + (1.0 + 0.55 * c) * band;
    const double y1 = 0.1 * low + (1.35 + 1.05 * c) * band;
    const double y = y0 + (y1 - y0) * d;
    // Dividing by tanh (1.08) makes a levelled input of 1 come out as 1; larger inputs approach
    // about 1.26.
    return (float)(std::tanh (1.08 * y / (1.0 + 0.32 * c)) / std::tanh (1.08));
}

double wahCutoffHz (float rangePercent, float positionPercent)
{
    const double r = (double)std::min (std::max (rangePercent, 0.0f), 100.0f) * 0.01;
    // The range knob widens the sweep at both ends, from 420..1800 Hz to 280..3200 Hz.
    const double lowEdge = std::max (420.0 - 140.0 * r, 20.0);
    const double highEdge = std::max (1800.0 + 1400.0 * r, lowEdge + 1.0);
    const double p = (double)std::min (std::max (positionPercent, 0.0f), 100.0f) * 0.01;
    // Equal position steps give equal frequency ratios: with range 0, the halfway point is about
    // 869 Hz, the geometric mean of the edges.
    return lowEdge * std::pow (highEdge / lowEdge, p);
}

double autoWahCutoffHz (float basePercent, float envelope, bool sweepUp, float sweepRangePercent, double sampleRate)
{
    // The resting centre runs from 260 to 1800 Hz, and the sweep depth below is 0.25 to 3.25
    // octaves.
    const double baseHz = 260.0 * std::pow (6.923076923076923, (double)clampF (basePercent, 0.0f, 100.0f) * 0.01);
    const double depth = (double)clampF (sweepRangePercent, 0.0f, 100.0f) * 0.03 + 0.25;
    const double direction = sweepUp ? 1.0 : -1.0;
    // Base 0, range 50 and a full envelope sweeping up give 260 * 2^1.75, about 874 Hz. Sweeping
    // down would give 77 Hz and stops at 180. The rate lowers the 4200 Hz ceiling below 10.5 kHz.
    return std::min (std::max (baseHz * std::pow (2.0, (double)envelope * direction * depth), 180.0),
                     std::min (4200.0, 0.4 * sampleRate));
}

//==============================================================================
namespace
{
// Works the multimode devices' glide, envelope and sensitivity factors out again when a
// knob or the rate moved, and forgets the last cutoff's coefficient.
template <typename State>
bool settleMultimode (State& s, const EffectSlotSettings& settings, double sr, bool floorAtOneSample)
{
    MultimodeSettled& m = s.settled;
    // Returning true lets a caller refresh its own knob-derived values at the same moment, since
    // changed will not report this move again.
    if (!m.knobs.changed (settings, sr))
        return false;
    const double slow = floorAtOneSample ? std::max (0.02 * sr, 1.0) : 0.02 * sr;
    const double fast = floorAtOneSample ? std::max (0.015 * sr, 1.0) : 0.015 * sr;
    m.slowStep = glideStep (slow);
    m.fastStep = glideStep (fast);
    m.sensitivity = (float)std::pow (4.0, (double)(knobPercent (settings, toneKnob::I) - 50.0f) * 0.02);
    m.attackStep = glideStep ((knobPercent (settings, toneKnob::G) * 0.00099 + 0.001) * sr);
    m.releaseStep = glideStep ((knobPercent (settings, toneKnob::H) * 0.0048 + 0.02) * sr);
    // Outside the 0..100 that envelopeModulatedCutoff returns, so the next comparison fails and
    // the coefficient is redone. It has to be, because the coefficient depends on the rate even
    // when the cutoff percent stays put.
    m.cutoffPercent = -1.0f;
    return true;
}

// The smoothing, the envelope and the envelope-moved cutoff of a multimode device (as
// smoothMultimode and multimodeCutoffHz do); `coefficient` turns a cutoff in Hz into the
// device's filter coefficient, worked out again only when the cutoff percent moved.
template <typename State, typename Coefficient>
double settledMultimodeCoefficient (State& s, float dryLeft, float dryRight, const EffectSlotSettings& settings,
                                    double sr, Coefficient&& coefficient)
{
    MultimodeSettled& m = s.settled;
    glide (s.cutoff, settings.macro ('A'), m.slowStep);
    glide (s.resonance, settings.macro ('B'), m.slowStep);
    glide (s.position, 0.02f * knobPercent (settings, toneKnob::C), m.fastStep);
    const float level = peakOf (dryLeft, dryRight) * m.sensitivity;
    s.envelope = s.envelope + (level - s.envelope) * (level > s.envelope ? m.attackStep : m.releaseStep);
    const float percent = envelopeModulatedCutoff (s.cutoff, clampF (s.envelope, 0.0f, 1.0f), settings.macro ('F'));
    // While the cutoff still glides, or the envelope moves with F away from 50, this runs sample
    // after sample; once they rest, the kept value serves. The callback must depend on nothing but
    // the cutoff and the rate, as no other change would trigger it.
    if (percent != m.cutoffPercent)
    {
        m.cutoffPercent = percent;
        m.coefficient = coefficient (filterCutoffHz (percent, sr));
    }
    return m.coefficient;
}

// The drive shaper on several lanes at once, with d the drive as a fraction 0..1.
inline __m128 driveShaper4 (__m128 x, float d)
{
    // Same threshold as filterDriveShaper, so both forms bypass at the same drive.
    if (d <= 0.00001f)
        return x;
    const __m128 shaped = rationalTanh (_mm_mul_ps (_mm_set1_ps (4.0f * d + 1.0f), x));
    return _mm_add_ps (_mm_mul_ps (shaped, _mm_set1_ps (d)), _mm_mul_ps (_mm_set1_ps (1.0f - d), x));
}

inline float driveFraction (float drivePercent)
{
    return std::min (std::max (drivePercent, 0.0f), 100.0f) * 0.01f;
}

// Puts left in lane 0 and right in lane 1, which is where split reads them back.
inline __m128 pair (float left, float right)
{
    return _mm_set_ps (0.0f, 0.0f, right, left);
}

struct Pair
{
    float left, right;
};

inline Pair split (__m128 v)
{
    alignas (16) float out[4];
    _mm_store_ps (out, v);
    return {out[0], out[1]};
}
} // namespace

void StateVariableFilterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                         double sr)
{
    // Copied first because left and right are overwritten at the end, while the envelope, the
    // drive and the blend need the input.
    const float dryLeft = left, dryRight = right;
    if (settleMultimode (*this, settings, sr, false))
    {
        driveAmount = knobPercent (settings, toneKnob::D) * 0.01f;
        // Comes to about 0.507 whatever the knobs or rate, because the corner is a fixed part of
        // the four-times rate.
        driveSmoothing = (float)(1.0 - std::exp (-twoPi * 0.45 / 4.0));
    }
    const double g = settledMultimodeCoefficient (*this, dryLeft, dryRight, settings, sr,
                                                  [sr] (double hz)
                                                  {
                                                      // Tighter than the limit in filterCutoffHz: the
                                                      // cutoff stays under a quarter of the rate, 11760 Hz
                                                      // at 48 kHz, which keeps g below 1.
                                                      const double f = std::min (std::max (hz, 20.0), 0.245 * sr);
                                                      return std::tan (pi * f / sr);
                                                  });
    const double r = (double)clampF (resonance, 0.0f, 100.0f) * 0.01;
    // Damping falls from 2 at no resonance to 0.1 at full, so it never reaches zero.
    const double k = 1.0 / (0.5 + 9.5 * r);

    // Drive at four times the rate: the input is interpolated up, shaped, and brought back
    // down by two one-poles at 0.45 of the base rate.
    const float d = driveAmount;
    const float smoothing = driveSmoothing;
    // Going from 0 to 1, the four points are 0.25, 0.5, 0.75 and 1. The lowest lane holds the
    // earliest point, so the loop below smooths them in time order. Only the last smoothed value
    // is kept, which brings the signal back to the base rate.
    auto drive = [&] (float input, float& previous, float& first, float& second)
    {
        const __m128 from = _mm_set1_ps (previous);
        const __m128 x = _mm_add_ps (
            from, _mm_mul_ps (_mm_sub_ps (_mm_set1_ps (input), from), _mm_set_ps (1.0f, 0.75f, 0.5f, 0.25f)));
        // There is no bypass at zero drive as in driveShaper4: the points then stay as they are
        // but still pass the two low-passes, so turning the drive up from zero does not switch
        // that filtering in.
        const __m128 shaped = rationalTanh (_mm_mul_ps (_mm_set1_ps (4.0f * d + 1.0f), x));
        alignas (16) float y[4];
        _mm_store_ps (y, _mm_add_ps (_mm_mul_ps (shaped, _mm_set1_ps (d)), _mm_mul_ps (_mm_set1_ps (1.0f - d), x)));
        float a = first, b = second;
        for (int i = 0; i < 4; ++i)
        {
            a = a + (y[i] - a) * smoothing;
            b = b + (a - b) * smoothing;
        }
        first = a;
        second = b;
        // The unshaped input is remembered, since the next interpolation starts from it.
        previous = input;
        return b;
    };
    const float drivenLeft = drive (dryLeft, previousLeft, driveFirstLeft, driveSecondLeft);
    const float drivenRight = drive (dryRight, previousRight, driveFirstRight, driveSecondRight);

    // Stages 0 and 1 are the first pass for left and right, 2 and 3 the second. The second pass
    // filters the already blended output of the first, so two band-pass or high-pass passes follow
    // each other as well.
    auto stage = [&] (StateVariableMemories& m, double x)
    {
        const auto response = stateVariableStep (m, x, g, k);
        return blendFilterResponse (response.low, response.band, response.high, position);
    };
    const double firstLeft = stage (stages[0], drivenLeft);
    const double firstRight = stage (stages[1], drivenRight);
    const double secondLeft = stage (stages[2], firstLeft);
    const double secondRight = stage (stages[3], firstRight);

    // Both passes have run by now whichever is chosen, so the second one's memories are current
    // when E crosses 50.
    const bool steep = settings.macro ('E') >= 50.0f;
    const float mix = mixAmount (mixGain);
    blendWithDry (left, steep ? secondLeft : firstLeft, dryLeft, mix);
    blendWithDry (right, steep ? secondRight : firstRight, dryRight, mix);
}

void LadderFilterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                  double sr)
{
    const float dryLeft = left, dryRight = right;
    settleMultimode (*this, settings, sr, true);
    // The one-pole step is held between 0.0001 and 0.82. The upper bound is met at about 0.273 of
    // the rate, near 13.1 kHz at 48 kHz, and higher cutoffs change nothing.
    const float g = (float)settledMultimodeCoefficient (
        *this, dryLeft, dryRight, settings, sr,
        [sr] (double f)
        { return (double)(float)std::min (std::max (1.0 - std::exp (-twoPi * f / sr), 0.0001), 0.82); });
    const float k = 3.65f * clampF (resonance, 0.0f, 100.0f) * 0.01f;
    const float d = driveFraction (settings.macro ('D'));
    const bool steep = settings.macro ('E') >= 50.0f;

    // Both channels' feedback and drive go through tanh side by side.
    const Pair feedback = split (
        _mm_mul_ps (rationalTanh (_mm_mul_ps (pair (leftStages[3], rightStages[3]), _mm_set1_ps (1.0f + 0.22f * k))),
                    _mm_set1_ps (k)));
    // The feedback comes from the fourth stage as the previous sample left it. Passing it through
    // tanh before the scaling by k keeps it within k either way, however large the stage value
    // gets.
    const Pair driven = split (driveShaper4 (pair (dryLeft - feedback.left, dryRight - feedback.right), d));

    // Each stage follows the value its predecessor has just taken, so the four lines must stay in
    // this order.
    auto channel = [&] (float* s, float x, float u)
    {
        s[0] = s[0] + (u - s[0]) * g;
        s[1] = s[1] + (s[0] - s[1]) * g;
        s[2] = s[2] + (s[1] - s[2]) * g;
        s[3] = s[3] + (s[2] - s[3]) * g;
        // Steep picks the four-pole output and otherwise the two-pole one, while the feedback
        // comes from stage four in both cases. The band is a scaled difference of two stages, and
        // the high is the dry input less the low.
        const float low = steep ? s[3] : s[1];
        const float band = steep ? 1.8f * (s[1] - s[3]) : 1.8f * (s[0] - s[1]);
        return blendFilterResponse (low, band, x - low, position);
    };
    const float mix = mixAmount (mixGain);
    blendWithDry (left, channel (leftStages, dryLeft, driven.left), dryLeft, mix);
    blendWithDry (right, channel (rightStages, dryRight, driven.right), dryRight, mix);
}

void OtaFilterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sr)
{
    const float dryLeft = left, dryRight = right;
    settleMultimode (*this, settings, sr, true);
    // This mapping reaches its 0.92 cap at about 0.152 of the rate, near 7.3 kHz at 48 kHz.
    const float g = (float)settledMultimodeCoefficient (
        *this, dryLeft, dryRight, settings, sr,
        [sr] (double f) { return (double)(float)std::min (std::max (2.0 * std::sin (pi * f / sr), 0.0001), 0.92); });
    const float k = 3.2f * clampF (resonance, 0.0f, 100.0f) * 0.01f;
    const float d = driveFraction (settings.macro ('D'));
    const bool steep = settings.macro ('E') >= 50.0f;

    // Each stage moves by the difference of the tanh of its input and of its own old
    // value: the old values' tanh come in one pass per channel, then the chain runs
    // stage by stage with both channels side by side.
    float* const sl = leftStages;
    float* const sr4 = rightStages;
    alignas (16) float oldLeft[4], oldRight[4];
    // Taken before any stage moves: the input feedback and the four subtractions below need the
    // old values.
    _mm_store_ps (oldLeft, rationalTanh (_mm_loadu_ps (sl)));
    _mm_store_ps (oldRight, rationalTanh (_mm_loadu_ps (sr4)));
    // A further tanh follows the drive shaper, so the input to the first stage is limited even
    // with the drive at zero.
    const Pair u = split (rationalTanh (driveShaper4 (pair (dryLeft - oldLeft[3] * k, dryRight - oldRight[3] * k), d)));
    sl[0] = sl[0] + (u.left - oldLeft[0]) * g;
    sr4[0] = sr4[0] + (u.right - oldRight[0]) * g;
    for (int stage = 1; stage < 4; ++stage)
    {
        // The input is the previous stage's new value, while the subtracted term is this stage's
        // old one, so the stages cannot be updated in one four-lane step.
        const Pair in = split (rationalTanh (pair (sl[stage - 1], sr4[stage - 1])));
        sl[stage] = sl[stage] + (in.left - oldLeft[stage]) * g;
        sr4[stage] = sr4[stage] + (in.right - oldRight[stage]) * g;
    }

    auto response = [&] (const float* s, float x)
    {
        const float low = steep ? s[3] : s[1];
        const float band = steep ? 1.65f * (s[1] - s[3]) : 1.65f * (s[0] - s[1]);
        return blendFilterResponse (low, band, x - low, position);
    };
    const float mix = mixAmount (mixGain);
    blendWithDry (left, response (sl, dryLeft), dryLeft, mix);
    blendWithDry (right, response (sr4, dryRight), dryRight, mix);
}

void SallenKeyFilterEngine::process (float& leftSample, float& rightSample, const EffectSlotSettings& settings,
                                     float mixGain, double sr)
{
    const float dryLeft = leftSample, dryRight = rightSample;
    settleMultimode (*this, settings, sr, true);
    // As in the ladder but capped at 0.78, which is met at about 0.241 of the rate, near 11.6 kHz
    // at 48 kHz.
    const float g = (float)settledMultimodeCoefficient (
        *this, dryLeft, dryRight, settings, sr,
        [sr] (double f)
        { return (double)(float)std::min (std::max (1.0 - std::exp (-twoPi * f / sr), 0.0001), 0.78); });
    const float k = 1.78f * clampF (resonance, 0.0f, 100.0f) * 0.01f;
    const bool steep = settings.macro ('E') >= 50.0f;
    const Pair driven = split (driveShaper4 (pair (dryLeft, dryRight), driveFraction (settings.macro ('D'))));

    auto channel = [&] (SallenKeySection* sections, float x, float u)
    {
        SallenKeySection& s1 = sections[0];
        SallenKeySection& s2 = sections[1];
        // s1.b still holds the previous sample's value here, so the resonance feedback is one
        // sample late.
        const float v = u - k * s1.b;
        s1.a = s1.a + (v - s1.a) * g;
        s1.b = s1.b + (s1.a - s1.b) * g;
        // In this mode low, band and high add up to v, the input after feedback. The second
        // section is skipped and its memories stand still, so a switch to steep picks up from
        // wherever they were left.
        if (!steep)
            return blendFilterResponse (s1.b, 2.0f * (s1.a - s1.b), v - 2.0f * s1.a + s1.b, position);
        // The second section has its own feedback with the same k, so resonance acts twice in
        // steep mode.
        const float w = s1.b - k * s2.b;
        s2.a = s2.a + (w - s2.a) * g;
        s2.b = s2.b + (s2.a - s2.b) * g;
        return blendFilterResponse (s2.b, 1.5f * (s2.a - s2.b) + 1.1f * (s1.a - s1.b), x - s2.b, position);
    };
    const float mix = mixAmount (mixGain);
    blendWithDry (leftSample, channel (left, dryLeft, driven.left), dryLeft, mix);
    blendWithDry (rightSample, channel (right, dryRight, driven.right), dryRight, mix);
}

namespace
{
// The band-pass of the wah devices with the tan of its centre kept until the centre moves.
FilterResponse settledWahBandPass (WahSettled& w, StateVariableMemories& m, double x, double cutoffHz,
                                   float resonancePercent, double sampleRate)
{
    const double q = 0.7 + 7.3 * (double)std::min (std::max (resonancePercent, 0.0f), 100.0f) * 0.01;
    const double f = std::min (std::max (cutoffHz, 20.0), std::max (0.45 * sampleRate, 40.0));
    // f is at least 20, so the -1 that the wahs store after a change of knob or rate cannot match.
    // Left and right pass the same cutoff, so the right channel reuses the tan just worked out for
    // the left.
    if (f != w.bandHz)
    {
        w.bandHz = f;
        w.bandG = std::tan (pi * f / sampleRate);
    }
    return stateVariableStep (m, x, w.bandG, 1.0 / q);
}

// wahVoicing with both channels' tanh in one pass.
Pair wahVoicing2 (const FilterResponse& l, const FilterResponse& r, float resonancePercent, float characterPercent)
{
    const double c = (double)std::min (std::max (resonancePercent, 0.0f), 100.0f) * 0.01;
    const double d = (double)std::min (std::max (characterPercent, 0.0f), 100.0f) * 0.01;
    // Same mix as in wahVoicing, but stopping before tanh so that both channels can share one
    // pass.
    auto argument = [c, d] (const FilterResponse& response)
    {
        const double y0 = 0.42 * response.low + (1.0 + 0.55 * c) * response.band;
        const double y1 = 0.1 * response.low + (1.35 + 1.05 * c) * response.band;
        const double y = y0 + (y1 - y0) * d;
        return (float)(1.08 * y / (1.0 + 0.32 * c));
    };
    const Pair t = split (rationalTanh (pair (argument (l), argument (r))));
    const double fullScale = std::tanh (1.08);
    return {(float)((double)t.left / fullScale), (float)((double)t.right / fullScale)};
}

// The part common to both wahs: drive, band-pass, voicing, blend. The caller must already have
// settled the engine and glided resonance and character, as they are read from the engine here.
template <typename Engine>
void runWah (Engine& e, float& left, float& right, double cutoff, const EffectSlotSettings& settings, float mixGain,
             double sr, float dryLeft, float dryRight)
{
    const Pair driven = split (driveShaper4 (pair (dryLeft, dryRight), driveFraction (settings.macro ('D'))));
    const FilterResponse l = settledWahBandPass (e.settled, e.leftMemories, driven.left, cutoff, e.resonance, sr);
    const FilterResponse r = settledWahBandPass (e.settled, e.rightMemories, driven.right, cutoff, e.resonance, sr);
    const Pair voiced = wahVoicing2 (l, r, e.resonance, e.character);
    const float mix = mixAmount (mixGain);
    blendWithDry (left, voiced.left, dryLeft, mix);
    blendWithDry (right, voiced.right, dryRight, mix);
}
} // namespace

void WahFilterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sr)
{
    const float dryLeft = left, dryRight = right;
    if (settled.knobs.changed (settings, sr))
    {
        settled.firstStep = wahStep (0.012, sr);
        settled.resonanceStep = wahStep (0.018, sr);
        settled.rangeStep = wahStep (0.02, sr);
        // NaN differs from every value, itself included, so the comparison below is bound to
        // recompute the centre.
        settled.centreInputs[0] = settled.centreInputs[1] = std::numeric_limits<float>::quiet_NaN ();
        settled.bandHz = -1.0;
    }
    glide (position, settings.macro ('A'), settled.firstStep);
    glide (resonance, settings.macro ('B'), settled.resonanceStep);
    glide (range, settings.macro ('C'), settled.rangeStep);
    glide (character, settings.macro ('E'), settled.rangeStep);
    // The pow calls in wahCutoffHz run while range or position still glides and stop once both
    // have come to rest.
    if (range != settled.centreInputs[0] || position != settled.centreInputs[1])
    {
        settled.centreInputs[0] = range;
        settled.centreInputs[1] = position;
        settled.centreHz = wahCutoffHz (range, position);
    }
    runWah (*this, left, right, settled.centreHz, settings, mixGain, sr, dryLeft, dryRight);
}

void AutoWahEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sr)
{
    const float dryLeft = left, dryRight = right;
    if (settled.knobs.changed (settings, sr))
    {
        settled.firstStep = wahStep (0.02, sr);
        settled.resonanceStep = wahStep (0.018, sr);
        settled.rangeStep = wahStep (0.02, sr);
        // F at 0 gives about 0.18, at 50 one and at 100 about 5.7 times the level.
        settled.sensitivity = std::pow (32.0, (double)(knobPercent (settings, toneKnob::F) - 50.0f) * 0.01);
        // The attack runs from 1 to 80 ms and the release from 30 to 700 ms.
        settled.attackStep = glideStep ((knobPercent (settings, toneKnob::G) * 0.00079 + 0.001) * sr);
        settled.releaseStep = glideStep ((knobPercent (settings, toneKnob::H) * 0.0067 + 0.03) * sr);
        settled.bandHz = -1.0;
    }
    glide (base, settings.macro ('A'), settled.firstStep);
    glide (resonance, settings.macro ('B'), settled.resonanceStep);
    glide (sweepRange, settings.macro ('C'), settled.rangeStep);
    glide (character, settings.macro ('I'), settled.rangeStep);

    const double sensitivity = settled.sensitivity;
    // At F 50 a peak of 0.5 gives about 0.354. Capping the level at 1 here, unlike in the
    // multimode filters, keeps the stored envelope from rising past 1, so the release is heard as
    // soon as the input drops.
    const float level = (float)std::min ((double)peakOf (dryLeft, dryRight) * sensitivity * std::sqrt (0.5), 1.0);
    envelope = clampF (envelope + (level - envelope) * (level > envelope ? settled.attackStep : settled.releaseStep),
                       0.0f, 1.0f);

    // The sweep direction is read straight from the knob without a glide, so crossing 50 with the
    // envelope up makes the cutoff jump.
    const double cutoff = autoWahCutoffHz (base, envelope, settings.macro ('E') >= 50.0f, sweepRange, sr);
    runWah (*this, left, right, cutoff, settings, mixGain, sr, dryLeft, dryRight);
}

} // namespace kelvo
