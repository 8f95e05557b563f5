/*
 * Degrades a run of stereo samples in place with one of ten lo-fi treatments: a plain bit
 * reduction, two rate reducers, three codecs, tape noise, vinyl noise, tape dropouts and a buffer
 * repeat. LoFiEffectEngines::processSegment picks one by index, and each engine's process() is a
 * run of one sample through its own processSegment. Such a run turns knobs into coefficients once,
 * then loops over the samples and carries filters, counters and random generators on in the
 * members, so a run may be split across calls. prepare() resets all engines and allocates the
 * codec's table and the repeat buffer; without that buffer the repeat engine passes its input
 * through.
 */
#include "effects/lofi/LoFiEffectEngines.h"

#include "effects/primitives/SinglePoleLowpass.h"
#include "effects/primitives/XorshiftRandom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// Knob as a fraction 0..1, limited and scaled in double precision.
double pct (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp ((double)s.macro (letter), 0.0, 100.0) * 0.01;
}

float levelGain (double dB) noexcept
{
    // -100 dB and below is exact silence. The lowest level asked for in this file is -96 dB, so a
    // noise knob at zero still leaves a factor of about 0.000016.
    return dB > -100.0 ? std::pow (10.0f, 0.05f * (float)dB) : 0.0f;
}

float mixOf (float mixGain) noexcept
{
    return std::clamp (mixGain, 0.0f, 1.0f);
}

void blend (float& sample, float wet, float m) noexcept
{
    // The dry signal is read from the place the result is written to, so whatever else needs the
    // dry sample has to read it before this call.
    sample = wet * m + sample * (1.0f - m);
}

float lowpass (float& state, float input, double hz, double rate) noexcept
{
    return singlePole::lowpass (state, input, (float)hz, rate);
}

// Halves away from zero, on double-precision values.
long roundAway (double v) noexcept
{
    return std::lround (v);
}

// std::lround for a float inside the int32 range, without the library call:
// |v| + 1/2 is exact in double precision, and its truncation is the rounding
// of |v| half away from zero.
long roundHalfAway (float v) noexcept
{
    // For example -2.5 becomes 2.5 + 0.5 = 3, then -3.
    const long k = (long)(std::abs ((double)v) + 0.5);
    return v < 0.0f ? -k : k;
}

float sign (float v) noexcept
{
    // Zero has sign zero, so a zero code expands to exactly zero.
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// The one-pole low-pass's feedback coefficient at `hz`, limited to the usual range.
float lowpassCoefficient (double hz, double rate) noexcept
{
    return singlePole::coefficient (singlePole::limitCutoff ((float)hz, rate), rate);
}

// floor (v), without a library call: v is an integer already at 2^23 and
// beyond (and a NaN stays one); below, the truncation towards zero is
// stepped down for negative fractions.
float floorOf (float v) noexcept
{
    // Written as a negated comparison so that a NaN also returns here, before the cast to int32_t
    // that it could not survive.
    if (!(std::abs (v) < 8388608.0f))
        return v;
    const float t = (float)(int32_t)v;
    // For -2.3 the truncation gives -2, which is above v, so the result is -3.
    return t > v ? t - 1.0f : t;
}

// The last stage of the clocked and coded devices: a one-pole low-pass into
// `stateLeft` / `stateRight`, the output level of knob F (-6..+6 dB) and the mix.
struct FilteredOutput
{
    float coefficient;
    float gain;

    FilteredOutput (double hz, const EffectSlotSettings& s, double rate) noexcept
        : coefficient (lowpassCoefficient (hz, rate)), gain (levelGain (12.0 * pct (s, 'F') - 6.0))
    {
    }

    // The filters advance by the wet input whatever the mix, so their states are current when the
    // mix comes up from zero. The states belong to the calling engine; this object holds only the
    // run's coefficient and gain.
    void apply (float& left, float& right, float& stateLeft, float& stateRight, float inLeft, float inRight,
                float mixGain) const noexcept
    {
        singlePole::step (stateLeft, inLeft, coefficient);
        singlePole::step (stateRight, inRight, coefficient);
        const float m = mixOf (mixGain);
        blend (left, stateLeft * gain, m);
        blend (right, stateRight * gain, m);
    }
};

// The mono pull of the two codecs: each channel moves towards the mono sum by `link`.
void linkChannels (float left, float right, float link, float& outLeft, float& outRight) noexcept
{
    // The sum of the channels is kept and their difference shrinks by 1 - link. With link 0.12, an
    // input of (1, 0) becomes (0.94, 0.06).
    const float mono = (left + right) * 0.5f * link;
    outLeft = left * (1.0f - link) + mono;
    outRight = right * (1.0f - link) + mono;
}

// 2^(bits - 1) for bits limited to 1..24.
float quantiserSteps (int bits) noexcept
{
    // 8 bits give 128 steps per polarity. The result is a power of two, so dividing a whole step
    // count by it is exact in float.
    return std::ldexp (1.0f, std::clamp (bits, 1, 24) - 1);
}

// Compresses on a logarithmic curve, rounds there and expands again, which makes the steps fine
// near zero and coarse near full scale. logRange has to be log1p (mu), so that full scale maps to
// 1, and mu has to be above zero.
float companderQuantiseWith (float x, float steps, float mu, float drive, float logRange) noexcept
{
    const float v = std::clamp (x * drive, -1.0f, 1.0f);
    const float c = sign (v) * std::log1p (mu * std::abs (v)) / logRange;
    // With 128 steps, mu 255 and drive 1, an input of 0.1 compresses to 0.591, rounds to 76 / 128
    // = 0.59375 and expands to about 0.1016.
    const float q = std::clamp (floorOf (steps * c + 0.5f) / steps, -1.0f, 1.0f);
    return sign (q) * std::expm1 (std::abs (q) * logRange) / mu;
}

// companderQuantiseWith, the expansion of each code magnitude worked out once
// per curve and kept in `levels` (stamped with the curve's number).
float companderQuantiseCached (float x, float steps, float mu, float drive, float logRange,
                               CompandedCodecEngine& codec) noexcept
{
    // The arithmetic has to stay the same as in companderQuantiseWith, or the table would hold a
    // different curve from the one computed directly.
    const float v = std::clamp (x * drive, -1.0f, 1.0f);
    const float c = sign (v) * std::log1p (mu * std::abs (v)) / logRange;
    const float q = std::clamp (floorOf (steps * c + 0.5f) / steps, -1.0f, 1.0f);
    const float magnitude = std::abs (q);
    // |q| is a whole number of steps (a power of two apart), so the index is exact.
    const auto index = (size_t)(magnitude * steps);
    // A code past the end of the table, as when the table has no entries yet, is expanded
    // directly.
    if (!(magnitude <= 1.0f) || index >= codec.levels.size ())
        return sign (q) * std::expm1 (magnitude * logRange) / mu;
    // Levels are filled in on first use, so a knob move costs only the codes that the signal
    // really reaches.
    if (codec.levelStamps[index] != codec.levelStamp)
    {
        codec.levels[index] = std::expm1 (magnitude * logRange) / mu;
        codec.levelStamps[index] = codec.levelStamp;
    }
    return sign (q) * codec.levels[index];
}

float frameQuantiseWith (float scale, float x, float steps) noexcept
{
    // scale has to be above zero. Anything louder than scale is clipped to it: it is the full
    // scale of the quantiser.
    const float v = std::clamp (x / scale, -1.0f, 1.0f);
    // With scale 0.5 and 4 steps, 0.2 becomes 0.4 of scale, rounds to 2 / 4 and comes back as
    // 0.25.
    return floorOf (steps * v + 0.5f) / steps * scale;
}
} // namespace

