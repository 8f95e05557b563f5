/*
 * Six stereo effect engines run behind one dispatcher that picks an engine by device number for a
 * single sample or a run of samples. Preparing sizes the delay lines and resets all the engines;
 * processing then reads the knobs and the voice activity, advances a slow ramp or modulator, reads
 * the engine's lines or filter states, writes back and mixes the result into the buffers in place.
 * Engines with lines read them before storing at a shared write index. The dispatcher marks
 * engines as they run, so that a later reset touches just those.
 */
#include "effects/creative/CreativeEffectEngines.h"

#include "effects/creative/TurnSineCosine.h"

#include "effects/dynamics/ShaperCurves.h"
#include "effects/pitch/StereoCubicRead.h"
#include "effects/primitives/EqualPowerMix.h"
#include "effects/primitives/SinglePoleLowpass.h"
#include "effects/primitives/XorshiftRandom.h"
#include "effects/time/PolynomialSine.h"
#include "engine/VoiceActivitySnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double pi = 3.1415926535897932384626433832795;

// What a slot handed no snapshot sees: no held voice, no events, every field
// zero (unlike the processor's own start values of -1 Hz and 1000 s).
VoiceActivitySnapshot makeNoActivity() noexcept
{
    // With the frequency at 0 the resonator falls back to its 110 Hz pitch, since it takes a
    // played frequency only above 20 Hz, and with no event flags set the modulators receive no
    // kicks.
    VoiceActivitySnapshot a;
    a.newestFrequency = 0.0f;
    a.secondsSinceNoteOn = 0.0f;
    a.secondsSinceAllReleased = 0.0f;
    return a;
}
// Handed out by reference whenever the context has no snapshot, so it has to outlive the calls; a
// temporary in its place would dangle.
const VoiceActivitySnapshot noActivity = makeNoActivity();

// Knob as a fraction 0..1, limited and scaled in double precision.
double pct (const EffectSlotSettings& s, char letter) noexcept
{
    // A knob at 250 gives 1.0 and one at -5 gives 0.0, so the formulas built on this can count on
    // their end values.
    return std::clamp ((double)s.macro (letter), 0.0, 100.0) * 0.01;
}

float mixOf (float mixGain) noexcept
{
    return std::clamp (mixGain, 0.0f, 1.0f);
}

// The amount scales the finished interpolation, so at amount 0 the result is neutral whatever the
// targets are. From 0.2 to -0.1 at position 0.5 and amount 0.5 gives (0.2 - 0.15) x 0.5 = 0.025.
float morph (float from, float to, float position, float amount) noexcept
{
    return (from + (to - from) * position) * amount;
}

// FractionalDelayLine::readSamples on a tail-copy ring written at writeIndex:
// the same limits and arithmetic, so the same result.
template <typename Ring> float readRingLimited (const Ring& ring, int writeIndex, double d) noexcept
{
    // A size of 0 means the ring has not been prepared; the read is then silence instead of an
    // access to an empty buffer.
    const int n = ring.size;
    if (n == 0)
        return 0.0f;
    // The upper limit tests the value as it came in, not the one already raised to 1. A ring of
    // 3856 samples reads at most 3852 back, which leaves room for the neighbours the cubic needs.
    const double original = d;
    if (!(d >= 1.0)) // as the delay line: not a number reads the newest sample
        d = 1.0;
    if (original > (double)(n - 4))
        d = (double)(n - 4);
    return catmullRomRead (ring.at (0), n, writeIndex, d);
}

template <typename Ring>
inline void readRingPairInside (const Ring& first, double d1, const Ring& second, double d2, int writeIndex,
                                float& firstOut, float& secondOut) noexcept;

// readRingLimited of two tail-copy rings of one size, both written at
// writeIndex, each at its own delay in samples: within the limits the four
// samples of each lie side by side, and the two reads share the double
// arithmetic of catmullRomRead on two SSE2 lanes, so the results are the same.
template <typename Ring>
inline void readRingPair (const Ring& first, double d1, const Ring& second, double d2, int writeIndex,
                          float& firstOut, float& secondOut) noexcept
{
    // With an unprepared ring this is -4, so no delay can pass both tests and the pair falls
    // through to the limited read, which returns 0. Written with negations, the tests also send a
    // delay that is not a number that way.
    const double last = (double)(first.size - 4);
    if (!(d1 >= 1.0 && d1 <= last) || !(d2 >= 1.0 && d2 <= last))
    {
        firstOut = readRingLimited (first, writeIndex, d1);
        secondOut = readRingLimited (second, writeIndex, d2);
        return;
    }
    readRingPairInside (first, d1, second, d2, writeIndex, firstOut, secondOut);
}

// readRingPair for delays its caller knows to lie within 1 .. size - 4.
template <typename Ring>
inline void readRingPairInside (const Ring& first, double d1, const Ring& second, double d2, int writeIndex,
                                float& firstOut, float& secondOut) noexcept
{
    // For a delay of 10.25 samples the whole part is 10 and the fraction 0.25; the four samples
    // then start 12 slots behind writeIndex and run 12, 11, 10 and 9 slots back, oldest first.
    // Truncation equals floor here because the delays are at least 1. No limit is checked, so the
    // caller must have proved both delays inside.
    const int i1 = (int)d1, i2 = (int)d2;
    const double t1 = d1 - (double)i1, t2 = d2 - (double)i2;
    // y2, y1, y0, p0 of each ring side by side.
    const float* q1 = first.at (writeIndex - i1 - 2);
    const float* q2 = second.at (writeIndex - i2 - 2);
#if defined(__SSE2__)
    // All four samples are loaded in one go from adjacent floats. That works near the end of a
    // ring because the store keeps copies of the first samples behind the last one.
    const __m128 l = _mm_loadu_ps (q1), r = _mm_loadu_ps (q2);
    // Interleaving puts the first ring in the low lane and the second in the high lane of each
    // pair: older holds y2 and y1, newer holds y0 and p0. The fractions must follow the same
    // order, hence t1 low and t2 high further down.
    const __m128 older = _mm_unpacklo_ps (l, r), newer = _mm_unpackhi_ps (l, r);
    const __m128d y2 = _mm_cvtps_pd (older);
    const __m128d y1 = _mm_cvtps_pd (_mm_movehl_ps (older, older));
    const __m128d y0 = _mm_cvtps_pd (newer);
    const __m128d p0 = _mm_cvtps_pd (_mm_movehl_ps (newer, newer));
    const __m128d v = catmullRomPair (p0, y0, y1, y2, _mm_set_pd (t2, t1));
    firstOut = (float)_mm_cvtsd_f64 (v);
    secondOut = (float)_mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
#else
    firstOut = catmullRomRead (first.at (0), first.size, writeIndex, d1);
    secondOut = catmullRomRead (second.at (0), second.size, writeIndex, d2);
#endif
}

// What MotionModulator::next works out from its knobs alone, for a run of
// samples at the same knobs.
struct MotionSteps
{
    // The rate is in Hz and phaseStep in radians per sample; smoothing is the share of the random
    // level kept from one sample to the next.
    double rate = 0.0, phaseStep = 0.0;
    float smoothing = 0.0f, amount = 0.0f;
};

// The results hold for one knob setting and the modulator's present sample rate, so each run works
// them out anew before its first nextMotion call.
MotionSteps motionSteps (const MotionModulator& m, float rateKnob, float amountKnob) noexcept
{
    MotionSteps steps;
    // A knob at 50 gives 0.5 x 1.985 + 0.015 = 1.0075 Hz.
    steps.rate = std::clamp ((double)rateKnob, 0.0, 100.0) * 0.01 * 1.985 + 0.015; // 0.015 .. 2 Hz
    steps.phaseStep = steps.rate * twoPi / m.sampleRate;
    // The time constant shrinks as the rate rises: 0.65 / 2.05 + 0.08 is about 0.4 s at 2 Hz, and
    // 0.65 / 0.065 + 0.08 is about 10.1 s at 0.015 Hz. The 0.05 keeps the slow end from stretching
    // much further.
    steps.smoothing = std::exp ((float)(-1.0 / ((0.65 / (steps.rate + 0.05) + 0.08) * m.sampleRate)));
    steps.amount = std::clamp (amountKnob, 0.0f, 100.0f) * 0.01f;
    return steps;
}

// MotionModulator::next with its knob work done beforehand: the same
// arithmetic and the same draws; the sine without a library call, within a
// few parts in 1e16 of it, which the float result almost always rounds away.
float nextMotion (MotionModulator& m, const MotionSteps& steps, const VoiceActivitySnapshot& activity) noexcept
{
    // One subtraction is enough to wrap, since at 2 Hz or less the step is a tiny part of a turn
    // at audio rates.
    m.phase += steps.phaseStep;
    if (m.phase >= twoPi)
        m.phase -= twoPi;
    // The random target holds until the countdown runs out. At 2 Hz and 48000 samples per second
    // it lasts 48000 / 1.3 = 36923 samples; at the slowest rate the floor of 0.02 limits it to 50
    // s. The lower bound of 1 keeps the counter valid for very small quotients.
    if (--m.countdown < 1)
    {
        m.randomTarget = (float)(2.0 * (double)xorshiftUnit (m.random) - 1.0);
        m.countdown = std::max ((int32_t)(m.sampleRate / std::max (steps.rate * 0.65, 0.02)), 1);
    }
    const float k = steps.smoothing;
    // The level glides towards the target by a one-pole step, so a new draw bends the curve and
    // does not make it jump.
    m.randomLevel += (1.0f - k) * (m.randomTarget - m.randomLevel);
    // The flags describe a whole block, so the kick is added on every sample that sees them and
    // the clamp below holds it at 1. With both flags set and full velocity the net push is 1.0 -
    // 0.75 = +0.25 per sample.
    if (activity.noteOnThisBlock != 0)
        m.eventLevel += std::clamp (activity.newestVelocity, 0.0f, 1.0f) * 0.35f + 0.65f;
    if (activity.allReleasedThisBlock != 0)
        m.eventLevel -= 0.75f;
    // Once the flags are gone the level halves about every 866 samples, a count that does not
    // depend on the sample rate.
    m.eventLevel = std::clamp (m.eventLevel * 0.9992f, -1.0f, 1.0f);
    // The three weights add up to 1, so sources within -1..1 give a result within plus or minus
    // the amount. The callers' bounds on delays and speeds build on that.
    return ((float)polynomialSine (m.phase) * 0.45f + m.randomLevel * 0.35f + m.eventLevel * 0.2f) * steps.amount;
}

