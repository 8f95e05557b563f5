/*
 * Adds octave voices to a stereo signal with one of four engines, picked by number in the
 * dispatcher at the end. Engine 0 flips square waves at the input's zero crossings, engine 1
 * crossfades moving reads of delay lines, engine 2 runs oscillators from the last played note, and
 * engine 3 runs them from a pitch measured on the input. Filters, envelopes and phases carry over
 * from sample to sample, so samples must arrive in time order. The shifters also need prepare
 * first, as it sizes their lines. Engines 1 and 3 work out knob values once per run, while the
 * others do so on each sample.
 */
#include "effects/pitch/OctaverEngines.h"

#include "effects/pitch/PitchShiftEffectEngines.h"
#include "effects/pitch/StereoCubicRead.h"
#include "effects/pitch/ShifterMath.h"
#include "effects/primitives/PhaseMath.h"
#include "effects/time/PolynomialSine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvo
{
namespace
{
using phaseMath::pi;
using phaseMath::twoPi;

float fraction (const EffectSlotSettings& s, char letter) noexcept
{
    // Knobs are percentages, so a value of 150 counts as 100 and gives 1.
    return std::clamp (s.macro (letter), 0.0f, 100.0f) / 100.0f;
}

// Coefficient of a one-pole follower with time constant `seconds`.
float followerPole (double seconds, double sampleRate) noexcept
{
    // The pole is exp (-1 / samples). The floors keep the time at one sample or more, so the
    // result is never below exp (-1), about 0.37. For example, 0.012 s at 44100 Hz is 529.2
    // samples and gives about 0.998.
    return (float)std::exp (-1.0 / std::max (std::max (seconds, 0.00001) * sampleRate, 1.0));
}

float square (double phase) noexcept
{
    // A sine of exactly zero counts as positive, so phase 0 starts the high half.
    return std::sin (phase) >= 0.0 ? 1.0f : -1.0f;
}

float triangle (double phase) noexcept
{
    // The asin folds the phase into -pi/2..pi/2, and 2 / pi scales that to -1..1. A phase of 3 pi
    // / 4 folds back to pi / 4 and gives 0.5.
    return (float)(std::asin (std::sin (phase)) * 2.0 / pi);
}
} // namespace

float octaverLineRead (const FractionalDelayLine& line, double delaySamples) noexcept
{
    return line.readSamples (delaySamples); // limits to 1..size-4 and reads 0 when empty
}

float octaverWaveValue (int wave, double phase) noexcept
{
    // Wave 0 and any number outside 1..3 give the sine.
    switch (wave)
    {
    case 1:
        return triangle (phase);
    case 2:
        return square (phase);
    case 3:
        // The saw climbs from -1 at phase 0 through 0 at pi towards 1 at two pi.
        return (float)(2.0 * phaseMath::fraction (phase / twoPi) - 1.0);
    default:
        return (float)std::sin (phase);
    }
}

//==============================================================================
void ClassicDividerEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                    double sampleRate) noexcept
{
    // The inputs are kept because left and right are overwritten with the mix at the end.
    const float dryL = left, dryR = right;
    const float mono = (dryL + dryR) * 0.5f;
    const float m = std::clamp (mixGain, 0.0f, 1.0f);

    // The cutoff runs exponentially from 250 Hz to 4500 Hz. Filtering first keeps overtones from
    // adding zero crossings, which would make the divider flip too often.
    onePoleLowpassStep (trackingState, mono, 250.0f * std::pow (18.0f, fraction (settings, 'C')), sampleRate);

    // The level follower takes 2 to 62 ms and listens to the unfiltered mono signal, so knob C
    // doesn't change the measured level.
    const float a = followerPole (0.002 + 0.06 * fraction (settings, 'H'), sampleRate);
    envelope += (1.0f - a) * (std::abs (mono) - envelope);

    const bool positive = trackingState >= 0.0f;
    if (positive && !lastPositive)
    {
        // One flip per rising crossing makes a full square last two input cycles, and the second
        // divider flips on every other flip, so its square lasts four. A 110 Hz input gives 55 Hz
        // and 27.5 Hz.
        divideBy2 = !divideBy2;
        if (divideBy2)
            divideBy4 = !divideBy4;
    }
    // This has to follow the comparison above, which needs the sign from the previous sample.
    lastPositive = positive;

    const float q1 = divideBy2 ? 1.0f : -1.0f;
    const float q2 = divideBy4 ? 1.0f : -1.0f;
    float sub = envelope * (fraction (settings, 'A') * q1 + fraction (settings, 'B') * q2);
    // Below a threshold of 0.0005 to 0.0355 the voices are muted before the output filter, so the
    // filter still runs and lets the sound decay instead of cutting it off.
    if (envelope < 0.0005f + 0.035f * fraction (settings, 'G'))
        sub = 0.0f;

    // The drive is 1 to 4, and dividing by tanh (k) makes an input of 1 come out as 1 at any
    // drive, so more drive mostly lifts the quiet parts.
    const float k = 1.0f + 3.0f * fraction (settings, 'E');
    const float shaped = std::tanh (k * sub) / std::max (std::tanh (k), 0.001f);
    onePoleLowpassStep (outputState, shaped, 180.0f * std::pow (35.0f, fraction (settings, 'D')), sampleRate);

    // The gain is 0.6 to 1.4, and the same mono voice goes to both channels.
    const float wet = outputState * (0.6f + 0.8f * fraction (settings, 'I')) * m;
    left = (1.0f - m) * dryL + wet;
    right = (1.0f - m) * dryR + wet;
}

