#pragma once

// Inert stand-ins for the operator matrix and the sound visualization, with
// the interfaces the editor uses. The matrix is replaced by [M1], the
// visualization by [V1].

#include "ui/widgets/ThemePalette.h"

#include <functional>
#include <vector>

namespace kelvo
{
struct CurrentPresetRecord;
struct VisualizationSettings;

// The operator routing matrix. Replaced by [M1].
class FMOperatorMatrixComponent : public juce::Component
{
public:
    template <typename Processor>
    FMOperatorMatrixComponent (Processor&, const AccentColours& colours) : accent (colours)
    {
    }

    // 38 plus the shown sections; the stand-in shows none.
    int getPreferredHeight () const { return 38; }
    void refresh () {}
    void appendCardBounds (std::vector<juce::Rectangle<int>>&) const {}
    void selectAlgorithm (int) {}
    // The matrix's modulatable knobs, for the refresh timer; none yet.
    template <typename Knob> void appendModulatedKnobs (std::vector<Knob*>&) {}

    std::function<void ()> onLayoutChanged;
    AccentColours accent;
};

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
