#include "effects/filter/FilterEffectEngines.h"

#include "effects/core/ToneEffectMath.h"

namespace kelvo
{

using namespace toneMath;

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

// Step of a one-pole glide with a time constant of `samples` samples.
float glideStep (double samples)
{
    return (float)(1.0 - std::exp (-1.0 / samples));
}

void glide (float& value, float target, float step)
{
    value = value + (target - value) * step;
}

// The smoothing every multimode device does first: cutoff and resonance over 20 ms,
// the mode position over 15 ms. The State Variable takes the products as they stand,
// the other three floor them at one sample.
template <typename State>
void smoothMultimode (State& s, const EffectSlotSettings& settings, double sr, bool floorAtOneSample)
{
    const double slow = floorAtOneSample ? std::max (0.02 * sr, 1.0) : 0.02 * sr;
    const double fast = floorAtOneSample ? std::max (0.015 * sr, 1.0) : 0.015 * sr;
    const float slowStep = glideStep (slow);
    glide (s.cutoff, settings.macro ('A'), slowStep);
    glide (s.resonance, settings.macro ('B'), slowStep);
    glide (s.position, 0.02f * knobPercent (settings, toneKnob::C), glideStep (fast));
}

// Envelope, then the envelope-moved cutoff in Hz.
template <typename State>
double multimodeCutoffHz (State& s, float dryLeft, float dryRight, const EffectSlotSettings& settings, double sr)
{
    const float env = followFilterEnvelope (s.envelope, dryLeft, dryRight, settings, sr);
    return filterCutoffHz (envelopeModulatedCutoff (s.cutoff, env, settings.macro ('F')), sr);
}

void blendWithDry (float& sample, double wet, float dry, float mix)
{
    sample = mix * (float)wet + (1.0f - mix) * dry;
}

// Glide time constants of the wah devices, floored at one sample.
float wahStep (double seconds, double sr)
{
    return glideStep (std::max (seconds * sr, 1.0));
}
} // namespace

//==============================================================================
double filterCutoffHz (float percent, double sampleRate)
{
    const double p = (double)std::min (std::max (percent, 0.0f), 100.0f) * 0.01;
    const double f = std::pow (10.0, 3.0 * p + 1.30103);
    return std::min (std::max (f, 20.0), 0.49 * sampleRate);
}

float envelopeModulatedCutoff (float smoothedCutoff, float envelope, float knobF)
{
    const float amount = std::min (std::max (knobF, 0.0f), 100.0f) - 50.0f;
    return clampF (smoothedCutoff + amount * 0.02f * envelope * 100.0f, 0.0f, 100.0f);
}

float followFilterEnvelope (float& envelope, float left, float right, const EffectSlotSettings& settings,
                            double sampleRate)
{
    const float sensitivity = (float)std::pow (4.0, (double)(knobPercent (settings, toneKnob::I) - 50.0f) * 0.02);
    const float level = peakOf (left, right) * sensitivity;
    const double seconds = level > envelope ? knobPercent (settings, toneKnob::G) * 0.00099 + 0.001
                                            : knobPercent (settings, toneKnob::H) * 0.0048 + 0.02;
    envelope = envelope + (level - envelope) * glideStep (seconds * sampleRate);
    return clampF (envelope, 0.0f, 1.0f);
}

float filterDriveShaper (float x, float drivePercent)
{
    const float d = std::min (std::max (drivePercent, 0.0f), 100.0f) * 0.01f;
    if (d <= 0.00001f)
        return x;
    return std::tanh ((4.0f * d + 1.0f) * x) * d + (1.0f - d) * x;
}

double blendFilterResponse (double low, double band, double high, double position)
{
    const double p = std::min (std::max (position, 0.0), 2.0);
    if (p <= 1.0)
        return low + (band - low) * p;
    return band + (high - band) * (p - 1.0);
}

FilterResponse stateVariableStep (StateVariableMemories& m, double x, double g, double k)
{
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double w = x - m.q;
    const double band = a1 * m.p + a2 * w;
    const double low = m.q + a2 * m.p + a3 * w;
    m.p = 2.0 * band - m.p;
    m.q = 2.0 * low - m.q;
    return {low, band, x - k * band - low};
}

