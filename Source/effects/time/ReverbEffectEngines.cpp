/*
 * Adds reverberation to a stereo signal in place, using one of three delay networks: damped
 * parallel combs followed by all-passes, two cross-fed tanks behind dispersion chains, or four
 * orthogonally mixed lines with an octave-up feed. processSegment keeps a copy of the dry input,
 * runs the chosen network fully wet, passes the result through a shared low cut and adds it back
 * under a gain given per sample. The networks work out knob-dependent values once per run and
 * cache the costly ones against the knobs that produced them. Delay lines, phases and filter
 * memories carry over between runs, so with steady settings the way a signal is split into runs
 * does not change it. The lines get their sizes in prepare, which therefore has to come before
 * processing.
 */
#include "effects/time/ReverbEffectEngines.h"

#include "effects/dynamics/ShaperCurves.h"
#include "effects/primitives/EqualPowerMix.h"
#include "effects/time/PolynomialSine.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// In seconds at a length scale of 1. Even entries sound on the left and odd ones on the right, see
// the sums in processRun.
constexpr std::array<double, HallEngine::combCount> hallCombTimes{0.0297, 0.0371, 0.0411, 0.0437,
                                                                  0.0309, 0.0329, 0.0401, 0.0453};
// In Hz, a different one for each line so that the modulations do not move together.
constexpr std::array<double, HallEngine::combCount> hallCombRates{0.13, 0.17, 0.19, 0.23, 0.29, 0.31, 0.37, 0.41};
constexpr std::array<double, HallEngine::allpassCount> hallAllpassTimes{0.005, 0.0017, 0.0061, 0.0023};
constexpr std::array<double, HallEngine::allpassCount> hallAllpassRates{0.11, 0.21, 0.27, 0.33};

// In milliseconds, unlike the Hall times above. Chain 1 takes them in this order and chain 2 in
// reverse.
constexpr std::array<double, SpringEngine::chainLength> springChainTimes{1.35, 2.05, 3.17, 4.91};

// In milliseconds, scaled by the size factor of 0.75 to 1.75 in processRun.
constexpr std::array<double, ShimmerEngine::lineCount> shimmerLineTimes{43.7, 53.1, 61.7, 71.9};
constexpr std::array<double, ShimmerEngine::lineCount> shimmerLineRates{0.09, 0.13, 0.17, 0.21};

// The change checks further down mostly compare the raw macro value; the arithmetic uses this
// clamped one, so formulas built on it can rely on 0 to 100.
float knob (const EffectSlotSettings& settings, char letter) noexcept
{
    return std::clamp (settings.macro (letter), 0.0f, 100.0f);
}

// Takes off at most one turn, which is enough while an increment stays below a full turn. The
// phase then stays within 0 to twoPi, well inside the range the polynomial sines accept.
void advancePhase (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase > twoPi)
        phase -= twoPi;
}

// Asks for at least 8 samples, because clampedDelay takes 4 off a line's size to find the longest
// delay.
void sizeLine (MirroredDelayLine& line, int size, double rate)
{
    line.prepare (rate, std::max (size, 8));
}

// Reads four modulated Hall lines at once (lines[0..3], lane n for line n):
// the fractional position lies `delay` samples behind the write index (the
// delay between 0.6 samples and the line's size less 0.6), interpolated
// through points i-1 .. i+2 around it. Positions, whole indices and fractions
// are worked out in double, exactly; the cubic runs in float.
[[gnu::always_inline]] inline __m128 readModulatedFour (const MirroredRing* lines, const int* writeIndex,
                                                        const double* delay, __m128d sizes01,
                                                        __m128d sizes23) noexcept
{
    // Works on two lines. A negative position is wrapped by adding the size once, so it is no
    // longer negative and truncation acts as floor. Write index 10, delay 100.25 and size 1000
    // give -90.25, then 909.75: whole index 909, fraction 0.75.
    auto locate = [] (const int* write, const double* d, __m128d size, __m128i& whole) {
        const __m128d w = _mm_cvtepi32_pd (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (write)));
        __m128d position = _mm_sub_pd (w, _mm_loadu_pd (d));
        position = _mm_add_pd (position, _mm_and_pd (_mm_cmplt_pd (position, _mm_setzero_pd ()), size));
        whole = _mm_cvttpd_epi32 (position);
        return _mm_sub_pd (position, _mm_cvtepi32_pd (whole));
    };
    __m128i whole01, whole23;
    const __m128d t01 = locate (writeIndex, delay, sizes01, whole01);
    const __m128d t23 = locate (writeIndex + 2, delay + 2, sizes23, whole23);
    const __m128 t = _mm_movelh_ps (_mm_cvtpd_ps (t01), _mm_cvtpd_ps (t23));
    const __m128i whole = _mm_unpacklo_epi64 (whole01, whole23);
    alignas (16) int index[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (index), whole);
    // Each load takes four neighbouring samples of one line, starting one before the whole index.
    // For index 0 that is position -1 and for the last index it runs to size + 1, so the ring's
    // mirrored margins have to cover both ends.
    __m128 p0 = _mm_loadu_ps (lines[0].at (index[0] - 1));
    __m128 p1 = _mm_loadu_ps (lines[1].at (index[1] - 1));
    __m128 p2 = _mm_loadu_ps (lines[2].at (index[2] - 1));
    __m128 p3 = _mm_loadu_ps (lines[3].at (index[3] - 1));
    // Turns one line per register into one point per register: p0 then holds point i-1 of all four
    // lines, p1 point i, p2 point i+1 and p3 point i+2.
    _MM_TRANSPOSE4_PS (p0, p1, p2, p3);
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 tt = _mm_mul_ps (t, t);
    // p1 + 0.5 t (p2 - p0) + t^2 (p0 - 2.5 p1 + 2 p2 - 0.5 p3) + t^3 (1.5 (p1 - p2) + 0.5 (p3 - p0))
    const __m128 first = _mm_mul_ps (_mm_mul_ps (half, t), _mm_sub_ps (p2, p0));
    const __m128 second = _mm_mul_ps (
        tt, _mm_sub_ps (_mm_add_ps (_mm_sub_ps (p0, _mm_mul_ps (_mm_set1_ps (2.5f), p1)), _mm_add_ps (p2, p2)),
                        _mm_mul_ps (half, p3)));
    const __m128 third = _mm_mul_ps (_mm_mul_ps (tt, t), _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.5f), _mm_sub_ps (p1, p2)),
                                                                     _mm_mul_ps (half, _mm_sub_ps (p3, p0))));
    // At t = 0 the sum is p1 and at t = 1 the terms cancel down to p2, so the curve passes through
    // the stored samples and stays continuous as the position crosses from one index to the next.
    return _mm_add_ps (_mm_add_ps (_mm_add_ps (p1, first), second), third);
}

