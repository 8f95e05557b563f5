/*
 * Shifts the frequencies of a stereo signal by a number of Hz instead of by a ratio. A quadrature
 * filter splits each channel into a pair 90 degrees apart, and turning that pair by an
 * oscillator's phase leaves a single sideband. processSegment picks the classic path, with one
 * oscillator per channel, or the sweep engine, whose three voices share one filtered pair; process
 * is a segment of one sample. Both paths carry filter history and phases from call to call, which
 * reset starts afresh, and recompute their coefficients only when the knobs or the sample rate
 * change.
 */
#include "effects/modulation/FrequencyShifterEffectEngines.h"

#include "effects/core/ModulationEffectMath.h"
#include "effects/primitives/HilbertTransformer.h"
#include "effects/primitives/PhaseMath.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586;

double knob (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp ((double)s.macro (letter), 0.0, 100.0);
}

// The quadrature filter's taps, taken from the shared filter so that both
// agree bit for bit. Every odd tap and both end taps are zero.
const HilbertTransformer referenceFilter;

// The phase of a shifter's oscillator moved on and kept in 0..2 pi.
inline void advanceShifterPhase (double& phase, double step) noexcept
{
    phase += step;
    while (phase >= twoPi)
        phase -= twoPi;
    while (phase < 0.0)
        phase += twoPi;
}

// phaseMath::advanceCycles without the libm floor (same arithmetic).
inline void advanceSweep (double& position, double step) noexcept
{
    if (!std::isfinite (step))
        return;
    const double x = position + step;
    // The cast truncates towards zero, so a negative x is taken down one more: -0.25 gives whole =
    // -1 and f = 0.75. The bound keeps x inside the range of int64_t.
    double whole = std::abs (x) < 1.0e15 ? (double)(int64_t)x : std::floor (x);
    if (whole > x)
        whole -= 1.0;
    const double f = x - whole;
    // For a tiny negative x, f can round up to exactly 1, which would break the rule 0 <= position
    // < 1.
    position = f < 1.0 ? f : 0.0;
}

// phaseMath::advanceRadians of two phases (lanes 0 and 1 of steps): while
// both phases lie in 0 .. 2 pi and both steps are shorter than a turn, one
// conditional turn each way gives what its loops give; anything else takes
// the loops themselves.
[[gnu::always_inline]] inline void advanceShifterPhases (double& a, double& b, __m128d steps) noexcept
{
    const __m128d turn = _mm_set1_pd (twoPi);
    const __m128d phases = _mm_set_pd (b, a);
    // Clearing the sign bit gives the size of the step. A NaN fails these comparisons and so takes
    // the loops.
    const __m128d shortSteps = _mm_cmplt_pd (_mm_andnot_pd (_mm_set1_pd (-0.0), steps), turn);
    const __m128d inTurn = _mm_and_pd (_mm_cmpge_pd (phases, _mm_setzero_pd ()), _mm_cmple_pd (phases, turn));
    if (_mm_movemask_pd (_mm_and_pd (shortSteps, inTurn)) != 3)
    {
        phaseMath::advanceRadians (a, _mm_cvtsd_f64 (steps));
        phaseMath::advanceRadians (b, _mm_cvtsd_f64 (_mm_unpackhi_pd (steps, steps)));
        return;
    }
    __m128d p = _mm_add_pd (phases, steps); // -2 pi .. 4 pi
    // For example 6 + 1 = 7 comes back as about 0.717, and 0.5 - 1 = -0.5 as about 5.783. Each
    // comparison mask picks either a turn or 0, so no branch is needed.
    p = _mm_sub_pd (p, _mm_and_pd (_mm_cmpge_pd (p, turn), turn));
    p = _mm_add_pd (p, _mm_and_pd (_mm_cmplt_pd (p, _mm_setzero_pd ()), turn));
    _mm_storel_pd (&a, p);
    _mm_storeh_pd (&b, p);
}
} // namespace

void QuadratureSplitter::prepare () noexcept
{
    for (float& h : history)
        h = 0.0f;
    writeIndex = 0;
}

