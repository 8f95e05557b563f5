/*
 * Runs a stereo feedback delay on short blocks or single samples. The outer wrapper caches
 * normalised settings and the delay time, then hands the block to the engine. For each sample the
 * engine reads both lines, damps the result, optionally blends in four taps and a two-head pitch
 * shifter, writes input plus feedback back to the lines and mixes wet with dry. A block normally
 * takes a path that handles left and right together in SSE2 lanes; when the rings do not match, a
 * one-sample routine with the same arithmetic takes over. prepare must size the buffers before any
 * delayed sound can appear.
 */
#include "effects/time/DelayEffectEngines.h"

#include "effects/catalogue/TempoSyncDivisions.h"
#include "effects/time/MirroredRing.h"
#include "effects/time/PolynomialSine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace kelvo
{
// Reads only knob A, the sync setting and the tempo, which is why processSegment can cache its
// result on those three values.
float delayTimeSeconds (const EffectSlotSettings& settings, float bpm) noexcept
{
    const float a = settings.macro ('A');
    if (settings.tempoSync > 0)
    {
        // The clamp keeps the table lookup in bounds whatever index the knob maps to.
        const int index = std::clamp (tempoSyncDivisionIndex (a), 0, tempoSyncDivisionCount - 1);
        const float beats = tempoSyncDivisionBeats[index];
        // One beat at 120 bpm gives 0.5 s. The floor of 1 bpm avoids dividing by zero, and a table
        // entry of zero or less falls through to the free-running time.
        if (beats > 0.0f)
            return 60.0f / std::max (bpm, 1.0f) * beats;
    }
    // Knob 0 gives 20 ms, knob 50 gives 510 ms and knob 100 gives 1000 ms, scaled to seconds.
    return (std::clamp (a, 0.0f, 100.0f) * 9.8f + 20.0f) * 0.001f;
}

namespace
{
constexpr double twoPi = 6.283185307179586;

double knob01 (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp ((double)s.macro (letter), 0.0, 100.0) * 0.01;
}

double fractionalPart (double x) noexcept
{
    // floor rather than truncation, so a phase stepping below zero wraps to the top: -0.25 becomes
    // 0.75.
    return x - std::floor (x);
}

// catmullRomRead without a modulo: the four points are contiguous in the ring
// unless they straddle its end.
float readRing (const float* ring, int size, int reference, double delaySamples) noexcept
{
    // In a ring of 16 with reference 1, a delay of 5.25 gives i = 5 and t = 0.25. The oldest point
    // is 1 - 5 - 2 = -6, which wraps to 10, so the read covers elements 10 to 13 and interpolates
    // from element 12 towards 11.
    const int i = (int)delaySamples;
    const double t = delaySamples - (double)i;
    int oldest = reference - i - 2;
    if (oldest < 0)
        oldest += size;
    double y2, y1, y0, p0;
    if (oldest >= 0 && oldest + 3 < size)
    {
        const float* q = ring + oldest;
        y2 = q[0];
        y1 = q[1];
        y0 = q[2];
        p0 = q[3];
    }
    else
    {
        // Slow path for points that cross the end, such as 14, 15, 0, 1 in a ring of 16. The
        // remainder can be negative in C++, so it is lifted back into range.
        auto at = [ring, size] (int index)
        {
            const int m = index % size;
            return (double)ring[m < 0 ? m + size : m];
        };
        y2 = at (oldest);
        y1 = at (oldest + 1);
        y0 = at (oldest + 2);
        p0 = at (oldest + 3);
    }
    // Catmull-Rom cubic in Horner form. At t = 0 it yields y0 and as t nears 1 it approaches y1,
    // the next older sample, so a sweeping delay passes from one sample to the next without a
    // step.
    const double c1 = 0.5 * (y1 - p0);
    const double c2 = p0 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
    const double c3 = 1.5 * y0 - 0.5 * p0 - 1.5 * y1 + 0.5 * y2;
    return (float)(((c3 * t + c2) * t + c1) * t + y0);
}

// FractionalDelayLine::readSamples through readRing.
float readLine (const FractionalDelayLine& line, double d) noexcept
{
    if (line.samples.empty ())
        return 0.0f;
    const int n = (int)line.samples.size ();
    // Both limits test the requested delay. On a line of 16 samples a request of 0.3 reads 1 and a
    // request of 50 reads 12, which leaves room for the neighbouring points.
    const double original = d;
    if (d < 1.0)
        d = 1.0;
    if (original > (double)(n - 4))
        d = (double)(n - 4);
    return readRing (line.samples.data (), n, line.writeIndex, d);
}
// x - floor (x), for |x| below 2^62, without a library call.
double fractionalPartOfSmall (double x) noexcept
{
    // The cast truncates towards zero, so negative fractions need the correction below: -0.25
    // truncates to 0, is lowered to -1 and returns 0.75.
    double whole = (double)(long long)x;
    if (whole > x)
        whole -= 1.0;
    return x - whole;
}

// A read at a fixed delay of a line, the delay as readLine limits it.
struct FixedRead
{
    int back = 0; // from the write index to the oldest of the four points
    double t = 0.0;
};

// Splits a delay once so that a whole run can reuse it: 100.25 samples become back = 102 and t =
// 0.25. The line must not be empty, and the limits must stay equal to those in readLine or the
// block and single-sample paths would differ.
FixedRead fixedRead (const FractionalDelayLine& line, double d) noexcept
{
    const int n = (int)line.samples.size ();
    const double original = d;
    if (d < 1.0)
        d = 1.0;
    if (original > (double)(n - 4))
        d = (double)(n - 4);
    const int i = (int)d;
    return {i + 2, d - (double)i};
}

// readRing on two rings of one size at once: lane 0 reads a, lane 1 reads b.
// Reads whose four points straddle the ring's end take the single path.
[[gnu::always_inline]] inline void readRingPair (const float* a, const float* b, int size, int referenceA,
                                                 int referenceB, int backA, int backB, __m128d t, float& outA,
                                                 float& outB) noexcept
{
    int oldestA = referenceA - backA, oldestB = referenceB - backB;
    if (oldestA < 0)
        oldestA += size;
    if (oldestB < 0)
        oldestB += size;
    // Both reads must be contiguous to share the vector load; if either one straddles the end,
    // both go through readRing.
    if (oldestA >= 0 && oldestA + 3 < size && oldestB >= 0 && oldestB + 3 < size)
    {
        const __m128d sum = catmullRomPair (a + oldestA, b + oldestB, t);
        const __m128 rounded = _mm_cvtpd_ps (sum);
        outA = _mm_cvtss_f32 (rounded);
        outB = _mm_cvtss_f32 (_mm_shuffle_ps (rounded, rounded, 1));
        return;
    }
    alignas (16) double fraction[2];
    _mm_store_pd (fraction, t);
    // back includes the two extra points, so taking 2 off and adding the fraction restores the
    // delay that was split.
    outA = readRing (a, size, referenceA, (double)(backA - 2) + fraction[0]);
    outB = readRing (b, size, referenceB, (double)(backB - 2) + fraction[1]);
}
} // namespace

void DelayEngine::prepare (double sr)
{
    sampleRate = sr;
    // At 48 kHz this is 312016 samples. The 16 extra samples leave the interpolation its margin at
    // the full 6.5 s.
    const int lineSize = std::max (16, 16 + (int)(6.5 * sr));
    lineLeft.prepare (sr, lineSize);
    lineRight.prepare (sr, lineSize);
    // At 48 kHz the ring holds 6720 samples, enough for the 3600-sample window the heads sweep.
    const auto pitchSize = (size_t)std::max (512, (int)(0.14 * sr));
    pitchBufferLeft.assign (pitchSize, 0.0f);
    pitchBufferRight.assign (pitchSize, 0.0f);
    reset ();
}

void DelayEngine::reset () noexcept
{
    lineLeft.clear ();
    lineRight.clear ();
    std::fill (pitchBufferLeft.begin (), pitchBufferLeft.end (), 0.0f);
    std::fill (pitchBufferRight.begin (), pitchBufferRight.end (), 0.0f);
    // Equal write positions are what let processRun shift both channels in one pass. The cached
    // ratios and filter factor are left alone because they depend on knobs and rate, not on audio.
    pitchWriteLeft = pitchWriteRight = 0;
    dampLeft = dampRight = tapDampLeft = tapDampRight = 0.0f;
    pitchPhaseLeft = 0.0;
    pitchPhaseRight = 0.5;
}

float DelayEngine::pitchShiftSample (float x, double semitones, std::vector<float>& buffer, int& position,
                                     double& phase) const noexcept
{
    if (buffer.empty ())
        return x;
    const int n = (int)buffer.size ();
    // Stored before the heads read, so a head at delay 0 gets the current input.
    buffer[(size_t)position] = x;

    const double window = std::min (0.075 * sampleRate, (double)(n - 4));
    // The buffer's address picks the cache slot, 0 for left and 1 for right, so callers must pass
    // the member buffers themselves. processRun fills the same slots.
    const int head = &buffer == &pitchBufferLeft ? 0 : 1;
    if (!(semitonesSeen[head] == semitones))
    {
        semitonesSeen[head] = semitones;
        ratioOfSemitones[head] = std::pow (2.0, semitones / 12.0);
    }
    const double ratio = ratioOfSemitones[head];
    // The phase is the delay as a fraction of the window. Up 12 semitones the ratio is 2, so the
    // delay shrinks by one sample per sample and the head moves through the ring at double speed;
    // down 12 it grows by half a sample.
    phase = fractionalPart (phase + (1.0 - ratio) / window);

    float sum = 0.0f;
    for (int head = 0; head < 2; ++head)
    {
        const double p = fractionalPart (phase + 0.5 * head);
        const float sample = readRing (buffer.data (), n, position, p * window);
        // The weight is 0 at phase 0 or 1 and 1 at phase 0.5, so a head jumps across the window
        // while silent. With the heads half a window apart, the two weights add up to about 1.
        const float weight = (float)(0.5 - 0.5 * polynomialCosine (twoPi * p));
        sum += weight * sample;
    }

    if (++position >= n)
        position = 0;
    return sum;
}

DelayEngine::KnobValues DelayEngine::knobValues (const EffectSlotSettings& s, double sr) noexcept
{
    // Limited to 20 Hz .. 0.45 x rate; at rates below 44 Hz the upper limit wins.
    const double cutoffKnob = knob01 (s, 'C');
    // The starting value of -1 lies outside the knob's 0 to 1 range, so the first call computes
    // the factor.
    if (!(cutoffKnob == cutoffKnobSeen && sr == cutoffRateSeen))
    {
        // Knob C at 0 asks for 20 kHz and at 100 for 1500 Hz. At 44.1 kHz the upper limit lowers
        // the first to 19845 Hz.
        const float cutoff =
            std::min (std::max ((float)(20000.0 * std::pow (0.075, cutoffKnob)), 20.0f), (float)(0.45 * sr));
        // One-pole coefficient: the share of the old state kept per sample. 1500 Hz at 48 kHz
        // gives about 0.82, so the filter moves some 18 percent towards its input each time.
        cutoffFactor = std::exp (-6.2831855f * cutoff / (float)sr);
        cutoffKnobSeen = cutoffKnob;
        cutoffRateSeen = sr;
    }
    // processRun and processOne unpack this by position, so the order must match KnobValues and
    // both bindings. Feedback stops at 0.91, pitch spans -12 to +12 semitones with 50 as no shift,
    // and tap density never drops below 0.35.
    return {(float)(knob01 (s, 'B') * 0.91),
            cutoffFactor,
            knob01 (s, 'G') * 24.0 - 12.0,
            knob01 (s, 'I') * 1.5,
            (float)knob01 (s, 'H'),
            knob01 (s, 'J'),
            knob01 (s, 'K'),
            knob01 (s, 'L'),
            (float)(knob01 (s, 'M') * 0.65 + 0.35)};
}

void DelayEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain, double sr,
                           double time) noexcept
{
    processRun (&left, &right, &mixGain, 1, s, sr, time);
}