// The delay MirroredDelayLine::readSamples reads at for a requested delay of
// d samples: at least 1 sample, at most the line's size less 4.
double clampedDelay (const MirroredDelayLine& line, double d) noexcept
{
    const double original = d;
    if (d < 1.0)
        d = 1.0;
    // Tests the delay as requested, not the value raised to 1 above. A request of 5000 samples on
    // a line of 4000 reads at 3996.
    if (original > (double)(line.ring.size - 4))
        d = (double)(line.ring.size - 4);
    return d;
}

// Stores a sample at a mirrored line's write position and moves it on.
[[gnu::always_inline]] inline void writeLine (MirroredDelayLine& line, float x) noexcept
{
    line.ring.store (line.writeIndex, x);
    if (++line.writeIndex >= line.ring.size)
        line.writeIndex = 0;
}

// Width: e = 1 keeps the stereo image, e = 0 folds it to mono.
void applyMidSideWidth (float a, float b, float width, float& wetL, float& wetR) noexcept
{
    // Halving here makes width 1 give back a and b. With a = 1, b = 0 and width 0.5, mid and side
    // are both 0.5 and the outputs are 0.75 and 0.25.
    const float mid = (a + b) * 0.5f;
    const float side = (a - b) * 0.5f;
    wetL = mid + width * side;
    wetR = mid - width * side;
}

// The dry and wet gains of equalPowerMix for a mix.
void equalPowerGains (float mix, float& wetGain, float& dryGain) noexcept
{
    // The squares of the two gains add up to 1: a mix of 0.5 gives about 0.707 for each. At a mix
    // of 1 the rounded half pi leaves a dry gain of about -4e-8 rather than exactly 0.
    const float a = std::clamp (mix, 0.0f, 1.0f) * 1.5707964f;
    dryGain = std::cos (a);
    wetGain = std::sin (a);
}

// e^x in both lanes for |x| of at most about 0.01, to the x^6 term (the next
// term is below 1e-18 there).
__m128d exponentialOfSmallPair (__m128d x) noexcept
{
    // Nested form 1 + x (1 + x/2 (1 + x/3 (...))), worked from the innermost bracket outwards, so
    // no power of x or factorial is formed.
    const __m128d one = _mm_set1_pd (1.0);
    auto term = [x, one] (double inverse, __m128d inner)
    { return _mm_add_pd (one, _mm_mul_pd (_mm_mul_pd (x, _mm_set1_pd (inverse)), inner)); };
    __m128d p = _mm_add_pd (one, _mm_mul_pd (x, _mm_set1_pd (1.0 / 6.0)));
    p = term (1.0 / 5.0, p);
    p = term (1.0 / 4.0, p);
    p = term (1.0 / 3.0, p);
    p = term (1.0 / 2.0, p);
    return _mm_add_pd (one, _mm_mul_pd (x, p));
}

// The natural logarithm of 0.001, which turns a power of 0.001 into a power of e.
constexpr double logOfOneThousandth = -6.907755278982137;

float dampingCoefficient (float cutoffHz, double rate) noexcept
{
    // The result is the share of the gap to its input that a one-pole low-pass closes in each
    // sample. The upper limit keeps the cutoff below half the sample rate. For 11500 Hz at 48000
    // Hz it is 1 - e^-1.505, about 0.78.
    const float limited = (float)std::clamp ((double)cutoffHz, 20.0, 0.45 * rate);
    return 1.0f - std::exp ((float)(-twoPi * (double)limited / rate));
}
} // namespace

//==============================================================================
void HallEngine::prepare (double newSampleRate)
{
    // Sizes every line and clears all running state. The -1 values set below lie outside the 0 to
    // 100 knob range, so the first run afterwards works out lengths, gains, predelay and mix
    // afresh.
    sampleRate = newSampleRate;
    for (int k = 0; k < lineCount; ++k)
    {
        const bool comb = k < combCount;
        const double time = comb ? hallCombTimes[(size_t)k] : hallAllpassTimes[(size_t)(k - combCount)];
        const double rate = comb ? hallCombRates[(size_t)k] : hallAllpassRates[(size_t)(k - combCount)];
        // Twice the nominal time leaves room for the largest length scale of 1.5 plus the
        // modulation. The first comb at 48000 Hz asks for 2851 samples and uses at most 2138
        // before modulation.
        lines[(size_t)k].prepare ((int)(size_t)(2.0 * time * newSampleRate));
        writeIndex[(size_t)k] = 0;
        smoothedLength[(size_t)k] = 0.0;
        // The modulation depth in samples. It must stay below 1, since the shortest line length is
        // 1 sample and the read has to stay behind the write index.
        depth[(size_t)k] = comb ? 0.4 : 0.3;
        const double increment = rate * twoPi / newSampleRate;
        // The first sample's phase is one increment on from 0.
        stepPhase[(size_t)k] = increment > twoPi ? increment - twoPi : increment;
        // Phase covered by one whole control step. The sine computed below is the starting point
        // of the first ramp, which processRun picks up because modulationStep begins at 0.
        stepIncrement[(size_t)k] = increment * (double)effectControlStep;
        nextModulation[(size_t)k] = depth[(size_t)k] * polynomialSine (stepPhase[(size_t)k]);
        modulation[(size_t)k] = 0.0;
        modulationSlope[(size_t)k] = 0.0;
    }
    combLowpass.fill (0.0f);
    modulationStep = 0;
    // Room for 0.1 s, and at least one sample so that the read and write indices have a valid slot
    // even at a tiny rate.
    predelay.assign ((size_t)std::max ((int)(0.1 * newSampleRate), 1), 0.0f);
    predelayWriteIndex = 0;
    lastSize = -1.0f;
    lastDecay = -1.0f;
    // A one-pole glide with a time constant of 50 ms: at 48000 Hz each sample closes about 0.04
    // percent of the remaining gap, and 50 ms cover about 63 percent of it.
    glideCoefficient = 1.0 - std::exp (-1.0 / (0.05 * newSampleRate));
    lengthsInitialised = false;
    lengthsSettled = false;
    predelayKnob = -1.0f;
    predelayLength = 0;
    cachedMix = -1.0f;
}

