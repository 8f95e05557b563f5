/*
 * Runs five distortion devices over one stereo frame at a time. When the knobs or the rate change,
 * process turns them into a shape struct of ready constants; every frame then goes through
 * runFourTimes, which interpolates four points from the previous input, bends them with the shape4
 * overload for that struct and filters them back to one value. Four of the devices finish with a
 * DC blocker, tone filter, trim and dry mix in finishShapedDevice, while the Modern Waveshaper
 * does its own tone and mix. Filter memory lives in the engines, so prepare has to come before a
 * new stream.
 */
#include "effects/dynamics/DistortionEffectEngines.h"

#include "effects/core/ToneEffectMath.h"
#include "effects/dynamics/ShaperCurves.h"

#include <emmintrin.h>

namespace kelvo
{

using namespace toneMath;

namespace
{

// One-pole step for a corner at 0.45 of the device rate, run at four times that rate. The rate
// cancels out of the exponent, so the step is about 0.507 at any rate: 1 - exp (-0.707).
float fourTimesStep (double rate)
{
    const float fs = (float)std::max (rate, 1.0);
    return 1.0f - std::exp (-twoPiF * 0.45f * fs / (4.0f * fs));
}

// Four-lane forms of the clamps, min and max that pick the same operand as the
// scalar std::min and std::max (the signed zeros included).
inline __m128 clamp4 (__m128 v, float lo, float hi)
{
    // The sample is the second operand both times, the one SSE returns when a comparison involves
    // a NaN, so a NaN lane comes through as NaN and not as a limit.
    return _mm_min_ps (_mm_set1_ps (hi), _mm_max_ps (_mm_set1_ps (lo), v));
}

inline __m128 abs4 (__m128 v)
{
    // -0.0f has just the sign bit set, so the and-not clears the sign and keeps the rest.
    return _mm_andnot_ps (_mm_set1_ps (-0.0f), v);
}

// fmod (a, 4) for |a| below 2^31: a / 4 and its truncation are exact, and so is the
// difference, which is the remainder.
inline __m128 remainderOfFour4 (__m128 a)
{
    // The conversion truncates towards zero, so the remainder takes the sign of a: -5 gives -1.25,
    // then -1, then -5 + 4 = -1.
    const __m128 whole = _mm_cvtepi32_ps (_mm_cvttps_epi32 (_mm_mul_ps (a, _mm_set1_ps (0.25f))));
    return _mm_sub_ps (a, _mm_mul_ps (whole, _mm_set1_ps (4.0f)));
}

// Triangle wave of u * depth with period 4. Products from -1 to 1 come out unchanged, and beyond
// that the wave turns back: 1.5 gives phase 2.5 and so 0.5, and 3 gives phase 0 and so -1.
inline __m128 triangleFold4 (__m128 u, float depth)
{
    __m128 phase = remainderOfFour4 (_mm_add_ps (_mm_mul_ps (u, _mm_set1_ps (depth)), _mm_set1_ps (1.0f)));
    const __m128 negative = _mm_cmplt_ps (phase, _mm_setzero_ps ());
    // Brings a negative remainder into 0..4, which the line below relies on: a product of -2 gives
    // phase -1, then 3, and comes out as 0.
    phase = _mm_add_ps (phase, _mm_and_ps (negative, _mm_set1_ps (4.0f)));
    return _mm_sub_ps (_mm_set1_ps (1.0f), abs4 (_mm_sub_ps (phase, _mm_set1_ps (2.0f))));
}

// sin (t pi / 2) for t in -1..1.
inline __m128 quarterSine4 (__m128 t)
{
    return sineUpToHalfPi (_mm_mul_ps (t, _mm_set1_ps (piF / 2.0f)));
}

// Goes through the four-lane fold and takes one lane, so an offset worked out here uses the same
// arithmetic as the audio.
float triangleFold (float u, float depth)
{
    alignas (16) float out[4];
    _mm_store_ps (out, triangleFold4 (_mm_set1_ps (u), depth));
    return out[0];
}

// Works out everything about the curve that does not depend on the sample. offset1 and offset2 are
// what the two stages give for zero input, so subtracting them brings silence back to zero, up to
// rounding, whatever the bias.
TubeShape settleTube (const TubeDistortionShaperParameters& p)
{
    TubeShape c;
    c.driveGain = p.driveGain;
    c.sagGain = p.sagGain;
    c.k = p.k;
    c.b = p.bias + 0.18f * p.evenAmount;
    c.k2 = 0.75f + 0.35f * p.k;
    c.bowed = 0.35f * c.b;
    c.offset1 = rationalTanh (c.k * c.b);
    c.offset2 = rationalTanh (c.k2 * 0.35f * c.b);
    // heavy and light add up to 1 for any character: 0.65 and 0.35 at 0, 0.8 and 0.2 at 1. The
    // knob shifts the balance between the stages and not the sum of their weights.
    c.heavy = 0.65f + 0.15f * p.character;
    c.light = 0.35f - 0.15f * p.character;
    return c;
}

// Two saturating stages in series. The second is fed by the first stage's output plus its own
// smaller bias, and the result blends both stages.
__m128 shape4 (const TubeShape& c, __m128 x)
{
    const __m128 driven = _mm_mul_ps (_mm_mul_ps (x, _mm_set1_ps (c.driveGain)), _mm_set1_ps (c.sagGain));
    const __m128 y1 = _mm_sub_ps (rationalTanh (_mm_mul_ps (_mm_set1_ps (c.k), _mm_add_ps (driven, _mm_set1_ps (c.b)))),
                                  _mm_set1_ps (c.offset1));
    const __m128 y2 =
        _mm_sub_ps (rationalTanh (_mm_mul_ps (_mm_set1_ps (c.k2), _mm_add_ps (_mm_set1_ps (c.bowed), y1))),
                    _mm_set1_ps (c.offset2));
    return _mm_add_ps (_mm_mul_ps (_mm_set1_ps (c.heavy), y2), _mm_mul_ps (_mm_set1_ps (c.light), y1));
}

FuzzShape settleFuzz (const FuzzShaperParameters& p)
{
    FuzzShape c;
    c.driveGain = p.driveGain;
    c.bias = p.bias;
    c.character = p.character;
    c.k = 1.0f + 1.8f * p.texture;
    c.c3 = 0.1f + 0.35f * p.texture;
    c.steepness = 1.8f + 2.0f * p.character;
    // An approximate share of the resting value, not the exact one: with k = 2.8 and bias 0.275 it
    // is 0.35 * 0.77, about 0.27. What is left of the offset is taken out later by the DC blocker.
    c.offset = 0.35f * clampF (c.k * p.bias, -1.0f, 1.0f);
    return c;
}

__m128 shape4 (const FuzzShape& c, __m128 xk)
{
    const __m128 x = _mm_add_ps (_mm_mul_ps (xk, _mm_set1_ps (c.driveGain)), _mm_set1_ps (c.bias));
    // character fades from the rounded curve at 0 to a hard clamp at 1, while steepness also rises
    // from 1.8 to 3.8.
    __m128 y = _mm_add_ps (
        _mm_mul_ps (_mm_set1_ps (1.0f - c.character), rationalTanh (_mm_mul_ps (_mm_set1_ps (c.steepness), x))),
        _mm_mul_ps (_mm_set1_ps (c.character), clamp4 (x, -1.0f, 1.0f)));
    const __m128 cubed = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_set1_ps (c.c3), y), y), y);
    // At texture 1 a full-scale y gives 2.8 * (1 - 0.45) = 1.54, so the clamp below is needed to
    // hold the result within 1; at texture 0 it gives 0.9 and passes.
    y = _mm_mul_ps (_mm_set1_ps (c.k), _mm_sub_ps (y, cubed));
    return _mm_sub_ps (clamp4 (y, -1.0f, 1.0f), _mm_set1_ps (c.offset));
}

