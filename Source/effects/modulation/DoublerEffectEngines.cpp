#include "effects/modulation/DoublerEffectEngines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvo
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;

float knobFraction (const EffectSlotSettings& settings, char letter) noexcept
{
    return std::clamp (settings.macro (letter), 0.0f, 100.0f) / 100.0f;
}

void advancePhase (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase > twoPi)
        phase -= twoPi;
}

void wrapPhase (double& phase) noexcept
{
    while (phase >= twoPi)
        phase -= twoPi;
    while (phase < 0.0)
        phase += twoPi;
}

void linearBlend (float& left, float& right, float wetL, float wetR, float dryL, float dryR, float mixGain) noexcept
{
    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    left = wetL * m + (1.0f - m) * dryL;
    right = wetR * m + (1.0f - m) * dryR;
}

// The classic engine's four-point read, `ms` before the write position,
// limited to the ring's length less 3 samples.
double classicRead (const orbitKernels::MaskedRing& ring, double ms, double sampleRate) noexcept
{
    const double d = std::min (ms * 0.001 * sampleRate, (double)(ring.length - 3));
    const int i = (int)d;
    const double t = d - (double)i;
    const int n = ring.writeIndex - i;
    const double p0 = ring.at (n + 1), p1 = ring.at (n), p2 = ring.at (n - 1), p3 = ring.at (n - 2);
    return p1 + 0.5 * t * (p2 - p0) + t * t * (p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3) +
           t * t * t * (1.5 * p1 - 0.5 * p0 - 1.5 * p2 + 0.5 * p3);
}

// Four-point Catmull-Rom read `delaySamples` (0 up to size - 4) back from
// `reference` in a ring of `size` samples; the neighbours wrap by a compare
// instead of a modulo.
float catmullRomNear (const float* ring, int size, int reference, double delaySamples) noexcept
{
    const int i = (int)delaySamples;
    const double t = delaySamples - (double)i;
    int base = reference - i;
    if (base < 0)
        base += size;
    const int newer = base + 1 == size ? 0 : base + 1;
    const int older = base >= 1 ? base - 1 : base - 1 + size;
    const int oldest = base >= 2 ? base - 2 : base - 2 + size;
    const double p0 = ring[newer];
    const double y0 = ring[base];
    const double y1 = ring[older];
    const double y2 = ring[oldest];
    const double c1 = 0.5 * (y1 - p0);
    const double c2 = p0 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
    const double c3 = 1.5 * y0 - 0.5 * p0 - 1.5 * y1 + 0.5 * y2;
    return (float)(((c3 * t + c2) * t + c1) * t + y0);
}

// 2 to the power u / ln 2 for |u| up to about 0.002: exp (u) by its series,
// exact to rounding there.
double expSmall (double u) noexcept
{
    return 1.0 + u * (1.0 + u * (0.5 + u * (1.0 / 6.0 + u * (1.0 / 24.0 + u * (1.0 / 120.0)))));
}

// The fractional part of x, for x in -1 .. 2 (x - floor (x)).
double fractionNear (double x) noexcept
{
    if (x >= 1.0)
        return x - 1.0;
    if (x < 0.0)
        return x + 1.0;
    return x;
}
} // namespace

//==============================================================================
void DoublerEngine::prepare (double newSampleRate)
{
    const int size = std::max (1, (int)(0.05 * newSampleRate));
    bufferLeft.prepare (size);
    bufferRight.prepare (size);
    lfoPhaseLeft = lfoPhaseRight = 0.0;
    sampleRate = newSampleRate;
    stepLeft = twoPi * 0.23 / sampleRate;
    stepRight = twoPi * 0.31 / sampleRate;
    wobble[0].setStep (1.83 * stepLeft);
    wobble[1].setStep (stepLeft);
    wobble[2].setStep (1.61 * stepRight);
    wobble[3].setStep (stepRight);
    samplesToResync = 0;
}

void DoublerEngine::process (float& left, float& right, float knobA, float knobB, float mixGain) noexcept
{
    if (bufferLeft.empty ())
        return;
    const double beforeLeft = lfoPhaseLeft, beforeRight = lfoPhaseRight;
    advancePhase (lfoPhaseLeft, stepLeft);
    advancePhase (lfoPhaseRight, stepRight);
    const double pL = lfoPhaseLeft, pR = lfoPhaseRight;
    // A wrapped phase jumps the multiplied angles by more than whole turns:
    // those sines start again from their exact values, as every control step does.
    if (--samplesToResync <= 0 || pL < beforeLeft || pR < beforeRight)
    {
        wobble[0].setAngle (1.83 * pL + 0.6);
        wobble[1].setAngle (pL);
        wobble[2].setAngle (1.61 * pR + 2.1);
        wobble[3].setAngle (pR);
        samplesToResync = controlStep;
    }
    else
        for (auto& w : wobble)
            w.turn ();

    const double depth = (double)std::clamp (knobB, 0.0f, 100.0f) * 0.02;
    const double spread = (double)std::clamp (knobA, 0.0f, 100.0f) * 0.1;
    const double delayL = std::max (8.0 - spread + (0.3 * wobble[0].sine + 0.7 * wobble[1].sine) * depth, 1.0);
    const double delayR = std::max (8.0 + spread + (0.3 * wobble[2].sine + 0.7 * wobble[3].sine) * depth, 1.0);

    const float wetL = (float)classicRead (bufferLeft, delayL, sampleRate);
    const float wetR = (float)classicRead (bufferRight, delayR, sampleRate);

    const float dryL = left, dryR = right;
    bufferLeft.write (dryL);
    bufferRight.write (dryR);

    linearBlend (left, right, wetL, wetR, dryL, dryR, mixGain);
}

