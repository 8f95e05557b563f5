/*
 * Doubles a stereo signal by blending each channel with a copy that is delayed by a moving amount
 * or shifted in pitch by a few cents. prepare must run first, as it sizes the delay memory and
 * restarts the phases. After that process and processSegment share one step per engine, and the
 * tape and detune engines first refresh the constants they derive from the knobs. Each step moves
 * its phases, reads the two delay lines, stores the dry input and blends. Only dry input is
 * stored, so no engine feeds its output back. The sines are turned by small rotations and set from
 * the exact phase every 32 samples, which stops rounding error from building up.
 */
#include "effects/modulation/DoublerEffectEngines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace kelvo
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;

// A knob outside 0..100 is held at the nearer end, so the result stays within 0..1.
float knobFraction (const EffectSlotSettings& settings, char letter) noexcept
{
    return std::clamp (settings.macro (letter), 0.0f, 100.0f) / 100.0f;
}

// Wraps with a single subtraction, which is enough because the increments here are far below one
// turn. The phase must not run backwards, as nothing wraps it below zero.
void advancePhase (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase > twoPi)
        phase -= twoPi;
}

// Brings the phase into 0 up to but not including 2 pi, from either side. A phase already in range
// comes back bit for bit unchanged, and the callers rely on that to detect a wrap by comparing
// before and after.
void wrapPhase (double& phase) noexcept
{
    while (phase >= twoPi)
        phase -= twoPi;
    while (phase < 0.0)
        phase += twoPi;
}

// Wet and dry weights sum to 1. With a mix gain of 0.25, wet 4 and dry 2 give 4 * 0.25 + 0.75 * 2
// = 2.5.
void linearBlend (float& left, float& right, float wetL, float wetR, float dryL, float dryR, float mixGain) noexcept
{
    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    left = wetL * m + (1.0f - m) * dryL;
    right = wetR * m + (1.0f - m) * dryR;
}

// The classic engine's four-point reads of both channels (lanes 0 and 1), `ms`
// before the write positions, limited to the rings' length less 3 samples.
__m128 classicReadPair (const orbitKernels::MaskedRing& left, const orbitKernels::MaskedRing& right, __m128d ms,
                        double sampleRate) noexcept
{
    const auto& pc = orbitKernels::pairConstants ();
    // Milliseconds become samples here: 1 ms at 44100 Hz is 44.1 samples, split below into 44
    // whole samples and t = 0.1. The cap leaves room for the oldest tap, which lies two samples
    // beyond the whole delay.
    const __m128d d = _mm_min_pd (_mm_mul_pd (_mm_mul_pd (ms, _mm_load_pd (pc.k0p001)), _mm_set1_pd (sampleRate)),
                                  _mm_set1_pd ((double)(left.length - 3)));
    // Truncation equals floor only because the delays are not negative; step keeps them at 1 ms or
    // more.
    const __m128i whole = _mm_cvttpd_epi32 (d);
    const __m128d t = _mm_sub_pd (d, _mm_cvtepi32_pd (whole));
    const int iL = _mm_cvtsi128_si32 (whole), iR = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));
    const int nL = left.writeIndex - iL;
    const int nR = right.writeIndex - iR;
    __m128d p0, p1;
    // The newest tap lies one sample closer than the whole delay, so at least 2 are needed for it
    // to have been written already. One short channel sends both through the other branch.
    if (iL >= 2 && iR >= 2)
    {
        p0 = _mm_set_pd (right.at (nR + 1), left.at (nL + 1));
        p1 = _mm_set_pd (right.at (nR), left.at (nL));
    }
    else
    {
        // Below 2 samples of delay the newest taps reach the oldest samples.
        p0 = _mm_set_pd (right.atOffset (1 - iR), left.atOffset (1 - iL));
        p1 = _mm_set_pd (right.atOffset (-iR), left.atOffset (-iL));
    }
    const __m128d p2 = _mm_set_pd (right.at (nR - 1), left.at (nL - 1));
    const __m128d p3 = _mm_set_pd (right.at (nR - 2), left.at (nL - 2));
    const __m128d half = _mm_load_pd (pc.k0p5), oneHalf = _mm_load_pd (pc.k1p5);
    const __m128d tt = _mm_mul_pd (t, t);
    // Catmull-Rom cubic through p1 and p2: t = 0 gives p1 and t = 1 gives p2, so the output stays
    // continuous when the whole part of the delay moves on by one sample. p0 and p3 only shape the
    // slopes.
    const __m128d first = _mm_mul_pd (_mm_mul_pd (half, t), _mm_sub_pd (p2, p0));
    const __m128d second =
        _mm_mul_pd (tt, _mm_sub_pd (_mm_add_pd (_mm_sub_pd (p0, _mm_mul_pd (_mm_load_pd (pc.k2p5), p1)),
                                                _mm_mul_pd (_mm_load_pd (pc.k2p0), p2)),
                                    _mm_mul_pd (half, p3)));
    const __m128d third = _mm_mul_pd (
        _mm_mul_pd (tt, t),
        _mm_add_pd (_mm_sub_pd (_mm_sub_pd (_mm_mul_pd (oneHalf, p1), _mm_mul_pd (half, p0)), _mm_mul_pd (oneHalf, p2)),
                    _mm_mul_pd (half, p3)));
    return _mm_cvtpd_ps (_mm_add_pd (_mm_add_pd (_mm_add_pd (p1, first), second), third));
}