// Derives target lengths and comb gains from size and decay. The read lengths only glide towards
// the targets afterwards, while the new comb gains apply at once.
void HallEngine::retune (float size, float decaySeconds)
{
    lastSize = size;
    lastDecay = decaySeconds;
    // Decay times below 0.2 s would make the combs ring too short to diffuse.
    const double decaySamples = (double)std::max (decaySeconds, 0.2f) * sampleRate;
    // Length scale from 0.55 at size 0 through 1.025 at 50 to 1.5 at 100. Raising the top end
    // would call for longer lines in prepare.
    const float scale = std::clamp (size, 0.0f, 100.0f) * 0.01f * 0.95f + 0.55f;

    // A comb's gain spreads the 60 dB over its round trips: 1425 samples with a 2 s decay at 48000
    // Hz give 0.001^(1425 / 96000), about 0.90 per trip. The all-passes use a fixed coefficient in
    // processRun and get no gain here.
    for (int k = 0; k < lineCount; ++k)
    {
        const bool comb = k < combCount;
        const double time = comb ? hallCombTimes[(size_t)k] : hallAllpassTimes[(size_t)(k - combCount)];
        const int limit = lines[(size_t)k].size - 1;
        // From 1 to size - 1. With the comb depth of 0.4 samples added or taken off, the delay
        // stays within 0.6 to size - 0.6, the range readModulatedFour needs.
        const int length = std::min (std::max ((int)(sampleRate * time * scale), 1), limit);
        targetLength[(size_t)k] = length;
        // 60 dB of decay over the decay time.
        if (comb)
            combGain[(size_t)k] = (float)std::pow (0.001, (double)length / decaySamples);
    }
    // After a prepare the lengths jump straight to their targets, as there is no earlier sound to
    // glide from. Later calls leave smoothedLength alone, so a size change bends the pitch
    // smoothly instead of clicking.
    if (!lengthsInitialised)
    {
        for (int k = 0; k < lineCount; ++k)
            smoothedLength[(size_t)k] = targetLength[(size_t)k];
        lengthsInitialised = true;
    }
    // processRun skips the glide once the lengths are settled, so without this a new target would
    // have no effect.
    lengthsSettled = false;
}

void HallEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mix) noexcept
{
    processRun (&left, &right, 1, settings, mix);
}

// Overwrites left and right with the mixed result. All counters and phases it moves are members,
// so single-sample calls through process follow the same course as one long run.
void HallEngine::processRun (float* left, float* right, int count, const EffectSlotSettings& settings,
                             float mix) noexcept
{
    const float size = settings.macro ('A');
    const float decay = settings.macro ('B') * 0.099f + 0.1f;
    // An unprepared engine leaves the samples as they came, without applying the mix.
    if (lines[0].empty ())
        return;
    if (std::abs (size - lastSize) > 0.0001f || std::abs (decay - lastDecay) > 0.0001f)
        retune (size, decay);

    const int predelaySize = (int)predelay.size ();
    // The knob covers the buffer: at 48000 Hz it holds 4800 samples, and a setting of 50 gives
    // 2399, close to 50 ms. Unlike the line lengths, the predelay jumps to its new value.
    if (settings.macro ('D') != predelayKnob)
    {
        predelayKnob = settings.macro ('D');
        predelayLength =
            std::min ((int)(knob (settings, 'D') * 0.01f * (float)(predelaySize - 1)), predelaySize - 1);
    }
    // At most 0.95, so the comb low-pass always lets some new signal in. Its two weights add up to
    // 1, which keeps it from raising the loop gain above combGain.
    const float damp = knob (settings, 'C') * 0.01f * 0.95f;
    const float e = knob (settings, 'E') * 0.01f;
    if (mix != cachedMix)
    {
        cachedMix = mix;
        const float theta = std::clamp (mix, 0.0f, 1.0f) * 1.5707964f;
        wetGain = std::sin (theta);
        dryGain = std::cos (theta);
    }

    const __m128d glide = _mm_set1_pd (glideCoefficient);
    const __m128 dampLanes = _mm_set1_ps (damp), undampLanes = _mm_set1_ps (1.0f - damp);
    __m128d lineSizes[lineCount / 2];
    // _mm_set_pd takes the upper lane first, so the odd line is written before the even one. Entry
    // k / 2 serves lines k and k + 1.
    for (int k = 0; k < lineCount; k += 2)
        lineSizes[k / 2] = _mm_set_pd ((double)lines[(size_t)k + 1].size, (double)lines[(size_t)k].size);
    for (int n = 0; n < count; ++n)
    {
        const float dryL = left[n], dryR = right[n];
        // Written before it is read, so a predelay length of 0 returns the current sample.
        predelay[(size_t)predelayWriteIndex] = (dryL + dryR) * 0.5f;
        int readIndex = predelayWriteIndex - predelayLength;
        if (readIndex < 0)
            readIndex += predelaySize;
        const float x = predelay[(size_t)readIndex];
        const __m128 input = _mm_set1_ps (x);
        if (++predelayWriteIndex >= predelaySize)
            predelayWriteIndex = 0;
        // The lengths glide towards their targets, the modulation phases
        // advance: two lines at a time, each lane with the single line's steps.
        if (!lengthsSettled)
        {
            // Collects a set lane for each length that still changed in this sample.
            __m128d moved = _mm_setzero_pd ();
            for (int k = 0; k < lineCount; k += 2)
            {
                const __m128d before = _mm_loadu_pd (smoothedLength.data () + k);
                const __m128d target =
                    _mm_cvtepi32_pd (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (targetLength.data () + k)));
                const __m128d after = _mm_add_pd (before, _mm_mul_pd (_mm_sub_pd (target, before), glide));
                moved = _mm_or_pd (moved, _mm_cmpneq_pd (after, before));
                _mm_storeu_pd (smoothedLength.data () + k, after);
            }
            // The glide counts as finished when the steps are too small to alter any stored
            // double, which may be a hair short of the target. From then on the loop is skipped
            // until retune clears the flag.
            lengthsSettled = _mm_movemask_pd (moved) == 0;
        }
        // Only once per control step is a sine evaluated, at the phase where the step ends; the
        // samples between follow a straight ramp. Each ramp starts from the stored end of the one
        // before, so rounding in the per-sample slope additions cannot build up.
        if (modulationStep == 0)
        {
            const __m128d turn = _mm_set1_pd (twoPi);
            for (int k = 0; k < lineCount; k += 2)
            {
                __m128d next = _mm_add_pd (_mm_loadu_pd (stepPhase.data () + k), _mm_loadu_pd (stepIncrement.data () + k));
                // Subtracts a turn only in lanes that passed it. One subtraction is enough as long
                // as a control step covers less than a full turn, which these sub-hertz rates do
                // at audio sample rates.
                next = _mm_sub_pd (next, _mm_and_pd (_mm_cmpgt_pd (next, turn), turn));
                _mm_storeu_pd (stepPhase.data () + k, next);
                const __m128d start = _mm_loadu_pd (nextModulation.data () + k);
                const __m128d end = _mm_mul_pd (_mm_loadu_pd (depth.data () + k), polynomialSinePair (next));
                _mm_storeu_pd (nextModulation.data () + k, end);
                _mm_storeu_pd (modulation.data () + k, start);
                _mm_storeu_pd (modulationSlope.data () + k,
                               _mm_mul_pd (_mm_sub_pd (end, start), _mm_set1_pd (1.0 / (double)effectControlStep)));
            }
        }
        if (++modulationStep >= effectControlStep)
            modulationStep = 0;
        alignas (16) std::array<double, lineCount> delay;
        for (int k = 0; k < lineCount; k += 2)
        {
            // The current modulation forms this sample's delay first and moves along the ramp
            // afterwards, so the first sample of a step uses the exact starting sine.
            const __m128d m = _mm_loadu_pd (modulation.data () + k);
            _mm_store_pd (delay.data () + k, _mm_add_pd (_mm_loadu_pd (smoothedLength.data () + k), m));
            _mm_storeu_pd (modulation.data () + k, _mm_add_pd (m, _mm_loadu_pd (modulationSlope.data () + k)));
        }

        // The combs four at a time: read, damp, feed back with the input.
        alignas (16) float combRead[combCount], combWrite[combCount];
        for (int k = 0; k < combCount; k += 4)
        {
            const __m128 v = readModulatedFour (lines.data () + k, writeIndex.data () + k, delay.data () + k,
                                                lineSizes[k / 2], lineSizes[k / 2 + 1]);
            // The undamped read is kept for the output sums. The low-pass acts only on what goes
            // back into the line, so highs fade with each round trip rather than being dulled at
            // the first echo.
            _mm_store_ps (combRead + k, v);
            __m128 state = _mm_loadu_ps (combLowpass.data () + k);
            state = _mm_add_ps (_mm_mul_ps (dampLanes, state), _mm_mul_ps (undampLanes, v));
            _mm_storeu_ps (combLowpass.data () + k, state);
            _mm_store_ps (combWrite + k, _mm_add_ps (_mm_mul_ps (state, _mm_loadu_ps (combGain.data () + k)), input));
        }
        // Each all-pass reads its own line before writing it, so the four reads
        // can come first.
        alignas (16) float allpassRead[allpassCount];
        _mm_store_ps (allpassRead, readModulatedFour (lines.data () + combCount, writeIndex.data () + combCount,
                                                      delay.data () + combCount, lineSizes[combCount / 2],
                                                      lineSizes[combCount / 2 + 1]));
        float leftSum = 0.0f, rightSum = 0.0f;
        // Splitting even and odd combs between the sides gives left and right different echo times
        // from the same mono input.
        for (int k = 0; k < combCount; k += 2)
        {
            leftSum += combRead[k];
            rightSum += combRead[k + 1];
        }
        for (int k = 0; k < combCount; ++k)
        {
            auto& write = writeIndex[(size_t)k];
            lines[(size_t)k].store (write, combWrite[k]);
            if (++write >= lines[(size_t)k].size)
                write = 0;
        }

        float l = leftSum * 0.22f;
        float r = rightSum * 0.22f;

        // The all-passes run in series: each is fed the mid of the left and right values that the
        // previous one changed, so their order matters.
        for (int k = 0; k < allpassCount; ++k)
        {
            auto& ring = lines[(size_t)(combCount + k)];
            auto& write = writeIndex[(size_t)(combCount + k)];
            const float a = allpassRead[k];
            const float m = (l + r) * 0.5f;
            const float y = a - 0.55f * m;
            ring.store (write, m + 0.55f * a);
            if (++write >= ring.size)
                write = 0;
            // The stage output enters the right with a minus and the left with a plus, which turns
            // the mono feed into a difference between the sides. Both use the y formed above,
            // before either side is altered.
            r = 0.68f * r - 0.24f * y;
            l = 0.28f * y + 0.72f * l;
        }

        // At e = 1 each side keeps its own signal, at 0 both become (l + r) / 2, and at 0.5 the
        // left is 0.75 l + 0.25 r, the same law as applyMidSideWidth.
        const float wetL = (0.5f + 0.5f * e) * l + 0.5f * (1.0f - e) * r;
        const float wetR = (0.5f + 0.5f * e) * r + 0.5f * (1.0f - e) * l;

        left[n] = wetL * wetGain + dryL * dryGain;
        right[n] = wetR * wetGain + dryR * dryGain;
    }
}

