/*
 * Runs one import read on a background thread and reports through atomics. The owner calls start,
 * polls the counters and isDone, and may set the cancel flag, whose address is handed to the read.
 * The result and pending import are plain members, so they must be left alone until isDone is
 * true.
 */
#include "presets/PresetImportReader.h"

namespace kelvo
{
namespace
{
std::function<void (int, int)>& entryObserver ()
{
    static std::function<void (int, int)> observer;
    return observer;
}
} // namespace

void PresetImportReader::setEntryObserver (std::function<void (int, int)> observer)
{
    entryObserver () = std::move (observer);
}

PresetImportReader::PresetImportReader (const juce::File& chosen, PresetInstrumentIdentity readerIdentity,
                                        PresetParameterLookup parameterLookup,
                                        std::function<std::vector<PresetInfo> ()> libraryListing)
    : juce::Thread ("Preset import"), file (chosen), identity (std::move (readerIdentity)),
      lookup (std::move (parameterLookup)), library (std::move (libraryListing))
{
}

PresetImportReader::~PresetImportReader ()
{
    // The flag is set before the wait, which has no time limit (-1), so the members run uses
    // outlive it.
    cancel ();
    stopThread (-1);
}

void PresetImportReader::start ()
{
    startThread ();
}

void PresetImportReader::run ()
{
    const PresetParameterRecognition recognises = [this] (const juce::String& id) { return lookup (id) != nullptr; };
    const PresetChoiceCheck choiceCheck = [this] (const juce::XmlElement& preset)
    {
        const auto error = checkPresetParameterChoices (preset, lookup);
        return error.isEmpty () ? juce::Result::ok () : juce::Result::fail (error);
    };
    PresetBackupReadControl control;
    control.cancel = &cancelled;
    control.progress = [this] (int entriesDone, int entries)
    {
        // The counters are stored before the observer runs, so a read held there already shows its
        // progress.
        read.store (entriesDone);
        total.store (entries);
        if (auto& observer = entryObserver ())
            observer (entriesDone, entries);
    };
    const auto listed = library ? library () : std::vector<PresetInfo> ();
    result = readChosenPresetFile (file, identity, recognises, choiceCheck, listed, *pending, control);
    // Stored last: whoever sees done as true also sees the finished result and pending import.
    done.store (true);
}
} // namespace kelvo