//==============================================================================
void OctaverShifter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // The request is for 0.35 s plus 16 samples, well above the longest window of 200 ms, so the
    // deepest read stays inside the line.
    const int size = std::max (256, 16 + (int)(0.35 * newSampleRate));
    left.prepare (newSampleRate, size);
    right.prepare (newSampleRate, size);
    windowPhase = 0.0;
}

void OctaverShifter::reset () noexcept
{
    // The cached pitch step is kept, since it depends only on the semitones and not on the audio.
    windowPhase = 0.0;
    left.clear ();
    right.clear ();
}

void OctaverShifter::process (float dryL, float dryR, float semitones, float windowKnob, float& outL,
                              float& outR) noexcept
{
    // The window is 35 to 200 ms in samples. Knob 50 gives 117.5 ms, or 5181.75 samples at 44100
    // Hz.
    const double w = (35.0 + 165.0 * (double)std::clamp (windowKnob, 0.0f, 100.0f) / 100.0) * sampleRate * 0.001;
    // The power is worked out again only for a new shift. A step of zero, as 0 semitones gives, is
    // also recomputed on each call, with the same result.
    if (semitones != stepSemitones || phaseStep == 0.0)
    {
        stepSemitones = semitones;
        // This is how much the read delay grows per sample: 0.5 for -12 semitones, so the read
        // moves at half speed, and -1 for +12, so it moves at double speed.
        phaseStep = 1.0 - std::pow (2.0, (double)semitones / 12.0);
    }
    runStep (dryL, dryR, w, phaseStep / w, outL, outR);
}

void OctaverShifter::runStep (float dryL, float dryR, double w, double increment, float& outL, float& outR) noexcept
{
    // Both lines are written on every sample before any read, which keeps their write positions
    // equal for the paired read in readBoth.
    shifterMath::writeLine (left, dryL);
    shifterMath::writeLine (right, dryR);
    windowPhase = shifterMath::wrapPhase (windowPhase + increment);
    // The fade is 0 at phase 0, where the first read's delay jumps from one end of the window to
    // the other, and 1 at phase 0.5, where the second read jumps. Each jump is therefore silent.
    runReads (w, (float)(0.5 - 0.5 * polynomialCosine (twoPi * windowPhase)), outL, outR);
}

