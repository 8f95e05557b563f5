/*
 * Adds two pitch-shifted voices to a stereo signal, using one of four engines chosen by number. An
 * engine turns its knobs, and for engines 1 to 3 the last played note, into two semitone shifts
 * and two levels. Its own HarmonyVoices then reads both voices from one ring of recent input, and
 * blend mixes them with the dry sample in place. The voices stay silent until prepare has sized
 * the rings. Single-sample and segment calls share the same rings, phases and held shifts, so a
 * stream may switch between them; a segment holds its settings and note for the whole run.
 */
#include "effects/pitch/PitchHarmonyEffectEngines.h"

#include "effects/pitch/ShifterMath.h"
#include "effects/pitch/SpectralMath.h"
#include "effects/pitch/StereoCubicRead.h"
#include "effects/primitives/FractionalDelayLine.h"
#include "effects/primitives/PhaseMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelvo
{
// Semitones above the key, rising and within 0..11. nearestScaleDegree and diatonicTranspose count
// on seven entries a row.
const std::array<std::array<int, 7>, harmonyScaleCount> harmonyScaleDegrees{{
    {0, 2, 4, 5, 7, 9, 11}, // major
    {0, 2, 3, 5, 7, 8, 10}, // natural minor
    {0, 2, 3, 5, 7, 9, 10}, // Dorian
    {0, 2, 4, 5, 7, 9, 10}, // Mixolydian
}};

// Semitones above the root. A 12 repeats the root an octave up, so chordToneTarget meets some
// notes twice.
const std::array<std::array<int, 4>, harmonyChordCount> harmonyChordTones{{
    {0, 4, 7, 12},
    {0, 3, 7, 12},
    {0, 4, 7, 10},
    {0, 4, 7, 11},
    {0, 3, 7, 10},
    {0, 3, 6, 9},
    {0, 5, 7, 12},
}};

namespace
{
using phaseMath::pi;

float percent (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp (s.macro (letter), 0.0f, 100.0f);
}

float percentClamped (float value) noexcept
{
    return std::clamp (value, 0.0f, 100.0f);
}

// The % operator keeps the sign of x, so -1 gives -1 and is lifted to 11; the result is always
// 0..11.
int mod12 (int x) noexcept
{
    const int m = x % 12;
    return m < 0 ? m + 12 : m;
}

// Rounds down where plain division would round towards zero: -1 and -7 give -1, -8 gives -2.
// diatonicTranspose needs this to keep its degree index in 0..6 when it steps below the key.
int floorDiv7 (int x) noexcept
{
    return x >= 0 ? x / 7 : -((-x + 6) / 7);
}

// Runs from 0.65 to 1.35, with unity at knob 50.
float outputGain (const EffectSlotSettings& s) noexcept
{
    return 0.65f + 0.7f * percent (s, 'I') / 100.0f;
}

// A linear crossfade in which the gain touches the wet part alone: at mixGain 0 the input passes
// unchanged whatever the gain.
void blend (float& left, float& right, float wetL, float wetR, float gain, float mixGain) noexcept
{
    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    left = m * gain * wetL + (1.0f - m) * left;
    right = m * gain * wetR + (1.0f - m) * right;
}
} // namespace

// Twelve keys over the knob's travel. Halves round away from zero, so 50 gives 5.5 and then key 6;
// the two end keys cover half the travel of the others.
int keyIndexFromKnob (float value) noexcept
{
    return std::clamp ((int)std::lround (11.0f * percentClamped (value) / 100.0f), 0, 11);
}

int harmonyScaleIndex (float value) noexcept
{
    return std::clamp ((int)std::lround (3.0f * percentClamped (value) / 100.0f), 0, harmonyScaleCount - 1);
}

// The centre is 0 steps and the ends are -7 and 7, an octave of scale degrees either way. Knob 64
// gives 1.96, which rounds to 2.
int diatonicStepsFromKnob (float value) noexcept
{
    return std::clamp ((int)std::lround ((percentClamped (value) / 100.0f - 0.5f) * 14.0f), -7, 7);
}

// Returns an index into the scale's row, not a pitch. On a tie the lower index wins: note 61 in
// key 0 major lies one semitone from both degree 0 and degree 2, and gives index 0.
int nearestScaleDegree (int note, int key, int scale) noexcept
{
    const auto& degrees = harmonyScaleDegrees[(size_t)std::clamp (scale, 0, harmonyScaleCount - 1)];
    const int r = mod12 (note - key);
    int best = 0, bestDistance = 13;
    for (int i = 0; i < 7; ++i)
    {
        const int d = std::abs (degrees[(size_t)i] - r);
        // Measures the shorter way round the octave, so a remainder of 11 is 1 away from degree 0
        // rather than 11.
        const int distance = std::min (d, 12 - d);
        if (distance < bestDistance)
            best = i, bestDistance = distance;
    }
    return best;
}

// Snaps the note to the scale, then moves it by scale degrees. Note 61 in key 0 major with 2 steps
// snaps to 60, goes from index 0 to 2 and gives 64. Note 60 with -1 step gives index -1, which
// becomes degree 6 an octave down: 60 + 11 - 12 = 59.
int diatonicTranspose (int note, int key, int scale, int steps) noexcept
{
    const auto& degrees = harmonyScaleDegrees[(size_t)std::clamp (scale, 0, harmonyScaleCount - 1)];
    const int i = nearestScaleDegree (note, key, scale);
    const int pitchClass = mod12 (degrees[(size_t)i] + key);
    int snapped = note;
    int bestDistance = 13;
    // Thirteen notes in a row contain every pitch class, so snapped is always set to a scale note
    // here.
    for (int candidate = note - 6; candidate <= note + 6; ++candidate)
        if (mod12 (candidate) == pitchClass && std::abs (candidate - note) < bestDistance)
            snapped = candidate, bestDistance = std::abs (candidate - note);
    const int j = i + steps;
    const int octaves = floorDiv7 (j);
    return snapped + degrees[(size_t)(j - 7 * octaves)] + 12 * octaves - degrees[(size_t)i];
}

// Targets 0 and 1 are the nearest and second nearest chord tones below the note, 2 and 3 the same
// above. For note 64, root 0 and chord 0 the tones above run 67, 72, 72, 76, so target 2 gives 67
// and target 3 gives 72.
int chordToneTarget (int note, int root, int chord, int target) noexcept
{
    const auto& tones = harmonyChordTones[(size_t)std::clamp (chord, 0, harmonyChordCount - 1)];
    std::array<int, 16> candidates{};
    // The highest root at or below the note. The offsets around it put chord tones on both sides
    // of any note.
    const int base = note - mod12 (note - root);
    size_t count = 0;
    for (int offset : {-24, -12, 0, 12})
        for (int t : tones)
            candidates[count++] = base + offset + t;
    // Sorting is needed because rows ending in 12 overlap the next octave; the two scans below
    // rely on rising order to list the nearest tones first.
    std::sort (candidates.begin (), candidates.end ());

    // Nearest first on both sides.
    std::array<int, 16> below{}, above{};
    int belowCount = 0, aboveCount = 0;
    // Both comparisons are strict, so a note that is itself a chord tone is left out and the
    // returned target always differs from the note.
    for (int i = 15; i >= 0; --i)
        if (candidates[(size_t)i] < note)
            below[(size_t)belowCount++] = candidates[(size_t)i];
    for (int i = 0; i < 16; ++i)
        if (candidates[(size_t)i] > note)
            above[(size_t)aboveCount++] = candidates[(size_t)i];

    auto pick = [] (const std::array<int, 16>& list, int size, int index, int fallback)
    { return size == 0 ? fallback : list[(size_t)std::min (index, size - 1)]; };
    switch (std::clamp (target, 0, 3))
    {
    case 0:
        return pick (below, belowCount, 0, note - 7);
    case 1:
        return pick (below, belowCount, 1, note - 7);
    case 2:
        return pick (above, aboveCount, 0, note + 7);
    default:
        return pick (above, aboveCount, 1, note + 7);
    }
}

// Rounds to the nearest equal-tempered note, with 440 Hz as 69.
int harmonyNoteFromHz (float hz) noexcept
{
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    // The fallback 57 is what 220 Hz would give.
    if (!(hz > 0.0f) || !std::isfinite (hz))
        return 57;
    return (int)std::lround (12.0 * std::log2 ((double)hz / 440.0) + 69.0);
}

float readRingCubic (const std::vector<float>& ring, int writePosition, double delaySamples) noexcept
{
    return catmullRomRead (ring.data (), (int)ring.size (), writePosition, delaySamples);
}

//==============================================================================
void HarmonyVoices::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // The longest window is 120 ms, so 180 ms of sound holds it with room to spare: at 48 kHz
    // about 8640 samples against 5760. The minimum of 1 keeps the write index valid at very low
    // rates.
    const auto size = (size_t)std::max (1, (int)(0.18 * newSampleRate));
    ringLeft.assign (size, 0.0f);
    ringRight.assign (size, 0.0f);
    reset ();
}

