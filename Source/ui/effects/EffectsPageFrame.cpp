/*
 * Places, shows, colours and outlines the effect cards of the page. A card is not a component of
 * its own but a set of sibling controls, so each operation visits its parts one by one and skips
 * the null ones. Layout runs from the top down: each card is placed, its bounds and knob
 * rectangles are recorded in it, and the next card starts below or beside it. The outline is built
 * from those records, so it must be drawn after a layout. Colouring is separate, but the layout
 * copies label colours into the selectors.
 */
#include "ui/effects/EffectsPageFrame.h"

#include "effects/catalogue/EffectMacroDescriptor.h"

#include <algorithm>

namespace kelvo
{
namespace
{
constexpr int parametricEqType = 14;
// How far the cards stand in from the left edge of the page's width.
constexpr int effectCardIndent = 16;

// An empty caption marks a knob the effect does not use: it is not shown and takes no cell in the
// grid.
bool isShownKnob (const ParamKnob& k)
{
    return k.caption != nullptr && k.knob != nullptr && k.caption->getText ().isNotEmpty ();
}

void toFrontIfPresent (juce::Component* c)
{
    // The false keeps the keyboard focus where it is.
    if (c != nullptr)
        c->toFront (false);
}

template <typename C> void setVisibleIfPresent (const std::unique_ptr<C>& c, bool visible)
{
    if (c != nullptr)
        c->setVisible (visible);
}

CardInfoButton* knobInfoButton (EffectGroup& card, size_t i)
{
    // The info buttons run parallel to the knobs but may be fewer, so a knob past their end has
    // none.
    return i < card.knobInfoButtons.size () ? card.knobInfoButtons[i].get () : nullptr;
}

void styleSelector (EffectSelectorControl* selector, juce::Colour colour)
{
    if (selector == nullptr)
        return;
    selector->colour = colour;
    selector->refreshArrowInk ();
}
} // namespace

// Showing a card does not show everything: insert buttons also need canInsert, the extra button
// needs extra macros for the type, and knobs need a caption text. Hiding applies to all parts
// alike. Layout calls this first and then adjusts single parts, so calling it afterwards would
// undo those choices.
void setEffectCardVisible (EffectGroup& card, bool visible)
{
    setVisibleIfPresent (card.expandButton, visible);
    setVisibleIfPresent (card.title, visible);
    setVisibleIfPresent (card.categorySelector, visible);
    setVisibleIfPresent (card.effectSelector, visible);
    setVisibleIfPresent (card.deviceSelector, visible);
    setVisibleIfPresent (card.presetSelector, visible);
    setVisibleIfPresent (card.removeButton, visible);
    setVisibleIfPresent (card.selectorCard, visible);
    setVisibleIfPresent (card.moveEarlierButton, visible);
    setVisibleIfPresent (card.moveLaterButton, visible);
    setVisibleIfPresent (card.infoButton, visible);
    setVisibleIfPresent (card.insertAfterButton, visible && card.canInsert);
    setVisibleIfPresent (card.insertBeforeButton, visible && card.canInsert);
    setVisibleIfPresent (card.extraButton, visible && !effectExtraMacros (card.type).empty ());
    setVisibleIfPresent (card.eqDisplay, visible);
    for (size_t i = 0; i < card.knobs.size (); ++i)
    {
        auto& k = card.knobs[i];
        if (k.caption == nullptr || k.knob == nullptr)
            continue;
        // Caption, knob, badge and info button share one flag, so an unused knob leaves no stray
        // part behind.
        const bool shown = visible && k.caption->getText ().isNotEmpty ();
        k.caption->setVisible (shown);
        k.knob->setVisible (shown);
        if (k.badge != nullptr)
            k.badge->setVisible (shown);
        if (auto* info = knobInfoButton (card, i))
            info->setVisible (shown);
    }
}

// Moves the parts to another parent component; the card keeps owning them through its pointers.
void reparentEffectCard (EffectGroup& card, juce::Component& parent)
{
    auto move = [&parent] (juce::Component* c)
    {
        // Parts already there are skipped, which keeps their stacking order. addChildComponent
        // leaves the visible flag as it was, so hidden parts stay hidden after the move.
        if (c != nullptr && c->getParentComponent () != &parent)
            parent.addChildComponent (c);
    };
    move (card.expandButton.get ());
    move (card.title.get ());
    move (card.categorySelector.get ());
    move (card.effectSelector.get ());
    move (card.deviceSelector.get ());
    move (card.presetSelector.get ());
    move (card.removeButton.get ());
    move (card.selectorCard.get ());
    move (card.moveEarlierButton.get ());
    move (card.moveLaterButton.get ());
    move (card.insertAfterButton.get ());
    move (card.insertBeforeButton.get ());
    move (card.extraButton.get ());
    move (card.eqDisplay.get ());
    move (card.infoButton.get ());
    for (auto& k : card.knobs)
    {
        move (k.caption.get ());
        move (k.knob.get ());
        move (k.badge.get ());
    }
    for (auto& info : card.knobInfoButtons)
        move (info.get ());
}

void applyEffectCardState (EffectGroup& card, bool enabled, const AccentColours& colours)
{
    // Both the caller's switch and the card's own must be on; otherwise both accent colours become
    // the disabled grey.
    const bool on = enabled && card.enabled;
    const juce::Colour grey = disabledAccentColours ().base;
    const juce::Colour c1 = on ? colours.primary : grey;
    const juce::Colour c2 = on ? colours.secondary : grey;

    if (card.title != nullptr)
        card.title->setColour (juce::Label::textColourId, c2);

    for (auto* selector : {card.categorySelector.get (), card.effectSelector.get (), card.deviceSelector.get (),
                           card.presetSelector.get ()})
        styleSelector (selector, c1);
    if (card.selectorCard != nullptr)
    {
        card.selectorCard->colour = c1;
        card.selectorCard->repaint ();
    }
    if (card.removeButton != nullptr)
        card.removeButton->colour = c1;
    for (auto* caret : {card.moveEarlierButton.get (), card.moveLaterButton.get (), card.expandButton.get ()})
        if (caret != nullptr)
            caret->colour = c1;
    for (auto* add : {card.insertAfterButton.get (), card.insertBeforeButton.get ()})
        if (add != nullptr)
            add->colour = c1;
    if (card.infoButton != nullptr)
        card.infoButton->colour = c1;
    for (auto& info : card.knobInfoButtons)
        if (info != nullptr)
        {
            info->colour = c1;
            info->repaint ();
        }
    // Only a button of this class has its colour set here; for another class, or no button, the
    // cast gives null.
    if (auto* extra = dynamic_cast<CardInfoButton*> (card.extraButton.get ()))
        extra->colour = c1;
    if (card.eqDisplay != nullptr)
        card.eqDisplay->colour = c1;
    if (card.presetSelector != nullptr)
    {
        card.presetSelector->labelTextColour = c2;
        // The earlier styling of the selectors refreshed these arrows with the old label colour,
        // so they need a second refresh after the change.
        card.presetSelector->refreshArrowInk ();
        card.presetSelector->repaint ();
    }

    for (auto& k : card.knobs)
    {
        if (k.caption == nullptr || k.knob == nullptr)
            continue;
        // A knob with a badge is lit only while that badge's modulation is on; one without a badge
        // follows the card. The badge itself keeps the card's accent colour even when its knob is
        // unlit.
        const bool lit = on && (k.badge == nullptr || k.badge->modulationOn);
        styleKnobColours (*k.knob, *k.caption, colours, lit);
        k.knob->setColour (juce::Slider::textBoxTextColourId,
                           lit ? colours.shades.light : disabledAccentColours ().light);
        if (k.badge != nullptr)
            k.badge->setAccentColour (c1);
    }

    // Read after the knob loop, so the effect's name gets the colour the first caption has been
    // left with.
    if (card.effectSelector != nullptr && !card.knobs.empty () && card.knobs.front ().caption != nullptr)
        card.effectSelector->labelTextColour = card.knobs.front ().caption->findColour (juce::Label::textColourId);
    if (card.deviceSelector != nullptr)
        card.deviceSelector->labelTextColour = c2;

    // The colours above are plain members, and setting them does not redraw anything by itself.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             card.categorySelector.get (), card.effectSelector.get (), card.deviceSelector.get (),
             card.presetSelector.get (), card.removeButton.get (), card.moveEarlierButton.get (),
             card.moveLaterButton.get (), card.insertAfterButton.get (), card.extraButton.get (),
             card.eqDisplay.get (), card.insertBeforeButton.get (), card.expandButton.get (),
             card.infoButton.get ()})
        if (c != nullptr)
            c->repaint ();
}

