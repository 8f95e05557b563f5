/*
 * Runs the utility slot's stereo processors: width, delay, gain, routing, polarity and phase
 * engines selected by index. The per-sample entry point forwards to the segment one, which
 * dispatches to a single engine. Each engine derives its coefficients from the knobs once per
 * call, then builds a wet pair per sample and mixes it into the input buffers in place. Filter
 * memories, delay rings and gliding gains persist between calls, so consecutive segments join up.
 * Each engine's history stays frozen while another runs, and reset clears them all. Prepare must
 * run for the rate in use, because it sizes the rings.
 */
#include "effects/utility/UtilityEffectEngines.h"

#include "effects/core/ToneEffectMath.h"
#include "effects/primitives/FractionalDelayLine.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
// Covers the longest knob delay in haasWidth, 0.2 + 24.8 = 25 ms, with room to spare.
constexpr double haasSeconds = 0.04;
// timeAlignment asks for at most 5 ms plus half a sample.
constexpr double alignmentSeconds = 0.01;

// Knob limited to 0..100 and scaled to 0..1.
float unit (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp (s.macro (letter), 0.0f, 100.0f) / 100.0f;
}

// Same clamp as unit but left in 0..100, for formulas with per-point slopes such as dB per knob
// step or a comparison against 50.
float percent (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp (s.macro (letter), 0.0f, 100.0f);
}

float dbGain (float dB) noexcept
{
    return toneMath::gainFromDb (dB);
}

// Splits both channels with one-pole low-passes of the given step: the upper
// bands replace the inputs, and the mono average of the two low bands is returned.
float splitBass (float& left, float& right, float& lowLeft, float& lowRight, float step) noexcept
{
    // A step of 0 would hold the low band and a step of 1 would make it equal the input; values
    // between smooth it.
    lowLeft += (left - lowLeft) * step;
    lowRight += (right - lowRight) * step;
    // Subtracting the updated low band makes low plus high equal the input exactly, so adding the
    // returned average back restores a mono signal unchanged.
    left -= lowLeft;
    right -= lowRight;
    return (lowLeft + lowRight) * 0.5f;
}

float lowpass (float& state, float input, float step) noexcept
{
    state += (input - state) * step;
    return state;
}

// Linear crossfade in place: the references still hold the dry sample on entry, so callers must
// work on copies and pass finished wet values. At a mix of 0.25 the result is a quarter wet and
// three quarters dry.
void blend (float& left, float& right, float wetLeft, float wetRight, float mixGain) noexcept
{
    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    left = m * wetLeft + (1.0f - m) * left;
    right = m * wetRight + (1.0f - m) * right;
}

// Output trim of the width engines, -3 dB .. +3 dB from knob F.
float widthTrim (const EffectSlotSettings& s) noexcept
{
    return dbGain (6.0f * unit (s, 'F') - 3.0f);
}
} // namespace

// Interpolated read at a fractional delay, where 0 means the newest sample written. Channel 0
// reads the left ring and any other value the right.
float readStereoDelayCubic (const StereoDelayBuffer& buffer, int channel, double delaySamples) noexcept
{
    const auto& x = channel == 0 ? buffer.left : buffer.right;
    const int n = (int)x.size ();
    // An empty ring has no sample to index, so it reads as silence.
    if (n == 0)
        return 0.0f;
    // Holds the read four samples short of the ring's length, leaving room for the neighbours that
    // cubic interpolation needs. A ring of 1000 samples allows delays up to 996; one of four or
    // fewer always reads at 0.
    const double d = std::clamp (delaySamples, 0.0, (double)std::max (n - 4, 0));
    // The ring's newest sample sits one slot before the write index.
    return catmullRomRead (x.data (), n, buffer.writeIndex - 1, d);
}

//==============================================================================
UtilityEffectEngines::UtilityEffectEngines ()
{
    // Gives a new object a complete state at a default rate; another rate needs its own prepare
    // call.
    prepare (44100.0);
}

void UtilityEffectEngines::prepare (double sampleRate)
{
    haasBuffer.prepare (sampleRate, haasSeconds);
    alignmentBuffer.prepare (sampleRate, alignmentSeconds);
    reset ();
}

