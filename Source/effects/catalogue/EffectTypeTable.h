#pragma once

#include "effects/catalogue/InstrumentEffectType.h"

#include <juce_core/juce_core.h>

#include <cstdint>

// The one table of effect types: everything the catalogue and the slot know
// about a type that is not a text of its own table. Adding a type means a row
// here, its engine folder and its rows in the text tables.

namespace kelvo
{
// The engine groups of an insert slot, in the order the slot prepares them.
// Several types may share one group (the three families below).
enum class EffectEngineGroup : uint8_t
{
    delay,
    phaser,
    flanger,
    chorus,
    reverb,
    eq,
    ringMod,
    doubler,
    compressor,
    pitchShift,
    pitchHarmony,
    octaver,
    saturation,
    amp,
    exciter,
    distortion,
    filter,
    tremolo,
    rotarySpeaker,
    noiseGate,
    limiter,
    pitchCorrection,
    creative,
    loFi,
    utility,
    vibrato,
    frequencyShifter,
    scanner,
    dopplerOrbit,
    panner,
    phaseModulator,
    combModulator,
    none // the empty slot and unknown types: nothing runs
};

constexpr int effectEngineGroupCount = static_cast<int> (EffectEngineGroup::none);

// The families whose types share one block of engines, chosen by a
// family-wide engine index (eqFamilyEngine and its siblings); `own` for a type
// with engines of its own.
enum class EffectEngineFamily : uint8_t
{
    own,
    eq,
    loFi,
    utility
};

// How the slot picks the engine of the type's group from the slot's settings.
enum class EffectEngineChoice : uint8_t
{
    none,          // nothing runs
    single,        // the group's one entry point
    byDevice,      // the device limited to 0 .. deviceCount - 1
    byModeKnob,    // the mode 0..6 of modeKnob (EffectSlotEngine::modeFromKnob)
    byFamilyEngine // the family-wide engine index from the type and the device
};

// The knob names of a type that change with its device, algorithm or family
// engine (EffectParameterNames.h): name i of a row belongs to letter i.
struct EffectKnobNameTable
{
    const char* letters;
    uint32_t rows;
    juce::StringArray (*names) (uint32_t row);
};

struct EffectTypeRow
{
    InstrumentEffectType type;
    const char* name;
    const char* category; // "" for None
    EffectEngineFamily family;
    EffectEngineGroup group;
    EffectEngineChoice engineChoice;
    char modeKnob;      // the knob of byModeKnob, 0 otherwise
    int deviceCount;    // entries of the device menu
    double tailSeconds; // quiet input after which the slot falls asleep
    bool rateFollowsTempo;
    int defaultDevice;
    const juce::StringArray& (*deviceNames) (); // null for None and the family types (their menus are per family)
    const EffectKnobNameTable* knobNames;       // null for the types whose knob names never change
};

// The row of a type; the row of None for a value outside the catalogue.
const EffectTypeRow& effectTypeRow (int type) noexcept;

// The instrumentEffectTypeCount rows in type order, for code that binds the
// table once and indexes it on the audio thread.
const EffectTypeRow* effectTypeRows () noexcept;

// The engine groups in preparation order; each is set up only while the
// typeMask bit of its guard type is set.
InstrumentEffectType effectEngineGroupGuard (EffectEngineGroup group) noexcept;

// The device menu of a type: its own list, or its family's list for the type;
// empty for None and a value outside the catalogue.
const juce::StringArray& effectDeviceNames (int type);
} // namespace kelvo
