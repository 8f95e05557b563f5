#pragma once

// What a test reads of a popup menu: the ids of its ticked items, and the
// menu window that is open inside a component.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kelvo::test
{
inline std::vector<int> tickedMenuItems (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next ();)
        if (it.getItem ().isTicked)
            ids.push_back (it.getItem ().itemID);
    return ids;
}

// The framework names its menu windows "menu".
inline juce::Component* findOpenMenu (juce::Component& root)
{
    for (auto* child : root.getChildren ())
    {
        if (child->getName () == "menu" && child->isVisible ())
            return child;
        if (auto* deeper = findOpenMenu (*child))
            return deeper;
    }
    return nullptr;
}
} // namespace kelvo::test
