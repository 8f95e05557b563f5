/*
 * Renders a moving sound source as a pair of short modulated delays, one per ear, whose lengths
 * and gains follow the source's distance. Settings, sample rate and tempo are first condensed into
 * a set of constants for one of seven paths, and this is redone only when one of those inputs
 * changes. Each sample then moves the source, turns its x and y into two delays and two gains,
 * reads the delay lines, writes the new input and blends wet with dry in place. Phase, random
 * state and delay lines persist between samples, so the engine must be prepared before it runs,
 * and a reset makes the next sample rebuild the constants.
 */
#include "effects/modulation/DopplerOrbitEffectEngines.h"

#include "effects/catalogue/TempoSyncDivisions.h"
#include "effects/core/ModulationEffectMath.h"
#include "effects/primitives/PhaseMath.h"
#include "effects/primitives/XorshiftRandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace kelvo
{
using phaseMath::pi;
using phaseMath::twoPi;

namespace
{
// A rate from a broken tempo counts as a standing source rather than turning
// the path, the fades and the retarget countdown into NaN.
double rateOf (const EffectSlotSettings& s, float bpm, double minHz, double maxHz) noexcept
{
    const double rate = dopplerRateHz (s.macro ('A'), tempoSynced (s), bpm, minHz, maxHz);
    return std::isfinite (rate) ? rate : 0.0;
}

// The cubic has zero slope at both ends, so a fade built on it starts and stops without a corner.
// Input outside 0 .. 1 is held at the nearer end; 0.25 gives 0.0625 * 2.5 = 0.15625.
double smoothstep (double v) noexcept
{
    v = std::clamp (v, 0.0, 1.0);
    return v * v * (3.0 - 2.0 * v);
}

// The divisor is the largest 32-bit value, so both 0 and exactly 1 can come out.
double uniform (uint32_t s) noexcept
{
    return (double)s / 4294967295.0;
}
} // namespace

// Spreads the knob over the indices 0 to 6 by rounding: 40 scales to 2.4 and picks 2, 50 scales to
// 3 and picks 3. Rounding gives the first and last index only half the knob travel of the others.
int dopplerTrajectory (float knobF) noexcept
{
    const float scaled = std::clamp (knobF, 0.0f, 100.0f) * 0.01f * 6.0f;
    return std::clamp ((int)std::lround (scaled), 0, 6);
}

// Free running, the knob moves the rate exponentially, so equal turns multiply it by equal
// factors: between 0.025 and 1.8 Hz, knob 50 gives their geometric mean, about 0.21 Hz. This needs
// a positive minHz. When synced, the two limits play no part and only the division and the tempo
// decide.
double dopplerRateHz (float knobA, bool isSynced, float bpm, double minHz, double maxHz) noexcept
{
    const float a = std::clamp (knobA, 0.0f, 100.0f);
    if (isSynced)
    {
        // The added 1 and the lower limit keep table entry 0 from being picked; knob 50 asks for
        // entry 6, subject to the table's last index.
        const int j = std::clamp ((int)std::lround (a * 0.01f * 10.0f) + 1, 1, tempoSyncDivisionCount - 1);
        const double beats = tempoSyncDivisionBeats[j];
        // Written as a negated comparison so that a NaN length is caught along with zero and
        // negative ones.
        if (!(beats > 0.0))
            return 0.5;
        // Beats per cycle become cycles per second: 120 bpm with a division of 4 beats gives 120 /
        // 240 = 0.5 Hz.
        return (double)bpm / (beats * 60.0);
    }
    return minHz * std::pow (maxHz / minHz, (double)a / 100.0);
}

namespace
{
// The geometry with the Doppler scale and the ear spacing already limited and
// turned into 6.5 scale and the ears' offset.
inline DopplerGeometry geometryOf (double x, double y, double scaleMs, double s) noexcept
{
    x = std::clamp (x, -1.5, 1.5);
    y = std::clamp (y, 0.0, 2.0);
    // Even at y = 0 the source stays 0.22 away from the line through the ears, so neither distance
    // can reach zero.
    const double d = 0.22 + 1.25 * y;
    // The ears sit at -s and +s on the x axis, so a source at negative x is nearer the left ear
    // and gets the shorter delay there.
    const double rL = std::sqrt ((x + s) * (x + s) + d * d);
    const double rR = std::sqrt ((x - s) * (x - s) + d * d);

    DopplerGeometry g;
    g.delayLeftMs = 1.2 + scaleMs * rL;
    g.delayRightMs = 1.2 + scaleMs * rR;
    // An equal-power pan: the two shares add up to 1 and their square roots become gains. At x = 1
    // the left share is 0.175 and the right 0.825; at the limit of 1.5 the weaker ear still keeps
    // 0.0125.
    const double pL = std::clamp ((1.0 - 0.65 * x) / 2.0, 0.0, 1.0);
    const double pR = std::clamp ((1.0 + 0.65 * x) / 2.0, 0.0, 1.0);
    g.gainLeft = (float)(std::sqrt (pL) * 1.45 / (rL + 0.62));
    g.gainRight = (float)(std::sqrt (pR) * 1.45 / (rR + 0.62));
    return g;
}

// Both ears at once: delays in lanes 0 (left) and 1 (right), gains in lanes 0
// and 1 as floats, each exactly as geometryOf works it out.
struct Ears
{
    __m128d delayMs;
    __m128 gains;
};

[[gnu::always_inline]] inline Ears earsOf (double x, double y, double scaleMs, double s) noexcept
{
    const auto& pc = orbitKernels::pairConstants ();
    x = std::clamp (x, -1.5, 1.5);
    y = std::clamp (y, 0.0, 2.0);
    const double d = 0.22 + 1.25 * y;
    // _mm_set_pd takes the high lane first, so +s lands in lane 0, the left ear. The pan below
    // follows the same order with -a in lane 0; swapping either one alone would make delay and
    // level disagree about the side.
    const __m128d dx = _mm_add_pd (_mm_set1_pd (x), _mm_set_pd (-s, s));
    const __m128d r = _mm_sqrt_pd (_mm_add_pd (_mm_mul_pd (dx, dx), _mm_set1_pd (d * d)));
    Ears e;
    e.delayMs = _mm_add_pd (_mm_load_pd (pc.k1p2), _mm_mul_pd (_mm_set1_pd (scaleMs), r));
    const double a = 0.65 * x;
    const __m128d pan = _mm_min_pd (
        _mm_max_pd (_mm_mul_pd (_mm_add_pd (_mm_load_pd (pc.k1p0), _mm_set_pd (a, -a)), _mm_load_pd (pc.k0p5)),
                    _mm_setzero_pd ()),
        _mm_load_pd (pc.k1p0));
    // The gains are worked out in double and narrowed once at the end, which keeps them equal to
    // the scalar version.
    e.gains = _mm_cvtpd_ps (
        _mm_div_pd (_mm_mul_pd (_mm_sqrt_pd (pan), _mm_load_pd (pc.k1p45)), _mm_add_pd (r, _mm_load_pd (pc.k0p62))));
    return e;
}

// The wet pair (lanes 0 and 1) blended with the dry input, as mixLinear blends each.
[[gnu::always_inline]] inline void mixPair (__m128 wet, float dryL, float dryR, float mixGain, float& left,
                                            float& right) noexcept
{
    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    const __m128 out = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (m), wet),
                                   _mm_mul_ps (_mm_set1_ps (1.0f - m), _mm_set_ps (0.0f, 0.0f, dryR, dryL)));
    left = _mm_cvtss_f32 (out);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
}

