/*
 * Filters one stereo sample through a serial biquad chain: one or two high-pass sections, four
 * peaking bands, one or two low-pass sections, then a mix with the untouched input. process()
 * first glides the knobs, then redesigns the sections whose smoothed knobs have left the values
 * they were designed from, and filters last. prepare() has to run first, because the glide step
 * and the designs depend on its sample rate. Once a glide moves nothing, the control work is
 * skipped until a knob or the rate changes.
 */
#include "effects/filter/MinimumPhaseEqEngine.h"

#include "effects/filter/PairedBiquad.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
// In knob percent, so a redesign waits for a move of more than a thousandth of one percent.
constexpr float designTolerance = 0.001f;

// Normalised frequency of an EQ percentage, kept inside the stable range.
double normalisedFrequency (double percent, double sampleRate)
{
    // At 44100 Hz the limits are 4.41 Hz and 19845 Hz. Staying below half the rate keeps sin (w),
    // and so alpha, positive in the designs.
    return std::min (std::max (eqFrequencyHz (percent) / sampleRate, 0.0001), 0.45);
}

bool moved (const std::array<float, 4>& smoothed, const std::array<float, 4>& designed)
{
    for (size_t i = 0; i < smoothed.size (); ++i)
        if (std::abs (smoothed[i] - designed[i]) > designTolerance)
            return true;
    return false;
}
} // namespace

void MinimumPhaseEqEngine::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // A 15 ms time constant: at 48000 Hz the step is 1 - exp (-1/720), about 0.00139 of the
    // remaining distance per sample.
    glideStep = 1.0f - std::exp (-1.0f / ((float)sampleRate * 0.015f));
    for (auto* group :
         {&bands[0], &bands[1], &bands[2], &bands[3], &highPass[0], &highPass[1], &lowPass[0], &lowPass[1]})
        group->clearMemories ();
    for (auto& section : highPass)
        designPassSection (section, 0.0f, true);
    for (auto& section : lowPass)
        designPassSection (section, 100.0f, false);
    designedHighPass = 0.0f;
    designedHighPassStages = 1;
    designedLowPass = 100.0f;
    designedLowPassStages = 1;
    // -1 lies outside the 0..100 knob range, so the next process() finds every band moved and
    // designs it at the new rate.
    designedGains.fill (-1.0f);
    designedFrequencies.fill (-1.0f);
    designedQs.fill (-1.0f);
    settled = SettledKnobs ();
    resting = false;
}

void MinimumPhaseEqEngine::designBands (const std::array<float, 4>& gains, const std::array<float, 4>& frequencies,
                                        const std::array<float, 4>& qs) noexcept
{
    for (size_t i = 0; i < bands.size (); ++i)
    {
        // 0..100 becomes -12..+12 dB, so a knob at 75 gives +6 dB. Dividing by 40 instead of 20
        // makes a the square root of the linear gain (1.41 here); the centre gain is the ratio of
        // alpha * a to alpha / a, which is a squared.
        const double gainDb = ((double)gains[i] - 50.0) * 0.24;
        const double a = std::pow (10.0, gainDb / 40.0);
        const double w = twoPi * normalisedFrequency (frequencies[i], sampleRate);
        // Q runs from 0.25 to 5 over the knob, with 2.625 in the middle.
        const double q = std::max ((double)qs[i] * 0.0475 + 0.25, 0.1);
        const double alpha = std::sin (w) / (2.0 * q);
        const double a0 = 1.0 + alpha / a;
        EqBiquad& b = bands[i];
        b.b0 = (1.0 + alpha * a) / a0;
        b.b1 = -2.0 * std::cos (w) / a0;
        b.a1 = b.b1;
        b.b2 = (1.0 - alpha * a) / a0;
        b.a2 = (1.0 - alpha / a) / a0;
    }
}

void MinimumPhaseEqEngine::designPassSection (EqBiquad& section, float percent, bool highPassSection) const noexcept
{
    const double w = twoPi * normalisedFrequency (percent, sampleRate);
    const double cosW = std::cos (w);
    // The Butterworth Q of 1 / sqrt (2) put into sin (w) / (2 Q).
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;
    if (highPassSection)
    {
        section.b0 = (1.0 + cosW) / 2.0 / a0;
        section.b1 = -(1.0 + cosW) / a0;
    }
    else
    {
        section.b0 = (1.0 - cosW) / 2.0 / a0;
        section.b1 = (1.0 - cosW) / a0;
    }
    section.b2 = section.b0;
    section.a1 = -2.0 * cosW / a0;
    section.a2 = (1.0 - alpha) / a0;
}

