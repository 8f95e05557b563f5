// Writes the factory presets that ship with the instrument, from known
// parameter states, into the given folder (the repository's "Presets"):
//
//     factory-presets <folder>
//
// Each preset is the instrument's default state with a few values changed,
// written by the same writer as a user save, then marked as a factory preset
// of the factory bank. Rerunning it gives the same files.
#include "presets/PresetFile.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetInstrumentIdentity.h"
#include "presets/PresetStateWriter.h"
#include "presets/PresetValidation.h"
#include "processor/FMProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
struct FactorySound
{
    const char* presetId;
    const char* name;
    const char* category;
    std::vector<std::pair<const char*, double>> values; // plain values over the defaults
};

const std::vector<FactorySound>& factorySounds ()
{
    static const std::vector<FactorySound> sounds{
        {"6a0f3c2e-41d8-4b7a-9e25-3f1c8d7b5a01", "Init", "Keys", {}},
        {"b2d94e17-7c3a-4f68-a1e0-5c8b2f9d3e02", "Six Operator Init", "Digital", {{"operatorCount", 2.0}}},
        {"e7c15a93-2b4f-4d81-b6a7-9d0e3c4f5a03", "Two Operator Unison", "Lead", {{"operatorCount", 0.0}}},
    };
    return sounds;
}

bool writeFactorySound (kelvo::FMProcessor& processor, const juce::File& folder, const FactorySound& sound)
{
    auto state = processor.getDefaultState ().createCopy ();
    for (const auto& [id, value] : sound.values)
    {
        auto child = state.getChildWithProperty ("id", juce::String (id));
        auto* parameter = processor.getParameter (id);
        if (!child.isValid () || parameter == nullptr)
        {
            std::cerr << "unknown parameter " << id << "\n";
            return false;
        }
        child.setProperty ("value", (double)parameter->convertFrom0to1 (parameter->convertTo0to1 ((float)value)),
                           nullptr);
    }

    const auto target = folder.getChildFile (kelvo::presetRelativePath (kelvo::factoryBankId, sound.presetId));
    if (!kelvo::writePresetFromState (target, state, kelvo::makePresetInstrumentIdentity (processor), sound.name,
                                      sound.category, {}, -1.0f, -1000.0f, "Kelvo Audio", "Factory",
                                      kelvo::factoryBankId, sound.presetId))
        return false;

    // The writer makes user presets; these ship in the factory library.
    auto preset = kelvo::loadPresetXmlFile (target);
    if (preset == nullptr)
        return false;
    preset->setAttribute ("factory", "1");
    return kelvo::writePresetFileVerified (target, *preset);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: factory-presets <folder>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory ().getChildFile (argv[1]);

    kelvo::FMProcessor processor;
    for (const auto& sound : factorySounds ())
    {
        if (!writeFactorySound (processor, folder, sound))
        {
            std::cerr << "could not write " << sound.name << "\n";
            return 1;
        }
        std::cout << sound.name << "\n";
    }
    return 0;
}
