/*
 * Pulls a stereo signal toward the notes of a chosen key and scale, one sample pair per call.
 * Three engines work out a correction in semitones from the last note-on frequency, not from the
 * audio, glide toward it and pass the glided value to a delay-line shifter or a pair of vocoders.
 * The fourth hands key and scale to spectral vocoders, which use the same nearest-note search for
 * each peak they find. Wet output is then scaled and mixed with the dry input in place. prepare
 * must run before process, because it sizes the shifter rings and sets the rate of the vocoders.
 */
#include "effects/pitch/PitchCorrectionEffectEngines.h"

#include "effects/pitch/PitchHarmonyEffectEngines.h"
#include "effects/primitives/PhaseMath.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
using phaseMath::pi;
using phaseMath::twoPi;

float percent (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp (s.macro (letter), 0.0f, 100.0f);
}

float fraction (const EffectSlotSettings& s, char letter) noexcept
{
    return percent (s, letter) / 100.0f;
}

// The C++ remainder takes the sign of its dividend, so -1 gives -1 and is moved up to 11; the bit
// shifts below need 0..11.
int mod12 (long x) noexcept
{
    const auto m = (int)(x % 12);
    return m < 0 ? m + 12 : m;
}

float outputGain (const EffectSlotSettings& s) noexcept
{
    return 0.65f + 0.7f * fraction (s, 'I');
}

// The gain applies to the wet part alone, so a mix of 0 returns the input unchanged. left and
// right must still hold the dry samples here, because they are read as the dry part and then
// overwritten.
void blend (float& left, float& right, float wetL, float wetR, float gain, float mixGain) noexcept
{
    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    left = m * gain * wetL + (1.0f - m) * left;
    right = m * gain * wetR + (1.0f - m) * right;
}

// One-pole glide of a correction towards its target with time constant `seconds`.
// `seconds` comes from knob D alone, so the knob and the rate key the factor.
void glide (float& smoothed, float target, double seconds, float knob, double sampleRate,
            LastResult<2, 1>& factor) noexcept
{
    const std::array<float, 2> inputs{knob, (float)sampleRate};
    // Since the key holds the knob and not the seconds, a cache must serve one knob-to-seconds
    // mapping only; each engine therefore has its own. The time is kept to at least one sample, so
    // c is never below exp(-1), about 0.37.
    if (!factor.holds (inputs))
        factor.store (inputs, {(float)std::exp (-1.0 / std::max (std::max (seconds, 0.00001) * sampleRate, 1.0))});
    const float c = factor.results[0];
    // The remaining distance shrinks by c per sample, leaving about 37 % after the time constant.
    // For 25 ms at 48 kHz that is 1200 samples and c is about 0.99917.
    smoothed += (target - smoothed) * (1.0f - c);
}

// The correction target from the note-on frequency and knobs A..C, worked out when one of them changes.
float correctionTarget (LastResult<4, 1>& cache, const EffectSlotSettings& settings, float lastNoteOnHz,
                        float toleranceCents) noexcept
{
    const std::array<float, 4> inputs{lastNoteOnHz, settings.macro ('A'), settings.macro ('B'), settings.macro ('C')};
    // toleranceCents is not among the inputs, so a cache must always be used with the same
    // tolerance; both callers pass 0. An engine with a variable tolerance needs a wider key.
    if (!cache.holds (inputs))
        cache.store (inputs, {(float)scaleCorrectionSemitones (lastNoteOnHz, keyIndexFromKnob (settings.macro ('A')),
                                                               correctionScaleIndex (settings.macro ('B')),
                                                               fraction (settings, 'C'), toleranceCents)});
    return cache.results[0];
}
} // namespace

int correctionScaleIndex (float value) noexcept
{
    // Each index covers a quarter of the knob's travel, centred on 0, 25, 50, 75 and 100: 12 gives
    // 0, 12.5 rounds up to 1 and 87.5 already gives 4.
    return std::clamp ((int)std::lround (4.0f * std::clamp (value, 0.0f, 100.0f) / 100.0f), 0, 4);
}

