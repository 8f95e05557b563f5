#pragma once

// The visualization's night palette and its colour rules.

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace kelvo::visualization
{
inline const juce::Colour cyan (0xff2ef6ff);
inline const juce::Colour magenta (0xffff3ad6);

// Cyan at 0 to magenta at 1.
inline juce::Colour lineColour (float p)
{
    return cyan.interpolatedWith (magenta, p);
}

inline juce::Colour whitened (juce::Colour c, float q)
{
    return c.interpolatedWith (juce::Colours::white, q);
}

// An alpha in 0..1 as its byte, rounded.
inline juce::Colour withAlpha (juce::Colour c, float a)
{
    const int byte = a <= 0.0f ? 0 : a >= 1.0f ? 255 : static_cast<int> (std::lround (255.0f * a));
    return c.withAlpha (static_cast<juce::uint8> (byte));
}
} // namespace kelvo::visualization
