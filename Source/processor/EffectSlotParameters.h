#pragma once

#include "engine/ParameterTrees.h"

#include <atomic>

namespace kelvo
{
constexpr int numEffectSlots = 8;
// The keys of a slot's knobs: "Mix", then the letters "A" to "P".
constexpr int numEffectSlotKnobs = 17;
extern const char* const effectSlotKnobKeys[numEffectSlotKnobs];

// The value a letter knob (A..P, index 0..15) starts with.
float effectSlotKnobDefault (int letterIndex);

// The position of a frequency on the knobs' logarithmic scale, 20 Hz at 0 and
// 20 kHz at 100, in single precision.
float logFrequencyKnobPosition (float hz);

// Type, Device and Mix of each slot, then every letter knob, each modulatable
// control followed by its Mode family. The last argument is not used.
void addEffectSlotParameters (ParameterList& list, const AddModeParameters& addModeParameters,
                              const MakeFloatAttributes& makeFloatAttributes, int numSlots, const juce::String& prefix,
                              int unused);

// The raw values the per-block slot transfer reads, bound once at construction;
// null where a parameter does not exist.
struct EffectSlotParameterPointers
{
    std::atomic<float>* type = nullptr;
    std::atomic<float>* device = nullptr;
    std::atomic<float>* knobs[numEffectSlotKnobs]{};
    std::atomic<float>* modeFlags[numModeFlags][numEffectSlotKnobs]{};
    std::atomic<float>* fixedSource[numEffectSlotKnobs]{};
};
} // namespace kelvo
