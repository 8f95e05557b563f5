#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
// The options of a menu that opens at the control that opens it, inside the
// control's outermost component (the editor in a plug-in, the window in the
// standalone program), so that it never opens as a window of its own away
// from the editor.
juce::PopupMenu::Options menuOptionsAt (juce::Component& control);
} // namespace kelvo
