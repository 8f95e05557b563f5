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
    return dB > -100.0 ? std::pow (10.0f, 0.05f * (float)dB) : 0.0f;
}

float mixOf (float mixGain) noexcept
{
    return std::clamp (mixGain, 0.0f, 1.0f);
}

void blend (float& sample, float wet, float m) noexcept
{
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

float sign (float v) noexcept
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// The last stage of the clocked and coded devices: a one-pole low-pass at `hz` into
// `stateLeft` / `stateRight`, the output level of knob F (-6..+6 dB) and the mix.
void filteredOutput (float& left, float& right, float& stateLeft, float& stateRight, float inLeft, float inRight,
                     double hz, const EffectSlotSettings& s, float mixGain, double rate) noexcept
{
    lowpass (stateLeft, inLeft, hz, rate);
    lowpass (stateRight, inRight, hz, rate);
    const float gain = levelGain (12.0 * pct (s, 'F') - 6.0);
    const float m = mixOf (mixGain);
    blend (left, stateLeft * gain, m);
    blend (right, stateRight * gain, m);
}

// The mono pull of the two codecs: each channel moves towards the mono sum by `link`.
void linkChannels (float left, float right, float link, float& outLeft, float& outRight) noexcept
{
    const float mono = (left + right) * 0.5f * link;
    outLeft = left * (1.0f - link) + mono;
    outRight = right * (1.0f - link) + mono;
}
} // namespace

//==============================================================================
float companderQuantise (float x, int bits, float mu, float drive) noexcept
{
    const float v = std::clamp (x * drive, -1.0f, 1.0f);
    const float logRange = std::log1p (mu);
    const float c = sign (v) * std::log1p (mu * std::abs (v)) / logRange;
    const int b = std::clamp (bits, 1, 24);
    const float steps = std::ldexp (1.0f, b - 1);
    const float q = std::clamp (std::floor (steps * c + 0.5f) / steps, -1.0f, 1.0f);
    return sign (q) * std::expm1 (std::abs (q) * logRange) / mu;
}

float adpcmCodeSample (float x, AdpcmChannelState& state, int bits, float adaptation, float predictorAmount,
                       float preEmphasis) noexcept
{
    const float prediction = predictorAmount * state.predicted;
    const int levels = std::max ((1 << std::clamp (bits - 1, 0, 30)) - 1, 1);
    const float diff = (x - state.previousInput) * preEmphasis;
    state.previousInput = x;

    const float quotient = (diff * 0.65f + x - prediction) / std::max (state.step, 0.0001f);
    long code = 0;
    if (std::isfinite (quotient) && quotient >= (float)std::numeric_limits<int32_t>::min () &&
        quotient < (float)std::numeric_limits<int32_t>::max ())
        code = std::lround (quotient);
    code = std::clamp (code, (long)-levels, (long)levels);

    const float recon = (float)code * state.step + prediction;
    state.predicted = recon;
    const float candidate = std::clamp (
        (std::abs ((float)code) / (float)levels * (adaptation * 0.85f + 0.35f) + 0.92f) * state.step, 0.0004f, 0.75f);
    state.step = (adaptation * 0.01f + 0.015f) * candidate + (0.985f - adaptation * 0.01f) * state.step;
    return recon - (recon - x) * preEmphasis * 0.25f;
}

float frameQuantise (float scale, float x, int bits) noexcept
{
    const float v = std::clamp (x / scale, -1.0f, 1.0f);
    const int b = std::clamp (bits, 1, 24);
    const float steps = std::ldexp (1.0f, b - 1);
    return std::floor (steps * v + 0.5f) / steps * scale;
}