// Clears the sound but keeps the ring sizes, so nothing is allocated here.
void HarmonyVoices::reset () noexcept
{
    std::fill (ringLeft.begin (), ringLeft.end (), 0.0f);
    std::fill (ringRight.begin (), ringRight.end (), 0.0f);
    writePosition = 0;
    phase1 = 0.0;
    phase2 = 0.5;
    stepSemitones = {{0.0f, 0.0f}};
    // A step of 0 marks the held value as missing, which makes phaseStepOf work it out again.
    phaseStep = {{0.0, 0.0}};
    panValid = false;
}

// Renders one sample of both voices. The outputs are zeroed before the empty-ring check, so an
// unprepared object gives silence instead of unset values.
void HarmonyVoices::render (float left, float right, const std::array<float, 2>& semitones,
                            const std::array<float, 2>& levels, float windowKnob, float spreadKnob, float& wetLeft,
                            float& wetRight) noexcept
{
    wetLeft = wetRight = 0.0f;
    if (ringLeft.empty ())
        return;
    // The input is stored once, and writePosition moves on only after both voices have read, so
    // they work from the same moment.
    ringLeft[(size_t)writePosition] = left;
    ringRight[(size_t)writePosition] = right;

    const float windowMs = percentClamped (windowKnob) + 20.0f;
    const double spread = percentClamped (spreadKnob) / 100.0f;
    // This runs for single samples, so the sines and roots are worked out again only when the
    // spread moves or after a reset.
    if (!panValid || spread != panSpread)
    {
        // Voice 1 leans left and voice 2 right as the spread opens; both centred at unity at 0.
        for (int v = 0; v < 2; ++v)
        {
            // Gains are stored as left, right for voice 1 and then for voice 2. At spread 0 both
            // angles are a quarter of pi and each gain is 0.7071 * 1.4142 = 1; at spread 1 voice 1
            // has 1.414 left and 0 right, and voice 2 the reverse.
            const double angle = (v == 0 ? 1.0 - spread : 1.0 + spread) * pi / 4.0;
            panGains[(size_t)(2 * v)] = (float)(std::cos (angle) * std::sqrt (2.0));
            panGains[(size_t)(2 * v + 1)] = (float)(std::sin (angle) * std::sqrt (2.0));
        }
        panSpread = spread;
        panValid = true;
    }
    float levelSum = 0.0f;
    double* phases[2] = {&phase1, &phase2};
    for (int v = 0; v < 2; ++v)
    {
        const float level = std::clamp (levels[(size_t)v], 0.0f, 1.0f);
        // A muted voice is skipped whole, so its phase stands still and carries on from there when
        // the level returns.
        if (level <= 0.0001f)
            continue;
        float a = 0.0f, b = 0.0f;
        const float shift = semitones[(size_t)v];
        // Near unison the step is not looked up: shiftVoiceWithStep ignores it there, and
        // phaseStepOf must not be given a shift whose step could be 0.
        shiftVoiceWithStep (shift, std::abs (shift) < 0.001f ? 0.0 : phaseStepOf (v, shift), *phases[v], windowMs, a,
                            b);
        wetLeft += panGains[(size_t)(2 * v)] * level * a;
        wetRight += panGains[(size_t)(2 * v + 1)] * level * b;
        levelSum += level;
    }
    // Only sums above 1 are scaled back. Levels 1 and 0.5 are divided by 1.5, while a single voice
    // at 0.5 keeps its level.
    if (levelSum > 1.0f)
    {
        wetLeft /= levelSum;
        wetRight /= levelSum;
    }
    if (++writePosition >= (int)ringLeft.size ())
        writePosition = 0;
}