inline __m128d millisecondsToSamples (__m128d ms, double rate) noexcept
{
    const auto& pc = orbitKernels::pairConstants ();
    return _mm_mul_pd (_mm_mul_pd (ms, _mm_load_pd (pc.k0p001)), _mm_set1_pd (rate));
}

// Milliseconds of delay per unit of distance, at most 9.75. With the limits on position and ear
// offset, that keeps an unstretched delay below about 34 ms.
inline double scaleMsOf (double scale) noexcept
{
    return 6.5 * std::clamp (scale, 0.0, 1.5);
}

// Half the distance between the ears, from 0.1 to 0.46, so the two ears never coincide.
inline double earOffsetOf (double earSpacing) noexcept
{
    return 0.1 + 0.24 * std::clamp (earSpacing, 0.0, 1.5);
}

// Fades a passing source in and out at the ends of its pass, so the jump from
// one end to the other happens in silence; the width is 0.02 rate periods, at
// least 0.001.
inline double fadeOf (double p, double width) noexcept
{
    return smoothstep (std::min (p, 1.0 - p) / width);
}

// The fractional part of a value in 0 .. 2 (as phaseMath::fraction gives it).
inline double fractionBelowTwo (double x) noexcept
{
    return x >= 1.0 ? x - 1.0 : x;
}
} // namespace

DopplerGeometry dopplerGeometry (double x, double y, double scale, double earSpacing) noexcept
{
    return geometryOf (x, y, scaleMsOf (scale), earOffsetOf (earSpacing));
}

