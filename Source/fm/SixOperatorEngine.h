#pragma once

#include "engine/FMEngineTypes.h"
#include "fm/FourOperatorEngine.h"

namespace kelvo
{
struct EngineSettings;
struct FMVoice;

// The six-operator branch of FMVoice::renderSample: up to three unison
// sub-voices of six operators on one of 32 algorithms or a custom routing, with
// rate/level envelopes in dB.
void renderSixOperatorSample (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                              double sampleRate, float& left, float& right) noexcept;

// The voice's values of operator op: the transferred values, with the per-note
// controls evaluated for this note when any of them has a per-note source.
SixOperatorValues readSixOperatorValues (const EngineSettings& settings, int op,
                                         const FMVoiceControlFrame& expression) noexcept;

// numSamples samples of the six-operator engine (without the patch-change
// crossfade): the first at secondsSinceStart, the others at the voice's clock
// (samplesSinceStart) plus their index.
void renderSixOperatorBlock (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                             double sampleRate, float* left, float* right, int numSamples) noexcept;
} // namespace kelvo