//==============================================================================
void SpringEngine::prepare (double newSampleRate)
{
    // The lines are sized for the longest delays the knobs can ask for: 45.1 ms of predelay in 80
    // ms, tanks near 56 ms in 200 ms, and dispersion steps near 7 ms in 18 ms. Check these when
    // widening a knob range in processRun.
    sampleRate = newSampleRate;
    sizeLine (predelay, (int)(0.08 * newSampleRate) + 8, newSampleRate);
    sizeLine (tank1, (int)(0.2 * newSampleRate) + 8, newSampleRate);
    sizeLine (tank2, (int)(0.2 * newSampleRate) + 8, newSampleRate);
    for (int i = 0; i < chainLength; ++i)
    {
        sizeLine (chain1[(size_t)i], (int)(0.018 * newSampleRate) + 8, newSampleRate);
        sizeLine (chain2[(size_t)i], (int)(0.018 * newSampleRate) + 8, newSampleRate);
    }
    reset ();
}

// Besides silencing the lines it invalidates every cached value. The markers of -1 and a rate of 0
// cannot match a working setting, so the next run recomputes damping, feedback and mix gains.
void SpringEngine::reset () noexcept
{
    predelay.clear ();
    tank1.clear ();
    tank2.clear ();
    for (int i = 0; i < chainLength; ++i)
    {
        chain1[(size_t)i].clear ();
        chain2[(size_t)i].clear ();
    }
    tankLowpass1 = 0.0f;
    tankLowpass2 = 0.0f;
    lfoPhase = 0.0;
    dampingKnob = -1.0f;
    dampingRate = 0.0;
    feedbackSize = feedbackDecay = -1.0f;
    cachedMix = -1.0f;
}

void SpringEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mix,
                            double rate) noexcept
{
    processRun (&left, &right, 1, settings, mix, rate);
}