RectifierShape settleRectifier (const RectifierShaperParameters& p)
{
    RectifierShape c;
    c.driveGain = p.driveGain;
    c.bias = p.bias;
    c.amount = p.amount;
    c.mode = p.mode;
    // The unrectified part fades out as amount rises and is thinned further by asymmetry. amount
    // 0.5 with asymmetry 1 leaves 0.5 * 0.3 = 0.15 of it, and amount 1 leaves none.
    c.straight = (1.0f - p.amount) * (1.0f - 0.7f * p.asymmetry);
    c.steep = 1.0f + 1.5f * p.amount;
    return c;
}

__m128 shape4 (const RectifierShape& c, __m128 xk)
{
    const __m128 x = _mm_add_ps (_mm_mul_ps (xk, _mm_set1_ps (c.driveGain)), _mm_set1_ps (c.bias));
    const __m128 zero = _mm_setzero_ps ();
    // Mode 0 keeps both halves as positive, mode 1 keeps the positive half, and any other mode
    // keeps the negative half. Rectifying creates a DC level that this curve does not subtract, so
    // the DC blocker in finishShapedDevice has to follow.
    const __m128 rectified = c.mode == 0 ? abs4 (x) : (c.mode == 1 ? _mm_max_ps (zero, x) : _mm_min_ps (zero, x));
    const __m128 sum =
        _mm_add_ps (_mm_mul_ps (_mm_set1_ps (c.straight), x), _mm_mul_ps (_mm_set1_ps (c.amount), rectified));
    return rationalTanh (_mm_mul_ps (_mm_set1_ps (c.steep), sum));
}