void OctaverShifter::runReads (double w, float fade, float& outL, float& outR) const noexcept
{
    // The delay spans 2 to w - 2 samples, which leaves room for the neighbouring samples that a
    // cubic read needs. The second read runs half a window apart from the first.
    const double d1 = (w - 4.0) * windowPhase + 2.0;
    const double d2 = (w - 4.0) * shifterMath::wrapPhase (windowPhase + 0.5) + 2.0;
    float l1, r1, l2, r2;
    readBoth (d1, l1, r1);
    readBoth (d2, l2, r2);
    // The two weights add up to 1, so a steady signal keeps its level through the crossfade.
    outL = l1 * fade + l2 * (1.0f - fade);
    outR = r1 * fade + r2 * (1.0f - fade);
}

void OctaverShifter::readBoth (double delaySamples, float& outL, float& outR) const noexcept
{
    // An empty line gives n - 4 = -4, which fails the range test and leads to the separate reads
    // below. Those also limit a delay that is out of range.
    const int n = (int)left.samples.size ();
    // Both lines are written together, so they share their size and position.
    if (n == (int)right.samples.size () && left.writeIndex == right.writeIndex && delaySamples >= 1.0 &&
        delaySamples <= (double)(n - 4))
    {
        stereoCubicRead (left.samples.data (), right.samples.data (), n, left.writeIndex, delaySamples, outL, outR);
        return;
    }
    outL = octaverLineRead (left, delaySamples);
    outR = octaverLineRead (right, delaySamples);
}

void PolyphonicOctaverEngine::prepare (double sampleRate)
{
    for (auto& s : shifters)
        s.prepare (sampleRate);
    toneLeft = toneRight = 0.0f;
}

void PolyphonicOctaverEngine::reset () noexcept
{
    for (auto& s : shifters)
        s.reset ();
    // The cached tone factor may stay, because it is checked against the knob and the rate before
    // use.
    toneLeft = toneRight = 0.0f;
}

void PolyphonicOctaverEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                       double sampleRate) noexcept
{
    // A single sample is a run of one, so both entry points share the same arithmetic and state.
    processSegment (&left, &right, &mixGain, 1, settings, sampleRate);
}

void PolyphonicOctaverEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                              const EffectSlotSettings& settings, double sampleRate) noexcept
{
    // What process and the shifters work out from the knobs, once for the run.
    constexpr float shifts[3] = {-12.0f, 12.0f, -24.0f};
    const float window = std::clamp (settings.macro ('D'), 0.0f, 100.0f);
    double w[3], increment[3];
    for (int i = 0; i < 3; ++i)
    {
        auto& s = shifters[(size_t)i];
        // The window uses the rate each shifter was prepared with, while the tone filter below
        // uses the rate passed in.
        w[i] = (35.0 + 165.0 * (double)std::clamp (window, 0.0f, 100.0f) / 100.0) * s.sampleRate * 0.001;
        // These are the same cache fields that OctaverShifter::process uses, so they must be
        // updated as a pair. The three steps come out as 0.5, -1 and 0.75.
        if (shifts[i] != s.stepSemitones || s.phaseStep == 0.0)
        {
            s.stepSemitones = shifts[i];
            s.phaseStep = 1.0 - std::pow (2.0, (double)shifts[i] / 12.0);
        }
        increment[i] = s.phaseStep / w[i];
    }
    const float a = fraction (settings, 'A'), b = fraction (settings, 'B'), c = fraction (settings, 'C'),
                g = fraction (settings, 'G');
    // The mix is scaled down only when the levels add up to more than 1: two voices at full are
    // halved, while one at 0.3 stays at 0.3.
    const float norm = std::max (a + b + c + g, 1.0f);
    const float width = fraction (settings, 'E');
    // The exponentials are redone only when the knob or the rate changes. The cutoff runs from
    // 1200 to 18000 Hz, held to 0.45 of the rate, so at 32000 Hz it stops at 14400 Hz.
    if (!toneValid || toneKnob != settings.macro ('H') || toneRate != sampleRate)
    {
        const float cutoff = 1200.0f * std::pow (15.0f, fraction (settings, 'H'));
        const float fc = std::clamp (cutoff, 20.0f, 0.45f * (float)sampleRate);
        toneFactor = std::exp (-2.0f * (float)pi * fc / (float)sampleRate);
        toneKnob = settings.macro ('H');
        toneRate = sampleRate;
        toneValid = true;
    }
    const float toneStep = 1.0f - toneFactor;
    const float trim = 0.65f + 0.7f * fraction (settings, 'I');
    // A shifter's two lines are written together: when they share a size they
    // share their write position for the whole run, and one read serves both.
    bool paired[3];
    int sizes[3];
    for (int i = 0; i < 3; ++i)
    {
        const auto& sh = shifters[(size_t)i];
        sizes[i] = (int)sh.left.samples.size ();
        // An empty line is never paired, so it goes through runReads, whose fallback copes with
        // it.
        paired[i] = sizes[i] > 0 && sizes[i] == (int)sh.right.samples.size () &&
                    sh.left.writeIndex == sh.right.writeIndex;
    }

    for (int j = 0; j < count; ++j)
    {
        // The buffers are processed in place, so the dry samples are read before the outputs
        // replace them.
        const float dryL = left[j], dryR = right[j];
        // runStep of the three shifters, their crossfades' cosines side by side.
        double phases[3];
        for (int i = 0; i < 3; ++i)
        {
            auto& sh = shifters[(size_t)i];
            shifterMath::writeLine (sh.left, dryL);
            shifterMath::writeLine (sh.right, dryR);
            sh.windowPhase = shifterMath::wrapPhase (sh.windowPhase + increment[i]);
            // The phases are collected first so that two of the cosines can be worked out together
            // below.
            phases[i] = sh.windowPhase;
        }
        double cosines[3];
#if defined(__SSE2__)
        // _mm_set_pd takes the high lane first, so phase 0 sits in the low lane and phase 1 in the
        // high one, and the two extractions below rely on that order.
        const __m128d pair = shifterMath::cosinePair (_mm_mul_pd (_mm_set1_pd (twoPi), _mm_set_pd (phases[1], phases[0])));
        cosines[0] = _mm_cvtsd_f64 (pair);
        cosines[1] = _mm_cvtsd_f64 (_mm_unpackhi_pd (pair, pair));
#else
        cosines[0] = polynomialCosine (twoPi * phases[0]);
        cosines[1] = polynomialCosine (twoPi * phases[1]);
#endif
        cosines[2] = polynomialCosine (twoPi * phases[2]);
        float outL[3], outR[3];
        for (int i = 0; i < 3; ++i)
        {
            const auto& sh = shifters[(size_t)i];
            const auto fade = (float)(0.5 - 0.5 * cosines[i]);
            if (!paired[i])
            {
                // runReads uses the shifter's own windowPhase, already advanced above, so the
                // phase must not be stepped again here.
                sh.runReads (w[i], fade, outL[i], outR[i]);
                continue;
            }
            // runReads with readBoth's checks on the lines made once for the run.
            const double d1 = (w[i] - 4.0) * phases[i] + 2.0;
            const double d2 = (w[i] - 4.0) * shifterMath::wrapPhase (phases[i] + 0.5) + 2.0;
            const int size = sizes[i];
            float l1, r1, l2, r2;
            // The range is tested for each read because the delay moves with every sample, unlike
            // the line sizes.
            if (d1 >= 1.0 && d1 <= (double)(size - 4))
                stereoCubicRead (sh.left.samples.data (), sh.right.samples.data (), size, sh.left.writeIndex, d1, l1,
                                 r1);
            else
            {
                l1 = octaverLineRead (sh.left, d1);
                r1 = octaverLineRead (sh.right, d1);
            }
            if (d2 >= 1.0 && d2 <= (double)(size - 4))
                stereoCubicRead (sh.left.samples.data (), sh.right.samples.data (), size, sh.left.writeIndex, d2, l2,
                                 r2);
            else
            {
                l2 = octaverLineRead (sh.left, d2);
                r2 = octaverLineRead (sh.right, d2);
            }
            outL[i] = l1 * fade + l2 * (1.0f - fade);
            outR[i] = r1 * fade + r2 * (1.0f - fade);
        }
        const float wetL = (a * outL[0] + b * outL[1] + c * outL[2] + g * dryL) / norm;
        const float wetR = (a * outR[0] + b * outR[1] + c * outR[2] + g * dryR) / norm;
        const float mid = (wetL + wetR) / 2.0f;
        // Knob E scales the side signal by 0 to 1.5: 0 gives mono and about 67 keeps the original
        // width. With wet values of 1 and 0 at full width, mid is 0.5 and side 0.75, giving 1.25
        // and -0.25.
        const float side = (wetL - wetR) / 2.0f * 1.5f * width;
        toneLeft += toneStep * (mid + side - toneLeft);
        toneRight += toneStep * (mid - side - toneRight);
        // The mix gain is read per sample, so it can ramp within a run while the knobs stay fixed.
        const float m = std::clamp (mixGains[j], 0.0f, 1.0f);
        left[j] = trim * toneLeft * m + (1.0f - m) * dryL;
        right[j] = trim * toneRight * m + (1.0f - m) * dryR;
    }
}