void SpringEngine::processRun (float* left, float* right, int count, const EffectSlotSettings& settings, float mix,
                               double rate) noexcept
{
    // The knobs hold across the run: their functions are worked out once.
    const double predelayDelay = 0.1 + 0.45 * (double)knob (settings, 'D');
    // Length factor from 0.72 to 1.34, applied to tanks and dispersion chains alike.
    const float s = 0.72f + 0.0062f * knob (settings, 'A');
    // Decay time in seconds, 0.35 to 8.0. It never gets to 0, so the divisions by it below hold.
    const float decay = 0.35f + 0.0765f * knob (settings, 'B');
    if (settings.macro ('C') != dampingKnob || rate != dampingRate)
    {
        dampingKnob = settings.macro ('C');
        dampingRate = rate;
        // Falls geometrically from 11500 Hz at 0 through about 4150 Hz at 50 to 1495 Hz at 100, so
        // equal knob steps sound like equal changes.
        const float cutoff = 11500.0f * std::pow (0.13f, knob (settings, 'C') / 100.0f);
        damping = dampingCoefficient (cutoff, rate);
    }
    // From 0.18 to 0.70. The chain coefficient has to stay below 1 in size for the all-pass loops
    // to die away.
    const float g = 0.18f + 0.0052f * knob (settings, 'G');
    const float h = knob (settings, 'H') / 100.0f;
    const float g2 = 0.94f * g;
    const float width = knob (settings, 'E') / 100.0f;
    const double lfoIncrement = (0.3 + 0.7 * (double)h) * twoPi / rate;
    // The tank delay swings by at most 0.24 ms. At the shortest decay of 0.35 s that moves the
    // exponent of e by 6.91 * 0.00024 / 0.35, about 0.0047, within the 0.01 that
    // exponentialOfSmallPair is made for. A deeper swing or shorter decay would need checking
    // against that.
    const double depth = (double)h * 0.24;
    const float k = damping;

    // Feedback never reaches 1, and the tanh keeps the tank bounded.
    // 0.001 to the power d / decay: the power at the unmodulated length, times
    // e to the small difference the modulation makes.
    if (s != feedbackSize || decay != feedbackDecay)
    {
        feedbackSize = s;
        feedbackDecay = decay;
        feedbackExponent1 = 37.0 * (double)s * 0.001 / (double)decay;
        feedbackExponent2 = 41.7 * (double)s * 0.001 / (double)decay;
        feedbackPower1 = std::pow (0.001, feedbackExponent1);
        feedbackPower2 = std::pow (0.001, feedbackExponent2);
    }
    if (mix != cachedMix)
    {
        cachedMix = mix;
        equalPowerGains (mix, wetGain, dryGain);
    }

    // One line stands for all of them, since prepare sizes them together.
    if (tank1.ring.empty ())
    {
        // Unprepared: every line reads nothing, so only the dry share sounds.
        for (int j = 0; j < count; ++j)
        {
            advancePhase (lfoPhase, lfoIncrement);
            left[j] = wetGain * 0.0f + dryGain * left[j];
            right[j] = wetGain * 0.0f + dryGain * right[j];
        }
        return;
    }

    // The dispersion lines' delays (chain 1 step i beside chain 2 step i) and
    // the predelay's hold across the run.
    const double predelaySamples = clampedDelay (predelay, predelayDelay * 0.001 * predelay.sampleRate);
    __m128d chainDelay[chainLength];
    for (int i = 0; i < chainLength; ++i)
    {
        const auto& line1 = chain1[(size_t)i];
        const auto& line2 = chain2[(size_t)i];
        const double ms1 = (double)s * springChainTimes[(size_t)i];
        // Chain 2 takes the times in reverse and 6.7 percent longer, so the sides smear the same
        // input differently. At s = 1 the first steps are 1.35 ms and about 5.24 ms.
        const double ms2 = (double)s * springChainTimes[(size_t)(chainLength - 1 - i)] * 1.067;
        chainDelay[i] = _mm_set_pd (clampedDelay (line2, ms2 * 0.001 * line2.sampleRate),
                                    clampedDelay (line1, ms1 * 0.001 * line1.sampleRate));
    }
    // Tank 1 in lane 0, tank 2 in lane 1: their delays, limits and feedback terms.
    const __m128d tankRate = _mm_set_pd (tank2.sampleRate, tank1.sampleRate);
    const __m128d lowestTank = _mm_set1_pd (1.0);
    // The same limits as clampedDelay, applied in registers because the tank delays change with
    // every sample.
    const __m128d highestTank = _mm_set_pd ((double)(tank2.ring.size - 4), (double)(tank1.ring.size - 4));
    const __m128d decaySeconds = _mm_set1_pd ((double)decay);
    const __m128d feedbackExponent = _mm_set_pd (feedbackExponent2, feedbackExponent1);
    const __m128d feedbackPower = _mm_set_pd (feedbackPower2, feedbackPower1);

    for (int j = 0; j < count; ++j)
    {
        const float dryL = left[j], dryR = right[j];
        // The read comes before the write because writeLine moves writeIndex on; swapping them
        // would shift the delay by a sample.
        const float p = catmullRomReadRing (predelay.ring, predelay.writeIndex, predelaySamples);
        writeLine (predelay, (dryL + dryR) * 0.5f);

        // Dispersion: the chirpy all-pass chains that give a spring its "boing".
        // Each line reads only its own past, so all eight reads come first.
        alignas (16) double chainRead[2 * chainLength];
        for (int i = 0; i < chainLength; ++i)
            _mm_store_pd (chainRead + 2 * i,
                          catmullRomReadRingPair (chain1[(size_t)i].ring, chain2[(size_t)i].ring,
                                                  chain1[(size_t)i].writeIndex, chain2[(size_t)i].writeIndex,
                                                  chainDelay[i]));
        float x1 = p, x2 = p;
        for (int i = 0; i < chainLength; ++i)
        {
            // With y = a - g x leaving the stage and x + g y going into the line, the stage passes
            // all frequencies at equal level and only delays them by different amounts, apart from
            // the interpolation's own losses.
            const float a = (float)chainRead[2 * i];
            const float y1 = a - g * x1;
            writeLine (chain1[(size_t)i], y1 * g + x1);
            x1 = y1;

            const float b = (float)chainRead[2 * i + 1];
            const float y2 = b - g2 * x2;
            writeLine (chain2[(size_t)i], y2 * g2 + x2);
            x2 = y2;
        }

        advancePhase (lfoPhase, lfoIncrement);
        const double m = polynomialSine (lfoPhase) * depth;

        // In milliseconds. The modulation moves the two tanks in opposite directions and by
        // unequal amounts, so their pitches drift apart instead of swaying together.
        const double d1 = 37.0 * (double)s + m;
        const double d2 = 41.7 * (double)s - 0.81 * m;
        const __m128d d = _mm_set_pd (d2, d1);
        __m128d r = _mm_mul_pd (_mm_mul_pd (d, _mm_set1_pd (0.001)), tankRate);
        r = _mm_min_pd (_mm_max_pd (r, lowestTank), highestTank);
        alignas (16) double tankRead[2];
        _mm_store_pd (tankRead, catmullRomReadRingPair (tank1.ring, tank2.ring, tank1.writeIndex, tank2.writeIndex, r));
        tankLowpass1 += k * ((float)tankRead[0] - tankLowpass1);
        tankLowpass2 += k * ((float)tankRead[1] - tankLowpass2);

        // Feedback: 0.001 to the power d / decay as the power at the unmodulated
        // length times e to the small difference, both tanks at once.
        const __m128d e = _mm_mul_pd (_mm_set1_pd (logOfOneThousandth),
                                      _mm_sub_pd (_mm_div_pd (_mm_mul_pd (d, _mm_set1_pd (0.001)), decaySeconds),
                                                  feedbackExponent));
        // With the present knob ranges the factor peaks near 0.978, at the shortest tank and an 8
        // s decay, so the 0.995 limit would come into play only with wider ranges.
        const __m128 f = _mm_cvtpd_ps (
            _mm_min_pd (_mm_mul_pd (feedbackPower, exponentialOfSmallPair (e)), _mm_set1_pd (0.995)));
        const float f1 = _mm_cvtss_f32 (f), f2 = _mm_cvtss_f32 (_mm_shuffle_ps (f, f, 1));
        // The tanks feed each other: tank 1 is written from the filtered output of tank 2 and the
        // reverse, so echoes swap sides on every pass.
        const float lp1 = tankLowpass1, lp2 = tankLowpass2;
        // Both tanks' saturation in one rational tanh (within 4e-7 of the library's).
        const __m128 saturated = rationalTanh (_mm_setr_ps (f1 * lp2 + 0.3f * x1, f2 * lp1 + 0.3f * x2, 0.0f, 0.0f));
        writeLine (tank1, _mm_cvtss_f32 (saturated));
        writeLine (tank2, _mm_cvtss_f32 (_mm_shuffle_ps (saturated, saturated, 1)));

        float wetL = 0.0f, wetR = 0.0f;
        // A little of each chain's direct output is added with opposite signs, giving the onset
        // some width before the tanks respond.
        applyMidSideWidth (0.58f * lp1 + 0.075f * x1, 0.58f * lp2 - 0.06f * x2, width, wetL, wetR);
        left[j] = wetGain * wetL + dryGain * dryL;
        right[j] = wetGain * wetR + dryGain * dryR;
    }
}

