#include "effects/utility/UtilityEffectEngines.h"

#include "effects/core/ToneEffectMath.h"
#include "effects/primitives/FractionalDelayLine.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double haasSeconds = 0.04;
constexpr double alignmentSeconds = 0.01;

// Knob limited to 0..100 and scaled to 0..1.
float unit (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp (s.macro (letter), 0.0f, 100.0f) / 100.0f;
}

float percent (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp (s.macro (letter), 0.0f, 100.0f);
}

float dbGain (float dB) noexcept
{
    return toneMath::gainFromDb (dB);
}

// Splits both channels at `hz` with one-pole low-passes: the upper bands replace the
// inputs, and the mono average of the two low bands is returned.
float splitBass (float& left, float& right, float& lowLeft, float& lowRight, double hz, double rate) noexcept
{
    const float step = toneMath::clampedLowpassStep (hz, rate);
    lowLeft += (left - lowLeft) * step;
    lowRight += (right - lowRight) * step;
    left -= lowLeft;
    right -= lowRight;
    return (lowLeft + lowRight) * 0.5f;
}

float lowpass (float& state, float input, double hz, double rate) noexcept
{
    state += (input - state) * toneMath::clampedLowpassStep (hz, rate);
    return state;
}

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

float readStereoDelayCubic (const StereoDelayBuffer& buffer, int channel, double delaySamples) noexcept
{
    const auto& x = channel == 0 ? buffer.left : buffer.right;
    const int n = (int)x.size ();
    if (n == 0)
        return 0.0f;
    const double d = std::clamp (delaySamples, 0.0, (double)std::max (n - 4, 0));
    // The ring's newest sample sits one slot before the write index.
    return catmullRomRead (x.data (), n, buffer.writeIndex - 1, d);
}

//==============================================================================
UtilityEffectEngines::UtilityEffectEngines ()
{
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
    currentGainLeft = currentGainRight = targetGainLeft = targetGainRight = 1.0f;
    phaseLeft = {};
    phaseRight = {};
}

void UtilityEffectEngines::process (int engine, float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                    const EffectProcessContext& context) noexcept
{
    engineIndex = engine;
    const double rate = context.sampleRate;
    float wetLeft = left, wetRight = right;
    switch (engineIndex)
    {
    case 0:
        msWidth (wetLeft, wetRight, s, rate);
        break;
    case 1:
        haasWidth (wetLeft, wetRight, s, rate);
        break;
    case 2:
        decorrelator (wetLeft, wetRight, s, rate);
        break;
    case 3:
        multibandWidth (wetLeft, wetRight, s, rate);
        break;
    case 4:
        gainUtility (wetLeft, wetRight, s, rate);
        break;
    case 5:
        channelUtility (wetLeft, wetRight, s);
        break;
    case 6:
        polarityUtility (wetLeft, wetRight, s);
        break;
    case 7:
        timeAlignment (wetLeft, wetRight, s, rate);
        break;
    case 8:
        allPassPhase (wetLeft, wetRight, s);
        break;
    default:
        // 9..12 are the analysers, which publish nothing and leave the audio
        // exactly as it came; any other index passes through too.
        return;
    }
    blend (left, right, wetLeft, wetRight, mixGain);
}

void UtilityEffectEngines::msWidth (float& left, float& right, const EffectSlotSettings& s, double rate) noexcept
{
    const float b = percent (s, 'B');
    float monoLow = 0.0f;
    if (b >= 0.5f)
    {
        const double hz = 40.0 * std::pow (12.5, ((double)b - 0.5) * 0.01005);
        monoLow = splitBass (left, right, msBassLeft, msBassRight, hz, rate);
    }
    else
    {
        msBassLeft = left;
        msBassRight = right;
    }
    const float mid = (left + right) / 2.0f + monoLow;
    const float side = (left - right) / 2.0f * 0.02f * percent (s, 'A');
    left = mid + side;
    right = mid - side;
}

