// Renders the real processor offline and prints, for each scenario, what one
// second of audio costs as a fraction of a second (48 kHz, blocks of 512).
//
//     benchmark [--seconds S] [--scenario K]
//     benchmark --effects [--seconds S]
//     benchmark --effects-list | --effects-row K [--seconds S]
//
// --scenario K runs only the K-th scenario (from 0), for instruction counts
// under callgrind: it also prints how many voice-samples the measured blocks
// hold, and the measured blocks run inside renderMeasuredBlocks, so that
// callgrind can count only them (scripts/instructions.sh does). --list prints
// the scenarios, one "index voices name" a line.
// Below 1.0 the instrument keeps up in real time on this machine; 0.05 means
// a block takes 5 % of its own duration. --effects prints the effect slots'
// section instead, as Markdown (S seconds of audio per row, default 2).
// --effects-list prints that table's rows, one "index type device modeKnob
// modeValue label" a line; --effects-row K runs row K alone inside
// runMeasuredEffectSamples, for callgrind (scripts/instructions.sh --effects).
// --effects-row-calls K [--calls N] [--still] runs row K one stereo sample per
// call with moving knobs (--still: knobs at 50) for N calls (default 1024);
// under callgrind every call is
// dumped on its own, so the heaviest single call is the largest of the dumps'
// totals:
//     valgrind --tool=callgrind --callgrind-out-file=/tmp/c.out \
//         build/Tools/benchmark --effects-row-calls K
//     grep -h '^totals:' /tmp/c.out.* | sort -k2 -n | tail -n 1
// --effects-row-times K [--calls N] [--still] times the same calls from a
// fresh prepare (each at its fastest of three passes) and prints the slowest.
// --presets [--user-presets N] [--clicks N] times the preset browser of a
// freshly started instrument over N user presets (default 240) in a home
// folder of its own: the first Browse and preset clicks (default 10), in
// milliseconds; it needs a display (xvfb-run -a build/Tools/benchmark --presets).

#include "EffectsBenchmark.h"
#include "PresetBrowserBenchmark.h"
#include "processor/FMProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

using namespace kelvo;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Scenario
{
    const char* name;
    int voices;
    bool builtInEffects;
    int operatorCountIndex = 1; // choice index of "operatorCount": 0 two, 1 four, 2 six operators
    bool allSixSounding = false; // every six-operator output level at 99, algorithm 1, feedback 7
};