int nearestScaleNote (double note, int key, int scaleIndex) noexcept
{
    const long r = std::lround (note);
    const int k = mod12 (key);
    // An index outside 1..harmonyScaleCount keeps the full mask, so every semitone is allowed.
    const bool chromatic = scaleIndex <= 0 || scaleIndex > harmonyScaleCount;
    // Pitch classes of the scale, bit c for class c above the key.
    unsigned allowed = 0xfffu;
    if (!chromatic)
    {
        allowed = 0;
        for (int degree : harmonyScaleDegrees[(size_t)std::clamp (scaleIndex - 1, 0, harmonyScaleCount - 1)])
            allowed |= 1u << mod12 (degree);
    }
    const auto inScale = [&] (long candidate) { return ((allowed >> mod12 (candidate - k)) & 1u) != 0; };
    // Of the allowed candidates r - 12 .. r + 12 only the nearest at or below the note and the nearest
    // above it can be nearest: the distance falls toward the note and rises past it (exactly, for
    // whole numbers this close to the note). Of two equally near, the lower one.
    const long below = (double)r <= note ? r : r - 1;
    // With 60.5 and all notes allowed, r rounds to 61, below becomes 60 and the search starts from
    // 60 and 61; both are 0.5 away, so 60 wins.
    long lower = below, upper = below + 1;
    // Each search spans at least twelve successive notes and so meets every pitch class. The
    // bounds matter for an empty mask, which would otherwise loop without end; both searches then
    // fail and r is returned.
    while (lower >= r - 12 && !inScale (lower))
        --lower;
    while (upper <= r + 12 && !inScale (upper))
        ++upper;
    const bool hasLower = lower >= r - 12, hasUpper = upper <= r + 12;
    if (hasLower && hasUpper)
        return (int)(std::abs ((double)lower - note) <= std::abs ((double)upper - note) ? lower : upper);
    if (hasLower)
        return (int)lower;
    return (int)(hasUpper ? upper : r);
}

double scaleCorrectionSemitones (double hz, int key, int scaleIndex, float strength, float toleranceCents) noexcept
{
    // Written as a negation so that NaN is rejected along with zero and negative frequencies,
    // before the logarithm.
    if (!(hz > 0.0) || !std::isfinite (hz))
        return 0.0;
    // Fractional note number with 440 Hz at 69. 450 Hz gives about 69.39, so with all notes
    // allowed d is about -0.39 and a strength of 0.5 returns about -0.19.
    const double m = 12.0 * std::log2 (hz / 440.0) + 69.0;
    double d = (double)nearestScaleNote (m, key, scaleIndex) - m;
    // The tolerance is all or nothing: within it the note is left alone, beyond it the whole
    // distance is corrected, not just the excess. 450 Hz is 39 cents off, so a tolerance of 45
    // leaves it as it is.
    if ((double)toleranceCents >= std::abs (d) * 100.0)
        d = 0.0;
    return d * (double)std::clamp (strength, 0.0f, 1.0f);
}

//==============================================================================
void CorrectionShifter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // 180 ms of history covers the longest window of 120 ms that process asks for. At 48 kHz that
    // is about 8640 samples against 5760.
    const auto size = (size_t)std::max (1, (int)(0.18 * newSampleRate));
    ringLeft.assign (size, 0.0f);
    ringRight.assign (size, 0.0f);
    reset ();
}

void CorrectionShifter::reset () noexcept
{
    std::fill (ringLeft.begin (), ringLeft.end (), 0.0f);
    std::fill (ringRight.begin (), ringRight.end (), 0.0f);
    writePosition = 0;
    phase = 0.0;
}