void UtilityEffectEngines::haasWidth (float& left, float& right, const EffectSlotSettings& s, double rate) noexcept
{
    const double hz = 40.0 * std::pow (12.5, (double)percent (s, 'E') / 100.0);
    const float monoLow = splitBass (left, right, haasBassLeft, haasBassRight, hz, rate);
    haasBuffer.write (left, right);

    const double d = (0.2 + 0.248 * (double)percent (s, 'B')) * 0.001 * rate;
    const float a = unit (s, 'A');
    if (percent (s, 'C') >= 50.0f)
        left = a * readStereoDelayCubic (haasBuffer, 0, d) + (1.0f - a) * left;
    else
        right = a * readStereoDelayCubic (haasBuffer, 1, d) + (1.0f - a) * right;

    const float x = 0.35f * unit (s, 'D');
    const float trim = widthTrim (s);
    const float upperLeft = left, upperRight = right;
    left = ((1.0f - x) * upperLeft + x * upperRight + monoLow) * trim;
    right = ((1.0f - x) * upperRight + x * upperLeft + monoLow) * trim;
}

void UtilityEffectEngines::decorrelator (float& left, float& right, const EffectSlotSettings& s, double rate) noexcept
{
    const double hz = 40.0 * std::pow (12.5, (double)percent (s, 'E') / 100.0);
    const float monoLow = splitBass (left, right, decorrelatorBassLeft, decorrelatorBassRight, hz, rate);

    const int stages = 1 + (int)std::lround (3.0f * unit (s, 'C'));
    const float base = 0.7f * unit (s, 'B');
    const float spread = (unit (s, 'D') - 0.5f) * 0.3f;
    float l = left, r = right;
    for (int k = 0; k < stages; ++k)
    {
        const float aLeft = std::clamp (base + 0.18f + 0.045f * (float)k - spread, -0.95f, 0.95f);
        const float aRight =
            -std::clamp (base + 0.18f + 0.045f * (float)k + spread + 0.06f * (float)(k % 2), -0.95f, 0.95f);
        l = decorrelatorLeft[(size_t)k].process (l, aLeft);
        r = decorrelatorRight[(size_t)k].process (r, aRight);
    }
    const float side = (l - r) / 2.0f * (1.0f + 1.8f * unit (s, 'A'));
    const float mid = (l + r) / 2.0f + monoLow;
    const float trim = widthTrim (s);
    left = (mid + side) * trim;
    right = (mid - side) * trim;
}

void UtilityEffectEngines::multibandWidth (float& left, float& right, const EffectSlotSettings& s, double rate) noexcept
{
    const double lowHz = 60.0 * std::pow (8.333333333, (double)percent (s, 'D') / 100.0);
    const double highHz = 1500.0 * std::pow (5.333333333, (double)percent (s, 'E') / 100.0);
    const float lowL = lowpass (lowCrossoverLeft, left, lowHz, rate);
    const float lowR = lowpass (lowCrossoverRight, right, lowHz, rate);
    const float belowHighL = lowpass (highCrossoverLeft, left, highHz, rate);
    const float belowHighR = lowpass (highCrossoverRight, right, highHz, rate);

    const float bandsLeft[3] = {lowL, belowHighL - lowL, left - belowHighL};
    const float bandsRight[3] = {lowR, belowHighR - lowR, right - belowHighR};
    const float widths[3] = {percent (s, 'A'), percent (s, 'B'), percent (s, 'C')};
    float outLeft = 0.0f, outRight = 0.0f;
    for (int band = 0; band < 3; ++band)
    {
        const float mid = (bandsLeft[band] + bandsRight[band]) / 2.0f;
        const float side = (bandsLeft[band] - bandsRight[band]) / 2.0f * 0.02f * widths[band];
        outLeft += mid + side;
        outRight += mid - side;
    }
    const float trim = widthTrim (s);
    left = outLeft * trim;
    right = outRight * trim;
}