void UtilityEffectEngines::reset () noexcept
{
    haasBuffer.clear ();
    alignmentBuffer.clear ();
    msBassLeft = msBassRight = 0.0f;
    haasBassLeft = haasBassRight = 0.0f;
    decorrelatorBassLeft = decorrelatorBassRight = 0.0f;
    decorrelatorLeft = {};
    decorrelatorRight = {};
    lowCrossoverLeft = lowCrossoverRight = highCrossoverLeft = highCrossoverRight = 0.0f;
    // Starting at unity makes the first gain change glide from the unaltered level instead of
    // fading in from silence.
    currentGainLeft = currentGainRight = targetGainLeft = targetGainRight = 1.0f;
    phaseLeft = {};
    phaseRight = {};
}

void UtilityEffectEngines::process (int engine, float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                    const EffectProcessContext& context) noexcept
{
    // Passing the references as one-sample arrays keeps a single implementation, so per-sample and
    // segment calls advance the same state in the same way.
    processSegment (engine, &left, &right, &mixGain, 1, s, context);
}

void UtilityEffectEngines::processSegment (int engine, float* left, float* right, const float* mixGains, int count,
                                           const EffectSlotSettings& s, const EffectProcessContext& context) noexcept
{
    engineIndex = engine;
    // Filter steps, delays and glide follow the context's rate, whereas ring lengths follow the
    // rate given to prepare.
    const double rate = context.sampleRate;
    switch (engineIndex)
    {
    case 0:
        msWidth (left, right, mixGains, count, s, rate);
        break;
    case 1:
        haasWidth (left, right, mixGains, count, s, rate);
        break;
    case 2:
        decorrelator (left, right, mixGains, count, s, rate);
        break;
    case 3:
        multibandWidth (left, right, mixGains, count, s, rate);
        break;
    case 4:
        gainUtility (left, right, mixGains, count, s, rate);
        break;
    case 5:
        channelUtility (left, right, mixGains, count, s);
        break;
    case 6:
        polarityUtility (left, right, mixGains, count, s);
        break;
    case 7:
        timeAlignment (left, right, mixGains, count, s, rate);
        break;
    case 8:
        allPassPhase (left, right, mixGains, count, s);
        break;
    default:
        // 9..12 are the analysers, which publish nothing and leave the audio
        // exactly as it came; any other index passes through too.
        break;
    }
}

void UtilityEffectEngines::msWidth (float* left, float* right, const float* mixGains, int count,
                                    const EffectSlotSettings& s, double rate) noexcept
{
    const float b = percent (s, 'B');
    // Below half a knob point the bass split is off and the low end is widened with the rest. From
    // there the cutoff rises exponentially from 40 Hz to about 500 Hz at 100.
    const bool splits = b >= 0.5f;
    const float step =
        splits ? toneMath::clampedLowpassStep (40.0 * std::pow (12.5, ((double)b - 0.5) * 0.01005), rate) : 0.0f;
    const float width = percent (s, 'A');
    for (int j = 0; j < count; ++j)
    {
        float l = left[j], r = right[j];
        float monoLow = 0.0f;
        if (splits)
            monoLow = splitBass (l, r, msBassLeft, msBassRight, step);
        else
        {
            // Tracking the input while the split is off means that turning it on starts from the
            // current level, without a jump from stale filter memory.
            msBassLeft = l;
            msBassRight = r;
        }
        const float mid = (l + r) / 2.0f + monoLow;
        // Width 50 gives a factor of 1 and leaves the side alone, 0 collapses to mono and 100
        // doubles it. The mono bass sits in mid, so it is never widened.
        const float side = (l - r) / 2.0f * 0.02f * width;
        blend (left[j], right[j], mid + side, mid - side, mixGains[j]);
    }
}