// MirroredRing::store of value q in ring q at one index, for rings of one size.
template <size_t count>
inline void storeEach (std::array<MirroredRing, count>& rings, int index, const float* values) noexcept
{
    // The size of ring 0 stands for all of them, and one index serves them all, so rings of
    // different sizes must not be mixed here. Every buffer needs room for two full rounds plus the
    // four extra samples.
    const int size = rings[0].size;
    const bool nearStart = index < 4; // the first ring positions keep a third copy
    for (size_t q = 0; q < count; ++q)
    {
        float* d = rings[q].data.data () + index;
        d[0] = values[q];
        d[size] = values[q];
        if (nearStart)
            d[2 * size] = values[q];
    }
}

// TailCopyRing::store of value q in ring q at one index, for rings of one size.
template <size_t count>
inline void storeEach (std::array<TailCopyRing, count>& rings, int index, const float* values) noexcept
{
    // Each value goes to its ring's main slot; an index below the copy count also writes the slot
    // one ring length later. Leaving out that second write would make reads that run over the end
    // pick up old samples.
    const int size = rings[0].size;
    float* d[count];
    for (size_t q = 0; q < count; ++q)
        d[q] = rings[q].data.data () + index;
    for (size_t q = 0; q < count; ++q)
        d[q][0] = values[q];
    if (index < TailCopyRing::copies) // the first ring positions keep a copy after the end
        for (size_t q = 0; q < count; ++q)
            d[q][size] = values[q];
}

// ln 0.001: pow (0.001, x) is exp (x ln 0.001).
constexpr double logOfThousandth = -6.907755278982137;

// Line lengths in seconds; each line holds trunc(seconds x rate) + 16 samples.
constexpr double resonatorLineSeconds = 0.3;
// The longest matrix delay is 0.9 s x 2.117 x 1.061, about 2.02 s, so 2.5 s leaves headroom.
// Raising the delay knob's span or the ratios has to be checked against this length.
constexpr double matrixLineSeconds = 2.5;
// The longest grain delay is 1.62 s of centre, 0.15 s of half a grain and 0.22 s of scatter, just
// under 2 s.
constexpr double grainLineSeconds = 3.2;
// At the largest size and the widest stretch, the longest stage reaches 2.1 x 1.475 x 23.9 ms,
// about 74 ms.
constexpr double diffusionLineSeconds = 0.16;
// The two fixed feedback delays that use these lines are 17 ms and 19 ms.
constexpr double shiftLineSeconds = 0.08;
} // namespace

//==============================================================================
double EvolutionRamp::stepFor (float knob) const noexcept
{
    // Knob 0 gives a cycle of 2 s, 50 gives 16 s and 100 gives 30 s. At 16 s and 48000 samples per
    // second the phase moves by 1 / 768000 per sample.
    const double period = std::max ((double)std::clamp (knob, 0.0f, 100.0f) * 0.01 * 28.0 + 2.0, 0.25);
    return 1.0 / (period * sampleRate);
}

// Suits a single step; runs at one knob setting work out stepFor once and call advanceBy for each
// sample.
float EvolutionRamp::advance (float knob) noexcept
{
    return advanceBy (stepFor (knob));
}

// Moves the phase on and returns it shaped by p x p x (3 - 2p), which starts and ends a cycle with
// zero slope: phase 0.25 gives 0.15625. At the wrap the returned value drops back to about 0, so
// the caller must move its old targets into the start position on that same sample, or the morph
// would jump. cycleEnded stays set until the caller clears it.
float EvolutionRamp::advanceBy (double step) noexcept
{
    phase += step;
    if (phase >= 1.0)
    {
        // Subtracting 1 rather than setting 0 keeps the overshoot, so the cycle length does not
        // drift.
        phase -= 1.0;
        cycleEnded = true;
    }
    const float p = (float)std::clamp (phase, 0.0, 1.0);
    return p * p * (3.0f - 2.0f * p);
}

// Setting cycleEnded makes the next sample draw fresh targets, and going back to the seed makes
// each reset replay the same series of draws.
void EvolutionRamp::restart () noexcept
{
    phase = 0.0;
    random = seed;
    cycleEnded = true;
}

//==============================================================================
// Evolving Resonator
namespace
{
// The upper partials lie slightly above whole multiples, and the weights fall from partial to
// partial, so the lowest one dominates the sum.
constexpr float resonatorRatio[6] = {1.0f, 2.0f, 3.0f, 4.03f, 5.02f, 6.11f};
constexpr float resonatorWeight[6] = {1.0f, 0.78f, 0.62f, 0.48f, 0.37f, 0.29f};
constexpr float resonatorFeedbackLimit = 0.972f;
// How much of the input each partial's lines take: more for the weaker partials.
constexpr float resonatorInputOf (int k) noexcept
{
    // The first partial takes 0.105 of the input; the sixth, with weight 0.29, takes 0.71 x 0.025
    // + 0.105, about 0.123.
    return (1.0f - resonatorWeight[k]) * 0.025f + 0.105f;
}
constexpr float resonatorInput[6] = {resonatorInputOf (0), resonatorInputOf (1), resonatorInputOf (2),
                                     resonatorInputOf (3), resonatorInputOf (4), resonatorInputOf (5)};

// Each resonator's two lines feed each other by up to 0.03 of their output, so
// with the feedback at its limit the loop could gain 0.2 % per pass and grow
// without end; the feedback gives way first, keeping the loop gain at 0.995.
constexpr float resonatorLoopGainLimit = 0.995f;
} // namespace

// Clears the sound and the morph and drops the held control point, so the next sample works out
// its controls in full. The cached knob powers may stay, because they depend on nothing but the
// knobs.
void EvolvingResonatorEngine::reset () noexcept
{
    for (auto& line : lines)
        line.clear ();
    writeIndex = 0;
    dampLeft = {};
    dampRight = {};
    fromTargets = ResonatorTargets ();
    toTargets = ResonatorTargets ();
    ramp.restart ();
    controlValid = false;
    delaysInside = false;
    sinceControl = nextControl = 0;
    lastMorph = 0.0f;
}

// Starts a new morph cycle: the targets just reached become the start, and five draws per partial
// give the new ones. The order of the draws is part of the result, since all of them come from one
// random sequence; swapping two lines changes every later value.
void EvolvingResonatorEngine::newTargets (float a) noexcept
{
    fromTargets = toTargets;
    const float spread = 0.7f * a + 0.3f;
    for (int i = 0; i < 6; ++i)
    {
        const float t = (float)i / 5.0f;
        toTargets.detune[(size_t)i] = xorshiftBipolar (ramp.random) * (0.115f * t + 0.025f) * (0.75f * a + 0.25f);
        toTargets.level[(size_t)i] = xorshiftBipolar (ramp.random) * (0.62f * t + 0.18f) * spread;
        toTargets.decay[(size_t)i] = xorshiftBipolar (ramp.random) * (0.55f * t + 0.2f) * spread;
        toTargets.damping[(size_t)i] = xorshiftBipolar (ramp.random) * (0.42f * t + 0.16f) * spread;
        toTargets.pan[(size_t)i] = xorshiftBipolar (ramp.random) * (0.55f * t + 0.2f) * spread;
    }
    // The fundamental stays calmer than the partials.
    toTargets.detune[0] *= 0.12f;
    toTargets.decay[0] *= 0.45f;
    toTargets.level[0] *= 0.3f;
    toTargets.pan[0] *= 0.35f;
}