// Gives what render and blend would give sample by sample, with the per-sample set-up taken out of
// the loop. Once the rings are sized, count must be at least 1, because the first sample is read
// before count is tested.
void HarmonyVoices::renderRun (float* left, float* right, const float* mixGains, int count,
                               const std::array<float, 2>& semitones, const std::array<float, 2>& levels,
                               float windowKnob, float spreadKnob, float gain) noexcept
{
    if (ringLeft.empty ())
    {
        // With no voices the mix still turns the dry signal down, as the single-sample path does.
        for (int j = 0; j < count; ++j)
            blend (left[j], right[j], 0.0f, 0.0f, gain, mixGains[j]);
        return;
    }
    // What render works out from the held values, once for the run.
    float wetL0 = 0.0f, wetR0 = 0.0f;
    // The first sample goes through render so that panGains and phaseStep are current for these
    // settings; the loop below reads both without checking them.
    render (left[0], right[0], semitones, levels, windowKnob, spreadKnob, wetL0, wetR0);
    blend (left[0], right[0], wetL0, wetR0, gain, mixGains[0]);
    if (count <= 1)
        return;

    const float windowMs = percentClamped (windowKnob) + 20.0f;
    const int size = (int)ringLeft.size ();
    // Must match the window length in shiftVoiceWithStep, or the grains would jump between the
    // first sample and the rest. The limit keeps the window four samples shorter than the ring.
    const double w = std::min ((double)windowMs * 0.001 * sampleRate, (double)size - 4.0);
    std::array<bool, 2> on{}, shifted{};
    std::array<float, 2> level{};
    std::array<double, 2> increment{};
    float levelSum = 0.0f;
    for (int v = 0; v < 2; ++v)
    {
        const auto i = (size_t)v;
        level[i] = std::clamp (levels[i], 0.0f, 1.0f);
        on[i] = !(level[i] <= 0.0001f);
        shifted[i] = !(std::abs (semitones[i]) < 0.001f);
        // render has just held this voice's step.
        if (on[i] && shifted[i])
            increment[i] = phaseStep[i] / w;
        if (on[i])
            levelSum += level[i];
    }
    const bool normalise = levelSum > 1.0f;
    // The phases and the write position are worked on as local copies and must be written back
    // after the loop, or the next call would repeat old positions.
    double phases[2] = {phase1, phase2};
    float* const ringL = ringLeft.data ();
    float* const ringR = ringRight.data ();
    int position = writePosition;
    // Starts at 1 because render has already stored, mixed and stepped past sample 0.
    for (int j = 1; j < count; ++j)
    {
        // The ring must take the dry sample before blend overwrites it at the end of this pass;
        // otherwise the voices would shift their own output.
        ringL[position] = left[j];
        ringR[position] = right[j];
        float wetLeft = 0.0f, wetRight = 0.0f;
        for (int v = 0; v < 2; ++v)
        {
            const auto i = (size_t)v;
            if (!on[i])
                continue;
            float a = 0.0f, b = 0.0f;
            if (!shifted[i])
            {
                // An unshifted voice reads at a fixed delay of 1 and leaves its phase alone, as in
                // shiftVoiceWithStep.
                stereoCubicRead (ringL, ringR, size, position, 1.0, a, b);
            }
            else
            {
                double& phase = phases[v];
                phase = shifterMath::wrapPhase (phase + increment[i]);
                float sumL = 0.0f, sumR = 0.0f;
                fourTapGrainSums (ringL, ringR, size, position, phase, w, sumL, sumR);
                a = 0.5f * sumL;
                b = 0.5f * sumR;
            }
            wetLeft += panGains[2 * i] * level[i] * a;
            wetRight += panGains[2 * i + 1] * level[i] * b;
        }
        if (normalise)
        {
            wetLeft /= levelSum;
            wetRight /= levelSum;
        }
        if (++position >= size)
            position = 0;
        blend (left[j], right[j], wetLeft, wetRight, gain, mixGains[j]);
    }
    writePosition = position;
    phase1 = phases[0];
    phase2 = phases[1];
}

