#pragma once

// Every engine a slot can reach: each type of the catalogue with each device of its menu
// and, for the types that choose their engine by a knob, each value of that
// knob's mode. Shared by the whole-catalogue property tests.
#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/catalogue/EffectTypeTable.h"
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
    return std::max (1, effectDeviceNames (type).size ());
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

// The knob whose mode picks the engine: the slot's mode knob of the type, or
// knob F, from which the Doppler Orbit picks its trajectory itself.
inline char catalogueModeKnob (int type)
{
    const auto& row = effectTypeRow (type);
    if (row.engineChoice == EffectEngineChoice::byModeKnob)
        return row.modeKnob;
    return type == toInt (InstrumentEffectType::DopplerOrbit) ? 'F' : 0;
}

inline std::vector<CatalogueCase> everyCatalogueCase ()
{
    std::vector<CatalogueCase> cases;
    for (int type = 1; type < instrumentEffectTypeCount; ++type)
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
