#pragma once

// The operator matrix, and an inert stand-in for the sound visualization
// with the interface the editor uses; the visualization is replaced by [V1].

#include "ui/sounddesign/FMOperatorMatrixComponent.h"
#include "ui/widgets/ThemePalette.h"

#include <array>
#include <functional>
#include <vector>

namespace kelvo
{
struct CurrentPresetRecord;
struct VisualizationSettings;

// The animated sound visualization. The stand-in only fills its area; it
// gives the editor's full-window frame something to show. Replaced by [V1].
class FMTunnelVisualization : public juce::Component
{
public:
    void restartAnimation () {}
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff0b0612)); }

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

// The title line: [0] product, [1] the previous-preset square, [2] preset
// name, [3] the next-preset square, [4] caption.
using TitleOverlayLayout = std::array<juce::Rectangle<int>, 5>;
TitleOverlayLayout layoutTitleOverlay (int width, int unit, float scale, const juce::String& productName,
                                       const juce::String& presetName);
} // namespace kelvo
