/*
 * Four vibrato engines that delay the input by an LFO-swept time and blend the result with the dry
 * signal. Each process call recomputes its knob-derived values when the inputs have changed,
 * advances its phases, turns them into two delay times, reads both lines and then writes the dry
 * samples. Only dry input enters the lines, so filtering, saturation and noise do not feed back.
 * Each prepare sizes the lines and then calls reset, which restarts phases and audio state but
 * leaves the knob-derived values alone.
 */
#include "effects/modulation/VibratoEffectEngines.h"

#include "effects/core/ModulationEffectMath.h"
#include "effects/primitives/PhaseMath.h"
#include "effects/primitives/XorshiftRandom.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
using phaseMath::pi;
using phaseMath::twoPi;

namespace
{
// Division lengths in beats for divisions 1..11, in double precision.
constexpr double syncBeats[12] = {0.0, 1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5, 0.75, 2.0 / 3.0, 1.0, 1.5, 2.0, 4.0};

// A line long enough for the engine's longest sweep at any rate.
int lineLength (double rate, double seconds) noexcept
{
    // 0.05 s at 44100 Hz gives 2221 samples. The extra 16 and the floor of 32 keep room for the
    // interpolated read at very low rates.
    return std::max ((int)(seconds * rate) + 16, 32);
}

// The tone one-pole of the Tape and BBD engines.
float lowpassCoefficient (double cutoffHz, double rate) noexcept
{
    // The cutoff stays below half the rate: 15 kHz at a rate of 22050 Hz becomes 9922.5 Hz.
    const float fc = (float)std::clamp (cutoffHz, 20.0, 0.45 * rate);
    return 1.0f - std::exp ((float)(-twoPi * (double)fc / rate));
}

// Base delay and depth shared by the Classic, Tape and BBD engines, in ms.
struct Sweep
{
    double base, depth;
};

Sweep classicSweep (const EffectSlotSettings& s) noexcept
{
    const double base = 2.0 + 13.0 * knobUnit (s, 'C');
    // Limits the swing so that the delay stays at 0.35 ms or more. With C at 0 the base is 2 ms
    // and the range 1.65 ms; with C at 100 they are 15 ms and 7 ms, a sweep of 8 to 22 ms.
    const double range = std::max (std::min (base - 0.35, 7.0), 0.2);
    return {base, knobUnit (s, 'B') * range};
}

// lfoShapeValue without libm for a phase 0 <= p < 4 pi (an LFO phase plus an
// offset of at most half a turn): the same shapes from exact formulas and
// lookup tables that agree with libm to far below a float's rounding.
inline float triangleAt (double p) noexcept
{
    // asin(sin p): the phase itself folded back at a quarter and three quarters of a turn.
    const double q = p >= twoPi ? p - twoPi : p;
    // The factor below is 2 / pi, which scales the folded quarter turn to 1: 3 pi / 4 folds to pi
    // / 4 and gives 0.5.
    const double folded = q <= 0.5 * pi ? q : (q <= 1.5 * pi ? pi - q : q - twoPi);
    return (float)(folded * 0.6366197723675814);
}

inline float sawAt (double p) noexcept
{
    // Below 4 pi this is less than 2 cycles, so one subtraction does the work of a floor.
    const double cycles = p / twoPi;
    const double u = cycles >= 1.0 ? cycles - 1.0 : cycles;
    return (float)modulationLookup::roundedSaw (u);
}

inline float shapeAt (int shape, double p) noexcept
{
    switch (shape)
    {
    case 1:
        return triangleAt (p);
    case 2:
        return (float)modulationLookup::softSquare (p);
    case 3:
        return sawAt (p);
    default:
        return (float)modulationLookup::sine (p);
    }
}

// The shape at two phases, picked once.
inline void shapePair (int shape, double p, double q, float& a, float& b) noexcept
{
    switch (shape)
    {
    case 1:
        a = triangleAt (p);
        b = triangleAt (q);
        return;
    case 2:
        a = (float)modulationLookup::softSquare (p);
        b = (float)modulationLookup::softSquare (q);
        return;
    case 3:
        a = sawAt (p);
        b = sawAt (q);
        return;
    default:
        a = (float)modulationLookup::sine (p);
        b = (float)modulationLookup::sine (q);
        return;
    }
}

// Moves an LFO phase on: the short form when the step allows it.
inline void advance (double& phase, double step, bool shortStep) noexcept
{
    // The caller works the flag out together with the step, so it must be refreshed whenever the
    // step changes.
    if (shortStep)
        modulationLookup::advanceByShortStep (phase, step);
    else
        phaseMath::advanceRadians (phase, step);
}

double rateOf (const EffectSlotSettings& s, float bpm) noexcept
{
    return vibratoRateHz (s.macro ('A'), tempoSynced (s), bpm);
}
} // namespace

