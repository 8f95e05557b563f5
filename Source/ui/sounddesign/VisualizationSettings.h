#pragma once

// The visualization's six per-user settings. The file behind them is read
// and written with [O1]; until then every setting keeps its default.

#include <juce_core/juce_core.h>

namespace kelvo
{
struct VisualizationSettings
{
    int maxResolution = 720;  // 720, 1080, 1440 or 2160
    int frameRate = 30;       // 15, 30 or 60
    bool virtualKeys = false; // the performance keys are shown
    int scene = 1;            // 1..5, 0 = random display
    int performanceKeysOption = 0;
    int performanceKeyCount = 48;
};

// Stand-ins until [O1]: the defaults, and nothing written.
inline VisualizationSettings loadVisualizationSettings (const juce::String&)
{
    return {};
}
inline bool saveVisualizationSettings (const VisualizationSettings&, const juce::String&)
{
    return false;
}
} // namespace kelvo
