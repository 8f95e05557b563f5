#pragma once

#include "ui/widgets/PageNavButton.h"
#include "ui/widgets/ThemePalette.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace kelvo
{
struct HeaderBar;

// The editor's page index.
enum EditorPage
{
    browsePageIndex = 0,
    mainPageIndex = 1,
    instrumentPageIndex = 2,
    operatorsPageIndex = 3,
    effectsPageIndex = 4,
    keyboardPageIndex = 5,
    xyPadPageIndex = 6,
    arpPageIndex = 7,
    sequencerPageIndex = 8,
    samplePageIndex = 9,
    kitPageIndex = 10,
    layer2PageIndex = 11,
    settingsPageIndex = 12
};

// The name of a page, "Browse" .. "Settings"; empty outside 0..12.
juce::String editorPageName (int page);

// The thirteen callback slots of the navigation bar; an empty slot leaves its
// button out (Browse and Main always exist).
struct PageNavBarCallbacks
{
    enum Slot
    {
        browse = 0,
        main = 1,
        instrument = 2,
        effects = 3,
        keyboard = 4,
        arp = 5,
        sequencer = 6,
        help = 7,
        sample = 8,
        kit = 9,
        operators = 10,
        routing = 11,
        layer2 = 12,
        numSlots = 13
    };

    std::array<std::function<void ()>, numSlots> entries;

    std::function<void ()>& operator[] (int slot) { return entries[(size_t)slot]; }
    bool has (int slot) const { return static_cast<bool> (entries[(size_t)slot]); }
};

// One icon button per page, each slot possibly empty.
struct PageNavBar
{
    static PageNavBar build (juce::Component& parent, juce::Colour iconColour, PageNavBarCallbacks callbacks);

    // Marks the buttons for the page; a button is repainted only when its
    // mark or icon changes.
    void setActivePage (int page, bool routingView);

    // The thirteen slots in bar order, empty ones as null: browse, main,
    // instrument, operators, routing, layer 2, effects, sample, kit, keyboard,
    // arp, sequencer, help.
    std::array<PageNavButton*, 13> buttonsInBarOrder () const;

    std::unique_ptr<PageNavButton> browseButton, mainButton, instrumentButton, effectsButton, sampleButton, kitButton,
        operatorsButton, routingButton, layer2Button, keyboardButton, arpButton, sequencerButton, helpButton;
};

// Places the visible components of the list from the right edge leftwards,
// 31 high at y; a page button with a pin indicator is 15 wider and carries its
// pin on its right. Returns the left edge of the leftmost placed component
// (right + 6 for none).
int layoutButtonRow (int right, int size, int gap, const std::vector<juce::Component*>& components, int y);

// Arranges the header around the two right-aligned rows of page buttons.
// fullscreenButton and keysButton may be null (plug-in, or no visualization).
void layoutTopBar (HeaderBar& header, PageNavBar& bar, juce::Component* fullscreenButton, juce::Component* keysButton,
                   int right);
} // namespace kelvo
