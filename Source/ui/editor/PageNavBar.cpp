/*
 * Builds the page buttons, marks the one for the open page and arranges them in two rows beside
 * the preset header. build creates a button only where the editor supplies a callback, apart from
 * Browse and Main, so a null pointer means the page is not offered and the other functions test
 * for it. layoutTopBar places both button rows first, because their left edges decide how much
 * width the preset and category names may take.
 */
#include "ui/editor/PageNavBar.h"

#include "ui/editor/HeaderBar.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
// The array order is the page numbering, so a new page needs its name at the matching position and
// a higher limit in the range test. Other numbers give an empty string.
juce::String editorPageName (int page)
{
    static const char* const names[] = {"Browse",   "Main",    "Instrument", "Operators", "Effects",
                                        "Keyboard", "XY Pad",  "Arp",        "Sequencer", "Sample",
                                        "Kit",      "Layer 2", "Settings"};
    return page >= 0 && page < 13 ? juce::String (names[page]) : juce::String ();
}

// The bar owns its buttons and the parent only refers to them. Returning the bar moves the
// pointers, not the buttons, so the parent's references stay valid.
PageNavBar PageNavBar::build (juce::Component& parent, juce::Colour iconColour, PageNavBarCallbacks callbacks)
{
    PageNavBar bar;
    // The bar is all icons: each button's tooltip names what it opens.
    auto make = [&] (std::unique_ptr<PageNavButton>& slot, int icon, int entry, bool always, const juce::String& tip)
    {
        // Leaves the slot null when the entry has no callback.
        if (!always && !callbacks.has (entry))
            return;
        slot = std::make_unique<PageNavButton> (icon, iconColour);
        slot->onClick = callbacks[entry];
        slot->setTooltip (tip);
        parent.addAndMakeVisible (*slot);
    };
    make (bar.browseButton, 0, PageNavBarCallbacks::browse, true, editorPageName (browsePageIndex));
    make (bar.mainButton, 1, PageNavBarCallbacks::main, true, editorPageName (mainPageIndex));
    make (bar.instrumentButton, 2, PageNavBarCallbacks::instrument, false, editorPageName (instrumentPageIndex));
    make (bar.effectsButton, 3, PageNavBarCallbacks::effects, false, editorPageName (effectsPageIndex));
    make (bar.sampleButton, 6, PageNavBarCallbacks::sample, false, editorPageName (samplePageIndex));
    make (bar.kitButton, 7, PageNavBarCallbacks::kit, false, editorPageName (kitPageIndex));
    make (bar.operatorsButton, 8, PageNavBarCallbacks::operators, false, editorPageName (operatorsPageIndex));
    // Routing is a view of the Operators page and not a page of its own, so its tooltip does not
    // come from editorPageName.
    make (bar.routingButton, 9, PageNavBarCallbacks::routing, false, "Routing");
    make (bar.layer2Button, 10, PageNavBarCallbacks::layer2, false, editorPageName (layer2PageIndex));
    // One button serves both pages; setActivePage swaps its icon.
    make (bar.keyboardButton, 4, PageNavBarCallbacks::keyboard, false,
          editorPageName (keyboardPageIndex) + " / " + editorPageName (xyPadPageIndex));
    make (bar.arpButton, 11, PageNavBarCallbacks::arp, false, editorPageName (arpPageIndex));
    make (bar.sequencerButton, 12, PageNavBarCallbacks::sequencer, false, editorPageName (sequencerPageIndex));
    make (bar.helpButton, 14, PageNavBarCallbacks::help, false, "Help");
    return bar;
}

namespace
{
void mark (PageNavButton* button, bool selected)
{
    // Repaints on a real change only, so setActivePage can be called repeatedly at little cost.
    if (button != nullptr && button->selected != selected)
    {
        button->selected = selected;
        button->repaint ();
    }
}
} // namespace

void PageNavBar::setActivePage (int page, bool routingView)
{
    mark (browseButton.get (), page == browsePageIndex);
    mark (mainButton.get (), page == mainPageIndex);
    mark (instrumentButton.get (), page == instrumentPageIndex);
    mark (effectsButton.get (), page == effectsPageIndex);
    mark (layer2Button.get (), page == layer2PageIndex);
    mark (arpButton.get (), page == arpPageIndex);
    mark (sequencerButton.get (), page == sequencerPageIndex);
    mark (sampleButton.get (), page == samplePageIndex);
    mark (kitButton.get (), page == kitPageIndex);
    // Operators and Routing share a page index, and routingView decides which lights up. Without a
    // routing button, Operators stays lit in both views.
    mark (operatorsButton.get (), page == operatorsPageIndex && (!routingView || routingButton == nullptr));
    mark (routingButton.get (), page == operatorsPageIndex && routingView);
    mark (keyboardButton.get (), page == keyboardPageIndex || page == xyPadPageIndex);
    if (keyboardButton != nullptr)
    {
        // 4 is the icon the button was built with; it comes back on leaving the XY Pad.
        const int icon = page == xyPadPageIndex ? 13 : 4;
        if (keyboardButton->icon != icon)
        {
            keyboardButton->icon = icon;
            keyboardButton->repaint ();
        }
    }
    // Help has no page index here, so its button is never shown as selected.
    mark (helpButton.get (), false);
}

