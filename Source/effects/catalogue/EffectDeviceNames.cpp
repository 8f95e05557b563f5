#include "effects/catalogue/EffectDeviceNames.h"

#include <algorithm>

namespace kelvo
{
bool isEqFamilyType (int type) noexcept
{
    return type == 14 || (type >= 30 && type <= 34);
}
bool isLoFiFamilyType (int type) noexcept
{
    return type == 17 || (type >= 35 && type <= 38);
}
bool isUtilityFamilyType (int type) noexcept
{
    return type == 18 || (type >= 39 && type <= 43);
}

// The device value is used as it comes: any positive value on the Parametric
// EQ means its second engine.
int eqFamilyEngine (int type, int device) noexcept
{
    switch (type)
    {
    case 14:
        return device > 0 ? 1 : 0;
    case 30:
        return 2;
    case 31:
        return 3;
    case 32:
        return device == 5 ? 5 : 4;
    case 33:
        return 6;
    case 34:
        return 7;
    default:
        return 0;
    }
}

int eqFamilyDeviceIndex (int type, int engine) noexcept
{
    switch (type)
    {
    case 14:
        return engine == 1 ? 1 : 0;
    case 32:
        return engine == 5 ? 1 : 0;
    default:
        return 0;
    }
}

int loFiFamilyEngine (int type, int device) noexcept
{
    const int d = std::clamp (device, 0, 10);
    switch (type)
    {
    case 17:
        return 0;
    case 35:
        return d == 2 ? 2 : 1;
    case 36:
        return (d == 4 || d == 5) ? d : 3;
    case 37:
        return d == 7 ? 7 : 6;
    case 38:
        return d == 9 ? 9 : 8;
    default:
        return 0;
    }
}

int loFiFamilyDeviceIndex (int type, int engine) noexcept
{
    switch (type)
    {
    case 35:
        return engine == 2 ? 1 : 0;
    case 36:
        return std::clamp (engine - 3, 0, 2);
    case 37:
        return engine == 7 ? 1 : 0;
    case 38:
        return engine == 9 ? 1 : 0;
    default:
        return 0;
    }
}

// An out-of-range device falls back to the type's first engine rather than
// being clamped onto its last one.
int utilityFamilyEngine (int type, int device) noexcept
{
    const int d = std::clamp (device, 0, 12);
    switch (type)
    {
    case 18:
        return d <= 3 ? d : 0;
    case 39:
        return 4;
    case 40:
        return 5;
    case 41:
        return (d >= 6 && d <= 8) ? d : 6;
    case 42:
        return 9;
    case 43:
        return (d >= 10 && d <= 12) ? d : 10;
    default:
        return 0;
    }
}

int utilityFamilyEngineForDevice (int type, int position) noexcept
{
    switch (type)
    {
    case 18:
        return std::clamp (position, 0, 3);
    case 39:
        return 4;
    case 40:
        return 5;
    case 41:
        return 6 + std::clamp (position, 0, 2);
    case 42:
        return 9;
    case 43:
        return 10 + std::clamp (position, 0, 2);
    default:
        return 0;
    }
}

int utilityFamilyDeviceIndex (int type, int engine) noexcept
{
    switch (type)
    {
    case 18:
        return std::clamp (engine, 0, 3);
    case 41:
        return std::clamp (engine - 6, 0, 2);
    case 43:
        return std::clamp (engine - 10, 0, 2);
    default:
        return 0;
    }
}
} // namespace kelvo
