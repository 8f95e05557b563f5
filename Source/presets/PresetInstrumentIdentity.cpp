/*
 * Fills a new record on each call: the product name is whatever the processor reports, while the
 * ID, sound version and two legacy hooks are fixed at compile time.
 */
#include "presets/PresetInstrumentIdentity.h"

#include "presets/PresetValidation.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo
{
PresetInstrumentIdentity makePresetInstrumentIdentity (const juce::AudioProcessor& processor)
{
    PresetInstrumentIdentity identity;
    identity.productId = "com.kelvoaudio.fm";
    identity.product = processor.getName ();
    identity.soundVersion = runningPresetSoundVersion;
    identity.isCompatible = &isLegacyFmPreset;
    identity.migrate = &migrateLegacyFmPreset;
    return identity;
}
} // namespace kelvo