// Two four-point Catmull-Rom reads (lanes 0 and 1), each `delaySamples` (0 up
// to size - 4) back from `reference` in a ring of `size` samples; the
// neighbours wrap by a compare instead of a modulo.
[[gnu::always_inline]] inline __m128 catmullRomNearPair (const float* ring, int size, int reference,
                                                         __m128d delaySamples) noexcept
{
    const auto& pc = orbitKernels::pairConstants ();
    const __m128i whole = _mm_cvttpd_epi32 (delaySamples);
    const __m128d t = _mm_sub_pd (delaySamples, _mm_cvtepi32_pd (whole));
    // With the delay at most size - 4 and the reference inside the ring, the index falls below
    // zero by less than one ring length, so adding size once is enough. For size 7056, reference
    // 10 and a whole delay of 100, -90 becomes 6966.
    const int first = reference - _mm_cvtsi128_si32 (whole);
    const int second = reference - _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));
    const int baseA = first < 0 ? first + size : first, baseB = second < 0 ? second + size : second;
    // At a whole delay of 0 this neighbour is the slot after the newest sample, which holds the
    // oldest one. The detune window gives such a tap a weight close to zero.
    auto newer = [size] (int b) { return b + 1 == size ? 0 : b + 1; };
    auto back = [size] (int b, int n) { return b >= n ? b - n : b - n + size; };
    const __m128d p0 = _mm_set_pd (ring[newer (baseB)], ring[newer (baseA)]);
    const __m128d y0 = _mm_set_pd (ring[baseB], ring[baseA]);
    const __m128d y1 = _mm_set_pd (ring[back (baseB, 1)], ring[back (baseA, 1)]);
    const __m128d y2 = _mm_set_pd (ring[back (baseB, 2)], ring[back (baseA, 2)]);
    const __m128d half = _mm_load_pd (pc.k0p5), oneHalf = _mm_load_pd (pc.k1p5);
    const __m128d c1 = _mm_mul_pd (half, _mm_sub_pd (y1, p0));
    const __m128d c2 = _mm_sub_pd (
        _mm_add_pd (_mm_sub_pd (p0, _mm_mul_pd (_mm_load_pd (pc.k2p5), y0)), _mm_mul_pd (_mm_load_pd (pc.k2p0), y1)),
        _mm_mul_pd (half, y2));
    const __m128d c3 =
        _mm_add_pd (_mm_sub_pd (_mm_sub_pd (_mm_mul_pd (oneHalf, y0), _mm_mul_pd (half, p0)), _mm_mul_pd (oneHalf, y1)),
                    _mm_mul_pd (half, y2));
    // The same cubic as in classicReadPair, here in Horner form with y0 and y1 as the two samples
    // on either side of the read point.
    __m128d r = _mm_add_pd (_mm_mul_pd (c3, t), c2);
    r = _mm_add_pd (_mm_mul_pd (r, t), c1);
    r = _mm_add_pd (_mm_mul_pd (r, t), y0);
    return _mm_cvtpd_ps (r);
}

