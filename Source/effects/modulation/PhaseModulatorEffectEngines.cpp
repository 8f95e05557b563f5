/*
 * Turns the phase of a stereo signal by an LFO-driven angle. Both entry points lead to run, which
 * works out what depends on knobs, tempo and rate once per call, then loops over the samples with
 * left in lane 0 and right in lane 1. For each sample the LFO value is shaped and scaled to an
 * angle, whose cosine and sine combine the splitter's two outputs into the wet signal. The LFO
 * phase and the splitter carry over between calls, so samples must arrive in order.
 */
#include "effects/modulation/PhaseModulatorEffectEngines.h"

#include "effects/core/ModulationEffectMath.h"
#include "effects/modulation/ModulationPairs.h"
#include "effects/modulation/VibratoEffectEngines.h"
#include "effects/primitives/PhaseMath.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace kelvo
{
using phaseMath::pi;
using phaseMath::twoPi;

float phaseModulatorWaveValue (int wave, double p) noexcept
{
    switch (std::clamp (wave, 0, 3))
    {
    case 1:
        // The arcsine folds the angle into -pi/2 .. pi/2, and the factor 2/pi scales that to -1 ..
        // 1.
        return (float)(std::asin (std::sin (p)) * 0.6366197723675814);
    case 2:
        // Dividing by tanh 3 brings the flattened peaks back to 1.
        return (float)(std::tanh (3.0 * std::sin (p)) / std::tanh (3.0));
    case 3:
    {
        const double cycles = p / twoPi;
        // p = 0 gives -1 and p = pi gives 0; the floor keeps the saw periodic past 2 pi, which the
        // right channel's offset can reach.
        return (float)(2.0 * (cycles - std::floor (cycles)) - 1.0);
    }
    default:
        return (float)std::sin (p);
    }
}

namespace
{
const double tanhOfThree = std::tanh (3.0);

// phaseModulatorWaveValue of both lanes, rounded to float as it rounds, with
// the sine from the polynomial; the triangle is the folded angle itself,
// which is what the arcsine of its sine gives back.
[[gnu::always_inline]] inline __m128d waveValues (int wave, double left, double right) noexcept
{
    using namespace modulationPairs;
    // _mm_set_pd takes the high lane first, so left lands in lane 0.
    const __m128d p = _mm_set_pd (right, left);
    __m128d folded;
    __m128d v;
    switch (wave)
    {
    case 1:
        sine (p, folded);
        v = _mm_mul_pd (folded, _mm_set1_pd (0.6366197723675814));
        break;
    case 2:
        v = _mm_div_pd (hyperbolicTangent (_mm_mul_pd (_mm_set1_pd (3.0), sine (p, folded))),
                        _mm_set1_pd (tanhOfThree));
        break;
    case 3:
        return _mm_set_pd ((double)phaseModulatorWaveValue (3, right), (double)phaseModulatorWaveValue (3, left));
    default:
        v = sine (p, folded);
        break;
    }
    return _mm_cvtps_pd (_mm_cvtpd_ps (v));
}
} // namespace

void PhaseModulatorEngine::prepare (double rate) noexcept
{
    sampleRate = rate;
    phase = 0.0;
    splitter.prepare ();
}

void PhaseModulatorEngine::process (float& l, float& r, const EffectSlotSettings& s, float mixGain, double rate,
                                    float bpm) noexcept
{
    run (&l, &r, &mixGain, 1, s, rate, bpm);
}

void PhaseModulatorEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                           const EffectSlotSettings& s, const EffectProcessContext& context) noexcept
{
    run (left, right, mixGains, count, s, context.sampleRate, context.bpm);
}

void PhaseModulatorEngine::run (float* left, float* right, const float* mixGains, int count,
                                const EffectSlotSettings& s, double rate, float bpm) noexcept
{
    using namespace modulationPairs;
    if (s.macro ('A') != rateKnob || s.macro ('E') != syncKnob || bpm != rateTempo)
    {
        rateKnob = s.macro ('A');
        syncKnob = s.macro ('E');
        rateTempo = bpm;
        const float a = std::clamp (s.macro ('A'), 0.0f, 100.0f) / 100.0f;
        // Free rates run from 0.03 Hz to 12 Hz: knob A at 50 gives 0.6 Hz.
        rateHz = tempoSynced (s) ? syncedLfoRateHz (a, bpm) : 0.03 * std::pow (400.0, (double)a);
    }
    if (s.macro ('H') != shapingKnob)
    {
        shapingKnob = s.macro ('H');
        // The argument must stay the same expression as k below: tanh(v k) / tanh k reaches 1 at v
        // = 1 only while the two agree.
        shapingTanh = std::tanh (0.35 + 2.65 * knobUnit (s, 'H'));
    }
    const double step = rateHz * twoPi / rate;
    const int wave = lfoShapeIndex (s.macro ('C'));
    const double rightOffset = knobUnit (s, 'D') * pi;
    const __m128d depth = _mm_set1_pd (twoPi * knobUnit (s, 'B'));
    const __m128d offset = _mm_set1_pd (twoPi * (knobUnit (s, 'G') - 0.5));
    const __m128d k = _mm_set1_pd (0.35 + 2.65 * knobUnit (s, 'H'));
    const __m128d shaping = _mm_set1_pd (shapingTanh);
    const float trim = 0.65f + 0.7f * (float)knobUnit (s, 'I');
    const QuadratureTaps& taps = quadratureTaps ();

    for (int j = 0; j < count; ++j)
    {
        const __m128 dry = _mm_setr_ps (left[j], right[j], 0.0f, 0.0f);
        phaseMath::advanceRadians (phase, step);
        const __m128d v = waveValues (wave, phase, phase + rightOffset);
        // A larger k squares the wave while its peaks stay at 1: v = 0.5 becomes about 0.52 at k =
        // 0.35 and 0.91 at k = 3. Depth gives up to 2 pi and the offset up to pi, so the angle
        // stays within 3 pi, well inside the range of sineCosine.
        const __m128d angle =
            _mm_add_pd (_mm_mul_pd (_mm_div_pd (hyperbolicTangent (_mm_mul_pd (v, k)), shaping), depth), offset);
        __m128d sines, cosines;
        sineCosine (angle, sines, cosines);

        __m128 re, im;
        splitter.process (dry, taps, re, im);
        // The real part of (re + i im) e^(i angle): an angle of 0 gives re, and pi/2 gives -im.
        const __m128 wet = _mm_sub_ps (_mm_mul_ps (_mm_cvtpd_ps (cosines), re), _mm_mul_ps (_mm_cvtpd_ps (sines), im));

        const float m = std::clamp (mixGains[j], 0.0f, 1.0f);
        const __m128 out =
            _mm_add_ps (_mm_mul_ps (_mm_set1_ps (m * trim), wet), _mm_mul_ps (_mm_set1_ps (1.0f - m), dry));
        left[j] = _mm_cvtss_f32 (out);
        right[j] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
    }
}

} // namespace kelvo