//==============================================================================
void ShimmerEngine::prepare (double newSampleRate)
{
    // Room for the longest settings: 100 ms of predelay in 120 ms, lines of at most about 126 ms
    // with modulation in 350 ms, and a 70 ms pitch window in 120 ms.
    sampleRate = newSampleRate;
    sizeLine (predelay, (int)(0.12 * newSampleRate) + 8, newSampleRate);
    for (auto& line : lines)
        sizeLine (line, (int)(0.35 * newSampleRate) + 8, newSampleRate);
    pitchBuffer.prepare (std::max ((int)(0.12 * newSampleRate), 256));
    reset ();
}

// The stored sines and cosines match a phase of 0. A rotationRate of 0 makes the next prepared run
// compute the rotation for its sample rate, and the -1 markers force new gains and damping.
void ShimmerEngine::reset () noexcept
{
    predelay.clear ();
    for (auto& line : lines)
        line.clear ();
    lowpass.fill (0.0f);
    lfoPhase.fill (0.0);
    lfoSine.fill (0.0);
    lfoCosine.fill (1.0);
    rotationRate = 0.0;
    lfoStep = 0;
    pitchBuffer.clear ();
    pitchWriteIndex = 0;
    pitchPhase = 0.0;
    gainSize = gainDecay = gainCeiling = -1.0f;
    dampingKnob = -1.0f;
    dampingRate = 0.0;
    cachedMix = -1.0f;
}

// The factor 0.18 has to match the one on the pitched feed in ShimmerEngine::processRun; changing
// only one of them would break the bound on the loop gain.
float shimmerLineGainLimit (float shimmerAmount) noexcept
{
    return 1.0f - shimmerPitchCoupling * 0.18f * shimmerAmount;
}

// Stores the input, then sums two delayed reads whose delay shrinks by one sample per sample. At
// 48000 Hz the window is 3360 samples, so each tap sweeps from 70 ms down to 0 and starts again,
// with the other tap covering the jump.
float ShimmerEngine::octaveUp (float input) noexcept
{
    if (pitchBuffer.empty ())
        return input;
    const int size = pitchBuffer.size;
    pitchBuffer.store (pitchWriteIndex, input);

    // Kept 4 samples short of the buffer, so a small buffer shortens the sweep rather than letting
    // a tap run past its end.
    const double window = std::min (0.07 * sampleRate, (double)(size - 4));
    pitchPhase -= 1.0 / window;
    // Back into 0 .. 1: the phase lies in -1 .. 1 here.
    if (pitchPhase < 0.0)
        pitchPhase += 1.0;

    // Two taps half a window apart; each jumps back where its Hann weight is 0,
    // and each read moves at twice the write speed: one octave up. Tap 0 in
    // lane 0, tap 1 in lane 1.
    double second = pitchPhase + 0.5;
    if (second >= 1.0)
        second -= 1.0;
    const __m128d t = _mm_set_pd (second, pitchPhase);
    const __m128d value = catmullRomReadRingPair (pitchBuffer, pitchBuffer, pitchWriteIndex, pitchWriteIndex,
                                                  _mm_mul_pd (t, _mm_set1_pd (window)));
    const __m128d cosine =
        polynomialSinePair (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (twoPi), t), _mm_set1_pd (1.5707963267948966)));
    // 0.5 - 0.5 cos(2 pi t) is 0 at both ends of the sweep and 1 in the middle. Half a window
    // apart the two weights add up to 1, for example 0.5 and 0.5 at t = 0.25 and 0.75, so their
    // sum holds steady.
    const __m128 weight = _mm_cvtpd_ps (_mm_sub_pd (_mm_set1_pd (0.5), _mm_mul_pd (_mm_set1_pd (0.5), cosine)));
    const __m128 values = _mm_cvtpd_ps (value);
    const __m128 products = _mm_mul_ps (values, weight);
    float sum = 0.0f;
    sum += _mm_cvtss_f32 (products);
    sum += _mm_cvtss_f32 (_mm_shuffle_ps (products, products, 1));

    if (++pitchWriteIndex >= size)
        pitchWriteIndex = 0;
    return sum;
}

void ShimmerEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mix,
                             double rate) noexcept
{
    processRun (&left, &right, 1, settings, mix, rate);
}