// Turns the knobs, the played pitch and the morph position m into each partial's two periods,
// low-pass factor, feedback, pan and weight. These are the exact values; processSegment calls this
// at control points and draws straight lines between them, because the powers and exponentials
// cost too much for every sample.
void EvolvingResonatorEngine::partialControls (float m, const EffectSlotSettings& s, double rate,
                                               const VoiceActivitySnapshot& activity, PartialControls& out) noexcept
{
    const float a = (float)pct (s, 'F');
    const double h = pct (s, 'H');
    const double pitch = activity.newestFrequency > 20.0f ? (double)activity.newestFrequency : 110.0;
    // The knobs' powers, worked out again only when their knob moves.
    if (knobPowerA != s.macro ('A') || !knobPowersValid)
        powerOfA = std::pow (8.0, pct (s, 'A')), knobPowerA = s.macro ('A');
    // The power runs from 1 to 0.09, which takes the damping cutoff from 13500 Hz down to 1215 Hz.
    if (knobPowerC != s.macro ('C') || !knobPowersValid)
        powerOfC = std::pow (0.09, pct (s, 'C')), knobPowerC = s.macro ('C');
    knobPowersValid = true;
    // Knob H fades from the knob's own pitch to the played one. With A at 50 the own pitch is 55 x
    // 8^0.5 = 155.6 Hz; with H at 50 and a 440 Hz note the result is 77.8 + 220 = 297.8 Hz.
    const double f0 = 55.0 * powerOfA * (1.0 - h) + pitch * h;
    // Pressure adds at most 0.045 to the feedback. That can lift the sum above the permitted loop
    // gain, which renderSample caps afterwards.
    const float press = (float)(pct (s, 'I') * (double)std::clamp (activity.newestPressure, 0.0f, 1.0f) * 0.045);
    const double d = pct (s, 'D');
    const float e = (float)pct (s, 'E');
    const double decaySeconds = 5.2 * pct (s, 'B') + 0.12;
    const float dampingHz = (float)(13500.0 * powerOfC);
    for (int i = 0; i < 6; ++i)
    {
        const auto k = (size_t)i;
        const float t = (float)i / 5.0f;
        const float detune = morph (fromTargets.detune[k], toTargets.detune[k], m, a);
        const float level = morph (fromTargets.level[k], toTargets.level[k], m, a);
        const float decay = morph (fromTargets.decay[k], toTargets.decay[k], m, a);
        const float damping = morph (fromTargets.damping[k], toTargets.damping[k], m, a);
        const float pan = morph (fromTargets.pan[k], toTargets.pan[k], m, a);

        // Knob D stretches the upper partials by up to 3.5 % and the detune comes on top. The
        // limits bound the delay in both directions: 35 Hz is a period of about 29 ms, and 0.42 x
        // the rate is about 2.4 samples.
        const double f = std::clamp ((1.0 + 0.035 * (double)t * d + (double)detune) * (double)resonatorRatio[k] * f0,
                                     35.0, 0.42 * rate);
        const double period = 1.0 / f;
        const float fd = std::clamp ((1.0f + damping) * dampingHz, 300.0f, (float)(0.43 * rate));
        out.period[k] = period;
        // The right line is longer by 0.17 % for the first partial and by 1.02 % for the sixth,
        // plus a small part from the pan, so the two channels beat slowly against each other.
        out.periodRight[k] = period * (1.0 + 0.0017 * (double)(i + 1) + 0.004 * (double)pan);
        out.factor[k] = singlePole::coefficient (singlePole::limitCutoff (fd, rate), rate);
        // A loop that returns once per period needs the gain 0.001^(period / decay) to fall by 60
        // dB in the decay time. At 110 Hz and 0.12 s that is 0.001^0.0758, about 0.593. The floor
        // of 0.08 s keeps the divisor positive when the decay target pulls it down.
        out.ringing[k] =
            (float)std::exp (period / std::max (decaySeconds * (1.0 + (double)decay), 0.08) * logOfThousandth) +
            press;
        // Knob E spreads the partials from left to right in order, the drawn pan shifts them, and
        // the final factor leaves at most 0.42 to either side, so no partial vanishes from a
        // channel.
        out.pan[k] = std::clamp ((2.0f * t - 1.0f) * e + pan * 0.65f, -1.0f, 1.0f) * 0.42f;
        out.weight[k] = std::max (1.0f + level, 0.08f) * resonatorWeight[k];
    }
}

// A single sample is a run of one. The control point and its slopes live in the engine and not in
// the run, so they carry on from one call to the next.
void EvolvingResonatorEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                       double rate, const VoiceActivitySnapshot& activity) noexcept
{
    processSegment (&left, &right, &mixGain, 1, s, rate, activity);
}

// Each sample advances the ramp, draws new targets when a cycle ends, refreshes the control point
// if it is due and then renders. A point is due at the first sample, with new targets, on a moved
// input, or after controlStep samples. In between, renderSample extends the last slope.
void EvolvingResonatorEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                              const EffectSlotSettings& s, double rate,
                                              const VoiceActivitySnapshot& activity) noexcept
{
    const float a = (float)pct (s, 'F');
    const double rampStep = ramp.stepFor (s.macro ('G'));
    // Everything partialControls depends on besides the morph and the targets. A new input to that
    // function has to be added here too, or a change in it would wait for the next regular control
    // point.
    const std::array<float, 12> inputs{s.macro ('A'), s.macro ('B'),        s.macro ('C'),         s.macro ('D'),
                                       s.macro ('E'), s.macro ('F'),        s.macro ('G'),         s.macro ('H'),
                                       s.macro ('I'), activity.newestFrequency, activity.newestPressure, (float)rate};
    // The inputs hold for the run: once a control point has taken them, only
    // a value unequal to itself (not a number) still counts as moved.
    bool inputsMoved = inputs != controlInputs;
    const float e = (float)pct (s, 'E');
    const float crossFeed = 0.03f * e;
    // With knob E at 100 the cross-feed is 0.03 and the limit drops to 0.965. Up to about 77 the
    // fixed limit of 0.972 is the smaller one.
    const float feedbackLimit = std::min (resonatorFeedbackLimit, resonatorLoopGainLimit - crossFeed);

    const auto setSlopes = [] (const PartialControls& to, const PartialControls& from, double span,
                               PartialControls& out)
    {
        const auto slope = [span] (const std::array<double, 6>& t, const std::array<double, 6>& f,
                                   std::array<double, 6>& o)
        {
            for (size_t k = 0; k < 6; ++k)
                o[k] = (t[k] - f[k]) / span;
        };
        slope (to.period, from.period, out.period);
        slope (to.periodRight, from.periodRight, out.periodRight);
        slope (to.factor, from.factor, out.factor);
        slope (to.ringing, from.ringing, out.ringing);
        slope (to.pan, from.pan, out.pan);
        slope (to.weight, from.weight, out.weight);
    };
    for (int j = 0; j < count; ++j)
    {
        // The ramp comes first: when it reports the end of a cycle, m is already near 0 and fits
        // the targets that newTargets moves into the start position.
        const float m = ramp.advanceBy (rampStep);
        bool newSet = false;
        if (ramp.cycleEnded)
        {
            ramp.cycleEnded = false;
            newTargets (a);
            newSet = true;
        }
        if (!controlValid || newSet || inputsMoved)
        {
            // The slope is taken towards the controls one step ahead along the
            // morph's last move (from 0 at the start of a cycle): several values
            // pass through float, whose rounding would swamp a one-sample slope.
            const float move = controlValid && !newSet ? m - lastMorph : 0.0f;
            // The first call gives the exact values for this sample, the second those expected a
            // step later. Without a usable last move both use the same m, so the slopes are 0 and
            // the values hold until the next point.
            partialControls (m, s, rate, activity, heldControls);
            PartialControls ahead;
            partialControls (m + move * (float)controlStep, s, rate, activity, ahead);
            setSlopes (ahead, heldControls, (double)controlStep, controlSlopes);
            controlInputs = inputs;
            inputsMoved = inputs != controlInputs;
            controlValid = true;
            sinceControl = 0;
            nextControl = controlStep;
            // Has to follow every change of the held values or slopes, because renderSample skips
            // the limit checks on the strength of this flag.
            delaysInside = stepStaysInside ();
        }
        else if (++sinceControl >= nextControl)
        {
            PartialControls fresh;
            partialControls (m, s, rate, activity, fresh);
            // The slope is the change since the last point spread over the samples that passed,
            // and it is carried on over the coming step. A pan that went from 0.40 to 0.48 in 16
            // samples moves on by 0.005 per sample; the next exact point removes the error that
            // builds up.
            setSlopes (fresh, heldControls, (double)sinceControl, controlSlopes);
            heldControls = fresh;
            sinceControl = 0;
            nextControl = controlStep;
            delaysInside = stepStaysInside ();
        }
        lastMorph = m;
        renderSample (left[j], right[j], mixGains[j], crossFeed, feedbackLimit);
    }
}

bool EvolvingResonatorEngine::stepStaysInside () const noexcept
{
    // The carried delays move in a straight line from the point to the end of
    // its step; both ends a sample inside the reads' limits keep every sample
    // between them there.
    const double first = 2.0, last = (double)(lines[0].size - 5);
    // An unprepared line makes the upper limit negative, so the answer is false and the checked
    // reads return silence.
    const auto inside = [&] (double held, double slope)
    {
        const double from = held * sampleRate, to = (held + slope * (double)controlStep) * sampleRate;
        return from >= first && from <= last && to >= first && to <= last;
    };
    for (size_t k = 0; k < 6; ++k)
        if (!inside (heldControls.period[k], controlSlopes.period[k]) ||
            !inside (heldControls.periodRight[k], controlSlopes.periodRight[k]))
            return false;
    return true;
}

// Reads all twelve lines, damps them, sums the partials into the output and stores the new line
// inputs. The control values are the held ones plus slope x samples since the point.
void EvolvingResonatorEngine::renderSample (float& left, float& right, float mixGain, float crossFeed,
                                            float feedbackLimit) noexcept
{
    // At a control point since is 0 and every value is the exact one.
    const double since = (double)sinceControl;
    const PartialControls& held = heldControls;
    const PartialControls& slopes = controlSlopes;
    alignas (16) double delayLeft[6], delayRight[6], factor[6], ringing[6], pan[6], weight[6];
    for (size_t k = 0; k < 6; ++k)
    {
        delayLeft[k] = (held.period[k] + slopes.period[k] * since) * sampleRate;
        delayRight[k] = (held.periodRight[k] + slopes.periodRight[k] * since) * sampleRate;
        factor[k] = held.factor[k] + slopes.factor[k] * since;
        ringing[k] = held.ringing[k] + slopes.ringing[k] * since;
        pan[k] = held.pan[k] + slopes.pan[k] * since;
        weight[k] = held.weight[k] + slopes.weight[k] * since;
    }

    const float dryLeft = left, dryRight = right;
    float toLeft[6], toRight[6];
    float sumLeft = 0.0f, sumRight = 0.0f;
    for (size_t k = 0; k < 6; ++k)
    {
        // One factor for both channels' low-passes.
        const float f = (float)factor[k];
        float readLeft = 0.0f, readRight = 0.0f;
        if (delaysInside)
            readRingPairInside (lines[k], delayLeft[k], lines[6 + k], delayRight[k], writeIndex, readLeft, readRight);
        else
            readRingPair (lines[k], delayLeft[k], lines[6 + k], delayRight[k], writeIndex, readLeft, readRight);
        const float yLeft = singlePole::step (dampLeft[k], readLeft, f);
        const float yRight = singlePole::step (dampRight[k], readRight, f);

        // The cap comes after the interpolation and the pressure, since either can carry the
        // feedback past the limit that keeps the loop from growing.
        const float fb = std::min ((float)ringing[k], feedbackLimit);
        const float in = resonatorInput[k];
        // A line takes back its own damped output, a share of the input and a little of the other
        // channel's line of the same partial. The cross-feed counts towards the loop gain, so a
        // larger one needs a lower feedbackLimit.
        toLeft[k] = yLeft * fb + in * dryLeft + yRight * crossFeed;
        toRight[k] = yRight * fb + in * dryRight + yLeft * crossFeed;

        const float p = (float)pan[k];
        const float w = (float)weight[k];
        // A pan of 0.42 gives the left channel 0.58 and the right 1.42 of the partial; 4.5 % of
        // the opposite line is added to either side.
        sumLeft += (1.0f - p) * yLeft * w + yRight * w * 0.045f;
        sumRight += (1.0f + p) * yRight * w + yLeft * w * 0.045f;
    }
    // Each partial's lines are read before they are written, and no partial
    // reads another's, so the writes can all come after the reads.
    const int n = lines[0].size;
    if (n != 0)
    {
        float values[12];
        for (size_t k = 0; k < 6; ++k)
        {
            values[k] = toLeft[k];
            values[6 + k] = toRight[k];
        }
        storeEach (lines, writeIndex, values);
        if (++writeIndex >= n)
            writeIndex = 0;
    }

    const float g = mixOf (mixGain);
    // The dry signal stays at full level and the mix gain scales the added resonance alone.
    left = dryLeft + sumLeft * 0.22f * g;
    right = dryRight + sumRight * 0.22f * g;
}