void UtilityEffectEngines::haasWidth (float* left, float* right, const float* mixGains, int count,
                                      const EffectSlotSettings& s, double rate) noexcept
{
    const float step = toneMath::clampedLowpassStep (40.0 * std::pow (12.5, (double)percent (s, 'E') / 100.0), rate);
    // Delay in samples, from 0.2 ms to 25 ms. Knob B at 50 gives 12.6 ms, or 604.8 samples at 48
    // kHz, hence the fractional read.
    const double d = (0.2 + 0.248 * (double)percent (s, 'B')) * 0.001 * rate;
    const float a = unit (s, 'A');
    const bool delaysLeft = percent (s, 'C') >= 50.0f;
    // Cross-feed share, at most 0.35. The direct share is its complement, so identical channels
    // keep their level whatever the setting.
    const float x = 0.35f * unit (s, 'D');
    const float trim = widthTrim (s);
    for (int j = 0; j < count; ++j)
    {
        float l = left[j], r = right[j];
        const float monoLow = splitBass (l, r, haasBassLeft, haasBassRight, step);
        // Writing before reading makes delay 0 the current sample. Both channels are stored even
        // though one is delayed, so switching sides finds real history. The bass was removed first
        // and stays undelayed.
        haasBuffer.write (l, r);
        if (delaysLeft)
            l = a * readStereoDelayCubic (haasBuffer, 0, d) + (1.0f - a) * l;
        else
            r = a * readStereoDelayCubic (haasBuffer, 1, d) + (1.0f - a) * r;
        const float wetLeft = ((1.0f - x) * l + x * r + monoLow) * trim;
        const float wetRight = ((1.0f - x) * r + x * l + monoLow) * trim;
        blend (left[j], right[j], wetLeft, wetRight, mixGains[j]);
    }
}

void UtilityEffectEngines::decorrelator (float* left, float* right, const float* mixGains, int count,
                                         const EffectSlotSettings& s, double rate) noexcept
{
    const float step = toneMath::clampedLowpassStep (40.0 * std::pow (12.5, (double)percent (s, 'E') / 100.0), rate);
    // One to four stages, with halves rounding up: knob C at 50 gives 1 + lround(1.5) = 3.
    const int stages = 1 + (int)std::lround (3.0f * unit (s, 'C'));
    const float base = 0.7f * unit (s, 'B');
    const float spread = (unit (s, 'D') - 0.5f) * 0.3f;
    std::array<float, 4> aLeft{}, aRight{};
    for (int k = 0; k < stages; ++k)
    {
        // The channels get coefficients of opposite sign, so the same input comes out differently
        // on each side. With B and D at 50, stage 0 uses 0.53 and -0.53, and stage 1 uses 0.575
        // and -0.635 because odd stages add 0.06 on the right. High knobs can sum past 1, so the
        // magnitude is capped at 0.95.
        aLeft[(size_t)k] = std::clamp (base + 0.18f + 0.045f * (float)k - spread, -0.95f, 0.95f);
        aRight[(size_t)k] = -std::clamp (base + 0.18f + 0.045f * (float)k + spread + 0.06f * (float)(k % 2), -0.95f, 0.95f);
    }
    const float sideGain = 1.0f + 1.8f * unit (s, 'A');
    const float trim = widthTrim (s);
    for (int j = 0; j < count; ++j)
    {
        float l = left[j], r = right[j];
        const float monoLow = splitBass (l, r, decorrelatorBassLeft, decorrelatorBassRight, step);
        for (int k = 0; k < stages; ++k)
        {
            l = decorrelatorLeft[(size_t)k].process (l, aLeft[(size_t)k]);
            r = decorrelatorRight[(size_t)k].process (r, aRight[(size_t)k]);
        }
        // The side is raised by 1 to 2.8 times, and the bass taken out before the stages rejoins
        // through mid alone.
        const float side = (l - r) / 2.0f * sideGain;
        const float mid = (l + r) / 2.0f + monoLow;
        blend (left[j], right[j], (mid + side) * trim, (mid - side) * trim, mixGains[j]);
    }
}