double HarmonyVoices::phaseStepOf (int v, float semitones) noexcept
{
    const auto i = (size_t)v;
    if (semitones != stepSemitones[i] || phaseStep[i] == 0.0)
    {
        stepSemitones[i] = semitones;
        phaseStep[i] = 1.0 - std::pow (2.0, (double)semitones / 12.0);
    }
    return phaseStep[i];
}

// Works the step out afresh on each call and leaves the held ones untouched; the caller owns the
// phase.
void HarmonyVoices::shiftVoice (float semitones, double& phase, float windowMs, float& outLeft,
                                float& outRight) const noexcept
{
    shiftVoiceWithStep (semitones, 1.0 - std::pow (2.0, (double)semitones / 12.0), phase, windowMs, outLeft,
                        outRight);
}

void HarmonyVoices::shiftVoiceWithStep (float semitones, double step, double& phase, float windowMs, float& outLeft,
                                        float& outRight) const noexcept
{
    // Below a thousandth of a semitone the grains are bypassed for one plain read, which avoids
    // their overlapping copies when there is nothing to shift.
    if (std::abs (semitones) < 0.001f)
    {
        stereoCubicRead (ringLeft.data (), ringRight.data (), (int)ringLeft.size (), writePosition, 1.0, outLeft,
                         outRight);
        return;
    }
    const double w = std::min ((double)windowMs * 0.001 * sampleRate, (double)ringLeft.size () - 4.0);
    // Dividing by the window turns a delay change in samples into a part of the grain cycle. With
    // a step of -1 and a 50 ms window at 48 kHz the phase moves by -1/2400 a sample, and the wrap
    // keeps it within one cycle.
    phase = phaseMath::fraction (phase + step / w);
    float sumL = 0.0f, sumR = 0.0f;
    fourTapGrainSums (ringLeft.data (), ringRight.data (), (int)ringLeft.size (), writePosition, phase, w, sumL, sumR);
    // Four Hann windows a quarter apart add up to 2.
    outLeft = 0.5f * sumL;
    outRight = 0.5f * sumR;
}

