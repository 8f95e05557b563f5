#include "effects/filter/GraphicEqEngine.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

float clampedKnob (const EffectSlotSettings& settings, char letter)
{
    return std::min (std::max (settings.macro (letter), 0.0f), 100.0f);
}

// The "Output" knob M of both engines: -12..+12 dB.
float outputGain (const EffectSlotSettings& settings)
{
    return (float)eqMath::gainFromDb (((double)clampedKnob (settings, 'M') - 50.0) * 0.24);
}
} // namespace

//==============================================================================
double GraphicEqEngine::bandCentreHz (int band) noexcept
{
    return 31.25 * std::pow (2.0, (double)band);
}

void GraphicEqEngine::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto& band : bands)
        band.clearMemories ();
    smoothedGains.fill (50.0f);
    designCounter = designInterval - 1;
}

void GraphicEqEngine::design (const EffectSlotSettings& settings) noexcept
{
    const double range = (double)clampedKnob (settings, 'K') * 0.01 * 12.0 + 6.0;
    const double floor = std::max (range, 0.001);
    const double qBehaviour = (double)clampedKnob (settings, 'L') * 0.01;
    for (int i = 0; i < bandCount; ++i)
    {
        const double gainDb = ((double)smoothedGains[(size_t)i] - 50.0) * 0.02 * range;
        const double q = std::max (1.35 * (1.0 + 2.75 * qBehaviour * std::min (std::abs (gainDb) / floor, 1.0)), 0.1);
        designPeakingBiquad (bands[(size_t)i], sampleRate, bandCentreHz (i), gainDb, q);
    }
}

void GraphicEqEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept
{
    const float c = 1.0f - std::exp (-1.0f / std::max ((float)sampleRate * 0.015f, 1.0f));
    for (int i = 0; i < bandCount; ++i)
    {
        float& s = smoothedGains[(size_t)i];
        s = s + (settings.macros[(size_t)i] - s) * c;
    }
    if (++designCounter >= designInterval)
    {
        designCounter = 0;
        design (settings);
    }

    float wetLeft = left, wetRight = right;
    for (auto& band : bands)
    {
        wetLeft = band.processLeft (wetLeft);
        wetRight = band.processRight (wetRight);
    }
    const float gain = outputGain (settings);
    const float g = std::min (std::max (mixGain, 0.0f), 1.0f);
    left = g * gain * wetLeft + (1.0f - g) * left;
    right = g * gain * wetRight + (1.0f - g) * right;
}

//==============================================================================
void DynamicParametricEqEngine::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto& band : bands)
        band.clearMemories ();
    detectors.fill (EqBandDetector{});
    bandGainDb.fill (0.0f);
}

void DynamicParametricEqEngine::processBand (int band, float d, const BandKnobs& knobs, float ratio, bool triggerBelow,
                                             float attackSeconds, float releaseSeconds) noexcept
{
    const double sr = sampleRate;
    const double fc = eqFrequencyHz (knobs.frequency);
    const double q = (double)std::min (std::max (knobs.q, 0.0f), 100.0f) * 0.0565 + 0.35;
    const float threshold = std::min (std::max (knobs.threshold, 0.0f), 100.0f) * 0.6f - 60.0f;
    const float range = (std::min (std::max (knobs.range, 0.0f), 100.0f) - 50.0f) * 0.24f;

    // The detector listens to one octave-ish band around the centre, wider for a low Q.
    const double fd = std::min (std::max (fc, 30.0), 0.4 * sr);
    const double bw = std::min (std::max (1.5 / std::max (q, 0.25), 0.18), 2.5);
    const double k = std::pow (2.0, bw / 2.0);
    const double fLo = std::max (fd / k, 20.0);
    const double fHi = std::min (fd * k, 0.45 * sr);

    EqBandDetector& det = detectors[(size_t)band];
    det.lowState = det.lowState + (float)(1.0 - std::exp (-twoPi * fLo / sr)) * (d - det.lowState);
    det.highState = det.highState + (float)(1.0 - std::exp (-twoPi * fHi / sr)) * (d - det.highState);
    const float level = std::abs (det.highState - det.lowState);
    const float srF = (float)sr;
    const float t = level > det.envelope ? attackSeconds : releaseSeconds;
    det.envelope = det.envelope + (1.0f - std::exp (-1.0f / (srF * t))) * (level - det.envelope);

    const float levelDb = std::max (20.0f * std::log10 (std::max (det.envelope, 1e-6f)), -100.0f);
    const float over = std::max (triggerBelow ? threshold - levelDb : levelDb - threshold, 0.0f);
    const float amount = std::min (std::max ((1.0f - 1.0f / std::max (ratio, 1.0f)) * over / 12.0f, 0.0f), 1.0f);
    const float target = range * amount;

    float& gainDb = bandGainDb[(size_t)band];
    const double seconds =
        std::max ((double)(std::abs (target) > std::abs (gainDb) ? attackSeconds : releaseSeconds), 1e-6);
    const double a = std::exp (-1.0 / std::max (seconds * sr, 1.0));
    gainDb = gainDb + (float)(1.0 - a) * (target - gainDb);

    designPeakingBiquad (bands[(size_t)band], sr, fc, gainDb, q);
}

void DynamicParametricEqEngine::process (float& left, float& right, const EffectSlotSettings& settings,
                                         float mixGain) noexcept
{
    const float attack = clampedKnob (settings, 'J') * 0.00099f + 0.001f;
    const float release = clampedKnob (settings, 'K') * 0.0098f + 0.02f;
    const float ratio = clampedKnob (settings, 'I') / 100.0f * 9.0f + 1.0f;
    const bool triggerBelow = settings.macro ('L') >= 50.0f;

    const float sensitivity = (float)std::pow (4.0, ((double)clampedKnob (settings, 'N') - 50.0) * 0.02);
    const float d = sensitivity * (left + right) * 0.5f;
    processBand (0, d, {settings.macro ('A'), settings.macro ('B'), settings.macro ('C'), settings.macro ('D')}, ratio,
                 triggerBelow, attack, release);
    processBand (1, d, {settings.macro ('E'), settings.macro ('F'), settings.macro ('G'), settings.macro ('H')}, ratio,
                 triggerBelow, attack, release);

    float wetLeft = bands[1].processLeft (bands[0].processLeft (left));
    float wetRight = bands[1].processRight (bands[0].processRight (right));
    const float gain = outputGain (settings);
    const float g = std::min (std::max (mixGain, 0.0f), 1.0f);
    left = g * gain * wetLeft + (1.0f - g) * left;
    right = g * gain * wetRight + (1.0f - g) * right;
}

} // namespace kelvo