//==============================================================================
void SampleAndHoldEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                   double rate) noexcept
{
    sampleRate = rate;
    const double a = pct (s, 'A'), b = pct (s, 'B'), c = pct (s, 'C');
    const long n = std::max (1L, roundAway (std::pow (128.0, a)));

    lowpass (preLeft, left, 800.0 * std::pow (22.0, pct (s, 'D')), rate);
    lowpass (preRight, right, 800.0 * std::pow (22.0, pct (s, 'D')), rate);

    if (countLeft <= 0)
    {
        heldLeft = preLeft;
        const double r = xorshiftBipolar (randomLeft);
        countLeft = (int32_t)std::max (1L, n + roundAway (c * r * (double)n * 0.45));
    }
    if (countRight <= 0)
    {
        heldRight = preRight;
        const long offset = roundAway (b * (double)n * 0.75);
        const double r = xorshiftBipolar (randomRight);
        countRight = (int32_t)std::max (1L, n + roundAway (c * r * (double)n * 0.45) + offset);
    }
    --countLeft;
    --countRight;

    const double post = 1200.0 * std::pow (15.0, pct (s, 'E'));
    filteredOutput (left, right, postLeft, postRight, heldLeft, heldRight, post, s, mixGain, rate);
}

void ClockedResamplerEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                      double rate) noexcept
{
    sampleRate = rate;
    const double a = pct (s, 'A'), c = pct (s, 'C'), d = pct (s, 'D'), g = pct (s, 'G');
    const float b = (float)pct (s, 'B');
    const double n = std::pow (128.0, a);

    const double pre = 700.0 * std::pow (25.0, pct (s, 'E'));
    lowpass (preLeft, left, pre, rate);
    lowpass (preRight, right, pre, rate);

    driftPhase += c * 0.00022 + 0.00002;
    if (driftPhase >= 1.0)
    {
        driftPhase -= 1.0;
        driftTarget = xorshiftBipolar (random) * 0.15f;
    }
    const float k = std::exp ((float)(-1.0 / std::max (rate * 0.18, 1.0)));
    drift += (1.0f - k) * (driftTarget - drift);

    const double r = xorshiftBipolar (random);
    const double period = std::max (1.0, (1.0 + d * r * 0.1) * (1.0 + c * (double)drift) * n);
    phaseLeft += 1.0 / period;
    phaseRight += 1.0 / ((1.0 + g * 0.45 * 0.08) * period);

    if (phaseLeft >= 1.0)
    {
        phaseLeft -= 1.0;
        previousLeft = currentLeft;
        currentLeft = preLeft;
    }
    if (phaseRight >= 1.0)
    {
        phaseRight -= 1.0;
        previousRight = currentRight;
        currentRight = preRight;
    }

    const float gain = levelGain (12.0 * pct (s, 'F') - 6.0);
    const float linLeft = previousLeft + (currentLeft - previousLeft) * (float)phaseLeft;
    const float linRight = previousRight + (currentRight - previousRight) * (float)phaseRight;
    const float m = mixOf (mixGain);
    blend (left, (linLeft * b + currentLeft * (1.0f - b)) * gain, m);
    blend (right, (linRight * b + currentRight * (1.0f - b)) * gain, m);
}

void CompandedCodecEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                    double rate) noexcept
{
    sampleRate = rate;
    const int bits = 14 - (int)roundAway (pct (s, 'A') * 10.0);
    const float mu = (float)(pct (s, 'B') * 254.0 + 1.0);
    const double driveDb = 18.0 * pct (s, 'C');
    const float drive = std::pow (10.0f, 0.05f * (float)driveDb);

    float inLeft, inRight;
    linkChannels (left, right, (float)(pct (s, 'G') * 0.12), inLeft, inRight);
    const float codedLeft = companderQuantise (inLeft, bits, mu, drive);
    const float codedRight = companderQuantise (inRight, bits, mu, drive);

    const double bandwidth = 2600.0 * std::pow (7.5, pct (s, 'D'));
    lowpass (bandLeft, codedLeft, bandwidth, rate);
    lowpass (bandRight, codedRight, bandwidth, rate);

    const float noise = levelGain (48.0 * pct (s, 'E') - 90.0);
    const float rLeft = xorshiftBipolar (randomLeft);
    const float rRight = xorshiftBipolar (randomRight);
    const float gain = levelGain (12.0 * pct (s, 'F') - 6.0 - 0.28 * driveDb);
    const float m = mixOf (mixGain);
    blend (left, (bandLeft + rLeft * noise) * gain, m);
    blend (right, (bandRight + rRight * noise) * gain, m);
}

