#pragma once

#include "ui/widgets/KnobCells.h"
#include "ui/widgets/PresetActionButton.h"

#include <functional>
#include <utility>
#include <vector>

namespace kelvo
{
// Layout helpers shared by the editor's pages, the help view and the
// operator matrix. All sizes are design units.

// Places cell i at (14 + (i mod 6) x 118, top + (i div 6) x 121) through its
// callback; returns the y below the grid.
int layoutCellGrid (int top, const std::vector<std::function<void (int, int)>>& cells);

// Wrapped chips: each as wide as its text + 28 (64 .. width), 8 apart, rows
// rowHeight high and 6 apart. Returns the height used (0 for no buttons).
int layoutChipFlow (const std::vector<PresetActionButton*>& buttons, int width, int rowHeight, float fontHeight);

struct ChipGroup
{
    juce::Component* heading = nullptr;
    std::vector<PresetActionButton*> items;
};

// Groups of items in five columns under optional 20-unit headings; returns
// the height used (0 for no groups).
int layoutChipGroups (const std::vector<ChipGroup>& groups, int width, float fontHeight);

// The user area of the main display, or 1280 x 800 at the origin when the
// system reports none.
juce::Rectangle<int> mainDisplayUserArea ();

// Sets the window size once for the content at the scale: 726 wide, the
// header plus the content, limited to the user area's height less 60.
void applyInitialEditorSize (juce::Component& editor, const juce::Component& content, int keysStripHeight,
                             bool isStandalone, float scale);

// Knob cards behind the controls: shadow, shaded body and rim, moved by offset.
void paintKnobCards (juce::Graphics& g, const std::vector<juce::Rectangle<int>>& cards, juce::Point<int> offset,
                     juce::Colour fill);

// Calls back whenever a child is added to or removed from the watched
// component; detach () ends the watch early (an owner that is going away).
class ChildListWatcher : private juce::ComponentListener
{
public:
    ChildListWatcher (juce::Component& watchedComponent, std::function<void ()> callback)
        : watched (&watchedComponent), onChange (std::move (callback))
    {
        watched->addComponentListener (this);
    }
    ~ChildListWatcher () override { detach (); }
    void detach ()
    {
        if (watched != nullptr)
            watched->removeComponentListener (this);
        watched = nullptr;
        onChange = nullptr;
    }

private:
    void componentChildrenChanged (juce::Component&) override
    {
        if (onChange)
            onChange ();
    }
    juce::Component* watched;
    std::function<void ()> onChange;
    JUCE_DECLARE_NON_COPYABLE (ChildListWatcher)
};

// The embedded logo, decoded once and shared through the image cache.
juce::Image loadLogoImage ();
} // namespace kelvo