FilterResponse wahBandPass (StateVariableMemories& m, double x, double cutoffHz, float resonancePercent,
                            double sampleRate)
{
    const double q = 0.7 + 7.3 * (double)std::min (std::max (resonancePercent, 0.0f), 100.0f) * 0.01;
    const double f = std::min (std::max (cutoffHz, 20.0), std::max (0.45 * sampleRate, 40.0));
    return stateVariableStep (m, x, std::tan (pi * f / sampleRate), 1.0 / q);
}

float wahVoicing (double low, double band, float resonancePercent, float characterPercent)
{
    const double c = (double)std::min (std::max (resonancePercent, 0.0f), 100.0f) * 0.01;
    const double d = (double)std::min (std::max (characterPercent, 0.0f), 100.0f) * 0.01;
    const double y0 = 0.42 * low + (1.0 + 0.55 * c) * band;
    const double y1 = 0.1 * low + (1.35 + 1.05 * c) * band;
    const double y = y0 + (y1 - y0) * d;
    return (float)(std::tanh (1.08 * y / (1.0 + 0.32 * c)) / std::tanh (1.08));
}

double wahCutoffHz (float rangePercent, float positionPercent)
{
    const double r = (double)std::min (std::max (rangePercent, 0.0f), 100.0f) * 0.01;
    const double lowEdge = std::max (420.0 - 140.0 * r, 20.0);
    const double highEdge = std::max (1800.0 + 1400.0 * r, lowEdge + 1.0);
    const double p = (double)std::min (std::max (positionPercent, 0.0f), 100.0f) * 0.01;
    return lowEdge * std::pow (highEdge / lowEdge, p);
}

double autoWahCutoffHz (float basePercent, float envelope, bool sweepUp, float sweepRangePercent, double sampleRate)
{
    const double baseHz = 260.0 * std::pow (6.923076923076923, (double)clampF (basePercent, 0.0f, 100.0f) * 0.01);
    const double depth = (double)clampF (sweepRangePercent, 0.0f, 100.0f) * 0.03 + 0.25;
    const double direction = sweepUp ? 1.0 : -1.0;
    return std::min (std::max (baseHz * std::pow (2.0, (double)envelope * direction * depth), 180.0),
                     std::min (4200.0, 0.4 * sampleRate));
}

//==============================================================================
void StateVariableFilterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                         double sr)
{
    const float dryLeft = left, dryRight = right;
    smoothMultimode (*this, settings, sr, false);
    const double f = std::min (std::max (multimodeCutoffHz (*this, dryLeft, dryRight, settings, sr), 20.0), 0.245 * sr);
    const double g = std::tan (pi * f / sr);
    const double r = (double)clampF (resonance, 0.0f, 100.0f) * 0.01;
    const double k = 1.0 / (0.5 + 9.5 * r);

    // Drive at four times the rate: the input is interpolated up, shaped, and brought back
    // down by two one-poles at 0.45 of the base rate.
    const float d = knobPercent (settings, toneKnob::D) * 0.01f;
    const float smoothing = (float)(1.0 - std::exp (-twoPi * 0.45 / 4.0));
    auto drive = [&] (float input, float& previous, float& first, float& second)
    {
        for (int i = 1; i <= 4; ++i)
        {
            const float t = 0.25f * (float)i;
            const float x = previous + (input - previous) * t;
            const float y = std::tanh ((4.0f * d + 1.0f) * x) * d + (1.0f - d) * x;
            first = first + (y - first) * smoothing;
            second = second + (first - second) * smoothing;
        }
        previous = input;
        return second;
    };
    const float drivenLeft = drive (dryLeft, previousLeft, driveFirstLeft, driveSecondLeft);
    const float drivenRight = drive (dryRight, previousRight, driveFirstRight, driveSecondRight);

    auto stage = [&] (StateVariableMemories& m, double x)
    {
        const auto response = stateVariableStep (m, x, g, k);
        return blendFilterResponse (response.low, response.band, response.high, position);
    };
    const double firstLeft = stage (stages[0], drivenLeft);
    const double firstRight = stage (stages[1], drivenRight);
    const double secondLeft = stage (stages[2], firstLeft);
    const double secondRight = stage (stages[3], firstRight);

    const bool steep = settings.macro ('E') >= 50.0f;
    const float mix = mixAmount (mixGain);
    blendWithDry (left, steep ? secondLeft : firstLeft, dryLeft, mix);
    blendWithDry (right, steep ? secondRight : firstRight, dryRight, mix);
}

void LadderFilterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                  double sr)
{
    const float dryLeft = left, dryRight = right;
    smoothMultimode (*this, settings, sr, true);
    const double f = multimodeCutoffHz (*this, dryLeft, dryRight, settings, sr);
    const float g = (float)std::min (std::max (1.0 - std::exp (-twoPi * f / sr), 0.0001), 0.82);
    const float k = 3.65f * clampF (resonance, 0.0f, 100.0f) * 0.01f;
    const float drivePercent = settings.macro ('D');
    const bool steep = settings.macro ('E') >= 50.0f;

    auto channel = [&] (float* s, float x)
    {
        const float feedback = std::tanh (s[3] * (1.0f + 0.22f * k)) * k;
        const float u = filterDriveShaper (x - feedback, drivePercent);
        s[0] = s[0] + (u - s[0]) * g;
        s[1] = s[1] + (s[0] - s[1]) * g;
        s[2] = s[2] + (s[1] - s[2]) * g;
        s[3] = s[3] + (s[2] - s[3]) * g;
        const float low = steep ? s[3] : s[1];
        const float band = steep ? 1.8f * (s[1] - s[3]) : 1.8f * (s[0] - s[1]);
        return blendFilterResponse (low, band, x - low, position);
    };
    const float mix = mixAmount (mixGain);
    blendWithDry (left, channel (leftStages, dryLeft), dryLeft, mix);
    blendWithDry (right, channel (rightStages, dryRight), dryRight, mix);
}

void OtaFilterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sr)
{
    const float dryLeft = left, dryRight = right;
    smoothMultimode (*this, settings, sr, true);
    const double f = multimodeCutoffHz (*this, dryLeft, dryRight, settings, sr);
    const float g = (float)std::min (std::max (2.0 * std::sin (pi * f / sr), 0.0001), 0.92);
    const float k = 3.2f * clampF (resonance, 0.0f, 100.0f) * 0.01f;
    const float drivePercent = settings.macro ('D');
    const bool steep = settings.macro ('E') >= 50.0f;

    auto channel = [&] (float* s, float x)
    {
        const float t4 = std::tanh (s[3]);
        const float u = filterDriveShaper (x - t4 * k, drivePercent);
        s[0] = s[0] + (std::tanh (u) - std::tanh (s[0])) * g;
        s[1] = s[1] + (std::tanh (s[0]) - std::tanh (s[1])) * g;
        s[2] = s[2] + (std::tanh (s[1]) - std::tanh (s[2])) * g;
        s[3] = s[3] + (std::tanh (s[2]) - t4) * g;
        const float low = steep ? s[3] : s[1];
        const float band = steep ? 1.65f * (s[1] - s[3]) : 1.65f * (s[0] - s[1]);
        return blendFilterResponse (low, band, x - low, position);
    };
    const float mix = mixAmount (mixGain);
    blendWithDry (left, channel (leftStages, dryLeft), dryLeft, mix);
    blendWithDry (right, channel (rightStages, dryRight), dryRight, mix);
}