void MinimumPhaseEqEngine::process (float& left, float& right, const EffectSlotSettings& settings,
                                    float mixGain) noexcept
{
    const int highPassStages = settings.macro ('N') >= 50.0f ? 2 : 1;
    const int lowPassStages = settings.macro ('P') >= 50.0f ? 2 : 1;
    // The knob check stands first so that it runs on every sample, even while a glide is still
    // under way.
    if (settled.changed (settings, sampleRate) || !resting)
    {
        const float c = glideStep;
        bool glided = false;
        auto glide = [c, &glided] (float& s, float target)
        {
            // The glide ends when the step is too small to change the float, which can be slightly
            // short of the target; waiting for equality with the target might never end.
            const float next = s + (target - s) * c;
            glided = glided || next != s;
            s = next;
        };
        const char gainKnobs[4] = {'A', 'B', 'E', 'G'};
        const char frequencyKnobs[4] = {'C', 'D', 'F', 'H'};
        const char qKnobs[4] = {'I', 'J', 'K', 'L'};
        // Knobs outside 0..100 (a damaged record) act as their nearest end: a band
        // gain of 992 % would otherwise be +226 dB.
        auto percent = [&settings] (char letter)
        { return std::min (std::max (settings.macro (letter), 0.0f), 100.0f); };
        for (size_t i = 0; i < 4; ++i)
        {
            glide (smoothedGains[i], percent (gainKnobs[i]));
            glide (smoothedFrequencies[i], percent (frequencyKnobs[i]));
            glide (smoothedQs[i], percent (qKnobs[i]));
        }
        glide (smoothedHighPass, percent ('M'));
        glide (smoothedLowPass, percent ('O'));

        // Compared with the last design, not the last sample, so a slow glide still adds up to a
        // redesign.
        if (moved (smoothedGains, designedGains) || moved (smoothedFrequencies, designedFrequencies) ||
            moved (smoothedQs, designedQs))
        {
            designBands (smoothedGains, smoothedFrequencies, smoothedQs);
            designedGains = smoothedGains;
            designedFrequencies = smoothedFrequencies;
            designedQs = smoothedQs;
        }

        // A pass filter is redesigned when its frequency moved or its slope switched; a
        // second section switched in starts from cleared memories so no stale state clicks.
        auto updatePass = [this] (std::array<EqBiquad, 2>& sections, float smoothed, float& designed,
                                  int& designedStages, int stages, bool highPassSection)
        {
            if (std::abs (smoothed - designed) <= designTolerance && stages == designedStages)
                return;
            for (auto& section : sections)
                designPassSection (section, smoothed, highPassSection);
            if (stages > designedStages)
                sections[1].clearMemories ();
            designed = smoothed;
            designedStages = stages;
        };
        updatePass (highPass, smoothedHighPass, designedHighPass, designedHighPassStages, highPassStages, true);
        updatePass (lowPass, smoothedLowPass, designedLowPass, designedLowPassStages, lowPassStages, false);
        resting = !glided;
    }

    const float dryLeft = left, dryRight = right;
    __m128d wet = pairedBiquad::load (left, right);
    for (int s = 0; s < highPassStages; ++s)
        wet = pairedBiquad::run (highPass[(size_t)s], wet);
    for (auto& band : bands)
        wet = pairedBiquad::run (band, wet);
    for (int s = 0; s < lowPassStages; ++s)
        wet = pairedBiquad::run (lowPass[(size_t)s], wet);
    float wetLeft, wetRight;
    pairedBiquad::store (wet, wetLeft, wetRight);

    // The gain is limited so the two weights stay within 0..1 and add up to one.
    const float g = std::min (std::max (mixGain, 0.0f), 1.0f);
    left = g * wetLeft + (1.0f - g) * dryLeft;
    right = g * wetRight + (1.0f - g) * dryRight;
}

} // namespace kelvo