void DelayEngine::processRun (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& s,
                              double sr, double time) noexcept
{
    // Everything that depends on the knobs, the rate and the time alone holds
    // across the run.
    const auto [feedback, e, pitch, pitchSpread, pitchMix, tapMix, tapPattern, tapSpread, tapDensity] =
        knobValues (s, sr);
    const bool pingPong = s.macro ('D') >= 50.0f;

    // The paired reads take one size for both channels, so missing or unequal rings go to
    // processOne, which reads 0 from an empty line and passes sound unshifted through an empty
    // pitch buffer.
    if (lineLeft.samples.empty () || lineRight.samples.size () != lineLeft.samples.size () ||
        pitchBufferLeft.empty () || pitchBufferRight.size () != pitchBufferLeft.size ())
    {
        for (int j = 0; j < count; ++j)
            processOne (left[j], right[j], s, mixGains[j], sr, time);
        return;
    }
    const int lineSize = (int)lineLeft.samples.size ();
    float* const ringLeft = lineLeft.samples.data ();
    float* const ringRight = lineRight.samples.data ();

    const FixedRead mainLeft = fixedRead (lineLeft, time * lineLeft.sampleRate);
    const FixedRead mainRight = fixedRead (lineRight, time * lineRight.sampleRate);
    const __m128d mainT = _mm_set_pd (mainRight.t, mainLeft.t);

    // The four taps: left tap k beside right tap k, and their weights.
    static constexpr double from[4] = {0.5, 0.75, 1.0, 1.5};
    static constexpr double to[4] = {0.333, 0.667, 1.0, 1.333};
    static constexpr double spreadSign[4] = {-0.012, 0.015, -0.012, 0.015};
    FixedRead tapLeft[4], tapRight[4];
    __m128d tapT[4];
    float tapGain[4], leftOfLeft[4], leftOfRight[4], rightOfLeft[4], rightOfRight[4];
    // While the tap mix is 0 the tap filters are not run and keep their last state.
    const bool taps = tapMix > 0.0;
    if (taps)
        for (int k = 0; k < 4; ++k)
        {
            // The pattern knob slides each tap between two multiples of the main time. For the
            // first tap at 0.4 s with the pattern halfway, 0.4165 * 0.4 gives about 0.167 s. The
            // last tap can reach 1.5 times the main time, so on long delays it meets the line's
            // limit first.
            const double t = (from[k] + (to[k] - from[k]) * tapPattern) * time;
            tapLeft[k] = fixedRead (lineLeft, std::max (t, 0.001) * lineLeft.sampleRate);
            // Only the right channel's tap times shift with spread, by up to 1.2 percent shorter
            // or 1.5 percent longer, so the two sides stop coinciding.
            tapRight[k] =
                fixedRead (lineRight, std::max ((1.0 + spreadSign[k] * tapSpread) * t, 0.001) * lineRight.sampleRate);
            tapT[k] = _mm_set_pd (tapRight[k].t, tapLeft[k].t);
            // Gains fall with each tap: 0.28, 0.2436, 0.2072 and 0.1708 at full density.
            tapGain[k] = (1.0f - 0.13f * (float)k) * tapDensity * 0.28f;
            // Pan runs -1, -1/3, 1/3, 1 across the taps at full spread. At -1 the left output
            // takes 1.45 of the left tap and none of the right, while the right output takes 0.30
            // and 0.55.
            const float pan = ((float)(2 * k) / 3.0f - 1.0f) * (float)tapSpread;
            leftOfLeft[k] = 1.0f - 0.45f * pan;
            leftOfRight[k] = 0.15f + 0.15f * pan;
            rightOfLeft[k] = 0.15f - 0.15f * pan;
            rightOfRight[k] = 1.0f + 0.45f * pan;
        }

    // The pitch shifter: each channel's two heads half a window apart.
    const bool pitched = pitchMix > 0.0f;
    const int pitchSize = (int)pitchBufferLeft.size ();
    // Uses the rate given to prepare, as pitchShiftSample does, so both paths sweep the same
    // window.
    const double window = std::min (0.075 * sampleRate, (double)(pitchSize - 4));
    double stepLeft = 0.0, stepRight = 0.0;
    if (pitched)
    {
        const double semitones[2] = {pitch - pitchSpread, pitch + pitchSpread};
        // Here head counts channels, 0 for left and 1 for right, matching the cache slots in
        // pitchShiftSample.
        for (int head = 0; head < 2; ++head)
            if (!(semitonesSeen[head] == semitones[head]))
            {
                semitonesSeen[head] = semitones[head];
                ratioOfSemitones[head] = std::pow (2.0, semitones[head] / 12.0);
            }
        stepLeft = (1.0 - ratioOfSemitones[0]) / window;
        stepRight = (1.0 - ratioOfSemitones[1]) / window;
    }
    float* const pitchLeft = pitchBufferLeft.data ();
    float* const pitchRight = pitchBufferRight.data ();

    int write = lineLeft.writeIndex;
    // The vector path reads and writes both rings at one shared index, so it needs the two lines
    // at the same position.
    const bool linesInStep = lineRight.writeIndex == write;
    for (int j = 0; j < count; ++j)
    {
        if (!linesInStep)
        {
            processOne (left[j], right[j], s, mixGains[j], sr, time);
            continue;
        }
        const float dryL = left[j], dryR = right[j];
        float rL, rR;
        readRingPair (ringLeft, ringRight, lineSize, write, write, mainLeft.back, mainRight.back, mainT, rL, rR);

        dampLeft += (1.0f - e) * (rL - dampLeft);
        dampRight += (1.0f - e) * (rR - dampRight);
        const float mainL = dampLeft, mainR = dampRight;

        float l = mainL, r = mainR;
        if (taps)
        {
            float sumL = 0.0f, sumR = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                float tapL, tapR;
                readRingPair (ringLeft, ringRight, lineSize, write, write, tapLeft[k].back, tapRight[k].back, tapT[k],
                              tapL, tapR);
                const float gain = tapGain[k];
                sumL += gain * (leftOfLeft[k] * tapL + leftOfRight[k] * tapR);
                sumR += gain * (rightOfLeft[k] * tapL + rightOfRight[k] * tapR);
            }
            tapDampLeft += (1.0f - e) * (sumL - tapDampLeft);
            tapDampRight += (1.0f - e) * (sumR - tapDampRight);
            l = mainL + (tapDampLeft - mainL) * (float)tapMix;
            r = mainR + (tapDampRight - mainR) * (float)tapMix;
        }

        float pL = l, pR = r;
        // The paired version also shares one position; if the channels' positions differ, each is
        // shifted separately below. With the pitch mix at 0 the pitch rings and phases stand
        // still.
        if (pitched && pitchWriteLeft == pitchWriteRight)
        {
            const int position = pitchWriteLeft;
            pitchLeft[position] = l;
            pitchRight[position] = r;
            pitchPhaseLeft = fractionalPartOfSmall (pitchPhaseLeft + stepLeft);
            pitchPhaseRight = fractionalPartOfSmall (pitchPhaseRight + stepRight);
            // Head 0 of both channels, then head 1.
            float sum[2] = {0.0f, 0.0f};
            for (int head = 0; head < 2; ++head)
            {
                const double phaseL = fractionalPartOfSmall (pitchPhaseLeft + 0.5 * head);
                const double phaseR = fractionalPartOfSmall (pitchPhaseRight + 0.5 * head);
                const __m128d phases = _mm_set_pd (phaseR, phaseL);
                const __m128d d = _mm_mul_pd (phases, _mm_set1_pd (window));
                // Truncates as the int cast in readRing does; the fraction is what remains.
                const __m128i whole = _mm_cvttpd_epi32 (d);
                const __m128d t = _mm_sub_pd (d, _mm_cvtepi32_pd (whole));
                const int backL = _mm_cvtsi128_si32 (whole) + 2;
                const int backR = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1)) + 2;
                float sampleL, sampleR;
                readRingPair (pitchLeft, pitchRight, pitchSize, position, position, backL, backR, t, sampleL,
                              sampleR);
                // Adding a quarter turn makes the sine a cosine, giving the same fade as in
                // pitchShiftSample.
                const __m128d cosine = polynomialSinePair (
                    _mm_add_pd (_mm_mul_pd (_mm_set1_pd (twoPi), phases), _mm_set1_pd (1.5707963267948966)));
                const __m128 weight =
                    _mm_cvtpd_ps (_mm_sub_pd (_mm_set1_pd (0.5), _mm_mul_pd (_mm_set1_pd (0.5), cosine)));
                sum[0] += _mm_cvtss_f32 (weight) * sampleL;
                sum[1] += _mm_cvtss_f32 (_mm_shuffle_ps (weight, weight, 1)) * sampleR;
            }
            pL = sum[0];
            pR = sum[1];
            pitchWriteLeft = pitchWriteRight = position + 1 >= pitchSize ? 0 : position + 1;
        }
        else if (pitched)
        {
            pL = pitchShiftSample (l, pitch - pitchSpread, pitchBufferLeft, pitchWriteLeft, pitchPhaseLeft);
            pR = pitchShiftSample (r, pitch + pitchSpread, pitchBufferRight, pitchWriteRight, pitchPhaseRight);
        }

        const float wetL = l + (pL - l) * pitchMix;
        const float wetR = r + (pR - r) * pitchMix;
        // The tap sum reaches the feedback only through the pitch shifter's input.
        const float fbL = mainL + (pL - mainL) * pitchMix;
        const float fbR = mainR + (pR - mainR) * pitchMix;

        if (pingPong)
        {
            // Ping-pong: the mono input enters the left line only, the right line is fed by the
            // left's output, and the right's output returns to the left, so echoes alternate
            // sides. Both lines were read before these writes.
            ringLeft[write] = (dryL + dryR) * 0.5f + fbR * feedback;
            ringRight[write] = fbL * feedback;
        }
        else
        {
            ringLeft[write] = fbL * feedback + dryL;
            ringRight[write] = fbR * feedback + dryR;
        }
        write = write + 1 >= lineSize ? 0 : write + 1;
        // The members are kept current so the next call, on either path, carries on from here.
        lineLeft.writeIndex = lineRight.writeIndex = write;

        // A linear crossfade; the dry samples were saved earlier because the output overwrites the
        // input in place.
        const float g = std::clamp (mixGains[j], 0.0f, 1.0f);
        left[j] = g * wetL + (1.0f - g) * dryL;
        right[j] = g * wetR + (1.0f - g) * dryR;
    }
}

