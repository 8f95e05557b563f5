#pragma once

#include "engine/EngineParameterCaches.h"
#include "engine/ModulationAssignment.h"
#include "engine/ParameterReadLog.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo
{
struct EngineSettings;
struct FMParameterPointers;
struct ParameterSmoothingRegistry;

// A Mode family's ten values (in ModeFamilyMember order) as an assignment: the
// switches on at 0.5 and above, Min from percent; `fixedSource` is taken as given.
ModulationAssignment assignmentFromModeValues (const float (&v)[modeFamilySize], float fixedSource) noexcept;

// The context through which one engine snapshot reads parameters: smoothed where
// a parameter ramps, recorded in a read log for the change test, and modulated by
// the global source values. A stack object that lives for one snapshot run.
//
// On the audio thread every read goes through pointers bound at construction
// (ControlPointers, ModeFamilyPointers); the ID-taking forms look the ID up and
// are meant for the message thread.
struct EngineParameterReader
{
    EngineSettings* settings = nullptr;
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    float sources[numModulationSources] = {};
    const EngineParameterCaches* caches = nullptr;
    ParameterReadLog* log = nullptr;
    const ParameterSmoothingRegistry* smoothing = nullptr;
    // The FM parameters bound at construction, read by the FM transfer.
    const FMParameterPointers* fmParameters = nullptr;

    const std::atomic<float>* findCachedValuePointer (const juce::String& id) const;

    // The smoothed (or raw) value, recorded in the log; not-a-number reads as 0.
    float readValue (const std::atomic<float>* pointer) noexcept;

    // A missing parameter (null) reads as 0 and is not recorded.
    float readParameter (const std::atomic<float>* pointer) noexcept;
    float readParameter (const juce::String& id);

    ModulationAssignment readModulationAssignment (const ModeFamilyPointers& mode) noexcept;
    ModulationAssignment readModulationAssignment (const juce::String& modeId);

    // The largest of the enabled sources, 0..1; records their bits in the log.
    float modulationAmount (const ModulationAssignment& a) noexcept;

    float applyModulation (const ModulationAssignment& a, float value) noexcept;
    // As applyModulation, but 0 while the Mode is off (mix controls).
    float applyGatedModulation (const ModulationAssignment& a, float value) noexcept;
    // For controls that a voice scales by its own notes (writes the slot's base and flags).
    float applyVoiceModulation (int slot, const ModulationAssignment& a, float value) noexcept;
    // For depths that exist only while modulation is on (writes the slot's range).
    void applyRangeModulation (int slot, const ModulationAssignment& a, float value) noexcept;
};
} // namespace kelvo
