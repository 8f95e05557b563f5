// The processor's side of loading a library preset: readiness for the load
// and replacing the state under the state lock with what the preset loader
// found, checked and merged. Message thread throughout; the audio thread
// only sees the fade flags, the state lock's try and the voice reset request.
#include "processor/CommonSynthProcessor.h"

#include "fm/FMSynthTraits.h"

namespace kelvo
{

// True means the load need not wait: either the fade has completed, or the tests below find no
// running audio callback that could complete it.
template <typename Traits> bool CommonSynthProcessor<Traits>::isReadyForPresetLoad () const
{
    if (presetFadeComplete.load ())
        return true;
    // A start time of zero is taken as no block having run yet, so there is no sound to fade out.
    const auto lastBlockStart = blockStartTime.load ();
    if (lastBlockStart == 0)
        return true;
    if (isSuspended ())
        return true;

    // A host that stops calling the audio callback never completes the fade.
    const double ticksPerSecond = (double)juce::Time::getHighResolutionTicksPerSecond ();
    // Measured from the start of the last block, so one block's length is allowed for before the
    // extra 0.1 s. With 512 samples at 48000 Hz a block lasts about 10.7 ms, and the callback
    // counts as stopped after about 111 ms.
    const double sinceBlockStart = (double)(juce::Time::getHighResolutionTicks () - lastBlockStart) / ticksPerSecond;
    const double blockDuration = (double)getBlockSize () / juce::jmax (getSampleRate (), 1.0);
    return sinceBlockStart > blockDuration + 0.1;
}

template <typename Traits>
juce::Result CommonSynthProcessor<Traits>::loadLibraryPreset (const juce::String& presetId, const juce::String& bankId)
{
    PresetInfo entry;
    std::unique_ptr<juce::XmlElement> document;
    // A failed read returns before the processor's state or the current preset's identity has been
    // touched.
    const auto read = presetLoader.readLibraryPreset (presetId, bankId, mainTree.state.getType ().toString (), entry,
                                                      document);
    if (read.failed ())
        return read;

    // An empty string means success here. On a refusal the identity and the meters keep their
    // values, because they are written only after the sound has been replaced.
    const auto refused = applyPresetXmlWithReason (*document);
    if (refused.isNotEmpty ())
        return juce::Result::fail (refused);

    setCurrentPreset (entry);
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
    juce::String refusal;
    // Checking and merging happen before the lock is taken, so the audio thread's try can fail
    // only for the short time the state is being replaced.
    const auto checked = presetLoader.checkPreset (preset, refusal);
    if (!checked.isValid ())
        return refusal;

    const auto merged = buildPresetLoadState (checked);
    if (!merged.isValid ())
        return "The preset could not be merged onto the instrument's defaults.";

    // Held until the return, so the restore, its follow-up and the reset request are one step to
    // anyone else who takes the lock. The request comes last so that voices reset in answer to it
    // start from the new state.
    const juce::ScopedLock hold (stateLock);
    restoreCombinedState (merged);
    afterPresetRestored ();
    resetRequested.store (true);
    return {};
}

template <typename Traits>
juce::ValueTree CommonSynthProcessor<Traits>::buildPresetLoadState (const juce::ValueTree& preset)
{
    PresetLoader::Pins pins;
    pins.effects = effectsPinned;
    pins.sequencer = sequencerPinned;
    // The callback captures this processor by pointer, so it must not be kept beyond the
    // processor's life.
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
    // Comes after the fields are written, so a host that answers by asking for the program name
    // gets the new one.
    updateHostDisplay (juce::AudioProcessor::ChangeDetails ().withProgramChanged (true));
}

template <typename Traits> const juce::String CommonSynthProcessor<Traits>::getProgramName (int)
{
    // The index is ignored: whatever program the host asks about, it gets the current preset's
    // name.
    const auto name = currentPreset.name.get ();
    return name.isNotEmpty () ? name : juce::String ("Init");
}

// The template bodies are visible only in this source file, so other sources link against these
// instantiations. A further traits type needs its own set.
template bool CommonSynthProcessor<FMSynthTraits>::isReadyForPresetLoad () const;
template juce::Result CommonSynthProcessor<FMSynthTraits>::loadLibraryPreset (const juce::String&, const juce::String&);
template juce::String CommonSynthProcessor<FMSynthTraits>::applyPresetXmlWithReason (const juce::XmlElement&);
template const juce::String CommonSynthProcessor<FMSynthTraits>::getProgramName (int);
template bool CommonSynthProcessor<FMSynthTraits>::applyPresetXml (const juce::XmlElement&);
template juce::ValueTree CommonSynthProcessor<FMSynthTraits>::buildPresetLoadState (const juce::ValueTree&);
template void CommonSynthProcessor<FMSynthTraits>::setCurrentPreset (const PresetInfo&);
} // namespace kelvo