double syncedLfoRateHz (float fraction, float bpm) noexcept
{
    // The clamp skips entry 0, whose length is 0 beats. A fraction of 0.5 picks division 6, 0.75
    // beats, which is about 2.67 Hz at 120 bpm.
    const int division = std::clamp ((int)std::lround (fraction * 10.0f) + 1, 1, 11);
    const double beats = syncBeats[division];
    if (!(beats > 0.0))
        return 1.0;
    return (double)bpm / (beats * 60.0);
}

double vibratoRateHz (float ratePercent, bool isSynced, float bpm) noexcept
{
    const float v = std::clamp (ratePercent, 0.0f, 100.0f);
    if (isSynced)
        return syncedLfoRateHz (v * 0.01f, bpm);
    // Exponential from 0.05 Hz to 12 Hz; 50 percent gives about 0.77 Hz.
    return 0.05 * std::pow (240.0, (double)v * 0.01);
}

int lfoShapeIndex (float shapePercent) noexcept
{
    // Spreads the knob over four shapes by rounding: 40 gives 1.2 and so shape 1, 60 gives 1.8 and
    // so shape 2.
    const float v = std::clamp (shapePercent, 0.0f, 100.0f) * 0.01f * 3.0f;
    return std::clamp ((int)std::lround (v), 0, 3);
}

// Reference form of the shapes for any phase, including negative ones. An index outside 0 .. 3
// takes the nearest end: -1 reads as the sine, 9 as the saw.
float lfoShapeValue (int shape, double p) noexcept
{
    switch (std::clamp (shape, 0, 3))
    {
    case 1:
        return (float)(std::asin (std::sin (p)) * 0.6366197723675814);
    case 2:
        // A sine pressed into a square with rounded edges; dividing by tanh (2.8) brings its peaks
        // back to 1.
        return (float)(std::tanh (2.8 * std::sin (p)) / std::tanh (2.8));
    case 3:
    {
        const double cycles = p / twoPi;
        const double u = cycles - std::floor (cycles);
        // Rises from -1 at the start of the cycle through 0 at its middle towards 1, with the ends
        // flattened by tanh.
        return (float)(std::tanh (1.7 * (2.0 * u - 1.0)) / std::tanh (1.7));
    }
    default:
        return (float)std::sin (p);
    }
}

//==============================================================================
void ClassicVibratoEngine::prepare (double rate)
{
    sampleRate = rate;
    left.prepare (rate, lineLength (rate, 0.05));
    right.prepare (rate, lineLength (rate, 0.05));
    reset ();
}

void ClassicVibratoEngine::reset () noexcept
{
    phase = 0.0;
    left.clear ();
    right.clear ();
}