// Repeats processRun's arithmetic with nothing carried over from sample to sample but the engine's
// state. The tap tables, gains and mixing formulas exist in both, so a change to one must be made
// in the other or the sound will depend on which path runs.
void DelayEngine::processOne (float& left, float& right, const EffectSlotSettings& s, float mixGain, double sr,
                              double time) noexcept
{
    const auto [feedback, e, pitch, pitchSpread, pitchMix, tapMix, tapPattern, tapSpread, tapDensity] =
        knobValues (s, sr);

    const float dryL = left, dryR = right;
    const float rL = readLine (lineLeft, time * lineLeft.sampleRate);
    const float rR = readLine (lineRight, time * lineRight.sampleRate);

    dampLeft += (1.0f - e) * (rL - dampLeft);
    dampRight += (1.0f - e) * (rR - dampRight);
    const float mainL = dampLeft, mainR = dampRight;

    float l = mainL, r = mainR;
    if (tapMix > 0.0)
    {
        static constexpr double from[4] = {0.5, 0.75, 1.0, 1.5};
        static constexpr double to[4] = {0.333, 0.667, 1.0, 1.333};
        static constexpr double spreadSign[4] = {-0.012, 0.015, -0.012, 0.015};
        float sumL = 0.0f, sumR = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            const double t = (from[k] + (to[k] - from[k]) * tapPattern) * time;
            const float tapL = readLine (lineLeft, std::max (t, 0.001) * lineLeft.sampleRate);
            const float tapR =
                readLine (lineRight, std::max ((1.0 + spreadSign[k] * tapSpread) * t, 0.001) * lineRight.sampleRate);
            const float gain = (1.0f - 0.13f * (float)k) * tapDensity * 0.28f;
            const float pan = ((float)(2 * k) / 3.0f - 1.0f) * (float)tapSpread;
            sumL += gain * ((1.0f - 0.45f * pan) * tapL + (0.15f + 0.15f * pan) * tapR);
            sumR += gain * ((0.15f - 0.15f * pan) * tapL + (1.0f + 0.45f * pan) * tapR);
        }
        tapDampLeft += (1.0f - e) * (sumL - tapDampLeft);
        tapDampRight += (1.0f - e) * (sumR - tapDampRight);
        l = mainL + (tapDampLeft - mainL) * (float)tapMix;
        r = mainR + (tapDampRight - mainR) * (float)tapMix;
    }

    float pL = l, pR = r;
    if (pitchMix > 0.0f)
    {
        // Each call stores its sample and advances its own write position and phase, so it must
        // run exactly once per channel per sample.
        pL = pitchShiftSample (l, pitch - pitchSpread, pitchBufferLeft, pitchWriteLeft, pitchPhaseLeft);
        pR = pitchShiftSample (r, pitch + pitchSpread, pitchBufferRight, pitchWriteRight, pitchPhaseRight);
    }

    const float wetL = l + (pL - l) * pitchMix;
    const float wetR = r + (pR - r) * pitchMix;
    // The tap sum reaches the feedback only through the pitch shifter's input.
    const float fbL = mainL + (pL - mainL) * pitchMix;
    const float fbR = mainR + (pR - mainR) * pitchMix;

    if (s.macro ('D') >= 50.0f)
    {
        lineLeft.write ((dryL + dryR) * 0.5f + fbR * feedback);
        lineRight.write (fbL * feedback);
    }
    else
    {
        lineLeft.write (fbL * feedback + dryL);
        lineRight.write (fbR * feedback + dryR);
    }

    const float g = std::clamp (mixGain, 0.0f, 1.0f);
    left = g * wetL + (1.0f - g) * dryL;
    right = g * wetR + (1.0f - g) * dryR;
}