//==============================================================================
void DopplerOrbitEngine::prepare (double rate)
{
    // Room for 280 ms plus 16 samples, 13456 samples at 48 kHz. The longest path delay is about 34
    // ms, and the extreme path stretches it to about 116 ms with H at 1, so a larger stretch or
    // scale has to be checked against this size.
    const int size = std::max (128, 16 + (int)(0.28 * rate));
    for (auto& line : lines)
        line.prepare (size);
    // Must be set before the reset, which copies it into sampleRate.
    preparedRate = rate;
    reset ();
}

// Puts the engine back to a repeatable start: the seeds return to their fixed values, so the
// random path runs the same way after each reset. The angle needs no reset of its own, because a
// zero samplesToResync makes the next turn rebuild it from the phase.
void DopplerOrbitEngine::reset () noexcept
{
    sampleRate = preparedRate;
    orbitPhase = 0.0;
    for (auto& line : lines)
        line.clear ();
    // The first random sample counts this down to 0 and so draws a target at once.
    retargetCountdown = 1.0;
    randomSeedX = seedStartX;
    randomSeedY = seedStartY;
    randomX = randomY = 0.0f;
    randomTargetX = randomTargetY = 0.0f;
    // A negative value marks the constants as invalid, whatever the remembered knobs, rate and
    // tempo say.
    trajectorySeen = -1;
    samplesToResync = 0;
}

// Tells whether the constants in k are out of date. The negative trajectory is tested first, so
// the values left from before a reset don't matter. A different trajectory asked for by the caller
// isn't noticed here; refresh compares that itself.
[[gnu::always_inline]] inline bool DopplerOrbitEngine::inputsChanged (const EffectSlotSettings& s, double rate,
                                                                      float bpm) const noexcept
{
    return trajectorySeen < 0 || rate != rateSeen || orbitKernels::floatsChanged (&bpm, &bpmSeen, 1) ||
           orbitKernels::floatsChanged (s.macros.data (), knobsSeen, checkedKnobs);
}

// For callers that name the trajectory themselves. Comparing it is needed because p1 to p4 mean
// something different for each path, so constants made for one must not reach the sample method of
// another.
void DopplerOrbitEngine::refresh (DopplerTrajectory trajectory, const EffectSlotSettings& s, double rate,
                                  float bpm) noexcept
{
    if ((int)trajectory != trajectorySeen || inputsChanged (s, rate, bpm))
        recompute (trajectory, s, rate, bpm);
}

