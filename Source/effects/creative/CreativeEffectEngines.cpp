#include "effects/creative/CreativeEffectEngines.h"

#include "effects/pitch/StereoCubicRead.h"
#include "effects/primitives/EqualPowerMix.h"
#include "effects/primitives/SinglePoleLowpass.h"
#include "effects/primitives/XorshiftRandom.h"
#include "engine/VoiceActivitySnapshot.h"

#include <algorithm>
#include <cmath>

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
    VoiceActivitySnapshot a;
    a.newestFrequency = 0.0f;
    a.secondsSinceNoteOn = 0.0f;
    a.secondsSinceAllReleased = 0.0f;
    return a;
}
const VoiceActivitySnapshot noActivity = makeNoActivity();

// Knob as a fraction 0..1, limited and scaled in double precision.
double pct (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp ((double)s.macro (letter), 0.0, 100.0) * 0.01;
}

float mixOf (float mixGain) noexcept
{
    return std::clamp (mixGain, 0.0f, 1.0f);
}

float lowpass (float& state, float input, float hz, double rate) noexcept
{
    return singlePole::lowpass (state, input, hz, rate);
}

float morph (float from, float to, float position, float amount) noexcept
{
    return (from + (to - from) * position) * amount;
}

// FractionalDelayLine::read with the four positions wrapped without a
// division: the same arithmetic, so the same result.
float readLine (const FractionalDelayLine& line, double seconds) noexcept
{
    const double d = seconds * line.sampleRate;
    const int n = (int)line.samples.size ();
    if (!(d >= 1.0 && d <= (double)(n - 4)))
        return line.readSamples (d); // the limits, an empty line, a non-finite delay
    const int i = (int)d;
    const double t = d - (double)i;
    int a = line.writeIndex - i + 1; // one sample newer than y0
    if (a < 0)
        a += n;
    const int b = a == 0 ? n - 1 : a - 1, c = b == 0 ? n - 1 : b - 1, e = c == 0 ? n - 1 : c - 1;
    const float* ring = line.samples.data ();
    const double p0 = ring[a];
    const double y0 = ring[b];
    const double y1 = ring[c];
    const double y2 = ring[e];
    const double c1 = 0.5 * (y1 - p0);
    const double c2 = p0 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
    const double c3 = 1.5 * y0 - 0.5 * p0 - 1.5 * y1 + 0.5 * y2;
    return (float)(((c3 * t + c2) * t + c1) * t + y0);
}

