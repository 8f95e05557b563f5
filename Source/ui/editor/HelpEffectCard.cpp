/*
 * Runs a self-contained demonstration of one effect card: its buttons, menus and knobs respond,
 * but they change only this component's own state and no processor is involved. The constructor
 * fills an EffectGroup with widgets and hands it to the shared effect-card helpers for state and
 * layout. From then on resized and toggleExpanded recompute the card rectangles that paint draws,
 * while the click handlers flip the expanded, removed and enabled flags or move the two name
 * indices. Since a layout pass may show widgets again, the removed state is reapplied after each
 * one.
 */
#include "ui/editor/HelpEffectCard.h"

#include "effects/catalogue/EffectMacroDescriptor.h"
#include "ui/editor/EditorLayoutHelpers.h"
#include "ui/effects/EffectSelectorControl.h"
#include "ui/effects/EffectsPageFrame.h"
#include "ui/widgets/MenuPlacement.h"

namespace kelvo
{
namespace
{
// Feeds both group.type and the macro label lookups, so the captions of the second and third knob
// match the type the group carries.
constexpr int chorusType = 5;

// Passing true hides the card but leaves its remove button visible, because that same button is
// what brings the card back.
void showOnly (EffectGroup& group, bool removed)
{
    setEffectCardVisible (group, !removed);
    if (group.removeButton != nullptr)
        group.removeButton->setVisible (true);
}
} // namespace

// The arrays are static, so the returned references stay valid. Both name lists must keep four
// entries, since the stepping, clamping and menu code uses the literal limits 3 and 4.
const std::array<const char*, 4>& HelpEffectCard::demoEffectNames ()
{
    static const std::array<const char*, 4> names{"CHORUS", "DELAY", "REVERB", "PHASER"};
    return names;
}

const std::array<const char*, 4>& HelpEffectCard::demoPresetNames ()
{
    static const std::array<const char*, 4> names{"WIDE", "SUBTLE", "DEEP", "VINTAGE"};
    return names;
}

HelpEffectCard::HelpEffectCard (const AccentColours& accentColours) : colours (accentColours)
{
    group.slot = 1;
    group.type = chorusType;
    group.name = "Chorus";
    group.expanded = true;

    group.title = std::make_unique<juce::Label> ();
    group.title->setFont (juce::Font (8.0f, juce::Font::bold));
    group.title->setColour (juce::Label::textColourId, colours.secondary);

    group.expandButton = std::make_unique<MinimalCaretButton> (false, colours.primary);
    group.expandButton->framed = true;
    group.effectSelector = std::make_unique<EffectSelectorControl> ("CHORUS", colours.primary);
    group.presetSelector = std::make_unique<EffectSelectorControl> ("WIDE", colours.primary);
    // Only the preset selector gets arrows; they drive stepPreset through onPrevious and onNext
    // below.
    group.presetSelector->createArrowButtons ();
    group.removeButton = std::make_unique<MinimalCloseButton> (colours.primary);
    group.removeButton->framed = true;
    group.moveEarlierButton = std::make_unique<MinimalCaretButton> (true, colours.primary);
    group.moveLaterButton = std::make_unique<MinimalCaretButton> (false, colours.primary);
    group.insertBeforeButton = std::make_unique<MinimalAddButton> (colours.primary);
    group.insertAfterButton = std::make_unique<MinimalAddButton> (colours.primary);
    // The real card's tooltips: the demo answers as the card it teaches.
    group.expandButton->setTooltip ("Expand/collapse effect controls");
    group.removeButton->setTooltip ("Remove this effect");
    group.moveEarlierButton->setTooltip ("Move this effect earlier");
    group.moveLaterButton->setTooltip ("Move this effect later");
    group.insertBeforeButton->setTooltip ("Insert an effect before this one");
    group.insertAfterButton->setTooltip ("Insert an effect after this one");
    for (auto* caret : {group.moveEarlierButton.get (), group.moveLaterButton.get ()})
        caret->framed = true;
    for (auto* add : {group.insertBeforeButton.get (), group.insertAfterButton.get ()})
        add->framed = true;

    // The element type is spelled out because the pointers have different widget types, from which
    // a plain braced list could not deduce one. Ownership stays with the group.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             group.expandButton.get (), group.effectSelector.get (), group.presetSelector.get (),
             group.removeButton.get (), group.moveEarlierButton.get (), group.moveLaterButton.get (),
             group.insertBeforeButton.get (), group.insertAfterButton.get ()})
        addAndMakeVisible (c);

    // Mix (captioned with the card's name), then the type's first two macros.
    const juce::String captions[] = {group.name.toUpperCase (), effectMacroALabel (chorusType).toUpperCase (),
                                     effectMacroBLabel (chorusType).toUpperCase ()};
    for (int i = 0; i < 3; ++i)
    {
        ParamKnob record;
        record.caption = makeBoldCentredLabel (captions[i]);
        record.caption->setColour (juce::Label::textColourId, colours.primary);

        auto knob = std::make_unique<RangeArcKnob> ();
        styleArcKnob (*knob, colours);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // The range has to be set before the value, because a JUCE slider clamps to its current
        // range and 50 lies outside the default 0 to 10.
        knob->setRange (0.0, 100.0, 1.0);
        knob->setValue (50.0, juce::dontSendNotification);
        knob->setColour (juce::Slider::thumbColourId, colours.primary);
        knob->setColour (juce::Slider::rotarySliderFillColourId, colours.secondary);
        knob->setColour (juce::Slider::rotarySliderOutlineColourId, colours.tertiary);

        auto badge = std::make_unique<ThreeStateModButton> ();
        // The badge keeps plain pointers to the knob. They survive the moves into the record and
        // the vector below, since moving a unique_ptr leaves the object at its address.
        badge->linkedKnob = knob.get ();
        badge->rangeDisplay = knob.get ();
        badge->updateRangeDisplay ();
        badge->resized ();
        badge->setAccentColour (colours.primary);
        badge->updateLabelColours ();
        // The slider's own text box is turned off above, so the badge shows the value instead.
        badge->showKnobValue = true;
        badge->setSwellAvailable (true);
        badge->setLfoAvailable (true);
        badge->setMinAvailable (true);
        badge->setLiveModulation (0.0f, 0.5f);
        // This is a plain field, so the calls after it are needed to bring the badge's look into
        // line; toggleEnabled repeats the same sequence.
        badge->modulationOn = true;
        badge->refreshActiveState ();
        badge->updateRangeDisplay ();
        badge->updateLabelColours ();
        badge->repaint ();
        // Only the first badge, the mix one, switches the card on and off, which is why
        // toggleEnabled looks at the front knob.
        badge->clickTogglesOn = i == 0;
        if (i == 0)
            badge->onBodyClick = [this] { toggleEnabled (); };

        showKnobPositionOnBadge (*knob, *badge);

        record.knob = std::move (knob);
        record.badge = std::move (badge);
        addAndMakeVisible (*record.caption);
        addAndMakeVisible (*record.knob);
        addAndMakeVisible (*record.badge);
        group.knobs.push_back (std::move (record));
    }

    group.expandButton->onClick = [this] { toggleExpanded (); };
    // Moving and inserting have no neighbours to act on here, so these four buttons just repaint.
    for (juce::Button* b : std::initializer_list<juce::Button*>{group.moveEarlierButton.get (),
                                                                group.moveLaterButton.get (),
                                                                group.insertBeforeButton.get (),
                                                                group.insertAfterButton.get ()})
        b->onClick = [this] { repaint (); };
    group.removeButton->onClick = [this] { toggleRemoved (); };

    group.effectSelector->onClick = [this] { showNameMenu (*group.effectSelector, false); };
    group.presetSelector->onPrevious = [this] { stepPreset (-1); };
    group.presetSelector->onNext = [this] { stepPreset (1); };
    group.presetSelector->onClick = [this] { showNameMenu (*group.presetSelector, true); };

    // Comes last so that the state is applied to a group whose buttons and knobs already exist.
    applyEffectCardState (group, true, colours);
}