WavefolderShape settleWavefolder (const WavefolderShaperParameters& p)
{
    WavefolderShape c;
    c.driveGain = p.driveGain;
    c.bias = p.bias;
    c.symmetry = p.symmetry;
    c.depth = p.depth;
    c.softness = p.softness;
    // Takes the fold of the resting input, where the sample is zero and bias and symmetry remain,
    // and keeps 0.3 of it. The sine-softened part is not considered here.
    c.offset = 0.3f * triangleFold (p.bias + p.symmetry, p.depth);
    return c;
}

__m128 shape4 (const WavefolderShape& c, __m128 xk)
{
    // xk x drive + bias + symmetry, added in that order.
    const __m128 u = _mm_add_ps (_mm_add_ps (_mm_mul_ps (xk, _mm_set1_ps (c.driveGain)), _mm_set1_ps (c.bias)),
                                 _mm_set1_ps (c.symmetry));
    const __m128 tri = triangleFold4 (u, c.depth);
    // The sine maps -1, 0 and 1 to themselves, so softness rounds the corners of the triangle
    // without changing its peaks.
    const __m128 soft = _mm_mul_ps (_mm_set1_ps (c.softness), quarterSine4 (tri));
    return _mm_sub_ps (_mm_add_ps (soft, _mm_mul_ps (_mm_set1_ps (1.0f - c.softness), tri)), _mm_set1_ps (c.offset));
}

// The Modern Waveshaper's curve before its value at rest is taken off.
__m128 modernCurve4 (int curve, __m128 x)
{
    if (curve == 1)
        return clamp4 (x, -1.0f, 1.0f);
    if (curve == 2)
    {
        // The lanes can differ in sign, so both halves are selected by mask and not by a branch.
        // Negative inputs are driven 1.6 times harder but come out at 0.7 of the height, which
        // makes the curve lopsided.
        const __m128 positive = _mm_cmpge_ps (x, _mm_setzero_ps ());
        const __m128 scaled = _mm_mul_ps (x, _mm_set1_ps (1.6f));
        const __m128 t = rationalTanh (_mm_or_ps (_mm_and_ps (positive, x), _mm_andnot_ps (positive, scaled)));
        return _mm_or_ps (_mm_and_ps (positive, t), _mm_andnot_ps (positive, _mm_mul_ps (_mm_set1_ps (0.7f), t)));
    }
    return rationalTanh (x);
}

ModernShape settleModern (float driveGain, float bias, int curve)
{
    ModernShape c;
    c.driveGain = driveGain;
    c.bias = bias;
    c.curve = curve;
    alignas (16) float rest[4];
    // The value at rest comes from the same curve code as the audio, so a zero input gives exactly
    // zero after the subtraction.
    _mm_store_ps (rest, modernCurve4 (curve, _mm_set1_ps (bias)));
    c.restOffset = rest[0];
    return c;
}

__m128 shape4 (const ModernShape& c, __m128 x)
{
    const __m128 driven = _mm_add_ps (_mm_mul_ps (x, _mm_set1_ps (c.driveGain)), _mm_set1_ps (c.bias));
    return _mm_sub_ps (modernCurve4 (c.curve, driven), _mm_set1_ps (c.restOffset));
}