//==============================================================================
// Evolving Diffusion
namespace
{
// The left chain runs through these from short to long and the right chain from long to short, so
// the two channels smear the same input differently.
constexpr float diffusionBaseMs[6] = {3.1f, 5.3f, 7.7f, 11.3f, 17.1f, 23.9f};
}

// After this both target sets are at their defaults and the ramp asks for a new set, so the first
// cycle morphs from the default to the first draw.
void EvolvingDiffusionEngine::reset () noexcept
{
    for (auto& line : lines)
        line.clear ();
    writeIndex = 0;
    dampLeft = dampRight = 0.0f;
    fromTargets = DiffusionTargets ();
    toTargets = DiffusionTargets ();
    ramp.restart ();
}

// The later stages get wider ranges: the left length varies by up to 0.2 for stage 0 and 0.475 for
// stage 5. Knob F acts twice, here through the spread and again as the amount of the morph, so at
// 0 the draws still happen but have no effect.
void EvolvingDiffusionEngine::newTargets (float a) noexcept
{
    fromTargets = toTargets;
    const float spread = 0.7f * a + 0.3f;
    for (int i = 0; i < 6; ++i)
    {
        const auto k = (size_t)i;
        toTargets.lengthLeft[k] = xorshiftBipolar (ramp.random) * (0.2f + 0.055f * (float)i) * spread;
        toTargets.coefficient[k] = xorshiftBipolar (ramp.random) * (0.045f + 0.018f * (float)i) * spread;
        toTargets.lengthRight[k] = xorshiftBipolar (ramp.random) * (0.15f + 0.05f * (float)i) * spread;
    }
    toTargets.damping = xorshiftBipolar (ramp.random) * 0.52f * spread;
    toTargets.level = xorshiftBipolar (ramp.random) * 0.28f * spread;
}

void EvolvingDiffusionEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                       double rate, const VoiceActivitySnapshot& activity) noexcept
{
    processSegment (&left, &right, &mixGain, 1, s, rate, activity);
}

// Sends each channel through six all-pass stages in series, then through a low-pass, a soft
// limiter and a width control. Knob values are worked out once per run; lengths and coefficients
// follow the morph on every sample.
void EvolvingDiffusionEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                              const EffectSlotSettings& s, double rate,
                                              const VoiceActivitySnapshot& activity) noexcept
{
    const float a = (float)pct (s, 'F');
    const double rampStep = ramp.stepFor (s.macro ('G'));
    // With A and C at 100 this is 0.8936, and with both at 0 it is 0.22. The stage gains are
    // limited to 0.87 later, which keeps every all-pass loop below unity.
    const float gBase = 0.13f * (0.72f * (float)pct (s, 'C')) + (0.58f * (float)pct (s, 'A') + 0.22f);
    const double size = 1.6 * pct (s, 'B') + 0.5;
    // Lasts for the whole run handed in while either event flag is set, and raises the drive into
    // the soft limiter by up to 24 %.
    const float bloom = (activity.noteOnThisBlock != 0 || activity.allReleasedThisBlock != 0) ? (float)(0.24 * pct (s, 'H')) : 0.0f;
    const float dampingHz = (float)(16500.0 * std::pow (0.07, pct (s, 'D')));
    const float highest = (float)(0.43 * rate);
    const float width = (float)pct (s, 'E');
    const float levelKnob = (float)(0.65 * pct (s, 'I') + 0.5);
    // The stages' base lengths in milliseconds, as doubles, for the left and
    // the right chain.
    alignas (16) double baseLeft[8] = {}, baseRight[8] = {};
    for (int i = 0; i < 6; ++i)
    {
        baseLeft[i] = (double)diffusionBaseMs[i];
        baseRight[i] = (double)diffusionBaseMs[5 - i];
    }
    // Each stage's morph start and (target - start), for two lengths and the
    // coefficient, padded to two registers.
    alignas (16) float morphFrom[3][8] = {}, morphDelta[3][8] = {};
    // Stands at false until fillMorph works it out, which happens on the first sample of the run,
    // before any read.
    bool delaysInside = false;
    const auto fillMorph = [&]
    {
        for (size_t k = 0; k < 6; ++k)
        {
            morphFrom[0][k] = fromTargets.lengthLeft[k];
            morphDelta[0][k] = toTargets.lengthLeft[k] - fromTargets.lengthLeft[k];
            morphFrom[1][k] = fromTargets.coefficient[k];
            morphDelta[1][k] = toTargets.coefficient[k] - fromTargets.coefficient[k];
            morphFrom[2][k] = fromTargets.lengthRight[k];
            morphDelta[2][k] = toTargets.lengthRight[k] - fromTargets.lengthRight[k];
        }
        // A morphed length lies between its start and its target (times the
        // amount); with a margin for rounding, the stretches and so the delays
        // of the whole cycle are bounded, and when the bounds lie inside the
        // lines' limits the reads need no check.
        float widest = 0.0f;
        for (size_t k = 0; k < 6; ++k)
            widest = std::max ({widest, std::abs (fromTargets.lengthLeft[k]), std::abs (toTargets.lengthLeft[k]),
                                std::abs (fromTargets.lengthRight[k]), std::abs (toTargets.lengthRight[k])});
        const double reach = (double)widest * (double)a + 1.0e-5;
        // Takes the shortest base without the right chain's factor of 1.071, while the line below
        // takes the longest base with it, so the pair of bounds covers both chains. At 48000
        // samples per second, size 2.1 and a reach of 0.475 the longest comes to about 3806
        // samples.
        const double shortest = std::max (1.0 - reach, 0.55) * size * (double)diffusionBaseMs[0] * 0.001 * sampleRate;
        const double longest = (1.0 + reach) * size * (double)diffusionBaseMs[5] * 1.071 * 0.001 * sampleRate;
        delaysInside = shortest >= 2.0 && longest <= (double)(lines[0].size - 5);
    };
    // The morph arrays are local to the run, so they must be filled at its first sample even when
    // no new targets were drawn.
    bool morphStale = true;

    for (int j = 0; j < count; ++j)
    {
        const float m = ramp.advanceBy (rampStep);
        if (ramp.cycleEnded)
        {
            ramp.cycleEnded = false;
            newTargets (a);
            morphStale = true;
        }

        if (morphStale)
        {
            fillMorph ();
            morphStale = false;
        }
        const bool inside = delaysInside;
        // Every stage's gains and delays at once: four stages to a float
        // register, two to a double one, with the scalar operations in the
        // scalar order, so the same values.
        alignas (16) float gain[8], gainRight[8];
        alignas (16) double delayLeft[8], delayRight[8];
#if defined(__SSE2__)
        const __m128 position = _mm_set1_ps (m), amount = _mm_set1_ps (a), one = _mm_set1_ps (1.0f),
                     shortest = _mm_set1_ps (0.55f);
        // Lanes 6 and 7 are padding: their bases are zero and the loops that read the lines stop
        // at stage 5, so their results go unused.
        for (int i = 0; i < 8; i += 4)
        {
            const auto morphed = [&] (const float* from, const float* delta)
            { return _mm_mul_ps (_mm_add_ps (_mm_load_ps (from + i), _mm_mul_ps (_mm_load_ps (delta + i), position)), amount); };
            const __m128 lengthLeft = morphed (morphFrom[0], morphDelta[0]);
            const __m128 coefficient = morphed (morphFrom[1], morphDelta[1]);
            const __m128 lengthRight = morphed (morphFrom[2], morphDelta[2]);
            // The maximum inside the minimum is the clamp to 0.08 .. 0.87; the right gain is then
            // taken from the limited left one.
            const __m128 g = _mm_min_ps (_mm_set1_ps (0.87f),
                                         _mm_max_ps (_mm_set1_ps (0.08f), _mm_add_ps (_mm_set1_ps (gBase), coefficient)));
            _mm_store_ps (gain + i, g);
            _mm_store_ps (gainRight + i,
                          _mm_min_ps (_mm_set1_ps (0.87f),
                                      _mm_max_ps (_mm_set1_ps (0.05f), _mm_mul_ps (g, _mm_set1_ps (0.985f)))));
            const __m128 stretchLeft = _mm_max_ps (shortest, _mm_add_ps (one, lengthLeft));
            const __m128 stretchRight = _mm_max_ps (shortest, _mm_add_ps (one, lengthRight));
            const __m128d sizes = _mm_set1_pd (size), milli = _mm_set1_pd (0.001), rate2 = _mm_set1_pd (sampleRate);
            for (int h = 0; h < 4; h += 2)
            {
                // Widening takes the two low floats, so for the second half the two high lanes are
                // moved down first.
                const __m128d sl = _mm_cvtps_pd (h == 0 ? stretchLeft : _mm_movehl_ps (stretchLeft, stretchLeft));
                const __m128d sr = _mm_cvtps_pd (h == 0 ? stretchRight : _mm_movehl_ps (stretchRight, stretchRight));
                _mm_store_pd (delayLeft + i + h,
                              _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (sl, sizes), _mm_load_pd (baseLeft + i + h)),
                                                      milli),
                                          rate2));
                _mm_store_pd (delayRight + i + h,
                              _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (sr, sizes),
                                                                              _mm_load_pd (baseRight + i + h)),
                                                                  _mm_set1_pd (1.071)),
                                                      milli),
                                          rate2));
            }
        }
