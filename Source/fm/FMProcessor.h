/*
 * Answers the host's questions about the plug-in with mostly fixed values: it takes MIDI in, sends
 * none out and has an editor.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo
{
// Placeholder processor so the build, the wrappers and CI stand; replaced by
// the real processor class.
class FMProcessor : public juce::AudioProcessor
{
public:
    FMProcessor();

    const juce::String getName() const override { return "Kelvo Vorrel"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    // In seconds: a host may keep processing for this long after the input ends, so that the sound
    // can ring out.
    double getTailLengthSeconds() const override { return 4.0; }
    // JUCE expects at least one program even where programs are not used, because some hosts cope
    // badly with 0.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace kelvo