QuadratureSplitter::Output QuadratureSplitter::process (float x) noexcept
{
    // history[writeIndex + length - k] is the input k samples ago.
    history[writeIndex] = x;
    history[writeIndex + length] = x;
    const float* h = history + writeIndex + length;
    const float* c = referenceFilter.coefficients;
    float im = h[-2] * c[2];
    for (int k = 4; k <= 28; k += 2)
        im += h[-k] * c[k];
    // The middle of the 31 taps lies 15 samples back, which is the filter's own delay, so re and
    // im describe the same moment.
    const float re = h[-15];
    if (++writeIndex >= length)
        writeIndex = 0;
    return {re, im};
}

double frequencyShiftHz (const EffectSlotSettings& s) noexcept
{
    // A = 75 gives a = 0.5 and 0.5^2.15 * 5000, about 1127 Hz; B = 60 then adds 10 Hz. The power
    // flattens the curve around the centre, and it is taken of the absolute value because pow
    // gives NaN for a negative base with a fractional exponent.
    const double a = (knob (s, 'A') - 50.0) / 50.0;
    double coarse = 0.0;
    if (std::abs (a) >= 1e-9)
        coarse = (a < 0.0 ? -1.0 : 1.0) * std::pow (std::abs (a), 2.15) * 5000.0;
    return coarse + (knob (s, 'B') - 50.0);
}

float singleSidebandShift (float re, float im, double& phase, double shiftHz, double sampleRate) noexcept
{
    // The real part of (re + i im) turned by phase; at phase 0 it is re itself.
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
    splitter.prepare ();
    // Equal phases let processSegment share one lookup between the channels. step and level need
    // no reset, as they depend only on what inputs records.
    leftPhase = rightPhase = 0.0;
}

void SweepShifterEngine::prepare () noexcept
{
    splitter.prepare ();
    for (int v = 0; v < voiceCount; ++v)
    {
        sweepPosition[v] = startPosition[v];
        phaseLeft[v] = 0.0;
        phaseRight[v] = startPhaseRight[v];
    }
}

void SweepShifterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                  double sampleRate) noexcept
{
    const float dryL = left, dryR = right;
    __m128 re, im;
    splitter.process (_mm_setr_ps (dryL, dryR, 0.0f, 0.0f), quadratureTaps (), re, im);

    if (inputs.changed (settings.macros.data (), 0.0f, sampleRate))
    {
        base = frequencyShiftHz (settings);
        range = 50.0 + 3500.0 * knob (settings, 'H') * 0.01;
        const double speed = 0.02 + 0.85 * knob (settings, 'I') * 0.01;
        sign = settings.macro ('G') >= 50.0f ? 1.0 : -1.0;
        increment = speed * sign / sampleRate;
    }

    // Lane 0 the left channel, lane 1 the right, throughout.
    const __m128d twoPiPair = _mm_set1_pd (twoPi), ratePair = _mm_set1_pd (sampleRate);
    __m128d sum = _mm_setzero_pd ();
    double weightSum = 0.0;
    for (int v = 0; v < voiceCount; ++v)
    {
        advanceSweep (sweepPosition[v], increment);
        const double u = sign > 0.0 ? sweepPosition[v] : 1.0 - sweepPosition[v];
        const double f = (u - 0.5) * 2.0 * range + base;
        // Zero at either end of the sweep and 1 in the middle, so the jump of f from one end of
        // its range to the other falls where the voice is silent.
        const double w = 0.5 - 0.5 * modulationLookup::cosine (twoPi * sweepPosition[v]);

        double sL, cL, sR, cR;
        modulationLookup::sineCosine (phaseLeft[v], sL, cL);
        modulationLookup::sineCosine (phaseRight[v], sR, cR);
        // (float) cos * re - (float) sin * im of each channel.
        const __m128 voices = _mm_sub_ps (_mm_mul_ps (_mm_cvtpd_ps (_mm_set_pd (cR, cL)), re),
                                          _mm_mul_ps (_mm_cvtpd_ps (_mm_set_pd (sR, sL)), im));
        // _mm_set_pd takes the high lane first, so the right channel's step comes before the
        // left's. At f = 1000 Hz the right voices run at 988, 1000 and 1012 Hz.
        const __m128d steps =
            _mm_div_pd (_mm_mul_pd (_mm_set_pd (f * (1.0 + 0.012 * (v - 1)), f), twoPiPair), ratePair);
        advanceShifterPhases (phaseLeft[v], phaseRight[v], steps);

        sum = _mm_add_pd (sum, _mm_mul_pd (_mm_cvtps_pd (voices), _mm_set1_pd (w)));
        weightSum += w;
    }
    // Three such weights a third of a cycle apart add up to 1.5, so the division keeps an even
    // level; the test only guards against a divisor near zero.
    if (weightSum > 1e-6)
        sum = _mm_div_pd (sum, _mm_set1_pd (weightSum));

    left = mixLinear ((float)_mm_cvtsd_f64 (sum), dryL, mixGain);
    right = mixLinear ((float)_mm_cvtsd_f64 (_mm_unpackhi_pd (sum, sum)), dryR, mixGain);
}

