#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/pitch/LastResult.h"

#include <array>
#include <vector>

namespace kelvo
{
// Semitones above the key of the seven degrees of the harmony scales: major,
// natural minor, Dorian, Mixolydian.
constexpr int harmonyScaleCount = 4;
extern const std::array<std::array<int, 7>, harmonyScaleCount> harmonyScaleDegrees;

// Semitones above the root of the four tones of each "Chord Aware" chord.
constexpr int harmonyChordCount = 7;
extern const std::array<std::array<int, 4>, harmonyChordCount> harmonyChordTones;

// Key 0..11 (semitones above C) from a knob in percent.
int keyIndexFromKnob (float percent) noexcept;
// Row 0..3 of the scale table from a knob in percent.
int harmonyScaleIndex (float percent) noexcept;
// Scale steps -7..7 from a knob in percent (50 is 0).
int diatonicStepsFromKnob (float percent) noexcept;
// Degree 0..6 of the scale nearest to the note's pitch class; the lowest on ties.
int nearestScaleDegree (int note, int key, int scale) noexcept;
// The note snapped to its nearest scale degree, then moved by whole scale steps.
int diatonicTranspose (int note, int key, int scale, int steps) noexcept;
// Chord tone around the note: target 0 nearest below, 1 second below, 2 nearest above, 3 second above.
int chordToneTarget (int note, int root, int chord, int target) noexcept;
// Played note from a note-on frequency; A3 (57) when none is known.
int harmonyNoteFromHz (float hz) noexcept;

// Four-point Catmull-Rom read `delaySamples` behind the sample at `writePosition`
// (the sample just written is delay 0).
float readRingCubic (const std::vector<float>& ring, int writePosition, double delaySamples) noexcept;

// Two rotating-delay pitch-shifted voices of a stereo pair, panned by a spread.
struct HarmonyVoices
{
    double sampleRate = 44100.0;
    std::vector<float> ringLeft;
    std::vector<float> ringRight;
    int writePosition = 0;
    double phase1 = 0.0;
    double phase2 = 0.5;
    // Per voice: the shift whose phase step (1 - ratio) is held below.
    std::array<float, 2> stepSemitones{{0.0f, 0.0f}};
    std::array<double, 2> phaseStep{{0.0, 0.0}};
    // The spread whose pan gains are held below.
    double panSpread = 0.0;
    std::array<float, 4> panGains{}; // voice 1 left, right; voice 2 left, right
    bool panValid = false;

    void prepare (double newSampleRate);
    void reset () noexcept;
    // Writes the input and returns the wet pair of the two voices.
    void render (float left, float right, const std::array<float, 2>& semitones, const std::array<float, 2>& levels,
                 float windowKnob, float spreadKnob, float& wetLeft, float& wetRight) noexcept;
    // count samples of render, each blended in place at its mix gain and the
    // output gain, with the shifts, levels and knobs held for the run: the
    // same arithmetic as render and the blend on each sample in turn.
    void renderRun (float* left, float* right, const float* mixGains, int count, const std::array<float, 2>& semitones,
                    const std::array<float, 2>& levels, float windowKnob, float spreadKnob, float gain) noexcept;
    void shiftVoice (float semitones, double& phase, float windowMs, float& outLeft, float& outRight) const noexcept;

private:
    // (1 - 2^(semitones / 12)) of voice v, worked out again only when its shift changes.
    double phaseStepOf (int v, float semitones) noexcept;
    void shiftVoiceWithStep (float semitones, double step, double& phase, float windowMs, float& outLeft,
                             float& outRight) const noexcept;
};

struct ClassicHarmonyEngine
{
    HarmonyVoices voices;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept;
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings) noexcept;
};

struct DiatonicHarmonyEngine
{
    HarmonyVoices voices;
    LastResult<5, 2> shifts; // note-on Hz and knobs A..D -> the two shifts
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  float lastNoteOnHz) noexcept;
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, float lastNoteOnHz) noexcept;

private:
    const std::array<float, 2>& shiftsFor (const EffectSlotSettings& settings, float lastNoteOnHz) noexcept;
};

struct ChordAwareHarmonyEngine
{
    HarmonyVoices voices;
    LastResult<5, 2> shifts; // note-on Hz and knobs A..D -> the two shifts
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  float lastNoteOnHz) noexcept;
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, float lastNoteOnHz) noexcept;

private:
    const std::array<float, 2>& shiftsFor (const EffectSlotSettings& settings, float lastNoteOnHz) noexcept;
};

struct AdaptiveHarmonyEngine
{
    HarmonyVoices voices;
    int previousTarget = -1; // -1: no choice made since preparation
    // note-on Hz, knobs A..D and the previous target -> the new target, its shift and the fifth's shift
    LastResult<6, 3> choice;

    // The candidate step (2, 3 or 4 scale steps in the direction) whose target
    // note is most consonant and, with stability, nearest the previous choice.
    static int chooseTarget (int note, int key, int scale, int direction, float stability, int previousTarget) noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  float lastNoteOnHz) noexcept;
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, float lastNoteOnHz) noexcept;
};

// Pitch Harmony: one engine per device, all rendering with HarmonyVoices.
struct PitchHarmonyEffectEngines
{
    int device = 0;
    ClassicHarmonyEngine classic;
    DiatonicHarmonyEngine diatonic;
    ChordAwareHarmonyEngine chordAware;
    AdaptiveHarmonyEngine adaptive;

    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
    // count samples of one device, sample j at mix gain mixGains[j]: the same as process on each in turn.
    void processSegment (int engine, float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