#else
        // The same sums one stage at a time. A change to a constant or to the order of operations
        // belongs in both branches, or the builds would differ in sound.
        for (int i = 0; i < 6; ++i)
        {
            const float lengthLeft = (morphFrom[0][i] + morphDelta[0][i] * m) * a;
            const float coefficient = (morphFrom[1][i] + morphDelta[1][i] * m) * a;
            const float lengthRight = (morphFrom[2][i] + morphDelta[2][i] * m) * a;
            gain[i] = std::clamp (gBase + coefficient, 0.08f, 0.87f);
            gainRight[i] = std::clamp (gain[i] * 0.985f, 0.05f, 0.87f);
            delayLeft[i] = (double)std::max (1.0f + lengthLeft, 0.55f) * size * baseLeft[i] * 0.001 * sampleRate;
            delayRight[i] =
                (double)std::max (1.0f + lengthRight, 0.55f) * size * baseRight[i] * 1.071 * 0.001 * sampleRate;
        }
#endif
        // No stage reads a line another stage writes, so every read can come
        // first and every write after.
        float readLeft[6], readRight[6];
        for (size_t k = 0; k < 6; ++k)
            if (inside)
                readRingPairInside (lines[k], delayLeft[k], lines[6 + k], delayRight[k], writeIndex, readLeft[k],
                                    readRight[k]);
            else
                readRingPair (lines[k], delayLeft[k], lines[6 + k], delayRight[k], writeIndex, readLeft[k],
                              readRight[k]);

        const float dryLeft = left[j], dryRight = right[j];
        float xL = dryLeft, xR = dryRight;
        float toLeft[6], toRight[6];
        for (size_t k = 0; k < 6; ++k)
        {
            // One all-pass stage: the output is the delayed sample minus g x input, and the line
            // stores the input plus g x output. With g 0.5, input 1 and an empty line, the output
            // is -0.5 and 0.75 is stored. Each stage's output feeds the next one within the same
            // sample, so the stages must run in order.
            const float g = gain[k];
            const float yL = readLeft[k] - g * xL;
            toLeft[k] = yL * g + xL;
            xL = yL;

            const float gR = gainRight[k];
            const float yR = readRight[k] - gR * xR;
            toRight[k] = yR * gR + xR;
            xR = yR;
        }
        if (lines[0].size != 0)
        {
            float values[12];
            for (size_t k = 0; k < 6; ++k)
            {
                values[k] = toLeft[k];
                values[6 + k] = toRight[k];
            }
            storeEach (lines, writeIndex, values);
            if (++writeIndex >= lines[0].size)
                writeIndex = 0;
        }

        // The damping target bends the cutoff around the knob's value on every sample, so the
        // filter factor cannot be taken once per run.
        const float damping = morph (fromTargets.damping, toTargets.damping, m, a);
        const float level = morph (fromTargets.level, toTargets.level, m, a);
        const float fd = std::clamp ((1.0f + damping) * dampingHz, 350.0f, highest);
        // One factor for both channels' low-passes.
        const float factor = singlePole::coefficient (singlePole::limitCutoff (fd, rate), rate);
        // The returned value is not needed: the step updates the state passed in, and the lines
        // below read the filtered sample from there.
        singlePole::step (dampLeft, xL, factor);
        singlePole::step (dampRight, xR, factor);

        const float tL = rationalTanh ((1.0f + bloom) * dampLeft);
        const float tR = rationalTanh ((1.0f + bloom) * dampRight);
        // Width scales the difference between the channels. From 0.6 and 0.2 come mid 0.4 and side
        // 0.2; at width 0.5 the result is 0.5 and 0.3, and at width 0 both sides get 0.4.
        const float mid = (tL + tR) * 0.5f;
        const float side = (tL - tR) * 0.5f * width;
        const float lvl = levelKnob * std::max (1.0f + level, 0.45f);
        const float g = mixOf (mixGains[j]);
        left[j] = dryLeft + (mid + side) * lvl * g;
        right[j] = dryRight + (mid - side) * lvl * g;
    }
}

//==============================================================================
// Feedback Matrix
void FeedbackMatrixEngine::reset () noexcept
{
    // Empties the lines and low-passes and prepares the modulator again at the engine's rate,
    // which is why prepare sets that rate before it resets the engines.
    for (auto& line : lines)
        line.clear ();
    writeIndex = 0;
    damp = {};
    modulator.prepare (sampleRate);
}

void FeedbackMatrixEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain, double rate,
                                    const VoiceActivitySnapshot& activity) noexcept
{
    processSegment (&left, &right, &mixGain, 1, s, rate, activity);
}

// Four delay lines feed one another through a mixing matrix. Each sample reads and damps all four,
// mixes them, adds the input and stores the limited sums; the output is taken from the damped
// reads.
void FeedbackMatrixEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                           const EffectSlotSettings& s, double rate,
                                           const VoiceActivitySnapshot& activity) noexcept
{
    // The uneven ratios keep the four echoes from falling on one another. The base delay below
    // runs from 0.04 s to 0.9 s.
    constexpr double ratio[4] = {1.0, 1.333, 1.667, 2.117};
    const MotionSteps motion = motionSteps (modulator, s.macro ('G'), s.macro ('F'));
    const double baseDelay = 0.86 * pct (s, 'A') + 0.04;
    const float dampingHz = (float)(18000.0 * std::pow (0.07, pct (s, 'C')));
    // One factor for the four low-passes.
    const float factor = singlePole::coefficient (singlePole::limitCutoff (dampingHz, rate), rate);
    double delaySlope[4];
    for (int i = 0; i < 4; ++i)
        delaySlope[i] = 0.025 + 0.012 * (double)i;

    const float skew = 2.0f * (float)pct (s, 'D') - 1.0f;
    // The two shares add up to 1, so turning knob D moves weight between matrix rows without
    // raising the feedback. At 50 a line gets its own row alone; at either end it gets 0.76 of its
    // own and 0.24 of a neighbour's.
    const float own = 1.0f - 0.24f * std::abs (skew);
    const float neighbourShare = 0.24f * std::abs (skew);
    const float inputGain = 0.18f + (activity.noteOnThisBlock != 0 ? (float)(0.16 * pct (s, 'H')) : 0.0f);
    // At most 0.91 here and 0.08 from the cross path below make 0.99, which keeps the linear part
    // of the loop under unity even with every knob at 100. Raising one needs room taken from the
    // other.
    const float feedback = (float)(0.91 * pct (s, 'B'));
    const float cross = (float)(pct (s, 'I') * 0.08);
    const float width = (float)pct (s, 'E');
    int neighbour[4];
    for (int i = 0; i < 4; ++i)
        neighbour[i] = skew > 0.0f ? (i + 1) % 4 : (i + 3) % 4;

    for (int j = 0; j < count; ++j)
    {
        const float mod = nextMotion (modulator, motion, activity);
        double delay[4];
        for (int i = 0; i < 4; ++i)
            delay[i] = (1.0 + (double)mod * delaySlope[i]) * baseDelay * ratio[i] * sampleRate;
        float o[4];
        readRingPair (lines[0], delay[0], lines[1], delay[1], writeIndex, o[0], o[1]);
        readRingPair (lines[2], delay[2], lines[3], delay[3], writeIndex, o[2], o[3]);
        for (int i = 0; i < 4; ++i)
            o[i] = singlePole::step (damp[(size_t)i], o[i], factor);
        // The sums and differences, halved, preserve energy: an echo of 1 in one line alone comes
        // out as 0.5 in all four rows, and 4 x 0.25 is 1 again. A larger factor would make the
        // loop gain grow.
        const float h[4] = {(o[0] + o[1] + o[2] + o[3]) * 0.5f, (o[0] - o[1] + o[2] - o[3]) * 0.5f,
                            (o[0] + o[1] - o[2] - o[3]) * 0.5f, (o[0] - o[1] - o[2] + o[3]) * 0.5f};

        const float dryLeft = left[j], dryRight = right[j];
        float x[4];
        for (int i = 0; i < 4; ++i)
        {
            const float dry = (i % 2 == 0) ? dryLeft : dryRight;
            x[i] = (neighbourShare * h[neighbour[i]] + own * h[i]) * feedback + inputGain * dry +
                   o[(i + 1) % 4] * cross;
        }
        // The lines store the four sums through tanh, on four lanes at once.
        float limited[4];
        _mm_storeu_ps (limited, rationalTanh (_mm_loadu_ps (x)));
        if (lines[0].size != 0)
        {
            storeEach (lines, writeIndex, limited);
            if (++writeIndex >= lines[0].size)
                writeIndex = 0;
        }

        const float l = (o[0] + o[2]) * 0.42f, r = (o[1] + o[3]) * 0.42f;
        const float mid = (l + r) * 0.5f;
        const float side = (l - r) * 0.5f * width;
        const float g = mixOf (mixGains[j]);
        left[j] = dryLeft + (mid + side) * g;
        right[j] = dryRight + (mid - side) * g;
    }
}

//==============================================================================
// Spectral Animator
double SvfBandState::bandPass (double x, double g, double k) noexcept
{
    // A state-variable filter solved without a delay in its loop: g is the warped tuning tan(pi f
    // / rate) and k the damping, one over the resonance. The two states belong to one channel of
    // one band and must be stepped exactly once per sample. For positive g and k the divisor is
    // above 1.
    const double c1 = 1.0 / (1.0 + g * (g + k));
    const double c2 = g * c1;
    const double c3 = g * c2;
    const double d = x - ic2;
    const double bp = c1 * ic1 + c2 * d;
    const double lp = ic2 + c2 * ic1 + c3 * d;
    ic1 = 2.0 * bp - ic1;
    ic2 = 2.0 * lp - ic2;
    return bp;
}

