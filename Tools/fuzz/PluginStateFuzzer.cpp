// libFuzzer target over the plug-in state reader, as a host calls it when it
// opens a project: every input goes to the raw blob reader and to a real
// processor's setStateInformation. Beyond crashes, hangs (the per-input time
// limit) and sanitizer reports it checks that a refused blob leaves every
// parameter of both trees and the preset identity as they were, and that the
// processor still plays a finite block afterwards.
#include "processor/FMProcessor.h"
#include "processor/PluginState.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
struct Instrument
{
    juce::ScopedJuceInitialiser_GUI framework;
    kelvo::FMProcessor processor;
    juce::MemoryBlock defaultBlob;
    juce::AudioBuffer<float> buffer{2, 256};

    Instrument ()
    {
        processor.prepareToPlay (48000.0, 256);
        processor.getStateInformation (defaultBlob);
    }

    std::vector<float> parameterValues ()
    {
        std::vector<float> values;
        for (auto* tree : {&processor.getMainTree (), &processor.getInternalTree ()})
            for (auto* parameter : tree->processor.getParameters ())
                values.push_back (parameter->getValue ());
        return values;
    }

    juce::StringArray presetIdentity ()
    {
        auto& preset = processor.getCurrentPreset ();
        return {preset.name.get (), preset.category.get (), preset.presetId.get (), preset.bankId.get (),
                preset.author.get (), preset.isFactory.load () ? "1" : "0"};
    }

    void playOneBlock ()
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
        buffer.clear ();
        processor.processBlock (buffer, midi);
        for (int channel = 0; channel < buffer.getNumChannels (); ++channel)
            for (int i = 0; i < buffer.getNumSamples (); ++i)
                if (!std::isfinite (buffer.getSample (channel, i)))
                    std::abort ();
    }
};

Instrument& instrument ()
{
    // Never destroyed: the framework's singletons outlive every input.
    static auto* shared = new Instrument ();
    return *shared;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    instrument ();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t)INT_MAX)
        return 0;
    auto& target = instrument ();

    kelvo::CurrentPresetRecord record;
    juce::ValueTree state;
    const bool accepted = kelvo::readStateBlob (data, (int)size, juce::Identifier ("PARAMETERS"), record, state);

    const auto valuesBefore = target.parameterValues ();
    const auto identityBefore = target.presetIdentity ();
    target.processor.setStateInformation (data, (int)size);

    if (!accepted)
    {
        if (target.parameterValues () != valuesBefore || target.presetIdentity () != identityBefore)
            std::abort (); // a refused state changed the instrument
    }

    target.playOneBlock ();

    // Every input starts from the same instrument.
    if (accepted)
        target.processor.setStateInformation (target.defaultBlob.getData (), (int)target.defaultBlob.getSize ());
    return 0;
}
