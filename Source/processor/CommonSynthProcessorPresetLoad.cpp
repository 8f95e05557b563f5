// The processor's side of loading a library preset: readiness for the load
// and replacing the state under the state lock with what the preset loader
// found, checked and merged. Message thread throughout; the audio thread
// only sees the fade flags, the state lock's try and the voice reset request.
#include "processor/CommonSynthProcessor.h"

#include "fm/FMSynthTraits.h"

namespace kelvo
{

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
void CommonSynthProcessor<Traits>::loadLibraryPreset (const juce::String& presetId, const juce::String& bankId)
{
    PresetInfo entry;
    std::unique_ptr<juce::XmlElement> document;
    if (!presetLoader.readLibraryPreset (presetId, bankId, mainTree.state.getType ().toString (), entry, document))
        return;
    if (!applyPresetXml (*document))
        return;

    setCurrentPreset (entry);
    // The measurement maxima start again with the new sound.
    cpuLoadPeak.store (0.0f);
    outputPeakHold.store (0.0f);
}

template <typename Traits> bool CommonSynthProcessor<Traits>::applyPresetXml (const juce::XmlElement& preset)
{
    const auto merged = buildPresetLoadState (presetLoader.checkPreset (preset));
    if (!merged.isValid ())
        return false;

    const juce::ScopedLock hold (stateLock);
    restoreCombinedState (merged);
    afterPresetRestored ();
    resetRequested.store (true);
    return true;
}

template <typename Traits>
juce::ValueTree CommonSynthProcessor<Traits>::buildPresetLoadState (const juce::ValueTree& preset)
{
    PresetLoader::Pins pins;
    pins.effects = effectsPinned;
    pins.sequencer = sequencerPinned;
    pins.isPinnedEffectParameter = [this] (const juce::String& id) { return isPinnedEffectParameter (id); };
    return presetLoader.merge (preset, pins);
}

template <typename Traits> void CommonSynthProcessor<Traits>::setCurrentPreset (const PresetInfo& preset)
{
    currentPreset.name = preset.name;
    currentPreset.category = preset.category;
    currentPreset.presetId = preset.presetId;
    currentPreset.bankId = preset.bankId;
    currentPreset.isFactory.store (preset.factory);
    currentPreset.author = preset.author;
}

template bool CommonSynthProcessor<FMSynthTraits>::isReadyForPresetLoad () const;
template void CommonSynthProcessor<FMSynthTraits>::loadLibraryPreset (const juce::String&, const juce::String&);
template bool CommonSynthProcessor<FMSynthTraits>::applyPresetXml (const juce::XmlElement&);
template juce::ValueTree CommonSynthProcessor<FMSynthTraits>::buildPresetLoadState (const juce::ValueTree&);
template void CommonSynthProcessor<FMSynthTraits>::setCurrentPreset (const PresetInfo&);
} // namespace kelvo
