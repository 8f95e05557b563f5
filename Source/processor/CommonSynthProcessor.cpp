/*
 * Builds the instrument's parameter set, splits it between a host-visible and a hidden tree, and
 * wires everything that reads those parameters. The constructor sets the order: both trees exist
 * first, then pointer caches and lookups are filled from them, then the default state is captured,
 * and only then do the user's own input settings go in. Later calls use the same two trees as if
 * they were one, both for lookups by ID and for saving and restoring state. Effect slots are
 * edited by writing ordinary parameters, so the trees stay the only place where slot choices live.
 */
#include "processor/CommonSynthProcessor.h"
#include "processor/ParameterTreeSplit.h"

#include "engine/ParameterValueText.h"
#include "fm/FMParameterIds.h"
#include "fm/FMSynthTraits.h"
#include "presets/PresetIdentity.h"
#include "processor/ArpeggiatorParameters.h"
#include "processor/EffectChainEditing.h"
#include "processor/ExclusiveSwitchParameter.h"
#include "processor/GlobalParameters.h"
#include "processor/HostParameterGroups.h"
#include "processor/PluginState.h"
#include "processor/SequencerParameters.h"
#include "processor/TempoAndModulationSources.h"
#include "processor/UserSettingsFiles.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
float decibelsToGain (float decibels)
{
    // Since 20 dB is a factor of ten in amplitude, the exponent is dB / 20: -20 dB gives 10^-1 =
    // 0.1 and 0 dB gives 1. The cut-off yields a true zero, which the power alone never reaches
    // for a finite level.
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

namespace
{
void appendRows (ParameterList& list, GlobalParameterRows rows, const AddModeParameters& addModeParameters,
                 const MakeFloatAttributes& makeFloatAttributes)
{
    appendParameterRows (list, rows.rows, rows.size, addModeParameters, makeFloatAttributes);
}

// Fills the registry with every continuous host-visible parameter that the
// engine ramps; switches, stepped values, the two output levels (ramped by the
// gain smoothers) and the slot and step parameters stay unsmoothed.
void registerSmoothedParameters (ParameterSmoothingRegistry& registry, juce::AudioProcessorValueTreeState& mainTree)
{
    registry.clear ();
    // Walks the processor's own parameter list, so parameters of the hidden tree, which belong to
    // another processor, are never registered.
    for (auto* p : mainTree.processor.getParameters ())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        // Switches and choices have a step of 1 and drop out here, while a continuous range with
        // step 0 or a fine step such as 0.1 stays in.
        if (ranged == nullptr || ranged->getNormalisableRange ().interval >= 0.5f)
            continue;
        const auto id = ranged->getParameterID ();
        if (id.startsWith ("effectSlot") || id == "volumeDb" || id == "instrumentLevelDb" ||
            id.startsWith ("arpStep") || id.startsWith ("seqStep") || id.startsWith ("seqLane"))
            continue;
        registry.add (mainTree.getRawParameterValue (id));
    }
    registry.finishFilling ();
}
} // namespace

template <typename Traits>
CommonSynthProcessor<Traits>::InternalParameterProcessor::InternalParameterProcessor ()
    : juce::AudioProcessor (BusesProperties ())
{
}