//==============================================================================
void SynthOctaverEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                  double sampleRate, float lastNoteOnHz) noexcept
{
    const float dryL = left, dryR = right;
    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    // The negated test also catches NaN. Without a note only the dry share passes, and the glide,
    // phases and envelope stay frozen until a note arrives.
    if (!(lastNoteOnHz > 0.0f))
    {
        left = (1.0f - m) * dryL;
        right = (1.0f - m) * dryR;
        return;
    }

    // Once a pitch is held, new notes are approached with a time constant of 1 to 351 ms. Without
    // one the oscillators start right on the note instead of sweeping up from zero.
    if (glidedHz > 0.0f)
    {
        const float a = followerPole (0.001 + 0.35 * fraction (settings, 'E'), sampleRate);
        glidedHz = a * glidedHz + (1.0f - a) * lastNoteOnHz;
    }
    else
    {
        glidedHz = lastNoteOnHz;
    }

    // The knob is split into four waves by rounding: 40 gives 1.2, which rounds to 1, the
    // triangle.
    const int wave =
        std::clamp ((int)std::lround (std::clamp (settings.macro ('D'), 0.0f, 100.0f) * 0.01f * 3.0f), 0, 3);
    // This is the note's phase advance in radians per sample. For 440 Hz the three oscillators run
    // at 220, 110 and 880 Hz.
    const double step = (double)glidedHz * twoPi / sampleRate;
    phaseMath::advanceRadians (phaseHalf, step * 0.5);
    phaseMath::advanceRadians (phaseQuarter, step * 0.25);
    phaseMath::advanceRadians (phaseDouble, step * 2.0);

    const float mono = (dryL + dryR) * 0.5f;
    const float e = followerPole (0.012, sampleRate);
    envelope += (1.0f - e) * (std::abs (mono) - envelope);

    const float a = fraction (settings, 'A'), b = fraction (settings, 'B'), c = fraction (settings, 'C');
    // The input's envelope opens the oscillators, fully from 0.25 upwards, so an envelope of 0.1
    // gives 0.4. A held note with a silent input therefore fades out.
    const float osc = (a * octaverWaveValue (wave, phaseHalf) + b * octaverWaveValue (wave, phaseQuarter) +
                       c * octaverWaveValue (wave, phaseDouble)) /
                      std::max (a + b + c, 1.0f) * std::min (4.0f * envelope, 1.0f);

    // The spread is a level difference only: at full, the left gets 0.65 and the right 1.35 of the
    // same oscillator signal.
    const float spread = 0.35f * fraction (settings, 'G');
    const float cutoff = 500.0f * std::pow (25.0f, fraction (settings, 'H'));
    onePoleLowpassStep (toneLeft, (1.0f - spread) * osc, cutoff, sampleRate);
    onePoleLowpassStep (toneRight, (1.0f + spread) * osc, cutoff, sampleRate);

    const float trim = 0.65f + 0.7f * fraction (settings, 'I');
    left = trim * toneLeft * m + (1.0f - m) * dryL;
    right = trim * toneRight * m + (1.0f - m) * dryR;
}

