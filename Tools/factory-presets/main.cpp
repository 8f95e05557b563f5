// Writes the factory bank that ships with the instrument into the given
// folder (the repository's "Presets"):
//
//     factory-presets <folder>
//
// Each sound of the two tables is the instrument's default state with its
// values changed and its insert effects set from their factory effect presets
// (as the effects page sets them), written by the same writer as a user save,
// marked as a factory preset and read back through the preset checks and the
// loader. Files of the factory bank folder that no sound writes any more are
// removed, so the folder always holds exactly the tables. Rerunning it gives
// the same files.
#include "FactorySound.h"

#include "effects/catalogue/EffectTypeTable.h"
#include "presets/PresetFile.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetInstrumentIdentity.h"
#include "presets/PresetStateWriter.h"
#include "presets/PresetValidation.h"
#include "processor/FMProcessor.h"
#include "ui/effects/EffectSlotPresets.h"
#include "ui/sounddesign/EffectFactoryPresetWriter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>
#include <set>

namespace
{
using kelvo::factory::FactoryEffect;
using kelvo::factory::FactorySound;

// A value that the parameter cannot hold (out of range, a choice that does not
// exist) is a fault in the table, not something to round away silently.
juce::Result setPlainValue (kelvo::FMProcessor& processor, const juce::String& id, double value)
{
    auto* parameter = processor.getParameter (id);
    if (parameter == nullptr)
        return juce::Result::fail ("unknown parameter " + id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float)value));
    const auto range = parameter->getNormalisableRange ();
    const double held = parameter->convertFrom0to1 (parameter->getValue ());
    const double tolerance = juce::jmax (1.0e-3 * (range.end - range.start), 0.5 * range.interval);
    if (std::abs (held - value) > tolerance)
        return juce::Result::fail (id + " cannot hold " + juce::String (value) + " (it holds " + juce::String (held) +
                                   ")");
    return juce::Result::ok ();
}

std::optional<float> readPlainValue (kelvo::FMProcessor& processor, const juce::String& id)
{
    if (auto* raw = processor.getRawParameterValue (id))
        return raw->load ();
    return std::nullopt;
}

// The type, its Device and the named factory effect preset, the way the
// effects page's picker and PRESET selector put them into a slot.
juce::Result applyFactoryEffect (kelvo::FMProcessor& processor, const FactoryEffect& effect)
{
    const int slot = effect.slot - 1;
    if (slot < 0 || slot >= processor.getNumEffectSlots ())
        return juce::Result::fail ("no effect slot " + juce::String (effect.slot));
    const int typeIndex = kelvo::instrumentEffectTypeNames ().indexOf (effect.type);
    if (typeIndex <= 0)
        return juce::Result::fail ("unknown effect type " + juce::String (effect.type));
    const auto type = static_cast<kelvo::InstrumentEffectType> (typeIndex);
    if (!processor.setEffectSlotType (slot, type))
        return juce::Result::fail (juce::String (effect.type) + " is refused in slot " + juce::String (effect.slot));

    const auto prefix = kelvo::effectSlotParameterPrefix (slot);
    const auto& devices = kelvo::effectDeviceNames (typeIndex);
    const int device = devices.indexOf (effect.device);
    if (device < 0)
        return juce::Result::fail (juce::String (effect.type) + " has no device " + juce::String (effect.device));
    if (auto set = setPlainValue (processor, prefix + "Device", device); set.failed ())
        return set;

    const kelvo::EffectSlotValueReader reader = [&processor, prefix] (const juce::String& key)
    { return readPlainValue (processor, prefix + key); };
    const auto list = kelvo::effectFactoryPresetsForSlot (type, reader);
    for (const auto& row : list)
        if (row.name == effect.preset)
        {
            kelvo::applyEffectFactoryPreset (processor, slot, type, row, "effectSlot");
            const int applied = juce::roundToInt (readPlainValue (processor, prefix + "Device").value_or (-1.0f));
            if (applied != device)
                return juce::Result::fail (juce::String (effect.preset) + " of " + effect.type + " is made for " +
                                           devices[applied] + ", not " + effect.device);
            return juce::Result::ok ();
        }
    return juce::Result::fail (juce::String (effect.type) + " / " + effect.device + " has no preset " + effect.preset);
}

