#pragma once

#include "effects/core/EffectSlotSettings.h"
#include "effects/dynamics/SettledKnobs.h"
#include "effects/primitives/EqBiquad.h"

#include <array>

namespace kelvo
{

// EQ engine 2 "Graphic EQ": ten octave bands from 31.25 Hz to 16 kHz whose Q rises with
// their gain ("Q Behavior"), redesigned every 24 samples from smoothed band knobs.
struct GraphicEqEngine
{
    static constexpr int bandCount = 10;
    static constexpr int designInterval = 24;

    double sampleRate = 44100.0;
    std::array<EqBiquad, bandCount> bands{};
    // Flat (50) until prepare, which also starts from flat.
    std::array<float, bandCount> smoothedGains{50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f};
    int designCounter = 0;
    // The smoothing step of the rate; what the bands were last designed from (a design
    // from the same values is the same and is skipped); the output knob and its gain.
    float glideStep = 0.0f;
    std::array<float, bandCount> designedGains{};
    float designedRange = 0.0f, designedQBehaviour = 0.0f;
    bool designed = false;
    float outputKnob = 0.0f, output = 1.0f;
    bool outputKnown = false;

    void prepare (double newSampleRate) noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept;
    void design (const EffectSlotSettings& settings) noexcept;

    // Centre of band i: 31.25 x 2^i Hz.
    static double bandCentreHz (int band) noexcept;
};

// One band's level detector of the dynamic EQ: a band-pass made of two one-pole
// low-passes at the band edges, and a linear level follower.
struct EqBandDetector
{
    float lowState = 0.0f;
    float highState = 0.0f;
    float envelope = 0.0f;
};

// EQ engine 3 "Dynamic Parametric": two peaking bands whose gain follows the level of
// the input inside their own band, above or below a threshold.
struct DynamicParametricEqEngine
{
    double sampleRate = 44100.0;
    std::array<EqBiquad, 2> bands{};
    std::array<EqBandDetector, 2> detectors{};
    std::array<float, 2> bandGainDb{};

    // What each band works out from its knobs and the rate, kept until they change.
    struct BandSettings
    {
        double fc, q;
        float threshold, range, lowStep, highStep, attackStep, releaseStep;
        float gainAttackStep, gainReleaseStep;
        float designedGainDb; // the gain the band's biquad was last designed for
        bool designed;
    };
    std::array<BandSettings, 2> bandSettings{};
    SettledKnobs settled;
    float ratio = 1.0f, sensitivity = 1.0f, output = 1.0f;
    bool triggerBelow = false;

    void prepare (double newSampleRate) noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept;

    // Knobs of one band in percent: frequency, Q, threshold, range.
    struct BandKnobs
    {
        float frequency, q, threshold, range;
    };
    void settleBand (int band, const BandKnobs& knobs, float attackSeconds, float releaseSeconds) noexcept;
    void processBand (int band, float detectorInput) noexcept;
};

} // namespace kelvo
