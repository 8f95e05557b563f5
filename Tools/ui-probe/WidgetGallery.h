#pragma once

// The catalogue of widgets the UI probe can render: each widget by name, in a
// state given as comma-separated tokens ("highlighted", "framed,down",
// "icon=3,selected", "pin=1,pinOn"). Shared by the probe and the UI tests.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace kelvo::gallery
{
struct WidgetInfo
{
    juce::String name;
    juce::String description;
    int defaultWidth = 40;
    int defaultHeight = 40;
    juce::StringArray mainStates; // the states `gallery --all` renders
};

const std::vector<WidgetInfo>& widgets();
const WidgetInfo* findWidget (const juce::String& name);

// The accent the gallery builds widgets with: the editor's own set.
juce::Colour accentPrimary();

// The stage a widget is rendered on: the window background behind it and the
// editor's look-and-feel, the widget at (0, 0) filling it.
class Stage : public juce::Component
{
public:
    Stage();
    ~Stage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void setWidget (std::unique_ptr<juce::Component> newWidget);
    juce::Component* getWidget() const noexcept { return widget.get(); }

private:
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    std::unique_ptr<juce::Component> widget;
};

// Builds the named widget in the state on a stage of the given size; the
// result fails for an unknown widget or state token.
juce::Result build (const juce::String& name, const juce::String& state, int width, int height, Stage& stage);

// A snapshot of the whole stage (deterministic; needs no window).
juce::Image snapshot (Stage& stage);

// Design units per window pixel of what the stage shows: the editor's scale
// for the editor, 1 for every other widget.
float designScaleOf (Stage& stage);

// One JSON object per component of the tree under root (root included).
juce::StringArray dumpTree (juce::Component& root, float designScale = 1.0f);

// A file-name friendly form of a state ("framed,down" -> "framed_down").
juce::String stateSlug (const juce::String& state);
} // namespace kelvo::gallery