HelpEffectCard::~HelpEffectCard ()
{
    // Detaches the callbacks before the members are destroyed, so a late knob or badge event
    // cannot call into a card that is being torn down; onBodyClick captures this.
    for (auto& k : group.knobs)
    {
        if (k.knob != nullptr)
            k.knob->onValueChange = nullptr;
        if (k.badge != nullptr)
            k.badge->onBodyClick = nullptr;
    }
}

void HelpEffectCard::layoutGroup ()
{
    // Drops the rectangles of the previous layout so paint does not draw stale ones. The card
    // keeps 38 pixels free on each side: a width of 400 gives 324, and below 190 the minimum of
    // 114 takes over.
    cardRects.clear ();
    layoutEffectCard (group, 38, 24, juce::jmax (114, getWidth () - 76), cardRects);
}

void HelpEffectCard::toggleExpanded ()
{
    group.expanded = !group.expanded;
    layoutGroup ();
    // Has to follow the layout, which may have made parts of a removed card visible again.
    if (removed)
        showOnly (group, true);
    bringEffectCardButtonsToFront (group);
    repaint ();
}

// Nothing is deleted: the card is only hidden, and a second click restores it with its knob values
// and names intact.
void HelpEffectCard::toggleRemoved ()
{
    removed = !removed;
    showOnly (group, removed);
    repaint ();
}