// readLine of two lines at once, each at its own delay: the same double
// arithmetic on two SSE2 lanes, so the same results.
inline void readLinePair (const FractionalDelayLine& first, double firstSeconds, const FractionalDelayLine& second,
                          double secondSeconds, float& firstOut, float& secondOut) noexcept
{
#if defined(__SSE2__)
    const double d1 = firstSeconds * first.sampleRate, d2 = secondSeconds * second.sampleRate;
    const int n1 = (int)first.samples.size (), n2 = (int)second.samples.size ();
    if (!(d1 >= 1.0 && d1 <= (double)(n1 - 4)) || !(d2 >= 1.0 && d2 <= (double)(n2 - 4)))
    {
        firstOut = readLine (first, firstSeconds);
        secondOut = readLine (second, secondSeconds);
        return;
    }
    const int i1 = (int)d1, i2 = (int)d2;
    const double t1 = d1 - (double)i1, t2 = d2 - (double)i2;
    int a1 = first.writeIndex - i1 + 1, a2 = second.writeIndex - i2 + 1;
    if (a1 < 0)
        a1 += n1;
    if (a2 < 0)
        a2 += n2;
    const int b1 = a1 == 0 ? n1 - 1 : a1 - 1, c1i = b1 == 0 ? n1 - 1 : b1 - 1, e1 = c1i == 0 ? n1 - 1 : c1i - 1;
    const int b2 = a2 == 0 ? n2 - 1 : a2 - 1, c2i = b2 == 0 ? n2 - 1 : b2 - 1, e2 = c2i == 0 ? n2 - 1 : c2i - 1;
    const float* r1 = first.samples.data ();
    const float* r2 = second.samples.data ();
    __m128d p0, y0, y1, y2;
    if (a1 >= 3 && a2 >= 3) // each line's four samples side by side: y2, y1, y0, p0 at a - 3 .. a
    {
        const __m128 l = _mm_loadu_ps (r1 + a1 - 3), r = _mm_loadu_ps (r2 + a2 - 3);
        const __m128 older = _mm_unpacklo_ps (l, r), newer = _mm_unpackhi_ps (l, r);
        y2 = _mm_cvtps_pd (older);
        y1 = _mm_cvtps_pd (_mm_movehl_ps (older, older));
        y0 = _mm_cvtps_pd (newer);
        p0 = _mm_cvtps_pd (_mm_movehl_ps (newer, newer));
    }
    else
    {
        p0 = _mm_set_pd ((double)r2[a2], (double)r1[a1]);
        y0 = _mm_set_pd ((double)r2[b2], (double)r1[b1]);
        y1 = _mm_set_pd ((double)r2[c2i], (double)r1[c1i]);
        y2 = _mm_set_pd ((double)r2[e2], (double)r1[e1]);
    }
    const __m128d v = catmullRomPair (p0, y0, y1, y2, _mm_set_pd (t2, t1));
    firstOut = (float)_mm_cvtsd_f64 (v);
    secondOut = (float)_mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
#else
    firstOut = readLine (first, firstSeconds);
    secondOut = readLine (second, secondSeconds);
#endif
}

// FractionalDelayLine::write, inline.
inline void writeLine (FractionalDelayLine& line, float x) noexcept
{
    if (line.samples.empty ())
        return;
    line.samples[(size_t)line.writeIndex] = x;
    if (++line.writeIndex >= (int)line.samples.size ())
        line.writeIndex = 0;
}

// ln 0.001: pow (0.001, x) is exp (x ln 0.001).
constexpr double logOfThousandth = -6.907755278982137;

void prepareLines (FractionalDelayLine* lines, int count, double rate, double seconds)
{
    for (int i = 0; i < count; ++i)
        lines[i].prepare (rate, (int)(seconds * rate) + 16);
}

void clearLines (FractionalDelayLine* lines, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        lines[i].clear ();
}

// Line lengths in seconds; each line holds trunc(seconds x rate) + 16 samples.
constexpr double resonatorLineSeconds = 0.3;
constexpr double matrixLineSeconds = 2.5;
constexpr double grainLineSeconds = 3.2;
constexpr double diffusionLineSeconds = 0.16;
constexpr double shiftLineSeconds = 0.08;
} // namespace

//==============================================================================
float EvolutionRamp::advance (float knob) noexcept
{
    const double period = std::max ((double)std::clamp (knob, 0.0f, 100.0f) * 0.01 * 28.0 + 2.0, 0.25);
    phase += 1.0 / (period * sampleRate);
    if (phase >= 1.0)
    {
        phase -= 1.0;
        cycleEnded = true;
    }
    const float p = (float)std::clamp (phase, 0.0, 1.0);
    return p * p * (3.0f - 2.0f * p);
}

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
constexpr float resonatorRatio[6] = {1.0f, 2.0f, 3.0f, 4.03f, 5.02f, 6.11f};
constexpr float resonatorWeight[6] = {1.0f, 0.78f, 0.62f, 0.48f, 0.37f, 0.29f};
constexpr float resonatorFeedbackLimit = 0.972f;

// Each resonator's two lines feed each other by up to 0.03 of their output, so
// with the feedback at its limit the loop could gain 0.2 % per pass and grow
// without end; the feedback gives way first, keeping the loop gain at 0.995.
constexpr float resonatorLoopGainLimit = 0.995f;
} // namespace