void AdpcmCodecEngine::process (float& leftSample, float& rightSample, const EffectSlotSettings& s, float mixGain,
                                double rate) noexcept
{
    sampleRate = rate;
    const int bits = 6 - (int)roundAway (pct (s, 'A') * 4.0);
    const float adapt = (float)pct (s, 'B'), predictor = (float)pct (s, 'C'), emphasis = (float)pct (s, 'D');

    float inLeft, inRight;
    linkChannels (leftSample, rightSample, (float)(pct (s, 'G') * 0.18), inLeft, inRight);
    const float yLeft = adpcmCodeSample (inLeft, left, bits, adapt, predictor, emphasis);
    const float yRight = adpcmCodeSample (inRight, right, bits, adapt, predictor, emphasis);

    const double tone = 1800.0 * std::pow (9.0, pct (s, 'E'));
    filteredOutput (leftSample, rightSample, toneLeft, toneRight, yLeft, yRight, tone, s, mixGain, rate);
}

void LowBitrateCodecEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                     double rate) noexcept
{
    sampleRate = rate;
    const float a = (float)pct (s, 'A');
    const double c = pct (s, 'C'), d = pct (s, 'D'), h = pct (s, 'H');
    const int lowBits = std::clamp (12 - (int)std::lround (a * 7.0f), 3, 12);
    const int highBits = std::clamp (lowBits - (int)roundAway (c * 3.0) - 1, 2, 11);
    const long frameLength = roundAway (std::pow (32.0, pct (s, 'B')) * 16.0);
    const float highLoss = (float)(1.0 - 0.92 * c);

    const double crossover = 900.0 * std::pow (8.0, pct (s, 'G'));
    lowpass (lowLeft, left, crossover, rate);
    lowpass (lowRight, right, crossover, rate);
    const float highLeft = left - lowLeft, highRight = right - lowRight;

    if (frameCounter <= 0)
    {
        const float peak = std::max (std::max (std::abs (lowLeft), std::abs (lowRight)),
                                     std::max (std::abs (highLeft), std::abs (highRight)));
        const float p = (float)(h * 0.75);
        frameCounter = (int32_t)std::max (frameLength, 8L);
        frameScale = std::max (peak, 0.001f) * (1.0f - p) + p * frameScale;
    }
    --frameCounter;

    const float scale = std::max (frameScale, 0.001f);
    const float codedLeft =
        frameQuantise (scale, highLeft, highBits) * highLoss + frameQuantise (scale, lowLeft, lowBits);
    const float codedRight =
        frameQuantise (scale, highRight, highBits) * highLoss + frameQuantise (scale, lowRight, lowBits);

    const float collapse = (float)d;
    const float mono = (left + right) * 0.5f * collapse;
    const double smear = 18000.0 - 14500.0 * pct (s, 'E');
    filteredOutput (left, right, outLeft, outRight, codedLeft * (1.0f - collapse) + mono,
                    codedRight * (1.0f - collapse) + mono, smear, s, mixGain, rate);
}

