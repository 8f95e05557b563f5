#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvo
{
// A card container that the editor's small-screen layout can place and page.
class SmallScreenCardBoundsClient
{
public:
    virtual ~SmallScreenCardBoundsClient() = default;

    // Places the component and its cards for a small screen; map turns a
    // card rectangle into its small-screen place.
    virtual void layoutSmallScreenCards (juce::Rectangle<int> area,
                                         std::function<juce::Rectangle<int> (juce::Rectangle<int>)> map) = 0;
    virtual void relayout() = 0;
    // Shows the next (+1) or previous (-1) card; true when handled.
    virtual bool stepSmallScreenCard (int delta) = 0;
};
} // namespace kelvo