//==============================================================================
float companderQuantise (float x, int bits, float mu, float drive) noexcept
{
    // Works the curve out on each call and touches no table, so it needs no engine.
    return companderQuantiseWith (x, quantiserSteps (bits), mu, drive, std::log1p (mu));
}

// Codes one sample as a whole number of adaptive steps away from a prediction and returns the
// decoded value. The state carries the last input, the last decoded value and the step size, so
// each channel needs its own and the samples must come in order.
float adpcmCodeSample (float x, AdpcmChannelState& state, int bits, float adaptation, float predictorAmount,
                       float preEmphasis) noexcept
{
    const float prediction = predictorAmount * state.predicted;
    // 4 bits allow codes -7..7 and 2 bits allow -1..1. The lower limit of 1 keeps the division by
    // levels below defined.
    const int levels = std::max ((1 << std::clamp (bits - 1, 0, 30)) - 1, 1);
    const float diff = (x - state.previousInput) * preEmphasis;
    state.previousInput = x;

    // The change since the last input is added to the prediction error, so with pre-emphasis up,
    // fast movements are coded larger than they are. The floor on the step prevents a division by
    // zero.
    const float quotient = (diff * 0.65f + x - prediction) / std::max (state.step, 0.0001f);
    long code = 0;
    // The range is checked before the conversion to an integer; a quotient that is not finite or
    // does not fit gives code 0.
    if (std::isfinite (quotient) && quotient >= (float)std::numeric_limits<int32_t>::min () &&
        quotient < (float)std::numeric_limits<int32_t>::max ())
        code = roundHalfAway (quotient);
    code = std::clamp (code, (long)-levels, (long)levels);

    // The decoded value is built from the code and the old step, as a decoder would do it, and is
    // stored before the step adapts.
    const float recon = (float)code * state.step + prediction;
    state.predicted = recon;
    // Large codes widen the step and small ones narrow it: code 0 multiplies it by 0.92, the
    // largest code by 1.27 with adaptation 0 and by 2.12 with adaptation 1. The limits keep the
    // step from collapsing in silence or running away.
    const float candidate = std::clamp (
        (std::abs ((float)code) / (float)levels * (adaptation * 0.85f + 0.35f) + 0.92f) * state.step, 0.0004f, 0.75f);
    // The two weights add up to one, so the step moves 1.5 % of the way to the candidate per
    // sample, or 2.5 % at full adaptation.
    state.step = (adaptation * 0.01f + 0.015f) * candidate + (0.985f - adaptation * 0.01f) * state.step;
    // Takes back up to a quarter of the coding error in the output alone; the prediction keeps the
    // uncorrected value.
    return recon - (recon - x) * preEmphasis * 0.25f;
}

float frameQuantise (float scale, float x, int bits) noexcept
{
    return frameQuantiseWith (scale, x, quantiserSteps (bits));
}

//==============================================================================
void SampleAndHoldEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                   double rate) noexcept
{
    // One sample is a run of length one, so both entry points share the same state and arithmetic.
    processSegment (&left, &right, &mixGain, 1, s, rate);
}

void SampleAndHoldEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                          const EffectSlotSettings& s, double rate) noexcept
{
    sampleRate = rate;
    const double a = pct (s, 'A'), b = pct (s, 'B'), c = pct (s, 'C');
    // The hold length in samples grows exponentially with the knob: 1 at 0, 11 at 50 and 128 at
    // 100.
    const long n = std::max (1L, roundAway (std::pow (128.0, a)));
    // Up to three quarters of the hold, 8 samples for a hold of 11. It lengthens every right hold
    // rather than shifting it once, so the channels slide against each other.
    const long rightOffset = roundAway (b * (double)n * 0.75);
    // The filter before the hold opens from 800 to 17600 Hz, the one after it from 1200 to 18000
    // Hz.
    const float pre = lowpassCoefficient (800.0 * std::pow (22.0, pct (s, 'D')), rate);
    const FilteredOutput output (1200.0 * std::pow (15.0, pct (s, 'E')), s, rate);

    for (int j = 0; j < count; ++j)
    {
        // The input filters run on every sample, although only the samples at a reload are kept;
        // skipping the others would change the filter.
        singlePole::step (preLeft, left[j], pre);
        singlePole::step (preRight, right[j], pre);

        if (countLeft <= 0)
        {
            heldLeft = preLeft;
            // The random number is drawn even with no jitter, so knob C does not alter the
            // generator's sequence. With n = 11, C at 100 and r = 1, the jitter adds 5 samples.
            const double r = xorshiftBipolar (randomLeft);
            countLeft = (int32_t)std::max (1L, n + roundAway (c * r * (double)n * 0.45));
        }
        if (countRight <= 0)
        {
            heldRight = preRight;
            const double r = xorshiftBipolar (randomRight);
            countRight = (int32_t)std::max (1L, n + roundAway (c * r * (double)n * 0.45) + rightOffset);
        }
        // Counted down after the reload, so a hold of 1 reloads on every sample.
        --countLeft;
        --countRight;

        output.apply (left[j], right[j], postLeft, postRight, heldLeft, heldRight, mixGains[j]);
    }
}

void ClockedResamplerEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                      double rate) noexcept
{
    processSegment (&left, &right, &mixGain, 1, s, rate);
}

void ClockedResamplerEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                             const EffectSlotSettings& s, double rate) noexcept
{
    sampleRate = rate;
    const double a = pct (s, 'A'), c = pct (s, 'C'), d = pct (s, 'D'), g = pct (s, 'G');
    const float b = (float)pct (s, 'B');
    // The period stays fractional here, unlike the whole-sample hold of SampleAndHoldEngine.
    const double n = std::pow (128.0, a);
    const float pre = lowpassCoefficient (700.0 * std::pow (25.0, pct (s, 'E')), rate);
    // Counted per sample, not per second: a new drift target comes every 50000 samples with C at 0
    // and about every 4170 with C at 100.
    const double driftStep = c * 0.00022 + 0.00002;
    // The drift follows its target with a time constant of 0.18 s, so a new target bends the clock
    // instead of jumping it.
    const float k = std::exp ((float)(-1.0 / std::max (rate * 0.18, 1.0)));
    // The right clock runs up to 3.6 % slower than the left, which pulls the two apart over time.
    const double rightStretch = 1.0 + g * 0.45 * 0.08;
    const float gain = levelGain (12.0 * pct (s, 'F') - 6.0);

    for (int j = 0; j < count; ++j)
    {
        singlePole::step (preLeft, left[j], pre);
        singlePole::step (preRight, right[j], pre);

        driftPhase += driftStep;
        if (driftPhase >= 1.0)
        {
            driftPhase -= 1.0;
            driftTarget = xorshiftBipolar (random) * 0.15f;
        }
        drift += (1.0f - k) * (driftTarget - drift);

        const double r = xorshiftBipolar (random);
        // A period of at least 1 keeps each phase step at 1 or less, so the single subtraction at
        // a wrap is enough to bring the phase back below 1.
        const double period = std::max (1.0, (1.0 + d * r * 0.1) * (1.0 + c * (double)drift) * n);
        phaseLeft += 1.0 / period;
        phaseRight += 1.0 / (rightStretch * period);

        if (phaseLeft >= 1.0)
        {
            phaseLeft -= 1.0;
            // The older value has to be saved before the new one replaces it; the interpolation
            // runs between the two.
            previousLeft = currentLeft;
            currentLeft = preLeft;
        }
        if (phaseRight >= 1.0)
        {
            phaseRight -= 1.0;
            previousRight = currentRight;
            currentRight = preRight;
        }

        // Interpolating from the previous to the current value delays the sound by one clock
        // period, and knob B fades between that and the bare steps. With previous 0, current 1,
        // phase 0.25 and B at 50 the result is 0.25 * 0.5 + 1 * 0.5 = 0.625.
        const float linLeft = previousLeft + (currentLeft - previousLeft) * (float)phaseLeft;
        const float linRight = previousRight + (currentRight - previousRight) * (float)phaseRight;
        const float m = mixOf (mixGains[j]);
        blend (left[j], (linLeft * b + currentLeft * (1.0f - b)) * gain, m);
        blend (right[j], (linRight * b + currentRight * (1.0f - b)) * gain, m);
    }
}

void CompandedCodecEngine::prepareLevels ()
{
    // Allocates only when a size is wrong, so a table that is already in place passes through
    // untouched.
    if (levels.size () != levelCount || levelStamps.size () != levelCount)
    {
        levels.assign (levelCount, 0.0f);
        levelStamps.assign (levelCount, 0u);
        // Stamp 0 means not computed yet: startLevels() skips 0 when it hands out numbers, so the
        // zeroed entries match no curve.
        levelStamp = 0;
    }
    // No curve matches: the next run starts a new stamp.
    levelMu = levelSteps = 0.0f;
}

// Has to run before the first lookup with a new mu or step count, as the kept levels depend on
// both.
void CompandedCodecEngine::startLevels (float mu, float steps) noexcept
{
    levelMu = mu;
    levelSteps = steps;
    // A new stamp makes every kept level stale; on the (distant) wrap the stamps start over.
    if (++levelStamp == 0u)
    {
        std::fill (levelStamps.begin (), levelStamps.end (), 0u);
        levelStamp = 1u;
    }
}

void CompandedCodecEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                    double rate) noexcept
{
    processSegment (&left, &right, &mixGain, 1, s, rate);
}

void CompandedCodecEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                           const EffectSlotSettings& s, double rate) noexcept
{
    sampleRate = rate;
    // 14 bits with the knob at 0, down to 4 at 100.
    const int bits = 14 - (int)roundAway (pct (s, 'A') * 10.0);
    // mu runs from 1 to 255. It does not reach zero, which the expansion divides by, nor the 0
    // that prepareLevels() uses for no curve.
    const float mu = (float)(pct (s, 'B') * 254.0 + 1.0);
    const double driveDb = 18.0 * pct (s, 'C');
    const float drive = std::pow (10.0f, 0.05f * (float)driveDb);
    const float steps = quantiserSteps (bits);
    const float logRange = std::log1p (mu);
    // Drive is left out of the comparison because it acts before the coding: it changes which code
    // comes out, not what a code expands to.
    if (mu != levelMu || steps != levelSteps)
        startLevels (mu, steps);
    const float link = (float)(pct (s, 'G') * 0.12);
    const float band = lowpassCoefficient (2600.0 * std::pow (7.5, pct (s, 'D')), rate);
    // Noise from -90 to -42 dB, added after the band filter, so knob D does not dull it.
    const float noise = levelGain (48.0 * pct (s, 'E') - 90.0);
    // Takes back 0.28 dB for each dB of drive, so the full 18 dB of drive lowers the output by
    // about 5 dB.
    const float gain = levelGain (12.0 * pct (s, 'F') - 6.0 - 0.28 * driveDb);

    for (int j = 0; j < count; ++j)
    {
        float inLeft, inRight;
        linkChannels (left[j], right[j], link, inLeft, inRight);
        const float codedLeft = companderQuantiseCached (inLeft, steps, mu, drive, logRange, *this);
        const float codedRight = companderQuantiseCached (inRight, steps, mu, drive, logRange, *this);
        singlePole::step (bandLeft, codedLeft, band);
        singlePole::step (bandRight, codedRight, band);

        const float rLeft = xorshiftBipolar (randomLeft);
        const float rRight = xorshiftBipolar (randomRight);
        const float m = mixOf (mixGains[j]);
        blend (left[j], (bandLeft + rLeft * noise) * gain, m);
        blend (right[j], (bandRight + rRight * noise) * gain, m);
    }
}

void AdpcmCodecEngine::process (float& leftSample, float& rightSample, const EffectSlotSettings& s, float mixGain,
                                double rate) noexcept
{
    processSegment (&leftSample, &rightSample, &mixGain, 1, s, rate);
}

void AdpcmCodecEngine::processSegment (float* leftSamples, float* rightSamples, const float* mixGains, int count,
                                       const EffectSlotSettings& s, double rate) noexcept
{
    sampleRate = rate;
    // 6 bits with the knob at 0, down to 2 at 100.
    const int bits = 6 - (int)roundAway (pct (s, 'A') * 4.0);
    const float adapt = (float)pct (s, 'B'), predictor = (float)pct (s, 'C'), emphasis = (float)pct (s, 'D');
    const float link = (float)(pct (s, 'G') * 0.18);
    const FilteredOutput output (1800.0 * std::pow (9.0, pct (s, 'E')), s, rate);

    for (int j = 0; j < count; ++j)
    {
        float inLeft, inRight;
        linkChannels (leftSamples[j], rightSamples[j], link, inLeft, inRight);
        // left and right here are the engine's two coder states, not samples; the audio comes in
        // as leftSamples and rightSamples.
        const float yLeft = adpcmCodeSample (inLeft, left, bits, adapt, predictor, emphasis);
        const float yRight = adpcmCodeSample (inRight, right, bits, adapt, predictor, emphasis);
        output.apply (leftSamples[j], rightSamples[j], toneLeft, toneRight, yLeft, yRight, mixGains[j]);
    }
}

void LowBitrateCodecEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                     double rate) noexcept
{
    processSegment (&left, &right, &mixGain, 1, s, rate);
}

void LowBitrateCodecEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                            const EffectSlotSettings& s, double rate) noexcept
{
    sampleRate = rate;
    const float a = (float)pct (s, 'A');
    const double c = pct (s, 'C'), d = pct (s, 'D'), h = pct (s, 'H');
    // 12 bits at 0, down to 5 at 100.
    const int lowBits = std::clamp (12 - (int)std::lround (a * 7.0f), 3, 12);
    // The high band gets at least one bit less than the low band, and up to four less with C at
    // 100. With 5 low bits that would be 1, which the lower limit raises to 2.
    const int highBits = std::clamp (lowBits - (int)roundAway (c * 3.0) - 1, 2, 11);
    // 16 to 512 samples, counted in samples, so a frame is shorter in time at a higher rate.
    const long frameLength = roundAway (std::pow (32.0, pct (s, 'B')) * 16.0);
    // Knob C also turns the high band down, to 8 % of its level at 100.
    const float highLoss = (float)(1.0 - 0.92 * c);
    const float lowSteps = quantiserSteps (lowBits), highSteps = quantiserSteps (highBits);
    const float crossover = lowpassCoefficient (900.0 * std::pow (8.0, pct (s, 'G')), rate);
    const float p = (float)(h * 0.75);
    const float collapse = (float)d;
    const FilteredOutput output (18000.0 - 14500.0 * pct (s, 'E'), s, rate);

    for (int j = 0; j < count; ++j)
    {
        const float inLeft = left[j], inRight = right[j];
        singlePole::step (lowLeft, inLeft, crossover);
        singlePole::step (lowRight, inRight, crossover);
        // The high band is what the low-pass left out, so without quantising and loss the two
        // bands would add up to the input again.
        const float highLeft = inLeft - lowLeft, highRight = inRight - lowRight;

        if (frameCounter <= 0)
        {
            // The frame's scale comes from its first sample alone, with no look ahead; louder
            // samples later in the frame are clipped to it by frameQuantiseWith.
            const float peak = std::max (std::max (std::abs (lowLeft), std::abs (lowRight)),
                                         std::max (std::abs (highLeft), std::abs (highRight)));
            frameCounter = (int32_t)std::max (frameLength, 8L);
            // p carries up to three quarters of the old scale over. With p = 0.75, an old scale of
            // 0.8 and a peak of 0.4 give 0.1 + 0.6 = 0.7.
            frameScale = std::max (peak, 0.001f) * (1.0f - p) + p * frameScale;
        }
        --frameCounter;

        const float scale = std::max (frameScale, 0.001f);
        const float codedLeft =
            frameQuantiseWith (scale, highLeft, highSteps) * highLoss + frameQuantiseWith (scale, lowLeft, lowSteps);
        const float codedRight =
            frameQuantiseWith (scale, highRight, highSteps) * highLoss + frameQuantiseWith (scale, lowRight, lowSteps);

        // The mono part is made from the uncoded input, so the more knob D collapses the channels,
        // the less of the quantised signal remains.
        const float mono = (inLeft + inRight) * 0.5f * collapse;
        output.apply (left[j], right[j], outLeft, outRight, codedLeft * (1.0f - collapse) + mono,
                      codedRight * (1.0f - collapse) + mono, mixGains[j]);
    }
}

