/*
 * Strokes one of three waveforms in a small box whose place and size follow the component. The
 * owner translates a choice with waveformForChoice, stores the result in the waveform field and
 * repaints, since assigning the field triggers nothing.
 */
#include "ui/widgets/LfoWaveformIcon.h"

#include <cmath>

namespace kelvo
{
LfoWaveformIcon::LfoWaveformIcon()
{
    // Clicks pass through to whatever lies behind the icon.
    setInterceptsMouseClicks (false, false);
}

juce::Rectangle<float> LfoWaveformIcon::iconBox (float W, float H) noexcept
{
    // A 100 x 100 component gives a 12 x 12 box at (44, 40).
    return { 0.43f * W + 1.0f, 0.33f * H + 7.0f, juce::jmax (0.14f * W - 2.0f, 0.0f), juce::jmax (0.14f * H - 2.0f, 0.0f) };
}

int LfoWaveformIcon::waveformForChoice (int choice) noexcept
{
    switch (choice)
    {
        case 0: return 0;
        case 2: return 2;
        case 3: return 4;
        // Choice 1 and unknown choices become the sine.
        default: return 1;
    }
}

void LfoWaveformIcon::paint (juce::Graphics& g)
{
    // Other numbers, 0 among them, draw nothing.
    if (waveform != 1 && waveform != 2 && waveform != 4)
        return;

    const auto box = iconBox (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const float L = box.getX(), T = box.getY(), w = box.getWidth(), h = box.getHeight();
    const float R = L + w, B = T + h, M = L + w / 2.0f, C = T + h / 2.0f;

    juce::Path path;
    if (waveform == 1)
    {
        path.startNewSubPath (L, C);
        // Steps of 0.08 counted as integers so the last point is t = 0.96.
        for (int i = 0; i * 8 <= 100; ++i)
        {
            const float t = 0.08f * static_cast<float> (i);
            // Subtracted because y grows downwards, so the wave rises first.
            path.lineTo (L + w * t, C - std::sin (juce::MathConstants<float>::twoPi * t) * h / 2.0f);
        }
    }
    else if (waveform == 2)
    {
        path.startNewSubPath (L, B);
        path.lineTo (M, T);
        path.lineTo (M, B);
        path.lineTo (R, T);
    }
    else
    {
        path.startNewSubPath (L, B);
        path.lineTo (L, T);
        path.lineTo (M, T);
        path.lineTo (M, B);
        path.lineTo (R, B);
        path.lineTo (R, T);
    }
    g.setColour (juce::Colour (0xffffffff));
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace kelvo
