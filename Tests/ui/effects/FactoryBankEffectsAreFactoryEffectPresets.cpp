// Every insert effect of the shipped factory bank is one of its type's
// factory effect presets, holding exactly what applying it from the effects
// page writes (the row completed for its type: defaults, Device, tempo sync).
#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/presets/EffectPresetLookup.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetValidation.h"
#include "ui/effects/EffectSlotPresets.h"

#include <gtest/gtest.h>

#include <map>

using namespace kelvo;

// Loads each preset document, gathers its parameters into a map by id and checks the eight effect
// slots one by one. For a slot in use, the factory rows of its type are normalised and compared
// with the stored values through a reader bound to that slot's prefix.
TEST (FactoryBankEffects, EveryInsertIsANamedFactoryEffectPreset)
{
    const auto presets = scanPresetFolder (juce::File (KELVO_SOURCE_DIR).getChildFile ("Presets"), true);
    ASSERT_FALSE (presets.empty ());
    int inserts = 0;
    for (const auto& preset : presets)
    {
        auto document = loadPresetXmlFile (juce::File (preset.file));
        ASSERT_NE (document, nullptr) << preset.name;
        std::map<juce::String, float> values;
        for (auto* param : document->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = (float)param->getDoubleAttribute ("value");

        for (int slot = 0; slot < 8; ++slot)
        {
            const auto prefix = effectSlotParameterPrefix (slot);
            // A missing type parameter reads as 0 here, because operator[] adds a zero entry, so
            // the slot is skipped as empty.
            const int type = juce::roundToInt (values[prefix + "Type"]);
            if (type == 0)
                continue;
            ++inserts;
            const EffectSlotValueReader reader = [&values, prefix] (const juce::String& key) -> std::optional<float>
            {
                // Uses find so that an absent parameter is reported as nullopt and not mistaken
                // for a stored 0.
                const auto found = values.find (prefix + key);
                if (found == values.end ())
                    return std::nullopt;
                return found->second;
            };
            auto rows = effectFactoryPresetsForSlot (static_cast<InstrumentEffectType> (type), reader);
            for (auto& row : rows)
                row = normalizeEffectFactoryPreset (type, row);
            EXPECT_GE (matchEffectSlotPresetIndex (rows, reader), 0)
                << preset.name << ": " << instrumentEffectTypeNames ()[type] << " in slot " << slot + 1;
        }
    }
    // Without this, a bank with no insert effects would pass with nothing compared.
    EXPECT_GT (inserts, 0);
}
