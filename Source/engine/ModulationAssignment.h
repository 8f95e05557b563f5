#pragma once

#include <cstdint>

namespace kelvo
{
// The expression sources, in the order in which the snapshot hands their global
// values to the reader.
enum ModulationSourceIndex
{
    pressureSource = 0,
    slideSource,
    velocitySource,
    wheelSource,
    expressionSource,
    swellSource,
    lfoSource,
    numModulationSources
};

// Bits of the sources that a modulation used (read logs and the render loop).
enum ModulationSourceBit : uint32_t
{
    pressureBit = 1,
    slideBit = 2,
    velocityBit = 4,
    wheelBit = 8,
    expressionBit = 16,
    swellBit = 32,
    lfoBit = 64
};

// One control's Mode family read into a small record. Modulation scales the
// control between its Min (a fraction of its value) and its set value.
struct ModulationAssignment
{
    bool on = false;
    bool pressure = false;
    bool slide = false;
    bool wheel = false;
    bool expression = false;
    bool velocity = false;
    bool swell = false;
    bool lfo = false;
    bool invert = false;
    float min = 0.0f;
    // Value of a source driven by something other than a parameter (a learned
    // sustain pedal), 0..1; -1 means none.
    float fixedSource = -1.0f;

    bool hasSource () const noexcept
    {
        return pressure || slide || wheel || expression || velocity || swell || lfo || fixedSource >= 0.0f;
    }

    bool hasPerNoteSource () const noexcept { return pressure || slide || velocity; }

    uint32_t sourceBits () const noexcept
    {
        return (pressure ? pressureBit : 0u) | (slide ? slideBit : 0u) | (velocity ? velocityBit : 0u) |
               (wheel ? wheelBit : 0u) | (expression ? expressionBit : 0u) | (swell ? swellBit : 0u) |
               (lfo ? lfoBit : 0u);
    }

    // The same assignment with the per-note sources removed (its global part).
    ModulationAssignment withoutPerNoteSources () const noexcept
    {
        ModulationAssignment g = *this;
        g.pressure = g.slide = g.velocity = false;
        return g;
    }
};

// Response curve of pressure, slide, wheel and expression: 1 ease in (x^2),
// 2 ease out, 3 ease in-out; any other number is linear. x is limited to 0..1.
float applyExpressionCurve (float x, int curve) noexcept;
} // namespace kelvo