// Works out everything that stays fixed between changes of the inputs, which keeps powers,
// exponentials and trigonometry of the settings out of the sample path. Phase, random position and
// delay lines are left alone, so a knob change bends the path from where the source is instead of
// restarting it. An input that newly affects the constants must also be remembered and compared in
// inputsChanged.
void DopplerOrbitEngine::recompute (DopplerTrajectory trajectory, const EffectSlotSettings& s, double rate,
                                    float bpm) noexcept
{
    trajectorySeen = (int)trajectory;
    rateSeen = rate;
    bpmSeen = bpm;
    std::memcpy (knobsSeen, s.macros.data (), sizeof (knobsSeen));

    Constants c;
    double direction = 1.0;
    const double g = knobUnit (s, 'G'), h = knobUnit (s, 'H'), i = knobUnit (s, 'I');
    c.offset = knobUnit (s, 'C');
    c.scaleMs = scaleMsOf (knobUnit (s, 'B'));
    c.earOffset = earOffsetOf (knobUnit (s, 'D'));
    switch (trajectory)
    {
    case DopplerTrajectory::linearPass:
        c.rateHz = rateOf (s, bpm, 0.025, 1.8);
        direction = s.macro ('G') >= 50.0f ? 1.0 : -1.0;
        c.p1 = 0.45 + 1.35 * h; // half width
        c.p2 = 0.35 + 0.85 * i; // how far the ends bend away
        break;
    case DopplerTrajectory::circularOrbit:
        c.rateHz = rateOf (s, bpm, 0.02, 2.8);
        direction = s.macro ('I') >= 50.0f ? 1.0 : -1.0;
        c.p1 = 0.35 + 1.15 * g; // radius
        c.p2 = 0.75 * h;        // depth
        break;
    case DopplerTrajectory::ellipticalOrbit:
        c.rateHz = rateOf (s, bpm, 0.02, 2.5);
        c.p1 = 0.25 + 1.35 * g;
        c.p2 = 0.1 + 1.15 * h;
        c.p3 = (i - 0.5) * pi / 2.0; // the ellipse's turn
        break;
    case DopplerTrajectory::figureEight:
        c.rateHz = rateOf (s, bpm, 0.018, 2.2);
        c.p1 = 0.35 + 1.2 * g;
        c.p2 = h + 0.15;
        // Storing the sine and cosine of the skew lets each sample shift its angle with two
        // multiplications. For i between 0 and 1 the skew runs from -0.6 to 0.6 radians.
        c.p3 = std::cos (1.2 * (i - 0.5)); // the lobe skew's angle
        c.p4 = std::sin (1.2 * (i - 0.5));
        break;
    case DopplerTrajectory::stereoFlyby:
        c.rateHz = rateOf (s, bpm, 0.025, 2.0);
        c.p1 = 0.55 + 1.25 * g;
        // How far the second source is ahead of the first, in cycles. With H at 1 it is half a
        // cycle, so one source is at the centre while the other is silent at the end of its pass.
        c.p2 = 0.5 * h;
        c.p3 = s.macro ('I') >= 50.0f ? 1.0 : 0.0;
        break;
    case DopplerTrajectory::randomOrbit:
    {
        c.rateHz = rateOf (s, bpm, 0.025, 1.4);
        const float tau = std::max ((float)(0.08 + 1.25 * h), 0.00001f);
        // The share of the remaining gap closed on each sample, for a time constant of tau
        // seconds. With h = 0 at 48 kHz, tau spans 3840 samples and the share is about 0.00026.
        // The lower limit of one sample keeps the share at or below about 0.63, so the glide can't
        // overshoot.
        c.p1 = 1.0 - std::exp (-1.0 / std::max ((double)tau * rate, 1.0));
        const double r = 0.3 + 1.25 * g;
        c.p2 = r;
        c.p3 = 0.8 * (i - 0.5);
        c.p4 = 0.65 * r + 0.25;
        break;
    }
    case DopplerTrajectory::extremeDoppler:
    default:
    {
        c.rateHz = rateOf (s, bpm, 0.02, 3.8);
        const double kk = 0.5 + 3.5 * i;
        // Used as an exponent on the distance from the centre: i = 0 gives 2, i = 1 gives 0.25.
        c.p1 = 1.0 / kk;
        c.p2 = 0.8 + 1.5 * g;
        c.p3 = 0.25 + 0.7 * g;
        c.p4 = 1.0 + 2.5 * h; // stretch
        // Replaces the scale and ear offset set before the switch with exaggerated ones. The
        // boosted values are held to the same upper limit of 1.5 as on the other paths.
        c.scaleMs = scaleMsOf (std::min ((0.8 + 1.4 * h) * knobUnit (s, 'B'), 1.5));
        c.earOffset = earOffsetOf (std::min (1.25 * knobUnit (s, 'D'), 1.5));
        break;
    }
    }
    // Cycles per sample, with the sign carrying the direction of travel. Only the linear and
    // circular paths can run backwards.
    c.step = direction * c.rateHz / rate;
    // False for NaN, infinity and steps of a whole cycle or more, since the short wrap in advance
    // handles at most one cycle.
    c.plainStep = std::isfinite (c.step) && std::abs (c.step) < 1.0;
    // The width is a share of the cycle that grows with the rate, so each fade lasts 20 ms at any
    // rate from 0.05 Hz up. The lower limit also keeps the division in the fade from meeting zero
    // when the source stands still.
    c.fadeWidth = std::max (0.02 * c.rateHz, 0.001);
    k = c;
    angle.setIncrement (c.plainStep ? twoPi * c.step : 0.0);
    // Makes the next turn rebuild the angle, so a new speed or shift applies at once and isn't
    // added to an angle built with the old ones.
    samplesToResync = 0;
}

// Moves the phase by one sample and keeps it at or above 0 and below 1, which the fades and the
// second flyby source rely on.
[[gnu::always_inline]] inline void DopplerOrbitEngine::advance () noexcept
{
    if (!k.plainStep)
    {
        phaseMath::advanceCycles (orbitPhase, k.step);
        return;
    }
    // The phase stays in 0 .. 1 and the step is below a cycle, so the sum lies
    // in -1 .. 2 and one subtraction or addition gives its fractional part
    // exactly as the floor would.
    double p = orbitPhase + k.step;
    if (p < 0.0)
    {
        p += 1.0;
        // A tiny negative sum rounds to exactly 1 when 1 is added, which would leave the phase's
        // range; 0 is the same point of the cycle.
        if (!(p < 1.0))
            p = 0.0;
    }
    else if (p >= 1.0)
        p -= 1.0;
    orbitPhase = p;
}

