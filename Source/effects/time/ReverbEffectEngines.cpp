#include "effects/time/ReverbEffectEngines.h"

#include "effects/primitives/EqualPowerMix.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586;

constexpr std::array<double, HallEngine::combCount> hallCombTimes{0.0297, 0.0371, 0.0411, 0.0437,
                                                                  0.0309, 0.0329, 0.0401, 0.0453};
constexpr std::array<double, HallEngine::combCount> hallCombRates{0.13, 0.17, 0.19, 0.23, 0.29, 0.31, 0.37, 0.41};
constexpr std::array<double, HallEngine::allpassCount> hallAllpassTimes{0.005, 0.0017, 0.0061, 0.0023};
constexpr std::array<double, HallEngine::allpassCount> hallAllpassRates{0.11, 0.21, 0.27, 0.33};

constexpr std::array<double, SpringEngine::chainLength> springChainTimes{1.35, 2.05, 3.17, 4.91};

constexpr std::array<double, ShimmerEngine::lineCount> shimmerLineTimes{43.7, 53.1, 61.7, 71.9};
constexpr std::array<double, ShimmerEngine::lineCount> shimmerLineRates{0.09, 0.13, 0.17, 0.21};

float knob (const EffectSlotSettings& settings, char letter) noexcept
{
    return std::clamp (settings.macro (letter), 0.0f, 100.0f);
}

// Wraps an index that lies at most one buffer length outside 0..size-1.
int wrapIndex (int index, int size) noexcept
{
    if (index < 0)
        return index + size;
    return index >= size ? index - size : index;
}

void advancePhase (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase > twoPi)
        phase -= twoPi;
}

void sizeLine (FractionalDelayLine& line, int size, double rate)
{
    line.prepare (rate, std::max (size, 8));
}

// Reads a modulated Hall comb or all-pass: the fractional position lies
// `delay` samples behind the write index; points i-1 .. i+2 around it.
double readModulated (const std::vector<float>& buffer, int writeIndex, double delay) noexcept
{
    const int size = (int)buffer.size ();
    double position = (double)writeIndex - delay;
    // The delay never exceeds the buffer, so the remainder is rarely needed.
    if (position >= (double)size || position <= -(double)size)
        position = std::fmod (position, (double)size);
    if (position < 0.0)
        position += (double)size;
    const int i = (int)position;
    const double t = position - (double)i;
    const double p0 = buffer[(size_t)wrapIndex (i - 1, size)];
    const double p1 = buffer[(size_t)wrapIndex (i, size)];
    const double p2 = buffer[(size_t)wrapIndex (i + 1, size)];
    const double p3 = buffer[(size_t)wrapIndex (i + 2, size)];
    return p1 + 0.5 * t * (p2 - p0) + t * t * (p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3) +
           t * t * t * (1.5 * (p1 - p2) + 0.5 * (p3 - p0));
}

// Width: e = 1 keeps the stereo image, e = 0 folds it to mono.
void applyMidSideWidth (float a, float b, float width, float& wetL, float& wetR) noexcept
{
    const float mid = (a + b) * 0.5f;
    const float side = (a - b) * 0.5f;
    wetL = mid + width * side;
    wetR = mid - width * side;
}

float dampingCoefficient (float cutoffHz, double rate) noexcept
{
    const float limited = (float)std::clamp ((double)cutoffHz, 20.0, 0.45 * rate);
    return 1.0f - std::exp ((float)(-twoPi * (double)limited / rate));
}
} // namespace