// The oversampled stage shared by the devices: the four interpolated points of each
// channel go through `shape` four lanes at a time, then through the two one-poles.
template <typename State, typename Shape>
void runFourTimes (State& s, float left, float right, const Shape& shape, float c4, float& outLeft, float& outRight)
{
    // _mm_set_ps takes the highest lane first, so lane 0 holds 0.25, the earliest point. Going
    // from 0 to 1, the lanes read 0.25, 0.5, 0.75 and 1, and the last is the new input itself.
    const __m128 t = _mm_set_ps (1.0f, 0.75f, 0.5f, 0.25f);
    const __m128 fromLeft = _mm_set1_ps (s.previousLeft);
    const __m128 fromRight = _mm_set1_ps (s.previousRight);
    alignas (16) float yl[4], yr[4];
    _mm_store_ps (yl, shape4 (shape, _mm_add_ps (fromLeft, _mm_mul_ps (_mm_sub_ps (_mm_set1_ps (left), fromLeft), t))));
    _mm_store_ps (yr,
                  shape4 (shape, _mm_add_ps (fromRight, _mm_mul_ps (_mm_sub_ps (_mm_set1_ps (right), fromRight), t))));
    float l1 = s.stage1Left, l2 = s.stage2Left, r1 = s.stage1Right, r2 = s.stage2Right;
    // The poles run one point after another, oldest first, because each step needs the result of
    // the one before. The value after the fourth point is the output, which brings four points
    // back down to one.
    for (int k = 0; k < 4; ++k)
    {
        l1 = l1 + (yl[k] - l1) * c4;
        l2 = l2 + (l1 - l2) * c4;
        r1 = r1 + (yr[k] - r1) * c4;
        r2 = r2 + (r1 - r2) * c4;
    }
    s.stage1Left = l1;
    s.stage2Left = l2;
    s.stage1Right = r1;
    s.stage2Right = r2;
    // The unshaped input is kept, since the next frame interpolates before it shapes.
    s.previousLeft = left;
    s.previousRight = right;
    outLeft = l2;
    outRight = r2;
}

using PostStage = DistortionPostStage;

// Gathers the constants used after the shaper. With b as a fraction, the tone corner asked for is
// 700 * 14^b Hz: 700 at 0, about 2619 at 0.5 and 9800 at 1.
PostStage makePostStage (double dcCornerHz, float b, float compensation, float trimDb, double rate)
{
    PostStage p;
    p.dcStep = clampedLowpassStep (dcCornerHz, rate);
    p.toneStep = clampedLowpassStep (700.0 * std::pow (14.0, (double)b), rate);
    p.compensation = compensation;
    p.trim = gainFromDb (trimDb);
    return p;
}

// dc follows the slow average of wet, and what is left after subtracting it is returned. dc is
// updated first, so the current sample is already part of the average.
float dcBlock (float& dc, float wet, float step)
{
    dc = dc + (wet - dc) * step;
    return wet - dc;
}

void tonePoleAndBlend (float& tone, float input, const PostStage& p, float mix, float& sample, float dry)
{
    tone = tone + (input - tone) * p.toneStep;
    // The trim scales the filtered signal alone; the dry part keeps its level. tone itself is
    // stored without the trim, so a new trim does not disturb the filter memory.
    sample = tone * p.trim * mix + dry * (1.0f - mix);
}

// The envelope step a followAttackRelease with these times takes.
inline void followWithSteps (float& envelope, float input, float attackStep, float releaseStep)
{
    const float step = input > envelope ? attackStep : releaseStep;
    envelope = envelope + (input - envelope) * step;
}

} // namespace

void DistortionShaperState::prepare (double newSampleRate)
{
    *this = DistortionShaperState ();
    // Set after the reset above, which would otherwise put the default rate back.
    sampleRate = newSampleRate;
}

// Scalar form with std::tanh, where the engine's four-lane curve uses rationalTanh. It returns the
// bare curve and does not take off a value at rest.
float modernWaveshape (float x, int curve)
{
    if (curve == 1)
        return clampF (x, -1.0f, 1.0f);
    if (curve == 2)
        return x >= 0.0f ? std::tanh (x) : 0.7f * std::tanh (1.6f * x);
    return std::tanh (x);
}

