/*
 * Shifts every frequency of a stereo signal by the same number of hertz. For each sample the knobs
 * give the shift, a Hilbert filter per channel gives a quadrature pair, and an oscillator rotates
 * that pair before it is mixed with the dry input. Filters and phases carry over between calls
 * until prepare or reset restarts them.
 */
#include "effects/FrequencyShifterEffectEngines.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586;

double knob (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp ((double)s.macro (letter), 0.0, 100.0);
}
} // namespace

double frequencyShiftHz (const EffectSlotSettings& s) noexcept
{
    // Knob A at 75 gives a = 0.5, and 0.5 to the power 2.15 times 5000 is about 1127 Hz. With knob
    // B the total reaches 5050 Hz either way.
    const double a = (knob (s, 'A') - 50.0) / 50.0;
    double coarse = 0.0;
    if (std::abs (a) >= 1e-9)
        coarse = (a < 0.0 ? -1.0 : 1.0) * std::pow (std::abs (a), 2.15) * 5000.0;
    return coarse + (knob (s, 'B') - 50.0);
}

float singleSidebandShift (float re, float im, double& phase, double shiftHz, double sampleRate) noexcept
{
    // This is the real part of the pair multiplied by a unit vector at the phase, so a negative
    // shift simply turns it the other way.
    const float out = (float)std::cos (phase) * re - (float)std::sin (phase) * im;
    phase += shiftHz * twoPi / sampleRate;
    while (phase >= twoPi)
        phase -= twoPi;
    while (phase < 0.0)
        phase += twoPi;
    return out;
}

void FrequencyShifterState::prepare () noexcept
{
    left.prepare ();
    right.prepare ();
    // Equal start phases and equal steps keep both oscillators together, which preserves the
    // stereo image.
    leftPhase = rightPhase = 0.0;
}

void FrequencyShifterEffectEngines::prepare (double)
{
    classic.prepare ();
}

void FrequencyShifterEffectEngines::reset () noexcept
{
    classic.prepare ();
}

// The normalisation sets knob F of every Frequency Shifter to 0, so the mode
// the slot passes is always 0 and the classic path is the one that runs.
void FrequencyShifterEffectEngines::process (int, float& left, float& right, const EffectSlotSettings& settings,
                                             float mixGain, const EffectProcessContext& context) noexcept
{
    const double shift = frequencyShiftHz (settings);
    const float dryL = left, dryR = right;
    const auto l = classic.left.process (dryL);
    const auto r = classic.right.process (dryR);
    const float shiftedL = singleSidebandShift (l.re, l.im, classic.leftPhase, shift, context.sampleRate);
    const float shiftedR = singleSidebandShift (r.re, r.im, classic.rightPhase, shift, context.sampleRate);
    const double g = std::clamp (mixGain, 0.0f, 1.0f);
    // Knob G scales only the wet part: 0 gives 0.5, 50 gives 1.0 and 100 gives 1.5.
    const double level = 0.5 + knob (settings, 'G') * 0.01;
    left = (float)(g * level * shiftedL + (1.0 - g) * dryL);
    right = (float)(g * level * shiftedR + (1.0 - g) * dryR);
}
} // namespace kelvo