// Has to follow advance in the same sample: the angle steps along with the phase, and a resync
// reads the phase just reached. Cheap steps are used in between, and an exact sync every
// controlStep samples stops their rounding errors from piling up. The shift enters only at a sync
// and is carried along by the steps. Without a plain step the increment is 0, so each sample
// syncs.
[[gnu::always_inline]] inline void DopplerOrbitEngine::turnAngle (double shift) noexcept
{
    if (--samplesToResync <= 0 || !k.plainStep)
    {
        angle.sync (twoPi * orbitPhase + shift);
        samplesToResync = controlStep;
    }
    else
        angle.advance ();
}

// Renders one sample from a geometry worked out beforehand, in the same order as renderAt: read,
// write, blend.
void DopplerOrbitEngine::render (float dryLeft, float dryRight, const DopplerGeometry& g, float mixGain, float& left,
                                 float& right) noexcept
{
    const __m128d ms = _mm_set_pd (g.delayRightMs, g.delayLeftMs);
    const __m128 reads = orbitKernels::readSamplesPair (lines[0], lines[1], millisecondsToSamples (ms, preparedRate));
    const float wetL = _mm_cvtss_f32 (reads) * g.gainLeft;
    const float wetR = _mm_cvtss_f32 (_mm_shuffle_ps (reads, reads, 1)) * g.gainRight;
    const float mono = (dryLeft + dryRight) * 0.5f;
    // Both lines hold the same mono sum; the ears differ only in where they read and how loud.
    // Writing after the read means the current sample isn't in the line yet when the ears listen.
    lines[0].write (mono);
    lines[1].write (mono);
    left = mixLinear (wetL, dryLeft, mixGain);
    right = mixLinear (wetR, dryRight, mixGain);
}

// The common last stage of the circular, elliptical, figure-eight and random paths. On entry left
// and right hold the dry input, and on return the blended output.
[[gnu::always_inline]] inline void DopplerOrbitEngine::renderAt (double x, double y, float mixGain, float& left,
                                                                 float& right) noexcept
{
    const auto ears = earsOf (x, y, k.scaleMs, k.earOffset);
    const __m128 reads =
        orbitKernels::readSamplesPair (lines[0], lines[1], millisecondsToSamples (ears.delayMs, preparedRate));
    const __m128 wet = _mm_mul_ps (reads, ears.gains);
    const float dryL = left, dryR = right;
    const float mono = (dryL + dryR) * 0.5f;
    lines[0].write (mono);
    lines[1].write (mono);
    mixPair (wet, dryL, dryR, mixGain, left, right);
}

[[gnu::always_inline]] inline void DopplerOrbitEngine::linearPassSample (float& left, float& right,
                                                                         float mixGain) noexcept
{
    advance ();
    const double p = orbitPhase;

    const double w = k.p1;
    const double x = (2.0 * p - 1.0) * w;
    const double t = std::abs (x) / w;
    // t * sqrt (t) is t to the power 1.5, so the path is flat near the centre and bends away
    // towards the ends: halfway out it has moved 0.35 of the full bend. The position is left
    // unlimited here, and earsOf holds x to 1.5 when the half width is larger.
    const double y = k.offset + t * std::sqrt (t) * k.p2;
    const auto ears = earsOf (x, y, k.scaleMs, k.earOffset);
    const double fade = fadeOf (p, k.fadeWidth);
    // The gains are narrowed to float before the fade scales them.
    const __m128 gains = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (ears.gains), _mm_set1_pd (fade)));
    const __m128 reads =
        orbitKernels::readSamplesPair (lines[0], lines[1], millisecondsToSamples (ears.delayMs, preparedRate));
    const __m128 wet = _mm_mul_ps (reads, gains);
    const float dryL = left, dryR = right;
    const float mono = (dryL + dryR) * 0.5f;
    lines[0].write (mono);
    lines[1].write (mono);
    mixPair (wet, dryL, dryR, mixGain, left, right);
}

[[gnu::always_inline]] inline void DopplerOrbitEngine::circularOrbitSample (float& left, float& right,
                                                                            float mixGain) noexcept
{
    advance ();
    turnAngle (0.0);
    const double x = k.p1 * angle.cosine;
    // The sine is mapped to 0 .. 1, so the source moves between the offset and the offset plus the
    // depth and never behind the line of the ears.
    const double y = k.offset + k.p2 * (0.5 + 0.5 * angle.sine);
    renderAt (x, y, mixGain, left, right);
}

[[gnu::always_inline]] inline void DopplerOrbitEngine::ellipticalOrbitSample (float& left, float& right,
                                                                              float mixGain) noexcept
{
    advance ();
    turnAngle (k.p3);
    const double x = k.p1 * angle.cosine;
    const double y = k.offset + k.p2 * (0.5 + 0.5 * angle.sine);
    renderAt (x, y, mixGain, left, right);
}