template <typename Traits> ParameterList CommonSynthProcessor<Traits>::createAllParameters ()
{
    ParameterList list;
    // Capacity only, to avoid regrowing the vector; a longer list still works.
    list.reserve (4400);

    // Captures the list by reference, so mode parameters land in it at the moment a helper calls
    // back, which fixes their place in the creation order.
    const AddModeParameters addModeParameters = [&list] (const juce::String& modeId, bool defaultOn)
    { appendModeParameters (list, modeId, defaultOn); };
    const MakeFloatAttributes makeOneDecimal = [] (const juce::String& label) { return oneDecimalAttributes (label); };

    appendRows (list, globalParametersBeforeFM (), addModeParameters, makeOneDecimal);

    Traits::addParameters (list, addModeParameters, makeOneDecimal);

    // Searched only after the shared rows and the traits have added theirs, because either may
    // supply panSpread. Moving this test earlier could miss it and drop the order parameters that
    // go with it.
    const bool hasPanSpread =
        std::any_of (list.begin (), list.end (), [] (const auto& p) { return p->getParameterID () == "panSpread"; });
    if (hasPanSpread)
        appendRows (list, panSpreadOrderParameters (), addModeParameters, makeOneDecimal);

    appendRows (list, globalParametersAfterFM (), addModeParameters, makeOneDecimal);

    addEffectSlotParameters (list, addModeParameters, makeOneDecimal, numEffectSlots, "effectSlot", 0);
    addVirtualKeyboardParameters (list);
    addTempoAndModulationSourceParameters (list, addModeParameters);
    addArpeggiatorParameters (list);
    addSequencerParameters (list);

    appendRows (list, envelopeModeParameters (), addModeParameters, makeOneDecimal);

    // The two note generators' switches exclude each other (same ID, name,
    // default and attributes as their rows give).
    for (auto& p : list)
    {
        // Replaces the entry in place, so both switches keep their position in the creation order.
        const auto id = p->getParameterID ();
        if (id != "arpOn" && id != "seqOn")
            continue;
        auto* row = dynamic_cast<OnOffParameter*> (p.get ());
        if (row == nullptr)
            continue;
        // The replacement is built completely from row before the assignment destroys the old
        // parameter; row must not be used after this statement. The 1024 is a length limit large
        // enough to keep the name from being cut.
        p = std::make_unique<ExclusiveSwitchParameter> (
            juce::ParameterID{id, row->getVersionHint ()}, row->getName (1024), row->get (),
            juce::AudioParameterBoolAttributes ().withMeta (row->isMetaParameter ()).withLabel (row->getLabel ()));
    }
    return list;
}

template <typename Traits>
juce::AudioProcessorValueTreeState::ParameterLayout CommonSynthProcessor<Traits>::createParameterLayout (bool internal)
{
    // Each tree needs its own parameter objects, so the full list is built once per tree. One
    // predicate, compared with the flag, decides the side, which puts an ID in exactly one of the
    // two trees.
    auto list = createAllParameters ();

    // Keep this tree's parameters in creation order; the other copies go.
    ParameterList kept;
    kept.reserve (list.size ());
    for (auto& p : list)
        if (isInternalParameterId (p->getParameterID ()) == internal)
            kept.push_back (std::move (p));

    // Hosts show the visible parameters in named groups, in the same order.
    if (!internal)
        return makeGroupedHostLayout (std::move (kept));
    // The layout takes ownership by moving the pointers out of the range, so kept holds only empty
    // pointers afterwards.
    return {kept.begin (), kept.end ()};
}