void EvolvingResonatorEngine::reset () noexcept
{
    clearLines (linesLeft.data (), 6);
    clearLines (linesRight.data (), 6);
    dampLeft = {};
    dampRight = {};
    fromTargets = ResonatorTargets ();
    toTargets = ResonatorTargets ();
    ramp.restart ();
    controlValid = false;
    sinceControl = nextControl = 0;
    lastMorph = 0.0f;
}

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

void EvolvingResonatorEngine::partialControls (float m, const EffectSlotSettings& s, double rate,
                                               const VoiceActivitySnapshot& activity, PartialControls& out) noexcept
{
    const float a = (float)pct (s, 'F');
    const double h = pct (s, 'H');
    const double pitch = activity.newestFrequency > 20.0f ? (double)activity.newestFrequency : 110.0;
    // The knobs' powers, worked out again only when their knob moves.
    if (knobPowerA != s.macro ('A') || !knobPowersValid)
        powerOfA = std::pow (8.0, pct (s, 'A')), knobPowerA = s.macro ('A');
    if (knobPowerC != s.macro ('C') || !knobPowersValid)
        powerOfC = std::pow (0.09, pct (s, 'C')), knobPowerC = s.macro ('C');
    knobPowersValid = true;
    const double f0 = 55.0 * powerOfA * (1.0 - h) + pitch * h;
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

        const double f = std::clamp ((1.0 + 0.035 * (double)t * d + (double)detune) * (double)resonatorRatio[k] * f0,
                                     35.0, 0.42 * rate);
        const double period = 1.0 / f;
        const float fd = std::clamp ((1.0f + damping) * dampingHz, 300.0f, (float)(0.43 * rate));
        out.period[k] = period;
        out.periodRight[k] = period * (1.0 + 0.0017 * (double)(i + 1) + 0.004 * (double)pan);
        out.factor[k] = singlePole::coefficient (singlePole::limitCutoff (fd, rate), rate);
        out.ringing[k] =
            (float)std::exp (period / std::max (decaySeconds * (1.0 + (double)decay), 0.08) * logOfThousandth) +
            press;
        out.pan[k] = std::clamp ((2.0f * t - 1.0f) * e + pan * 0.65f, -1.0f, 1.0f) * 0.42f;
        out.weight[k] = std::max (1.0f + level, 0.08f) * resonatorWeight[k];
    }
}

void EvolvingResonatorEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                       double rate, const VoiceActivitySnapshot& activity) noexcept
{
    const float a = (float)pct (s, 'F');
    const float m = ramp.advance (s.macro ('G'));
    bool newSet = false;
    if (ramp.cycleEnded)
    {
        ramp.cycleEnded = false;
        newTargets (a);
        newSet = true;
    }

    const std::array<float, 12> inputs{s.macro ('A'), s.macro ('B'),        s.macro ('C'),         s.macro ('D'),
                                       s.macro ('E'), s.macro ('F'),        s.macro ('G'),         s.macro ('H'),
                                       s.macro ('I'), activity.newestFrequency, activity.newestPressure, (float)rate};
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
    if (!controlValid || newSet || inputs != controlInputs)
    {
        // The slope is taken towards the controls one step ahead along the
        // morph's last move (from 0 at the start of a cycle): several values
        // pass through float, whose rounding would swamp a one-sample slope.
        const float move = controlValid && !newSet ? m - lastMorph : 0.0f;
        partialControls (m, s, rate, activity, heldControls);
        PartialControls ahead;
        partialControls (m + move * (float)controlStep, s, rate, activity, ahead);
        setSlopes (ahead, heldControls, (double)controlStep, controlSlopes);
        controlInputs = inputs;
        controlValid = true;
        sinceControl = 0;
        nextControl = controlStep;
    }
    else if (++sinceControl >= nextControl)
    {
        PartialControls fresh;
        partialControls (m, s, rate, activity, fresh);
        setSlopes (fresh, heldControls, (double)sinceControl, controlSlopes);
        heldControls = fresh;
        sinceControl = 0;
        nextControl = controlStep;
    }
    lastMorph = m;
    // At a control point since is 0 and every value is the exact one.
    const double since = (double)sinceControl;
    const PartialControls& held = heldControls;
    const PartialControls& slopes = controlSlopes;

    const float e = (float)pct (s, 'E');
    const float crossFeed = 0.03f * e;
    const float feedbackLimit = std::min (resonatorFeedbackLimit, resonatorLoopGainLimit - crossFeed);
    const float dryLeft = left, dryRight = right;

    float sumLeft = 0.0f, sumRight = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        const auto k = (size_t)i;
        // One factor for both channels' low-passes.
        const float factor = (float)(held.factor[k] + slopes.factor[k] * since);
        float readLeft = 0.0f, readRight = 0.0f;
        readLinePair (linesLeft[k], held.period[k] + slopes.period[k] * since, linesRight[k],
                      held.periodRight[k] + slopes.periodRight[k] * since, readLeft, readRight);
        const float yLeft = singlePole::step (dampLeft[k], readLeft, factor);
        const float yRight = singlePole::step (dampRight[k], readRight, factor);

        const float fb = std::min ((float)(held.ringing[k] + slopes.ringing[k] * since), feedbackLimit);
        const float in = (1.0f - resonatorWeight[k]) * 0.025f + 0.105f;
        writeLine (linesLeft[k], yLeft * fb + in * dryLeft + yRight * crossFeed);
        writeLine (linesRight[k], yRight * fb + in * dryRight + yLeft * crossFeed);

        const float p = (float)(held.pan[k] + slopes.pan[k] * since);
        const float w = (float)(held.weight[k] + slopes.weight[k] * since);
        sumLeft += (1.0f - p) * yLeft * w + yRight * w * 0.045f;
        sumRight += (1.0f + p) * yRight * w + yLeft * w * 0.045f;
    }

    const float g = mixOf (mixGain);
    left = dryLeft + sumLeft * 0.22f * g;
    right = dryRight + sumRight * 0.22f * g;
}

//==============================================================================
// Evolving Diffusion
namespace
{
constexpr float diffusionBaseMs[6] = {3.1f, 5.3f, 7.7f, 11.3f, 17.1f, 23.9f};
}