//==============================================================================
void TapeDoublerEngine::prepare (double sampleRate)
{
    wowPhase = 0.0;
    flutterPhase = 1.2;
    const int size = std::max (16, 16 + (int)(0.09 * sampleRate));
    lineLeft.prepare (size);
    lineRight.prepare (size);
    preparedRate = sampleRate;
    toneLeft = toneRight = 0.0f;
    known = false;
    samplesToResync = 0;
}

void TapeDoublerEngine::refresh (const EffectSlotSettings& settings, double sampleRate) noexcept
{
    if (known && sampleRate == rateSeen &&
        !orbitKernels::floatsChanged (settings.macros.data (), knobsSeen, checkedKnobs))
        return;
    known = true;
    rateSeen = sampleRate;
    std::memcpy (knobsSeen, settings.macros.data (), sizeof (knobsSeen));

    const double a = knobFraction (settings, 'A');
    const double b = knobFraction (settings, 'B');
    const float d = knobFraction (settings, 'D');
    const double e = knobFraction (settings, 'E');
    const double f = knobFraction (settings, 'F');

    const double half = a * 10.0;
    k.longerMs = 10.0 + half;
    k.shorterMs = 10.0 - half;
    k.wowDepth = b * 1.8;
    k.wowStep = (0.17 + 0.17 * e) * twoPi / sampleRate;
    k.flutterStep = (3.5 + 3.0 * f) * twoPi / sampleRate;
    k.wowWeight = 0.7 + 0.3 * e;
    k.flutterWeight = 0.16 * f;

    // Tape tone: darker and more driven as the age knob D rises.
    const double cutoff = std::clamp (14500.0 * std::pow (0.2, (double)d), 20.0, 0.45 * sampleRate);
    const float pole = std::exp ((float)(-twoPi * cutoff / sampleRate));
    k.toneFactor = 1.0f - pole;
    k.drive = 1.0f + 0.85f * d;
    k.norm = std::tanh (k.drive);

    motion[0].setStep (0.91 * k.flutterStep);
    motion[1].setStep (1.07 * k.wowStep);
    motion[2].setStep (k.flutterStep);
    motion[3].setStep (k.wowStep);
    samplesToResync = 0;
}

void TapeDoublerEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                 double sampleRate) noexcept
{
    refresh (settings, sampleRate);

    const double wowBefore = wowPhase + k.wowStep, flutterBefore = flutterPhase + k.flutterStep;
    wowPhase = wowBefore;
    flutterPhase = flutterBefore;
    wrapPhase (wowPhase);
    wrapPhase (flutterPhase);
    // A wrapped phase jumps the multiplied angles by more than whole turns.
    if (--samplesToResync <= 0 || wowPhase != wowBefore || flutterPhase != flutterBefore)
    {
        motion[0].setAngle (0.91 * flutterPhase + 2.0);
        motion[1].setAngle (1.07 * wowPhase + 1.4);
        motion[2].setAngle (flutterPhase);
        motion[3].setAngle (wowPhase);
        samplesToResync = controlStep;
    }
    else
        for (auto& m : motion)
            m.turn ();

    const double delayR =
        std::max (k.longerMs + (k.flutterWeight * motion[0].sine + k.wowWeight * motion[1].sine) * k.wowDepth, 1.0);
    const float wetR = lineRight.readSamples (delayR * 0.001 * preparedRate);
    const double delayL =
        std::max (k.shorterMs + (k.flutterWeight * motion[2].sine + k.wowWeight * motion[3].sine) * k.wowDepth, 1.0);
    const float wetL = lineLeft.readSamples (delayL * 0.001 * preparedRate);

    toneLeft += (wetL - toneLeft) * k.toneFactor;
    toneRight += (wetR - toneRight) * k.toneFactor;

    const float outL = orbitKernels::tanhOf (k.drive * toneLeft) / k.norm;
    const float outR = orbitKernels::tanhOf (k.drive * toneRight) / k.norm;

    const float dryL = left, dryR = right;
    lineLeft.write (dryL);
    lineRight.write (dryR);

    linearBlend (left, right, outL, outR, dryL, dryR, mixGain);
}