void SallenKeyFilterEngine::process (float& leftSample, float& rightSample, const EffectSlotSettings& settings,
                                     float mixGain, double sr)
{
    const float dryLeft = leftSample, dryRight = rightSample;
    smoothMultimode (*this, settings, sr, true);
    const double f = multimodeCutoffHz (*this, dryLeft, dryRight, settings, sr);
    const float g = (float)std::min (std::max (1.0 - std::exp (-twoPi * f / sr), 0.0001), 0.78);
    const float k = 1.78f * clampF (resonance, 0.0f, 100.0f) * 0.01f;
    const float drivePercent = settings.macro ('D');
    const bool steep = settings.macro ('E') >= 50.0f;

    auto channel = [&] (SallenKeySection* sections, float x)
    {
        SallenKeySection& s1 = sections[0];
        SallenKeySection& s2 = sections[1];
        const float u = filterDriveShaper (x, drivePercent);
        const float v = u - k * s1.b;
        s1.a = s1.a + (v - s1.a) * g;
        s1.b = s1.b + (s1.a - s1.b) * g;
        if (!steep)
            return blendFilterResponse (s1.b, 2.0f * (s1.a - s1.b), v - 2.0f * s1.a + s1.b, position);
        const float w = s1.b - k * s2.b;
        s2.a = s2.a + (w - s2.a) * g;
        s2.b = s2.b + (s2.a - s2.b) * g;
        return blendFilterResponse (s2.b, 1.5f * (s2.a - s2.b) + 1.1f * (s1.a - s1.b), x - s2.b, position);
    };
    const float mix = mixAmount (mixGain);
    blendWithDry (leftSample, channel (left, dryLeft), dryLeft, mix);
    blendWithDry (rightSample, channel (right, dryRight), dryRight, mix);
}

void WahFilterEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sr)
{
    const float dryLeft = left, dryRight = right;
    glide (position, settings.macro ('A'), wahStep (0.012, sr));
    glide (resonance, settings.macro ('B'), wahStep (0.018, sr));
    glide (range, settings.macro ('C'), wahStep (0.02, sr));
    glide (character, settings.macro ('E'), wahStep (0.02, sr));
    const double cutoff = wahCutoffHz (range, position);
    const float drivePercent = settings.macro ('D');

    auto channel = [&] (StateVariableMemories& m, float input)
    {
        const auto response = wahBandPass (m, filterDriveShaper (input, drivePercent), cutoff, resonance, sr);
        return wahVoicing (response.low, response.band, resonance, character);
    };
    const float mix = mixAmount (mixGain);
    blendWithDry (left, channel (leftMemories, dryLeft), dryLeft, mix);
    blendWithDry (right, channel (rightMemories, dryRight), dryRight, mix);
}

void AutoWahEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sr)
{
    const float dryLeft = left, dryRight = right;
    glide (base, settings.macro ('A'), wahStep (0.02, sr));
    glide (resonance, settings.macro ('B'), wahStep (0.018, sr));
    glide (sweepRange, settings.macro ('C'), wahStep (0.02, sr));
    glide (character, settings.macro ('I'), wahStep (0.02, sr));

    const double sensitivity = std::pow (32.0, (double)(knobPercent (settings, toneKnob::F) - 50.0f) * 0.01);
    const float level = (float)std::min ((double)peakOf (dryLeft, dryRight) * sensitivity * std::sqrt (0.5), 1.0);
    const double seconds = level > envelope ? knobPercent (settings, toneKnob::G) * 0.00079 + 0.001
                                            : knobPercent (settings, toneKnob::H) * 0.0067 + 0.03;
    envelope = clampF (envelope + (level - envelope) * glideStep (seconds * sr), 0.0f, 1.0f);

    const double cutoff = autoWahCutoffHz (base, envelope, settings.macro ('E') >= 50.0f, sweepRange, sr);
    const float drivePercent = settings.macro ('D');

    auto channel = [&] (StateVariableMemories& m, float input)
    {
        const auto response = wahBandPass (m, filterDriveShaper (input, drivePercent), cutoff, resonance, sr);
        return wahVoicing (response.low, response.band, resonance, character);
    };
    const float mix = mixAmount (mixGain);
    blendWithDry (left, channel (leftMemories, dryLeft), dryLeft, mix);
    blendWithDry (right, channel (rightMemories, dryRight), dryRight, mix);
}

} // namespace kelvo
