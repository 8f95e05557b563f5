/*
 * Turns a factory preset row into a run of parameter writes under one key prefix built from the
 * slot number. The order runs from general to specific, so a later write to the same key wins.
 */
#include "ui/sounddesign/EffectFactoryPresetWriter.h"

#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/presets/EffectPresetLookup.h"
#include "processor/FMProcessor.h"

namespace kelvo
{
void applyEffectFactoryPreset (CommonSynthProcessor<FMSynthTraits>& processor, int slot, InstrumentEffectType type,
                               const EffectFactoryPreset& preset, const juce::String& prefix)
{
    const auto base = appendSlotNumber (slot, prefix);
    auto write = [&] (const juce::String& key, float value)
    { setParameterValueWithoutGesture (processor, base + key, value); };

    const int t = toInt (type);
    // Only a starting value: a "Mix" in the completed row is written later and replaces it.
    write ("Mix", 50.0f);
    const auto row = normalizeEffectFactoryPreset (t, preset);
    write ("Device", (float)row.mode);

    // Listeners see the type's starting knobs before the row's own values.
    const auto defaults = defaultEffectMacroValues (t);
    // The key is the letter k places after A, so k = 2 writes "C".
    for (int k = 0; k < effectMacroCount; ++k)
        write (juce::String::charToString ((juce::juce_wchar)('A' + k)), defaults[(size_t)k]);

    for (const auto& [key, value] : row.values)
        write (key, value);
}
} // namespace kelvo