// Splits the knob into curves 0, 1 and 2. In the default rounding mode nearbyint sends halves to
// the even number, so 25 gives 0.5 and curve 0, while 75 gives 1.5 and curve 2.
int modernWaveshaperCurve (float knobE)
{
    const float e = clampF (knobE, 0.0f, 100.0f) / 100.0f;
    return (int)std::min (std::max (std::nearbyint (2.0f * e), 0.0f), 2.0f);
}

int rectifierMode (float knobE)
{
    const float e = (float)(std::min (std::max ((double)knobE, 0.0), 100.0) / 100.0);
    // lround sends halves away from zero, so a knob at exactly 25 gives mode 1 here, where
    // modernWaveshaperCurve gives 0 in the default rounding mode.
    return (int)std::min (std::max (std::lround (2.0f * e), 0L), 2L);
}

float distortionOutputCompensation (float driveDb, float knobC, float factor)
{
    return gainFromDb (-(driveDb - 6.0f) * factor * knobC);
}

// Works out the shape again on every call, unlike the engine, which keeps it between knob changes.
// The output is the shaper's alone, before DC blocking, tone and mix.
void tubeDistortionShaper (DistortionShaperState& state, float left, float right,
                           const TubeDistortionShaperParameters& p, float& outLeft, float& outRight)
{
    runFourTimes (state, left, right, settleTube (p), fourTimesStep (state.sampleRate), outLeft, outRight);
}

void fuzzShaper (DistortionShaperState& state, float left, float right, const FuzzShaperParameters& p, float& outLeft,
                 float& outRight)
{
    runFourTimes (state, left, right, settleFuzz (p), fourTimesStep (state.sampleRate), outLeft, outRight);
}

void rectifierShaper (DistortionShaperState& state, float left, float right, const RectifierShaperParameters& p,
                      float& outLeft, float& outRight)
{
    runFourTimes (state, left, right, settleRectifier (p), fourTimesStep (state.sampleRate), outLeft, outRight);
}

void wavefolderShaper (DistortionShaperState& state, float left, float right, const WavefolderShaperParameters& p,
                       float& outLeft, float& outRight)
{
    runFourTimes (state, left, right, settleWavefolder (p), fourTimesStep (state.sampleRate), outLeft, outRight);
}

//==============================================================================
void ModernWaveshaperEngine::prepare (double)
{
    *this = ModernWaveshaperEngine ();
}

void ModernWaveshaperEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                      double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        // Drive runs from 6 to 36 dB, so the lowest setting is also the point where the
        // compensation below is 0 dB.
        const float driveDb = 6.0f + 0.3f * knobPercent (settings, toneKnob::A);
        shape = settleModern (gainFromDb (driveDb), (knobPercent (settings, toneKnob::D) - 50.0f) * 0.006f,
                              modernWaveshaperCurve (settings.macro ('E')));
        c4 = fourTimesStep (sampleRate);
        compensation = gainFromDb (-(driveDb - 6.0f) * 0.6f * (knobPercent (settings, toneKnob::C) / 100.0f));
        const double b = knobPercent (settings, toneKnob::B) / 100.0f;
        // The corner goes from 900 Hz with B at 0 to about 7900 Hz with B at 100, in equal ratios
        // per knob step.
        const double cutoff = 900.0 * std::pow (8.7778, b);
        toneStep = (float)(1.0 - std::exp (-twoPi * cutoff / std::max (sampleRate, 1.0)));
    }

    // left and right are overwritten at the end, so the dry signal has to be saved first for the
    // mix.
    const float dryLeft = left, dryRight = right;
    float wetLeft, wetRight;
    // This engine is itself the state here: previousLeft, stage1Left and their partners are its
    // own members and not those of a separate shaper.
    runFourTimes (*this, dryLeft, dryRight, shape, c4, wetLeft, wetRight);
    toneLeft = toneLeft + (wetLeft * compensation - toneLeft) * toneStep;
    toneRight = toneRight + (wetRight * compensation - toneRight) * toneStep;

    const float m = mixAmount (mixGain);
    left = toneLeft * m + dryLeft * (1.0f - m);
    right = toneRight * m + dryRight * (1.0f - m);
}

