#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
#include "effects/primitives/FractionalDelayLine.h"
#include "effects/time/MirroredRing.h"

namespace kelvo
{
// One read of the scanner's twelve taps, spread evenly around `centreMs` over
// `spreadMs` (each at least 0.15 ms): the position (cycles) picks a pair of
// neighbouring taps and crossfades them at equal power; just below 1 it fades
// from the longest tap back to the shortest.
float scannerTapRead (const FractionalDelayLine& line, double position, double centreMs, double spreadMs) noexcept;
float scannerTapRead (const MirroredDelayLine& line, double position, double centreMs, double spreadMs) noexcept;

// The scanned multi-tap line: an LFO sweeps two read heads across the taps.
struct ScannerEngine
{
    double scanPhase = 0.0; // cycles, 0..1
    MirroredDelayLine lineLeft, lineRight;
    // The scan rate for the knobs and tempo it was computed for.
    float rateKnob = -1.0f, syncKnob = -1.0f, rateTempo = -1.0f;
    double rateHz = 0.0;

    void prepare (double sampleRate);
    void reset () noexcept;
    // Knobs: A rate (E >= 50 syncs it), B depth, C centre delay, D tap spread,
    // G second head's offset, H direct amount, I stereo offset of the scan.
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate,
                  float bpm) noexcept;
    // count samples in place, sample j at mix gain mixGains[j]: the same as process on each in turn.
    void processSegment (float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;

private:
    void run (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& settings,
              double sampleRate, float bpm) noexcept;
};

template <> inline constexpr EngineArguments engineArguments<ScannerEngine> = EngineArguments::sampleRateAndTempo;
template <> inline constexpr bool engineResetsItself<ScannerEngine> = true;

// The Scanner: one engine; the device and knob F are not read.
using ScannerEffectEngines = EngineFamily<ScannerEngine>;
} // namespace kelvo