//==============================================================================
void TapeNoiseEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                               double rate) noexcept
{
    sampleRate = rate;
    const double e = pct (s, 'E'), g = pct (s, 'G'), h = pct (s, 'H');

    const float peak = std::max (std::abs (left), std::abs (right));
    const double time = peak > envelope ? 0.008 : 0.12;
    const float k = (float)std::exp (-1.0 / std::max (time * rate, 1.0));
    envelope += (1.0f - k) * (peak - envelope);

    const float rLeft = xorshiftBipolar (randomLeft);
    const float rRight = xorshiftBipolar (randomRight);

    // The raw hiss loses everything below about 900 Hz (no 20 Hz floor on this one).
    const float noiseCoefficient = singlePole::coefficient (std::min (900.0f, (float)(0.45 * rate)), rate);
    singlePole::step (noiseLowLeft, rLeft, noiseCoefficient);
    singlePole::step (noiseLowRight, rRight, noiseCoefficient);
    const double colour = 2500.0 + 14500.0 * pct (s, 'D');
    lowpass (hissLeft, rLeft - noiseLowLeft, colour, rate);
    lowpass (hissRight, rRight - noiseLowRight, colour, rate);

    humPhase += 314.1592653589793 / rate;
    if (humPhase >= twoPi)
        humPhase -= twoPi;
    const float hum =
        (float)((std::sin (2.0 * humPhase) * 0.28 + std::sin (humPhase)) * levelGain (56.0 * pct (s, 'B') - 96.0));

    const float rumbleNoise = xorshiftBipolar (randomRumble);
    lowpass (rumble, rumbleNoise, std::min (75.0, 0.45 * rate), rate);
    const float rumbleSignal = rumble * levelGain (52.0 * pct (s, 'C') - 96.0);

    wowPhase += (1.4 * e + 0.15) * twoPi / rate;
    if (wowPhase >= twoPi)
        wowPhase -= twoPi;
    const float wow = (float)(std::sin (wowPhase) * e * 0.18 + 1.0);

    const float st = (float)g;
    const float mono = (hissLeft + hissRight) * 0.5f * (1.0f - st);
    const float follow = (float)(h * std::clamp (5.0 * (double)envelope, 0.0, 1.0) + (1.0 - h));
    const float hissLevel = levelGain (54.0 * pct (s, 'A') - 90.0);
    const float noiseLeft = ((st * hissLeft + mono) * hissLevel * wow + hum + rumbleSignal) * follow;
    const float noiseRight = ((st * hissRight + mono) * hissLevel * wow + hum + rumbleSignal) * follow;

    // The wet path carries the input with the noise on top.
    const float gain = levelGain (6.0 * pct (s, 'F') - 3.0);
    const float m = mixOf (mixGain);
    blend (left, (left + noiseLeft) * gain, m);
    blend (right, (right + noiseRight) * gain, m);
}

void VinylCrackleEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                  double rate) noexcept
{
    sampleRate = rate;
    const float b = (float)pct (s, 'B'), c = (float)pct (s, 'C'), e = (float)pct (s, 'E');
    const float crackleChance = b * 0.0045f, popChance = c * 0.00022f, dustChance = e * 0.012f;
    const float crackleSize = 0.25f * b + 0.05f;

    const float surfaceLevel = levelGain (56.0 * pct (s, 'A') - 92.0);
    const float surfaceLeft = (2.0f * xorshiftUnit (randomLeft) - 1.0f) * surfaceLevel;
    const float surfaceRight = (2.0f * xorshiftUnit (randomRight) - 1.0f) * surfaceLevel;

    if (crackleChance > xorshiftUnit (randomLeft))
        crackleLeft += crackleSize * xorshiftBipolar (randomLeft);
    if (crackleChance > xorshiftUnit (randomRight))
        crackleRight += crackleSize * xorshiftBipolar (randomRight);
    if (dustChance > xorshiftUnit (randomLeft))
        crackleLeft += 0.025f * xorshiftBipolar (randomLeft);
    if (dustChance > xorshiftUnit (randomRight))
        crackleRight += 0.025f * xorshiftBipolar (randomRight);
    if (popChance > xorshiftUnit (randomPop))
        pop = (0.55f * c + 0.25f) * xorshiftBipolar (randomPop); // a new pop replaces the old one

    crackleLeft *= 0.9f;
    pop *= 0.985f;
    crackleRight *= 0.9f;

    const float rumbleNoise = xorshiftBipolar (randomRumble);
    lowpass (rumble, rumbleNoise, std::min (65.0, 0.45 * rate), rate);
    const float rumbleSignal = rumble * levelGain (58.0 * pct (s, 'D') - 96.0);

    const float st = (float)pct (s, 'G');
    const float mono = (surfaceLeft + surfaceRight) * 0.5f * (1.0f - st);
    const float sumLeft = st * surfaceLeft + mono + left + crackleLeft + pop + rumbleSignal;
    const float sumRight = st * surfaceRight + mono + right + crackleRight + pop + rumbleSignal;

    // Age dulls the whole wet path, the record's own signal included.
    const double age = 18000.0 - 13500.0 * pct (s, 'H');
    lowpass (ageLeft, sumLeft, age, rate);
    lowpass (ageRight, sumRight, age, rate);
    const float gain = levelGain (6.0 * pct (s, 'F') - 3.0);
    const float m = mixOf (mixGain);
    blend (left, ageLeft * gain, m);
    blend (right, ageRight * gain, m);
}

void TapeDropoutEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                 double rate) noexcept
{
    sampleRate = rate;
    const double a = pct (s, 'A'), g = pct (s, 'G');

    if (remaining <= 0)
    {
        const double u = xorshiftUnit (random);
        const double chance = (3.5 * a + 0.02) / rate;
        if (chance > u)
        {
            const float factor = 1.0f + xorshiftBipolar (random) * (float)pct (s, 'H') * 0.65f;
            const float lengthMs = 420.0f * (float)pct (s, 'C') + 8.0f;
            const int32_t len = std::max (1, (int32_t)(factor * lengthMs * 0.001f * (float)rate));
            remaining = length = len;
            depth = (float)pct (s, 'B') * (0.35f * xorshiftUnit (random) + 0.65f);
            dulling = (float)pct (s, 'D') * (0.4f * xorshiftUnit (random) + 0.6f);
        }
    }

    float target = 1.0f, dullingAmount = 0.0f;
    if (remaining > 0)
    {
        const float shape = std::sin (3.14159265f * (1.0f - (float)remaining / (float)std::max (length, 1)));
        --remaining;
        target = 1.0f - shape * depth;
        dullingAmount = shape * dulling;
    }

    const double time = gain > target ? 0.002 : 0.005 + 0.18 * pct (s, 'E');
    const float k = (float)std::exp (-1.0 / std::max (std::max (time, 0.000001) * rate, 1.0));
    gain += (1.0f - k) * (target - gain);

    const double dull = 18000.0 - 15500.0 * (double)dullingAmount;
    lowpass (dullLeft, left, dull, rate);
    lowpass (dullRight, right, dull, rate);
    float wetLeft = dullLeft * gain, wetRight = dullRight * gain;

    if (g < 0.999)
    {
        const float wobble = (float)(1.0 - g) * 0.015f;
        const float rLeft = xorshiftBipolar (random);
        const float rRight = xorshiftBipolar (random);
        wetLeft *= 1.0f + rLeft * wobble;
        wetRight *= 1.0f + rRight * wobble;
    }

    const float output = levelGain (6.0 * pct (s, 'F') - 3.0);
    const float m = mixOf (mixGain);
    blend (left, wetLeft * output, m);
    blend (right, wetRight * output, m);
}

void GlitchHoldEngine::prepare (double rate)
{
    const GlitchHoldEngine start;
    sampleRate = rate;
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
    const int len = std::clamp ((int)(std::pow (62.5, pct (s, 'B')) * 4.0 * 0.001 * rate), 1, size - 2);
    holdLength = len;
    const double r = xorshiftBipolar (random);
    const int shift = (int)(pct (s, 'E') * r * (double)len * -0.8);
    int start = writeIndex - shift - len;
    while (start < 0)
        start += size;
    holdStart = start % size;
    holdPosition = 0;
    active = true;
    holdRemaining = std::max ((int)((15.0 * pct (s, 'C') + 1.0) * (double)len), 1);
}

void GlitchHoldEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                double rate) noexcept
{
    sampleRate = rate;
    if (bufferLeft.empty () || bufferRight.size () != bufferLeft.size ())
        return;
    const int size = (int)bufferLeft.size ();
    const double a = pct (s, 'A');

    bufferLeft[(size_t)writeIndex] = left;
    bufferRight[(size_t)writeIndex] = right;

    if (!active)
    {
        if (pct (s, 'H') < 0.5)
        {
            const double u = xorshiftUnit (random);
            if ((8.0 * a + 0.02) / rate > u)
                startHold (s, rate);
        }
        else if (--triggerCountdown <= 0)
        {
            triggerCountdown = std::max ((int32_t)(((1.0 - a) * 1.4 + 0.08) * rate), 1);
            startHold (s, rate);
        }
    }

    float wetLeft = left, wetRight = right;
    if (active)
    {
        const int offset = pct (s, 'D') >= 0.5 ? holdLength - 1 - holdPosition : holdPosition;
        int i = (holdStart + offset) % size;
        if (i < 0)
            i += size;
        wetLeft = bufferLeft[(size_t)i];
        wetRight = bufferRight[(size_t)i];
        if (pct (s, 'G') >= 0.5)
            std::swap (wetLeft, wetRight);
        if (++holdPosition >= holdLength)
            holdPosition = 0;
        if (--holdRemaining <= 0)
            active = false;
    }

    if (++writeIndex >= size)
        writeIndex = 0;

    const float gain = levelGain (6.0 * pct (s, 'F') - 3.0);
    const float m = mixOf (mixGain);
    blend (left, wetLeft * gain, m);
    blend (right, wetRight * gain, m);
}

//==============================================================================
void LoFiEffectEngines::prepare (double rate)
{
    sampleRate = rate;
    sampleAndHold = SampleAndHoldEngine ();
    clockedResampler = ClockedResamplerEngine ();
    compandedCodec = CompandedCodecEngine ();
    adpcmCodec = AdpcmCodecEngine ();
    lowBitrateCodec = LowBitrateCodecEngine ();
    tapeNoise = TapeNoiseEngine ();
    vinylCrackle = VinylCrackleEngine ();
    tapeDropout = TapeDropoutEngine ();
    sampleAndHold.sampleRate = clockedResampler.sampleRate = compandedCodec.sampleRate = rate;
    adpcmCodec.sampleRate = lowBitrateCodec.sampleRate = tapeNoise.sampleRate = rate;
    vinylCrackle.sampleRate = tapeDropout.sampleRate = rate;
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
    engineIndex = engine;
    const double rate = context.sampleRate;
    switch (engineIndex)
    {
    case 0:
    {
        // Digital Crusher: its knob arithmetic is single precision.
        const float a = std::clamp (s.macro ('A'), 0.0f, 100.0f) * 0.01f;
        const int bits = (int)std::lround (16.0f - a * 15.0f);
        const float steps = std::ldexp (1.0f, bits - 1);
        const float m = mixOf (mixGain);
        blend (left, std::floor (steps * left + 0.5f) / steps, m);
        blend (right, std::floor (steps * right + 0.5f) / steps, m);
        break;
    }
    case 1:
        sampleAndHold.process (left, right, s, mixGain, rate);
        break;
    case 2:
        clockedResampler.process (left, right, s, mixGain, rate);
        break;
    case 3:
        compandedCodec.process (left, right, s, mixGain, rate);
        break;
    case 4:
        adpcmCodec.process (left, right, s, mixGain, rate);
        break;
    case 5:
        lowBitrateCodec.process (left, right, s, mixGain, rate);
        break;
    case 6:
        tapeNoise.process (left, right, s, mixGain, rate);
        break;
    case 7:
        vinylCrackle.process (left, right, s, mixGain, rate);
        break;
    case 8:
        tapeDropout.process (left, right, s, mixGain, rate);
        break;
    case 9:
        glitchHold.process (left, right, s, mixGain, rate);
        break;
    default:
        break; // outside the family: unchanged
    }
}
} // namespace kelvo