juce::Result buildState (kelvo::FMProcessor& processor, const FactorySound& sound, juce::ValueTree& state)
{
    processor.restoreCombinedState (processor.getDefaultState ());
    for (const auto& [id, value] : sound.values)
        if (auto set = setPlainValue (processor, id, value); set.failed ())
            return set;
    for (const auto& effect : sound.effects)
        if (auto applied = applyFactoryEffect (processor, effect); applied.failed ())
            return applied;
    // Set again, so that a table may adjust a knob of an effect preset it took.
    for (const auto& [id, value] : sound.values)
        if (auto set = setPlainValue (processor, id, value); set.failed ())
            return set;
    state = processor.copyCombinedState ();
    return juce::Result::ok ();
}

// The checks a library load makes, on the file as it is on disk.
juce::Result checkWrittenFile (const juce::File& file, const FactorySound& sound)
{
    auto preset = kelvo::loadPresetXmlFile (file);
    if (preset == nullptr || !kelvo::isValidPresetXml (*preset))
        return juce::Result::fail ("the written file is not a valid preset");
    if (preset->getStringAttribute ("presetId") != sound.presetId ||
        preset->getStringAttribute ("bankId") != kelvo::factoryBankId || preset->getStringAttribute ("factory") != "1")
        return juce::Result::fail ("the written file lost its identity");
    kelvo::FMProcessor reader;
    const auto refusal = reader.applyPresetXmlWithReason (*preset);
    if (refusal.isNotEmpty ())
        return juce::Result::fail ("the loader refuses the written file: " + refusal);
    return juce::Result::ok ();
}

juce::Result writeFactorySound (kelvo::FMProcessor& processor, const juce::File& target, const FactorySound& sound)
{
    juce::ValueTree state;
    if (auto built = buildState (processor, sound, state); built.failed ())
        return built;
    if (!kelvo::writePresetFromState (target, state, kelvo::makePresetInstrumentIdentity (processor), sound.name,
                                      sound.category, sound.description, -1.0f, -1000.0f, "Kelvo Audio", "Factory",
                                      kelvo::factoryBankId, sound.presetId))
        return juce::Result::fail ("the preset writer refused it");

    // The writer makes user presets; these ship in the factory library.
    auto preset = kelvo::loadPresetXmlFile (target);
    if (preset == nullptr)
        return juce::Result::fail ("the written file cannot be read back");
    preset->setAttribute ("factory", "1");
    if (!kelvo::writePresetFileVerified (target, *preset))
        return juce::Result::fail ("the factory mark could not be written");
    return checkWrittenFile (target, sound);
}

juce::Result checkTables (const std::vector<const FactorySound*>& sounds)
{
    std::set<juce::String> ids, names;
    for (const auto* sound : sounds)
    {
        if (!ids.insert (juce::String (sound->presetId).toLowerCase ()).second)
            return juce::Result::fail ("preset ID " + juce::String (sound->presetId) + " is used twice");
        if (!names.insert (juce::String (sound->name).toLowerCase ()).second)
            return juce::Result::fail ("the name " + juce::String (sound->name) + " is used twice");
    }
    return juce::Result::ok ();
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

    std::vector<const FactorySound*> sounds;
    for (const auto* table :
         {&kelvo::factory::factorySoundsKeysToBrass (), &kelvo::factory::factorySoundsOrganToExperimental ()})
        for (const auto& sound : *table)
            sounds.push_back (&sound);
    if (auto checked = checkTables (sounds); checked.failed ())
    {
        std::cerr << checked.getErrorMessage () << "\n";
        return 1;
    }

    kelvo::FMProcessor processor;
    std::set<juce::String> written;
    for (const auto* sound : sounds)
    {
        const auto target = folder.getChildFile (kelvo::presetRelativePath (kelvo::factoryBankId, sound->presetId));
        if (auto result = writeFactorySound (processor, target, *sound); result.failed ())
        {
            std::cerr << "could not write " << sound->name << ": " << result.getErrorMessage () << "\n";
            return 1;
        }
        written.insert (target.getFullPathName ());
        std::cout << sound->name << "\n";
    }

    const auto bankFolder = folder.getChildFile (kelvo::factoryBankId);
    for (const auto& file : bankFolder.findChildFiles (juce::File::findFiles, false, "*"))
        if (written.count (file.getFullPathName ()) == 0)
        {
            if (!file.deleteFile ())
            {
                std::cerr << "could not remove " << file.getFullPathName () << "\n";
                return 1;
            }
            std::cout << "removed " << file.getFileName () << "\n";
        }
    return 0;
}
