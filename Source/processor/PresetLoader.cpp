/*
 * Takes a preset from its library entry to a complete parameter state in three steps: reading the
 * document, checking it, and merging it. Each step needs the success of the one before, and an
 * invalid tree passed to the merge comes back invalid. The merge layers values in a fixed order,
 * defaults first, then the preset, then whatever must survive from the current state, so the later
 * layers win. The result is handed back and not applied here.
 */
#include "processor/PresetLoader.h"

#include "presets/PresetInstrumentIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetNumber.h"
#include "presets/PresetParameterChoices.h"
#include "presets/PresetValidation.h"
#include "processor/LegacyEffectSlotMigration.h"

#include <algorithm>
#include <unordered_map>

namespace kelvo
{
namespace
{
// The user's own MIDI and expression input set-up: never taken from a preset.
const char* const perUserInputIds[] = {"midiChannel",     "expressionMode",  "pitchBendRange",  "mpePitchBendRange",
                                       "mpeLowerMembers", "mpeUpperMembers", "slideController", "slideMode"};

bool isPerUserInputId (const juce::String& id)
{
    for (const auto* perUser : perUserInputIds)
        if (id == perUser)
            return true;
    return false;
}

// The output level, its modulation and the limiter switch belong to the
// listening set-up, not to the sound.
bool isOutputLevelId (const juce::String& id)
{
    return id == "volumeDb" || id == "masterLimiterEnabled" || id.startsWith ("volumeMode");
}

// Prefix tests take in whole families, so a new parameter whose ID starts with one of these words
// is pinned along with the effects.
bool isEffectsGroupId (const juce::String& id)
{
    return id == "effectsEnabled" || id.startsWith ("effectSlot") || id.startsWith ("echo") ||
           id.startsWith ("phaser") || id.startsWith ("flanger") || id.startsWith ("reverb");
}

bool isSequencerGroupId (const juce::String& id)
{
    return id == "standaloneTempoBpm" || id.startsWith ("arp") || id.startsWith ("seq") ||
           id.startsWith ("virtualKeyboard");
}

// The first "PARAM" child of a combined state for every ID.
std::unordered_map<juce::String, juce::ValueTree> indexById (const juce::ValueTree& state)
{
    // ValueTree copies share their underlying node, so setting a property through this index
    // changes the indexed state itself. A repeated ID keeps its first child because emplace does
    // not overwrite.
    std::unordered_map<juce::String, juce::ValueTree> index;
    index.reserve ((size_t)state.getNumChildren ());
    for (const auto& child : state)
        index.emplace (child.getProperty ("id").toString (), child);
    return index;
}
} // namespace

juce::Result PresetLoader::readLibraryPreset (const juce::String& presetId, const juce::String& bankId,
                                              const juce::String& stateTag, PresetInfo& entry,
                                              std::unique_ptr<juce::XmlElement>& document) const
{
    const auto library = loadPresetLibrary (host);
    // Both IDs must match; a preset ID found under another bank is not accepted.
    const auto found = std::find_if (library.begin (), library.end (),
                                     [&] (const PresetInfo& preset)
                                     { return preset.presetId == presetId && preset.bankId == bankId; });
    if (found == library.end ())
        return juce::Result::fail ("The preset is not in the library.");

    // The path comes from the library's own walk, never from the IDs.
    auto parsed = loadPresetXmlFile (juce::File (found->file));
    if (parsed == nullptr || !parsed->getTagName ().equalsIgnoreCase (stateTag))
        return juce::Result::fail ("Invalid preset XML or unsupported file format.");

    // The outputs are assigned only after every check has passed, so a failure leaves the caller's
    // variables as they were.
    entry = *found;
    document = std::move (parsed);
    return juce::Result::ok ();
}

juce::ValueTree PresetLoader::checkPreset (const juce::XmlElement& preset, juce::String& refusal) const
{
    if (!preset.getTagName ().equalsIgnoreCase ("PARAMETERS") || !isValidPresetXml (preset))
    {
        refusal = "Invalid preset XML or unsupported file format.";
        return {};
    }

    // The slot migration edits the document in place, so the work is done on a copy and the
    // caller's preset stays unchanged.
    juce::XmlElement checked (preset);
    refusal = checkPresetInstrumentIdentity (checked, makePresetInstrumentIdentity (host.getPresetProcessor ()), true);
    if (refusal.isNotEmpty ())
        return {};

    // The lookup holds this loader by pointer and must not outlive it.
    const PresetParameterLookup lookup = [this] (const juce::String& id) { return host.findPresetParameter (id); };
    refusal = checkPresetParameterChoices (checked, lookup);
    if (refusal.isNotEmpty ())
        return {};

    // Effect slots saved in older layouts are brought to the current ones
    // before the preset becomes the parameter tree.
    migrateLegacyEffectSlots (checked);
    return juce::ValueTree::fromXml (checked);
}

juce::ValueTree PresetLoader::merge (const juce::ValueTree& preset, const Pins& pins) const
{
    if (!preset.isValid () || !defaults.isValid ())
        return {};

    // A deep copy, since the writes below would otherwise alter the defaults that later loads
    // start from.
    auto result = defaults.createCopy ();
    const auto resultById = indexById (result);
    const auto childOfResult = [&resultById] (const juce::String& id) -> juce::ValueTree
    {
        const auto found = resultById.find (id);
        return found != resultById.end () ? found->second : juce::ValueTree ();
    };

    for (const auto& child : preset)
    {
        const auto id = child.getProperty ("id").toString ();
        if (id.isEmpty () || isPerUserInputId (id) || isOutputLevelId (id) || !child.hasProperty ("value"))
            continue;

        // An ID is used only if the instrument knows the parameter and the defaults have a node
        // for it; nothing is ever added to the tree.
        auto* parameter = host.findPresetParameter (id);
        auto target = childOfResult (id);
        if (parameter == nullptr || !target.isValid ())
            continue;

        double number = 0.0;
        // Text that does not parse leaves the default in place instead of failing the whole load.
        if (!parsePresetNumber (child.getProperty ("value").toString (), number))
            continue;

        // The parameter's own conversions snap to a legal value on the way in
        // and on the way out, so an out-of-range or off-step value lands on
        // the nearest value the parameter can hold.
        const float normalised = juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 ((float)number));
        // With a range of 0 to 100, a preset value of 130 becomes 1.0 normalised and is stored as
        // 100.
        const float stored = parameter->convertFrom0to1 (normalised);
        target.setProperty ("value", (double)stored, nullptr);
    }

    // Read after the preset values are in, so that the two passes below overwrite them.
    const auto current = host.copyCombinedState ();

    // A setting missing from the current state stays at its default, because the preset's value
    // was skipped above.
    for (const auto* id : perUserInputIds)
    {
        const auto from = current.getChildWithProperty ("id", juce::String (id));
        auto to = childOfResult (id);
        if (from.isValid () && to.isValid ())
            to.setProperty ("value", from.getProperty ("value"), nullptr);
    }

    for (const auto& child : current)
    {
        const auto id = child.getProperty ("id").toString ();
        bool kept = isOutputLevelId (id);
        // An empty std::function throws when called, so the optional test is checked first. It can
        // only add to the pinned IDs, as the group rule applies either way.
        if (!kept && pins.effects)
            kept =
                (pins.isPinnedEffectParameter != nullptr && pins.isPinnedEffectParameter (id)) || isEffectsGroupId (id);
        if (!kept && pins.sequencer)
            kept = isSequencerGroupId (id);
        if (!kept)
            continue;

        auto to = childOfResult (id);
        if (to.isValid ())
            to.setProperty ("value", child.getProperty ("value"), nullptr);
    }

    return result;
}
} // namespace kelvo