void HelpEffectCard::toggleEnabled ()
{
    auto* badge = group.knobs.empty () ? nullptr : group.knobs.front ().badge.get ();
    if (badge == nullptr)
        return;
    // The badge's flag is the source and is written back inverted, so group and badge always leave
    // here in agreement. The badge starts on, so the first click sets both to false.
    group.enabled = !badge->modulationOn;
    badge->modulationOn = group.enabled;
    badge->refreshActiveState ();
    badge->updateRangeDisplay ();
    badge->updateLabelColours ();
    badge->repaint ();
    applyEffectCardState (group, true, colours);
    repaint ();
}

void HelpEffectCard::stepPreset (int direction)
{
    // Adding 3 modulo 4 steps back by one without going negative: from 0 it gives 3, "VINTAGE",
    // and stepping forward from 3 gives 0, "WIDE". A direction of 0 counts as forward.
    presetNameIndex = (presetNameIndex + (direction < 0 ? 3 : 1)) % 4;
    group.presetSelector->setText (demoPresetNames ()[(size_t)presetNameIndex]);
}

void HelpEffectCard::choosePreset (int index)
{
    // Clamps instead of wrapping, so an index of 7 selects the last name.
    presetNameIndex = juce::jlimit (0, 3, index);
    group.presetSelector->setText (demoPresetNames ()[(size_t)presetNameIndex]);
}

// Changes only the selector's text and index; the group's type and the knob captions stay those of
// the chorus.
void HelpEffectCard::chooseEffect (int index)
{
    effectNameIndex = juce::jlimit (0, 3, index);
    group.effectSelector->setText (demoEffectNames ()[(size_t)effectNameIndex]);
}

void HelpEffectCard::showNameMenu (EffectSelectorControl& selector, bool presets)
{
    const auto& names = presets ? demoPresetNames () : demoEffectNames ();
    const int current = presets ? presetNameIndex : effectNameIndex;
    juce::PopupMenu menu;
    // Item ids start at 1 because JUCE reports 0 for a menu closed without a choice. A result of 3
    // therefore means index 2, "DEEP" or "REVERB".
    for (int i = 0; i < 4; ++i)
        menu.addItem (i + 1, names[(size_t)i], true, i == current);
    // The menu answers later, when the card may already be gone; the safe pointer then reads as
    // null and the result is dropped.
    juce::Component::SafePointer<HelpEffectCard> self (this);
    menu.showMenuAsync (menuOptionsAt (selector),
                        [self, presets] (int result)
                        {
                            auto* card = self.getComponent ();
                            if (card == nullptr || result < 1)
                                return;
                            if (presets)
                                card->choosePreset (result - 1);
                            else
                                card->chooseEffect (result - 1);
                        });
}

// Follows the same order as toggleExpanded: lay out, hide again if removed, then raise the buttons
// above the rest of the card.
void HelpEffectCard::resized ()
{
    layoutGroup ();
    if (removed)
        showOnly (group, true);
    bringEffectCardButtonsToFront (group);
}

void HelpEffectCard::paint (juce::Graphics& g)
{
    std::vector<juce::Rectangle<int>> cards (cardRects.begin (), cardRects.end ());
    paintKnobCards (g, cards, {}, themePalette ().insetFill);
    // Until a layout has given the card a size there is no outline to stroke.
    if (group.cardBounds.getWidth () > 0 && group.cardBounds.getHeight () > 0)
    {
        g.setColour (colours.tertiary);
        g.strokePath (makeEffectCardOutline (group), juce::PathStrokeType (2.0f));
    }
}
} // namespace kelvo
