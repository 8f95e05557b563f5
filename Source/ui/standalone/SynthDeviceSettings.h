#pragma once

// The standalone program's audio and MIDI device panel. The device controls
// come with [S1]; the extra rows above them are placed already.

#include "ui/widgets/ThemePalette.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace kelvo
{
class SynthDeviceSettings : public juce::Component
{
public:
    struct ExtraRow
    {
        juce::Component* component = nullptr;
        int height = 0;
        int gap = 0;
    };

    SynthDeviceSettings (juce::AudioDeviceManager& manager, const AccentColours& colours);

    // Takes the components in as children and stacks each existing, visible
    // one full width at the top, with its height and gap; hidden or absent
    // rows take no space.
    void setExtraRows (std::vector<ExtraRow> rows);

    // Where the device controls start below the extra rows.
    int deviceControlsTop () const noexcept { return controlsTop; }

    void resized () override;

    juce::AudioDeviceManager& deviceManager;
    AccentColours accent;

private:
    std::vector<ExtraRow> extraRows;
    int controlsTop = 0;
};
} // namespace kelvo
