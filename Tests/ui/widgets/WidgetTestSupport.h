#pragma once

// Helpers for widget tests: snapshots and colour comparisons. Snapshots are
// software-rendered and need no display.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/widgets/ThemePalette.h"

#include <cstdlib>
#include <string>

namespace kelvo::test
{
inline juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

inline std::string hex (juce::Colour c)
{
    return "0x" + juce::String::toHexString (static_cast<int> (c.getARGB())).paddedLeft ('0', 8).toStdString();
}

// Each channel of the pixel within tolerance of the expected colour.
inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const int d[] = { std::abs (actual.getAlpha() - expected.getAlpha()), std::abs (actual.getRed() - expected.getRed()),
                      std::abs (actual.getGreen() - expected.getGreen()), std::abs (actual.getBlue() - expected.getBlue()) };
    for (int channel : d)
        if (channel > tolerance)
            return ::testing::AssertionFailure() << hex (actual) << " is not within " << tolerance << " of " << hex (expected);
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    if (! image.isValid() || x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") lies outside the image";
    auto result = colourNear (image.getPixelAt (x, y), expected, tolerance);
    if (! result)
        result << " at (" << x << ", " << y << ")";
    return result;
}

// The face of drawButtonHoverBackground at pixel row y of a face h rows high:
// a vertical gradient from the face colour brightened by 0.06 at the top to it
// darkened by 0.06 at the bottom.
inline juce::Colour faceColourAt (juce::Colour face, float y, float faceTop, float faceHeight)
{
    const auto top = brightenColour (face, 0.06f), bottom = darkenColour (face, 0.06f);
    return top.interpolatedWith (bottom, (y + 0.5f - faceTop) / faceHeight);
}

inline juce::Colour faceColourAt (juce::Colour face, int y, int h)
{
    return faceColourAt (face, static_cast<float> (y), 0.0f, static_cast<float> (h));
}

// A mouse event at a position in the component, as the framework would send it.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
}

// A press released at the position: the framework's button state is put to
// "down" first, as a real press would leave it.
inline void releasePressAt (juce::Button& button, juce::Point<float> position)
{
    button.setState (juce::Button::buttonDown);
    static_cast<juce::Component&> (button).mouseUp (mouseEventAt (button, position));
}
} // namespace kelvo::test
