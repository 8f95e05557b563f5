/*
 * Multiplies each channel by a sine, triangle or square carrier and blends in a saturated copy.
 * Each call refreshes the cached frequency and wave if their knobs or the note changed, then reads
 * the carrier at the phase held before this sample's advance. The right channel reads the same
 * phase shifted by knob D, so one accumulator serves both.
 */
#include "effects/modulation/RingModEffectEngines.h"

#include "effects/time/PolynomialSine.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586;

double fractionalPart (double x) noexcept
{
    return x - std::floor (x);
}
} // namespace

double ringModCarrierValue (int wave, double phaseCycles) noexcept
{
    switch (wave)
    {
    case 0:
        return std::sin (twoPi * phaseCycles);
    case 1:
        // The distance to the nearest whole cycle, scaled: phase 0 gives -1, 0.25 gives 0 and 0.5
        // gives 1.
        return std::abs (phaseCycles - std::floor (phaseCycles + 0.5)) * 4.0 - 1.0;
    case 2:
        return phaseCycles < 0.5 ? 1.0 : -1.0;
    default:
        return 0.0;
    }
}

namespace
{
// ringModCarrierValue with the sine from the polynomial.
double carrierValue (int wave, double phaseCycles) noexcept
{
    return wave == 0 ? polynomialSine (twoPi * phaseCycles) : ringModCarrierValue (wave, phaseCycles);
}
} // namespace

void RingModEngine::prepare (double newSampleRate) noexcept
{
    // The floor of 1 keeps the phase step in process from dividing by zero.
    sampleRate = std::max (newSampleRate, 1.0);
}

void RingModEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                             float lastNoteOnHz) noexcept
{
    auto fraction = [&settings] (char letter) { return std::clamp (settings.macro (letter), 0.0f, 100.0f) / 100.0f; };
    const float a = fraction ('A');

    if (settings.macro ('A') != frequencyKnob || settings.macro ('E') != followKnob || lastNoteOnHz != frequencyNote)
    {
        frequencyKnob = settings.macro ('A');
        followKnob = settings.macro ('E');
        frequencyNote = lastNoteOnHz;
        if (settings.macro ('E') >= 50.0f)
        {
            // Harmonics 1 to 16 of the played note; 110 Hz before any note.
            const float reference = lastNoteOnHz > 0.0f ? lastNoteOnHz : 110.0f;
            // Knob A at 50 gives 7.5, which rounds to 8 and so picks harmonic 9: 990 Hz on the 110
            // Hz reference.
            frequency = (float)(std::lround (15.0f * a) + 1) * reference;
        }
        else
        {
            // Free frequencies run from 20 Hz to 2000 Hz, with 200 Hz at knob A = 50.
            frequency = 20.0f * std::pow (100.0f, a);
        }
    }

    const float drive = fraction ('B');
    const float gain = 1.0f + 4.0f * drive;
    if (settings.macro ('C') != waveKnob)
    {
        waveKnob = settings.macro ('C');
        wave = std::clamp ((int)std::nearbyint (2.0f * fraction ('C')), 0, 2);
    }

    const double p = carrierPhase;
    carrierPhase = fractionalPart (p + (double)frequency / sampleRate);

    // Both phases lie in 0 .. 1.
    const float carrierL = (float)carrierValue (wave, p);
    // D at 100 puts the right carrier half a cycle ahead; the wrap keeps it in the range the
    // square's comparison expects.
    const float carrierR = (float)carrierValue (wave, fractionalPart (p + 0.5 * (double)fraction ('D')));

    const float dryL = left, dryR = right;
    const float ringL = carrierL * dryL;
    const float ringR = carrierR * dryR;
    // Drive raises the gain into the tanh from 1 to 5 and also crossfades towards it: at 0 the
    // plain product passes unchanged, at 1 only tanh(5 ringL) remains.
    const float wetL = std::tanh (ringL * gain) * drive + ringL * (1.0f - drive);
    const float wetR = std::tanh (ringR * gain) * drive + ringR * (1.0f - drive);

    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    left = wetL * m + (1.0f - m) * dryL;
    right = wetR * m + (1.0f - m) * dryR;
}

} // namespace kelvo
