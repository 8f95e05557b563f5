#include "effects/modulation/DoublerEffectEngines.h"

#include "effects/modulation/FlangerEffectEngines.h"

#include <algorithm>
#include <cmath>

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

double fractionalPart (double x) noexcept
{
    return x - std::floor (x);
}

void linearBlend (float& left, float& right, float wetL, float wetR, float dryL, float dryR, float mixGain) noexcept
{
    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    left = wetL * m + (1.0f - m) * dryL;
    right = wetR * m + (1.0f - m) * dryR;
}
} // namespace

//==============================================================================
void DoublerEngine::prepare (double newSampleRate)
{
    const auto size = (size_t)std::max (1, (int)(0.05 * newSampleRate));
    bufferLeft.assign (size, 0.0f);
    bufferRight.assign (size, 0.0f);
    writeIndex = 0;
    lfoPhaseLeft = lfoPhaseRight = 0.0;
    sampleRate = newSampleRate;
}

void DoublerEngine::process (float& left, float& right, float knobA, float knobB, float mixGain) noexcept
{
    if (bufferLeft.empty ())
        return;
    advancePhase (lfoPhaseLeft, twoPi * 0.23 / sampleRate);
    advancePhase (lfoPhaseRight, twoPi * 0.31 / sampleRate);

    const double wobble = (double)std::clamp (knobB, 0.0f, 100.0f) * 0.02;
    const double spread = (double)std::clamp (knobA, 0.0f, 100.0f) * 0.1;
    const double pL = lfoPhaseLeft, pR = lfoPhaseRight;
    const double delayL =
        std::max (8.0 - spread + (0.3 * std::sin (1.83 * pL + 0.6) + 0.7 * std::sin (pL)) * wobble, 1.0);
    const double delayR =
        std::max (8.0 + spread + (0.3 * std::sin (1.61 * pR + 2.1) + 0.7 * std::sin (pR)) * wobble, 1.0);

    const float wetL = (float)FlangerEngine::readDelay (bufferLeft, writeIndex, delayL, sampleRate);
    const float wetR = (float)FlangerEngine::readDelay (bufferRight, writeIndex, delayR, sampleRate);

    const float dryL = left, dryR = right;
    bufferLeft[(size_t)writeIndex] = dryL;
    bufferRight[(size_t)writeIndex] = dryR;
    if (++writeIndex >= (int)bufferLeft.size ())
        writeIndex = 0;

    linearBlend (left, right, wetL, wetR, dryL, dryR, mixGain);
}

//==============================================================================
void TapeDoublerEngine::prepare (double sampleRate)
{
    wowPhase = 0.0;
    flutterPhase = 1.2;
    const int size = std::max (16, 16 + (int)(0.09 * sampleRate));
    lineLeft.prepare (sampleRate, size);
    lineRight.prepare (sampleRate, size);
    toneLeft = toneRight = 0.0f;
}

void TapeDoublerEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                 double sampleRate) noexcept
{
    const double a = knobFraction (settings, 'A');
    const double b = knobFraction (settings, 'B');
    const float d = knobFraction (settings, 'D');
    const double e = knobFraction (settings, 'E');
    const double f = knobFraction (settings, 'F');

    const double half = a * 10.0;
    const double wowDepth = b * 1.8;

    wowPhase += (0.17 + 0.17 * e) * twoPi / sampleRate;
    flutterPhase += (3.5 + 3.0 * f) * twoPi / sampleRate;
    wrapPhase (wowPhase);
    wrapPhase (flutterPhase);

    const double wowWeight = 0.7 + 0.3 * e;
    const double delayR = std::max (
        10.0 + half +
            (0.16 * f * std::sin (0.91 * flutterPhase + 2.0) + wowWeight * std::sin (1.07 * wowPhase + 1.4)) * wowDepth,
        1.0);
    const float wetR = lineRight.readMilliseconds (delayR);
    const double delayL =
        std::max (10.0 - half + (0.16 * f * std::sin (flutterPhase) + wowWeight * std::sin (wowPhase)) * wowDepth, 1.0);
    const float wetL = lineLeft.readMilliseconds (delayL);

    // Tape tone: darker and more driven as the age knob D rises.
    const double cutoff = std::clamp (14500.0 * std::pow (0.2, (double)d), 20.0, 0.45 * sampleRate);
    const float pole = std::exp ((float)(-twoPi * cutoff / sampleRate));
    toneLeft += (wetL - toneLeft) * (1.0f - pole);
    toneRight += (wetR - toneRight) * (1.0f - pole);

    const float drive = 1.0f + 0.85f * d;
    const float norm = std::tanh (drive);
    const float outL = std::tanh (drive * toneLeft) / norm;
    const float outR = std::tanh (drive * toneRight) / norm;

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
}

float DetuneDoublerEngine::shiftChannel (const std::vector<float>& buffer, int write, double& phase, double cents,
                                         double windowMs) const noexcept
{
    const int size = (int)buffer.size ();
    const double window = std::min (windowMs * sampleRate * 0.001, (double)(size - 4));
    const double ratio = std::pow (2.0, cents / 1200.0);
    phase = fractionalPart (phase + (1.0 - ratio) / window);

    // Two Hann-weighted taps half a window apart; their weights always sum to 1.
    float sum = 0.0f;
    for (int k = 0; k < 2; ++k)
    {
        const double p = fractionalPart (phase + 0.5 * k);
        sum += catmullRomRead (buffer.data (), size, write, p * window) * (float)(0.5 - 0.5 * std::cos (twoPi * p));
    }
    return sum;
}

void DetuneDoublerEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                   double rate) noexcept
{
    if (bufferLeft.empty () || bufferRight.empty ())
        return;
    const float dryL = left, dryR = right;
    bufferLeft[(size_t)writeLeft] = dryL;
    bufferRight[(size_t)writeRight] = dryR;

    auto knob = [&settings] (char letter) { return (double)std::clamp (settings.macro (letter), 0.0f, 100.0f); };
    const double spread = (0.18 * knob ('A') + 1.0) / 2.0;
    const double wobble = 0.03 * knob ('B');
    const double base = (knob ('D') - 50.0) * 0.06;
    const double windowMs = 30.0 + 0.9 * knob ('E');
    const double asymmetry = 0.04 * knob ('F');

    lfoPhase += twoPi * 0.19 / rate;
    wrapPhase (lfoPhase);
    const double w = std::sin (lfoPhase) * wobble;

    const double centsL = base - spread + w;
    const double centsR = base + spread - w + asymmetry;
    const float outL = shiftChannel (bufferLeft, writeLeft, windowPhaseLeft, centsL, windowMs);
    const float outR = shiftChannel (bufferRight, writeRight, windowPhaseRight, centsR, windowMs);

    if (++writeLeft >= (int)bufferLeft.size ())
        writeLeft = 0;
    if (++writeRight >= (int)bufferRight.size ())
        writeRight = 0;

    linearBlend (left, right, outL, outR, dryL, dryR, mixGain);
}

} // namespace kelvo