// Clears the filter states and forces a fresh tuning on the next sample. Values cached from the
// knobs stay valid, since they do not depend on the sound.
void SpectralAnimatorEngine::reset () noexcept
{
    bandsLeft = {};
    bandsRight = {};
    modulator.prepare (sampleRate);
    controlValid = false;
    sinceControl = nextControl = 0;
    heldMix.forget ();
}

// Fills entries 0 to 7 with the left bands' tunings and 8 to 15 with the right ones, from the
// cached centre and detune factors; process must therefore refresh those first.
void SpectralAnimatorEngine::tuneBands (double mod, double spread, double press, double rate,
                                        std::array<double, 16>& tuning) const noexcept
{
    for (int i = 0; i < 8; ++i)
    {
        // Places the bands evenly from -1 to 1. The exponent is in octaves, so with centre 180 Hz,
        // spread 0.45 and no modulation or pressure the outer bands lie at about 132 Hz and 246
        // Hz.
        const double pos = 2.0 * ((double)i / 7.0 - 0.5);
        const double e = (0.12 + 0.03 * (double)i) * mod + pos * press + pos * spread;
        const double fL = std::clamp (std::exp2 (e) * centre, 40.0, 0.42 * rate);
        // The tangent rises without bound towards half the sample rate; the limit of 0.45 x the
        // rate stays below that point.
        tuning[(size_t)i] = std::tan (pi * std::clamp (fL, 20.0, 0.45 * rate) / rate);
        // Odd bands go up and even ones down on the right, starting from the left band's limited
        // frequency. At full detune that is 0.045 octave, about 3 %.
        const double fR = std::clamp (fL * (i % 2 == 1 ? detuneUp : detuneDown), 20.0, 0.45 * rate);
        tuning[(size_t)(8 + i)] = std::tan (pi * fR / rate);
    }
}

// Advances the modulator, refreshes whatever depends on a moved knob, brings the sixteen tunings
// up to date and runs the input through eight parallel bands per channel. The tunings are exact at
// control points and follow a straight line in between, which spares a tangent and a power per
// band on most samples.
void SpectralAnimatorEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                      double rate, const VoiceActivitySnapshot& activity) noexcept
{
    // The countdown falls by one per sample and rises again when a new random target is drawn, so
    // a rise across the call reveals the draw. The modulation bends there, and an old slope would
    // lead the tuning the wrong way.
    const int32_t countdownBefore = modulator.countdown;
    const double mod = modulator.next (s.macro ('F'), s.macro ('E'), activity);
    const bool newRandomStep = modulator.countdown > countdownBefore;
    // The centre runs from 180 Hz to 3240 Hz. It is worked out again only when the knob differs
    // from the value remembered beside it, so the two must be updated together.
    if (!knobValuesValid || knobA != s.macro ('A'))
        centre = 180.0 * std::pow (18.0, pct (s, 'A')), knobA = s.macro ('A');
    if (!knobValuesValid || knobG != s.macro ('G'))
    {
        detuneUp = std::pow (2.0, 0.045 * pct (s, 'G'));
        detuneDown = std::pow (2.0, -0.045 * pct (s, 'G'));
        knobG = s.macro ('G');
    }
    if (!knobValuesValid || knobD != s.macro ('D'))
    {
        const double tilt = 2.0 * pct (s, 'D') - 1.0;
        for (int i = 0; i < 8; ++i)
        {
            const double pos = 2.0 * ((double)i / 7.0 - 0.5);
            // The outermost bands change by up to 5 dB in opposite directions: with D at 100 band
            // 7 gets a gain of about 1.78 and band 0 about 0.56.
            bandGains[(size_t)i] = std::pow (10.0f, (float)(pos * tilt * 5.0 / 20.0));
        }
        knobD = s.macro ('D');
    }
    knobValuesValid = true;
    const double spread = 2.4 * pct (s, 'B') + 0.45;
    // Damping falls from 1 to 1/14 as the knob rises, which narrows the bands and makes them ring
    // longer.
    const double k = 1.0 / (1.0 + 13.0 * pct (s, 'C'));
    const double press = pct (s, 'H') * (double)activity.newestPressure * 0.1;
    const double focus = pct (s, 'I');

    const std::array<float, 6> inputs{s.macro ('A'), s.macro ('B'), s.macro ('G'),
                                      s.macro ('H'), activity.newestPressure, (float)rate};
    const bool event = activity.noteOnThisBlock != 0 || activity.allReleasedThisBlock != 0;
    std::array<double, 16> tuning;
    if (!controlValid || inputs != controlInputs || event || newRandomStep)
    {
        tuneBands (mod, spread, press, rate, heldTuning);
        tuningSlope = {};
        controlInputs = inputs;
        controlValid = true;
        sinceControl = 0;
        // One sample later a second exact point follows, which gives a true slope; from then on
        // the points are controlStep apart. While an event flag is set, this branch runs on every
        // sample.
        nextControl = 1;
        tuning = heldTuning;
    }
    else if (++sinceControl >= nextControl)
    {
        tuneBands (mod, spread, press, rate, tuning);
        // The span is 1 right after a forced point and the full step otherwise, so the division
        // must use the samples actually counted.
        const double span = (double)sinceControl;
        for (size_t b = 0; b < 16; ++b)
            tuningSlope[b] = (tuning[b] - heldTuning[b]) / span;
        heldTuning = tuning;
        sinceControl = 0;
        nextControl = controlStep;
    }
    else
    {
        const double since = (double)sinceControl;
        for (size_t b = 0; b < 16; ++b)
            tuning[b] = heldTuning[b] + tuningSlope[b] * since;
    }

    float sumL = 0.0f, sumR = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        const float bandGain = bandGains[(size_t)i];
        // All bands hear the same input, as left and right are not overwritten until the mix at
        // the end.
        const double bpL = bandsLeft[(size_t)i].bandPass ((double)left, tuning[(size_t)i], k);
        const double bpR = bandsRight[(size_t)i].bandPass ((double)right, tuning[(size_t)(8 + i)], k);
        sumL += (float)bpL * bandGain;
        sumR += (float)bpR * bandGain;
    }

    const float wetLevel = (float)(0.3 * (0.65 + 0.35 * focus));
    const float leak = (float)((1.0 - focus) * 0.12);
    const float wetLeft = sumL * wetLevel + leak * left;
    const float wetRight = sumR * wetLevel + leak * right;
    heldMix.apply (wetLeft, wetRight, mixGain, left, right);
}

//==============================================================================
// Granular Motion
namespace
{
constexpr float granularLoopGainLimit = 0.99f;
}

// The grains go back to their starting phases; clearing them to zero instead would put all six in
// step.
void GranularMotionEngine::reset () noexcept
{
    lineLeft.clear ();
    lineRight.clear ();
    writeIndex = 0;
    grainPhases = startPhases;
    modulator.prepare (sampleRate);
    heldMix.forget ();
}

void GranularMotionEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain, double rate,
                                    const VoiceActivitySnapshot& activity) noexcept
{
    processSegment (&left, &right, &mixGain, 1, s, rate, activity);
}

