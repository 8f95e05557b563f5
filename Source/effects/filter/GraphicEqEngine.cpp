/*
 * Runs two stereo equalisers one sample pair at a time, each a chain of peaking biquads in series
 * followed by an output gain and a dry/wet blend. The graphic one glides its band knobs and
 * redesigns its biquads at intervals. The dynamic one measures the dry input in two bands and
 * steers each band's gain from that level. Both store the sample rate and clear the filter
 * memories in prepare, which must run before process and after a rate change. Costly results are
 * kept and worked out again only when their inputs move.
 */
#include "effects/filter/GraphicEqEngine.h"

#include "effects/filter/PairedBiquad.h"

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
    // One short of the interval, so the first process call after prepare already designs the bands
    // instead of running 24 samples on old coefficients.
    designCounter = designInterval - 1;
    // One-pole step with a 15 ms time constant: at 48 kHz that is 720 samples and a step of about
    // 0.0014. The lower limit of 1 keeps the division valid at a rate of zero.
    glideStep = 1.0f - std::exp (-1.0f / std::max ((float)sampleRate * 0.015f, 1.0f));
    designed = false;
    outputKnown = false;
}

void GraphicEqEngine::design (const EffectSlotSettings& settings) noexcept
{
    const float rangeKnob = clampedKnob (settings, 'K'), qKnob = clampedKnob (settings, 'L');
    // Exact float comparison works here because a glide that has come to rest repeats the same
    // values, so steady knobs cost no redesign.
    if (designed && smoothedGains == designedGains && rangeKnob == designedRange && qKnob == designedQBehaviour)
        return;
    designed = true;
    designedGains = smoothedGains;
    designedRange = rangeKnob;
    designedQBehaviour = qKnob;
    const double range = (double)clampedKnob (settings, 'K') * 0.01 * 12.0 + 6.0;
    const double floor = std::max (range, 0.001);
    const double qBehaviour = (double)clampedKnob (settings, 'L') * 0.01;
    for (int i = 0; i < bandCount; ++i)
    {
        // K sets the reach from 6 to 18 dB. With K at 50 the range is 12, so a band at 75 gets 25
        // * 0.02 * 12 = 6 dB.
        const double gainDb = ((double)smoothedGains[(size_t)i] - 50.0) * 0.02 * range;
        // Boost and cut narrow the band alike. Half the range with L at 100 gives 1.35 * (1 + 2.75
        // * 0.5), about 3.2, while a flat band stays at 1.35.
        const double q = std::max (1.35 * (1.0 + 2.75 * qBehaviour * std::min (std::abs (gainDb) / floor, 1.0)), 0.1);
        designPeakingBiquad (bands[(size_t)i], sampleRate, bandCentreHz (i), gainDb, q);
    }
}

void GraphicEqEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept
{
    const float c = glideStep;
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

    __m128d wet = pairedBiquad::load (left, right);
    for (auto& band : bands)
        wet = pairedBiquad::run (band, wet);
    float wetLeft, wetRight;
    pairedBiquad::store (wet, wetLeft, wetRight);
    // Saves a power function per sample; the flag forces the first calculation after prepare, when
    // the stored knob value cannot be relied on.
    if (!outputKnown || settings.macro ('M') != outputKnob)
    {
        outputKnob = settings.macro ('M');
        output = outputGain (settings);
        outputKnown = true;
    }
    const float gain = output;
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
    // The settled values depend on the rate as well as the knobs, so they are dropped together
    // with the designs.
    settled = SettledKnobs ();
    for (auto& b : bandSettings)
        b.designed = false;
}

void DynamicParametricEqEngine::settleBand (int band, const BandKnobs& knobs, float attackSeconds,
                                            float releaseSeconds) noexcept
{
    const double sr = sampleRate;
    BandSettings& b = bandSettings[(size_t)band];
    b.fc = eqFrequencyHz (knobs.frequency);
    b.q = (double)std::min (std::max (knobs.q, 0.0f), 100.0f) * 0.0565 + 0.35;
    b.threshold = std::min (std::max (knobs.threshold, 0.0f), 100.0f) * 0.6f - 60.0f;
    b.range = (std::min (std::max (knobs.range, 0.0f), 100.0f) - 50.0f) * 0.24f;

    // The detector listens to one octave-ish band around the centre, wider for a low Q.
    const double fd = std::min (std::max (b.fc, 30.0), 0.4 * sr);
    // Width in octaves, 0.18 to 2.5. A Q of 1 gives 1.5 octaves, so a 1 kHz centre listens from
    // about 595 to 1682 Hz.
    const double bw = std::min (std::max (1.5 / std::max (b.q, 0.25), 0.18), 2.5);
    const double k = std::pow (2.0, bw / 2.0);
    const double fLo = std::max (fd / k, 20.0);
    const double fHi = std::min (fd * k, 0.45 * sr);
    b.lowStep = (float)(1.0 - std::exp (-twoPi * fLo / sr));
    b.highStep = (float)(1.0 - std::exp (-twoPi * fHi / sr));

    const float srF = (float)sr;
    b.attackStep = 1.0f - std::exp (-1.0f / (srF * attackSeconds));
    b.releaseStep = 1.0f - std::exp (-1.0f / (srF * releaseSeconds));
    auto gainStep = [sr] (float seconds)
    {
        const double t = std::max ((double)seconds, 1e-6);
        return (float)(1.0 - std::exp (-1.0 / std::max (t * sr, 1.0)));
    };
    b.gainAttackStep = gainStep (attackSeconds);
    b.gainReleaseStep = gainStep (releaseSeconds);
    // Frequency or Q may have moved while the gain stood still, which the gain comparison in
    // processBand would miss.
    b.designed = false;
}