void EvolvingDiffusionEngine::reset () noexcept
{
    clearLines (linesLeft.data (), 6);
    clearLines (linesRight.data (), 6);
    dampLeft = dampRight = 0.0f;
    fromTargets = DiffusionTargets ();
    toTargets = DiffusionTargets ();
    ramp.restart ();
}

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
    const float a = (float)pct (s, 'F');
    const float m = ramp.advance (s.macro ('G'));
    if (ramp.cycleEnded)
    {
        ramp.cycleEnded = false;
        newTargets (a);
    }

    const float gBase = 0.13f * (0.72f * (float)pct (s, 'C')) + (0.58f * (float)pct (s, 'A') + 0.22f);
    const double size = 1.6 * pct (s, 'B') + 0.5;
    const float bloom = (activity.noteOnThisBlock != 0 || activity.allReleasedThisBlock != 0) ? (float)(0.24 * pct (s, 'H')) : 0.0f;

    const float dryLeft = left, dryRight = right;
    float xL = dryLeft, xR = dryRight;
    for (int i = 0; i < 6; ++i)
    {
        const auto k = (size_t)i;
        const float lengthLeft = morph (fromTargets.lengthLeft[k], toTargets.lengthLeft[k], m, a);
        const float coefficient = morph (fromTargets.coefficient[k], toTargets.coefficient[k], m, a);
        const float lengthRight = morph (fromTargets.lengthRight[k], toTargets.lengthRight[k], m, a);

        const float g = std::clamp (gBase + coefficient, 0.08f, 0.87f);
        const double dL = (double)std::max (1.0f + lengthLeft, 0.55f) * size * (double)diffusionBaseMs[k] * 0.001;
        const float yL = linesLeft[k].read (dL) - g * xL;
        linesLeft[k].write (yL * g + xL);
        xL = yL;

        const float gR = std::clamp (g * 0.985f, 0.05f, 0.87f);
        const double dR =
            (double)std::max (1.0f + lengthRight, 0.55f) * size * (double)diffusionBaseMs[5 - k] * 1.071 * 0.001;
        const float yR = linesRight[k].read (dR) - gR * xR;
        linesRight[k].write (yR * gR + xR);
        xR = yR;
    }

    const float damping = morph (fromTargets.damping, toTargets.damping, m, a);
    const float level = morph (fromTargets.level, toTargets.level, m, a);
    const float dampingHz = (float)(16500.0 * std::pow (0.07, pct (s, 'D')));
    const float fd = std::clamp ((1.0f + damping) * dampingHz, 350.0f, (float)(0.43 * rate));
    lowpass (dampLeft, xL, fd, rate);
    lowpass (dampRight, xR, fd, rate);

    const float tL = std::tanh ((1.0f + bloom) * dampLeft);
    const float tR = std::tanh ((1.0f + bloom) * dampRight);
    const float mid = (tL + tR) * 0.5f;
    const float side = (tL - tR) * 0.5f * (float)pct (s, 'E');
    const float lvl = (float)(0.65 * pct (s, 'I') + 0.5) * std::max (1.0f + level, 0.45f);
    const float g = mixOf (mixGain);
    left = dryLeft + (mid + side) * lvl * g;
    right = dryRight + (mid - side) * lvl * g;
}

//==============================================================================
// Feedback Matrix
void FeedbackMatrixEngine::reset () noexcept
{
    clearLines (lines.data (), 4);
    damp = {};
    modulator.prepare (sampleRate);
}

void FeedbackMatrixEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain, double rate,
                                    const VoiceActivitySnapshot& activity) noexcept
{
    constexpr double ratio[4] = {1.0, 1.333, 1.667, 2.117};
    const float mod = modulator.next (s.macro ('G'), s.macro ('F'), activity);
    const double baseDelay = 0.86 * pct (s, 'A') + 0.04;
    const float dampingHz = (float)(18000.0 * std::pow (0.07, pct (s, 'C')));

    float o[4];
    for (int i = 0; i < 4; ++i)
    {
        const double delay = (1.0 + (double)mod * (0.025 + 0.012 * (double)i)) * baseDelay * ratio[i];
        o[i] = lowpass (damp[(size_t)i], lines[(size_t)i].read (delay), dampingHz, rate);
    }
    const float h[4] = {(o[0] + o[1] + o[2] + o[3]) * 0.5f, (o[0] - o[1] + o[2] - o[3]) * 0.5f,
                        (o[0] + o[1] - o[2] - o[3]) * 0.5f, (o[0] - o[1] - o[2] + o[3]) * 0.5f};

    const float skew = 2.0f * (float)pct (s, 'D') - 1.0f;
    const float own = 1.0f - 0.24f * std::abs (skew);
    const float neighbourShare = 0.24f * std::abs (skew);
    const float inputGain = 0.18f + (activity.noteOnThisBlock != 0 ? (float)(0.16 * pct (s, 'H')) : 0.0f);
    const float feedback = (float)(0.91 * pct (s, 'B'));
    const float cross = (float)(pct (s, 'I') * 0.08);
    const float dryLeft = left, dryRight = right;
    for (int i = 0; i < 4; ++i)
    {
        const int n = skew > 0.0f ? (i + 1) % 4 : (i + 3) % 4;
        const float dry = (i % 2 == 0) ? dryLeft : dryRight;
        const float x = (neighbourShare * h[n] + own * h[i]) * feedback + inputGain * dry + o[(i + 1) % 4] * cross;
        lines[(size_t)i].write (std::tanh (x));
    }

    const float l = (o[0] + o[2]) * 0.42f, r = (o[1] + o[3]) * 0.42f;
    const float mid = (l + r) * 0.5f;
    const float side = (l - r) * 0.5f * (float)pct (s, 'E');
    const float g = mixOf (mixGain);
    left = dryLeft + (mid + side) * g;
    right = dryRight + (mid - side) * g;
}