void FrequencyShifterEffectEngines::prepare (double)
{
    // The rate is not needed here: process gets it from the context, and a new rate counts as a
    // change of inputs.
    reset ();
}

void FrequencyShifterEffectEngines::reset () noexcept
{
    mode = 0;
    classic.prepare ();
    sweep.prepare ();
}

void FrequencyShifterEffectEngines::process (int engine, float& left, float& right, const EffectSlotSettings& settings,
                                             float mixGain, const EffectProcessContext& context) noexcept
{
    processSegment (engine, &left, &right, &mixGain, 1, settings, context);
}

void FrequencyShifterEffectEngines::processSegment (int engine, float* left, float* right, const float* mixGains,
                                                    int count, const EffectSlotSettings& settings,
                                                    const EffectProcessContext& context) noexcept
{
    mode = engine;
    if (engine == sweepMode)
    {
        for (int j = 0; j < count; ++j)
            sweep.process (left[j], right[j], settings, mixGains[j], context.sampleRate);
        return;
    }

    auto& c = classic;
    if (c.inputs.changed (settings.macros.data (), 0.0f, context.sampleRate))
    {
        c.step = frequencyShiftHz (settings) * twoPi / context.sampleRate;
        // 0.5 to 1.5, with unity at G = 50.
        c.level = 0.5 + knob (settings, 'G') * 0.01;
    }

    const double step = c.step, level = c.level;
    double phaseL = c.leftPhase, phaseR = c.rightPhase;
    const __m128d levelPair = _mm_set1_pd (level);
    const QuadratureTaps& taps = quadratureTaps ();
    for (int j = 0; j < count; ++j)
    {
        const __m128 dry = _mm_setr_ps (left[j], right[j], 0.0f, 0.0f);
        __m128 re, im;
        c.splitter.process (dry, taps, re, im);

        // Both oscillators start together and move alike, so one lookup usually serves both.
        double sL, cL;
        modulationLookup::sineCosine (phaseL, sL, cL);
        double sR = sL, cR = cL;
        if (phaseR != phaseL)
            modulationLookup::sineCosine (phaseR, sR, cR);
        // Lane by lane: (float) cos * re - (float) sin * im.
        const __m128 shifted = _mm_sub_ps (_mm_mul_ps (_mm_cvtpd_ps (_mm_set_pd (cR, cL)), re),
                                           _mm_mul_ps (_mm_cvtpd_ps (_mm_set_pd (sR, sL)), im));
        advanceShifterPhase (phaseL, step);
        advanceShifterPhase (phaseR, step);

        // g level shifted + (1 - g) dry, in double.
        const __m128d g = _mm_set1_pd ((double)std::clamp (mixGains[j], 0.0f, 1.0f));
        // level scales the shifted part alone, so a mix of 0 returns the input whatever G is; a
        // mix of 0.5 at level 1.5 gives 0.75 shifted + 0.5 dry.
        const __m128d out = _mm_add_pd (_mm_mul_pd (_mm_mul_pd (g, levelPair), _mm_cvtps_pd (shifted)),
                                        _mm_mul_pd (_mm_sub_pd (_mm_set1_pd (1.0), g), _mm_cvtps_pd (dry)));
        const __m128 narrow = _mm_cvtpd_ps (out);
        left[j] = _mm_cvtss_f32 (narrow);
        right[j] = _mm_cvtss_f32 (_mm_shuffle_ps (narrow, narrow, 1));
    }
    // The loop works on local copies, so the phases must be stored here for the next segment to
    // carry on without a jump.
    c.leftPhase = phaseL;
    c.rightPhase = phaseR;
}
} // namespace kelvo