[[gnu::always_inline]] inline void DopplerOrbitEngine::figureEightSample (float& left, float& right,
                                                                          float mixGain) noexcept
{
    advance ();
    turnAngle (0.0);
    const double sine = angle.sine, cosine = angle.cosine;
    const double x = k.p1 * sine;
    // sin (angle + skew) from the angle's own sine and cosine.
    const double skewed = sine * k.p3 + cosine * k.p4;
    // The product of cosine and sine is half the sine of the doubled angle, so y swings twice
    // while x swings once, which draws the eight. It stays within -0.5 .. 0.5, so this term covers
    // 0.25 to 0.75 of k.p2.
    const double y = k.offset + k.p2 * (0.5 + 0.5 * cosine * sine) + 0.12 * std::abs (skewed);
    renderAt (x, y, mixGain, left, right);
}

[[gnu::always_inline]] inline void DopplerOrbitEngine::stereoFlybySample (float& left, float& right,
                                                                          float mixGain) noexcept
{
    const auto& pc = orbitKernels::pairConstants ();
    const float dryL = left, dryR = right;
    advance ();

    const double w = k.p1;
    const double p1 = orbitPhase;
    // The phase is below 1 and the lead at most half a cycle with H up to 1, so the sum stays
    // below 2 as the helper requires.
    double p2 = fractionBelowTwo (orbitPhase + k.p2);
    if (k.p3 > 0.0)
        p2 = 1.0 - p2; // the second source passes the other way

    const double x1 = (2.0 * p1 - 1.0) * w, x2 = (2.0 * p2 - 1.0) * w;
    // Lane 0 belongs to the first source and lane 1 to the second, here and in the fades below, so
    // one power call serves both bends.
    const __m128d bends = orbitKernels::powerOfPair (_mm_set_pd (std::abs (x2) / w, std::abs (x1) / w), 1.4);
    const auto g1 = earsOf (x1, k.offset + 0.8 * _mm_cvtsd_f64 (bends), k.scaleMs, k.earOffset);
    const auto g2 =
        earsOf (x2, k.offset + 0.8 * _mm_cvtsd_f64 (_mm_unpackhi_pd (bends, bends)), k.scaleMs, k.earOffset);
    // Both fades at once, as fadeOf works each out.
    const __m128d p = _mm_set_pd (p2, p1);
    const __m128d one = _mm_load_pd (pc.k1p0);
    __m128d v = _mm_div_pd (_mm_min_pd (_mm_sub_pd (one, p), p), _mm_set1_pd (k.fadeWidth));
    v = _mm_min_pd (_mm_max_pd (v, _mm_setzero_pd ()), one);
    const __m128 fades = _mm_cvtpd_ps (
        _mm_mul_pd (_mm_mul_pd (v, v), _mm_sub_pd (_mm_load_pd (pc.k3p0), _mm_mul_pd (_mm_load_pd (pc.k2p0), v))));
    const float fade1 = _mm_cvtss_f32 (fades), fade2 = _mm_cvtss_f32 (_mm_shuffle_ps (fades, fades, 1));

    // Source 1 carries the left input, source 2 the right one.
    const __m128 reads1 =
        orbitKernels::readSamplesPair (lines[2], lines[3], millisecondsToSamples (g1.delayMs, preparedRate));
    lines[2].write (dryL);
    lines[3].write (dryL);
    const __m128 reads2 =
        orbitKernels::readSamplesPair (lines[4], lines[5], millisecondsToSamples (g2.delayMs, preparedRate));
    lines[4].write (dryR);
    lines[5].write (dryR);

    // Each source is faded and weighted by its own ear gains before the two are added; the sum
    // then takes one common factor.
    const __m128 wet = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_mul_ps (reads2, _mm_set1_ps (fade2)), g2.gains),
                                               _mm_mul_ps (_mm_mul_ps (reads1, _mm_set1_ps (fade1)), g1.gains)),
                                   _mm_load_ps (pc.k0p72f));
    mixPair (wet, dryL, dryR, mixGain, left, right);
}

