#pragma once

#include "effects/core/EffectSlotSettings.h"
#include "engine/EngineParameterReader.h"
#include "engine/ParameterReadLog.h"
#include "fm/FMParameterPointers.h"
#include "processor/EffectSlotParameters.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace kelvo
{
struct EngineSettings;
struct FMVoice;

// The global controls the snapshot reads, bound once at construction.
struct SnapshotParameterPointers
{
    using Value = const std::atomic<float>*;

    Value velocitySensitivity = nullptr;
    Value glideMs = nullptr;
    Value panSpreadKeyboardMode = nullptr;
    Value panSpreadPitchMode = nullptr;
    Value playMode = nullptr;
    Value atCurve = nullptr;
    Value wheelCurve = nullptr;
    ControlPointers envelope[4]; // attack, decay, sustain, release
    ControlPointers instrumentLevel, volume;
    ControlPointers bend, vibrato;
    Value vibratoRateHz = nullptr;
    ControlPointers filterCutoff, filterResonance, drive;
    Value echoOn = nullptr, phaserOn = nullptr, flangerOn = nullptr, reverbOn = nullptr;
    ControlPointers echoTime, echoFeedback, echoMix;
    ControlPointers phaserRate, phaserDepth, phaserMix;
    ControlPointers flangerRate, flangerDepth, flangerMix;
    ControlPointers reverbSize, reverbDecay, reverbMix;
    Value effectsEnabled = nullptr;
    Value masterLimiterEnabled = nullptr;
    ModeFamilyPointers glideMode;

    void resolve (const EngineParameterCaches& caches, juce::AudioProcessorValueTreeState* mainTree,
                  const juce::String (&envelopeIds)[8]);
};

// What one snapshot run reads besides parameters and where it writes outside the
// engine record; the processor fills it from its members.
struct EngineSnapshotContext
{
    EngineSettings* settings = nullptr;
    const FMVoice* voices = nullptr;
    int numVoices = 0;
    juce::AudioProcessorValueTreeState* mainTree = nullptr;
    const ParameterSmoothingRegistry* smoothing = nullptr;
    const std::pair<float, float>* envelopeRanges = nullptr; // attack, decay, sustain, release
    float smoothedWheel = 0.0f;
    float smoothedExpression = 0.0f;
    float swell = 0.0f;
    float lfo = 0.0f;

    bool* parametersChanged = nullptr;
    float* instrumentLevelTarget = nullptr;
    float* masterVolumeTarget = nullptr;
    bool* effectsEnabled = nullptr;
    bool* limiterEnabled = nullptr;
    EffectSlotSettings* slotSettings = nullptr;
    const EffectSlotParameterPointers* slotPointers = nullptr;
    int numSlots = 0;

    // The FM half of the snapshot (FMSynthTraits::readEngineSettings).
    void (*readFMEngineSettings) (EngineParameterReader&) = nullptr;
};

// The per-block engine snapshot: turns parameters, their Mode families and the
// current expression sources into EngineSettings. Its FM part runs only when
// something it read has changed; everything else runs on every call.
class EngineSnapshot
{
public:
    // Binds every parameter the snapshot and the FM transfer read (message thread).
    void bind (const EngineParameterCaches& caches, juce::AudioProcessorValueTreeState& mainTree,
               const juce::String (&envelopeIds)[8]);

    // One run (audio thread): no allocation, no string work.
    void update (const EngineSnapshotContext& context) noexcept;

    // Logs of the last run: the FM part's reads (compared by block processing),
    // and the other reads (only their source bits are used).
    ParameterReadLog fmLog;
    ParameterReadLog generalLog;

    // Source values for the editor: pressure, slide, wheel, expression, velocity.
    std::atomic<float> publishedPressure{0.0f};
    std::atomic<float> publishedSlide{0.0f};
    std::atomic<float> publishedWheel{0.0f};
    std::atomic<float> publishedExpression{0.0f};
    std::atomic<float> publishedVelocity{0.0f};

    // Source bits used by the built-in effect and effect-slot controls.
    uint32_t effectSourceBits = 0;

    // How often the snapshot and its FM part ran.
    uint64_t snapshotRuns = 0;
    uint64_t fmRuns = 0;

    const SnapshotParameterPointers& globalPointers () const { return global; }
    const FMParameterPointers& fmPointers () const { return fm; }

private:
    // The steps of one run, in the order in which they read.
    void readPlayControls (EngineSettings& settings, const ParameterSmoothingRegistry* smoothing) noexcept;
    EngineParameterReader makeReader (const EngineSnapshotContext& context) noexcept;
    void publishSources (const EngineParameterReader& reader) noexcept;
    void readEnvelopeOffsets (EngineParameterReader& reader, const std::pair<float, float>* envelopeRanges) noexcept;
    void readOutputLevels (EngineParameterReader& reader, const EngineSnapshotContext& context) noexcept;
    void runFMPartWhenInputsMoved (EngineParameterReader& reader, const EngineSnapshotContext& context) noexcept;
    void readTranspose (EngineParameterReader& reader) noexcept;
    void readVoiceShaping (EngineParameterReader& reader) noexcept;
    void readEffects (EngineParameterReader& reader, const EngineSnapshotContext& context) noexcept;
    void readBuiltInEffects (EngineParameterReader& reader) noexcept;
    void readGlideModulation (EngineParameterReader& reader) noexcept;

    const EngineParameterCaches* caches = nullptr;
    SnapshotParameterPointers global;
    FMParameterPointers fm;
};

// The snapshot's own reads, never logged: a parameter smoothed where it ramps
// (missing or not a number: 0), and a Mode family (a table entry from its raw
// values, a family without an entry through smoothed reads and no fixed source).
float readUnloggedParameter (const ParameterSmoothingRegistry* smoothing, const std::atomic<float>* pointer) noexcept;
ModulationAssignment readUnloggedModeAssignment (const ParameterSmoothingRegistry* smoothing,
                                                 const ModeFamilyPointers& mode) noexcept;

// A knob's Mode family read straight from its raw values (no smoothing, no log).
ModulationAssignment readKnobAssignment (const EffectSlotParameterPointers& pointers, int knob) noexcept;

// The eight slot records from their parameters, with modulation (audio thread).
void transferEffectSlots (EngineParameterReader& reader, bool effectsEnabled,
                          const EffectSlotParameterPointers* pointers, EffectSlotSettings* settings,
                          int numSlots) noexcept;
} // namespace kelvo
