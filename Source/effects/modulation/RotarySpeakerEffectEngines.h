#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/core/EngineFamily.h"

#include "effects/time/MirroredRing.h"

#include <vector>

namespace kelvo
{
// Horn and drum rotors above and below an 800 Hz crossover, each a short
// Doppler delay with amplitude modulation; speeds glide like real rotors.
struct RotarySpeakerEngine
{
    MirroredRing hornBufferLeft, hornBufferRight, drumBufferLeft, drumBufferRight;
    int writeIndex = 0;
    double hornPhase = 0.0;
    double drumPhase = 0.0;
    double sampleRate = 44100.0;
    float hornSpeed = 0.0f;
    float drumSpeed = 0.0f;
    float crossoverLeft1 = 0.0f, crossoverRight1 = 0.0f, crossoverLeft2 = 0.0f, crossoverRight2 = 0.0f;
    // The rotors' glide factors (spinning up, running down) and the
    // crossover's factor for the rate they were computed for.
    double coefficientRate = 0.0;
    float hornUp = 0.0f, hornDown = 0.0f, drumUp = 0.0f, drumDown = 0.0f, crossover = 0.0f;

    void prepare (double newSampleRate);
    void process (float& left, float& right, float knobA, float knobB, float mixGain) noexcept;

    // Stores `sample` at the common write index, then reads `ms` behind it.
    float writeAndRead (MirroredRing& buffer, float sample, double ms) const noexcept;
};

// Takes knobs A and B as they stand, unclamped; the engine limits them.
template <> inline constexpr EngineArguments engineArguments<RotarySpeakerEngine> = EngineArguments::knobsAB;

// Rotary Speaker: one engine for both devices.
using RotarySpeakerEffectEngines = EngineFamily<RotarySpeakerEngine>;
} // namespace kelvo