[[gnu::always_inline]] inline void DopplerOrbitEngine::randomOrbitSample (float& left, float& right, float mixGain,
                                                                          double rate) noexcept
{
    const double rateHz = k.rateHz;
    // This path doesn't use the orbit phase. It counts samples to the next target, and a changed
    // rate affects the countdown only at the next draw, because the running one isn't rescaled.
    retargetCountdown -= 1.0;
    if (retargetCountdown <= 0.0)
    {
        xorshiftAdvance (randomSeedX);
        // The target lies in -1 .. 1 sideways and 0 .. 1 in depth; reach, centre and offset are
        // applied later, so those knobs act at once and not only with the next target.
        randomTargetX = (float)(2.0 * uniform (randomSeedX) - 1.0);
        xorshiftAdvance (randomSeedY);
        randomTargetY = (float)uniform (randomSeedY);
        xorshiftAdvance (randomSeedX);
        // A new target every 0.65 to 1.4 rate periods.
        retargetCountdown = (0.65 + 0.75 * uniform (randomSeedX)) * rate / rateHz;
    }

    const double glide = k.p1;
    randomX = (float)(randomX + (randomTargetX - randomX) * glide);
    randomY = (float)(randomY + (randomTargetY - randomY) * glide);

    const double x = std::clamp (k.p3 + randomX * k.p2, -1.5, 1.5);
    const double y = k.offset + randomY * k.p4;
    renderAt (x, y, mixGain, left, right);
}

[[gnu::always_inline]] inline void DopplerOrbitEngine::extremeDopplerSample (float& left, float& right,
                                                                             float mixGain) noexcept
{
    const auto& pc = orbitKernels::pairConstants ();
    const float dryL = left, dryR = right;
    advance ();

    // Runs from -1 to 1 over a cycle with 0 at the centre. The power is taken of its size and the
    // sign put back, because a fractional power of a negative number isn't real.
    const double q = 2.0 * orbitPhase - 1.0;
    const double sign = q < 0.0 ? -1.0 : 1.0;
    // A large k makes the source linger near the ears and rush through the centre.
    const double x = k.p2 * orbitKernels::powerOf (std::abs (q), k.p1) * sign;
    const double y = k.offset + k.p3 * std::abs (q);
    const auto ears = earsOf (x, y, k.scaleMs, k.earOffset);

    const __m128d one = _mm_load_pd (pc.k1p0);
    // Stretches the delay around 1 ms, which exaggerates the pitch change: 5 ms with a stretch of
    // 3 becomes 4 * 3 + 1 = 13 ms. The stretch is at least 1 for h from 0 up, so no delay drops
    // below the unstretched minimum of 1.2 ms.
    const __m128d stretched = _mm_add_pd (_mm_mul_pd (_mm_sub_pd (ears.delayMs, one), _mm_set1_pd (k.p4)), one);
    const __m128 reads =
        orbitKernels::readSamplesPair (lines[0], lines[1], millisecondsToSamples (stretched, preparedRate));
    const float mono = (dryL + dryR) * 0.5f;
    lines[0].write (mono);
    lines[1].write (mono);

    // The gain goes in before the tanh, so a close source is loud enough to saturate while a
    // distant one passes almost unchanged, and the wet signal can't exceed 1 in size.
    const __m128 driven = _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (1.15f), reads), ears.gains);
    mixPair (orbitKernels::tanhPair (driven), dryL, dryR, mixGain, left, right);
}

// This and the six methods after it process one sample on a fixed path, whatever knob F says. The
// refresh must come first, since the sample method reads k as constants of its own path.
void DopplerOrbitEngine::linearPass (float& left, float& right, const EffectSlotSettings& s, float mixGain, double rate,
                                     float bpm) noexcept
{
    refresh (DopplerTrajectory::linearPass, s, rate, bpm);
    linearPassSample (left, right, mixGain);
}

void DopplerOrbitEngine::circularOrbit (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                        double rate, float bpm) noexcept
{
    refresh (DopplerTrajectory::circularOrbit, s, rate, bpm);
    circularOrbitSample (left, right, mixGain);
}

void DopplerOrbitEngine::ellipticalOrbit (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                          double rate, float bpm) noexcept
{
    refresh (DopplerTrajectory::ellipticalOrbit, s, rate, bpm);
    ellipticalOrbitSample (left, right, mixGain);
}

void DopplerOrbitEngine::figureEight (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                      double rate, float bpm) noexcept
{
    refresh (DopplerTrajectory::figureEight, s, rate, bpm);
    figureEightSample (left, right, mixGain);
}

void DopplerOrbitEngine::stereoFlyby (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                      double rate, float bpm) noexcept
{
    refresh (DopplerTrajectory::stereoFlyby, s, rate, bpm);
    stereoFlybySample (left, right, mixGain);
}

void DopplerOrbitEngine::randomOrbit (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                      double rate, float bpm) noexcept
{
    refresh (DopplerTrajectory::randomOrbit, s, rate, bpm);
    randomOrbitSample (left, right, mixGain, rate);
}

void DopplerOrbitEngine::extremeDoppler (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                         double rate, float bpm) noexcept
{
    refresh (DopplerTrajectory::extremeDoppler, s, rate, bpm);
    extremeDopplerSample (left, right, mixGain);
}

