#include "processor/LegacyEffectSlotMigration.h"

#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/core/EffectSlotSettings.h"
#include "presets/PresetNumber.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kelvo
{
namespace
{
constexpr int migratedSlotCount = 8;
constexpr int largestDevice = 10;

juce::XmlElement* findParam (juce::XmlElement& root, const juce::String& id)
{
    for (auto* child : root.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return child;
    return nullptr;
}

// The stored number, absent when there is no such child or no value attribute.
// Text that holds no number reads as 0.
std::optional<double> readValue (juce::XmlElement& root, const juce::String& id)
{
    auto* param = findParam (root, id);
    if (param == nullptr || !param->hasAttribute ("value"))
        return std::nullopt;
    return readPresetNumberPrefix (param->getStringAttribute ("value"));
}

// A stored integer field rounded and kept within its range; a non-finite or
// absent value reads as 0.
int readIndex (juce::XmlElement& root, const juce::String& id, int largest)
{
    const auto v = readValue (root, id);
    if (!v.has_value () || !std::isfinite (*v))
        return 0;
    return (int)std::clamp (std::nearbyint (*v), 0.0, (double)largest);
}

bool differs (float a, float b)
{
    return !(a == b); // a NaN on either side counts as a difference
}
} // namespace

void setPresetParamValue (juce::XmlElement& presetRoot, const juce::String& parameterId, float value)
{
    auto* param = findParam (presetRoot, parameterId);
    if (param == nullptr)
    {
        param = presetRoot.createNewChildElement ("PARAM");
        param->setAttribute ("id", parameterId);
    }
    param->setAttribute ("value", formatPresetValue (value));
}

void migrateLegacyEffectSlots (juce::XmlElement& presetRoot)
{
    const int largestType = instrumentEffectTypeNames ().size () - 1;
    for (int slot = 0; slot < migratedSlotCount; ++slot)
    {
        const auto prefix = appendSlotNumber (slot, "effectSlot");
        const int type = readIndex (presetRoot, prefix + "Type", largestType);
        if (type == toInt (InstrumentEffectType::None))
            continue;
        const int device = readIndex (presetRoot, prefix + "Device", largestDevice);

        const auto defaults = defaultEffectMacroValues (type);
        EffectSlotSettings settings;
        settings.type = (uint32_t)type;
        settings.device = device;
        std::array<bool, effectMacroCount> storedNonFinite{};
        // A knob the file leaves out takes the effect type's own default, not
        // the parameter's, which belongs to no type in particular.
        std::array<bool, effectMacroCount> absent{};
        for (int k = 0; k < effectMacroCount; ++k)
        {
            const juce::String letter = juce::String::charToString ((juce::juce_wchar) ('A' + k));
            const auto stored = readValue (presetRoot, prefix + letter);
            float value;
            absent[(size_t)k] = !stored.has_value ();
            if (!stored.has_value ())
                // A Delay without its layout marker "P" is in the older layout.
                value =
                    (type == toInt (InstrumentEffectType::Delay) && k == macroIndex ('P')) ? 0.0f : defaults[(size_t)k];
            else if (!std::isfinite (*stored))
            {
                value = defaults[(size_t)k];
                storedNonFinite[(size_t)k] = true;
            }
            else
                value = (float)std::clamp (*stored, 0.0, 100.0);
            settings.macros[(size_t)k] = value;
        }

        const auto normalised = normalizeEffectSlotSettings (settings);
        if (normalised.device != device)
            setPresetParamValue (presetRoot, prefix + "Device", (float)normalised.device);
        for (int k = 0; k < effectMacroCount; ++k)
        {
            const float value = normalised.macros[(size_t)k];
            if (!std::isfinite (value))
                continue;
            if (differs (value, settings.macros[(size_t)k]) || storedNonFinite[(size_t)k] || absent[(size_t)k])
                setPresetParamValue (presetRoot, prefix + juce::String::charToString ((juce::juce_wchar) ('A' + k)),
                                     value);
        }
    }
    presetRoot.setAttribute ("effectRevision", "2");
}
} // namespace kelvo
