/*
 * Translates between three numberings for the EQ, Lo-Fi and utility effect types: a slot's device
 * value, an engine index counted across the whole family, and a position in one type's own menu.
 * The engine functions lead from device value to engine, and the index functions lead from there
 * to the menu position. A type outside the family gets 0 from these conversions, which is also a
 * valid result, so a caller has to use the family tests to tell the two apart.
 */
#include "effects/catalogue/EffectDeviceNames.h"

#include "effects/catalogue/EffectTypeTable.h"

#include <algorithm>

namespace kelvo
{
using T = InstrumentEffectType;

bool isEqFamilyType (int type) noexcept
{
    return effectTypeRow (type).family == EffectEngineFamily::eq;
}
bool isLoFiFamilyType (int type) noexcept
{
    return effectTypeRow (type).family == EffectEngineFamily::loFi;
}
bool isUtilityFamilyType (int type) noexcept
{
    return effectTypeRow (type).family == EffectEngineFamily::utility;
}

// The device value is used as it comes: any positive value on the Parametric
// EQ means its second engine.
int eqFamilyEngine (int type, int device) noexcept
{
    switch (type)
    {
    case toInt (T::ParametricEq):
        return device > 0 ? 1 : 0;
    case toInt (T::GraphicEq):
        return 2;
    case toInt (T::DynamicEq):
        return 3;
    case toInt (T::ProgramShelvingEq):
        // The device value is compared with a family engine index, not a menu position: 5 gives
        // engine 5, while 1 gives engine 4.
        return device == 5 ? 5 : 4;
    case toInt (T::TiltEq):
        return 6;
    case toInt (T::ToneStack):
        return 7;
    default:
        return 0;
    }
}

int eqFamilyDeviceIndex (int type, int engine) noexcept
{
    switch (type)
    {
    case toInt (T::ParametricEq):
        return engine == 1 ? 1 : 0;
    case toInt (T::ProgramShelvingEq):
        return engine == 5 ? 1 : 0;
    default:
        return 0;
    }
}

int loFiFamilyEngine (int type, int device) noexcept
{
    // Engines of this family end at 9, so a device of 10 or more matches no special case: 50 on
    // DropoutDamage becomes 10 and gives engine 8.
    const int d = std::clamp (device, 0, 10);
    switch (type)
    {
    case toInt (T::Bitcrusher):
        return 0;
    case toInt (T::SampleRateReduction):
        return d == 2 ? 2 : 1;
    case toInt (T::CodecDegradation):
        return (d == 4 || d == 5) ? d : 3;
    case toInt (T::NoiseMedia):
        return d == 7 ? 7 : 6;
    case toInt (T::DropoutDamage):
        return d == 9 ? 9 : 8;
    default:
        return 0;
    }
}

int loFiFamilyDeviceIndex (int type, int engine) noexcept
{
    switch (type)
    {
    case toInt (T::SampleRateReduction):
        return engine == 2 ? 1 : 0;
    case toInt (T::CodecDegradation):
        // This type owns engines 3 to 5, so engine 5 is position 2.
        return std::clamp (engine - 3, 0, 2);
    case toInt (T::NoiseMedia):
        return engine == 7 ? 1 : 0;
    case toInt (T::DropoutDamage):
        return engine == 9 ? 1 : 0;
    default:
        return 0;
    }
}

// An out-of-range device falls back to the type's first engine rather than
// being clamped onto its last one.
int utilityFamilyEngine (int type, int device) noexcept
{
    // Larger values become 12, the highest engine: device 40 gives 12 for Metering but 0 for
    // StereoWidth.
    const int d = std::clamp (device, 0, 12);
    switch (type)
    {
    case toInt (T::StereoWidth):
        return d <= 3 ? d : 0;
    case toInt (T::GainTrim):
        return 4;
    case toInt (T::StereoMono):
        return 5;
    case toInt (T::PhasePolarity):
        return (d >= 6 && d <= 8) ? d : 6;
    case toInt (T::Tuner):
        return 9;
    case toInt (T::Metering):
        return (d >= 10 && d <= 12) ? d : 10;
    default:
        return 0;
    }
}

// Adds the type's first engine to the clamped menu position, the reverse of
// utilityFamilyDeviceIndex: Metering position 2 gives engine 12, and engine 12 gives position 2
// back.
int utilityFamilyEngineForDevice (int type, int position) noexcept
{
    switch (type)
    {
    case toInt (T::StereoWidth):
        return std::clamp (position, 0, 3);
    case toInt (T::GainTrim):
        return 4;
    case toInt (T::StereoMono):
        return 5;
    case toInt (T::PhasePolarity):
        return 6 + std::clamp (position, 0, 2);
    case toInt (T::Tuner):
        return 9;
    case toInt (T::Metering):
        return 10 + std::clamp (position, 0, 2);
    default:
        return 0;
    }
}

int utilityFamilyDeviceIndex (int type, int engine) noexcept
{
    switch (type)
    {
    case toInt (T::StereoWidth):
        return std::clamp (engine, 0, 3);
    case toInt (T::PhasePolarity):
        return std::clamp (engine - 6, 0, 2);
    case toInt (T::Metering):
        return std::clamp (engine - 10, 0, 2);
    default:
        return 0;
    }
}
} // namespace kelvo
