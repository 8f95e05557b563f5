/*
 * Maps the Tremolo's and Chorus's algorithm knobs to rows of their knob-name tables, with unlisted
 * algorithms falling back to row 0.
 */
#include "effects/catalogue/EffectParameterNames.h"

#include <cmath>

namespace kelvo
{
namespace
{
int algorithmFromKnob (float knob) noexcept
{
    // NaN becomes 0 first, because limiting would not remove it and its int conversion is
    // undefined. Knob 50 gives algorithm 3.
    const float limited = std::isnan (knob) ? 0.0f : juce::jlimit (0.0f, 100.0f, knob);
    return (int)std::nearbyint (limited * 0.01f * 6.0f);
}
} // namespace

uint32_t tremoloParameterRowForAlgorithmKnob (float knobF) noexcept
{
    switch (algorithmFromKnob (knobF))
    {
    case 1:
        return 1; // "Harmonic Tremolo"
    case 3:
        return 2; // "Optical Tremolo"
    case 5:
        return 3; // "Pattern"
    default:
        return 0;
    }
}

uint32_t chorusParameterRowForAlgorithmKnob (float knobI) noexcept
{
    switch (algorithmFromKnob (knobI))
    {
    case 2:
        return 1; // "Ensemble"
    case 3:
        return 2; // "Vintage BBD"
    case 4:
        return 3; // "Spatial"
    case 5:
        return 4; // "String Ens"
    default:
        return 0;
    }
}
} // namespace kelvo
