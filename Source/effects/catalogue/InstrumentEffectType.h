#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace kelvo
{
// The effect type held by an insert slot. The value is the index into
// instrumentEffectTypeNames(); 0 marks an empty slot.
enum class InstrumentEffectType : int
{
    None = 0,
    Delay = 1,
    Reverb = 2,
    Phaser = 3,
    Flanger = 4,
    Chorus = 5,
    Doubler = 6,
    RotarySpeaker = 7,
    Tremolo = 8,
    RingMod = 9,
    PitchShift = 10,
    Compressor = 11,
    Distortion = 12,
    Filter = 13,
    ParametricEq = 14,
    NoiseGate = 15,
    Limiter = 16,
    Bitcrusher = 17,
    StereoWidth = 18,
    Vibrato = 19,
    FrequencyShifter = 20,
    Scanner = 21,
    DopplerOrbit = 22,
    PhaseModulator = 23,
    CombModulator = 24,
    PitchHarmony = 25,
    Octaver = 26,
    Saturation = 27,
    AmpPreamp = 28,
    Exciter = 29,
    GraphicEq = 30,
    DynamicEq = 31,
    ProgramShelvingEq = 32,
    TiltEq = 33,
    ToneStack = 34,
    SampleRateReduction = 35,
    CodecDegradation = 36,
    NoiseMedia = 37,
    DropoutDamage = 38,
    GainTrim = 39,
    StereoMono = 40,
    PhasePolarity = 41,
    Tuner = 42,
    Metering = 43,
    Panner = 44,
    PitchCorrection = 45,
    Creative = 46
};

// Number of type values including None; code that clamps or iterates types
// should prefer instrumentEffectTypeNames().size(), which always equals this.
constexpr int instrumentEffectTypeCount = 47;

constexpr int toInt (InstrumentEffectType t) noexcept
{
    return static_cast<int> (t);
}

// A category is held as its display text ("Time" … "Creative").
using EffectCategory = juce::String;

// The 47 type names in value order; the choices of each slot's Type parameter.
const juce::StringArray& instrumentEffectTypeNames ();

// The ten categories in the order of the effect picker.
const juce::StringArray& effectCategories ();

// The name shown on an effect card ("Dual Rotary" for the rotary speaker).
juce::String effectTypeDisplayName (int type);

// Category text of a type of the catalogue; the empty text for None and any other value.
EffectCategory effectCategoryName (int type);

// Types whose category is exactly the given text, ascending.
std::vector<int> effectTypesInCategory (const juce::String& category);

// Types whose LFO rate can follow the host tempo (knob E is their Free/Sync switch).
bool effectHasSyncableRate (int type) noexcept;

// Device value a slot takes when the type is newly chosen for it.
int defaultEffectDevice (int type) noexcept;

// prefix + (slotIndex + 1), e.g. ("effectSlot", 2) -> "effectSlot3".
juce::String appendSlotNumber (int slotIndex, const juce::String& prefix);
} // namespace kelvo