template <typename Traits>
CommonSynthProcessor<Traits>::CommonSynthProcessor ()
    : juce::AudioProcessor (BusesProperties ().withOutput ("Output", juce::AudioChannelSet::stereo (), true)),
      internalTree (internalProcessor, nullptr, internalTreeType, createParameterLayout (true)),
      mainTree (*this, nullptr, mainTreeType, createParameterLayout (false))
{
    // The engine reads the FM IDs from prebuilt tables; build them now, on the
    // message thread, so the audio thread never does.
    fmGlobalParameterIds ();
    fourOperatorParameterIds ();
    sixOperatorParameterIds ();
    twoOperatorParameterIds ();

    // The library listing outlives the run, so that the next start reads
    // only the preset files that changed.
    presetLibraryCache.listingFile = settingsFile ("Kelvo Vorrel-library-listing.xml");

    scopeBuffer = std::make_unique<ScopeBuffer> ();

    // Both trees enter the cache before the mode table is built and the snapshot is bound to it,
    // so hidden parameters can be found there as well as visible ones.
    readerCaches.cacheParameterPointers (mainTree);
    readerCaches.cacheParameterPointers (internalTree);
    readerCaches.buildModulationModeTable ();
    engineSnapshot.bind (readerCaches, mainTree, envelopeParameterIds);

    // Only the first four envelope IDs have a range to record; the last four are their modes.
    // Index i means the same control in both arrays, and a missing parameter leaves its range at 0
    // to 0.
    for (int i = 0; i < 4; ++i)
        if (auto* p = mainTree.getParameter (envelopeParameterIds[i]))
        {
            const auto& range = p->getNormalisableRange ();
            envelopeRanges[i] = {range.start, range.end};
        }

    registerSmoothedParameters (smoothingRegistry, mainTree);

    // Goes through the processor's own lookup, so the code that binds pointers need not know which
    // tree holds an ID.
    const RawParameterLookup rawLookup = [this] (const juce::String& id) { return getRawParameterValue (id); };
    effectChain.bindSlotParameters (rawLookup, readerCaches);
    resolveBlockParameterPointers ();
    bindArpeggiatorParameters (arpeggiatorState, rawLookup);
    bindSequencerParameters (sequencerState, rawLookup, 0, 60);

    // Taken before the per-user settings are applied, so it holds the layout defaults.
    presetLoader.setDefaultState (copyCombinedState ());

    // Until a saved state says otherwise the instrument plays the factory
    // "Init", whose values are these defaults: header and browser name it.
    currentPreset.name = "Init";
    currentPreset.presetId = factoryInitPresetId;
    currentPreset.bankId = factoryBankId;
    currentPreset.category = "Keys";
    currentPreset.author = "Kelvo Audio";
    currentPreset.isFactory.store (true);

    // The user's own MIDI channel and input set-up, kept outside presets and states.
    const ParameterLookup lookup = [this] (const juce::String& id) { return getParameter (id); };
    applyMidiChannelSetting (lookup);
    applyExpressionInputSettings (loadExpressionInputSettings (), lookup);
    hostNotifications.bind (*this);
    bindMidiLearnTable ();
    loadMidiLearnAssignments ();

    // The arpeggiator and the sequencer both take over the held keys, so only
    // one of them may run: switching one on switches the other off.
    arpOnParameter = mainTree.getParameter ("arpOn");
    seqOnParameter = mainTree.getParameter ("seqOn");
    // These casts succeed only for the switches that createAllParameters replaced. If either is of
    // another type, neither is linked.
    auto* arpSwitch = dynamic_cast<ExclusiveSwitchParameter*> (arpOnParameter);
    auto* seqSwitch = dynamic_cast<ExclusiveSwitchParameter*> (seqOnParameter);
    if (arpSwitch != nullptr && seqSwitch != nullptr)
    {
        // Linked in both directions, because either switch may be the one that is turned on.
        arpSwitch->setPartner (seqSwitch, &hostNotifications);
        seqSwitch->setPartner (arpSwitch, &hostNotifications);
    }
}

template <typename Traits> CommonSynthProcessor<Traits>::~CommonSynthProcessor () = default;

template <typename Traits> const juce::String CommonSynthProcessor<Traits>::getName () const
{
    return Traits::productName;
}

template <typename Traits> bool CommonSynthProcessor<Traits>::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only the main output decides: mono or surround is refused, and the input side is not looked
    // at.
    return layouts.getMainOutputChannelSet () == juce::AudioChannelSet::stereo ();
}

template <typename Traits> bool CommonSynthProcessor<Traits>::getPinnedEffectState (juce::ValueTree&) const
{
    return false;
}

template <typename Traits> void CommonSynthProcessor<Traits>::processSampleHook (float&, float&) {}

template <typename Traits>
juce::RangedAudioParameter* CommonSynthProcessor<Traits>::getParameter (const juce::String& id) const
{
    // A tree returns null for an ID it does not have, so a miss here falls through to the hidden
    // tree, and an ID unknown to both gives null.
    if (auto* p = mainTree.getParameter (id))
        return p;
    return internalTree.getParameter (id);
}

template <typename Traits>
std::atomic<float>* CommonSynthProcessor<Traits>::getRawParameterValue (const juce::String& id) const
{
    if (auto* raw = mainTree.getRawParameterValue (id))
        return raw;
    return internalTree.getRawParameterValue (id);
}

template <typename Traits> juce::ValueTree CommonSynthProcessor<Traits>::copyCombinedState ()
{
    // The namespace is needed: inside the class the plain name finds this member, which takes no
    // arguments, and hides the free function.
    return kelvo::copyCombinedState (mainTree, internalTree);
}

template <typename Traits> void CommonSynthProcessor<Traits>::restoreCombinedState (const juce::ValueTree& state)
{
    // Makes the smoothers jump to the restored values instead of gliding there from the old sound.
    smoothersNeedReset.store (true);
    kelvo::restoreCombinedState (state, mainTree, internalTree);
}