void ClassicVibratoEngine::process (float& l, float& r, const EffectSlotSettings& s, float mixGain, double rate,
                                    float bpm) noexcept
{
    const float dryL = l, dryR = r;
    // The rate is one of the inputs, as every step below is in radians per sample and goes stale
    // when it changes.
    if (inputs.changed (s.macros.data (), bpm, rate))
    {
        step = rateOf (s, bpm) * twoPi / rate;
        const auto sweep = classicSweep (s);
        base = sweep.base;
        depth = sweep.depth;
        shape = lfoShapeIndex (s.macro ('D'));
        // At most half a turn, which keeps phase + offset inside the range shapePair needs.
        offset = knobUnit (s, 'G') * pi;
        shortSteps = modulationLookup::isShortStep (step);
    }
    advance (phase, step, shortSteps);

    float vL, vR;
    shapePair (shape, phase, phase + offset, vL, vR);

    float wetL, wetR;
    modulationLookup::readPairMilliseconds (left, right, base + vL * depth, base + vR * depth, wetL, wetR);
    // Written after the read, so this sample can be heard from the next call on. Swapping the two
    // would shift every delay by a sample.
    left.write (dryL);
    right.write (dryR);

    l = mixLinear (wetL, dryL, mixGain);
    r = mixLinear (wetR, dryR, mixGain);
}

//==============================================================================
void TapeVibratoEngine::prepare (double rate)
{
    sampleRate = rate;
    left.prepare (rate, lineLength (rate, 0.05));
    right.prepare (rate, lineLength (rate, 0.05));
    reset ();
}

void TapeVibratoEngine::reset () noexcept
{
    mainPhase = 0.0;
    wowPhase = 0.0;
    // Starts away from 0 so that wow and flutter do not begin their cycles together.
    flutterPhase = 1.2;
    lowLeft = lowRight = 0.0f;
    left.clear ();
    right.clear ();
}

void TapeVibratoEngine::process (float& l, float& r, const EffectSlotSettings& s, float mixGain, double rate,
                                 float bpm) noexcept
{
    const float dryL = l, dryR = r;
    if (inputs.changed (s.macros.data (), bpm, rate))
    {
        g = knobUnit (s, 'G');
        h = knobUnit (s, 'H');
        i = knobUnit (s, 'I');
        mainStep = rateOf (s, bpm) * twoPi / rate;
        wowStep = (0.12 + 0.55 * h) * twoPi / rate;
        flutterStep = (3.0 + 5.5 * i) * twoPi / rate;
        const auto sweep = classicSweep (s);
        base = sweep.base;
        depth = sweep.depth;
        shape = lfoShapeIndex (s.macro ('D'));
        // Age darkens the tape from 15 kHz down to 3.6 kHz and drives it harder.
        tone = lowpassCoefficient ((double)(float)(15000.0 * std::pow (0.24, g)), rate);
        // With G at 0 the tanh stage is skipped, since even a drive of 1 would still bend the
        // signal.
        saturates = g > 0.0001;
        drive = (float)(1.0 + g);
        // Dividing by this maps a filtered value of 1 back to 1 at every drive.
        norm = std::tanh (drive);
        // One flag serves all three phases, so a single step that is too long puts them all on the
        // general form.
        shortSteps = modulationLookup::isShortStep (mainStep) && modulationLookup::isShortStep (wowStep) &&
                     modulationLookup::isShortStep (flutterStep);
    }

    advance (mainPhase, mainStep, shortSteps);
    advance (wowPhase, wowStep, shortSteps);
    advance (flutterPhase, flutterStep, shortSteps);

    const float v = shapeAt (shape, mainPhase);
    // Wow adds up to 1.2 ms and flutter up to 0.22 ms either way on top of the main sweep.
    const double delayL = base + v * depth + modulationLookup::sine (wowPhase) * h * 1.2 +
                          modulationLookup::sine (flutterPhase) * i * 0.22;
    // The right channel strays from the left by at most 0.18 ms, and not at all with H at 0.
    const double delayR = delayL + modulationLookup::sine (1.07 * wowPhase + 1.3) * h * 0.18;

    float wetL, wetR;
    modulationLookup::readPairMilliseconds (left, right, delayL, delayR, wetL, wetR);
    left.write (dryL);
    right.write (dryR);

    // The filter state is kept before saturation, so the drive shapes the output without altering
    // the filter's memory.
    lowLeft += tone * (wetL - lowLeft);
    lowRight += tone * (wetR - lowRight);

    float outL = lowLeft, outR = lowRight;
    if (saturates)
    {
        outL = (float)modulationLookup::hyperbolicTangent (lowLeft * drive) / norm;
        outR = (float)modulationLookup::hyperbolicTangent (lowRight * drive) / norm;
    }

    l = mixLinear (outL, dryL, mixGain);
    r = mixLinear (outR, dryR, mixGain);
}