//==============================================================================
void DetuneDoublerEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    windowPhaseLeft = 0.0;
    windowPhaseRight = 0.5;
    lfoPhase = 0.0;
    const auto size = (size_t)std::max (512, (int)(0.16 * newSampleRate));
    bufferLeft.assign (size, 0.0f);
    bufferRight.assign (size, 0.0f);
    writeLeft = writeRight = 0;
    known = false;
    samplesToResync = 0;
}

void DetuneDoublerEngine::refresh (const EffectSlotSettings& settings, double rate) noexcept
{
    if (known && rate == rateSeen && !orbitKernels::floatsChanged (settings.macros.data (), knobsSeen, checkedKnobs))
        return;
    known = true;
    rateSeen = rate;
    std::memcpy (knobsSeen, settings.macros.data (), sizeof (knobsSeen));

    auto knob = [&settings] (char letter) { return (double)std::clamp (settings.macro (letter), 0.0f, 100.0f); };
    const double spread = (0.18 * knob ('A') + 1.0) / 2.0;
    const double base = (knob ('D') - 50.0) * 0.06;
    const double windowMs = 30.0 + 0.9 * knob ('E');
    const double asymmetry = 0.04 * knob ('F');
    k.wobble = 0.03 * knob ('B');
    k.ratioLeft = std::pow (2.0, (base - spread) / 1200.0);
    k.ratioRight = std::pow (2.0, (base + spread + asymmetry) / 1200.0);
    k.window = std::min (windowMs * sampleRate * 0.001, (double)((int)bufferLeft.size () - 4));
    k.lfoStep = twoPi * 0.19 / rate;
    lfo.setStep (k.lfoStep);
    samplesToResync = 0;
}

// One channel's two Hann-weighted taps half a window apart; their weights
// always sum to 1. The window phase's angle turns by this sample's own step.
float DetuneDoublerEngine::shiftChannel (const std::vector<float>& buffer, int write, double& phase,
                                         orbitKernels::TurningSine& angle, double ratio, bool exactAngle) const noexcept
{
    const double window = k.window;
    const double step = (1.0 - ratio) / window;
    phase = fractionNear (phase + step);
    const double radians = twoPi * step;
    if (exactAngle || !(std::abs (radians) < 1.0e-3))
        angle.setAngle (twoPi * phase);
    else
    {
        // sin and cos of the tiny step by their series, exact to rounding.
        const double r2 = radians * radians;
        angle.stepSine = radians * (1.0 - r2 * (1.0 / 6.0));
        angle.stepCosine = 1.0 - r2 * (0.5 - r2 * (1.0 / 24.0));
        angle.turn ();
    }

    // The second tap's phase is half a cycle on, so its cosine is the first's negated.
    const int size = (int)buffer.size ();
    const double p0 = phase >= 1.0 ? phase - 1.0 : phase;
    const double half = phase + 0.5;
    const double p1 = half >= 1.0 ? half - 1.0 : half;
    const float w0 = (float)(0.5 - 0.5 * angle.cosine);
    const float w1 = (float)(0.5 + 0.5 * angle.cosine);
    return catmullRomNear (buffer.data (), size, write, p0 * window) * w0 +
           catmullRomNear (buffer.data (), size, write, p1 * window) * w1;
}

void DetuneDoublerEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                   double rate) noexcept
{
    if (bufferLeft.empty () || bufferRight.empty ())
        return;
    refresh (settings, rate);
    const float dryL = left, dryR = right;
    bufferLeft[(size_t)writeLeft] = dryL;
    bufferRight[(size_t)writeRight] = dryR;

    const double lfoBefore = lfoPhase + k.lfoStep;
    lfoPhase = lfoBefore;
    wrapPhase (lfoPhase);
    const bool exact = --samplesToResync <= 0;
    if (exact || lfoPhase != lfoBefore)
        lfo.setAngle (lfoPhase);
    else
        lfo.turn ();
    if (exact)
        samplesToResync = controlStep;
    const double w = lfo.sine * k.wobble;

    // 2^(w / 1200) by the series of exp: the wobble is at most a few cents.
    const double u = w * (0.6931471805599453 / 1200.0);
    const float outL =
        shiftChannel (bufferLeft, writeLeft, windowPhaseLeft, windowLeft, k.ratioLeft * expSmall (u), exact);
    const float outR =
        shiftChannel (bufferRight, writeRight, windowPhaseRight, windowRight, k.ratioRight * expSmall (-u), exact);

    if (++writeLeft >= (int)bufferLeft.size ())
        writeLeft = 0;
    if (++writeRight >= (int)bufferRight.size ())
        writeRight = 0;

    linearBlend (left, right, outL, outR, dryL, dryR, mixGain);
}

} // namespace kelvo
