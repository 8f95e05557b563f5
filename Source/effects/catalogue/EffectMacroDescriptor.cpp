#include "effects/catalogue/EffectMacroDescriptor.h"

#include <cmath>

namespace kelvo
{
float effectChoiceValue (int option, int optionCount) noexcept
{
    if (optionCount <= 1)
        return 0.0f;
    const int k = juce::jlimit (0, optionCount - 1, option);
    return (float)(100.0 * k / (optionCount - 1));
}

int effectChoiceIndex (float value, int optionCount) noexcept
{
    if (optionCount <= 1 || std::isnan (value))
        return 0;
    const double last = optionCount - 1;
    // Clamp before rounding so an out-of-range value cannot overflow the
    // conversion; the bounds are whole numbers, so the result is the same.
    const double position = juce::jlimit (0.0, last, last * (double)value / 100.0);
    return (int)std::nearbyint (position);
}
} // namespace kelvo