//==============================================================================
void ClassicHarmonyEngine::process (float& left, float& right, const EffectSlotSettings& settings,
                                    float mixGain) noexcept
{
    // The fine detune (+-25 cents) pulls the two voices apart.
    const float fine = (percent (settings, 'H') / 100.0f - 0.5f) * 0.5f;
    // Each knob spans -12 to 12 semitones with unison at 50. With both at 50 and H at 100, fine is
    // 0.25 and the voices sit at -0.25 and 0.25.
    const std::array<float, 2> semitones{(percent (settings, 'A') / 100.0f - 0.5f) * 24.0f - fine,
                                         (percent (settings, 'B') / 100.0f - 0.5f) * 24.0f + fine};
    const std::array<float, 2> levels{percent (settings, 'G') / 100.0f, percent (settings, 'C') / 100.0f};
    float wetL, wetR;
    voices.render (left, right, semitones, levels, settings.macro ('D'), settings.macro ('E'), wetL, wetR);
    blend (left, right, wetL, wetR, outputGain (settings), mixGain);
}

void ClassicHarmonyEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                           const EffectSlotSettings& settings) noexcept
{
    // These formulas must stay the same as in process, or the pitch would depend on how the
    // samples are grouped into calls.
    const float fine = (percent (settings, 'H') / 100.0f - 0.5f) * 0.5f;
    const std::array<float, 2> semitones{(percent (settings, 'A') / 100.0f - 0.5f) * 24.0f - fine,
                                         (percent (settings, 'B') / 100.0f - 0.5f) * 24.0f + fine};
    const std::array<float, 2> levels{percent (settings, 'G') / 100.0f, percent (settings, 'C') / 100.0f};
    voices.renderRun (left, right, mixGains, count, semitones, levels, settings.macro ('D'), settings.macro ('E'),
                      outputGain (settings));
}

