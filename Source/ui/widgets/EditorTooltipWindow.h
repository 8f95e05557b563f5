#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
// The editor's one tooltip window: a child of the editor, so it is drawn with
// the editor's look-and-feel and never leaves the editor's area. A control
// whose own parts take the mouse (a knob's value box, a menu button's label)
// shows the tooltip of the nearest ancestor that has one, up to the editor.
class EditorTooltipWindow : public juce::TooltipWindow
{
public:
    static constexpr int delayMilliseconds = 700;

    explicit EditorTooltipWindow (juce::Component& editor);

    juce::String getTipFor (juce::Component& component) override;

    // The text being shown; empty while no tooltip is shown.
    juce::String shownTip () const { return isVisible () ? lastTip : juce::String (); }

private:
    juce::Component& owner;
    juce::String lastTip;
};
} // namespace kelvo