//==============================================================================
void BbdVibratoEngine::prepare (double rate)
{
    sampleRate = rate;
    left.prepare (rate, lineLength (rate, 0.05));
    right.prepare (rate, lineLength (rate, 0.05));
    reset ();
}

void BbdVibratoEngine::reset () noexcept
{
    phase = 0.0;
    // Back to the start values, so the noise after each reset repeats the same sequence.
    noiseLeft = noiseStartLeft;
    noiseRight = noiseStartRight;
    lowLeft = lowRight = 0.0f;
    left.clear ();
    right.clear ();
}

void BbdVibratoEngine::process (float& l, float& r, const EffectSlotSettings& s, float mixGain, double rate,
                                float bpm) noexcept
{
    const float dryL = l, dryR = r;
    if (inputs.changed (s.macros.data (), bpm, rate))
    {
        step = rateOf (s, bpm) * twoPi / rate;
        const auto sweep = classicSweep (s);
        base = sweep.base;
        depth = sweep.depth;
        shape = lfoShapeIndex (s.macro ('D'));
        // Steps per unit of LFO value, from 8 to 128; fewer steps give a coarser, audibly stepped
        // sweep.
        steps = 8.0 + 120.0 * knobUnit (s, 'G');
        // The tone falls from 11.5 kHz to 2185 Hz as H goes from 0 to 100.
        tone = lowpassCoefficient (11500.0 * std::pow (0.19, knobUnit (s, 'H')), rate);
        noise = (float)(knobUnit (s, 'I') * 0.012);
        shortSteps = modulationLookup::isShortStep (step);
    }

    advance (phase, step, shortSteps);
    const float v = shapeAt (shape, phase);

    // The clocked line moves in whole steps of the sweep.
    const double q = modulationLookup::roundHalfAway (v * steps);
    // With 8 steps an LFO value of 0.3 becomes 2.4, rounds to 2 and moves the delay by 0.25 of the
    // depth.
    const double delayL = base + (q / steps) * depth;
    // The right channel adds a smooth, unstepped sine of up to 8 % of the depth to the left's
    // stepped delay.
    const double delayR = delayL + modulationLookup::sine (phase + 0.23) * depth * 0.08;

    float wetL, wetR;
    modulationLookup::readPairMilliseconds (left, right, delayL, delayR, wetL, wetR);
    left.write (dryL);
    right.write (dryR);

    lowLeft += tone * (wetL - lowLeft);
    lowRight += tone * (wetR - lowRight);

    float outL = lowLeft, outR = lowRight;
    // Clock noise goes onto the output after the filter, so it does not circulate.
    if (noise > 0.0f)
    {
        // Each channel draws from its own generator state, so the noise is not forced to be the
        // same on both sides.
        outL += xorshiftBipolar (noiseLeft) * noise;
        outR += xorshiftBipolar (noiseRight) * noise;
    }

    l = mixLinear (outL, dryL, mixGain);
    r = mixLinear (outR, dryR, mixGain);
}

//==============================================================================
void WarpedVibratoEngine::prepare (double rate)
{
    sampleRate = rate;
    // Longer than in the other engines because this sweep reaches 34 ms: a base of 23 ms plus a
    // depth of 11 ms.
    left.prepare (rate, lineLength (rate, 0.08));
    right.prepare (rate, lineLength (rate, 0.08));
    reset ();
}

void WarpedVibratoEngine::reset () noexcept
{
    mainPhase = 0.0;
    warpPhase = 1.3;
    // Both delays restart at 8 ms and glide from there to their targets over the first few
    // milliseconds.
    smoothedLeftMs = smoothedRightMs = 8.0f;
    left.clear ();
    right.clear ();
}

