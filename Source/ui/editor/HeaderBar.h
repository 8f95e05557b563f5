#pragma once

#include "ui/presets/PresetDetailCard.h"
#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/PresetActionButton.h"
#include "ui/widgets/ThemePalette.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace kelvo
{
struct CurrentPresetRecord;

// The header's eleven callback slots; an empty slot leaves its control out
// where the control is optional.
struct HeaderBarCallbacks
{
    enum Slot
    {
        onPower = 0,
        onPreviousPreset = 1,
        onNextPreset = 2,
        unusedSlot3 = 3,
        emptySlot4 = 4,
        onSettings = 5,
        emptySlot6 = 6,
        onRandomSound = 7,
        onPreviousCategory = 8,
        onNextCategory = 9,
        onRandomLibraryPreset = 10,
        numSlots = 11
    };

    std::array<std::function<void ()>, numSlots> entries;

    std::function<void ()>& operator[] (int slot) { return entries[(size_t)slot]; }
    bool has (int slot) const { return static_cast<bool> (entries[(size_t)slot]); }
};

// The top strip: logo power switch, preset name and category with their
// arrows and dice, settings button, CPU readout and version number. The
// record owns its components; the parent only shows them.
struct HeaderBar
{
    HeaderBar () = default;
    ~HeaderBar ();
    HeaderBar (HeaderBar&&) = default;
    HeaderBar& operator= (HeaderBar&&);

    // Builds every slot in declaration order and adds it to the parent.
    static HeaderBar build (juce::Component& parent, const AccentColours& style, const CurrentPresetRecord& preset,
                            HeaderBarCallbacks callbacks);

    // The first placement for an inner width; the top-bar layout refines it.
    void layout (int width, bool isStandalone);

    // "3.4%" below 10, "12%" from 10; the label changes only with its text.
    void updateCpuReadout (float percent);
    static juce::String cpuReadoutText (float percent);

    // Slots in declaration order (destroyed in reverse).
    std::unique_ptr<MinimalPowerButton> powerButton;
    std::unique_ptr<PresetNameLabel> presetNameLabel;
    std::unique_ptr<juce::Label> categoryLabel;
    std::unique_ptr<PresetActionButton> previousPresetButton;
    std::unique_ptr<PresetActionButton> nextPresetButton;
    std::unique_ptr<MinimalDiceButton> randomSoundButton;
    std::unique_ptr<PresetActionButton> previousCategoryButton;
    std::unique_ptr<PresetActionButton> nextCategoryButton;
    std::unique_ptr<MinimalDiceButton> randomLibraryButton;
    std::unique_ptr<MinimalSettingsButton> settingsButton;
    std::unique_ptr<juce::Label> cpuLabel;
    std::unique_ptr<juce::Label> versionLabel;
    bool showCpuReadout = true;
    std::unique_ptr<PresetMeasurementStrip> measurementStrip;

private:
    void destroyInReverseOrder ();
};

// The processor runs inside the standalone program's own window.
bool isStandaloneProcessor (const juce::AudioProcessor& processor);
} // namespace kelvo
