/*
 * Advances the tempo-driven LFO and the swell by one block per call and defines their parameters.
 * A stored rate value becomes a table index, then beats, then seconds by the tempo; the phases
 * live in the caller's variables and the smoothed results go into atomics. Name lists, beat table
 * and waveform switch are tied together by position, so their orders must change together.
 */
#include "processor/TempoAndModulationSources.h"

#include "processor/ParameterRow.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
// In quarter-note beats: the fourth entry, "1/8T", is 1/3 beat and "1 bar" is 4.
const float lfoRateDivisionBeats[numLfoRateDivisions] = {
    1.0f / 6.0f, 1.0f / 4.0f, 3.0f / 8.0f, 1.0f / 3.0f, 1.0f / 2.0f, 3.0f / 4.0f, 2.0f / 3.0f,
    1.0f,        3.0f / 2.0f, 2.0f,        4.0f,        8.0f,        12.0f,       16.0f,
};

const juce::StringArray& lfoRateDivisionNames ()
{
    static const juce::StringArray names{"1/16T", "1/16", "1/16.", "1/8T",  "1/8",    "1/8.",   "1/4T",
                                         "1/4",   "1/4.", "1/2",   "1 bar", "2 bars", "3 bars", "4 bars"};
    return names;
}

// Ten units make one entry: 104 rounds to index 10, "1 bar".
int lfoRateDivisionIndex (float value)
{
    const float v = juce::jlimit (0.0f, 130.0f, value);
    const int index = (int)std::nearbyint (v / 10.0f);
    return juce::jlimit (0, numLfoRateDivisions - 1, index);
}

float lfoRateValueFromText (const juce::String& text)
{
    const auto trimmed = text.trim ();
    // Names go first, since "1/4" read as a number would be 1; as a name it is index 7 and gives
    // 70.
    const int index = lfoRateDivisionNames ().indexOf (trimmed, true);
    if (index >= 0)
        return (float)index * 10.0f;
    return juce::jlimit (0.0f, 130.0f, trimmed.getFloatValue ());
}

float clampTempoBpm (double bpm)
{
    return (float)juce::jlimit (30.0, 300.0, bpm);
}

void updateLfoAndSwell (const ModulationSourceParameters& parameters, float tempoBpm, double sampleRate, int numSamples,
                        float& lfoPhase, float& swellPhase, std::atomic<float>& lfoValue,
                        std::atomic<float>& swellValue) noexcept
{
    auto raw = [] (const std::atomic<float>* p, float fallback)
    { return p != nullptr ? p->load (std::memory_order_relaxed) : fallback; };

    const float dt = sampleRate > 0.0 ? (float)(numSamples / sampleRate) : 0.0f;
    // Smoothing goes by elapsed time, so its pace does not hang on the block size: 512 samples at
    // 48 kHz give 1 - exp (-0.0107 / 0.054), about 0.18 of the way. With no time passed nothing
    // moves.
    const float c = dt > 0.0f ? 1.0f - std::exp (-dt / 0.054f) : 0.0f;
    const float secondsPerBeat = 60.0f / juce::jlimit (30.0f, 300.0f, tempoBpm);

    // At 120 BPM the fallback of 100 picks 4 beats of 0.5 s, a period of 2 s.
    const float period = std::max (
        0.001f, secondsPerBeat * lfoRateDivisionBeats[lfoRateDivisionIndex (raw (parameters.lfoRatePercent, 100.0f))]);
    lfoPhase += dt / period;
    // Taking off the whole part keeps the phase right even when a block spans several periods.
    lfoPhase -= std::floor (lfoPhase);

    float target;
    switch ((int)std::lround (raw (parameters.lfoWaveform, 1.0f)))
    {
    // "Off" still has a target, so the LFO glides down to 0 instead of jumping.
    case 0:
        target = 0.0f;
        break;
    case 2:
        target = lfoPhase;
        break;
    case 3:
        target = lfoPhase < 0.5f ? 1.0f : 0.0f;
        break;
    default:
        target = std::sin (2.0f * juce::MathConstants<float>::pi * lfoPhase) * 0.5f + 0.5f;
        break;
    }
    const float lfo = lfoValue.load (std::memory_order_relaxed);
    lfoValue.store (lfo + (target - lfo) * c, std::memory_order_relaxed);

    // The choice counts from 0: index 1 is 2 bars, or 8 beats, 4 s at 120 BPM.
    const float swellSeconds =
        std::max (0.04f, ((float)std::lround (raw (parameters.swellBars, 1.0f)) + 1.0f) * 4.0f * secondsPerBeat);
    // Rises to 1 and stays; nothing here takes it back to 0.
    swellPhase = std::min (1.0f, swellPhase + dt / swellSeconds);
    const float swell = swellValue.load (std::memory_order_relaxed);
    swellValue.store (swell + (swellPhase - swell) * c, std::memory_order_relaxed);
}

const juce::StringArray& swellDurationNames ()
{
    static const juce::StringArray names = []
    {
        juce::StringArray result{"1 bar"};
        for (int bars = 2; bars <= 16; ++bars)
            result.add (juce::String (bars) + " bars");
        return result;
    }();
    return names;
}

const juce::StringArray& lfoWaveformNames ()
{
    static const juce::StringArray names{"Off", "Sine", "Saw", "Square"};
    return names;
}

// The rate runs from 0 to 130 in steps of 10, one for each of the 14 table entries. The LFO and
// swell defaults equal the fallbacks used in the update.
void addTempoAndModulationSourceParameters (ParameterList& list, const AddModeParameters& addModeParameters)
{
    using K = ParameterKind;
    using T = ValueText;
    // clang-format off
    static const ParameterRow rows[] = {
        // kind, id, name, start, end, interval, skew, default, text, label, choices, meta
        { K::floating, "standaloneTempoBpm", "Tempo", 30.0f, 300.0f, 0.1f, 1.0f, 120.0f, T::plainOneDecimal, "BPM", nullptr, false },
        { K::choice, "lfoWaveform", "LFO Waveform", 0, 0, 0, 1, 1, T::framework, nullptr, lfoWaveformNames, false },
        { K::floating, "lfoRatePercent", "LFO Rate", 0.0f, 130.0f, 10.0f, 1.0f, 100.0f, T::lfoDivision, nullptr, nullptr, false },
        { K::mode, "lfoRateMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
        { K::choice, "swellBars", "Swell Duration", 0, 0, 0, 1, 1, T::framework, nullptr, swellDurationNames, false },
    };
    // clang-format on
    appendParameterRows (list, rows, addModeParameters, nullptr);
}
} // namespace kelvo
