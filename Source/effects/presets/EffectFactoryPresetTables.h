#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace kelvo
{
// The factory preset tables of the effect types. Every function hands out a
// new list the caller owns; the stored rows never change. Four kinds answer
// their Device argument differently, and each group below says which it is:
//  - one list per Device: Devices 0..n-1 by equality, any other value (-1
//    included) an empty list; the rows carry mode -1;
//  - Device in every row: a negative argument gives all rows (the Delay leaves
//    out its Device 7), any other value the rows whose mode equals it;
//  - one list in Device order, sliced: a negative argument gives all rows, any
//    other value one Device's rows, clamped to the last Device;
//  - built anew on every call, without a Device argument.

// Delay and Reverb: Device in every row, ten rows for each of eight Devices.
std::vector<EffectFactoryPreset> delayFactoryPresets (int device);
std::vector<EffectFactoryPreset> reverbFactoryPresets (int device);
// The Delay rows of one Device with row 0 made the "Default" row: Sync on and
// the step at "1/8". An empty list when the Device has no rows.
std::vector<EffectFactoryPreset> defaultDelayEffectPresets (int device);
// Exactly reverbFactoryPresets (device).
std::vector<EffectFactoryPreset> reverbFactoryPresetsForDevice (int device);

// Modulation types: one list per Device.
std::vector<EffectFactoryPreset> phaserFactoryPresets (int device);           // 4 Devices
std::vector<EffectFactoryPreset> flangerFactoryPresets (int device);          // 5 Devices
std::vector<EffectFactoryPreset> chorusFactoryPresets (int device);           // 5 Devices
std::vector<EffectFactoryPreset> doublerFactoryPresets (int device);          // 3 Devices
std::vector<EffectFactoryPreset> rotarySpeakerFactoryPresets (int device);    // 2 Devices
std::vector<EffectFactoryPreset> ringModFactoryPresets (int device);          // 1 Device
std::vector<EffectFactoryPreset> tremoloFactoryPresets (int device);          // 4 Devices
std::vector<EffectFactoryPreset> vibratoFactoryPresets (int device);          // 4 Devices
std::vector<EffectFactoryPreset> frequencyShifterFactoryPresets (int device); // 2 Devices
std::vector<EffectFactoryPreset> scannerFactoryPresets (int device);          // 1 Device
std::vector<EffectFactoryPreset> phaseModulatorFactoryPresets (int device);   // 1 Device
std::vector<EffectFactoryPreset> combModulatorFactoryPresets (int device);    // 2 Devices

// Spatial types: ten rows built on every call. A Doppler Orbit row picks its
// path (0..6) with knob F.
std::vector<EffectFactoryPreset> dopplerOrbitFactoryPresets ();
std::vector<EffectFactoryPreset> pannerFactoryPresets ();
// The Doppler Orbit rows whose F selects the path, in table order; an empty
// list outside 0..6.
std::vector<EffectFactoryPreset> dopplerOrbitFactoryPresetsForPath (int path);

// Pitch types: Device in every row, ten rows for each of four Devices.
std::vector<EffectFactoryPreset> pitchShiftFactoryPresets (int device);
std::vector<EffectFactoryPreset> pitchHarmonyFactoryPresets (int device);
std::vector<EffectFactoryPreset> octaverFactoryPresets (int device);
std::vector<EffectFactoryPreset> pitchCorrectionFactoryPresets (int device);

// Compressor: one list in Device order (five Devices, mode -1); a negative
// argument gives all rows, any other value the rows of that Device clamped to
// 0..4. F of every row holds its Device as 25 x the index.
std::vector<EffectFactoryPreset> compressorFactoryPresets (int device);
// Noise Gate and Limiter: Device in every row, ten rows for each of five.
std::vector<EffectFactoryPreset> noiseGateFactoryPresets (int device);
std::vector<EffectFactoryPreset> limiterFactoryPresets (int device);

// Drive types: one list in Device order, handed out with each row's mode set
// to its Device; a negative argument gives all rows, any other value the rows
// of that Device clamped to the last one, so the answer is never empty.
std::vector<EffectFactoryPreset> distortionFactoryPresets (int device); // 5 Devices
std::vector<EffectFactoryPreset> saturationFactoryPresets (int device); // 4 Devices
std::vector<EffectFactoryPreset> ampFactoryPresets (int device);        // 4 Devices
std::vector<EffectFactoryPreset> exciterFactoryPresets (int device);    // 3 Devices

// Filter and Creative: Device in every row, ten rows for each of six.
std::vector<EffectFactoryPreset> filterFactoryPresets (int device);
std::vector<EffectFactoryPreset> creativeFactoryPresets (int device);

// Family tables, asked by family-wide engine, which every row carries as its
// mode: EQ engines 0..7, Lo-Fi engines 0..9, utility engines 0..8 (the tuner
// and meter engines 9..12 have none). A negative argument gives all rows.
std::vector<EffectFactoryPreset> eqFactoryPresets (int engine);
std::vector<EffectFactoryPreset> loFiFactoryPresets (int engine);
std::vector<EffectFactoryPreset> utilityFactoryPresets (int engine);
} // namespace kelvo
