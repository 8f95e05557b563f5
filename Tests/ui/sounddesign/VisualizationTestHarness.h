#pragma once

// A visualization on a scope buffer of its own, stepped by a hand-driven
// clock; it counts as shown without a window.

#include "processor/ScopeBuffer.h"
#include "ui/sounddesign/FMTunnelVisualization.h"

#include <cmath>
#include <vector>

namespace kelvo::test
{
struct VisualizationHarness
{
    explicit VisualizationHarness (bool withScope = true, int width = 1280, int height = 720)
        : visualization (withScope ? &scope : nullptr, nullptr, juce::Colour (0xff349aba), "Kelvo Vorrel")
    {
        visualization.highResolutionClock = [this] { return now; };
        visualization.showingCheck = [] { return true; };
        visualization.setRandomSeed (1234);
        visualization.setSize (width, height);
    }

    // One editor tick after `milliseconds`.
    void tick (double milliseconds)
    {
        now += milliseconds;
        visualization.updateFrame (juce::String ("Preset"), juce::String ("Caption"));
    }

    // Silence of the given length, as the audio thread would publish it.
    void writeSilence (int count)
    {
        std::vector<float> zeros (static_cast<size_t> (count), 0.0f);
        scope.write (zeros.data (), nullptr, count);
    }

    void writeSine (double frequency, double amplitude, int count)
    {
        std::vector<float> block (static_cast<size_t> (count));
        for (int i = 0; i < count; ++i)
            block[static_cast<size_t> (i)] = static_cast<float> (
                amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * (sineIndex + i) / 48000.0));
        sineIndex += count;
        scope.write (block.data (), nullptr, count);
    }

    void setVoice (int v, float note, float level, float velocity = 0.8f, float pressure = 0.0f)
    {
        scope.voices[v].note.store (note);
        scope.voices[v].level.store (level);
        scope.voices[v].velocity.store (velocity);
        scope.voices[v].pressure.store (pressure);
    }

    ScopeBuffer scope;
    FMTunnelVisualization visualization;
    double now = 10000.0;
    long sineIndex = 0;
};
} // namespace kelvo::test
