#pragma once

// A sound visualization with a small performance of its own: a sequence of
// four-note chords played into a scope buffer, the frames stepped by a fixed
// 30 Hz clock. Used by the probe's gallery and the visualization timing tool.

#include "processor/ScopeBuffer.h"
#include "ui/sounddesign/FMTunnelVisualization.h"

#include <array>
#include <cmath>
#include <vector>

namespace kelvo::gallery
{
class VisualizationDemo : public juce::Component
{
public:
    struct Options
    {
        int scene = 1;
        bool silent = false;
        float cycleSeconds = 100.0f; // where the sun cycle starts (100: at full height)
        int frames = 60;             // frames played when the demo is first laid out
        float scale = 1.0f;
        int maxResolution = 720;
    };

    explicit VisualizationDemo (const Options& o)
        : options (o), visualization (&scope, nullptr, juce::Colour (0xff349aba), "Kelvo Vorrel")
    {
        scope.sampleRate.store (sampleRate);
        visualization.highResolutionClock = [this] { return now; };
        visualization.showingCheck = [] { return true; };
        visualization.setRandomSeed (7);
        visualization.maxResolution = options.maxResolution;
        visualization.setScene (options.scene);
        visualization.setDisplayScale (options.scale);
        visualization.restartAnimation ();
        visualization.cycleTime = options.cycleSeconds;
        addAndMakeVisible (visualization);
    }

    void resized () override
    {
        visualization.setBounds (getLocalBounds ());
        if (!played && getWidth () > 0 && getHeight () > 0)
        {
            played = true;
            for (int i = 0; i < options.frames; ++i)
                advance ();
        }
    }

    // One frame: 1/30 s of audio and the voices into the scope, then the
    // visualization's frame step.
    void advance ()
    {
        playAudio ();
        now += 1000.0 / 30.0;
        visualization.updateFrame (juce::String ("Glass Bells"), juce::String ("Keys 3 / 40"));
        ++frame;
    }

    void playAudio ()
    {
        static constexpr std::array<std::array<int, 4>, 4> chords{
            {{48, 55, 60, 64}, {45, 52, 57, 64}, {50, 57, 62, 65}, {43, 50, 55, 59}}};
        const int samplesPerFrame = static_cast<int> (sampleRate / 30.0);
        block.assign (static_cast<size_t> (samplesPerFrame), 0.0f);
        if (options.silent)
        {
            for (auto& voice : scope.voices)
                voice.level.store (0.0f);
            scope.write (block.data (), nullptr, samplesPerFrame);
            return;
        }
        const auto& chord = chords[static_cast<size_t> ((frame / 24) % 4)];
        for (int v = 0; v < 4; ++v)
        {
            const float note = static_cast<float> (chord[static_cast<size_t> (v)]);
            const double step =
                juce::MathConstants<double>::twoPi * 440.0 * std::pow (2.0, (note - 69.0) / 12.0) / sampleRate;
            auto& phase = phases[static_cast<size_t> (v)];
            for (auto& sample : block)
            {
                sample += static_cast<float> (0.12 * std::sin (phase + 1.2 * std::sin (2.0 * phase)));
                phase += step;
            }
            phase = std::fmod (phase, juce::MathConstants<double>::twoPi);
            auto& record = scope.voices[v];
            record.note.store (note);
            record.velocity.store (0.55f + 0.15f * static_cast<float> (v));
            record.level.store (0.55f + 0.15f * static_cast<float> (v));
            record.pressure.store (0.25f);
            record.slide.store (0.3f);
            record.pitchBend.store (0.0f);
        }
        scope.write (block.data (), nullptr, samplesPerFrame);
    }

    Options options;
    ScopeBuffer scope;
    FMTunnelVisualization visualization;
    double now = 1000.0;
    static constexpr double sampleRate = 48000.0;
    std::array<double, 4> phases{};
    std::vector<float> block;
    int frame = 0;
    bool played = false;
};
} // namespace kelvo::gallery
