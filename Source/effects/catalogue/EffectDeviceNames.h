#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
// Device lists of the types outside the three engine families; position 0 first.
const juce::StringArray& delayDeviceNames ();
const juce::StringArray& reverbDeviceNames ();
const juce::StringArray& phaserDeviceNames ();
const juce::StringArray& flangerDeviceNames ();
const juce::StringArray& chorusDeviceNames ();
const juce::StringArray& doublerDeviceNames ();
const juce::StringArray& rotarySpeakerDeviceNames ();
const juce::StringArray& tremoloDeviceNames ();
const juce::StringArray& ringModDeviceNames ();
const juce::StringArray& pitchShiftDeviceNames ();
const juce::StringArray& compressorDeviceNames ();
const juce::StringArray& distortionDeviceNames ();
const juce::StringArray& filterDeviceNames ();
const juce::StringArray& noiseGateDeviceNames ();
const juce::StringArray& limiterDeviceNames ();
const juce::StringArray& vibratoDeviceNames ();
const juce::StringArray& frequencyShifterDeviceNames ();
const juce::StringArray& scannerDeviceNames ();
const juce::StringArray& dopplerOrbitDeviceNames ();
const juce::StringArray& phaseModulatorDeviceNames ();
const juce::StringArray& combModulatorDeviceNames ();
const juce::StringArray& pitchHarmonyDeviceNames ();
const juce::StringArray& octaverDeviceNames ();
const juce::StringArray& saturationDeviceNames ();
const juce::StringArray& ampDeviceNames ();
const juce::StringArray& exciterDeviceNames ();
const juce::StringArray& pitchCorrectionDeviceNames ();
const juce::StringArray& creativeDeviceNames ();

// The device menu of a family type (its engines in engine order); an empty
// list for a type outside the family.
const juce::StringArray& eqFamilyDeviceNames (int type);
const juce::StringArray& loFiFamilyDeviceNames (int type);
const juce::StringArray& utilityFamilyDeviceNames (int type);

bool isEqFamilyType (int type) noexcept;      // Parametric EQ and the other EQ types
bool isLoFiFamilyType (int type) noexcept;    // Bitcrusher and the other Lo-Fi types
bool isUtilityFamilyType (int type) noexcept; // Stereo Width and the other utility types

// Family-wide engine index from a type and a slot's device value.
int eqFamilyEngine (int type, int device) noexcept;
int loFiFamilyEngine (int type, int device) noexcept;
int utilityFamilyEngine (int type, int device) noexcept;

// Engine index from a utility type and a position in its device menu.
int utilityFamilyEngineForDevice (int type, int position) noexcept;

// Position in the type's device menu from a family engine index.
int eqFamilyDeviceIndex (int type, int engine) noexcept;
int loFiFamilyDeviceIndex (int type, int engine) noexcept;
int utilityFamilyDeviceIndex (int type, int engine) noexcept;
} // namespace kelvo