//==============================================================================
namespace
{
// The gate multiplies after the DC blocker, so dc keeps following the ungated signal and a closing
// gate does not upset it. The tone filter comes after the gate and smooths its movement too.
template <typename Engine>
void finishShapedDevice (Engine& e, float wetLeft, float wetRight, float gate, float mixGain, float dryLeft,
                         float dryRight, float& left, float& right)
{
    const PostStage& post = e.post;
    const float mix = mixAmount (mixGain);
    tonePoleAndBlend (e.toneLeft, gate * dcBlock (e.dcLeft, wetLeft, post.dcStep) * post.compensation, post, mix, left,
                      dryLeft);
    tonePoleAndBlend (e.toneRight, gate * dcBlock (e.dcRight, wetRight, post.dcStep) * post.compensation, post, mix,
                      right, dryRight);
}

// The form for devices without a gate; the shorter argument list selects it.
template <typename Engine>
void finishShapedDevice (Engine& e, float wetLeft, float wetRight, float mixGain, float dryLeft, float dryRight,
                         float& left, float& right)
{
    const PostStage& post = e.post;
    const float mix = mixAmount (mixGain);
    tonePoleAndBlend (e.toneLeft, dcBlock (e.dcLeft, wetLeft, post.dcStep) * post.compensation, post, mix, left,
                      dryLeft);
    tonePoleAndBlend (e.toneRight, dcBlock (e.dcRight, wetRight, post.dcStep) * post.compensation, post, mix, right,
                      dryRight);
}
} // namespace

void TubeDistortionEngine::prepare (double sampleRate)
{
    *this = TubeDistortionEngine ();
    // Has to follow the reset, which also replaces the shaper and the rate it holds.
    shaper.prepare (sampleRate);
}

void TubeDistortionEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                    double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
        const float c = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
        const float e = knobFraction (settings, toneKnob::E);
        const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);
        const float driveDb = 3.0f + 30.0f * a;
        TubeDistortionShaperParameters parameters;
        parameters.driveGain = gainFromDb (driveDb);
        // D at its middle gives no bias, and the ends give -0.19 and 0.19. evenAmount still adds
        // its own part in settleTube.
        parameters.bias = (d - 0.5f) * 0.38f;
        parameters.evenAmount = h;
        parameters.k = 1.0f + 2.8f * e;
        parameters.character = e;
        sag = knobFraction (settings, toneKnob::G);
        attackStep = followerStep (0.01, sampleRate);
        releaseStep = followerStep (0.18, sampleRate);
        c4 = fourTimesStep (shaper.sampleRate);
        post = makePostStage (18.0, b, distortionOutputCompensation (driveDb, c, 0.48f), i * 12.0f - 6.0f, sampleRate);
        // Just fills the field so that settleTube copies a defined value; the sag gain in shape is
        // written again for every frame.
        parameters.sagGain = 1.0f;
        shape = settleTube (parameters);
    }

    const float dryLeft = left, dryRight = right;
    followWithSteps (sagEnvelope, peakOf (left, right), attackStep, releaseStep);
    // The sag gain is the one constant of the shape that follows the signal.
    shape.sagGain = 1.0f / (1.0f + sagEnvelope * sag * 2.2f);

    float wetLeft, wetRight;
    runFourTimes (shaper, dryLeft, dryRight, shape, c4, wetLeft, wetRight);
    finishShapedDevice (*this, wetLeft, wetRight, mixGain, dryLeft, dryRight, left, right);
}

//==============================================================================
void FuzzEngine::prepare (double sampleRate)
{
    *this = FuzzEngine ();
    shaper.prepare (sampleRate);
}

void FuzzEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                          double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
        const float c = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
        const float e = knobFraction (settings, toneKnob::E), gt = knobFraction (settings, toneKnob::G);
        const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);
        const float driveDb = 12.0f + 36.0f * a;
        FuzzShaperParameters p;
        p.driveGain = gainFromDb (driveDb);
        p.bias = (d - 0.5f) * 0.55f;
        p.character = e;
        p.texture = h;
        shape = settleFuzz (p);
        gate = gt;
        envelopeAttackStep = followerStep (0.002, sampleRate);
        envelopeReleaseStep = followerStep (0.06, sampleRate);
        gainAttackStep = followerStep (0.001, sampleRate);
        gainReleaseStep = followerStep (0.018, sampleRate);
        c4 = fourTimesStep (shaper.sampleRate);
        post = makePostStage (22.0, b, distortionOutputCompensation (driveDb, c, 0.62f), i * 14.0f - 8.0f, sampleRate);
    }

    const float dryLeft = left, dryRight = right;
    // The gate closes down to 1 - G when the input envelope falls below its threshold.
    followWithSteps (gateEnvelope, peakOf (left, right), envelopeAttackStep, envelopeReleaseStep);
    // With G at 0.5 the threshold is 0.051 and the closed gain 0.5. With G at 0 both targets are
    // 1, so the gate has no effect.
    const float threshold = gate * 0.1f + 0.001f;
    const float target = gateEnvelope > threshold ? 1.0f : 1.0f - gate;
    // A second follower smooths the gain itself, so crossing the threshold does not make the level
    // jump.
    followWithSteps (gateGain, target, gainAttackStep, gainReleaseStep);

    float wetLeft, wetRight;
    runFourTimes (shaper, dryLeft, dryRight, shape, c4, wetLeft, wetRight);
    finishShapedDevice (*this, wetLeft, wetRight, gateGain, mixGain, dryLeft, dryRight, left, right);
}

//==============================================================================
void RectifierEngine::prepare (double sampleRate)
{
    *this = RectifierEngine ();
    shaper.prepare (sampleRate);
}

void RectifierEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                               double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
        const float c = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
        const float r = knobFraction (settings, toneKnob::G);
        const float w = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);
        const float driveDb = 6.0f + 30.0f * a;
        RectifierShaperParameters p;
        p.driveGain = gainFromDb (driveDb);
        p.bias = (d - 0.5f) * 0.45f;
        // Takes the raw macro value, since rectifierMode does its own limiting and scaling from
        // 0..100.
        p.mode = rectifierMode (settings.macro ('E'));
        p.amount = r;
        p.asymmetry = w;
        shape = settleRectifier (p);
        c4 = fourTimesStep (shaper.sampleRate);
        post = makePostStage (25.0, b, distortionOutputCompensation (driveDb, c, 0.5f), i * 14.0f - 8.0f, sampleRate);
    }

    const float dryLeft = left, dryRight = right;
    float wetLeft, wetRight;
    runFourTimes (shaper, dryLeft, dryRight, shape, c4, wetLeft, wetRight);
    finishShapedDevice (*this, wetLeft, wetRight, mixGain, dryLeft, dryRight, left, right);
}

//==============================================================================
void WavefolderEngine::prepare (double sampleRate)
{
    *this = WavefolderEngine ();
    shaper.prepare (sampleRate);
}

void WavefolderEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
        const float c = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
        const float e = knobFraction (settings, toneKnob::E), g = knobFraction (settings, toneKnob::G);
        const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);
        // A at 0 gives 0 dB, so the folder can run at unity drive, while A at 100 gives 30 dB.
        const float foldDb = 30.0f * a;
        WavefolderShaperParameters p;
        p.driveGain = gainFromDb (foldDb);
        p.bias = (d - 0.5f) * 0.8f;
        p.symmetry = (e - 0.5f) * 0.65f;
        // At depth 1 an input within -1..1 passes the triangle unfolded when bias and symmetry are
        // zero. At depth 8 folding starts at 1/8 of that level.
        p.depth = 1.0f + 7.0f * g;
        p.softness = h;
        shape = settleWavefolder (p);
        c4 = fourTimesStep (shaper.sampleRate);
        // No fold at all is the neutral point of the compensation.
        post = makePostStage (18.0, b, distortionOutputCompensation (foldDb + 6.0f, c, 0.42f), i * 14.0f - 8.0f,
                              sampleRate);
    }

    const float dryLeft = left, dryRight = right;
    float wetLeft, wetRight;
    // The shaper reads the saved dry pair and updates its memory once per frame, so process has to
    // be called exactly once for each one.
    runFourTimes (shaper, dryLeft, dryRight, shape, c4, wetLeft, wetRight);
    finishShapedDevice (*this, wetLeft, wetRight, mixGain, dryLeft, dryRight, left, right);
}

} // namespace kelvo