void ShimmerEngine::processRun (float* left, float* right, int count, const EffectSlotSettings& settings, float mix,
                                double rate) noexcept
{
    const double predelayMs = std::max ((double)knob (settings, 'D'), 0.1);
    const float s = 0.75f + knob (settings, 'A') / 100.0f;
    // Decay time in seconds, from 0.8 to 15.8.
    const float decay = 0.8f + 0.15f * knob (settings, 'B');
    if (settings.macro ('C') != dampingKnob || rate != dampingRate)
    {
        dampingKnob = settings.macro ('C');
        dampingRate = rate;
        // From 16000 Hz at 0 through about 5540 Hz at 50 to 1920 Hz at 100.
        const float cutoff = 16000.0f * std::pow (0.12f, knob (settings, 'C') / 100.0f);
        damping = dampingCoefficient (cutoff, rate);
    }
    const float shimmerAmount = 0.0072f * knob (settings, 'G');
    const double h = (double)(knob (settings, 'H') / 100.0f);
    const float k = damping;

    // The octave-up feed adds to the network's own feedback; the line gains are
    // held below what keeps the whole loop gain under 1 (see shimmerLineGainLimit).
    const float gainLimit = shimmerLineGainLimit (shimmerAmount);
    // Recomputed only when size, decay or shimmer change: four powers a sample add up.
    if (s != gainSize || decay != gainDecay || gainLimit != gainCeiling)
    {
        gainSize = s;
        gainDecay = decay;
        gainCeiling = gainLimit;
        // Each line loses its own share of the 60 dB per pass, so short lines get the higher gains
        // and meet gainLimit first when the decay is long.
        for (int n = 0; n < lineCount; ++n)
            lineGain[(size_t)n] = std::min (
                (float)std::pow (0.001, (double)s * shimmerLineTimes[(size_t)n] * 0.001 / (double)decay), gainLimit);
    }
    const auto& gain = lineGain;
    const float width = knob (settings, 'E') / 100.0f;
    if (mix != cachedMix)
    {
        cachedMix = mix;
        equalPowerGains (mix, wetGain, dryGain);
    }
    std::array<double, lineCount> lfoIncrement{}, lineDelay{};
    for (int n = 0; n < lineCount; ++n)
    {
        lfoIncrement[(size_t)n] = twoPi * shimmerLineRates[(size_t)n] / rate;
        lineDelay[(size_t)n] = (double)s * shimmerLineTimes[(size_t)n];
    }
    // In milliseconds, like lineDelay: at most 0.35 ms either way.
    const double lfoDepth = 0.35 * h;
    if (lines[0].ring.empty () || predelay.ring.empty () || pitchBuffer.empty ())
    {
        // Unprepared: every line reads nothing, so only the dry share sounds.
        for (int j = 0; j < count; ++j)
        {
            for (int n = 0; n < lineCount; ++n)
                advancePhase (lfoPhase[(size_t)n], lfoIncrement[(size_t)n]);
            left[j] = wetGain * 0.0f + dryGain * left[j];
            right[j] = wetGain * 0.0f + dryGain * right[j];
        }
        return;
    }
    const double predelaySamples = clampedDelay (predelay, predelayMs * 0.001 * predelay.sampleRate);
    if (rate != rotationRate)
    {
        // Sine and cosine of one sample's phase step. The line rates are constants, so only a new
        // sample rate changes them.
        rotationRate = rate;
        for (int n = 0; n < lineCount; ++n)
        {
            rotationCosine[(size_t)n] = polynomialCosine (lfoIncrement[(size_t)n]);
            rotationSine[(size_t)n] = polynomialSine (lfoIncrement[(size_t)n]);
        }
        // Starts the next sample with exact sines, so no stored value is rotated by an increment
        // it was not made for.
        lfoStep = 0;
    }

    for (int j = 0; j < count; ++j)
    {
        const float dryL = left[j], dryR = right[j];
        const float p = catmullRomReadRing (predelay.ring, predelay.writeIndex, predelaySamples);
        writeLine (predelay, (dryL + dryR) * 0.5f);

        // The LFO phases advance; their sines are exact once a control step
        // and rotated on by the increment between (sin (a + b) = sin a cos b
        // + cos a sin b), two lines a register.
        for (int n = 0; n < lineCount; ++n)
            advancePhase (lfoPhase[(size_t)n], lfoIncrement[(size_t)n]);
        for (int n = 0; n < lineCount; n += 2)
        {
            double* const sine = lfoSine.data () + n;
            double* const cosine = lfoCosine.data () + n;
            if (lfoStep == 0)
            {
                // The phases advance in every sample even though they are read only here, so this
                // exact value takes over where the rotation left off and discards the rounding it
                // gathered.
                const __m128d phase = _mm_loadu_pd (lfoPhase.data () + n);
                _mm_storeu_pd (sine, polynomialSinePair (phase));
                _mm_storeu_pd (cosine, polynomialSinePair (_mm_add_pd (phase, _mm_set1_pd (1.5707963267948966))));
            }
            else
            {
                // Both old values are loaded before either is stored, because each of the two
                // formulas needs the pair from the previous sample.
                const __m128d sa = _mm_loadu_pd (sine), ca = _mm_loadu_pd (cosine);
                const __m128d cb = _mm_loadu_pd (rotationCosine.data () + n);
                const __m128d sb = _mm_loadu_pd (rotationSine.data () + n);
                _mm_storeu_pd (sine, _mm_add_pd (_mm_mul_pd (sa, cb), _mm_mul_pd (ca, sb)));
                _mm_storeu_pd (cosine, _mm_sub_pd (_mm_mul_pd (ca, cb), _mm_mul_pd (sa, sb)));
            }
        }
        // Counted after all lines are done, so every pair takes the same branch within a sample.
        if (++lfoStep >= effectControlStep)
            lfoStep = 0;

        // Lines 0 and 1 side by side, then 2 and 3.
        std::array<float, lineCount> y{};
        for (int n = 0; n < lineCount; n += 2)
        {
            auto& a = lines[(size_t)n];
            auto& b = lines[(size_t)n + 1];
            const double delayA = lineDelay[(size_t)n] + lfoDepth * lfoSine[(size_t)n];
            const double delayB = lineDelay[(size_t)n + 1] + lfoDepth * lfoSine[(size_t)n + 1];
            const __m128d d = _mm_set_pd (clampedDelay (b, delayB * 0.001 * b.sampleRate),
                                          clampedDelay (a, delayA * 0.001 * a.sampleRate));
            const __m128 v = _mm_cvtpd_ps (catmullRomReadRingPair (a.ring, b.ring, a.writeIndex, b.writeIndex, d));
            const float va = _mm_cvtss_f32 (v), vb = _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 1));
            // The damped value serves as the line's output everywhere below: in the mixing, the
            // pitch feed and the audible sum.
            lowpass[(size_t)n] += k * (va - lowpass[(size_t)n]);
            y[(size_t)n] = lowpass[(size_t)n];
            lowpass[(size_t)n + 1] += k * (vb - lowpass[(size_t)n + 1]);
            y[(size_t)n + 1] = lowpass[(size_t)n + 1];
        }

        // Takes the average of the four lines. The shifted sound goes back into them in this same
        // sample, so each further round trip raises it by another octave.
        const float shifted = octaveUp (0.25f * (y[0] + y[1] + y[2] + y[3]));

        // Hadamard mixing, scaled to stay orthonormal.
        const float h1 = (y[0] + y[1] + y[2] + y[3]) * 0.5f;
        // The factor 0.5 keeps the energy: outputs of 1, 0, 0, 0 become four values of 0.5, whose
        // squares again add up to 1. The loop's loss is therefore set by the line gains and the
        // pitched feed, not by the mixing.
        const float h2 = (y[0] + y[1] - y[2] - y[3]) * 0.5f;
        const float h3 = (y[0] - y[1] + y[2] - y[3]) * 0.5f;
        const float h4 = (y[0] - y[1] - y[2] + y[3]) * 0.5f;

        const float feed = 0.23f * p;
        const float pitched = 0.18f * shimmerAmount * shifted;
        lines[0].write (h1 * gain[0] + feed + pitched);
        lines[1].write (h3 * gain[1] + feed - pitched);
        lines[2].write (h2 * gain[2] + feed + pitched);
        lines[3].write (h4 * gain[3] + feed - pitched);

        float wetL = 0.0f, wetR = 0.0f;
        applyMidSideWidth (0.42f * (y[0] + y[2]), 0.42f * (y[1] + y[3]), width, wetL, wetR);
        left[j] = wetGain * wetL + dryGain * dryL;
        right[j] = wetGain * wetR + dryGain * dryR;
    }
}