void DynamicParametricEqEngine::processBand (int band, float d) noexcept
{
    BandSettings& b = bandSettings[(size_t)band];
    EqBandDetector& det = detectors[(size_t)band];
    det.lowState = det.lowState + b.lowStep * (d - det.lowState);
    det.highState = det.highState + b.highStep * (d - det.highState);
    // The faster low-pass minus the slower one leaves what lies between the two edges.
    const float level = std::abs (det.highState - det.lowState);
    det.envelope = det.envelope + (level > det.envelope ? b.attackStep : b.releaseStep) * (level - det.envelope);

    // With no range the band stays where it is whatever the level.
    float target = 0.0f;
    if (b.range != 0.0f)
    {
        const float levelDb = std::max (20.0f * std::log10 (std::max (det.envelope, 1e-6f)), -100.0f);
        const float over = std::max (triggerBelow ? b.threshold - levelDb : levelDb - b.threshold, 0.0f);
        // Ratio 4 at 8 dB past the threshold gives 0.75 * 8 / 12 = 0.5, half the range. A ratio of
        // 1 gives no movement at all.
        const float amount = std::min (std::max ((1.0f - 1.0f / std::max (ratio, 1.0f)) * over / 12.0f, 0.0f), 1.0f);
        target = b.range * amount;
    }

    float& gainDb = bandGainDb[(size_t)band];
    // Magnitudes are compared so that moving away from 0 dB uses the attack for cuts as well as
    // boosts, and returning uses the release.
    const float step = std::abs (target) > std::abs (gainDb) ? b.gainAttackStep : b.gainReleaseStep;
    gainDb = gainDb + step * (target - gainDb);

    // The biquad is the same for the same gain: it is designed again only when the gain moved.
    if (!b.designed || gainDb != b.designedGainDb)
    {
        designPeakingBiquad (bands[(size_t)band], sampleRate, b.fc, gainDb, b.q);
        b.designedGainDb = gainDb;
        b.designed = true;
    }
}

void DynamicParametricEqEngine::process (float& left, float& right, const EffectSlotSettings& settings,
                                         float mixGain) noexcept
{
    if (settled.changed (settings, sampleRate))
    {
        // Attack runs from 1 to 100 ms, and release below from 20 ms to 1 s; neither can reach
        // zero, which settleBand divides by.
        const float attack = clampedKnob (settings, 'J') * 0.00099f + 0.001f;
        const float release = clampedKnob (settings, 'K') * 0.0098f + 0.02f;
        ratio = clampedKnob (settings, 'I') / 100.0f * 9.0f + 1.0f;
        triggerBelow = settings.macro ('L') >= 50.0f;
        // Detector gain from 0.25 to 4, with 1 at knob 50; it shifts the level compared with the
        // threshold, not the audio itself.
        sensitivity = (float)std::pow (4.0, ((double)clampedKnob (settings, 'N') - 50.0) * 0.02);
        output = outputGain (settings);
        settleBand (0, {settings.macro ('A'), settings.macro ('B'), settings.macro ('C'), settings.macro ('D')}, attack,
                    release);
        settleBand (1, {settings.macro ('E'), settings.macro ('F'), settings.macro ('G'), settings.macro ('H')}, attack,
                    release);
    }

    const float d = sensitivity * (left + right) * 0.5f;
    // Both detectors hear the unfiltered input, so one band's gain cannot trigger the other. They
    // run before the filters because processBand may redesign the biquads used for this same
    // sample.
    processBand (0, d);
    processBand (1, d);

    float wetLeft = bands[1].processLeft (bands[0].processLeft (left));
    float wetRight = bands[1].processRight (bands[0].processRight (right));
    const float gain = output;
    const float g = std::min (std::max (mixGain, 0.0f), 1.0f);
    left = g * gain * wetLeft + (1.0f - g) * left;
    right = g * gain * wetRight + (1.0f - g) * right;
}

} // namespace kelvo
