/*
 * Holds the state of a four-band equaliser display as percent values and flags, and asks for a
 * repaint on each setter call. Settings come in through the setters, while the std::function
 * members are the way out for edits made on the display. The setters never call those members, so
 * a value pushed in does not echo back as an edit.
 */
#pragma once

// The curve display of the Parametric EQ card: an inert stand-in until the
// display itself is built. Replaced by [C2].

#include "effects/catalogue/InstrumentEffectType.h"
#include "ui/effects/EffectSelectorControl.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/PresetActionButton.h"
#include "ui/widgets/ThemePalette.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace kelvo
{
// The curve display of a Parametric EQ card. Replaced by [C2].
class GraphicEqDisplay : public juce::Component
{
public:
    explicit GraphicEqDisplay (juce::Colour initialColour) : colour (initialColour) {}
    juce::Colour colour;

    // Percent values 0..100 as the slot stores them; bands 0..3.
    void setBandGain (int band, float percent) { store (bandGain, band, percent); }
    void setBandFrequency (int band, float percent) { store (bandFrequency, band, percent); }
    void setBandQ (int band, float percent) { store (bandQ, band, percent); }
    // Frequency and slope are set together, so one repaint shows both.
    void setHighPass (float frequencyPercent, bool steep)
    {
        highPassFrequency = frequencyPercent;
        highPassSteep = steep;
        repaint ();
    }
    void setLowPass (float frequencyPercent, bool steep)
    {
        lowPassFrequency = frequencyPercent;
        lowPassSteep = steep;
        repaint ();
    }
    void setBypassed (bool shouldBeBypassed)
    {
        bypassed = shouldBeBypassed;
        repaint ();
    }

    // These stay empty until assigned, and calling an empty std::function is an error, so test
    // each one before use.
    std::function<void (float)> onBand1GainChanged, onBand2GainChanged;
    std::function<void (float)> onBand1FrequencyChanged, onBand2FrequencyChanged;
    std::function<void (int band, float gain, float frequency)> onBandChanged;
    std::function<void (int band, float q)> onBandQChanged;
    std::function<void (bool bypass)> onBypassChanged;
    std::function<void (float)> onHighPassFrequencyChanged;
    std::function<void (bool steep)> onHighPassSlopeChanged;
    std::function<void (float)> onLowPassFrequencyChanged;
    std::function<void (bool steep)> onLowPassSlopeChanged;

    std::array<float, 4> bandGain{50.0f, 50.0f, 50.0f, 50.0f};
    std::array<float, 4> bandFrequency{25.938f, 49.237f, 69.306f, 86.735f};
    std::array<float, 4> bandQ{50.0f, 50.0f, 50.0f, 50.0f};
    // The two cut filters start at opposite ends of the percent range.
    float highPassFrequency = 0.0f, lowPassFrequency = 100.0f;
    bool highPassSteep = false, lowPassSteep = false, bypassed = false;

private:
    void store (std::array<float, 4>& values, int band, float percent)
    {
        // A band outside 0..3 is dropped because it would index past the array; the repaint is
        // still requested. The percent value is stored unclamped, so keeping it in 0..100 is up to
        // the caller.
        if (band >= 0 && band < 4)
            values[(size_t)band] = percent;
        repaint ();
    }
};
} // namespace kelvo