// 2 to the power u / ln 2 for |u| up to about 0.002: exp (u) by its series,
// exact to rounding there.
double expSmall (double u) noexcept
{
    // The first term left out is u^6 / 720, about 1e-19 at u = 0.002 and so below the precision of
    // a double near 1.
    return 1.0 + u * (1.0 + u * (0.5 + u * (1.0 / 6.0 + u * (1.0 / 24.0 + u * (1.0 / 120.0)))));
}

// The fractional part of x, for x in -1 .. 2 (x - floor (x)).
double fractionNear (double x) noexcept
{
    if (x >= 1.0)
        return x - 1.0;
    // A tiny negative x rounds to exactly 1.0 here, so the result can touch 1. shiftChannel
    // therefore folds a phase of 1.0 back to 0 before it works out a delay.
    if (x < 0.0)
        return x + 1.0;
    return x;
}
} // namespace

//==============================================================================
void DoublerEngine::prepare (double newSampleRate)
{
    // 50 ms of memory, 2205 samples at 44100 Hz. The longest delay asked for is 8 + 10 + 2 = 20
    // ms, with knobs A and B at full.
    const int size = std::max (1, (int)(0.05 * newSampleRate));
    bufferLeft.prepare (size);
    bufferRight.prepare (size);
    lfoPhaseLeft = lfoPhaseRight = 0.0;
    sampleRate = newSampleRate;
    // The channels wobble at 0.23 Hz and 0.31 Hz, so their delays drift against each other instead
    // of moving in step.
    stepLeft = twoPi * 0.23 / sampleRate;
    stepRight = twoPi * 0.31 / sampleRate;
    // The factors 1.83 and 1.61 must match those that step passes to setAngle, or the sines would
    // jump at each exact value.
    multiplied.setStep (1.83 * stepLeft, 1.61 * stepRight);
    plain.setStep (stepLeft, stepRight);
    // Zero makes the first step set exact angles before anything is turned.
    samplesToResync = 0;
}

[[gnu::always_inline]] inline void DoublerEngine::step (float& left, float& right, double depth, double spread,
                                                        float mixGain) noexcept
{
    const auto& pc = orbitKernels::pairConstants ();
    // Kept to notice a wrap: the phases only grow, so a smaller value afterwards means that a turn
    // was taken off.
    const double beforeLeft = lfoPhaseLeft, beforeRight = lfoPhaseRight;
    advancePhase (lfoPhaseLeft, stepLeft);
    advancePhase (lfoPhaseRight, stepRight);
    const double pL = lfoPhaseLeft, pR = lfoPhaseRight;
    // A wrapped phase jumps the multiplied angles by more than whole turns:
    // those sines start again from their exact values, as every control step does.
    if (--samplesToResync <= 0 || pL < beforeLeft || pR < beforeRight)
    {
        multiplied.setAngle (1.83 * pL + 0.6, 1.61 * pR + 2.1);
        plain.setAngle (pL, pR);
        samplesToResync = controlStep;
    }
    else
    {
        multiplied.turn ();
        plain.turn ();
    }

    // The weights 0.3 and 0.7 sum to 1, so the swing stays within -1..1 and depth is the largest
    // deviation in milliseconds.
    const __m128d swing = _mm_add_pd (_mm_mul_pd (_mm_load_pd (pc.k0p3), multiplied.sine),
                                      _mm_mul_pd (_mm_load_pd (pc.k0p7), plain.sine));
    // _mm_set_pd takes the upper lane first, so the right channel gets 8 + spread and the left 8 -
    // spread: knob A at 50 gives 13 ms and 3 ms before the wobble. The 1 ms floor is needed
    // because 8 - spread reaches -2 with A at 100.
    const __m128d delays =
        _mm_max_pd (_mm_add_pd (_mm_set_pd (8.0 + spread, 8.0 - spread), _mm_mul_pd (swing, _mm_set1_pd (depth))),
                    _mm_load_pd (pc.k1p0));
    const __m128 wet = classicReadPair (bufferLeft, bufferRight, delays, sampleRate);

    const float dryL = left, dryR = right;
    // Written after the read, so the delays count back from the sample before this one.
    bufferLeft.write (dryL);
    bufferRight.write (dryR);

    linearBlend (left, right, _mm_cvtss_f32 (wet), _mm_cvtss_f32 (_mm_shuffle_ps (wet, wet, 1)), dryL, dryR, mixGain);
}

