/*
 * Gathers raw parameter pointers by ID, groups them into ten-member Mode families, and bundles
 * them so that later reads need no string lookup. cacheParameterPointers has to run before
 * buildModulationModeTable, which scans only the pointer map. The resolve functions prefer these
 * maps and fall back to the main tree for IDs the cache lacks. Fixed sources are handed out as raw
 * pointers to atomics that the table entries own, so they are valid only while those entries keep
 * them.
 */
#include "engine/EngineParameterCaches.h"

namespace kelvo
{
namespace
{
// Indexed by ModeFamilyMember, so the order must match that enum: a swap would bind one source's
// switch to another.
const char* const familySuffixes[modeFamilySize] = {"On",       "At",    "Slide", "Wheel",  "Expression",
                                                    "Velocity", "Swell", "Lfo",   "Invert", "Min"};

// Unit suffixes that a control ID carries but its mode ID does not.
const char* const unitSuffixes[] = {"Db", "Ms", "Hz", "Level", "Time"};
} // namespace

void EngineParameterCaches::cacheParameterPointers (juce::AudioProcessorValueTreeState& tree)
{
    for (int i = 0; i < tree.state.getNumChildren (); ++i)
    {
        const auto id = tree.state.getChild (i).getProperty ("id").toString ();
        // An ID without a parameter gives null and is skipped, which keeps null pointers out of
        // the cache.
        if (auto* raw = tree.getRawParameterValue (id))
            pointerCache[id] = raw;
    }
}

void EngineParameterCaches::buildModulationModeTable ()
{
    for (const auto& [id, pointer] : pointerCache)
    {
        if (!id.endsWith ("On"))
            continue;
        // "attackModeOn" gives "attackMode", from which the other nine IDs are built, such as
        // "attackModeAt".
        const auto modeId = id.dropLastCharacters (2);
        ModulationModeEntry entry;
        entry.values[modeOn] = pointer;
        bool complete = true;
        for (int member = modeAt; member < modeFamilySize && complete; ++member)
        {
            entry.values[member] = findValuePointer (modeId + familySuffixes[member]);
            complete = entry.values[member] != nullptr;
        }
        // This also drops ordinary switches whose ID merely ends in "On".
        if (!complete)
            continue;
        // Starts at -1, which hasSource treats as no source. Building the table again would
        // replace this atomic and leave pointers resolved earlier dangling.
        entry.fixedSource = std::make_shared<std::atomic<float>> (-1.0f);
        modeTable[modeId] = std::move (entry);
    }
}

std::atomic<float>* EngineParameterCaches::findValuePointer (const juce::String& id) const
{
    const auto it = pointerCache.find (id);
    return it != pointerCache.end () ? it->second : nullptr;
}

const ModulationModeEntry* EngineParameterCaches::findModeEntry (const juce::String& modeId) const
{
    const auto it = modeTable.find (modeId);
    return it != modeTable.end () ? &it->second : nullptr;
}

std::atomic<float>* EngineParameterCaches::findModulationModeEntry (const juce::String& parameterId,
                                                                    const juce::String& modeId) const
{
    // An explicit mode ID wins over the names derived from the parameter ID below.
    if (auto* entry = findModeEntry (modeId))
        return entry->fixedSource.get ();
    if (auto* entry = findModeEntry (parameterId + "Mode"))
        return entry->fixedSource.get ();

    static const std::pair<const char*, const char*> envelopeModes[] = {{"attackTime", "attackMode"},
                                                                        {"decayTime", "decayMode"},
                                                                        {"sustainLevel", "sustainMode"},
                                                                        {"releaseTime", "releaseMode"}};
    for (const auto& [envelopeId, envelopeMode] : envelopeModes)
        if (parameterId == envelopeId)
            if (auto* entry = findModeEntry (envelopeMode))
                return entry->fixedSource.get ();

    // Only one suffix comes off: "echoTimeMs" tries "echoTimeMode", not "echoMode".
    for (const char* suffix : unitSuffixes)
        if (parameterId.endsWith (suffix))
            if (auto* entry = findModeEntry (parameterId.dropLastCharacters ((int)strlen (suffix)) + "Mode"))
                return entry->fixedSource.get ();

    return nullptr;
}

const std::atomic<float>* EngineParameterCaches::resolveValue (const juce::String& id,
                                                               juce::AudioProcessorValueTreeState* mainTree) const
{
    if (auto* cached = findValuePointer (id))
        return cached;
    return mainTree != nullptr ? mainTree->getRawParameterValue (id) : nullptr;
}

ModeFamilyPointers EngineParameterCaches::resolveModeFamily (const juce::String& modeId,
                                                             juce::AudioProcessorValueTreeState* mainTree) const
{
    ModeFamilyPointers family;
    if (auto* entry = findModeEntry (modeId))
    {
        for (int member = 0; member < modeFamilySize; ++member)
            family.values[member] = entry->values[member];
        family.fixedSource = entry->fixedSource.get ();
        return family;
    }
    // No complete family in the table: members found nowhere stay null, which the reader takes as
    // 0, a switch that is off. The fixed source stays null too.
    for (int member = 0; member < modeFamilySize; ++member)
        family.values[member] = resolveValue (modeId + familySuffixes[member], mainTree);
    return family;
}

ControlPointers EngineParameterCaches::resolveControl (const juce::String& id, const juce::String& modeId,
                                                       juce::AudioProcessorValueTreeState* mainTree) const
{
    return {resolveValue (id, mainTree), resolveModeFamily (modeId, mainTree)};
}
} // namespace kelvo