// Six overlapping grains read a pair of lines at moving delays under a window, and their sum feeds
// back into the lines. Each sample updates all phases and delays first, then reads, limits the
// feedback, stores and mixes.
void GranularMotionEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                           const EffectSlotSettings& s, double rate,
                                           const VoiceActivitySnapshot& activity) noexcept
{
    const MotionSteps motion = motionSteps (modulator, s.macro ('H'), s.macro ('G'));
    const double centreDelay = 1.6 * pct (s, 'A') + 0.02;
    const double grainSeconds = 0.285 * pct (s, 'B') + 0.015;
    // The grain length in samples; a phase goes through 0..1 in that many samples at speed 1.
    const double len = std::max (grainSeconds, 0.006) * rate;
    const double scatter = 0.22 * pct (s, 'C');
    const double p = 2.0 * pct (s, 'D') - 1.0;
    const float density = (float)(0.7 * pct (s, 'E') + 0.3);
    const double rightWander = 0.5 * pct (s, 'I') + 0.5;
    const float feedbackKnob = (float)(0.88 * pct (s, 'F'));
    // A grain reads at least 1 ms back and at most the centre, half a grain
    // and the scatter (each wander is at most the scatter): while every phase
    // lies in 0 .. 1, these limits hold.
    const double longest = centreDelay + 0.5 * grainSeconds + scatter + 0.001;
    const bool delaysInside = 0.001 * sampleRate >= 2.0 && longest * sampleRate <= (double)(lineLeft.size - 5);
    // Each grain's speed is base + slope x the modulation; its wander is the
    // sine of its own offset plus the phase, by the sum of angles.
    double speedBase[6], speedSlope[6], offsetSine[6], offsetCosine[6];
    for (int i = 0; i < 6; ++i)
    {
        // With D at either end and full modulation the speeds lie between 1 - 0.55 - 0.31 = 0.14
        // and 1.86, so every grain keeps moving forwards and never steps a whole turn in one
        // sample.
        speedBase[i] = 1.0 + (0.15 + 0.08 * (double)i) * p;
        speedSlope[i] = 0.16 + 0.03 * (double)i;
        // Fixed offsets let the wander be found as sin(offset) x cos(phase) + cos(offset) x
        // sin(phase), from the sine and cosine the window already needs.
        offsetSine[i] = std::sin (twoPi * 0.213 * (double)i);
        offsetCosine[i] = std::cos (twoPi * 0.213 * (double)i);
    }

    for (int j = 0; j < count; ++j)
    {
        const double mod = nextMotion (modulator, motion, activity);
        // Each grain's phase, window and two delays, two grains at a time;
        // then the reads and sums in grain order.
        alignas (16) double delayLeft[6], delayRight[6];
        alignas (16) float window[8];
        // A phase that is not a number (a broken modulation) stays one; its
        // grains' reads go through the checks.
        bool phasesInside = true;
#if defined(__SSE2__)
        const __m128d modulation = _mm_set1_pd (mod);
        for (int i = 0; i < 6; i += 2)
        {
            __m128d phase = _mm_loadu_pd (grainPhases.data () + i);
            phase = _mm_add_pd (phase, _mm_div_pd (_mm_add_pd (_mm_loadu_pd (speedBase + i),
                                                               _mm_mul_pd (_mm_loadu_pd (speedSlope + i), modulation)),
                                                   _mm_set1_pd (len)));
            // The step is always positive and below one grain: one turn at most.
            phase = _mm_sub_pd (phase, _mm_and_pd (_mm_cmpge_pd (phase, _mm_set1_pd (1.0)), _mm_set1_pd (1.0)));
            const __m128d inside =
                _mm_and_pd (_mm_cmpge_pd (phase, _mm_setzero_pd ()), _mm_cmplt_pd (phase, _mm_set1_pd (1.0)));
            // Reached by a phase outside 0..1 or one that is not a number, as both fail the
            // comparisons. The floor brings a finite one back; the flag then keeps an unusable one
            // away from the unchecked reads.
            if (_mm_movemask_pd (inside) != 3)
            {
                alignas (16) double lanes[2];
                _mm_store_pd (lanes, phase);
                for (double& lane : lanes)
                {
                    if (!(lane >= 0.0 && lane < 1.0))
                        lane -= std::floor (lane);
                    phasesInside = phasesInside && lane >= 0.0 && lane < 1.0;
                }
                phase = _mm_load_pd (lanes);
            }
            _mm_storeu_pd (grainPhases.data () + i, phase);

            __m128d sine, cosine;
            sineAndCosineOfTurnsPair (phase, sine, cosine);
            // The window is 0 at phase 0 and 1 at phase 0.5. Because a grain is silent where its
            // phase wraps, the jump of its delay there is not heard.
            const __m128 w = _mm_cvtpd_ps (_mm_sub_pd (_mm_set1_pd (0.5), _mm_mul_pd (_mm_set1_pd (0.5), cosine)));
            _mm_storel_pi ((__m64*)(void*)(window + i), w);
            const __m128d wander = _mm_mul_pd (_mm_add_pd (_mm_mul_pd (_mm_loadu_pd (offsetSine + i), cosine),
                                                           _mm_mul_pd (_mm_loadu_pd (offsetCosine + i), sine)),
                                               _mm_set1_pd (scatter));
            // The two channels sweep in opposite directions. At phase 0.25 with centre 0.5 s,
            // grain 0.1 s and no scatter, the left delay is 0.475 s and the right one 0.5 + 0.71 x
            // 0.025 = 0.51775 s.
            const __m128d centred = _mm_sub_pd (phase, _mm_set1_pd (0.5));
            const __m128d shortest = _mm_set1_pd (0.001), rate2 = _mm_set1_pd (sampleRate);
            const __m128d dL = _mm_max_pd (
                shortest, _mm_add_pd (_mm_add_pd (_mm_set1_pd (centreDelay),
                                                  _mm_mul_pd (centred, _mm_set1_pd (grainSeconds))),
                                      wander));
            const __m128d dR = _mm_max_pd (
                shortest,
                _mm_sub_pd (_mm_sub_pd (_mm_set1_pd (centreDelay),
                                        _mm_mul_pd (_mm_mul_pd (_mm_set1_pd (0.71), centred),
                                                    _mm_set1_pd (grainSeconds))),
                            _mm_mul_pd (_mm_set1_pd (rightWander), wander)));
            _mm_store_pd (delayLeft + i, _mm_mul_pd (dL, rate2));
            _mm_store_pd (delayRight + i, _mm_mul_pd (dR, rate2));
        }
#else
        for (int i = 0; i < 6; ++i)
        {
            // Does one grain at a time what the branch above does in pairs; the two have to be
            // changed together.
            double& phase = grainPhases[(size_t)i];
            phase += (speedBase[i] + speedSlope[i] * mod) / len;
            if (phase >= 1.0)
                phase -= 1.0;
            if (!(phase >= 0.0 && phase < 1.0))
                phase -= std::floor (phase);
            phasesInside = phasesInside && phase >= 0.0 && phase < 1.0;
            const double ph = phase;
            double sine = 0.0, cosine = 1.0;
            sineAndCosineOfTurns (ph, sine, cosine);
            window[i] = (float)(0.5 - 0.5 * cosine);
            const double wander = (offsetSine[i] * cosine + offsetCosine[i] * sine) * scatter;
            delayLeft[i] = std::max (centreDelay + (ph - 0.5) * grainSeconds + wander, 0.001) * sampleRate;
            delayRight[i] =
                std::max (centreDelay - 0.71 * (ph - 0.5) * grainSeconds - rightWander * wander, 0.001) * sampleRate;
        }
#endif
        float sumLeft = 0.0f, sumRight = 0.0f, grainGain = 0.0f;
        // The unchecked read needs both conditions: the delay bound was worked out for phases
        // within 0..1 and says nothing about others.
        const bool inside = delaysInside && phasesInside;
        for (int i = 0; i < 6; ++i)
        {
            float readLeft = 0.0f, readRight = 0.0f;
            if (inside)
                readRingPairInside (lineLeft, delayLeft[i], lineRight, delayRight[i], writeIndex, readLeft, readRight);
            else
                readRingPair (lineLeft, delayLeft[i], lineRight, delayRight[i], writeIndex, readLeft, readRight);
            sumLeft += readLeft * window[i] * density;
            sumRight += readRight * window[i] * density;
            // Adds up the gains without the samples, which gives the largest factor the reads can
            // have together on this sample.
            grainGain += window[i] * density;
        }
        sumLeft *= 0.27f;
        sumRight *= 0.27f;

        // Evenly staggered grains sum to about half their number, but grains whose
        // speeds differ drift into step and can sum to twice that, which at full
        // feedback makes the recirculation grow. While the grains' summed gain would
        // take the loop above granularLoopGainLimit, the feedback gives way.
        float feedback = feedbackKnob;
        // With density 1 and feedback 0.88, staggered grains sum to about 3 and the loop gain is
        // 0.27 x 3 x 0.88 = 0.71. All six in step give 1.43, and the feedback then drops to 0.99 /
        // 1.62 = 0.61.
        const float loopGain = 0.27f * grainGain * feedback;
        if (loopGain > granularLoopGainLimit)
            feedback = granularLoopGainLimit / (0.27f * grainGain);
        if (lineLeft.size != 0)
        {
            // The store must come before the mix, which writes the output over the input samples
            // used here.
            lineLeft.store (writeIndex, sumLeft * feedback + left[j]);
            lineRight.store (writeIndex, sumRight * feedback + right[j]);
            if (++writeIndex >= lineLeft.size)
                writeIndex = 0;
        }
        heldMix.apply (sumLeft, sumRight, mixGains[j], left[j], right[j]);
    }
}

//==============================================================================
// Frequency Shift Motion
FrequencyShiftMotionEngine::FrequencyShiftMotionEngine ()
{
    // Builds the transformer's taps, so that the engine has them even before its first
    // preparation.
    reset ();
}

// Works out the taps and clears all the sound the engine holds. Tap 16 has n = 1 and comes to
// 0.637 x 0.990, about 0.63; tap 14 is its negative, as the response is odd around the centre.
void FrequencyShiftMotionEngine::reset () noexcept
{
    // A 31-tap Hilbert transformer with a Hamming window; the taps an even
    // distance from the centre (odd k) are zero.
    for (int k = 0; k < taps; ++k)
    {
        const int n = k - 15;
        hilbert[(size_t)k] =
            (n % 2 != 0) ? (float)(2.0 / ((double)n * pi) * (0.54 - 0.46 * std::cos (twoPi * (double)k / 30.0))) : 0.0f;
    }
    history = {};
    index = 0;
    phaseLeft = 0.0;
    // A quarter of a cycle ahead of the left, so the channels differ even while both shift by the
    // same frequency.
    phaseRight = 0.25;
    lineLeft.clear ();
    lineRight.clear ();
    writeIndex = 0;
    dampLeft = dampRight = 0.0f;
    modulator.prepare (sampleRate);
    heldMix.forget ();
}

void FrequencyShiftMotionEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                          double rate, const VoiceActivitySnapshot& activity) noexcept
{
    processSegment (&left, &right, &mixGain, 1, s, rate, activity);
}

namespace
{
// A phase in cycles after a step of less than a cycle, back into 0 .. 1 as
// phase - floor (phase) would bring it.
inline void wrapCycles (double& phase) noexcept
{
    // A phase of -0.25 becomes 0.75. The second test handles what one turn cannot fix: a larger
    // step, or a tiny negative phase that rounds to exactly 1 when 1 is added.
    if (phase >= 1.0)
        phase -= 1.0;
    else if (phase < 0.0)
        phase += 1.0;
    if (!(phase >= 0.0 && phase < 1.0))
        phase -= std::floor (phase);
}
} // namespace

