#pragma once

// Inert stand-ins for the Browse page's preset card and the header's load
// readout, with the interfaces the editor uses. Replaced by [B1].

#include "ui/widgets/ThemePalette.h"

#include <functional>

namespace kelvo
{
// The current preset's card on the Browse page. Replaced by [B1].
class PresetDetailCard : public juce::Component
{
public:
    explicit PresetDetailCard (const AccentColours& colours) : accent (colours) {}

    void setPreset (const juce::String& name, const juce::String& category, const juce::String& bank, bool factory,
                    bool favourite, bool hasPreset)
    {
        presetName = name;
        presetCategory = category;
        bankTitle = bank;
        isFactory = factory;
        isFavourite = favourite;
        isStored = hasPreset;
        repaint ();
    }

    std::function<void (bool)> onSaveAs;
    std::function<void ()> onEdit;
    std::function<void ()> onDelete;
    std::function<void ()> onExport;
    std::function<void ()> onToggleFavourite;

    AccentColours accent;
    juce::String presetName, presetCategory, bankTitle;
    bool isFactory = false, isFavourite = false, isStored = false;
};

// The processor-load and level readout of the current preset; this editor
// creates it hidden and never shows it. Replaced by [B1].
class PresetMeasurementStrip : public juce::Component
{
public:
    explicit PresetMeasurementStrip (const AccentColours& colours) : accent (colours) {}

    void setPresetMeasurements (const juce::String& presetId, const juce::String& bankId, float cpuMax, float levelMax)
    {
        measuredPresetId = presetId;
        measuredBankId = bankId;
        storedCpuMax = cpuMax;
        storedLevelMax = levelMax;
    }

    void refreshReadouts () {}

    AccentColours accent;
    juce::String measuredPresetId, measuredBankId;
    float storedCpuMax = -1.0f, storedLevelMax = -1000.0f;
    float cpuNow = 0.0f, levelNow = -1000.0f, cpuMax = -1.0f, levelMax = -1000.0f;
};
} // namespace kelvo