// Recomputes the two shifts only when the note or one of the four knobs changes. At 440 Hz with A
// and B at 0 and C and D at 50, note 69 in key 0 major moves 2 and 4 degrees to 72 and 76, so the
// shifts are 3 and 7. The reference points into the held result, which the next change overwrites;
// callers take a copy.
const std::array<float, 2>& DiatonicHarmonyEngine::shiftsFor (const EffectSlotSettings& settings,
                                                              float lastNoteOnHz) noexcept
{
    const std::array<float, 5> inputs{lastNoteOnHz, settings.macro ('A'), settings.macro ('B'), settings.macro ('C'),
                                      settings.macro ('D')};
    if (!shifts.holds (inputs))
    {
        const int note = harmonyNoteFromHz (lastNoteOnHz);
        const int key = keyIndexFromKnob (settings.macro ('A'));
        const int scale = harmonyScaleIndex (settings.macro ('B'));
        int steps1 = diatonicStepsFromKnob (settings.macro ('C'));
        int steps2 = diatonicStepsFromKnob (settings.macro ('D'));
        // A centred knob means the usual third and fifth rather than the unison.
        if (steps1 == 0)
            steps1 = 2;
        if (steps2 == 0)
            steps2 = 4;
        // The shift is measured from the played note, not the snapped one, so an off-scale note
        // still lands on the scale: in key 0 major two steps shift note 60 by 4 but note 61 by 3,
        // both to 64.
        shifts.store (inputs, {(float)(diatonicTranspose (note, key, scale, steps1) - note),
                               (float)(diatonicTranspose (note, key, scale, steps2) - note)});
    }
    return shifts.results;
}

void DiatonicHarmonyEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                            const EffectSlotSettings& settings, float lastNoteOnHz) noexcept
{
    const std::array<float, 2> semitones = shiftsFor (settings, lastNoteOnHz);
    // The first voice is always at full level, so raising E also lowers it through the level
    // scaling: at E 100 each voice ends at half.
    const std::array<float, 2> levels{1.0f, percent (settings, 'E') / 100.0f};
    voices.renderRun (left, right, mixGains, count, semitones, levels, settings.macro ('G'), settings.macro ('H'),
                      outputGain (settings));
}

void DiatonicHarmonyEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                     float lastNoteOnHz) noexcept
{
    const std::array<float, 2> semitones = shiftsFor (settings, lastNoteOnHz);
    const std::array<float, 2> levels{1.0f, percent (settings, 'E') / 100.0f};
    float wetL, wetR;
    voices.render (left, right, semitones, levels, settings.macro ('G'), settings.macro ('H'), wetL, wetR);
    blend (left, right, wetL, wetR, outputGain (settings), mixGain);
}

// Held like the diatonic shifts, but aimed at chord tones. For 440 Hz with A and B at 0, note 69
// has 67 and 64 below it and 72 above, so C at 0 gives -2, C at 33 gives -5 and C at 100 gives 3.
const std::array<float, 2>& ChordAwareHarmonyEngine::shiftsFor (const EffectSlotSettings& settings,
                                                                float lastNoteOnHz) noexcept
{
    const std::array<float, 5> inputs{lastNoteOnHz, settings.macro ('A'), settings.macro ('B'), settings.macro ('C'),
                                      settings.macro ('D')};
    if (!shifts.holds (inputs))
    {
        const int note = harmonyNoteFromHz (lastNoteOnHz);
        const int root = keyIndexFromKnob (settings.macro ('A'));
        // Seven chords over the knob: 50 gives index 3, the row 0, 4, 7, 11.
        const int chord =
            std::clamp ((int)std::lround (6.0f * percent (settings, 'B') / 100.0f), 0, harmonyChordCount - 1);
        const int target1 = std::clamp ((int)std::lround (3.0f * percent (settings, 'C') / 100.0f), 0, 3);
        const int target2 = std::clamp ((int)std::lround (3.0f * percent (settings, 'D') / 100.0f), 0, 3);
        shifts.store (inputs, {(float)(chordToneTarget (note, root, chord, target1) - note),
                               (float)(chordToneTarget (note, root, chord, target2) - note)});
    }
    return shifts.results;
}

void ChordAwareHarmonyEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                              const EffectSlotSettings& settings, float lastNoteOnHz) noexcept
{
    const std::array<float, 2> semitones = shiftsFor (settings, lastNoteOnHz);
    const std::array<float, 2> levels{1.0f, percent (settings, 'E') / 100.0f};
    voices.renderRun (left, right, mixGains, count, semitones, levels, settings.macro ('G'), settings.macro ('H'),
                      outputGain (settings));
}

void ChordAwareHarmonyEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                       float lastNoteOnHz) noexcept
{
    const std::array<float, 2> semitones = shiftsFor (settings, lastNoteOnHz);
    const std::array<float, 2> levels{1.0f, percent (settings, 'E') / 100.0f};
    float wetL, wetR;
    voices.render (left, right, semitones, levels, settings.macro ('G'), settings.macro ('H'), wetL, wetR);
    blend (left, right, wetL, wetR, outputGain (settings), mixGain);
}

// Tries the notes 2, 3 and 4 scale steps away and returns the cheapest. Stability trades
// consonance against staying near the previous target. For note 60 in key 0 major, upwards, at
// stability 0.5 with previous 67, the costs are 1.5 for 64, 2.2 for 65 and 0.6 for 67, so 67 wins;
// at stability 0 it would be 64.
int AdaptiveHarmonyEngine::chooseTarget (int note, int key, int scale, int direction, float stability,
                                         int previous) noexcept
{
    int winner = note;
    float bestCost = 0.0f;
    for (int n = 2; n <= 4; ++n)
    {
        const int target = diatonicTranspose (note, key, scale, n * direction);
        const int interval = std::abs (target - note);
        // Thirds are the most consonant harmony, then the fifth, then the fourth.
        const float penalty = (interval == 3 || interval == 4) ? 0.0f
                              : interval == 5                  ? 0.8f
                              : interval == 7                  ? 0.4f
                                                               : 1.5f;
        float cost = (1.0f - stability) * penalty * 3.0f;
        // A negative previous means no target yet, so the first choice rests on consonance alone.
        if (previous >= 0)
            cost += stability * (float)std::abs (target - previous);
        // The first candidate always sets the cost to beat; on a tie the smaller step stays.
        if (n == 2 || cost < bestCost)
            winner = target, bestCost = cost;
    }
    return winner;
}

void AdaptiveHarmonyEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                     float lastNoteOnHz) noexcept
{
    // Note numbers and targets are small whole numbers: exact as floats.
    const std::array<float, 6> inputs{lastNoteOnHz,          settings.macro ('A'), settings.macro ('B'),
                                      settings.macro ('C'),  settings.macro ('D'), (float)previousTarget};
    // The previous target is one of the inputs, so a new target makes the next sample choose again
    // with that target as its history. The held choice is reused once the target repeats.
    if (!choice.holds (inputs))
    {
        const int note = harmonyNoteFromHz (lastNoteOnHz);
        const int key = keyIndexFromKnob (settings.macro ('A'));
        const int scale = harmonyScaleIndex (settings.macro ('B'));
        // C acts as a switch: 50 and above harmonises upwards, below that downwards.
        const int direction = settings.macro ('C') >= 50.0f ? 1 : -1;
        const float stability = percent (settings, 'D') / 100.0f;
        const int target = chooseTarget (note, key, scale, direction, stability, previousTarget);
        // Holds the target itself for the next choice, then the two shifts. The second voice takes
        // the fourth scale step in the same direction and plays no part in the cost.
        choice.store (inputs, {(float)target, (float)(target - note),
                               (float)(diatonicTranspose (note, key, scale, 4 * direction) - note)});
    }
    previousTarget = (int)choice.results[0];
    const std::array<float, 2> semitones{choice.results[1], choice.results[2]};
    const std::array<float, 2> levels{1.0f, percent (settings, 'E') / 100.0f};
    float wetL, wetR;
    voices.render (left, right, semitones, levels, settings.macro ('G'), settings.macro ('H'), wetL, wetR);
    blend (left, right, wetL, wetR, outputGain (settings), mixGain);
}

void AdaptiveHarmonyEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                            const EffectSlotSettings& settings, float lastNoteOnHz) noexcept
{
    // Each sample's choice feeds the next one's, so the samples go one by one
    // until the choice repeats itself: from then on the shifts stand still for
    // the rest of the run and the voices can render it in one go.
    int j = 0;
    for (; j < count; ++j)
    {
        const std::array<float, 6> inputs{lastNoteOnHz,         settings.macro ('A'), settings.macro ('B'),
                                          settings.macro ('C'), settings.macro ('D'), (float)previousTarget};
        // Matching inputs are not enough: the held target must also equal the previous one, since
        // otherwise the next sample would start from a different history and might choose again.
        if (choice.holds (inputs) && (int)choice.results[0] == previousTarget)
            break;
        process (left[j], right[j], settings, mixGains[j], lastNoteOnHz);
    }
    if (j >= count)
        return;
    const std::array<float, 2> semitones{choice.results[1], choice.results[2]};
    const std::array<float, 2> levels{1.0f, percent (settings, 'E') / 100.0f};
    // The samples before j are already mixed in place by process, so the run must start at j;
    // going over them again would feed wet sound into the ring.
    voices.renderRun (left + j, right + j, mixGains + j, count - j, semitones, levels, settings.macro ('G'),
                      settings.macro ('H'), outputGain (settings));
}

//==============================================================================
void PitchHarmonyEffectEngines::prepare (double sampleRate)
{
    // Each engine has its own rings and phases. Only the selected engine advances, so the others
    // keep their last sound until they run again or are reset.
    classic.voices.prepare (sampleRate);
    diatonic.voices.prepare (sampleRate);
    chordAware.voices.prepare (sampleRate);
    adaptive.voices.prepare (sampleRate);
    adaptive.previousTarget = -1;
}

// The held shifts and the held choice are left alone: they depend only on the inputs stored with
// them, so they stay valid. previousTarget is real history and has to go.
void PitchHarmonyEffectEngines::reset () noexcept
{
    classic.voices.reset ();
    diatonic.voices.reset ();
    chordAware.voices.reset ();
    adaptive.voices.reset ();
    adaptive.previousTarget = -1;
}

// An engine number outside 0..3 leaves both samples as they are, though device still takes the
// number. Engine 0 works from its knobs alone and needs no note.
void PitchHarmonyEffectEngines::process (int engine, float& left, float& right, const EffectSlotSettings& settings,
                                         float mixGain, const EffectProcessContext& context) noexcept
{
    device = engine;
    switch (engine)
    {
    case 0:
        classic.process (left, right, settings, mixGain);
        break;
    case 1:
        diatonic.process (left, right, settings, mixGain, context.lastNoteOnHz);
        break;
    case 2:
        chordAware.process (left, right, settings, mixGain, context.lastNoteOnHz);
        break;
    case 3:
        adaptive.process (left, right, settings, mixGain, context.lastNoteOnHz);
        break;
    default:
        break;
    }
}

void PitchHarmonyEffectEngines::processSegment (int engine, float* left, float* right, const float* mixGains,
                                                int count, const EffectSlotSettings& settings,
                                                const EffectProcessContext& context) noexcept
{
    // Guards renderRun, which reads the first sample without checking; an empty segment also
    // leaves device unchanged.
    if (count <= 0)
        return;
    device = engine;
    switch (engine)
    {
    case 0:
        classic.processSegment (left, right, mixGains, count, settings);
        break;
    case 1:
        diatonic.processSegment (left, right, mixGains, count, settings, context.lastNoteOnHz);
        break;
    case 2:
        chordAware.processSegment (left, right, mixGains, count, settings, context.lastNoteOnHz);
        break;
    case 3:
        adaptive.processSegment (left, right, mixGains, count, settings, context.lastNoteOnHz);
        break;
    default:
        break;
    }
}
} // namespace kelvo
