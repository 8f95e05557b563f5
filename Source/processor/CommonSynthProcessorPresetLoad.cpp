// The processor's side of loading a library preset: readiness for the load,
// finding and checking the file, merging it onto the defaults and replacing
// the state under the state lock. Message thread throughout; the audio thread
// only sees the fade flags, the state lock's try and the voice reset request.
#include "processor/CommonSynthProcessor.h"

#include "fm/FMSynthTraits.h"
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
    std::unordered_map<juce::String, juce::ValueTree> index;
    index.reserve ((size_t)state.getNumChildren ());
    for (const auto& child : state)
        index.emplace (child.getProperty ("id").toString (), child);
    return index;
}
} // namespace

template <typename Traits> bool CommonSynthProcessor<Traits>::isReadyForPresetLoad () const
{
    if (presetFadeComplete.load ())
        return true;
    const auto lastBlockStart = blockStartTime.load ();
    if (lastBlockStart == 0)
        return true;
    if (isSuspended ())
        return true;

    // A host that stops calling the audio callback never completes the fade.
    const double ticksPerSecond = (double)juce::Time::getHighResolutionTicksPerSecond ();
    const double sinceBlockStart = (double)(juce::Time::getHighResolutionTicks () - lastBlockStart) / ticksPerSecond;
    const double blockDuration = (double)getBlockSize () / juce::jmax (getSampleRate (), 1.0);
    return sinceBlockStart > blockDuration + 0.1;
}

template <typename Traits>
juce::Result CommonSynthProcessor<Traits>::loadLibraryPreset (const juce::String& presetId, const juce::String& bankId)
{
    const auto library = loadPresetLibrary (*this);
    const auto entry = std::find_if (library.begin (), library.end (),
                                     [&] (const PresetInfo& preset)
                                     { return preset.presetId == presetId && preset.bankId == bankId; });
    if (entry == library.end ())
        return juce::Result::fail ("The preset is not in the library.");

    // The path comes from the library's own walk, never from the IDs.
    const auto document = loadPresetXmlFile (juce::File (entry->file));
    if (document == nullptr || !document->getTagName ().equalsIgnoreCase (mainTree.state.getType ().toString ()))
        return juce::Result::fail ("Invalid preset XML or unsupported file format.");

    const auto refused = applyPresetXmlWithReason (*document);
    if (refused.isNotEmpty ())
        return juce::Result::fail (refused);

    setCurrentPreset (*entry);
    // The measurement maxima start again with the new sound.
    cpuLoadPeak.store (0.0f);
    outputPeakHold.store (0.0f);
    return juce::Result::ok ();
}

template <typename Traits> bool CommonSynthProcessor<Traits>::applyPresetXml (const juce::XmlElement& preset)
{
    return applyPresetXmlWithReason (preset).isEmpty ();
}

template <typename Traits>
juce::String CommonSynthProcessor<Traits>::applyPresetXmlWithReason (const juce::XmlElement& preset)
{
    if (!preset.getTagName ().equalsIgnoreCase ("PARAMETERS") || !isValidPresetXml (preset))
        return "Invalid preset XML or unsupported file format.";

    juce::XmlElement checked (preset);
    const auto identityError = checkPresetInstrumentIdentity (checked, makePresetInstrumentIdentity (*this), true);
    if (identityError.isNotEmpty ())
        return identityError;

    const PresetParameterLookup lookup = [this] (const juce::String& id) { return getParameter (id); };
    const auto choiceError = checkPresetParameterChoices (checked, lookup);
    if (choiceError.isNotEmpty ())
        return choiceError;

    // Effect slots saved in older layouts are brought to the current ones
    // before the preset becomes the parameter tree.
    migrateLegacyEffectSlots (checked);

    const auto merged = buildPresetLoadState (juce::ValueTree::fromXml (checked));
    if (!merged.isValid ())
        return "The preset could not be merged onto the instrument's defaults.";

    const juce::ScopedLock hold (stateLock);
    restoreCombinedState (merged);
    afterPresetRestored ();
    resetRequested.store (true);
    return {};
}

template <typename Traits>
juce::ValueTree CommonSynthProcessor<Traits>::buildPresetLoadState (const juce::ValueTree& preset)
{
    if (!preset.isValid () || !defaultState.isValid ())
        return {};

    auto result = defaultState.createCopy ();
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

        auto* parameter = getParameter (id);
        auto target = childOfResult (id);
        if (parameter == nullptr || !target.isValid ())
            continue;

        double number = 0.0;
        if (!parsePresetNumber (child.getProperty ("value").toString (), number))
            continue;

        // The parameter's own conversions snap to a legal value on the way in
        // and on the way out, so an out-of-range or off-step value lands on
        // the nearest value the parameter can hold.
        const float normalised = juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 ((float)number));
        const float stored = parameter->convertFrom0to1 (normalised);
        target.setProperty ("value", (double)stored, nullptr);
    }

    const auto current = copyCombinedState ();

    for (const auto* id : perUserInputIds)
    {
        const auto from = current.getChildWithProperty ("id", juce::String (id));
        auto to = childOfResult (id);
        if (from.isValid () && to.isValid ())
            to.setProperty ("value", from.getProperty ("value"), nullptr);
    }

    const bool keepEffects = effectsPinned;
    const bool keepSequencer = sequencerPinned;
    for (const auto& child : current)
    {
        const auto id = child.getProperty ("id").toString ();
        bool kept = isOutputLevelId (id);
        if (!kept && keepEffects)
            kept = isPinnedEffectParameter (id) || isEffectsGroupId (id);
        if (!kept && keepSequencer)
            kept = isSequencerGroupId (id);
        if (!kept)
            continue;

        auto to = childOfResult (id);
        if (to.isValid ())
            to.setProperty ("value", child.getProperty ("value"), nullptr);
    }

    return result;
}

template <typename Traits> void CommonSynthProcessor<Traits>::setCurrentPreset (const PresetInfo& preset)
{
    currentPreset.name = preset.name;
    currentPreset.category = preset.category;
    currentPreset.presetId = preset.presetId;
    currentPreset.bankId = preset.bankId;
    currentPreset.isFactory.store (preset.factory);
    currentPreset.author = preset.author;
    updateHostDisplay (juce::AudioProcessor::ChangeDetails ().withProgramChanged (true));
}

template <typename Traits> const juce::String CommonSynthProcessor<Traits>::getProgramName (int)
{
    const auto name = currentPreset.name.get ();
    return name.isNotEmpty () ? name : juce::String ("Init");
}

template bool CommonSynthProcessor<FMSynthTraits>::isReadyForPresetLoad () const;
template juce::Result CommonSynthProcessor<FMSynthTraits>::loadLibraryPreset (const juce::String&, const juce::String&);
template juce::String CommonSynthProcessor<FMSynthTraits>::applyPresetXmlWithReason (const juce::XmlElement&);
template const juce::String CommonSynthProcessor<FMSynthTraits>::getProgramName (int);
template bool CommonSynthProcessor<FMSynthTraits>::applyPresetXml (const juce::XmlElement&);
template juce::ValueTree CommonSynthProcessor<FMSynthTraits>::buildPresetLoadState (const juce::ValueTree&);
template void CommonSynthProcessor<FMSynthTraits>::setCurrentPreset (const PresetInfo&);
} // namespace kelvo
