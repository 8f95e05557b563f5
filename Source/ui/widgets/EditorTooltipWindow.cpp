#include "ui/widgets/EditorTooltipWindow.h"

namespace kelvo
{
EditorTooltipWindow::EditorTooltipWindow (juce::Component& editor)
    : juce::TooltipWindow (&editor, delayMilliseconds), owner (editor)
{
    // The card has rounded corners.
    setOpaque (false);
}

juce::String EditorTooltipWindow::getTipFor (juce::Component& component)
{
    juce::String tip;
    for (auto* c = &component; c != nullptr && tip.isEmpty (); c = c->getParentComponent ())
    {
        tip = juce::TooltipWindow::getTipFor (*c);
        if (c == &owner)
            break;
    }
    // The window asks once per tick for the component under the mouse and
    // shows what it gets, so the last answer is the text on show.
    lastTip = tip;
    return tip;
}
} // namespace kelvo