// Shifts every frequency in the signal by the same number of Hz: a Hilbert transformer supplies a
// copy turned by 90 degrees, and a rotating sine and cosine combine it with the delayed input. The
// shifted, damped signal goes back into the input through two short lines.
void FrequencyShiftMotionEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                                 const EffectSlotSettings& s, double rate,
                                                 const VoiceActivitySnapshot& activity) noexcept
{
    const MotionSteps motion = motionSteps (modulator, s.macro ('D'), s.macro ('C'));
    // The knob's middle is no shift and its ends are -100 Hz and +100 Hz; the modulation, pressure
    // and event terms below are in Hz as well.
    const double centre = (pct (s, 'A') - 0.5) * 200.0;
    const double range = 1200.0 * pct (s, 'B');
    const double press = pct (s, 'G') * (double)activity.newestPressure * 350.0;
    // A note-on wins over a release when both fall in one block, and the jump lasts for the whole
    // run.
    const double event = activity.noteOnThisBlock != 0 ? 1.0 : (activity.allReleasedThisBlock != 0 ? -1.0 : 0.0);
    const double jump = pct (s, 'H') * event * 240.0;
    // Runs from 1 to -1: at 0 both channels move together, at 50 the right one ignores the
    // modulation, at 100 it moves the opposite way.
    const double rightDepth = 1.0 - 2.0 * pct (s, 'E');
    const float fb = (float)(0.6 * pct (s, 'F'));
    const float dampingHz = (float)(18000.0 * std::pow (0.09, pct (s, 'I')));
    const float damping = singlePole::coefficient (singlePole::limitCutoff (dampingHz, rate), rate);
    // The unequal times keep the two channels' echoes apart; both lie well within the lines.
    const double delayRight = 0.019 * sampleRate, delayLeft = 0.017 * sampleRate;

    for (int j = 0; j < count; ++j)
    {
        const double mod = nextMotion (modulator, motion, activity);
        float readLeft = 0.0f, readRight = 0.0f;
        readRingPair (lineLeft, delayLeft, lineRight, delayRight, writeIndex, readLeft, readRight);
        const float inRight = readRight * fb + right[j];
        const float inLeft = readLeft * fb + left[j];

        const double shiftLeft = mod * range + centre + press + jump;
        const double shiftRight = rightDepth * mod * range + centre - 0.35 * press - 0.5 * jump;

        // The Hilbert sums of both channels on two lanes: each tap's product in
        // float, summed in double in tap order (the zero taps add nothing).
        float* h = history.data ();
        // Every frame is written twice, taps frames apart, so the newest 31 frames lie in one
        // unbroken stretch and the sums below need no wrap. Left and right alternate, hence the
        // factor of 2.
        h[2 * index] = h[2 * (index + taps)] = inLeft;
        h[2 * index + 1] = h[2 * (index + taps) + 1] = inRight;
        const float* newest = h + 2 * (index + taps); // tap k is k frames older
        double imLeft = 0.0, imRight = 0.0;
#if defined(__SSE2__)
        __m128d im = _mm_setzero_pd ();
        for (int k = 0; k < taps; k += 2)
        {
            double pair = 0.0; // the frame's two floats
            // Copies a left and right float at once into the low half of the register. Stepping k
            // by 2 skips the taps that are zero.
            std::memcpy (&pair, newest - 2 * k, sizeof (pair));
            const __m128 frame = _mm_castpd_ps (_mm_set_sd (pair));
            im = _mm_add_pd (im, _mm_cvtps_pd (_mm_mul_ps (frame, _mm_set1_ps (hilbert[(size_t)k]))));
        }
        imLeft = _mm_cvtsd_f64 (im);
        imRight = _mm_cvtsd_f64 (_mm_unpackhi_pd (im, im));
#else
        for (int k = 0; k < taps; k += 2)
        {
            imLeft += (double)(newest[-2 * k] * hilbert[(size_t)k]);
            imRight += (double)(newest[-2 * k + 1] * hilbert[(size_t)k]);
        }
#endif
        // The transformer delays its output by its centre, 15 frames, so the direct part must come
        // from the same frame; with any other the unwanted sideband would not cancel.
        const double reLeft = newest[-2 * 15], reRight = newest[-2 * 15 + 1];
        if (++index >= taps)
            index = 0;

        phaseLeft += shiftLeft / sampleRate;
        wrapCycles (phaseLeft);
        phaseRight += shiftRight / sampleRate;
        wrapCycles (phaseRight);
        double sineLeft = 0.0, cosineLeft = 1.0, sineRight = 0.0, cosineRight = 1.0;
        sineAndCosineOfTurns (phaseLeft, sineLeft, cosineLeft);
        sineAndCosineOfTurns (phaseRight, sineRight, cosineRight);
        // For an input cos(a) the transformed part is sin(a), and this difference is cos(a +
        // phase): a positive shift raises the pitch, a negative one lowers it.
        const float yLeft = (float)(cosineLeft * reLeft - sineLeft * imLeft);
        const float yRight = (float)(cosineRight * reRight - sineRight * imRight);

        singlePole::step (dampLeft, yLeft, damping);
        singlePole::step (dampRight, yRight, damping);
        if (lineLeft.size != 0)
        {
            // The lines hold the signal after the shift, so every pass through the feedback is
            // shifted again: at a steady +100 Hz a 440 Hz tone returns at 540 Hz, then 640 Hz.
            lineLeft.store (writeIndex, dampLeft);
            lineRight.store (writeIndex, dampRight);
            if (++writeIndex >= lineLeft.size)
                writeIndex = 0;
        }
        heldMix.apply (dampLeft, dampRight, mixGains[j], left[j], right[j]);
    }
}

//==============================================================================
void CreativeEffectEngines::prepare (double sampleRate)
{
    // Sizes every line for the new rate and gives each engine that rate before the resets at the
    // end, which hand it on to the modulators. The 16 extra samples leave room for the cubic reads
    // at the longest delays.
    evolvingResonator.sampleRate = evolvingResonator.ramp.sampleRate = sampleRate;
    for (auto& line : evolvingResonator.lines)
        line.prepare ((int)(resonatorLineSeconds * sampleRate) + 16);

    feedbackMatrix.sampleRate = sampleRate;
    for (auto& line : feedbackMatrix.lines)
        line.prepare ((int)(matrixLineSeconds * sampleRate) + 16);

    spectralAnimator.sampleRate = sampleRate;

    granularMotion.sampleRate = sampleRate;
    granularMotion.lineLeft.prepare ((int)(grainLineSeconds * sampleRate) + 16);
    granularMotion.lineRight.prepare ((int)(grainLineSeconds * sampleRate) + 16);

    evolvingDiffusion.sampleRate = evolvingDiffusion.ramp.sampleRate = sampleRate;
    for (auto& line : evolvingDiffusion.lines)
        line.prepare ((int)(diffusionLineSeconds * sampleRate) + 16);

    frequencyShiftMotion.sampleRate = sampleRate;
    frequencyShiftMotion.lineLeft.prepare ((int)(shiftLineSeconds * sampleRate) + 16);
    frequencyShiftMotion.lineRight.prepare ((int)(shiftLineSeconds * sampleRate) + 16);

    // All engines are reset here whatever ran before, since their lines are new; the cleared mask
    // then records that none has run.
    for (int device = 0; device < numDevices; ++device)
        resetEngine (device);
    ranSinceReset = 0;
}

// A clear bit means the engine has not run since its last reset and is still in that state, so it
// can be skipped. This spares clearing seconds of delay line for devices that were not used.
void CreativeEffectEngines::reset () noexcept
{
    for (int device = 0; device < numDevices; ++device)
        if ((ranSinceReset & (1u << device)) != 0)
            resetEngine (device);
    ranSinceReset = 0;
}

// The numbering has to match the switches in process and processSegment, since the same device
// number sets the mask bit there.
void CreativeEffectEngines::resetEngine (int device) noexcept
{
    switch (device)
    {
    case 0:
        evolvingResonator.reset ();
        break;
    case 1:
        feedbackMatrix.reset ();
        break;
    case 2:
        spectralAnimator.reset ();
        break;
    case 3:
        granularMotion.reset ();
        break;
    case 4:
        evolvingDiffusion.reset ();
        break;
    default:
        frequencyShiftMotion.reset ();
        break;
    }
}

// Limits the device number to the engines there are, marks it as run and hands over a single
// sample. Other engines keep their state, so going back to one resumes its old tails.
void CreativeEffectEngines::process (int engine, float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                     const EffectProcessContext& context) noexcept
{
    lastDevice = std::clamp (engine, 0, numDevices - 1);
    // Set before the engine runs; without it a later reset would pass the engine over and leave
    // its old sound in the lines.
    ranSinceReset |= 1u << lastDevice;
    const VoiceActivitySnapshot& activity = context.activity != nullptr ? *context.activity : noActivity;
    const double rate = context.sampleRate;
    switch (lastDevice)
    {
    case 0:
        evolvingResonator.process (left, right, s, mixGain, rate, activity);
        break;
    case 1:
        feedbackMatrix.process (left, right, s, mixGain, rate, activity);
        break;
    case 2:
        spectralAnimator.process (left, right, s, mixGain, rate, activity);
        break;
    case 3:
        granularMotion.process (left, right, s, mixGain, rate, activity);
        break;
    case 4:
        evolvingDiffusion.process (left, right, s, mixGain, rate, activity);
        break;
    default:
        frequencyShiftMotion.process (left, right, s, mixGain, rate, activity);
        break;
    }
}

// The same choice as process, made once for a run. Settings and activity count as constant over
// the run, so the caller has to split runs where they change.
void CreativeEffectEngines::processSegment (int engine, float* left, float* right, const float* mixGains, int count,
                                            const EffectSlotSettings& s, const EffectProcessContext& context) noexcept
{
    lastDevice = std::clamp (engine, 0, numDevices - 1);
    ranSinceReset |= 1u << lastDevice;
    const VoiceActivitySnapshot& activity = context.activity != nullptr ? *context.activity : noActivity;
    const double rate = context.sampleRate;
    switch (lastDevice)
    {
    case 0:
        evolvingResonator.processSegment (left, right, mixGains, count, s, rate, activity);
        break;
    case 1:
        feedbackMatrix.processSegment (left, right, mixGains, count, s, rate, activity);
        break;
    case 2:
        // Goes sample by sample, as this engine compares its inputs and advances its control point
        // in process itself.
        for (int j = 0; j < count; ++j)
            spectralAnimator.process (left[j], right[j], s, mixGains[j], rate, activity);
        break;
    case 3:
        granularMotion.processSegment (left, right, mixGains, count, s, rate, activity);
        break;
    case 4:
        evolvingDiffusion.processSegment (left, right, mixGains, count, s, rate, activity);
        break;
    default:
        frequencyShiftMotion.processSegment (left, right, mixGains, count, s, rate, activity);
        break;
    }
}
} // namespace kelvo