void DoublerEngine::process (float& left, float& right, float knobA, float knobB, float mixGain) noexcept
{
    // Without buffers the signal passes through untouched.
    if (bufferLeft.empty ())
        return;
    // Knob B gives 0..2 ms of wobble, and knob A below gives 0..10 ms of spread.
    const double depth = (double)std::clamp (knobB, 0.0f, 100.0f) * 0.02;
    const double spread = (double)std::clamp (knobA, 0.0f, 100.0f) * 0.1;
    step (left, right, depth, spread, mixGain);
}

void DoublerEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                    const EffectSlotSettings& settings, const EffectProcessContext&) noexcept
{
    if (bufferLeft.empty ())
        return;
    const double depth = (double)std::clamp (settings.macro ('B'), 0.0f, 100.0f) * 0.02;
    const double spread = (double)std::clamp (settings.macro ('A'), 0.0f, 100.0f) * 0.1;
    for (int j = 0; j < count; ++j)
        step (left[j], right[j], depth, spread, mixGains[j]);
}

//==============================================================================
void TapeDoublerEngine::prepare (double sampleRate)
{
    wowPhase = 0.0;
    flutterPhase = 1.2;
    // 90 ms plus 16 samples, 3985 at 44100 Hz. The delays stay below about 22.1 ms: 20 ms from the
    // spread and 1.16 * 1.8 ms from the motion.
    const int size = std::max (16, 16 + (int)(0.09 * sampleRate));
    lineLeft.prepare (size);
    lineRight.prepare (size);
    // Kept apart from the rate passed with each call: step converts milliseconds to samples with
    // this one, which also sized the lines.
    preparedRate = sampleRate;
    toneLeft = toneRight = 0.0f;
    // Makes the next refresh work the constants out even if the knobs and the rate are the same as
    // before.
    known = false;
    samplesToResync = 0;
}

void TapeDoublerEngine::recompute (const EffectSlotSettings& settings, double sampleRate) noexcept
{
    known = true;
    rateSeen = sampleRate;
    // Stores the raw knob values, not the clamped ones, since refresh compares them with the raw
    // settings. The size of knobsSeen limits the copy to the first six.
    std::memcpy (knobsSeen, settings.macros.data (), sizeof (knobsSeen));

    const double a = knobFraction (settings, 'A');
    const double b = knobFraction (settings, 'B');
    const float d = knobFraction (settings, 'D');
    const double e = knobFraction (settings, 'E');
    const double f = knobFraction (settings, 'F');

    // Knob A moves the two delays apart around 10 ms: 50 gives 15 and 5 ms, while 100 gives 20 and
    // 0 ms, the latter raised to 1 ms in step.
    const double half = a * 10.0;
    k.longerMs = 10.0 + half;
    k.shorterMs = 10.0 - half;
    // This depth scales wow and flutter together, so knob B at 0 stops both whatever E and F say.
    k.wowDepth = b * 1.8;
    // Knob E sets the wow between 0.17 and 0.34 Hz, and knob F below sets the flutter between 3.5
    // and 6.5 Hz.
    k.wowStep = (0.17 + 0.17 * e) * twoPi / sampleRate;
    k.flutterStep = (3.5 + 3.0 * f) * twoPi / sampleRate;
    k.wowWeight = 0.7 + 0.3 * e;
    k.flutterWeight = 0.16 * f;

    // Tape tone: darker and more driven as the age knob D rises.
    const double cutoff = std::clamp (14500.0 * std::pow (0.2, (double)d), 20.0, 0.45 * sampleRate);
    // One-pole lowpass coefficient. The cutoff falls from 14500 Hz at D 0 to 2900 Hz at D 100,
    // where 44100 Hz gives a pole near 0.66 and a toneFactor near 0.34.
    const float pole = std::exp ((float)(-twoPi * cutoff / sampleRate));
    k.toneFactor = 1.0f - pole;
    k.drive = 1.0f + 0.85f * d;
    // Dividing by tanh (drive) brings an input of 1 back to about 1 at any drive, so more drive
    // bends the curve without lowering the peaks.
    k.norm = std::tanh (k.drive);

    // The second lane turns at 0.91 and 1.07 times the phase step; step uses the same factors for
    // its exact angles, so the two places must change together.
    flutter.setStep (k.flutterStep, 0.91 * k.flutterStep);
    wow.setStep (k.wowStep, 1.07 * k.wowStep);
    // The angles must be set afresh, as they were last turned with the old step sizes.
    samplesToResync = 0;
}