//==============================================================================
// Spectral Animator
double SvfBandState::bandPass (double x, double g, double k) noexcept
{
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

void SpectralAnimatorEngine::reset () noexcept
{
    bandsLeft = {};
    bandsRight = {};
    modulator.prepare (sampleRate);
    controlValid = false;
    sinceControl = nextControl = 0;
    heldMix = -1.0f;
}

void SpectralAnimatorEngine::tuneBands (double mod, double spread, double press, double rate,
                                        std::array<double, 16>& tuning) const noexcept
{
    for (int i = 0; i < 8; ++i)
    {
        const double pos = 2.0 * ((double)i / 7.0 - 0.5);
        const double e = (0.12 + 0.03 * (double)i) * mod + pos * press + pos * spread;
        const double fL = std::clamp (std::exp2 (e) * centre, 40.0, 0.42 * rate);
        tuning[(size_t)i] = std::tan (pi * std::clamp (fL, 20.0, 0.45 * rate) / rate);
        const double fR = std::clamp (fL * (i % 2 == 1 ? detuneUp : detuneDown), 20.0, 0.45 * rate);
        tuning[(size_t)(8 + i)] = std::tan (pi * fR / rate);
    }
}

void SpectralAnimatorEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                      double rate, const VoiceActivitySnapshot& activity) noexcept
{
    const int32_t countdownBefore = modulator.countdown;
    const double mod = modulator.next (s.macro ('F'), s.macro ('E'), activity);
    const bool newRandomStep = modulator.countdown > countdownBefore;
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
            bandGains[(size_t)i] = std::pow (10.0f, (float)(pos * tilt * 5.0 / 20.0));
        }
        knobD = s.macro ('D');
    }
    knobValuesValid = true;
    const double spread = 2.4 * pct (s, 'B') + 0.45;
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
        nextControl = 1;
        tuning = heldTuning;
    }
    else if (++sinceControl >= nextControl)
    {
        tuneBands (mod, spread, press, rate, tuning);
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
        const double bpL = bandsLeft[(size_t)i].bandPass ((double)left, tuning[(size_t)i], k);
        const double bpR = bandsRight[(size_t)i].bandPass ((double)right, tuning[(size_t)(8 + i)], k);
        sumL += (float)bpL * bandGain;
        sumR += (float)bpR * bandGain;
    }

    const float wetLevel = (float)(0.3 * (0.65 + 0.35 * focus));
    const float leak = (float)((1.0 - focus) * 0.12);
    const float wetLeft = sumL * wetLevel + leak * left;
    const float wetRight = sumR * wetLevel + leak * right;
    // equalPowerMix, with its gains held while the mix gain stays.
    if (mixGain != heldMix)
    {
        const float a = std::clamp (mixGain, 0.0f, 1.0f) * 1.5707964f;
        heldMixCos = std::cos (a);
        heldMixSin = std::sin (a);
        heldMix = mixGain;
    }
    left = heldMixSin * wetLeft + heldMixCos * left;
    right = heldMixSin * wetRight + heldMixCos * right;
}

//==============================================================================
// Granular Motion
namespace
{
constexpr float granularLoopGainLimit = 0.99f;
}

void GranularMotionEngine::reset () noexcept
{
    lineLeft.clear ();
    lineRight.clear ();
    grainPhases = startPhases;
    modulator.prepare (sampleRate);
}

void GranularMotionEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain, double rate,
                                    const VoiceActivitySnapshot& activity) noexcept
{
    const double mod = modulator.next (s.macro ('H'), s.macro ('G'), activity);
    const double centreDelay = 1.6 * pct (s, 'A') + 0.02;
    const double grainSeconds = 0.285 * pct (s, 'B') + 0.015;
    const double len = std::max (grainSeconds, 0.006) * rate;
    const double scatter = 0.22 * pct (s, 'C');
    const double p = 2.0 * pct (s, 'D') - 1.0;
    const float density = (float)(0.7 * pct (s, 'E') + 0.3);
    const double rightWander = 0.5 * pct (s, 'I') + 0.5;

    float sumLeft = 0.0f, sumRight = 0.0f, grainGain = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        double& phase = grainPhases[(size_t)i];
        phase += (1.0 + (0.15 + 0.08 * (double)i) * p + (0.16 + 0.03 * (double)i) * mod) / len;
        phase -= std::floor (phase);
        const double ph = phase;

        const float window = (float)(0.5 - 0.5 * std::cos (twoPi * ph));
        const double wander = std::sin (twoPi * (0.213 * (double)i + ph)) * scatter;
        const double dL = std::max (centreDelay + (ph - 0.5) * grainSeconds + wander, 0.001);
        const double dR = std::max (centreDelay - 0.71 * (ph - 0.5) * grainSeconds - rightWander * wander, 0.001);
        sumLeft += lineLeft.read (dL) * window * density;
        sumRight += lineRight.read (dR) * window * density;
        grainGain += window * density;
    }
    sumLeft *= 0.27f;
    sumRight *= 0.27f;

    // Evenly staggered grains sum to about half their number, but grains whose
    // speeds differ drift into step and can sum to twice that, which at full
    // feedback makes the recirculation grow. While the grains' summed gain would
    // take the loop above granularLoopGainLimit, the feedback gives way.
    float feedback = (float)(0.88 * pct (s, 'F'));
    const float loopGain = 0.27f * grainGain * feedback;
    if (loopGain > granularLoopGainLimit)
        feedback = granularLoopGainLimit / (0.27f * grainGain);
    lineLeft.write (sumLeft * feedback + left);
    lineRight.write (sumRight * feedback + right);
    equalPowerMix (left, right, sumLeft, sumRight, mixGain, left, right);
}

//==============================================================================
// Frequency Shift Motion
FrequencyShiftMotionEngine::FrequencyShiftMotionEngine ()
{
    reset ();
}

void FrequencyShiftMotionEngine::reset () noexcept
{
    // A 31-tap Hilbert transformer with a Hamming window; even taps are zero.
    for (int k = 0; k < taps; ++k)
    {
        const int n = k - 15;
        hilbert[(size_t)k] =
            (n % 2 != 0) ? (float)(2.0 / ((double)n * pi) * (0.54 - 0.46 * std::cos (twoPi * (double)k / 30.0))) : 0.0f;
    }
    historyLeft = {};
    historyRight = {};
    indexLeft = indexRight = 0;
    phaseLeft = 0.0;
    phaseRight = 0.25;
    lineLeft.clear ();
    lineRight.clear ();
    dampLeft = dampRight = 0.0f;
    modulator.prepare (sampleRate);
}

float FrequencyShiftMotionEngine::shiftChannel (float x, std::array<float, taps>& history, int32_t& index,
                                                double& phase, double shiftHz) noexcept
{
    history[(size_t)index] = x;
    double im = 0.0;
    for (int k = 0; k < taps; ++k)
    {
        int j = (index - k) % taps;
        if (j < 0)
            j += taps;
        im += (double)(history[(size_t)j] * hilbert[(size_t)k]);
    }
    int centre = (index - 15) % taps;
    if (centre < 0)
        centre += taps;
    const double re = history[(size_t)centre];

    phase += shiftHz / sampleRate;
    phase -= std::floor (phase);
    const double out = std::cos (twoPi * phase) * re - std::sin (twoPi * phase) * im;
    if (++index >= taps)
        index = 0;
    return (float)out;
}

void FrequencyShiftMotionEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                          double rate, const VoiceActivitySnapshot& activity) noexcept
{
    const double mod = modulator.next (s.macro ('D'), s.macro ('C'), activity);
    const double centre = (pct (s, 'A') - 0.5) * 200.0;
    const double range = 1200.0 * pct (s, 'B');
    const double press = pct (s, 'G') * (double)activity.newestPressure * 350.0;
    const double event = activity.noteOnThisBlock != 0 ? 1.0 : (activity.allReleasedThisBlock != 0 ? -1.0 : 0.0);
    const double jump = pct (s, 'H') * event * 240.0;

    const float fb = (float)(0.6 * pct (s, 'F'));
    const float inRight = lineRight.read (0.019) * fb + right;
    const float inLeft = lineLeft.read (0.017) * fb + left;

    const double shiftLeft = mod * range + centre + press + jump;
    const double shiftRight = (1.0 - 2.0 * pct (s, 'E')) * mod * range + centre - 0.35 * press - 0.5 * jump;
    const float yLeft = shiftChannel (inLeft, historyLeft, indexLeft, phaseLeft, shiftLeft);
    const float yRight = shiftChannel (inRight, historyRight, indexRight, phaseRight, shiftRight);

    const float dampingHz = (float)(18000.0 * std::pow (0.09, pct (s, 'I')));
    lowpass (dampLeft, yLeft, dampingHz, rate);
    lowpass (dampRight, yRight, dampingHz, rate);
    lineLeft.write (dampLeft);
    lineRight.write (dampRight);
    equalPowerMix (left, right, dampLeft, dampRight, mixGain, left, right);
}

//==============================================================================
void CreativeEffectEngines::prepare (double sampleRate)
{
    evolvingResonator.sampleRate = evolvingResonator.ramp.sampleRate = sampleRate;
    prepareLines (evolvingResonator.linesLeft.data (), 6, sampleRate, resonatorLineSeconds);
    prepareLines (evolvingResonator.linesRight.data (), 6, sampleRate, resonatorLineSeconds);

    feedbackMatrix.sampleRate = sampleRate;
    prepareLines (feedbackMatrix.lines.data (), 4, sampleRate, matrixLineSeconds);

    spectralAnimator.sampleRate = sampleRate;

    granularMotion.sampleRate = sampleRate;
    prepareLines (&granularMotion.lineLeft, 1, sampleRate, grainLineSeconds);
    prepareLines (&granularMotion.lineRight, 1, sampleRate, grainLineSeconds);

    evolvingDiffusion.sampleRate = evolvingDiffusion.ramp.sampleRate = sampleRate;
    prepareLines (evolvingDiffusion.linesLeft.data (), 6, sampleRate, diffusionLineSeconds);
    prepareLines (evolvingDiffusion.linesRight.data (), 6, sampleRate, diffusionLineSeconds);

    frequencyShiftMotion.sampleRate = sampleRate;
    prepareLines (&frequencyShiftMotion.lineLeft, 1, sampleRate, shiftLineSeconds);
    prepareLines (&frequencyShiftMotion.lineRight, 1, sampleRate, shiftLineSeconds);

    for (int device = 0; device < numDevices; ++device)
        resetEngine (device);
    ranSinceReset = 0;
}

void CreativeEffectEngines::reset () noexcept
{
    for (int device = 0; device < numDevices; ++device)
        if ((ranSinceReset & (1u << device)) != 0)
            resetEngine (device);
    ranSinceReset = 0;
}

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

void CreativeEffectEngines::process (int engine, float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                     const EffectProcessContext& context) noexcept
{
    lastDevice = std::clamp (engine, 0, numDevices - 1);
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
} // namespace kelvo