// Puts the 14-pixel buttons on the lower corners of the rectangle, sticking out 3 pixels on each
// side: with a right edge at 136 the after button spans 125 to 139. Also sets their visibility, so
// a card that may not insert hides them here.
void placeEffectInsertButtons (EffectGroup& card, juce::Rectangle<int> r, bool withBefore)
{
    if (withBefore && card.insertBeforeButton != nullptr)
    {
        card.insertBeforeButton->setVisible (card.canInsert);
        card.insertBeforeButton->setBounds (r.getX () - 3, r.getBottom () - 11, 14, 14);
        card.insertBeforeButton->toFront (false);
    }
    if (card.insertAfterButton != nullptr)
    {
        card.insertAfterButton->setVisible (card.canInsert);
        card.insertAfterButton->setBounds (r.getRight () - 11, r.getBottom () - 11, 14, 14);
        card.insertAfterButton->toFront (false);
    }
}

// Lays out one card in one of three forms: collapsed to its first knob, the parametric EQ with its
// display, or a grid of knobs. Returns the y at which the next row may start and records the
// covered area in cardBounds. Knob rectangles go to the caller's list through the cell layout
// functions.
int layoutEffectCard (EffectGroup& card, int x, int y, int width, KnobCardList& cards)
{
    const bool hasExpand = card.expandButton != nullptr;
    // Set directly because this only switches the look; where a label is to be imitated,
    // useLabelStyle copies its font and border further down.
    for (auto* selector : {card.deviceSelector.get (), card.effectSelector.get ()})
        if (selector != nullptr)
            selector->labelStyle = hasExpand;
    if (hasExpand)
    {
        // The arrow points right to offer opening and left to offer closing.
        card.expandButton->pointsRight = !card.expanded;
        card.expandButton->pointsLeft = card.expanded;
    }

    // Collapsed: the first knob with the effect's name in its caption's place.
    if (hasExpand && !card.expanded && !card.knobs.empty ())
    {
        // Everything is hidden first, so parts left over from an expanded layout cannot remain;
        // the few a collapsed card needs are then shown one by one.
        setEffectCardVisible (card, false);
        auto& k = card.knobs.front ();
        // Without a usable first knob nothing is shown, and returning y unchanged takes no room.
        if (k.caption == nullptr || k.knob == nullptr)
            return y;
        k.knob->setVisible (true);
        if (k.badge != nullptr)
            k.badge->setVisible (true);
        // The cell layout must run first: the knob's card rectangle and the caption's bounds are
        // read below to place the other parts.
        layoutParamKnobCell (k, x, y, cards);
        const auto c = k.card;
        card.cardBounds = c;
        if (card.presetSelector != nullptr)
        {
            // The title is hidden here but still supplies the font and colour for the preset name.
            if (card.title != nullptr)
                card.presetSelector->useLabelStyle (*card.title);
            card.presetSelector->setVisible (true);
            card.presetSelector->setBounds (x, y - 8, 106, 10);
        }
        if (card.effectSelector != nullptr)
        {
            // The effect's name takes over the caption's look and place; the caption was hidden
            // above, so the two texts do not overlap.
            card.effectSelector->useLabelStyle (*k.caption);
            card.effectSelector->setVisible (true);
            card.effectSelector->setBounds (k.caption->getBounds ());
        }
        if (card.removeButton != nullptr)
        {
            card.removeButton->setVisible (true);
            card.removeButton->setBounds (c.getX () - 3, c.getY () - 3, 14, 14);
        }
        if (auto* info = knobInfoButton (card, 0))
            placeCornerBadge (*info, c);
        card.expandButton->setVisible (true);
        card.expandButton->setBounds (c.getRight () + 2, c.getY () + c.getHeight () / 2 - 7, 14, 14);
        card.expandButton->toFront (false);
        if (card.moveEarlierButton != nullptr && card.moveLaterButton != nullptr)
        {
            card.moveEarlierButton->setVisible (true);
            card.moveLaterButton->setVisible (true);
            // The two arrows are stacked left of the card around its middle, at -15 to -1 and +1
            // to +15, which leaves a gap of 2 pixels.
            card.moveEarlierButton->setBounds (c.getX () - 16, c.getY () + c.getHeight () / 2 - 15, 14, 14);
            card.moveLaterButton->setBounds (c.getX () - 16, c.getY () + c.getHeight () / 2 + 1, 14, 14);
            card.moveEarlierButton->toFront (false);
            card.moveLaterButton->toFront (false);
        }
        placeEffectInsertButtons (card, c, true);
        // The arrow button lies outside the knob's rectangle, so it is added to the card's area.
        card.cardBounds = c.getUnion (card.expandButton->getBounds ());
        return y + 119;
    }

    // Parametric EQ and the head of the full layout.
    if (hasExpand)
        setEffectCardVisible (card, true);
    // Counted in advance because the height below depends on the number of used cells.
    int n = 0;
    for (const auto& k : card.knobs)
        if (isShownKnob (k))
            ++n;
    const int s = hasExpand ? 0 : 1; // without an expand button the selectors take the first cell
    // Rows are rounded up, six cells each, 121 pixels apart, less 26 for the gap after the last.
    // Eight knobs plus the selector cell make 9 cells, 2 rows and a height of 216. There is at
    // least one row, even without knobs.
    const int H = card.type == parametricEqType ? 260 : std::max ((n + s + 5) / 6, 1) * 121 - 26;
    // The whole block is a first value; a card with an expand button narrows it to its knobs at
    // the end.
    card.cardBounds = {x, y, width, H};
    // A zero size makes the title disappear without touching its visible flag; the first knob of
    // the grid gives it bounds again.
    if (card.title != nullptr)
        card.title->setBounds (0, 0, 0, 0);
    if (card.infoButton != nullptr)
        card.infoButton->setBounds (0, 0, 0, 0);
    // Cells have a fixed width on cards that can expand, and otherwise share the page's width in
    // six.
    const int W = hasExpand ? 114 : width / 6;
    if (card.selectorCard != nullptr)
    {
        card.selectorCard->setBounds (x - 4, y - 10, std::max (W, 0), 115);
        // The plate covers the area of the selectors, so it has to lie behind them.
        card.selectorCard->toBack ();
    }
    {
        int j = 0;
        // The row counter advances only for selectors that exist, so a missing one leaves no gap:
        // the lines start at y + 19, 34, 49 and so on.
        for (auto* selector : {card.categorySelector.get (), card.effectSelector.get (), card.deviceSelector.get (),
                               card.presetSelector.get ()})
            if (selector != nullptr)
                selector->setBounds (x, y + 19 + 15 * j++, W - 8, 13);
    }
    // These places suit the EQ form; the knob grid moves the remove button onto the first knob's
    // card.
    if (card.removeButton != nullptr)
        card.removeButton->setBounds (x, y - 7, 16, 16);
    if (card.insertAfterButton != nullptr)
        card.insertAfterButton->setBounds (x + std::max (W, 0) - 24, y - 7, 16, 16);
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             card.removeButton.get (), card.insertAfterButton.get (), card.moveEarlierButton.get (),
             card.moveLaterButton.get ()})
        toFrontIfPresent (c);
    if (card.type == parametricEqType)
    {
        // The cards stand 16 in from the page's left edge, so a display as
        // wide as the page would run past its right edge (and under the
        // scroll bar): it ends where the page does.
        if (card.eqDisplay != nullptr)
            card.eqDisplay->setBounds (x + W - 8, y, std::max (width - (W - 8) - effectCardIndent, 0), 260);
        // Returns before any knob is placed, so the list gains no rectangles and the outline falls
        // back to cardBounds.
        return y + H + 24;
    }

    // Full layout: every shown knob in a six-column grid.
    if (hasExpand)
        for (juce::Component* c : std::initializer_list<juce::Component*>{
                 card.categorySelector.get (), card.presetSelector.get (), card.selectorCard.get (),
                 card.moveEarlierButton.get (), card.moveLaterButton.get (), card.insertAfterButton.get (),
                 card.title.get ()})
            if (c != nullptr)
                c->setVisible (false);
    juce::Rectangle<int> unionOfCards;
    // Counts the placed knobs, while i is the position in the records. Skipped knobs therefore
    // leave no hole in the grid, yet info buttons are still found by i.
    int k = 0;
    for (size_t i = 0; i < card.knobs.size (); ++i)
    {
        auto& record = card.knobs[i];
        if (!isShownKnob (record))
            continue;
        // With the selectors in cell 0, the sixth knob (k = 5) falls in cell 6, the first column
        // of the second row.
        const int cell = k + s;
        const int cx = x + (cell % 6) * W;
        const int cy = y + (cell / 6) * 121;
        layoutKnobCell (record, cx, cy, W - 8, 16, cards);
        // Valid only after the cell layout above, which is why the badge and buttons are placed
        // from here on.
        const auto R = record.card;
        if (record.badge != nullptr)
            record.badge->setBounds (R);
        if (i == 0)
        {
            if (card.title != nullptr)
                card.title->setBounds (cx, y - 8, W - 8, 10);
            if (hasExpand)
            {
                // The effect selector takes the caption's place. The hidden caption keeps its
                // bounds, which are still read for the selector.
                record.caption->setVisible (false);
                if (card.presetSelector != nullptr)
                {
                    if (card.title != nullptr)
                        card.presetSelector->useLabelStyle (*card.title);
                    card.presetSelector->setBounds (cx, y - 8, W - 8, 10);
                    card.presetSelector->setVisible (true);
                    card.presetSelector->toFront (false);
                }
                if (card.effectSelector != nullptr)
                {
                    card.effectSelector->useLabelStyle (*record.caption);
                    card.effectSelector->setBounds (record.caption->getBounds ());
                    card.effectSelector->toFront (false);
                }
                placeEffectInsertButtons (card, R, true);
            }
            if (card.removeButton != nullptr)
            {
                card.removeButton->setBounds (R.getX () - 3, R.getY () - 3, 14, 14);
                card.removeButton->toFront (false);
            }
        }
        if (auto* info = knobInfoButton (card, i))
        {
            info->setVisible (true);
            info->setBounds (R.getRight () - 11, R.getY () - 3, 14, 14);
            info->toFront (false);
        }
        if (hasExpand)
        {
            // Repeated for each placed knob, so the button ends up beside the last one. The
            // insert-after button below travels the same way, whereas the move arrows stay at the
            // first knob.
            card.expandButton->setBounds (R.getRight () + 2, R.getY () + R.getHeight () / 2 - 7, 14, 14);
            card.expandButton->toFront (false);
            if (k == 0 && card.moveEarlierButton != nullptr && card.moveLaterButton != nullptr)
            {
                card.moveEarlierButton->setVisible (true);
                card.moveLaterButton->setVisible (true);
                card.moveEarlierButton->setBounds (R.getX () - 16, R.getY () + R.getHeight () / 2 - 15, 14, 14);
                card.moveLaterButton->setBounds (R.getX () - 16, R.getY () + R.getHeight () / 2 + 1, 14, 14);
                card.moveEarlierButton->toFront (false);
                card.moveLaterButton->toFront (false);
            }
            if (card.insertAfterButton != nullptr)
            {
                card.insertAfterButton->setVisible (card.canInsert);
                card.insertAfterButton->setBounds (R.getRight () - 11, R.getBottom () - 11, 14, 14);
                card.insertAfterButton->toFront (false);
            }
        }
        unionOfCards = unionOfCards.getUnion (R);
        ++k;
    }
    // With no knob placed the block set earlier stays in force.
    if (hasExpand && !unionOfCards.isEmpty ())
        card.cardBounds = unionOfCards.getUnion (card.expandButton->getBounds ());
    return y + H + 24;
}