//==============================================================================
void ReverbLowCutFilter::process (float& left, float& right, float cutoffHz) noexcept
{
    processRun (&left, &right, 1, cutoffHz);
}

// A cascade of one-pole high-passes. Each stage gives a * (previous output + x - previous input),
// so a constant input adds nothing and the output dies away by the factor a per sample.
void ReverbLowCutFilter::processRun (float* left, float* right, int count, float cutoffHz) noexcept
{
    if (cutoffHz != alphaCutoff || sampleRate != alphaRate)
    {
        alphaCutoff = cutoffHz;
        alphaRate = sampleRate;
        const double limited = std::clamp ((double)cutoffHz, 20.0, 0.45 * sampleRate);
        // Nearer 1 for lower cutoffs: at 48000 Hz, 20 Hz gives about 0.997 and 600 Hz about 0.927.
        alpha = (float)(1.0 / (twoPi * limited / sampleRate + 1.0));
    }

    // Left in lane 0, right in lane 1, each with the scalar stage's arithmetic.
    const __m128 a = _mm_set1_ps (alpha);
    // The filter memories live in registers during the run; they are loaded from the members here
    // and must be written back at the end, or the next run would start with a click.
    __m128 inputs[stageCount], outputs[stageCount];
    for (int i = 0; i < stageCount; ++i)
    {
        inputs[i] = _mm_setr_ps (previousInputLeft[(size_t)i], previousInputRight[(size_t)i], 0.0f, 0.0f);
        outputs[i] = _mm_setr_ps (previousOutputLeft[(size_t)i], previousOutputRight[(size_t)i], 0.0f, 0.0f);
    }
    for (int j = 0; j < count; ++j)
    {
        __m128 x = _mm_setr_ps (left[j], right[j], 0.0f, 0.0f);
        for (int i = 0; i < stageCount; ++i)
        {
            const __m128 y = _mm_mul_ps (a, _mm_sub_ps (_mm_add_ps (outputs[i], x), inputs[i]));
            // Each stage remembers its own input before x is replaced by its output, which is the
            // next stage's input.
            inputs[i] = x;
            outputs[i] = y;
            x = y;
        }
        left[j] = _mm_cvtss_f32 (x);
        right[j] = _mm_cvtss_f32 (_mm_shuffle_ps (x, x, 1));
    }
    for (int i = 0; i < stageCount; ++i)
    {
        alignas (16) float in[4], out[4];
        _mm_store_ps (in, inputs[i]);
        _mm_store_ps (out, outputs[i]);
        previousInputLeft[(size_t)i] = in[0];
        previousInputRight[(size_t)i] = in[1];
        previousOutputLeft[(size_t)i] = out[0];
        previousOutputRight[(size_t)i] = out[1];
    }
}

//==============================================================================
void ReverbEffectEngines::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // The low cut keeps its filter memories across a prepare.
    lowCut.sampleRate = std::max (newSampleRate, 1.0);
    hall.prepare (newSampleRate);
    spring.prepare (newSampleRate);
    shimmer.prepare (newSampleRate);
}

// Goes through the whole of prepare, so it sizes the lines again as well as clearing them, and the
// low cut keeps its memories here too.
void ReverbEffectEngines::reset () noexcept
{
    prepare (sampleRate);
}

void ReverbEffectEngines::process (int engine, float& left, float& right, const EffectSlotSettings& settings,
                                   float mixGain, const EffectProcessContext& context) noexcept
{
    processSegment (engine, &left, &right, &mixGain, 1, settings, context);
}

// Works in place and takes one mix gain per sample. Only the chosen network advances; a tail left
// in another stays in its lines and is heard when that one is selected again, unless a reset comes
// between.
void ReverbEffectEngines::processSegment (int engine, float* left, float* right, const float* mixGains, int count,
                                          const EffectSlotSettings& settings,
                                          const EffectProcessContext& context) noexcept
{
    // Of the values 0 to 7, 2 selects the spring and 3 the shimmer; the others all run the hall.
    device = std::clamp (engine, 0, 7);
    const double rate = context.sampleRate;
    if (settings.macro ('I') != lowCutKnob)
    {
        lowCutKnob = settings.macro ('I');
        // Rises geometrically from 20 Hz at 0 through about 110 Hz at 50 to 600 Hz at 100.
        lowCutHz = 20.0f * std::pow (30.0f, knob (settings, 'I') / 100.0f);
    }

    // Sets the size of the dry copies on the stack, so a segment of any length needs no
    // allocation. A count of 150 is handled as 64, 64 and 22 samples.
    constexpr int chunk = 64;
    float dryL[chunk], dryR[chunk];
    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (count - done, chunk);
        float* l = left + done;
        float* r = right + done;
        // The networks overwrite their input, so the dry signal has to be saved first.
        std::copy (l, l + n, dryL);
        std::copy (r, r + n, dryR);

        // The engines run fully wet; the slot adds their output to the dry signal.
        if (device == 2)
            spring.processRun (l, r, n, settings, 1.0f, rate);
        else if (device == 3)
            shimmer.processRun (l, r, n, settings, 1.0f, rate);
        else
            hall.processRun (l, r, n, settings, 1.0f);
        // Only the wet signal is cut. The filter is shared, so its memories carry on when the
        // engine changes.
        lowCut.processRun (l, r, n, lowCutHz);

        for (int j = 0; j < n; ++j)
        {
            // The dry signal stays at full level whatever the gain; the gain only sets how much
            // reverb is added on top.
            const float g = std::clamp (mixGains[done + j], 0.0f, 1.0f);
            l[j] = dryL[j] + g * l[j];
            r[j] = dryR[j] + g * r[j];
        }
    }
}
} // namespace kelvo