//==============================================================================
void VintageTrackerEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                    double sampleRate) noexcept
{
    processSegment (&left, &right, &mixGain, 1, settings, sampleRate);
}

void VintageTrackerEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                           const EffectSlotSettings& settings, double sampleRate) noexcept
{
    // What process works out from the knobs and the rate, once for the run.
    const float trackingCutoff = 180.0f * std::pow (22.0f, fraction (settings, 'C'));
    const float trackingFactor =
        1.0f - std::exp (-2.0f * (float)pi * std::clamp (trackingCutoff, 20.0f, 0.45f * (float)sampleRate) /
                         (float)sampleRate);
    const float lag = followerPole (0.003 + 0.18 * fraction (settings, 'D'), sampleRate);
    const float instability = fraction (settings, 'E');
    // The clock advances per sample, so a new drift target comes about every 1429 samples at knob
    // 0 and every 213 at 100, whatever the sample rate.
    const double driftStep = 0.0007 + 0.004 * (double)instability;
    const float driftPole = followerPole (0.12, sampleRate);
    const float e = followerPole (0.018, sampleRate);
    const float blend = fraction (settings, 'G');
    const float a = fraction (settings, 'A'), b = fraction (settings, 'B');
    const float voiceNorm = std::max (a + b, 1.0f);
    const float gate = 0.0008f + 0.04f * fraction (settings, 'H');
    const float trim = 0.65f + 0.7f * fraction (settings, 'I');
    // asin (sin x) folded by hand: x, pi - x or x - 2 pi for x in 0 .. 2 pi.
    auto triangleOf = [] (double phase)
    {
        // For example, 1.25 pi falls in the middle branch, becomes -0.25 pi and gives -0.5.
        const double folded = phase <= 0.5 * pi ? phase : (phase <= 1.5 * pi ? pi - phase : phase - twoPi);
        return (float)(folded * 2.0 / pi);
    };
    // The sign of sin x for x in 0 .. 2 pi: pi itself (just below the true pi) has a positive sine.
    auto squareOf = [] (double phase) { return phase <= pi ? 1.0f : -1.0f; };
    auto voice = [&] (double phase)
    {
        // The shortcuts hold only within one turn, so any other phase, NaN included, takes the
        // general functions.
        if (!(phase >= 0.0 && phase < twoPi))
            return blend * triangle (phase) + (1.0f - blend) * square (phase);
        return blend * triangleOf (phase) + (1.0f - blend) * squareOf (phase);
    };

    for (int j = 0; j < count; ++j)
    {
        const float dryL = left[j], dryR = right[j];
        const float mono = (dryL + dryR) * 0.5f;
        trackingState += trackingFactor * (mono - trackingState);

        // The count stops at its maximum, since a long silence would otherwise overflow a signed
        // integer.
        if (samplesSinceCrossing < std::numeric_limits<int32_t>::max ())
            ++samplesSinceCrossing;
        const bool positive = trackingState >= 0.0f;
        // Crossings fewer than 5 samples apart are ignored without restarting the count, so the
        // next accepted one still measures from the last accepted one.
        if (positive && !lastPositive && samplesSinceCrossing >= 5)
        {
            const auto hz = (float)(sampleRate / (double)samplesSinceCrossing);
            samplesSinceCrossing = 0;
            // At 44100 Hz, 100 samples between crossings give 441 Hz. A value outside the range
            // leaves the old pitch in place, but the count has already restarted, so the first
            // crossing after a pause just begins a new measurement.
            if (hz > 25.0f && hz < 3000.0f)
                measuredHz = hz;
        }
        lastPositive = positive;
        smoothedHz += (1.0f - lag) * (measuredHz - smoothedHz);

        driftClock += driftStep;
        if (driftClock >= 1.0)
        {
            // The step is far below 1, so one subtraction is enough, and keeping the remainder
            // holds the average spacing exact.
            driftClock -= 1.0;
            // These xor shifts would turn a state of zero into zero again, so the state has to
            // start from a nonzero value.
            randomState ^= randomState << 13;
            randomState ^= randomState >> 17;
            randomState ^= randomState << 5;
            driftTarget = (float)(2.0 * (double)randomState / 4294967295.0 - 1.0);
        }
        smoothedDrift += (1.0f - driftPole) * (driftTarget - smoothedDrift);

        // At full instability the pitch drifts by at most 2.5 percent, so 100 Hz stays within 97.5
        // to 102.5. The floor keeps the oscillators moving before a pitch has been measured.
        const float f = std::max ((1.0f + 0.025f * instability * smoothedDrift) * smoothedHz, 20.0f);
        const double step = (double)f * twoPi / sampleRate;
        phaseMath::advanceRadians (phaseHalf, step * 0.5);
        phaseMath::advanceRadians (phaseQuarter, step * 0.25);
        envelope += (1.0f - e) * (std::abs (mono) - envelope);

        float sig = 0.0f;
        // The gate, 0.0008 to 0.0408, mutes only the voices. Phases and pitch tracking keep
        // running, so the sound resumes in step.
        if (envelope >= gate)
            sig = (b * voice (phaseQuarter) + a * voice (phaseHalf)) / voiceNorm * std::min (4.0f * envelope, 1.0f);
        const float m = std::clamp (mixGains[j], 0.0f, 1.0f);
        // The tanh bounds the voice before trim and mix, so the wet signal can't exceed the trim
        // of at most 1.35.
        const float wet = shifterMath::tanhOf (1.35f * sig) * trim * m;
        left[j] = (1.0f - m) * dryL + wet;
        right[j] = (1.0f - m) * dryR + wet;
    }
}