// Slots are fixed, and a button that was not built leaves a null entry that callers have to skip.
// The order differs from the one in build.
std::array<PageNavButton*, 13> PageNavBar::buttonsInBarOrder () const
{
    return {browseButton.get (),  mainButton.get (),     instrumentButton.get (), operatorsButton.get (),
            routingButton.get (), layer2Button.get (),   effectsButton.get (),    sampleButton.get (),
            kitButton.get (),     keyboardButton.get (), arpButton.get (),        sequencerButton.get (),
            helpButton.get ()};
}

namespace
{
bool hasPin (juce::Component* c)
{
    // dynamic_cast yields null for a null pointer and for other component types, so both count as
    // having no pin.
    auto* nav = dynamic_cast<PageNavButton*> (c);
    return nav != nullptr && nav->hasPowerToggle;
}
} // namespace

// Fills the row from right to left, so the first visible component ends up rightmost. With right
// 500, size 31 and gap 6, two plain buttons start at 469 and 432, and 432 is returned. Null and
// hidden components take no space.
int layoutButtonRow (int right, int size, int gap, const std::vector<juce::Component*>& components, int y)
{
    int x = right;
    for (auto* c : components)
        if (c != nullptr && c->isVisible ())
        {
            // If the rightmost button has a pin, its extra 15 extends past right. Its left edge is
            // then right - size, as for a plain button, and the rest of the row does not shift.
            if (hasPin (c))
                x += 15;
            break;
        }

    bool placed = false;
    int left = right + gap;
    for (auto* c : components)
    {
        if (c == nullptr || !c->isVisible ())
            continue;
        const bool pin = hasPin (c);
        const int w = size + (pin ? 15 : 0);
        c->setBounds (x - w, y, w, size);
        if (pin)
        {
            // The static_cast relies on hasPin having confirmed the type.
            auto* nav = static_cast<PageNavButton*> (c);
            if (nav->indicatorPlacement != 1)
            {
                nav->indicatorPlacement = 1;
                nav->repaint ();
            }
        }
        // Taken before x steps over the gap, so the result is the edge of the last button itself.
        left = x - w;
        placed = true;
        x = x - w - gap;
    }
    // An empty row returns right + gap, leaving its whole width to the caller.
    return placed ? left : right + gap;
}