// Processes one sample on the path knob F selects. F is read only when an input has changed;
// otherwise trajectorySeen still names the path k was made for.
void DopplerOrbitEngine::run (float& left, float& right, const EffectSlotSettings& s, float mixGain, double rate,
                              float bpm) noexcept
{
    if (inputsChanged (s, rate, bpm))
        recompute ((DopplerTrajectory)dopplerTrajectory (s.macro ('F')), s, rate, bpm);
    switch ((DopplerTrajectory)trajectorySeen)
    {
    case DopplerTrajectory::linearPass:
        linearPassSample (left, right, mixGain);
        break;
    case DopplerTrajectory::circularOrbit:
        circularOrbitSample (left, right, mixGain);
        break;
    case DopplerTrajectory::ellipticalOrbit:
        ellipticalOrbitSample (left, right, mixGain);
        break;
    case DopplerTrajectory::figureEight:
        figureEightSample (left, right, mixGain);
        break;
    case DopplerTrajectory::stereoFlyby:
        stereoFlybySample (left, right, mixGain);
        break;
    case DopplerTrajectory::randomOrbit:
        randomOrbitSample (left, right, mixGain, rate);
        break;
    case DopplerTrajectory::extremeDoppler:
        extremeDopplerSample (left, right, mixGain);
        break;
    default:
        break; // no other trajectory exists; the sample passes unchanged
    }
}

// Gives the same result as calling run for each sample, but checks the inputs and picks the path
// once, outside the loops. The caller must therefore split the run wherever a setting, the rate or
// the tempo changes; only the mix gain may differ from sample to sample.
void DopplerOrbitEngine::runSegment (float* left, float* right, const float* mixGains, int count,
                                     const EffectSlotSettings& s, double rate, float bpm) noexcept
{
    // The settings, the rate and the tempo hold for the whole run.
    if (count <= 0)
        return;
    if (inputsChanged (s, rate, bpm))
        recompute ((DopplerTrajectory)dopplerTrajectory (s.macro ('F')), s, rate, bpm);
    switch ((DopplerTrajectory)trajectorySeen)
    {
    case DopplerTrajectory::linearPass:
        for (int j = 0; j < count; ++j)
            linearPassSample (left[j], right[j], mixGains[j]);
        break;
    case DopplerTrajectory::circularOrbit:
        for (int j = 0; j < count; ++j)
            circularOrbitSample (left[j], right[j], mixGains[j]);
        break;
    case DopplerTrajectory::ellipticalOrbit:
        for (int j = 0; j < count; ++j)
            ellipticalOrbitSample (left[j], right[j], mixGains[j]);
        break;
    case DopplerTrajectory::figureEight:
        for (int j = 0; j < count; ++j)
            figureEightSample (left[j], right[j], mixGains[j]);
        break;
    case DopplerTrajectory::stereoFlyby:
        for (int j = 0; j < count; ++j)
            stereoFlybySample (left[j], right[j], mixGains[j]);
        break;
    case DopplerTrajectory::randomOrbit:
        for (int j = 0; j < count; ++j)
            randomOrbitSample (left[j], right[j], mixGains[j], rate);
        break;
    case DopplerTrajectory::extremeDoppler:
        for (int j = 0; j < count; ++j)
            extremeDopplerSample (left[j], right[j], mixGains[j]);
        break;
    default:
        break; // no other trajectory exists; the samples pass unchanged
    }
}

//==============================================================================
void DopplerOrbitEffectEngines::prepare (double sampleRate)
{
    orbit.prepare (sampleRate);
}

void DopplerOrbitEffectEngines::reset () noexcept
{
    orbit.reset ();
}

// The first argument is ignored, because the path comes from the settings.
void DopplerOrbitEffectEngines::process (int, float& left, float& right, const EffectSlotSettings& settings,
                                         float mixGain, const EffectProcessContext& context) noexcept
{
    // The context's rate sets the speed of the orbit, while delays are still converted with the
    // rate given to prepare, the one the lines were sized for.
    orbit.sampleRate = context.sampleRate;
    orbit.run (left, right, settings, mixGain, context.sampleRate, context.bpm);
}

void DopplerOrbitEffectEngines::processSegment (int, float* left, float* right, const float* mixGains, int count,
                                                const EffectSlotSettings& settings,
                                                const EffectProcessContext& context) noexcept
{
    orbit.sampleRate = context.sampleRate;
    orbit.runSegment (left, right, mixGains, count, settings, context.sampleRate, context.bpm);
}
} // namespace kelvo