void UtilityEffectEngines::gainUtility (float& left, float& right, const EffectSlotSettings& s, double rate) noexcept
{
    const float common = (percent (s, 'A') - 50.0f) * 0.48f + (percent (s, 'B') - 50.0f) * 0.04f;
    targetGainLeft = dbGain (common + (percent (s, 'C') - 50.0f) * 0.12f);
    targetGainRight = dbGain (common + (percent (s, 'D') - 50.0f) * 0.12f);

    const double glide = std::max (0.0005 + 0.0995 * (double)unit (s, 'E'), 0.000001);
    const float c = (float)std::exp (-1.0 / std::max (glide * rate, 1.0));
    currentGainLeft += (targetGainLeft - currentGainLeft) * (1.0f - c);
    currentGainRight += (targetGainRight - currentGainRight) * (1.0f - c);
    left *= currentGainLeft;
    right *= currentGainRight;
}

void UtilityEffectEngines::channelUtility (float& left, float& right, const EffectSlotSettings& s) noexcept
{
    const int mode = std::clamp ((int)std::lround (6.0f * unit (s, 'A')), 0, 6);
    const float l = left, r = right;
    switch (mode)
    {
    case 1:
        left = right = (l + r) * (0.5f + 0.20710678f * unit (s, 'C'));
        break;
    case 2:
        right = 0.0f;
        break;
    case 3:
        left = 0.0f;
        break;
    case 4:
        right = l;
        break;
    case 5:
        left = r;
        break;
    case 6:
        left = r;
        right = l;
        break;
    default:
        break;
    }
    const float p = 2.0f * (unit (s, 'B') - 0.5f);
    if (p < 0.0f)
        right *= 1.0f + p;
    else
        left *= 1.0f - p;
    const float gain = dbGain ((percent (s, 'D') - 50.0f) * 0.24f);
    left *= gain;
    right *= gain;
}

void UtilityEffectEngines::polarityUtility (float& left, float& right, const EffectSlotSettings& s) noexcept
{
    const int mode = std::clamp ((int)std::lround (3.0f * unit (s, 'A')), 0, 3);
    if (mode == 1 || mode == 3)
        left = -left;
    if (mode == 2 || mode == 3)
        right = -right;
    const float gain = dbGain ((percent (s, 'B') - 50.0f) * 0.24f);
    left *= gain;
    right *= gain;
}

void UtilityEffectEngines::timeAlignment (float& left, float& right, const EffectSlotSettings& s, double rate) noexcept
{
    alignmentBuffer.write (left, right);
    const double d = std::max (5.0 * (double)unit (s, 'B') * 0.001 * rate + ((double)unit (s, 'C') - 0.5), 0.0);
    if (percent (s, 'A') < 50.0f)
        left = readStereoDelayCubic (alignmentBuffer, 0, d);
    else
        right = readStereoDelayCubic (alignmentBuffer, 1, d);
    const float gain = dbGain (12.0f * unit (s, 'D') - 6.0f);
    left *= gain;
    right *= gain;
}

void UtilityEffectEngines::allPassPhase (float& left, float& right, const EffectSlotSettings& s) noexcept
{
    const float a0 = std::clamp (1.84f * unit (s, 'A') - 0.92f, -0.92f, 0.92f);
    const int mode = std::clamp ((int)std::lround (3.0f * unit (s, 'B')), 0, 3);
    const int stages = std::clamp (1 + (int)std::lround (3.0f * unit (s, 'C')), 1, 4);
    const bool runLeft = mode != 1, runRight = mode != 0;
    for (int k = 0; k < stages; ++k)
    {
        const float up = std::clamp (a0 + 0.025f * (float)k, -0.96f, 0.96f);
        const float down = std::clamp (a0 - 0.025f * (float)k, -0.96f, 0.96f);
        if (runLeft)
            left = phaseLeft[(size_t)k].process (left, up);
        if (runRight)
        {
            const float a = mode == 1 ? down : (mode == 2 ? up : -down);
            right = phaseRight[(size_t)k].process (right, a);
        }
    }
    const float gain = dbGain (12.0f * unit (s, 'D') - 6.0f);
    left *= gain;
    right *= gain;
}
} // namespace kelvo
