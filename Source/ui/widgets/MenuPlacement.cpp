/*
 * Targets a popup menu at its control and parents it to the outermost component, unless the
 * control is itself outermost.
 */
#include "ui/widgets/MenuPlacement.h"

namespace kelvo
{
juce::PopupMenu::Options menuOptionsAt (juce::Component& control)
{
    auto options = juce::PopupMenu::Options ().withTargetComponent (&control);
    auto* top = control.getTopLevelComponent ();
    if (top != nullptr && top != &control)
        options = options.withParentComponent (top);
    return options;
}
} // namespace kelvo