void DelayEffectEngines::prepare (double sampleRate)
{
    // The cached settings and time need no refresh here, since the time is held in seconds and
    // converted to samples by the engine.
    delay.prepare (sampleRate);
}

void DelayEffectEngines::reset () noexcept
{
    delay.reset ();
}

// The slot brings its own copy of the settings to the current Delay layout and
// works out the time from knob A, the sync flag and the tempo.
void DelayEffectEngines::process (int engine, float& left, float& right, const EffectSlotSettings& settings,
                                  float mixGain, const EffectProcessContext& context) noexcept
{
    processSegment (engine, &left, &right, &mixGain, 1, settings, context);
}

void DelayEffectEngines::processSegment (int, float* left, float* right, const float* mixGains, int count,
                                         const EffectSlotSettings& settings,
                                         const EffectProcessContext& context) noexcept
{
    // Normalising is pure: a record seen before gives the same result.
    if (!normalisedValid || std::memcmp (&settings, &settingsSeen, sizeof settings) != 0)
    {
        std::memcpy (&settingsSeen, &settings, sizeof settings);
        normalisedSettings = normalizeEffectSlotSettings (settings);
        normalisedValid = true;
    }
    // The time comes from the settings as passed in, while the engine receives the normalised copy
    // for its other knobs.
    if (settings.macro ('A') != timeKnob || settings.tempoSync != timeSync || context.bpm != timeTempo)
    {
        timeKnob = settings.macro ('A');
        timeSync = settings.tempoSync;
        timeTempo = context.bpm;
        timeSeen = delayTimeSeconds (settings, context.bpm);
    }
    const float time = timeSeen;
    delay.processRun (left, right, mixGains, count, normalisedSettings, context.sampleRate, (double)time);
}
} // namespace kelvo
