#pragma once

// Every engine a slot can reach: each type 1..46 with each device of its menu
// and, for the types that choose their engine by a knob, each value of that
// knob's mode. Shared by the whole-catalogue property tests.
#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/slot/EffectSlotEngine.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace kelvo::test
{
struct CatalogueCase
{
    int type = 0;
    int device = 0;
    char modeKnob = 0;     // the knob that picks the engine, 0 if none
    float modeValue = 0.0f; // its value in percent
    std::string name;
};

// Names the case in test output instead of a byte dump.
inline void PrintTo (const CatalogueCase& c, std::ostream* os)
{
    *os << c.name;
}

inline int catalogueDeviceCount (int type)
{
    const juce::StringArray* names = nullptr;
    switch (type)
    {
    case 1: names = &delayDeviceNames (); break;
    case 2: names = &reverbDeviceNames (); break;
    case 3: names = &phaserDeviceNames (); break;
    case 4: names = &flangerDeviceNames (); break;
    case 5: names = &chorusDeviceNames (); break;
    case 6: names = &doublerDeviceNames (); break;
    case 7: names = &rotarySpeakerDeviceNames (); break;
    case 8: names = &tremoloDeviceNames (); break;
    case 9: names = &ringModDeviceNames (); break;
    case 10: names = &pitchShiftDeviceNames (); break;
    case 11: names = &compressorDeviceNames (); break;
    case 12: names = &distortionDeviceNames (); break;
    case 13: names = &filterDeviceNames (); break;
    case 15: names = &noiseGateDeviceNames (); break;
    case 16: names = &limiterDeviceNames (); break;
    case 19: names = &vibratoDeviceNames (); break;
    case 20: names = &frequencyShifterDeviceNames (); break;
    case 21: names = &scannerDeviceNames (); break;
    case 22: names = &dopplerOrbitDeviceNames (); break;
    case 23: names = &phaseModulatorDeviceNames (); break;
    case 24: names = &combModulatorDeviceNames (); break;
    case 25: names = &pitchHarmonyDeviceNames (); break;
    case 26: names = &octaverDeviceNames (); break;
    case 27: names = &saturationDeviceNames (); break;
    case 28: names = &ampDeviceNames (); break;
    case 29: names = &exciterDeviceNames (); break;
    case 45: names = &pitchCorrectionDeviceNames (); break;
    case 46: names = &creativeDeviceNames (); break;
    default: break;
    }
    return names != nullptr ? std::max (1, names->size ()) : 1;
}

// Device values that reach distinct engines of a family type (the stored
// device of a family type is the family-wide engine index).
inline std::vector<int> catalogueFamilyDevices (int type)
{
    int (*engineOf) (int, int) noexcept = nullptr;
    int last = 0;
    if (isEqFamilyType (type))
        engineOf = eqFamilyEngine, last = 7;
    else if (isLoFiFamilyType (type))
        engineOf = loFiFamilyEngine, last = 9;
    else if (isUtilityFamilyType (type))
        engineOf = utilityFamilyEngine, last = 12;
    if (engineOf == nullptr)
        return {};
    std::vector<int> devices;
    std::set<int> engines;
    for (int d = 0; d <= last; ++d)
        if (engines.insert (engineOf (type, d)).second)
            devices.push_back (d);
    return devices;
}

inline char catalogueModeKnob (int type)
{
    switch (type)
    {
    case 6: return 'C';
    case 19:
    case 20:
    case 22:
    case 24: return 'F';
    default: return 0;
    }
}

inline std::vector<CatalogueCase> everyCatalogueCase ()
{
    std::vector<CatalogueCase> cases;
    for (int type = 1; type <= 46; ++type)
    {
        auto devices = catalogueFamilyDevices (type);
        if (devices.empty ())
            for (int d = 0; d < catalogueDeviceCount (type); ++d)
                devices.push_back (d);
        const char knob = catalogueModeKnob (type);
        for (int d : devices)
        {
            for (int mode = 0; mode < (knob != 0 ? 7 : 1); ++mode)
            {
                CatalogueCase c;
                c.type = type;
                c.device = d;
                c.modeKnob = knob;
                c.modeValue = (float)mode * 100.0f / 6.0f;
                c.name = "Type" + std::to_string (type) + "Device" + std::to_string (d);
                if (knob != 0)
                    c.name += std::string ("Mode") + std::to_string (mode);
                cases.push_back (c);
            }
        }
    }
    return cases;
}
} // namespace kelvo::test
