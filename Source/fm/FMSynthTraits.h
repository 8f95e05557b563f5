#pragma once

#include "engine/ParameterTrees.h"
#include "fm/FMParameterIds.h"

namespace kelvo
{
struct EngineParameterReader;

// One entry of the random sound generator's table of sound families.
struct RandomSoundArchetype
{
    const char* category;
    float ratios[4];
    float levelMin;
    float levelMax;
    float decayMinMs;
    float decayMaxMs;
    float sustainProbability;
    const char* effectName; // spelled as in the effect type names
};

constexpr int numRandomSoundArchetypes = 16;
extern const RandomSoundArchetype randomSoundArchetypes[numRandomSoundArchetypes];

// True for the FM parameters that stay hidden from the host: the two- and
// six-operator families, the four-operator routing and output switches and the
// velocity sensitivities.
bool isFMOperatorParameterId (const juce::String& id);

// What turns the generic synth processor into the FM instrument.
struct FMSynthTraits
{
    static constexpr const char* productName = "Kelvo Vorrel";

    static int getNumArchetypes () { return numRandomSoundArchetypes; }
    static const RandomSoundArchetype& getArchetype (int index) { return randomSoundArchetypes[index]; }

    static int getNumTwoOperatorRows () { return 2; }
    static int getNumFourOperatorRows () { return 4; }
    static int getNumSixOperatorRows () { return 6; }
    static const TwoOperatorIdRow& getTwoOperatorRow (int index) { return twoOperatorParameterIds ()[(size_t)index]; }
    static const FourOperatorIdRow& getFourOperatorRow (int index)
    {
        return fourOperatorParameterIds ()[(size_t)index];
    }
    static const SixOperatorIdRow& getSixOperatorRow (int index) { return sixOperatorParameterIds ()[(size_t)index]; }

    static bool isInternalParameter (const juce::String& id) { return isFMOperatorParameterId (id); }

    // This instrument leaves processSampleHook empty, so the effects pass
    // drops the per-sample call at compile time. An instrument that overrides
    // the hook sets this to true (traits without the member call it).
    static constexpr bool runsSampleHook = false;

    // Appends every FM parameter, in creation order, to the layout's list.
    static void addParameters (ParameterList& list, const AddModeParameters& addModeParameters,
                               const MakeFloatAttributes& makeFloatAttributes);

    // The FM half of the engine snapshot (audio thread).
    static void readEngineSettings (EngineParameterReader& reader);
};
} // namespace kelvo