// Flows the cards down the page: collapsed ones sit side by side, while each other card gets a row
// to itself. Returns the lowest y in use, which is at least 16 even for an empty list; that margin
// leaves room for parts placed above a card's y.
int layoutEffectCards (std::vector<std::unique_ptr<EffectGroup>>& cards, int y, int width, KnobCardList& list)
{
    int rowTop = std::max (y, 16), bottom = rowTop;
    if (cards.empty ())
        return bottom;
    // Collapsed cards repeat every 146 pixels: a width of 900 fits six. A narrower page still gets
    // one per row.
    const int perRow = std::max (width / 146, 1);
    int column = 0;
    for (auto& cardPointer : cards)
    {
        if (cardPointer == nullptr)
            continue;
        auto& card = *cardPointer;
        const bool collapsed = card.expandButton != nullptr && !card.expanded;
        // A wide card after an unfinished row of collapsed ones starts below that row.
        if (!collapsed && column != 0)
        {
            column = 0;
            rowTop = bottom;
        }
        // Everything appended to the shared list from this position on belongs to this card and
        // becomes its outline. The old rectangles are cleared first, so repeated layouts do not
        // pile up.
        const int first = list.size ();
        bottom = layoutEffectCard (card, 30 + column * 146, rowTop, width, list);
        card.outlineRects.clear ();
        for (int i = first; i < list.size (); ++i)
            card.outlineRects.push_back (list.getReference (i));
        bringEffectCardButtonsToFront (card);
        // Buttons and rounded edges reach beyond the knobs, so the next row also keeps 26 pixels
        // clear of the card's recorded area.
        if (!card.cardBounds.isEmpty ())
            bottom = std::max (bottom, card.cardBounds.getBottom () + 26);
        if (collapsed)
        {
            // A full row closes at once, so the next card starts at the left edge below it.
            if (++column >= perRow)
            {
                column = 0;
                rowTop = bottom;
            }
        }
        else
        {
            column = 0;
            rowTop = bottom;
        }
    }
    return bottom;
}

