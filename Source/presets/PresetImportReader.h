#pragma once

#include "presets/PresetInstrumentIdentity.h"
#include "presets/PresetParameterChoices.h"
#include "presets/PresetTransfer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kelvo
{
// Reads and checks a chosen import file on a thread of its own, as
// readChosenPresetFile does, so that a large bank never holds up the message
// thread. The owner polls for the end and may cancel at any time; a
// cancelled read ends before its next archive entry and leaves nothing
// behind. Reading never writes to either library. Destroying the reader
// cancels it and waits for the thread.
class PresetImportReader : private juce::Thread
{
public:
    // The library to check against is asked for on the reading thread, and
    // the parameters are looked up there too.
    PresetImportReader (const juce::File& chosen, PresetInstrumentIdentity identity, PresetParameterLookup lookup,
                        std::function<std::vector<PresetInfo> ()> library);
    ~PresetImportReader () override;

    void start ();
    void cancel () noexcept { cancelled.store (true); }
    bool wasCancelled () const noexcept { return cancelled.load (); }
    // The read has ended: the result and the pending import are ready.
    bool isDone () const noexcept { return done.load (); }
    // Archive entries read so far, and the entries of the archive (0 until known).
    int entriesRead () const noexcept { return read.load (); }
    int entriesTotal () const noexcept { return total.load (); }

    const juce::File& getFile () const noexcept { return file; }
    // Valid once done; the message thread's alone from then on.
    PresetTransferMessage result;
    std::shared_ptr<PendingPresetImport> pending = std::make_shared<PendingPresetImport> ();

    // Called on the reading thread before each archive entry; lets a test
    // hold a read halfway. Empty to stop. Set it while no read runs.
    static void setEntryObserver (std::function<void (int done, int total)> observer);

private:
    void run () override;

    const juce::File file;
    const PresetInstrumentIdentity identity;
    const PresetParameterLookup lookup;
    const std::function<std::vector<PresetInfo> ()> library;
    std::atomic<bool> cancelled{false}, done{false};
    std::atomic<int> read{0}, total{0};

    JUCE_DECLARE_NON_COPYABLE (PresetImportReader)
};
} // namespace kelvo