void WarpedVibratoEngine::process (float& l, float& r, const EffectSlotSettings& s, float mixGain, double rate,
                                   float bpm) noexcept
{
    const float dryL = l, dryR = r;
    if (inputs.changed (s.macros.data (), bpm, rate))
    {
        const double w = knobUnit (s, 'G'), rm = knobUnit (s, 'H'), ch = knobUnit (s, 'I');
        lfoRate = rateOf (s, bpm);
        // The warp speeds up with the main LFO: a main rate of 1 Hz gives a warp of 0.15 Hz.
        warpStep = (0.07 + 0.08 * lfoRate) * twoPi / rate;
        bend = rm;
        base = 3.0 + 20.0 * knobUnit (s, 'C');
        // A base of 3 ms allows 2.5 ms of depth, leaving a delay of 0.5 ms; from a base of 11.5 ms
        // on, the limit is 11 ms.
        depth = knobUnit (s, 'B') * std::max (std::min (base - 0.5, 11.0), 0.5);
        // The glide's time constant grows with G from 0.8 to 2.6 ms. The factor after it treats
        // anything shorter than one sample as one sample.
        const float tau = std::max ((float)(0.0008 + 0.0018 * w), 0.00001f);
        glide = 1.0f - std::exp (-1.0f / std::max (tau * (float)rate, 1.0f));
        shape = lfoShapeIndex (s.macro ('D'));
        second = 0.65 * w;
        third = 0.25 * w;
        kL = 1.0 + 2.2 * w;
        tanhKL = std::tanh (kL);
        rightBend = 0.62 * w;
        rightMultiple = 2.0 + 0.35 * ch;
        rightOffset = ch * pi / 2.0;
        kR = 1.0 + 2.0 * w;
        tanhKR = std::tanh (kR);
        // Covers the warp phase alone: the main step changes with every sample, so that phase
        // takes the general advance.
        shortSteps = modulationLookup::isShortStep (warpStep);
    }

    // A slow warp LFO bends the main rate by up to 0.85 octave either way.
    advance (warpPhase, warpStep, shortSteps);
    // With H at 100 a main rate of 1 Hz wanders between about 0.55 and 1.8 Hz; with H at 0 the
    // factor is 1.
    phaseMath::advanceRadians (mainPhase, modulationLookup::powerOfTwo (modulationLookup::sine (warpPhase) * bend * 0.85) *
                                              lfoRate * twoPi / rate);

    // G blends in a second and a third harmonic with fixed phase shifts, so at 0 the chosen shape
    // remains alone.
    const double xL = shapeAt (shape, mainPhase) + second * modulationLookup::sine (2.0 * mainPhase + 0.4) +
                      third * modulationLookup::sine (3.0 * mainPhase + 1.1);
    // The added harmonics can take xL to 1.9; tanh folds the sum back so that the swing stays
    // close to the depth.
    const float targetL = (float)(base + depth * modulationLookup::hyperbolicTangent (xL * kL) / tanhKL);
    // Smoothing the delay time itself turns jumps of the shape into short pitch glides instead of
    // clicks.
    smoothedLeftMs += (targetL - smoothedLeftMs) * glide;

    // The right channel is always a sine, its own harmonic bent by the chaos knob.
    const double xR = rightBend * modulationLookup::sine (rightMultiple * mainPhase + 1.7) +
                      modulationLookup::sine (mainPhase + rightOffset);
    // Has its own drive and norm, yet shares base, depth and glide with the left, so both sides
    // cover the same delay range.
    const float targetR = (float)(base + depth * modulationLookup::hyperbolicTangent (xR * kR) / tanhKR);
    smoothedRightMs += (targetR - smoothedRightMs) * glide;

    float wetL, wetR;
    modulationLookup::readPairMilliseconds (left, right, smoothedLeftMs, smoothedRightMs, wetL, wetR);
    left.write (dryL);
    right.write (dryR);

    l = mixLinear (wetL, dryL, mixGain);
    r = mixLinear (wetR, dryR, mixGain);
}

} // namespace kelvo