void CorrectionShifter::process (float left, float right, float semitones, float windowKnob, float offsetKnob,
                                 float& outLeft, float& outRight) noexcept
{
    // The input is the default result, used as it is for an unprepared ring or a negligible shift.
    outLeft = left;
    outRight = right;
    if (ringLeft.empty ())
        return;
    // Written even when no shift is applied, so that the taps find recent audio as soon as one
    // starts.
    ringLeft[(size_t)writePosition] = left;
    ringRight[(size_t)writePosition] = right;

    // Below a tenth of a cent the input passes without delay and the phase stands still.
    if (std::abs (semitones) >= 0.001f)
    {
        // Knob 0..100 gives a window of 20..120 ms, so 30 at 48 kHz is 2400 samples. The cap keeps
        // the longest delay four samples short of the ring, leaving room for the neighbours of a
        // cubic read.
        const double w = std::min ((double)(std::clamp (windowKnob, 0.0f, 100.0f) + 20.0f) * 0.001 * sampleRate,
                                   (double)ringLeft.size () - 4.0);
        // A tap's delay is its phase times w, so it changes by 1 - ratio samples per sample and
        // the tap reads at the shifted speed. At +12 semitones the ratio is 2 and the delay
        // shrinks by one sample each time.
        phase = phaseMath::fraction (phase + (1.0 - std::pow (2.0, (double)semitones / 12.0)) / w);
        // The right channel's taps run a little ahead or behind, up to 4 % of a window.
        const double offset = ((double)std::clamp (offsetKnob, 0.0f, 100.0f) / 100.0 - 0.5) * 0.08;
        float sumL = 0.0f, sumR = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            const double p = phaseMath::fraction (phase + 0.25 * k);
            // The weight is zero at p = 0, where the delay jumps between 0 and w, which hides the
            // jump. The right channel keeps this weight although its delay is offset by up to 0.04
            // of a window, so its jump falls where the weight is at most about 0.016.
            const auto weight = (float)(0.5 - 0.5 * std::cos (twoPi * p));
            sumL += weight * readRingCubic (ringLeft, writePosition, p * w);
            sumR += weight * readRingCubic (ringRight, writePosition, phaseMath::fraction (p + offset) * w);
        }
        // Four Hann windows a quarter apart add up to 2.
        outLeft = 0.5f * sumL;
        outRight = 0.5f * sumR;
    }

    // Advanced only after the reads, so during them writePosition still marks the sample just
    // stored.
    if (++writePosition >= (int)ringLeft.size ())
        writePosition = 0;
}

//==============================================================================
void NaturalCorrectionEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                       double sampleRate, float lastNoteOnHz) noexcept
{
    // The tolerance (knob E) is part of the key here.
    const std::array<float, 5> inputs{lastNoteOnHz, settings.macro ('A'), settings.macro ('B'), settings.macro ('C'),
                                      settings.macro ('E')};
    if (!toleratedTarget.holds (inputs))
        toleratedTarget.store (
            inputs, {(float)scaleCorrectionSemitones (lastNoteOnHz, keyIndexFromKnob (settings.macro ('A')),
                                                      correctionScaleIndex (settings.macro ('B')),
                                                      fraction (settings, 'C'), 45.0f * fraction (settings, 'E'))});
    // Knob E sets a tolerance of 0..45 cents. In the chromatic scale no note is more than 50 cents
    // off, so at E = 100 only notes almost midway between two semitones are corrected.
    const float target = toleratedTarget.results[0];
    // 300 ms at D = 0 down to 15 ms at D = 100.
    glide (smoothedCorrection, target, 0.015 + 0.285 * (1.0 - (double)fraction (settings, 'D')), settings.macro ('D'),
           sampleRate, glideFactor);
    float wetL, wetR;
    shifter.process (left, right, smoothedCorrection, settings.macro ('G'), settings.macro ('H'), wetL, wetR);
    blend (left, right, wetL, wetR, outputGain (settings), mixGain);
}

void HardTuneCorrectionEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                        double sampleRate, float lastNoteOnHz) noexcept
{
    // Without a tolerance even the smallest distance from an allowed note is corrected, in
    // proportion to knob C.
    const float target = correctionTarget (correction, settings, lastNoteOnHz, 0.0f);
    // 25 ms at D = 0 down to 0.5 ms at D = 100.
    glide (smoothedCorrection, target, (0.5 + 24.5 * (1.0 - (double)fraction (settings, 'D'))) * 0.001,
           settings.macro ('D'), sampleRate, glideFactor);
    float wetL, wetR;
    shifter.process (left, right, smoothedCorrection, settings.macro ('G'), settings.macro ('H'), wetL, wetR);
    blend (left, right, wetL, wetR, outputGain (settings), mixGain);
}

void FormantSafeCorrectionEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                           double sampleRate, float lastNoteOnHz) noexcept
{
    const float target = correctionTarget (correction, settings, lastNoteOnHz, 0.0f);
    // 163 ms at D = 0 down to 3 ms at D = 100.
    glide (smoothedCorrection, target, 0.003 + 0.16 * (1.0 - (double)fraction (settings, 'D')), settings.macro ('D'),
           sampleRate, glideFactor);
    // The shifters read these only on the call that completes a hop.
    const bool due = vocoderLeft.frameDueNext () || vocoderRight.frameDueNext ();
    // Off the hop the neutral values stand in, which saves the knob work on most samples. due has
    // to be taken before either vocoder runs, as processing a sample moves it on.
    const float lock = due ? fraction (settings, 'H') : 0.0f;
    const float formant = due ? fraction (settings, 'E') : 0.0f;
    // 3 to 24 over knob G; 50 gives 10.5, rounded up to 11, hence 14.
    const int width = due ? 3 + (int)std::lround (21.0f * fraction (settings, 'G')) : 8;
    const float wetL = vocoderLeft.processSample (left, smoothedCorrection, lock, 0.12f, 0.6f, formant, width);
    const float wetR = vocoderRight.processSample (right, smoothedCorrection, lock, 0.12f, 0.6f, formant, width);
    blend (left, right, wetL, wetR, outputGain (settings), mixGain);
}