//==============================================================================
void HallEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (int k = 0; k < combCount; ++k)
    {
        combBuffers[(size_t)k].assign ((size_t)(2.0 * hallCombTimes[(size_t)k] * newSampleRate), 0.0f);
        combWriteIndex[(size_t)k] = 0;
        combLowpass[(size_t)k] = 0.0f;
        combSmoothedLength[(size_t)k] = 0.0;
        combPhase[(size_t)k] = 0.0;
        combSine[(size_t)k].setIncrement (hallCombRates[(size_t)k] * twoPi / newSampleRate);
    }
    for (int k = 0; k < allpassCount; ++k)
    {
        allpassBuffers[(size_t)k].assign ((size_t)(2.0 * hallAllpassTimes[(size_t)k] * newSampleRate), 0.0f);
        allpassWriteIndex[(size_t)k] = 0;
        allpassSmoothedLength[(size_t)k] = 0.0;
        allpassPhase[(size_t)k] = 0.0;
        allpassSine[(size_t)k].setIncrement (hallAllpassRates[(size_t)k] * twoPi / newSampleRate);
    }
    modulationStep = 0;
    predelay.assign ((size_t)std::max ((int)(0.1 * newSampleRate), 1), 0.0f);
    predelayWriteIndex = 0;
    lastSize = -1.0f;
    lastDecay = -1.0f;
    glideCoefficient = 1.0 - std::exp (-1.0 / (0.05 * newSampleRate));
    lengthsInitialised = false;
}

void HallEngine::retune (float size, float decaySeconds)
{
    lastSize = size;
    lastDecay = decaySeconds;
    // Decay times below 0.2 s would make the combs ring too short to diffuse.
    const double decaySamples = (double)std::max (decaySeconds, 0.2f) * sampleRate;
    const float scale = std::clamp (size, 0.0f, 100.0f) * 0.01f * 0.95f + 0.55f;

    for (int k = 0; k < combCount; ++k)
    {
        const int limit = (int)combBuffers[(size_t)k].size () - 1;
        const int length = std::min (std::max ((int)(sampleRate * hallCombTimes[(size_t)k] * scale), 1), limit);
        combTargetLength[(size_t)k] = length;
        // 60 dB of decay over the decay time.
        combGain[(size_t)k] = (float)std::pow (0.001, (double)length / decaySamples);
    }
    for (int k = 0; k < allpassCount; ++k)
    {
        const int limit = (int)allpassBuffers[(size_t)k].size () - 1;
        allpassTargetLength[(size_t)k] =
            std::min (std::max ((int)(sampleRate * hallAllpassTimes[(size_t)k] * scale), 1), limit);
    }
    if (!lengthsInitialised)
    {
        for (int k = 0; k < combCount; ++k)
            combSmoothedLength[(size_t)k] = combTargetLength[(size_t)k];
        for (int k = 0; k < allpassCount; ++k)
            allpassSmoothedLength[(size_t)k] = allpassTargetLength[(size_t)k];
        lengthsInitialised = true;
    }
}

void HallEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mix) noexcept
{
    const float size = settings.macro ('A');
    const float decay = settings.macro ('B') * 0.099f + 0.1f;
    if (combBuffers[0].empty ())
        return;
    if (std::abs (size - lastSize) > 0.0001f || std::abs (decay - lastDecay) > 0.0001f)
        retune (size, decay);

    const float dryL = left, dryR = right;

    const int predelayLength = (int)predelay.size ();
    const int delay = std::min ((int)(knob (settings, 'D') * 0.01f * (float)(predelayLength - 1)), predelayLength - 1);
    predelay[(size_t)predelayWriteIndex] = (dryL + dryR) * 0.5f;
    int readIndex = predelayWriteIndex - delay;
    if (readIndex < 0)
        readIndex += predelayLength;
    const float x = predelay[(size_t)readIndex];
    if (++predelayWriteIndex >= predelayLength)
        predelayWriteIndex = 0;

    const float damp = knob (settings, 'C') * 0.01f * 0.95f;
    const bool resync = modulationStep == 0;
    if (++modulationStep >= effectControlStep)
        modulationStep = 0;
    float leftSum = 0.0f, rightSum = 0.0f;
    for (int k = 0; k < combCount; ++k)
    {
        auto& buffer = combBuffers[(size_t)k];
        auto& write = combWriteIndex[(size_t)k];
        auto& smoothed = combSmoothedLength[(size_t)k];
        smoothed += ((double)combTargetLength[(size_t)k] - smoothed) * glideCoefficient;
        advancePhase (combPhase[(size_t)k], hallCombRates[(size_t)k] * twoPi / sampleRate);
        auto& sine = combSine[(size_t)k];
        if (resync)
            sine.sync (combPhase[(size_t)k]);
        else
            sine.advance ();
        const float v = (float)readModulated (buffer, write, smoothed + 0.4 * sine.sine);
        auto& state = combLowpass[(size_t)k];
        state = damp * state + (1.0f - damp) * v;
        buffer[(size_t)write] = state * combGain[(size_t)k] + x;
        if (++write >= (int)buffer.size ())
            write = 0;
        if ((k & 1) == 0)
            leftSum += v;
        else
            rightSum += v;
    }

    float l = leftSum * 0.22f;
    float r = rightSum * 0.22f;

    for (int k = 0; k < allpassCount; ++k)
    {
        auto& buffer = allpassBuffers[(size_t)k];
        auto& write = allpassWriteIndex[(size_t)k];
        auto& smoothed = allpassSmoothedLength[(size_t)k];
        smoothed += ((double)allpassTargetLength[(size_t)k] - smoothed) * glideCoefficient;
        advancePhase (allpassPhase[(size_t)k], hallAllpassRates[(size_t)k] * twoPi / sampleRate);
        auto& sine = allpassSine[(size_t)k];
        if (resync)
            sine.sync (allpassPhase[(size_t)k]);
        else
            sine.advance ();
        const float a = (float)readModulated (buffer, write, smoothed + 0.3 * sine.sine);
        const float m = (l + r) * 0.5f;
        const float y = a - 0.55f * m;
        buffer[(size_t)write] = m + 0.55f * a;
        if (++write >= (int)buffer.size ())
            write = 0;
        r = 0.68f * r - 0.24f * y;
        l = 0.28f * y + 0.72f * l;
    }

    const float e = knob (settings, 'E') * 0.01f;
    const float wetL = (0.5f + 0.5f * e) * l + 0.5f * (1.0f - e) * r;
    const float wetR = (0.5f + 0.5f * e) * r + 0.5f * (1.0f - e) * l;

    const float theta = std::clamp (mix, 0.0f, 1.0f) * 1.5707964f;
    const float s = std::sin (theta), c = std::cos (theta);
    left = wetL * s + dryL * c;
    right = wetR * s + dryR * c;
}

//==============================================================================
void SpringEngine::prepare (double newSampleRate)
{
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
}

void SpringEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mix,
                            double rate) noexcept
{
    const float dryL = left, dryR = right;
    const float p = predelay.readMilliseconds (0.1 + 0.45 * (double)knob (settings, 'D'));
    predelay.write ((dryL + dryR) * 0.5f);

    const float s = 0.72f + 0.0062f * knob (settings, 'A');
    const float decay = 0.35f + 0.0765f * knob (settings, 'B');
    const float cutoff = 11500.0f * std::pow (0.13f, knob (settings, 'C') / 100.0f);
    const float g = 0.18f + 0.0052f * knob (settings, 'G');
    const float h = knob (settings, 'H') / 100.0f;

    // Dispersion: the chirpy all-pass chains that give a spring its "boing".
    float x1 = p, x2 = p;
    const float g2 = 0.94f * g;
    for (int i = 0; i < chainLength; ++i)
    {
        auto& line1 = chain1[(size_t)i];
        const float a = line1.readMilliseconds ((double)s * springChainTimes[(size_t)i]);
        const float y1 = a - g * x1;
        line1.write (y1 * g + x1);
        x1 = y1;

        auto& line2 = chain2[(size_t)i];
        const float b = line2.readMilliseconds ((double)s * springChainTimes[(size_t)(chainLength - 1 - i)] * 1.067);
        const float y2 = b - g2 * x2;
        line2.write (y2 * g2 + x2);
        x2 = y2;
    }

    advancePhase (lfoPhase, (0.3 + 0.7 * (double)h) * twoPi / rate);
    const double m = std::sin (lfoPhase) * (double)h * 0.24;

    const double d1 = 37.0 * (double)s + m;
    const double d2 = 41.7 * (double)s - 0.81 * m;

    const float k = dampingCoefficient (cutoff, rate);
    tankLowpass1 += k * (tank1.readMilliseconds (d1) - tankLowpass1);
    tankLowpass2 += k * (tank2.readMilliseconds (d2) - tankLowpass2);

    // Feedback never reaches 1, and the tanh keeps the tank bounded.
    const float f1 = (float)std::min (std::pow (0.001, d1 * 0.001 / (double)decay), 0.995);
    const float f2 = (float)std::min (std::pow (0.001, d2 * 0.001 / (double)decay), 0.995);
    const float lp1 = tankLowpass1, lp2 = tankLowpass2;
    tank1.write (std::tanh (f1 * lp2 + 0.3f * x1));
    tank2.write (std::tanh (f2 * lp1 + 0.3f * x2));

    float wetL = 0.0f, wetR = 0.0f;
    applyMidSideWidth (0.58f * lp1 + 0.075f * x1, 0.58f * lp2 - 0.06f * x2, knob (settings, 'E') / 100.0f, wetL, wetR);
    equalPowerMix (dryL, dryR, wetL, wetR, mix, left, right);
}

