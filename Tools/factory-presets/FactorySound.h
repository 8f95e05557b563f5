// One factory sound as the factory-presets tool writes it: the instrument's
// default state with the listed values changed, then the listed insert
// effects set from their factory effect presets.
#pragma once

#include <utility>
#include <vector>

namespace kelvo::factory
{
// An insert effect taken from one of its factory effect presets. The type is
// the effect type's name as the effect picker shows it, the device its
// variant's name, the preset the factory effect preset's name.
struct FactoryEffect
{
    int slot; // 1 to 8
    const char* type;
    const char* device;
    const char* preset;
};

struct FactorySound
{
    const char* presetId;    // fixed, so that a rerun writes the same files
    const char* name;        // short, distinct, true to the sound
    const char* category;    // one of the browser's eighteen categories
    const char* description; // one sentence: the sound, then what the expression controls do
    std::vector<std::pair<const char*, double>> values; // plain parameter values over the defaults
    std::vector<FactoryEffect> effects;                 // applied after the values
};

// The bank, in two tables: EP to Brass, and Organ to Experimental.
const std::vector<FactorySound>& factorySoundsKeysToBrass ();
const std::vector<FactorySound>& factorySoundsOrganToExperimental ();
} // namespace kelvo::factory
