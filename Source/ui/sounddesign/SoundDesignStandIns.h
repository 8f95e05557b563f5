#pragma once

// The operator matrix, and an inert stand-in for the sound visualization
// with the interface the editor uses; the visualization is replaced by [V1].

#include "ui/sounddesign/FMOperatorMatrixComponent.h"
#include "ui/widgets/ThemePalette.h"

#include <functional>
#include <vector>

namespace kelvo
{
struct CurrentPresetRecord;
struct VisualizationSettings;

// The animated sound visualization; the stand-in is never created, so the
// editor shell runs without one. Replaced by [V1].
class FMTunnelVisualization : public juce::Component
{
public:
    int getNumScenes () const { return 5; }
    void setScene (int n) { scene = juce::jlimit (1, 5, n); }
    void applySettings (const VisualizationSettings&) {}
    void updateFrame (const CurrentPresetRecord&, const juce::String&) {}
    void resetVoiceTracking () {}
    void setDisplayScale (float newScale) { displayScale = newScale; }
    float getDisplayScale () const { return displayScale; }

    int scene = 1;
    float displayScale = 1.0f;
};

// n = round(length / (7 x scale)) within 62..110; the result is round(n x scale).
int visualizationUnitSize (float length, float scale);
} // namespace kelvo