void UtilityEffectEngines::multibandWidth (float* left, float* right, const float* mixGains, int count,
                                           const EffectSlotSettings& s, double rate) noexcept
{
    // The lower crossover runs from 60 Hz to 500 Hz and the upper from 1500 Hz to 8000 Hz, so the
    // two ranges cannot cross.
    const float lowStep =
        toneMath::clampedLowpassStep (60.0 * std::pow (8.333333333, (double)percent (s, 'D') / 100.0), rate);
    const float highStep =
        toneMath::clampedLowpassStep (1500.0 * std::pow (5.333333333, (double)percent (s, 'E') / 100.0), rate);
    const float widths[3] = {percent (s, 'A'), percent (s, 'B'), percent (s, 'C')};
    const float trim = widthTrim (s);
    for (int j = 0; j < count; ++j)
    {
        const float l = left[j], r = right[j];
        const float lowL = lowpass (lowCrossoverLeft, l, lowStep);
        const float lowR = lowpass (lowCrossoverRight, r, lowStep);
        const float belowHighL = lowpass (highCrossoverLeft, l, highStep);
        const float belowHighR = lowpass (highCrossoverRight, r, highStep);

        // Both low-passes filter the raw input and the bands are differences, so low, middle and
        // high add back to the input exactly. With all widths at 50 and the trim at 0 dB the wet
        // signal equals the dry one.
        const float bandsLeft[3] = {lowL, belowHighL - lowL, l - belowHighL};
        const float bandsRight[3] = {lowR, belowHighR - lowR, r - belowHighR};
        float outLeft = 0.0f, outRight = 0.0f;
        for (int band = 0; band < 3; ++band)
        {
            const float mid = (bandsLeft[band] + bandsRight[band]) / 2.0f;
            const float side = (bandsLeft[band] - bandsRight[band]) / 2.0f * 0.02f * widths[band];
            outLeft += mid + side;
            outRight += mid - side;
        }
        blend (left[j], right[j], outLeft * trim, outRight * trim, mixGains[j]);
    }
}

void UtilityEffectEngines::gainUtility (float* left, float* right, const float* mixGains, int count,
                                        const EffectSlotSettings& s, double rate) noexcept
{
    // Offsets in dB around knob centre: A spans 24 dB each way, B 2 dB for fine steps, and C and D
    // 6 dB per channel. A at 75 with C at 100 gives the left 12 + 6 = 18 dB.
    const float common = (percent (s, 'A') - 50.0f) * 0.48f + (percent (s, 'B') - 50.0f) * 0.04f;
    targetGainLeft = dbGain (common + (percent (s, 'C') - 50.0f) * 0.12f);
    targetGainRight = dbGain (common + (percent (s, 'D') - 50.0f) * 0.12f);

    const double glide = std::max (0.0005 + 0.0995 * (double)unit (s, 'E'), 0.000001);
    // One-pole smoothing whose time constant runs from 0.5 ms to 100 ms and is never shorter than
    // one sample. At 48 kHz the shortest is 24 samples, so c is about 0.959 and each sample closes
    // some 4% of the remaining distance.
    const float c = (float)std::exp (-1.0 / std::max (glide * rate, 1.0));
    for (int j = 0; j < count; ++j)
    {
        // The current gain carries over between calls, so a new target is approached from wherever
        // the last segment stopped.
        currentGainLeft += (targetGainLeft - currentGainLeft) * (1.0f - c);
        currentGainRight += (targetGainRight - currentGainRight) * (1.0f - c);
        blend (left[j], right[j], left[j] * currentGainLeft, right[j] * currentGainRight, mixGains[j]);
    }
}

void UtilityEffectEngines::channelUtility (float* left, float* right, const float* mixGains, int count,
                                           const EffectSlotSettings& s) noexcept
{
    // Seven routings share the knob by rounding: 50 lands on 3, which mutes the left, and 0 passes
    // both channels through.
    const int mode = std::clamp ((int)std::lround (6.0f * unit (s, 'A')), 0, 6);
    // Scales the mono sum from 0.5, a plain average, up to about 0.707.
    const float monoGain = 0.5f + 0.20710678f * unit (s, 'C');
    const float p = 2.0f * (unit (s, 'B') - 0.5f);
    const float gain = dbGain ((percent (s, 'D') - 50.0f) * 0.24f);
    for (int j = 0; j < count; ++j)
    {
        const float l = left[j], r = right[j];
        float wetLeft = l, wetRight = r;
        switch (mode)
        {
        case 1:
            wetLeft = wetRight = (l + r) * monoGain;
            break;
        case 2:
            wetRight = 0.0f;
            break;
        case 3:
            wetLeft = 0.0f;
            break;
        case 4:
            wetRight = l;
            break;
        case 5:
            wetLeft = r;
            break;
        case 6:
            wetLeft = r;
            wetRight = l;
            break;
        default:
            break;
        }
        // Balance only attenuates: below centre it lowers the right, above it the left. Knob B at
        // 75 gives p = 0.5 and halves the left. It acts after routing, so in a swap it scales the
        // swapped signal.
        if (p < 0.0f)
            wetRight *= 1.0f + p;
        else
            wetLeft *= 1.0f - p;
        blend (left[j], right[j], wetLeft * gain, wetRight * gain, mixGains[j]);
    }
}