void PolyphonicSpectralCorrectionEngine::process (float& left, float& right, const EffectSlotSettings& settings,
                                                  float mixGain) noexcept
{
    // The vocoders read these only on the call that completes a hop.
    const bool due = vocoderLeft.frameDueNext () || vocoderRight.frameDueNext ();
    // No note-on frequency or glided correction is needed here: the vocoder measures each peak's
    // frequency and finds its own nearest allowed note.
    const int key = due ? keyIndexFromKnob (settings.macro ('A')) : 0;
    const int scale = due ? correctionScaleIndex (settings.macro ('B')) : 0;
    const float strength = due ? fraction (settings, 'C') : 0.0f;
    const float threshold = due ? fraction (settings, 'D') : 0.0f;
    // 3 to 40 bins on either side of a peak, inside the 2..48 the vocoder clamps to; E = 50 gives
    // 22.
    const int region = due ? 3 + (int)std::lround (37.0f * fraction (settings, 'E')) : 3;
    // Smooths each bin's pitch ratio from hop to hop, not from sample to sample as the glide of
    // the other engines does.
    const float ratioGlide = due ? fraction (settings, 'G') : 0.0f;
    const float transient = due ? fraction (settings, 'H') : 0.0f;
    const float wetL = vocoderLeft.process (left, key, scale, strength, threshold, region, ratioGlide, transient);
    const float wetR = vocoderRight.process (right, key, scale, strength, threshold, region, ratioGlide, transient);
    blend (left, right, wetL, wetR, outputGain (settings), mixGain);
}

//==============================================================================
void PitchCorrectionEffectEngines::prepare (double sampleRate)
{
    // Allocates the rings, so it does not belong in the per-sample path.
    natural.shifter.prepare (sampleRate);
    hardTune.shifter.prepare (sampleRate);
    formantSafe.vocoderLeft.sampleRate = sampleRate;
    formantSafe.vocoderRight.sampleRate = sampleRate;
    polyphonicSpectral.vocoderLeft.sampleRate = sampleRate;
    polyphonicSpectral.vocoderRight.sampleRate = sampleRate;
    reset ();
}

void PitchCorrectionEffectEngines::reset () noexcept
{
    // The cached targets and glide factors are kept, because they depend on their inputs alone and
    // not on past audio.
    natural.smoothedCorrection = 0.0f;
    natural.shifter.reset ();
    hardTune.smoothedCorrection = 0.0f;
    hardTune.shifter.reset ();
    formantSafe.smoothedCorrection = 0.0f;
    formantSafe.vocoderLeft.reset ();
    formantSafe.vocoderRight.reset ();
    polyphonicSpectral.vocoderLeft.reset ();
    polyphonicSpectral.vocoderRight.reset ();
}

void PitchCorrectionEffectEngines::process (int engine, float& left, float& right, const EffectSlotSettings& settings,
                                            float mixGain, const EffectProcessContext& context) noexcept
{
    // Only the selected engine runs. The others keep their rings, phases and glides as they were,
    // so switching back without a reset resumes from old audio.
    device = engine;
    switch (engine)
    {
    case 0:
        // The glide uses the context's rate while the shifter uses the one given to prepare, so
        // the two must agree.
        natural.process (left, right, settings, mixGain, context.sampleRate, context.lastNoteOnHz);
        break;
    case 1:
        hardTune.process (left, right, settings, mixGain, context.sampleRate, context.lastNoteOnHz);
        break;
    case 2:
        formantSafe.process (left, right, settings, mixGain, context.sampleRate, context.lastNoteOnHz);
        break;
    case 3:
        polyphonicSpectral.process (left, right, settings, mixGain);
        break;
    // An unknown engine index leaves the samples dry.
    default:
        break;
    }
}
} // namespace kelvo