[[gnu::always_inline]] inline void TapeDoublerEngine::refresh (const EffectSlotSettings& settings,
                                                               double sampleRate) noexcept
{
    // An exact comparison is enough, as equal inputs give equal constants. It spares the pow, exp
    // and tanh calls on samples where nothing moved.
    if (known && sampleRate == rateSeen &&
        !orbitKernels::floatsChanged (settings.macros.data (), knobsSeen, checkedKnobs))
        return;
    recompute (settings, sampleRate);
}

[[gnu::always_inline]] inline void TapeDoublerEngine::step (float& left, float& right, float mixGain) noexcept
{
    const auto& pc = orbitKernels::pairConstants ();

    // The unwrapped sums are kept so that the comparison below can tell whether wrapPhase changed
    // them.
    const double wowBefore = wowPhase + k.wowStep, flutterBefore = flutterPhase + k.flutterStep;
    wowPhase = wowBefore;
    flutterPhase = flutterBefore;
    wrapPhase (wowPhase);
    wrapPhase (flutterPhase);
    // A wrapped phase jumps the multiplied angles by more than whole turns.
    if (--samplesToResync <= 0 || wowPhase != wowBefore || flutterPhase != flutterBefore)
    {
        // The left channel follows the phase itself and the right a scaled and shifted copy, so
        // one phase per motion moves the two sides differently.
        flutter.setAngle (flutterPhase, 0.91 * flutterPhase + 2.0);
        wow.setAngle (wowPhase, 1.07 * wowPhase + 1.4);
        samplesToResync = controlStep;
    }
    else
    {
        flutter.turn ();
        wow.turn ();
    }

    const __m128d swing = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (k.flutterWeight), flutter.sine),
                                      _mm_mul_pd (_mm_set1_pd (k.wowWeight), wow.sine));
    // The upper lane is the right channel, so it gets the longer delay.
    const __m128d delays =
        _mm_max_pd (_mm_add_pd (_mm_set_pd (k.longerMs, k.shorterMs), _mm_mul_pd (swing, _mm_set1_pd (k.wowDepth))),
                    _mm_load_pd (pc.k1p0));
    const __m128 wet = orbitKernels::readSamplesPair (
        lineLeft, lineRight, _mm_mul_pd (_mm_mul_pd (delays, _mm_load_pd (pc.k0p001)), _mm_set1_pd (preparedRate)));
    const float wetL = _mm_cvtss_f32 (wet), wetR = _mm_cvtss_f32 (_mm_shuffle_ps (wet, wet, 1));

    // The tone filter closes a fixed part of the gap to the wet sample each time. It runs before
    // the saturation, so the drive acts on the darkened signal.
    toneLeft += (wetL - toneLeft) * k.toneFactor;
    toneRight += (wetR - toneRight) * k.toneFactor;

    const __m128 shaped =
        orbitKernels::tanhPair (_mm_mul_ps (_mm_set1_ps (k.drive), _mm_set_ps (0.0f, 0.0f, toneRight, toneLeft)));
    const float outL = _mm_cvtss_f32 (shaped) / k.norm;
    const float outR = _mm_cvtss_f32 (_mm_shuffle_ps (shaped, shaped, 1)) / k.norm;

    const float dryL = left, dryR = right;
    lineLeft.write (dryL);
    lineRight.write (dryR);

    linearBlend (left, right, outL, outR, dryL, dryR, mixGain);
}

void TapeDoublerEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                 double sampleRate) noexcept
{
    refresh (settings, sampleRate);
    step (left, right, mixGain);
}

void TapeDoublerEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                        const EffectSlotSettings& settings,
                                        const EffectProcessContext& context) noexcept
{
    // An empty segment returns before refresh, so the constants and the stored knobs stay as they
    // were.
    if (count <= 0)
        return;
    refresh (settings, context.sampleRate);
    for (int j = 0; j < count; ++j)
        step (left[j], right[j], mixGains[j]);
}

//==============================================================================
void DetuneDoublerEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    windowPhaseLeft = 0.0;
    // Half a cycle from the left, so the two channels do not start their window fades at the same
    // moment.
    windowPhaseRight = 0.5;
    lfoPhase = 0.0;
    // 160 ms, 7056 samples at 44100 Hz, which holds the longest window of 120 ms (5292 samples)
    // with room for the neighbouring taps.
    const auto size = (size_t)std::max (512, (int)(0.16 * newSampleRate));
    bufferLeft.assign (size, 0.0f);
    bufferRight.assign (size, 0.0f);
    writeLeft = writeRight = 0;
    known = false;
    samplesToResync = 0;
}

void DetuneDoublerEngine::recompute (const EffectSlotSettings& settings, double rate) noexcept
{
    known = true;
    rateSeen = rate;
    std::memcpy (knobsSeen, settings.macros.data (), sizeof (knobsSeen));

    auto knob = [&settings] (char letter) { return (double)std::clamp (settings.macro (letter), 0.0f, 100.0f); };
    // Cents by which each side departs from the base: 0.5 with knob A at 0 and 9.5 at 100.
    const double spread = (0.18 * knob ('A') + 1.0) / 2.0;
    // Knob D shifts both channels together by -3..3 cents and is neutral at 50.
    const double base = (knob ('D') - 50.0) * 0.06;
    const double windowMs = 30.0 + 0.9 * knob ('E');
    // Up to 4 cents more, added to the right channel alone.
    const double asymmetry = 0.04 * knob ('F');
    k.wobble = 0.03 * knob ('B');
    // 1200 cents make an octave. With A and D at 50 and F at 0 the channels go 5 cents down and
    // up, ratios of about 0.9971 and 1.0029.
    k.ratioLeft = std::pow (2.0, (base - spread) / 1200.0);
    k.ratioRight = std::pow (2.0, (base + spread + asymmetry) / 1200.0);
    // The cap keeps the longest delay within the size - 4 that catmullRomNearPair accepts, which
    // matters when the buffer is short.
    k.window = std::min (windowMs * sampleRate * 0.001, (double)((int)bufferLeft.size () - 4));
    k.lfoStep = twoPi * 0.19 / rate;
    lfo.setIncrement (k.lfoStep);
    samplesToResync = 0;
}

[[gnu::always_inline]] inline void DetuneDoublerEngine::refresh (const EffectSlotSettings& settings,
                                                                 double rate) noexcept
{
    if (known && rate == rateSeen && !orbitKernels::floatsChanged (settings.macros.data (), knobsSeen, checkedKnobs))
        return;
    recompute (settings, rate);
}