void UtilityEffectEngines::polarityUtility (float* left, float* right, const float* mixGains, int count,
                                            const EffectSlotSettings& s) noexcept
{
    const int mode = std::clamp ((int)std::lround (3.0f * unit (s, 'A')), 0, 3);
    // Mode 0 flips nothing, 1 the left, 2 the right and 3 both. Knob A at 50 rounds 1.5 up to 2.
    const bool flipsLeft = mode == 1 || mode == 3, flipsRight = mode == 2 || mode == 3;
    const float gain = dbGain ((percent (s, 'B') - 50.0f) * 0.24f);
    for (int j = 0; j < count; ++j)
    {
        const float wetLeft = flipsLeft ? -left[j] : left[j];
        const float wetRight = flipsRight ? -right[j] : right[j];
        // A flipped channel opposes its own dry signal, so at 0 dB gain a mix of 0.5 cancels it
        // completely.
        blend (left[j], right[j], wetLeft * gain, wetRight * gain, mixGains[j]);
    }
}

void UtilityEffectEngines::timeAlignment (float* left, float* right, const float* mixGains, int count,
                                          const EffectSlotSettings& s, double rate) noexcept
{
    // Knob B sets up to 5 ms and knob C trims by half a sample either way. At 48 kHz, B at 50 and
    // C at 75 give 120 + 0.25 samples. The floor at 0 catches a negative trim when B is near zero.
    const double d = std::max (5.0 * (double)unit (s, 'B') * 0.001 * rate + ((double)unit (s, 'C') - 0.5), 0.0);
    const bool delaysLeft = percent (s, 'A') < 50.0f;
    const float gain = dbGain (12.0f * unit (s, 'D') - 6.0f);
    for (int j = 0; j < count; ++j)
    {
        float l = left[j], r = right[j];
        alignmentBuffer.write (l, r);
        if (delaysLeft)
            l = readStereoDelayCubic (alignmentBuffer, 0, d);
        else
            r = readStereoDelayCubic (alignmentBuffer, 1, d);
        // The dry part of the mix is not delayed, so on the delayed channel a partial mix adds two
        // copies at different times and filters the sound.
        blend (left[j], right[j], l * gain, r * gain, mixGains[j]);
    }
}

void UtilityEffectEngines::allPassPhase (float* left, float* right, const float* mixGains, int count,
                                         const EffectSlotSettings& s) noexcept
{
    const float a0 = std::clamp (1.84f * unit (s, 'A') - 0.92f, -0.92f, 0.92f);
    const int mode = std::clamp ((int)std::lround (3.0f * unit (s, 'B')), 0, 3);
    const int stages = std::clamp (1 + (int)std::lround (3.0f * unit (s, 'C')), 1, 4);
    // Mode 0 processes the left only, 1 the right only, and 2 and 3 both. A skipped channel still
    // receives the output gain.
    const bool runLeft = mode != 1, runRight = mode != 0;
    std::array<float, 4> aLeft{}, aRight{};
    for (int k = 0; k < stages; ++k)
    {
        // Later stages drift away from the base coefficient by 0.025 each, upward or downward. The
        // sum can reach 0.995, so it is capped at 0.96.
        const float up = std::clamp (a0 + 0.025f * (float)k, -0.96f, 0.96f);
        const float down = std::clamp (a0 - 0.025f * (float)k, -0.96f, 0.96f);
        aLeft[(size_t)k] = up;
        // Mode 2 gives both channels equal coefficients, and mode 3 turns the right one's sign.
        // With a0 = 0.5 at stage 2, the left uses 0.55 and the right 0.45, 0.55 or -0.45 in modes
        // 1, 2 and 3.
        aRight[(size_t)k] = mode == 1 ? down : (mode == 2 ? up : -down);
    }
    const float gain = dbGain (12.0f * unit (s, 'D') - 6.0f);
    for (int j = 0; j < count; ++j)
    {
        float l = left[j], r = right[j];
        for (int k = 0; k < stages; ++k)
        {
            if (runLeft)
                l = phaseLeft[(size_t)k].process (l, aLeft[(size_t)k]);
            if (runRight)
                r = phaseRight[(size_t)k].process (r, aRight[(size_t)k]);
        }
        blend (left[j], right[j], l * gain, r * gain, mixGains[j]);
    }
}
} // namespace kelvo
