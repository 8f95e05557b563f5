#pragma once

// Drives a real processor block by block, as a host does, and collects what it
// renders.
#include "processor/FMProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kelvo::test
{
struct Rendered
{
    std::vector<float> left, right;

    float peak (size_t from = 0, size_t to = SIZE_MAX) const
    {
        float p = 0.0f;
        const size_t end = std::min ({to, left.size (), right.size ()});
        for (size_t i = from; i < end; ++i)
            p = std::max (p, std::max (std::abs (left.at (i)), std::abs (right.at (i))));
        return p;
    }
};

// A processor prepared at the rate for blocks of blockSize.
inline std::unique_ptr<FMProcessor> makePreparedProcessor (double sampleRate = 48000.0, int blockSize = 512)
{
    auto p = std::make_unique<FMProcessor> ();
    p->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    p->prepareToPlay (sampleRate, blockSize);
    return p;
}

// Sets a parameter to a plain value as the host would.
inline void setPlainValue (FMProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// One block with the given events; appends its output.
inline void renderBlock (FMProcessor& p, Rendered& out, int numSamples, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    p.processBlock (buffer, midi);
    for (int i = 0; i < numSamples; ++i)
    {
        out.left.push_back (buffer.getSample (0, i));
        out.right.push_back (buffer.getSample (1, i));
    }
}

// numBlocks blocks; the events of `first` go into the first block.
inline Rendered renderBlocks (FMProcessor& p, int numBlocks, int blockSize, const juce::MidiBuffer& first = {})
{
    Rendered out;
    for (int b = 0; b < numBlocks; ++b)
        renderBlock (p, out, blockSize, b == 0 ? first : juce::MidiBuffer{});
    return out;
}

inline juce::MidiBuffer noteOnAt (int sample, int note, int velocity = 127, int channel = 1)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity), sample);
    return midi;
}

inline juce::MidiBuffer noteOffAt (int sample, int note, int channel = 1)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOff (channel, note), sample);
    return midi;
}

inline int activeVoiceCount (const FMProcessor& p)
{
    int count = 0;
    for (const auto& v : p.engineBlock.voices)
        count += v.active ? 1 : 0;
    return count;
}
} // namespace kelvo::test