//==============================================================================
void OctaverEngines::prepare (double sampleRate)
{
    // Only the polyphonic engine has lines to size. The other three take the rate with each call,
    // so clearing their state is enough.
    classicDivider.reset ();
    polyphonic.prepare (sampleRate);
    synthOctaver.reset ();
    vintageTracker.reset ();
}

void OctaverEngines::reset () noexcept
{
    classicDivider.reset ();
    polyphonic.reset ();
    synthOctaver.reset ();
    vintageTracker.reset ();
}

void OctaverEngines::process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                              const EffectProcessContext& context) noexcept
{
    device = engine;
    switch (engine)
    {
    case 0:
        classicDivider.process (left, right, settings, mixGain, context.sampleRate);
        break;
    case 1:
        polyphonic.process (left, right, settings, mixGain, context.sampleRate);
        break;
    case 2:
        synthOctaver.process (left, right, settings, mixGain, context.sampleRate, context.lastNoteOnHz);
        break;
    case 3:
        vintageTracker.process (left, right, settings, mixGain, context.sampleRate);
        break;
    // An unknown engine leaves the samples as they came, without even applying the mix gain.
    default:
        break;
    }
}

void OctaverEngines::processSegment (int engine, float* left, float* right, const float* mixGains, int count,
                                     const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept
{
    device = engine;
    switch (engine)
    {
    case 1:
        polyphonic.processSegment (left, right, mixGains, count, settings, context.sampleRate);
        break;
    case 3:
        vintageTracker.processSegment (left, right, mixGains, count, settings, context.sampleRate);
        break;
    default:
        // Engines without a run version go through process one sample at a time, each with its own
        // mix gain.
        for (int j = 0; j < count; ++j)
            process (engine, left[j], right[j], settings, mixGains[j], context);
        break;
    }
}
} // namespace kelvo
