// libFuzzer target over the plug-in state reader, the part of a project's
// opening that reads what the host hands back. Every input goes to the blob
// reader alone, with no instrument behind it, so that the fuzzer reaches the
// reader thousands of times a second; what a refused state does to a real
// instrument is the test suite's to show with real states. Beyond crashes,
// hangs (the per-input time limit) and sanitizer reports it checks that a
// refused blob leaves the preset identity as it was, and that an accepted one
// (of up to 64 KiB) is a document the instrument's own writer writes back and
// the reader reads again as the same state: nothing is accepted that the
// reader did not see as it is.
#include "processor/PluginState.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace
{
const juce::Identifier stateType ("PARAMETERS");

// A record no state holds, so that any write into it shows.
kelvo::CurrentPresetRecord untouchedRecord ()
{
    kelvo::CurrentPresetRecord record;
    record.name = "(untouched name)";
    record.category = "(untouched category)";
    record.presetId = "(untouched id)";
    record.bankId = "(untouched bank)";
    record.author = "(untouched author)";
    record.isFactory = true;
    return record;
}

bool sameRecord (const kelvo::CurrentPresetRecord& a, const kelvo::CurrentPresetRecord& b)
{
    return a.name.get () == b.name.get () && a.category.get () == b.category.get () &&
           a.presetId.get () == b.presetId.get () && a.bankId.get () == b.bankId.get () &&
           a.author.get () == b.author.get () && a.isFactory.load () == b.isFactory.load ();
}
// Takes the root's identity attributes off, which the writer adds whether
// the state read had them or not.
void removeIdentity (juce::ValueTree& state)
{
    const auto key = kelvo::presetAttributeKey ();
    for (const auto& name : {key, key + "Category", key + "IsFactory", key + "Author", juce::String ("currentPresetId"),
                             juce::String ("currentBankId")})
        state.removeProperty (juce::Identifier (name), nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t)INT_MAX)
        return 0;

    auto record = untouchedRecord ();
    juce::ValueTree state;
    if (!kelvo::readStateBlob (data, (int)size, stateType, record, state))
    {
        if (state.isValid () || !sameRecord (record, untouchedRecord ()))
            std::abort (); // a refused state handed something back
        return 0;
    }

    if (!state.isValid () || state.getType () != stateType)
        std::abort ();

    // The accepted state, written as the instrument writes it, reads back as
    // the same state with the same identity. This costs as much again as the
    // read, so it runs for inputs up to 64 KiB, where the fuzzer makes most
    // of its runs; a whole real state (about 200 KB) goes through the reader
    // alone.
    if (size > 65536)
        return 0;
    juce::MemoryBlock rewritten;
    kelvo::writeStateBlob (state, record, rewritten);
    auto reread = untouchedRecord ();
    juce::ValueTree again;
    if (!kelvo::readStateBlob (rewritten.getData (), (int)rewritten.getSize (), stateType, reread, again))
        std::abort (); // accepted, but its own writing is refused
    removeIdentity (again);
    removeIdentity (state);
    if (!again.isEquivalentTo (state) || !sameRecord (reread, record))
        std::abort (); // accepted as something other than it reads when written out
    return 0;
}