void setPlain (FMProcessor& p, const char* id, float value)
{
    if (auto* parameter = p.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Not inlined, so that callgrind's --toggle-collect can count just these blocks.
__attribute__ ((noinline)) void renderMeasuredBlocks (FMProcessor& p, juce::AudioBuffer<float>& buffer,
                                                      juce::MidiBuffer& midi, int blocks)
{
    for (int b = 0; b < blocks; ++b)
        p.processBlock (buffer, midi);
}

double costOf (const Scenario& scenario, double seconds, long long& voiceSamples)
{
    auto p = std::make_unique<FMProcessor> ();
    setPlain (*p, "operatorCount", (float)scenario.operatorCountIndex);
    if (scenario.allSixSounding)
    {
        setPlain (*p, "sixOperatorAlgorithm", 1.0f);
        setPlain (*p, "sixOperatorFeedback", 7.0f);
        for (int k = 1; k <= 6; ++k)
            setPlain (*p, ("sixOperatorOp" + std::to_string (k) + "OutputLevel").c_str (), 99.0f);
    }
    if (scenario.builtInEffects)
        for (const char* id : {"echoOn", "echoMixModeOn", "phaserOn", "phaserMixModeOn", "flangerOn",
                               "flangerMixModeOn", "reverbOn", "reverbMixModeOn"})
            setPlain (*p, id, 1.0f);
    p->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    p->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int v = 0; v < scenario.voices; ++v)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + v * 3, (juce::uint8)100), 0);

    // Half a second to let the notes and effects settle.
    const int warmUpBlocks = (int)(0.5 * sampleRate / blockSize);
    for (int b = 0; b < warmUpBlocks; ++b)
    {
        p->processBlock (buffer, midi);
        midi.clear ();
    }

    const int blocks = (int)(seconds * sampleRate / blockSize);
    const auto start = std::chrono::steady_clock::now ();
    renderMeasuredBlocks (*p, buffer, midi, blocks);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now () - start;
    p->releaseResources ();
    voiceSamples = (long long)blocks * blockSize * scenario.voices;
    return elapsed.count () / (blocks * blockSize / sampleRate);
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 10.0;
    bool effects = false;
    bool list = false;
    int only = -1;
    // A row option given with a negative index is refused with its range, not taken as absent.
    std::optional<int> effectRow, effectRowCalls, effectRowTimes;
    long callCount = 1024;
    bool stillKnobs = false;
    bool secondsGiven = false;
    bool presets = false;
    int userPresets = 240, presetClicks = 10;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--effects") == 0)
        {
            effects = true;
            seconds = 2.0;
        }
        if (std::strcmp (argv[i], "--list") == 0)
            list = true;
        if (std::strcmp (argv[i], "--still") == 0)
            stillKnobs = true;
        if (std::strcmp (argv[i], "--presets") == 0)
            presets = true;
        if (std::strcmp (argv[i], "--effects-list") == 0)
        {
            kelvo::benchmark::listEffectRows ();
            return 0;
        }
    }
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (std::strcmp (argv[i], "--seconds") == 0)
        {
            seconds = std::max (0.01, std::atof (argv[i + 1]));
            secondsGiven = true;
        }
        if (std::strcmp (argv[i], "--scenario") == 0)
            only = std::atoi (argv[i + 1]);
        if (std::strcmp (argv[i], "--effects-row") == 0)
            effectRow = std::atoi (argv[i + 1]);
        if (std::strcmp (argv[i], "--effects-row-calls") == 0)
            effectRowCalls = std::atoi (argv[i + 1]);
        if (std::strcmp (argv[i], "--effects-row-times") == 0)
            effectRowTimes = std::atoi (argv[i + 1]);
        if (std::strcmp (argv[i], "--calls") == 0)
            callCount = std::clamp (std::atol (argv[i + 1]), 1L, 100000L);
        if (std::strcmp (argv[i], "--user-presets") == 0)
            userPresets = std::clamp (std::atoi (argv[i + 1]), 1, 5000);
        if (std::strcmp (argv[i], "--clicks") == 0)
            presetClicks = std::clamp (std::atoi (argv[i + 1]), 1, 1000);
    }
    if (effectRowTimes)
        return kelvo::benchmark::timeEffectRowCalls (*effectRowTimes, callCount, stillKnobs) ? 0 : 2;
    if (effectRowCalls)
        return kelvo::benchmark::runEffectRowCalls (*effectRowCalls, callCount, stillKnobs) ? 0 : 2;
    if (effectRow)
        return kelvo::benchmark::runEffectRow (*effectRow, secondsGiven ? seconds : 0.1) ? 0 : 2;
    if (effects)
    {
        kelvo::benchmark::runEffectsBenchmark (seconds);
        return 0;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    if (presets)
    {
        kelvo::benchmark::runPresetBrowserBenchmark (userPresets, presetClicks);
        return 0;
    }
    const Scenario scenarios[] = {
        {"idle", 0, false},
        {"1 voice, default sound", 1, false},
        {"16 voices, default sound", 16, false},
        {"16 voices, every built-in effect", 16, true},
        {"16 voices, two operators", 16, false, 0},
        {"16 voices, six operators", 16, false, 2},
        {"16 voices, six operators sounding", 16, false, 2, true},
    };
    if (list)
    {
        int index = 0;
        for (const auto& scenario : scenarios)
            std::printf ("%d %d %s\n", index++, scenario.voices, scenario.name);
        return 0;
    }
    std::printf ("cost as a fraction of real time, %.0f Hz, blocks of %d, %.1f s each\n", sampleRate, blockSize,
                 seconds);
    int index = 0;
    for (const auto& scenario : scenarios)
        if (only < 0 || index++ == only)
        {
            long long voiceSamples = 0;
            const double cost = costOf (scenario, seconds, voiceSamples);
            std::printf ("%-34s %.4f\n", scenario.name, cost);
            if (only >= 0)
                std::printf ("measured voice-samples %lld\n", voiceSamples);
        }
    return 0;
}
