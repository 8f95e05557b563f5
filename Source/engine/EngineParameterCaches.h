#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <unordered_map>

namespace kelvo
{
// The ten members of a Mode family, in the order On, At, Slide, Wheel,
// Expression, Velocity, Swell, Lfo, Invert, Min.
constexpr int modeFamilySize = 10;

enum ModeFamilyMember
{
    modeOn = 0,
    modeAt,
    modeSlide,
    modeWheel,
    modeExpression,
    modeVelocity,
    modeSwell,
    modeLfo,
    modeInvert,
    modeMin
};

// One control's Mode family as the modulation-mode table holds it, with the
// control's fixed source: a value driven by a learned sustain pedal (1 held,
// 0 released, -1 no binding).
struct ModulationModeEntry
{
    std::atomic<float>* values[modeFamilySize] = {};
    std::shared_ptr<std::atomic<float>> fixedSource;
};

// A Mode family bound once for the audio thread: the table entry's pointers, or,
// for a family without an entry, whichever members exist (no fixed source).
struct ModeFamilyPointers
{
    const std::atomic<float>* values[modeFamilySize] = {};
    const std::atomic<float>* fixedSource = nullptr;
};

// A modulatable control bound once: its raw value and its Mode family.
struct ControlPointers
{
    const std::atomic<float>* value = nullptr;
    ModeFamilyPointers mode;
};

// The processor's parameter-pointer cache and modulation-mode table. Both are
// filled once during construction and only read afterwards, from any thread.
class EngineParameterCaches
{
public:
    // Every parameter of the tree, ID -> raw value (an ID seen again overwrites).
    void cacheParameterPointers (juce::AudioProcessorValueTreeState& tree);

    // An entry for every mode ID M whose ten family members all exist.
    void buildModulationModeTable ();

    std::atomic<float>* findValuePointer (const juce::String& id) const;
    const ModulationModeEntry* findModeEntry (const juce::String& modeId) const;

    // The control's fixed source for MIDI learn: the entry of the mode ID, of the
    // parameter ID + "Mode", of the envelope's mode ID, or of the parameter ID
    // without a unit suffix + "Mode"; null when none matches.
    std::atomic<float>* findModulationModeEntry (const juce::String& parameterId, const juce::String& modeId) const;

    // Construction-time binding for the audio thread (the cache, else the main tree).
    const std::atomic<float>* resolveValue (const juce::String& id, juce::AudioProcessorValueTreeState* mainTree) const;
    ModeFamilyPointers resolveModeFamily (const juce::String& modeId,
                                          juce::AudioProcessorValueTreeState* mainTree) const;
    ControlPointers resolveControl (const juce::String& id, const juce::String& modeId,
                                    juce::AudioProcessorValueTreeState* mainTree) const;

    size_t numCachedParameters () const { return pointerCache.size (); }
    size_t numModeEntries () const { return modeTable.size (); }

private:
    std::unordered_map<juce::String, std::atomic<float>*> pointerCache;
    std::unordered_map<juce::String, ModulationModeEntry> modeTable;
};
} // namespace kelvo
