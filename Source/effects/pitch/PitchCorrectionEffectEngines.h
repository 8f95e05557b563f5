#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/pitch/LastResult.h"
#include "effects/pitch/PitchCorrectionVocoder.h"
#include "effects/pitch/PitchShiftVocoder.h"

#include <array>
#include <vector>

namespace kelvo
{
// Scale index 0..4 from knob B: 0 chromatic, 1..4 the harmony scales.
int correctionScaleIndex (float percent) noexcept;

// The allowed note nearest to a real note number (the lower of two equally near ones).
int nearestScaleNote (double note, int key, int scaleIndex) noexcept;

// Semitones from the frequency to its nearest allowed note times the strength;
// 0 without a frequency or when the distance is within the tolerance.
double scaleCorrectionSemitones (double hz, int key, int scaleIndex, float strength, float toleranceCents) noexcept;

// A four-tap rotating-delay pitch shifter for a stereo pair.
struct CorrectionShifter
{
    double sampleRate = 44100.0;
    std::vector<float> ringLeft;
    std::vector<float> ringRight;
    int writePosition = 0;
    double phase = 0.0;

    void prepare (double newSampleRate);
    void reset () noexcept;
    void process (float left, float right, float semitones, float windowKnob, float offsetKnob, float& outLeft,
                  float& outRight) noexcept;
};

struct NaturalCorrectionEngine
{
    float smoothedCorrection = 0.0f;
    LastResult<5, 1> toleratedTarget; // note-on Hz and knobs A..C and E -> the correction in semitones
    LastResult<2, 1> glideFactor; // glide seconds and rate -> the one-pole factor
    CorrectionShifter shifter;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate,
                  float lastNoteOnHz) noexcept;
};

struct HardTuneCorrectionEngine
{
    float smoothedCorrection = 0.0f;
    LastResult<4, 1> correction; // note-on Hz and knobs A..C -> the correction in semitones
    LastResult<2, 1> glideFactor; // glide seconds and rate -> the one-pole factor
    CorrectionShifter shifter;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate,
                  float lastNoteOnHz) noexcept;
};

struct FormantSafeCorrectionEngine
{
    float smoothedCorrection = 0.0f;
    LastResult<4, 1> correction; // note-on Hz and knobs A..C -> the correction in semitones
    LastResult<2, 1> glideFactor; // glide seconds and rate -> the one-pole factor
    PitchShiftVocoder vocoderLeft;
    PitchShiftVocoder vocoderRight;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate,
                  float lastNoteOnHz) noexcept;
};

struct PolyphonicSpectralCorrectionEngine
{
    PitchCorrectionVocoder vocoderLeft;
    PitchCorrectionVocoder vocoderRight;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept;
};

// Pitch Correction: one engine per device.
struct PitchCorrectionEffectEngines
{
    int device = 0;
    NaturalCorrectionEngine natural;
    HardTuneCorrectionEngine hardTune;
    FormantSafeCorrectionEngine formantSafe;
    PolyphonicSpectralCorrectionEngine polyphonicSpectral;

    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
