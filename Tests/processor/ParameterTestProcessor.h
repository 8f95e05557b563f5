/*
 * Gives tests a processor whose only working part is its parameter tree. The constructor moves the
 * caller's layout into the tree, which registers the parameters with the processor; a test then
 * reads them by ID or hands the tree to the code it checks. The audio, editor, program and state
 * overrides are inert and exist because the base class requires them.
 */
#pragma once

// A bare processor that owns one parameter tree, for tests of code that works
// on trees and parameters without the instrument's full layout.
#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo::test
{
class ParameterTestProcessor : public juce::AudioProcessor
{
public:
    ParameterTestProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                            const juce::Identifier& type = "PARAMETERS")
        : tree (*this, nullptr, type, std::move (layout))
    {
    }

    using juce::AudioProcessor::processBlock;

    const juce::String getName () const override { return "Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources () override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor () override { return nullptr; }
    bool hasEditor () const override { return false; }
    bool acceptsMidi () const override { return false; }
    bool producesMidi () const override { return false; }
    double getTailLengthSeconds () const override { return 0.0; }
    int getNumPrograms () override { return 1; }
    int getCurrentProgram () override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Returns the value in plain units, not 0..1. The ID must be in the layout, since the lookup
    // gives null for an unknown one.
    float plain (const juce::String& id) { return tree.getRawParameterValue (id)->load (); }

    juce::AudioProcessorValueTreeState tree;
};
} // namespace kelvo::test
