#include "ui/standalone/SynthDeviceSettings.h"

namespace kelvo
{
SynthDeviceSettings::SynthDeviceSettings (juce::AudioDeviceManager& manager, const AccentColours& colours)
    : deviceManager (manager), accent (colours)
{
}

void SynthDeviceSettings::setExtraRows (std::vector<ExtraRow> rows)
{
    extraRows = std::move (rows);
    for (const auto& row : extraRows)
        if (row.component != nullptr && row.component->getParentComponent () != this)
            addChildComponent (row.component);
    resized ();
}

void SynthDeviceSettings::resized ()
{
    int y = 0;
    for (const auto& row : extraRows)
    {
        if (row.component == nullptr || !row.component->isVisible ())
            continue;
        row.component->setBounds (0, y, getWidth (), row.height);
        y += row.height + row.gap;
    }
    controlsTop = y;
}
} // namespace kelvo