//==============================================================================
void ShimmerEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    sizeLine (predelay, (int)(0.12 * newSampleRate) + 8, newSampleRate);
    for (auto& line : lines)
        sizeLine (line, (int)(0.35 * newSampleRate) + 8, newSampleRate);
    pitchBuffer.assign ((size_t)std::max ((int)(0.12 * newSampleRate), 256), 0.0f);
    reset ();
}

void ShimmerEngine::reset () noexcept
{
    predelay.clear ();
    for (auto& line : lines)
        line.clear ();
    lowpass.fill (0.0f);
    lfoPhase.fill (0.0);
    std::fill (pitchBuffer.begin (), pitchBuffer.end (), 0.0f);
    pitchWriteIndex = 0;
    pitchPhase = 0.0;
    gainSize = gainDecay = gainCeiling = -1.0f;
}

float shimmerLineGainLimit (float shimmerAmount) noexcept
{
    return 1.0f - shimmerPitchCoupling * 0.18f * shimmerAmount;
}

float ShimmerEngine::octaveUp (float input) noexcept
{
    if (pitchBuffer.empty ())
        return input;
    const int size = (int)pitchBuffer.size ();
    pitchBuffer[(size_t)pitchWriteIndex] = input;

    const double window = std::min (0.07 * sampleRate, (double)(size - 4));
    pitchPhase -= 1.0 / window;
    pitchPhase -= std::floor (pitchPhase);

    // Two taps half a window apart; each jumps back where its Hann weight is 0,
    // and each read moves at twice the write speed: one octave up.
    float sum = 0.0f;
    for (int j = 0; j < 2; ++j)
    {
        double t = pitchPhase + 0.5 * j;
        t -= std::floor (t);
        const float value = catmullRomRead (pitchBuffer.data (), size, pitchWriteIndex, t * window);
        sum += value * (float)(0.5 - 0.5 * std::cos (twoPi * t));
    }

    if (++pitchWriteIndex >= size)
        pitchWriteIndex = 0;
    return sum;
}

void ShimmerEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mix,
                             double rate) noexcept
{
    const float dryL = left, dryR = right;
    const float p = predelay.readMilliseconds (std::max ((double)knob (settings, 'D'), 0.1));
    predelay.write ((dryL + dryR) * 0.5f);

    const float s = 0.75f + knob (settings, 'A') / 100.0f;
    const float decay = 0.8f + 0.15f * knob (settings, 'B');
    const float cutoff = 16000.0f * std::pow (0.12f, knob (settings, 'C') / 100.0f);
    const float shimmerAmount = 0.0072f * knob (settings, 'G');
    const double h = (double)(knob (settings, 'H') / 100.0f);
    const float k = dampingCoefficient (cutoff, rate);

    std::array<float, lineCount> y{};
    for (int n = 0; n < lineCount; ++n)
    {
        advancePhase (lfoPhase[(size_t)n], twoPi * shimmerLineRates[(size_t)n] / rate);
        const double delayMs = (double)s * shimmerLineTimes[(size_t)n] + 0.35 * h * std::sin (lfoPhase[(size_t)n]);
        const float v = lines[(size_t)n].readMilliseconds (delayMs);
        lowpass[(size_t)n] += k * (v - lowpass[(size_t)n]);
        y[(size_t)n] = lowpass[(size_t)n];
    }

    const float shifted = octaveUp (0.25f * (y[0] + y[1] + y[2] + y[3]));

    // Hadamard mixing, scaled to stay orthonormal.
    const float h1 = (y[0] + y[1] + y[2] + y[3]) * 0.5f;
    const float h2 = (y[0] + y[1] - y[2] - y[3]) * 0.5f;
    const float h3 = (y[0] - y[1] + y[2] - y[3]) * 0.5f;
    const float h4 = (y[0] - y[1] - y[2] + y[3]) * 0.5f;

    // The octave-up feed adds to the network's own feedback; the line gains are
    // held below what keeps the whole loop gain under 1 (see shimmerLineGainLimit).
    const float gainLimit = shimmerLineGainLimit (shimmerAmount);
    // Recomputed only when size, decay or shimmer change: four powers a sample add up.
    if (s != gainSize || decay != gainDecay || gainLimit != gainCeiling)
    {
        gainSize = s;
        gainDecay = decay;
        gainCeiling = gainLimit;
        for (int n = 0; n < lineCount; ++n)
            lineGain[(size_t)n] = std::min (
                (float)std::pow (0.001, (double)s * shimmerLineTimes[(size_t)n] * 0.001 / (double)decay), gainLimit);
    }
    const auto& gain = lineGain;

    const float feed = 0.23f * p;
    const float pitched = 0.18f * shimmerAmount * shifted;
    lines[0].write (h1 * gain[0] + feed + pitched);
    lines[1].write (h3 * gain[1] + feed - pitched);
    lines[2].write (h2 * gain[2] + feed + pitched);
    lines[3].write (h4 * gain[3] + feed - pitched);

    float wetL = 0.0f, wetR = 0.0f;
    applyMidSideWidth (0.42f * (y[0] + y[2]), 0.42f * (y[1] + y[3]), knob (settings, 'E') / 100.0f, wetL, wetR);
    equalPowerMix (dryL, dryR, wetL, wetR, mix, left, right);
}

//==============================================================================
void ReverbLowCutFilter::process (float& left, float& right, float cutoffHz) noexcept
{
    const double limited = std::clamp ((double)cutoffHz, 20.0, 0.45 * sampleRate);
    const float alpha = (float)(1.0 / (twoPi * limited / sampleRate + 1.0));

    auto run = [alpha] (float x, std::array<float, stageCount>& inputs, std::array<float, stageCount>& outputs)
    {
        for (int i = 0; i < stageCount; ++i)
        {
            const float y = alpha * (outputs[(size_t)i] + x - inputs[(size_t)i]);
            inputs[(size_t)i] = x;
            outputs[(size_t)i] = y;
            x = y;
        }
        return x;
    };
    left = run (left, previousInputLeft, previousOutputLeft);
    right = run (right, previousInputRight, previousOutputRight);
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

void ReverbEffectEngines::reset () noexcept
{
    prepare (sampleRate);
}

void ReverbEffectEngines::process (int engine, float& left, float& right, const EffectSlotSettings& settings,
                                   float mixGain, const EffectProcessContext& context) noexcept
{
    device = std::clamp (engine, 0, 7);
    const double rate = context.sampleRate;
    const float dryL = left, dryR = right;

    // The engines run fully wet; the slot adds their output to the dry signal.
    if (device == 2)
        spring.process (left, right, settings, 1.0f, rate);
    else if (device == 3)
        shimmer.process (left, right, settings, 1.0f, rate);
    else
        hall.process (left, right, settings, 1.0f);

    if (settings.macro ('I') != lowCutKnob)
    {
        lowCutKnob = settings.macro ('I');
        lowCutHz = 20.0f * std::pow (30.0f, knob (settings, 'I') / 100.0f);
    }
    lowCut.process (left, right, lowCutHz);

    const float g = std::clamp (mixGain, 0.0f, 1.0f);
    left = dryL + g * left;
    right = dryR + g * right;
}
} // namespace kelvo