//==============================================================================
void TapeNoiseEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                               double rate) noexcept
{
    processSegment (&left, &right, &mixGain, 1, s, rate);
}

void TapeNoiseEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                      const EffectSlotSettings& s, double rate) noexcept
{
    sampleRate = rate;
    const double e = pct (s, 'E'), g = pct (s, 'G'), h = pct (s, 'H');
    // The level follower rises in about 8 ms and falls in about 120 ms. The lower limit of one
    // sample keeps the exponent from growing at tiny rates.
    const float attack = (float)std::exp (-1.0 / std::max (0.008 * rate, 1.0));
    const float release = (float)std::exp (-1.0 / std::max (0.12 * rate, 1.0));

    // The raw hiss loses everything below about 900 Hz (no 20 Hz floor on this one).
    const float noiseCoefficient = singlePole::coefficient (std::min (900.0f, (float)(0.45 * rate)), rate);
    const float colour = lowpassCoefficient (2500.0 + 14500.0 * pct (s, 'D'), rate);
    // Level ranges at the knob ends: hum -96 to -40 dB, rumble -96 to -44 dB, hiss -90 to -36 dB.
    const float humLevel = levelGain (56.0 * pct (s, 'B') - 96.0);
    const float rumbleCoefficient = lowpassCoefficient (std::min (75.0, 0.45 * rate), rate);
    const float rumbleLevel = levelGain (52.0 * pct (s, 'C') - 96.0);
    const float hissLevel = levelGain (54.0 * pct (s, 'A') - 90.0);
    const float gain = levelGain (6.0 * pct (s, 'F') - 3.0);
    const float st = (float)g;

    // The first constant is 2 pi times 50, a 50 Hz hum. The wow runs from 0.15 to 1.55 Hz with
    // knob E.
    const double newHumStep = 314.1592653589793 / rate;
    const double newWowStep = (1.4 * e + 0.15) * twoPi / rate;
    // The oscillators get a new increment only when the rate or knob E has changed it.
    if (newHumStep != humStep)
    {
        humStep = newHumStep;
        humSine.setIncrement (humStep);
    }
    if (newWowStep != wowStep)
    {
        wowStep = newWowStep;
        wowSine.setIncrement (wowStep);
    }

    for (int j = 0; j < count; ++j)
    {
        // Measured before the blend below overwrites the samples, so the follower hears the input
        // and not its own noise.
        const float peak = std::max (std::abs (left[j]), std::abs (right[j]));
        const float k = peak > envelope ? attack : release;
        envelope += (1.0f - k) * (peak - envelope);

        const float rLeft = xorshiftBipolar (randomLeft);
        const float rRight = xorshiftBipolar (randomRight);

        singlePole::step (noiseLowLeft, rLeft, noiseCoefficient);
        singlePole::step (noiseLowRight, rRight, noiseCoefficient);
        // Subtracting the low-passed noise makes a high-pass, and the colour filter then limits
        // the top, which leaves a band of hiss.
        singlePole::step (hissLeft, rLeft - noiseLowLeft, colour);
        singlePole::step (hissRight, rRight - noiseLowRight, colour);

        humPhase += humStep;
        // Each step is far below a full turn, so one subtraction keeps the phase in range.
        if (humPhase >= twoPi)
            humPhase -= twoPi;
        wowPhase += wowStep;
        if (wowPhase >= twoPi)
            wowPhase -= twoPi;
        // The sines advance by recursion and are set to the exact phase every effectControlStep
        // samples, so rounding errors cannot build up. A sync lands on the phase that has already
        // moved on, hence no advance on that sample.
        if (sinesUntilSync <= 0)
        {
            humSine.sync (humPhase);
            wowSine.sync (wowPhase);
            sinesUntilSync = effectControlStep;
        }
        else
        {
            humSine.advance ();
            wowSine.advance ();
        }
        --sinesUntilSync;

        // sin (2 x) from the sine and cosine of x.
        const double humTwice = 2.0 * humSine.sine * humSine.cosine;
        // The fundamental plus 28 % of its second harmonic.
        const float hum = (float)((humTwice * 0.28 + humSine.sine) * humLevel);

        const float rumbleNoise = xorshiftBipolar (randomRumble);
        singlePole::step (rumble, rumbleNoise, rumbleCoefficient);
        const float rumbleSignal = rumble * rumbleLevel;

        // Swings by up to 18 % around 1 and scales the hiss alone, not the hum or the rumble.
        const float wow = (float)(wowSine.sine * e * 0.18 + 1.0);

        // At st = 0 both channels carry the same averaged hiss, at st = 1 each has its own.
        const float mono = (hissLeft + hissRight) * 0.5f * (1.0f - st);
        // Knob H makes the noise follow the signal: at 0 it is constant, at 100 it fades out with
        // the input and is full from an envelope of 0.2 upwards. With H at 50 and an envelope of
        // 0.1 the factor is 0.5 * 0.5 + 0.5 = 0.75.
        const float follow = (float)(h * std::clamp (5.0 * (double)envelope, 0.0, 1.0) + (1.0 - h));
        const float noiseLeft = ((st * hissLeft + mono) * hissLevel * wow + hum + rumbleSignal) * follow;
        const float noiseRight = ((st * hissRight + mono) * hissLevel * wow + hum + rumbleSignal) * follow;

        // The wet path carries the input with the noise on top.
        const float m = mixOf (mixGains[j]);
        blend (left[j], (left[j] + noiseLeft) * gain, m);
        blend (right[j], (right[j] + noiseRight) * gain, m);
    }
}

void VinylCrackleEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                  double rate) noexcept
{
    processSegment (&left, &right, &mixGain, 1, s, rate);
}

void VinylCrackleEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                         const EffectSlotSettings& s, double rate) noexcept
{
    sampleRate = rate;
    const float b = (float)pct (s, 'B'), c = (float)pct (s, 'C'), e = (float)pct (s, 'E');
    // Chances per sample, not per second, so a higher sample rate gives more events per second.
    const float crackleChance = b * 0.0045f, popChance = c * 0.00022f, dustChance = e * 0.012f;
    const float crackleSize = 0.25f * b + 0.05f;
    const float popSize = 0.55f * c + 0.25f;
    // Surface noise runs from -92 to -36 dB, the rumble from -96 to -38 dB.
    const float surfaceLevel = levelGain (56.0 * pct (s, 'A') - 92.0);
    const float rumbleCoefficient = lowpassCoefficient (std::min (65.0, 0.45 * rate), rate);
    const float rumbleLevel = levelGain (58.0 * pct (s, 'D') - 96.0);
    const float st = (float)pct (s, 'G');
    // Age dulls the whole wet path, the record's own signal included.
    const float age = lowpassCoefficient (18000.0 - 13500.0 * pct (s, 'H'), rate);
    const float gain = levelGain (6.0 * pct (s, 'F') - 3.0);

    for (int j = 0; j < count; ++j)
    {
        const float surfaceLeft = (2.0f * xorshiftUnit (randomLeft) - 1.0f) * surfaceLevel;
        const float surfaceRight = (2.0f * xorshiftUnit (randomRight) - 1.0f) * surfaceLevel;

        // A hit adds to what is left of earlier ones, and the extra random number for its size is
        // drawn only on a hit. Dust below shares the same decaying value with a smaller, fixed
        // size.
        if (crackleChance > xorshiftUnit (randomLeft))
            crackleLeft += crackleSize * xorshiftBipolar (randomLeft);
        if (crackleChance > xorshiftUnit (randomRight))
            crackleRight += crackleSize * xorshiftBipolar (randomRight);
        if (dustChance > xorshiftUnit (randomLeft))
            crackleLeft += 0.025f * xorshiftBipolar (randomLeft);
        if (dustChance > xorshiftUnit (randomRight))
            crackleRight += 0.025f * xorshiftBipolar (randomRight);
        if (popChance > xorshiftUnit (randomPop))
            pop = popSize * xorshiftBipolar (randomPop); // a new pop replaces the old one

        // Each click is a jump that dies away: crackle halves in about 7 samples, a pop in about
        // 46. The decay comes before the sum, so a new crackle is first heard at 0.9 of its size.
        crackleLeft *= 0.9f;
        pop *= 0.985f;
        crackleRight *= 0.9f;

        const float rumbleNoise = xorshiftBipolar (randomRumble);
        singlePole::step (rumble, rumbleNoise, rumbleCoefficient);
        const float rumbleSignal = rumble * rumbleLevel;

        const float mono = (surfaceLeft + surfaceRight) * 0.5f * (1.0f - st);
        // The pop and the rumble are shared by both channels; the crackle is separate for each.
        const float sumLeft = st * surfaceLeft + mono + left[j] + crackleLeft + pop + rumbleSignal;
        const float sumRight = st * surfaceRight + mono + right[j] + crackleRight + pop + rumbleSignal;

        singlePole::step (ageLeft, sumLeft, age);
        singlePole::step (ageRight, sumRight, age);
        const float m = mixOf (mixGains[j]);
        blend (left[j], ageLeft * gain, m);
        blend (right[j], ageRight * gain, m);
    }
}

void TapeDropoutEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                 double rate) noexcept
{
    processSegment (&left, &right, &mixGain, 1, s, rate);
}

void TapeDropoutEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                        const EffectSlotSettings& s, double rate) noexcept
{
    sampleRate = rate;
    const double a = pct (s, 'A'), g = pct (s, 'G');
    // An average of 0.02 to 3.52 dropouts per second, divided by the rate to give the chance per
    // sample. It counts only while no dropout is running.
    const double chance = (3.5 * a + 0.02) / rate;
    const auto followStep = [rate] (double time) {
        return (float)std::exp (-1.0 / std::max (std::max (time, 0.000001) * rate, 1.0));
    };
    // The level drops within about 2 ms and recovers with a time constant of 5 to 185 ms, set by
    // knob E.
    const float falling = followStep (0.002), rising = followStep (0.005 + 0.18 * pct (s, 'E'));
    // Outside a dropout the dulling filter rests at its top cutoff.
    const float undulled = lowpassCoefficient (18000.0 - 15500.0 * 0.0, rate);
    // With G at the top, the wobble and its two random draws per sample are skipped. The generator
    // also places the dropouts, so their pattern depends on this switch.
    const bool wobbles = g < 0.999;
    const float wobble = (float)(1.0 - g) * 0.015f;
    const float output = levelGain (6.0 * pct (s, 'F') - 3.0);

    for (int j = 0; j < count; ++j)
    {
        // Tested only between dropouts, so they cannot overlap.
        if (remaining <= 0)
        {
            const double u = xorshiftUnit (random);
            if (chance > u)
            {
                // Knob H spreads the length by up to 65 % either way. With H at 0 and C at 50 the
                // length is 218 ms, about 9614 samples at 44100 Hz.
                const float factor = 1.0f + xorshiftBipolar (random) * (float)pct (s, 'H') * 0.65f;
                const float lengthMs = 420.0f * (float)pct (s, 'C') + 8.0f;
                const int32_t len = std::max (1, (int32_t)(factor * lengthMs * 0.001f * (float)rate));
                // length stays fixed as the divisor of the shape while remaining counts down.
                remaining = length = len;
                // Depth and dulling are drawn once per dropout, from 65 % and 60 % of their knobs
                // upwards, so no two need sound alike.
                depth = (float)pct (s, 'B') * (0.35f * xorshiftUnit (random) + 0.65f);
                dulling = (float)pct (s, 'D') * (0.4f * xorshiftUnit (random) + 0.6f);
            }
        }

        float target = 1.0f, dullingAmount = 0.0f;
        float dullCoefficient = undulled;
        if (remaining > 0)
        {
            // Half a sine over the dropout: 0 at its first sample, where remaining equals length,
            // and 1 in the middle, so it opens and closes without a jump.
            const float shape = std::sin (3.14159265f * (1.0f - (float)remaining / (float)std::max (length, 1)));
            --remaining;
            target = 1.0f - shape * depth;
            dullingAmount = shape * dulling;
            // The cutoff follows the shape on each sample, from 18000 Hz down to 2500 Hz at full
            // dulling.
            dullCoefficient = lowpassCoefficient (18000.0 - 15500.0 * (double)dullingAmount, rate);
        }

        // gain is the engine's own smoothed level, kept between calls; the knob's output level is
        // the local named output.
        const float k = gain > target ? falling : rising;
        gain += (1.0f - k) * (target - gain);

        // Filtered outside dropouts as well, so the filter state is already current when one
        // begins.
        singlePole::step (dullLeft, left[j], dullCoefficient);
        singlePole::step (dullRight, right[j], dullCoefficient);
        float wetLeft = dullLeft * gain, wetRight = dullRight * gain;

        if (wobbles)
        {
            const float rLeft = xorshiftBipolar (random);
            const float rRight = xorshiftBipolar (random);
            wetLeft *= 1.0f + rLeft * wobble;
            wetRight *= 1.0f + rRight * wobble;
        }

        const float m = mixOf (mixGains[j]);
        blend (left[j], wetLeft * output, m);
        blend (right[j], wetRight * output, m);
    }
}

void GlitchHoldEngine::prepare (double rate)
{
    // A default object supplies the start values. Assigning it whole would drop the buffers, while
    // assign() reuses their storage when the size has not grown.
    const GlitchHoldEngine start;
    sampleRate = rate;
    // 0.6 s of audio, 26460 samples at 44100 Hz, and no fewer than 512.
    const size_t size = (size_t)std::max ((int)(0.6 * rate), 512);
    bufferLeft.assign (size, 0.0f);
    bufferRight.assign (size, 0.0f);
    writeIndex = start.writeIndex;
    active = start.active;
    holdStart = start.holdStart;
    holdLength = start.holdLength;
    holdPosition = start.holdPosition;
    holdRemaining = start.holdRemaining;
    triggerCountdown = start.triggerCountdown;
    random = start.random;
}

void GlitchHoldEngine::startHold (const EffectSlotSettings& s, double rate) noexcept
{
    const int size = (int)bufferLeft.size ();
    // The slice lasts 4 ms with knob B at 0 and 250 ms at 100, and is cut to fit the buffer at
    // very low rates.
    const int len = std::clamp ((int)(std::pow (62.5, pct (s, 'B')) * 4.0 * 0.001 * rate), 1, size - 2);
    holdLength = len;
    const double r = xorshiftBipolar (random);
    // Moves the slice by up to 80 % of its length, in either direction depending on the sign of r.
    const int shift = (int)(pct (s, 'E') * r * (double)len * -0.8);
    // With no shift, the slice is the len samples just before the one being written now.
    int start = writeIndex - shift - len;
    while (start < 0)
        start += size;
    holdStart = start % size;
    holdPosition = 0;
    active = true;
    // Counted in samples: one pass through the slice with knob C at 0, sixteen at 100.
    holdRemaining = std::max ((int)((15.0 * pct (s, 'C') + 1.0) * (double)len), 1);
}

void GlitchHoldEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                double rate) noexcept
{
    processSegment (&left, &right, &mixGain, 1, s, rate);
}

void GlitchHoldEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                       const EffectSlotSettings& s, double rate) noexcept
{
    sampleRate = rate;
    // Without prepared buffers the samples stay as they are.
    if (bufferLeft.empty () || bufferRight.size () != bufferLeft.size ())
        return;
    const int size = (int)bufferLeft.size ();
    const double a = pct (s, 'A');
    const bool randomTriggers = pct (s, 'H') < 0.5;
    const double chance = (8.0 * a + 0.02) / rate;
    const bool reversed = pct (s, 'D') >= 0.5, swapped = pct (s, 'G') >= 0.5;
    const float gain = levelGain (6.0 * pct (s, 'F') - 3.0);

    for (int j = 0; j < count; ++j)
    {
        // Recording goes on during a hold, so a hold that outlasts the buffer starts to repeat
        // newer sound. It also has to come before the blend, which overwrites the input.
        bufferLeft[(size_t)writeIndex] = left[j];
        bufferRight[(size_t)writeIndex] = right[j];

        if (!active)
        {
            if (randomTriggers)
            {
                const double u = xorshiftUnit (random);
                if (chance > u)
                    startHold (s, rate);
            }
            else if (--triggerCountdown <= 0)
            {
                // Timed holds come 1.48 s apart with knob A at 0 and 0.08 s apart at 100. The
                // countdown stands still during a hold, so the gap is measured from the end of one
                // to the start of the next.
                triggerCountdown = std::max ((int32_t)(((1.0 - a) * 1.4 + 0.08) * rate), 1);
                startHold (s, rate);
            }
        }

        // Between holds the wet signal is the input itself, which still gets the output level
        // below.
        float wetLeft = left[j], wetRight = right[j];
        if (active)
        {
            // In reverse, position 0 reads the last sample of the slice.
            const int offset = reversed ? holdLength - 1 - holdPosition : holdPosition;
            // The start is inside the buffer and the offset shorter than it:
            // one subtraction wraps; anything else takes the remainder.
            int i = holdStart + offset;
            if (i >= size)
                i -= size;
            if (i < 0 || i >= size)
            {
                i = (holdStart + offset) % size;
                if (i < 0)
                    i += size;
            }
            wetLeft = bufferLeft[(size_t)i];
            wetRight = bufferRight[(size_t)i];
            if (swapped)
                std::swap (wetLeft, wetRight);
            if (++holdPosition >= holdLength)
                holdPosition = 0;
            if (--holdRemaining <= 0)
                active = false;
        }

        // Moved on last, because startHold() and the recording above both rely on the index of the
        // current sample.
        if (++writeIndex >= size)
            writeIndex = 0;

        const float m = mixOf (mixGains[j]);
        blend (left[j], wetLeft * gain, m);
        blend (right[j], wetRight * gain, m);
    }
}

//==============================================================================
void LoFiEffectEngines::prepare (double rate)
{
    sampleRate = rate;
    sampleAndHold = SampleAndHoldEngine ();
    clockedResampler = ClockedResamplerEngine ();
    {
        // The codec's level table keeps its storage: a reset allocates nothing.
        auto levels = std::move (compandedCodec.levels);
        auto stamps = std::move (compandedCodec.levelStamps);
        // The stamp has to travel with its table: a counter starting over could reach a number
        // that old entries still carry and revive levels of another curve.
        const uint32_t stamp = compandedCodec.levelStamp;
        compandedCodec = CompandedCodecEngine ();
        compandedCodec.levels = std::move (levels);
        compandedCodec.levelStamps = std::move (stamps);
        compandedCodec.levelStamp = stamp;
        // After the move, so that it sees the kept table; on the first preparation it allocates
        // one.
        compandedCodec.prepareLevels ();
    }
    adpcmCodec = AdpcmCodecEngine ();
    lowBitrateCodec = LowBitrateCodecEngine ();
    tapeNoise = TapeNoiseEngine ();
    vinylCrackle = VinylCrackleEngine ();
    tapeDropout = TapeDropoutEngine ();
    // The fresh objects start with their own default rate, so it is set after they are replaced.
    sampleAndHold.sampleRate = clockedResampler.sampleRate = compandedCodec.sampleRate = rate;
    adpcmCodec.sampleRate = lowBitrateCodec.sampleRate = tapeNoise.sampleRate = rate;
    vinylCrackle.sampleRate = tapeDropout.sampleRate = rate;
    // Not replaced by a fresh object like the others, so that its buffers keep their storage.
    glitchHold.prepare (rate);
}

void LoFiEffectEngines::reset () noexcept
{
    // Same buffer size as the last preparation, so nothing is allocated.
    prepare (sampleRate);
}

void LoFiEffectEngines::process (int engine, float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                 const EffectProcessContext& context) noexcept
{
    processSegment (engine, &left, &right, &mixGain, 1, s, context);
}

void LoFiEffectEngines::processSegment (int engine, float* left, float* right, const float* mixGains, int count,
                                        const EffectSlotSettings& s, const EffectProcessContext& context) noexcept
{
    // Only the chosen engine runs. The others keep their state frozen and carry on from it when
    // they are selected again.
    engineIndex = engine;
    // The rate comes from the context on each call, while the repeat buffer keeps the size that
    // prepare() gave it.
    const double rate = context.sampleRate;
    switch (engineIndex)
    {
    case 0:
    {
        // Digital Crusher: its knob arithmetic is single precision.
        const float a = std::clamp (s.macro ('A'), 0.0f, 100.0f) * 0.01f;
        // 16 bits with the knob at 0, 9 at 50 and 1 at 100.
        const int bits = (int)std::lround (16.0f - a * 15.0f);
        const float steps = std::ldexp (1.0f, bits - 1);
        for (int j = 0; j < count; ++j)
        {
            const float m = mixOf (mixGains[j]);
            // Rounds to the nearest step without limiting, so samples beyond full scale stay
            // beyond it. With 3 bits there are 4 steps, and 0.3 becomes floor (1.7) / 4 = 0.25.
            blend (left[j], floorOf (steps * left[j] + 0.5f) / steps, m);
            blend (right[j], floorOf (steps * right[j] + 0.5f) / steps, m);
        }
        break;
    }
    case 1:
        sampleAndHold.processSegment (left, right, mixGains, count, s, rate);
        break;
    case 2:
        clockedResampler.processSegment (left, right, mixGains, count, s, rate);
        break;
    case 3:
        compandedCodec.processSegment (left, right, mixGains, count, s, rate);
        break;
    case 4:
        adpcmCodec.processSegment (left, right, mixGains, count, s, rate);
        break;
    case 5:
        lowBitrateCodec.processSegment (left, right, mixGains, count, s, rate);
        break;
    case 6:
        tapeNoise.processSegment (left, right, mixGains, count, s, rate);
        break;
    case 7:
        vinylCrackle.processSegment (left, right, mixGains, count, s, rate);
        break;
    case 8:
        tapeDropout.processSegment (left, right, mixGains, count, s, rate);
        break;
    case 9:
        glitchHold.processSegment (left, right, mixGains, count, s, rate);
        break;
    default:
        break; // outside the family: unchanged
    }
}
} // namespace kelvo