// Each call puts its part above the previous ones, so the order here is the stacking order, with
// the knobs' info buttons on top. Hidden parts are skipped.
void bringEffectCardButtonsToFront (EffectGroup& card)
{
    auto front = [] (juce::Component* c)
    {
        if (c != nullptr && c->isVisible ())
            c->toFront (false);
    };
    front (card.categorySelector.get ());
    front (card.effectSelector.get ());
    front (card.deviceSelector.get ());
    front (card.presetSelector.get ());
    front (card.removeButton.get ());
    front (card.insertBeforeButton.get ());
    front (card.insertAfterButton.get ());
    front (card.expandButton.get ());
    front (card.infoButton.get ());
    for (auto& info : card.knobInfoButtons)
        front (info.get ());
}

// Builds one closed shape around a card's knobs, even when its rows differ in width. Rectangles
// are merged into rows, each row is enlarged, and the path runs along the right edges downwards
// and the left edges back up. The result is empty when there is nothing to enclose.
juce::Path makeEffectCardOutline (const EffectGroup& card)
{
    // A copy, because sorting must not reorder the rectangles kept in the card.
    std::vector<juce::Rectangle<int>> rects = card.outlineRects;
    if (rects.empty () && card.cardBounds.getWidth () >= 1 && card.cardBounds.getHeight () >= 1)
        rects.push_back (card.cardBounds);
    std::stable_sort (rects.begin (), rects.end (), [] (const auto& a, const auto& b) { return a.getY () < b.getY (); });

    std::vector<juce::Rectangle<float>> rows;
    for (const auto& r : rects)
    {
        if (r.getWidth () < 1 || r.getHeight () < 1)
            continue;
        const auto f = r.toFloat ();
        // Exact comparison works here since both values come from whole pixels. Sorting by y has
        // put rectangles of one row next to each other.
        if (!rows.empty () && rows.back ().getY () == f.getY ())
            rows.back () = rows.back ().getUnion (f);
        else
            rows.push_back (f);
    }
    juce::Path path;
    if (rows.empty ())
        return path;
    // Four pixels are added on every side before the steps are computed, so the gaps between rows
    // are already narrowed.
    for (auto& row : rows)
        row = {row.getX () - 4.0f, row.getY () - 4.0f, std::max (row.getWidth () + 8.0f, 0.0f),
               std::max (row.getHeight () + 8.0f, 0.0f)};

    // Down the right side, stepping at the middle of each gap, then up the left.
    path.startNewSubPath (rows[0].getTopLeft ());
    path.lineTo (rows[0].getTopRight ());
    for (size_t i = 1; i < rows.size (); ++i)
    {
        // The step lies halfway between two rows. Rows at 0 to 95 and 121 to 216 grow to -4 to 99
        // and 117 to 220, so the step is at 108.
        const float m = (rows[i - 1].getBottom () + rows[i].getY ()) / 2.0f;
        path.lineTo (rows[i - 1].getRight (), m);
        path.lineTo (rows[i].getRight (), m);
    }
    path.lineTo (rows.back ().getBottomRight ());
    path.lineTo (rows.back ().getBottomLeft ());
    // Stops at 1, so the unsigned counter never goes below zero; for a single row the loop does
    // not run. It uses the same midpoints as the right side, keeping both steps level.
    for (size_t i = rows.size () - 1; i >= 1; --i)
    {
        const float m = (rows[i - 1].getBottom () + rows[i].getY ()) / 2.0f;
        path.lineTo (rows[i].getX (), m);
        path.lineTo (rows[i - 1].getX (), m);
    }
    path.closeSubPath ();
    return path.createPathWithRoundedCorners (17.0f);
}

void strokeEffectCardOutline (juce::Graphics& g, const EffectGroup& card, juce::Point<int> offset,
                              const AccentColours& colours)
{
    // A card without a recorded area, such as one not laid out yet, draws nothing.
    if (card.cardBounds.getWidth () < 1 || card.cardBounds.getHeight () < 1)
        return;
    auto outline = makeEffectCardOutline (card);
    // Only the path is shifted by the offset, for a target with another origin; the card's
    // rectangles stay in layout coordinates.
    outline.applyTransform (
        juce::AffineTransform::translation (static_cast<float> (offset.x), static_cast<float> (offset.y)));
    g.setColour (colours.shades.darker);
    g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace kelvo
