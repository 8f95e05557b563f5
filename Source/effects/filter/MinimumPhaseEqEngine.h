#pragma once

#include "effects/core/EffectSlotSettings.h"
#include "effects/dynamics/SettledKnobs.h"
#include "effects/primitives/EqBiquad.h"

#include <array>

namespace kelvo
{

// EQ engine 0 "Minimum-Phase IIR": a 20 Hz-and-up high-pass, four peaking bands and a
// low-pass, all biquads, redesigned only when a smoothed knob has moved.
struct MinimumPhaseEqEngine
{
    double sampleRate = 44100.0;
    std::array<EqBiquad, 4> bands{};
    std::array<EqBiquad, 2> highPass{};
    std::array<EqBiquad, 2> lowPass{};
    float designedHighPass = -1.0f;
    int designedHighPassStages = -1;
    float designedLowPass = -1.0f;
    int designedLowPassStages = -1;
    std::array<float, 4> designedGains{-1.0f, -1.0f, -1.0f, -1.0f};
    std::array<float, 4> designedFrequencies{-1.0f, -1.0f, -1.0f, -1.0f};
    std::array<float, 4> designedQs{-1.0f, -1.0f, -1.0f, -1.0f};
    std::array<float, 4> smoothedGains{50.0f, 50.0f, 50.0f, 50.0f};
    // The positions of 120, 600, 2400 and 8000 Hz on the EQ frequency law.
    std::array<float, 4> smoothedFrequencies{25.938372f, 49.237373f, 69.306038f, 86.735329f};
    std::array<float, 4> smoothedQs{50.0f, 50.0f, 50.0f, 50.0f};
    float smoothedHighPass = 0.0f;
    float smoothedLowPass = 100.0f;
    float glideStep = 0.0f; // the knobs' smoothing step at the prepared rate
    // The knobs of the last sample, and whether its glides moved nothing: then, until a
    // knob moves, another sample's glides and redesigns would change nothing either.
    SettledKnobs settled;
    bool resting = false;

    // Clears every memory and designs the pass sections at their extremes; the bands are
    // designed from the smoothed values on the next sample, which keep their state.
    void prepare (double newSampleRate) noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept;

    void designBands (const std::array<float, 4>& gains, const std::array<float, 4>& frequencies,
                      const std::array<float, 4>& qs) noexcept;
    // Butterworth high-pass or low-pass at the EQ frequency of `percent`.
    void designPassSection (EqBiquad& section, float percent, bool highPassSection) const noexcept;
};

} // namespace kelvo