template <typename Traits> void CommonSynthProcessor<Traits>::getStateInformation (juce::MemoryBlock& destData)
{
    writeStateBlob (copyCombinedState (), currentPreset, destData);
}

template <typename Traits> void CommonSynthProcessor<Traits>::setStateInformation (const void* data, int sizeInBytes)
{
    juce::ValueTree state;
    // The trees are touched only when the blob is accepted; otherwise the parameters keep their
    // present values.
    if (readStateBlob (data, sizeInBytes, mainTree.state.getType (), currentPreset, state))
        restoreCombinedState (state);
}

template <typename Traits>
bool CommonSynthProcessor<Traits>::insertEffect (int afterIndex, InstrumentEffectType type, int* newIndex)
{
    // Set before the first refusal, so a caller that ignores the return value still finds -1 and
    // not a stale index.
    if (newIndex != nullptr)
        *newIndex = -1;
    if (!canInsertEffect (type))
        return false;
    return insertEffectIntoChain (*this, afterIndex, static_cast<int> (type), getNumEffectSlots (),
                                  getEffectSlotParameterPrefix (), newIndex);
}

template <typename Traits>
bool CommonSynthProcessor<Traits>::setEffectSlotType (int index, InstrumentEffectType type)
{
    // All refusals come before the first write. None is among them, so this call can change a
    // slot's effect but cannot empty the slot.
    if (index < 0 || index >= getNumEffectSlots () || type == InstrumentEffectType::None || !canInsertEffect (type))
        return false;
    const auto prefix = appendSlotNumber (index, getEffectSlotParameterPrefix ());
    auto* parameter = mainTree.getParameter (prefix + "Type");
    if (parameter == nullptr)
        return false;
    // The host-facing setter expects 0..1, hence the conversion of the type number. The type is
    // written first and its starting values follow, so the slot already has its new type when they
    // are applied.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float)toInt (type)));
    applyEffectTypeDefaults (makeEffectChainAccess (*this), index, toInt (type), getEffectSlotParameterPrefix ());
    return true;
}

template <typename Traits> InstrumentEffectType CommonSynthProcessor<Traits>::getEffectSlotType (int index) const
{
    if (index < 0 || index >= getNumEffectSlots ())
        return InstrumentEffectType::None;
    const auto* raw = mainTree.getRawParameterValue (appendSlotNumber (index, "effectSlot") + "Type");
    if (raw == nullptr)
        return InstrumentEffectType::None;
    const int lastType = instrumentEffectTypeNames ().size () - 1;
    // The raw value is a float, so it is rounded rather than cut: 2.9999 becomes 3, where a plain
    // cast would give 2. The clamp to the list of type names keeps the enum cast below within
    // known types.
    const int type = juce::jlimit (0, lastType, (int)std::nearbyint (raw->load ()));
    return static_cast<InstrumentEffectType> (type);
}

template <typename Traits>
void setParameterValueWithGesture (CommonSynthProcessor<Traits>& processor, const juce::String& id, float value)
{
    auto* parameter = processor.getParameter (id);
    if (parameter == nullptr)
        return;
    // Begin and end must stay paired, which is why an unknown ID returns before the gesture opens.
    // The value is in the parameter's own units and is limited to its range: on a linear 0..10
    // range, 5 is sent as 0.5 and 12 as 1.
    parameter->beginChangeGesture ();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture ();
}

template <typename Traits>
void setParameterValueWithoutGesture (CommonSynthProcessor<Traits>& processor, const juce::String& id, float value)
{
    if (auto* parameter = processor.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The template bodies above are compiled for this traits type here, so code that sees only the
// header can link to them. It covers the members defined before this point, so new definitions
// belong above it, and another traits type needs its own line.
template class CommonSynthProcessor<FMSynthTraits>;
// Free function templates are not part of the class instantiation and need their own lines.
template void setParameterValueWithGesture (CommonSynthProcessor<FMSynthTraits>&, const juce::String&, float);
template void setParameterValueWithoutGesture (CommonSynthProcessor<FMSynthTraits>&, const juce::String&, float);
} // namespace kelvo