// Uses the header's present bounds as its starting point and then overwrites several of them; the
// name label, for one, moves down by 2. The header therefore needs its own layout afresh before
// each call. If one of the four required header parts is absent, nothing is placed, the page
// buttons included.
void layoutTopBar (HeaderBar& h, PageNavBar& b, juce::Component* fullscreenButton, juce::Component* keysButton,
                   int right)
{
    if (h.nextPresetButton == nullptr || h.previousPresetButton == nullptr || h.presetNameLabel == nullptr ||
        h.categoryLabel == nullptr)
        return;

    // Collected in reading order from left to right, then reversed below because layoutButtonRow
    // starts at the right.
    std::vector<juce::Component*> row1;
    for (auto* c : {b.browseButton.get (), b.mainButton.get (), b.instrumentButton.get (), b.operatorsButton.get (),
                    b.routingButton.get (), b.layer2Button.get ()})
        if (c != nullptr)
            row1.push_back (c);
    // Sits directly to the left of Effects and is left out of the row when there is no Effects
    // button.
    if (fullscreenButton != nullptr && b.effectsButton != nullptr)
        row1.push_back (fullscreenButton);
    for (auto* c : {b.effectsButton.get (), b.sampleButton.get (), b.kitButton.get ()})
        if (c != nullptr)
            row1.push_back (c);
    std::reverse (row1.begin (), row1.end ());

    const auto next = h.nextPresetButton->getBounds ();
    // Centres the 31 high row on the next-preset button: y 20 and height 41 give y1 = 25. The
    // second row starts 35 lower, which leaves 4 between them.
    const int y1 = next.getY () + (next.getHeight () - 31) / 2;
    const int y2 = y1 + 35;
    const int x1 = layoutButtonRow (right, 31, 6, row1, y1);

    // Already listed from right to left, so it needs no reversal: Sequencer is rightmost and Help
    // leftmost.
    std::vector<juce::Component*> row2;
    for (auto* c :
         {static_cast<juce::Component*> (b.sequencerButton.get ()), static_cast<juce::Component*> (b.arpButton.get ()),
          keysButton, static_cast<juce::Component*> (b.keyboardButton.get ()),
          static_cast<juce::Component*> (h.settingsButton.get ()), static_cast<juce::Component*> (b.helpButton.get ())})
        if (c != nullptr)
            row2.push_back (c);
    const int x2 = layoutButtonRow (right, 31, 6, row2, y2);

    const auto name = h.presetNameLabel->getBounds ();
    const auto category = h.categoryLabel->getBounds ();
    const int yName = name.getY () + (name.getHeight () - 18) / 2;
    const int yCategory = category.getY () + (category.getHeight () - 18) / 2;
    const bool categoryArrows = h.previousCategoryButton != nullptr && h.nextCategoryButton != nullptr;

    int x = name.getX ();
    auto* power = h.powerButton.get ();
    if (power != nullptr && power->isVisible () && power->image.isValid ())
    {
        // The logo spans both text rows, or just the name row without category arrows, and is
        // enlarged by a tenth around the same centre. With rows at 10 and 34, span is 42, size 46
        // and the top 8.
        const int span = (categoryArrows ? yCategory : yName) - yName + 18;
        const int size = static_cast<int> (std::nearbyint (static_cast<float> (span) * 1.1f));
        power->setBounds (power->getX (), yName + (span - size) / 2, size, size);
        x = power->getRight () + 6;
    }

    if (power != nullptr && power->isVisible ())
    {
        // Uses the logo's final bounds, so this has to follow the resizing above. The labels sit
        // over its top edge and are kept from going above 0.
        const int topY = juce::jmax (power->getY () - 14, 0);
        const juce::Font small (8.5f, juce::Font::bold);
        if (h.versionLabel != nullptr)
        {
            h.versionLabel->setFont (small);
            h.versionLabel->setBorderSize ({});
            h.versionLabel->setJustificationType (juce::Justification::bottomLeft);
            const int w = static_cast<int> (std::ceil (small.getStringWidthFloat (h.versionLabel->getText ())));
            h.versionLabel->setBounds (power->getX () + 4, topY, w, 12);
        }
        if (h.cpuLabel != nullptr)
        {
            h.cpuLabel->setFont (small);
            if (h.versionLabel != nullptr)
                h.cpuLabel->setColour (juce::Label::textColourId,
                                       h.versionLabel->findColour (juce::Label::textColourId));
            h.cpuLabel->setBorderSize ({});
            if (h.cpuLabel->isVisible ())
            {
                h.cpuLabel->setJustificationType (juce::Justification::bottomRight);
                // Reserves the width of the longest expected reading, so the label's box does not
                // change as the number of digits does.
                const int w100 = static_cast<int> (std::ceil (small.getStringWidthFloat ("100%")));
                h.cpuLabel->setBounds (power->getRight () - 4 - w100, topY, w100, 12);
            }
        }
    }

    // With x = 60 the dice is at 60, the arrows at 81 and 102, and the name at 125. If x1 is 400
    // the name is 268 wide, ending 7 before the buttons. Without a dice button everything moves 21
    // to the left.
    int nx = x;
    if (h.randomSoundButton != nullptr)
    {
        h.randomSoundButton->setBounds (nx, yName, 18, 18);
        nx += 21;
    }
    h.previousPresetButton->setBounds (nx, yName, 18, 18);
    h.nextPresetButton->setBounds (nx + 21, yName, 18, 18);
    h.presetNameLabel->setBounds (nx + 44, name.getY () + 2, juce::jmax (x1 - (nx + 44) - 7, 0), name.getHeight ());

    // Without both arrows the category label keeps the bounds it had.
    if (categoryArrows)
    {
        int cx = x;
        if (h.randomLibraryButton != nullptr)
        {
            h.randomLibraryButton->setBounds (cx, yCategory, 18, 18);
            cx += 21;
        }
        h.previousCategoryButton->setBounds (cx, yCategory, 18, 18);
        h.nextCategoryButton->setBounds (cx + 21, yCategory, 18, 18);
        // 46 less the 2 taken off below puts the label 44 after the first arrow, the same offset
        // as the preset name, so the two texts line up when both rows have a dice button or
        // neither has.
        cx += 46;
        h.categoryLabel->setBounds (cx - 2, category.getY () + 2, juce::jmax (x2 - (cx - 2) - 7, 0),
                                    category.getHeight ());
    }
}
} // namespace kelvo