// One channel's two Hann-weighted taps half a window apart; their weights
// always sum to 1. The window phase's angle turns by this sample's own step.
[[gnu::always_inline]] inline float DetuneDoublerEngine::shiftChannel (const std::vector<float>& buffer, int write,
                                                                       double& phase, orbitKernels::TurningSine& angle,
                                                                       double ratio, bool exactAngle) const noexcept
{
    const double window = k.window;
    // The delay is phase * window, so it changes by 1 - ratio per sample and the read point
    // advances by ratio, which is the pitch shift. A ratio of 1.0029 shortens the delay, and a
    // window of 1323 samples then lasts about 10 seconds at 44100 Hz.
    const double step = (1.0 - ratio) / window;
    // A wrap takes off exactly one turn of the angle, so the turned sine and cosine carry on
    // without a new exact value.
    phase = fractionNear (phase + step);
    const double radians = twoPi * step;
    // The negated comparison also sends a NaN step to the exact branch.
    if (exactAngle || !(std::abs (radians) < 1.0e-3))
        angle.sync (twoPi * phase);
    else
    {
        // sin and cos of the tiny step by their series, exact to rounding.
        const double r2 = radians * radians;
        angle.stepSine = radians * (1.0 - r2 * (1.0 / 6.0));
        angle.stepCosine = 1.0 - r2 * (0.5 - r2 * (1.0 / 24.0));
        angle.advance ();
    }

    // The second tap's phase is half a cycle on, so its cosine is the first's negated.
    const double p0 = phase >= 1.0 ? phase - 1.0 : phase;
    const double half = phase + 0.5;
    const double p1 = half >= 1.0 ? half - 1.0 : half;
    // A tap's weight is zero where its phase wraps and its delay jumps between 0 and the whole
    // window, so the jump is not heard. At phase 0.25 both weights are 0.5.
    const float w0 = (float)(0.5 - 0.5 * angle.cosine);
    const float w1 = (float)(0.5 + 0.5 * angle.cosine);
    const __m128 taps = catmullRomNearPair (buffer.data (), (int)buffer.size (), write,
                                            _mm_mul_pd (_mm_set_pd (p1, p0), _mm_set1_pd (window)));
    return _mm_cvtss_f32 (taps) * w0 + _mm_cvtss_f32 (_mm_shuffle_ps (taps, taps, 1)) * w1;
}

[[gnu::always_inline]] inline void DetuneDoublerEngine::step (float& left, float& right, float mixGain) noexcept
{
    const float dryL = left, dryR = right;
    // Written before the read, unlike in the other two engines, because a tap's delay can shrink
    // to 0 and then reads this very sample.
    bufferLeft[(size_t)writeLeft] = dryL;
    bufferRight[(size_t)writeRight] = dryR;

    const double lfoBefore = lfoPhase + k.lfoStep;
    lfoPhase = lfoBefore;
    wrapPhase (lfoPhase);
    // Decides for the LFO and both windows alike. An LFO wrap in between sets only the LFO afresh
    // and leaves the count running.
    const bool exact = --samplesToResync <= 0;
    if (exact || lfoPhase != lfoBefore)
        lfo.sync (lfoPhase);
    else
        lfo.advance ();
    if (exact)
        samplesToResync = controlStep;
    const double w = lfo.sine * k.wobble;

    // 2^(w / 1200) by the series of exp: the wobble is at most a few cents.
    const double u = w * (0.6931471805599453 / 1200.0);
    const float outL =
        shiftChannel (bufferLeft, writeLeft, windowPhaseLeft, windowLeft, k.ratioLeft * expSmall (u), exact);
    // The opposite sign makes the right channel fall while the left rises, so the wobble changes
    // the interval between them.
    const float outR =
        shiftChannel (bufferRight, writeRight, windowPhaseRight, windowRight, k.ratioRight * expSmall (-u), exact);

    // The positions move on only after both reads, which count back from the slot just written.
    if (++writeLeft >= (int)bufferLeft.size ())
        writeLeft = 0;
    if (++writeRight >= (int)bufferRight.size ())
        writeRight = 0;

    linearBlend (left, right, outL, outR, dryL, dryR, mixGain);
}

void DetuneDoublerEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                   double rate) noexcept
{
    // Must come before refresh: recompute takes 4 from the buffer size, and step indexes the
    // buffers without a check.
    if (bufferLeft.empty () || bufferRight.empty ())
        return;
    refresh (settings, rate);
    step (left, right, mixGain);
}

void DetuneDoublerEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                          const EffectSlotSettings& settings,
                                          const EffectProcessContext& context) noexcept
{
    if (count <= 0 || bufferLeft.empty () || bufferRight.empty ())
        return;
    // The knobs and the rate are checked once here and hold for the whole segment; only the mix
    // gain changes from sample to sample.
    refresh (settings, context.sampleRate);
    for (int j = 0; j < count; ++j)
        step (left[j], right[j], mixGains[j]);
}

} // namespace kelvo
