/*
 * Keeps the cards in step with the processor's effect slots, which hold the real state. An action
 * changes the processor first; the cards are then rebuilt from the slot types and parameter
 * values, and a relayout and repaint follow. Because a rebuild replaces the cards, handlers look a
 * card up by its slot number when they run instead of keeping a pointer to it. Pickers, menus and
 * queued calls hold the editor through a SafePointer and do nothing once it is gone.
 */
#pragma once

// The effect chain page's editor members: the cards (one per occupied slot,
// rebuilt as a whole after every change), the add, insert and replace
// pickers, and the chain actions of the card buttons.

#include "ui/editor/CommonPagedSynthEditor.h"
#include "ui/effects/EffectCardKnobs.h"
#include "ui/effects/EffectPicker.h"
#include "ui/effects/EffectPresetMenu.h"
#include "ui/sounddesign/EffectFactoryPresetWriter.h"
#include "processor/EffectChainEditing.h"

namespace kelvo
{
// Makes a card for each occupied slot, in slot order. Empty slots are skipped, so a card's place
// in effectGroups need not equal its slot, and lookups have to compare card->slot. The new cards
// still need a layout: callers follow up with resized() and repaint().
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::rebuildEffectCards ()
{
    // Read before the old cards go, since the content may change size during the rebuild and move
    // the view.
    const auto viewPosition = instrumentViewport.getViewPosition ();

    // The expanded state belongs to the slot index.
    std::array<bool, 8> expandedFlags{};
    // This has to run before the old cards are retired below. The range test keeps a slot number
    // from indexing outside the eight flags.
    for (const auto& card : effectGroups)
        if (card != nullptr && card->slot >= 0 && card->slot < 8)
            expandedFlags[(size_t)card->slot] = card->expanded;

    // A rebuild may run inside a click on one of the old cards' buttons.
    retireEffectCards (effectGroups);

    // One free slot anywhere in the chain is enough, so all cards get the same answer.
    bool canInsert = false;
    for (int s = 0; s < 8; ++s)
        if (processor->getEffectSlotType (s) == InstrumentEffectType::None)
            canInsert = true;

    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    const auto colour = accentColours.primary;
    for (int s = 0; s < 8; ++s)
    {
        const auto type = processor->getEffectSlotType (s);
        if (type == InstrumentEffectType::None)
            continue;
        const int t = toInt (type);
        auto card = std::make_unique<EffectGroup> ();
        card->canInsert = canInsert;
        card->slot = s;
        card->type = t;
        card->expanded = expandedFlags[(size_t)s];

        // A Parametric EQ card has no expand button, so expandButton stays null there and code
        // that uses it has to test for that.
        if (type != InstrumentEffectType::ParametricEq)
        {
            card->expandButton = std::make_unique<MinimalCaretButton> (false, colour);
            card->expandButton->framed = true;
            card->expandButton->setTooltip ("Expand/collapse effect controls");
            // Only the flag changes here; resized() then lays the card out in its new state. The
            // card is searched by slot because the one this button was made for may have been
            // replaced by a rebuild.
            card->expandButton->onClick = [self, s]
            {
                auto* editor = self.getComponent ();
                if (editor == nullptr)
                    return;
                for (auto& other : editor->effectGroups)
                    if (other != nullptr && other->slot == s)
                    {
                        other->expanded = !other->expanded;
                        break;
                    }
                editor->resized ();
                editor->repaint ();
            };
            contentComponent.addAndMakeVisible (*card->expandButton);
        }
        card->name = effectTypeDisplayName (t);

        card->title = std::make_unique<juce::Label> ();
        card->title->setJustificationType (juce::Justification::centred);
        card->title->setFont (juce::Font (8.0f, juce::Font::bold));
        card->title->setColour (juce::Label::textColourId, accentColours.secondary);
        contentComponent.addAndMakeVisible (*card->title);

        card->effectSelector = makeEffectSelectorControl (effectTypeSelectorText (t), colour);
        // The plain pointer is used only inside the selector's own click handler, so the selector
        // exists whenever the pointer is read.
        auto* effectSelector = card->effectSelector.get ();
        card->effectSelector->onClick = [self, s, effectSelector]
        {
            if (auto* editor = self.getComponent ())
                editor->showReplaceEffectPicker (s, *effectSelector);
        };
        contentComponent.addAndMakeVisible (*card->effectSelector);

        card->infoButton = std::make_unique<CardInfoButton> (colour);
        // The name is read at the click: building the knobs below renames a
        // Reverb card after its device.
        card->infoButton->onClick = [self, s]
        {
            if (auto* editor = self.getComponent ())
                for (auto& other : editor->effectGroups)
                    if (other != nullptr && other->slot == s)
                    {
                        editor->showToast (other->name, effectCategoryName (other->type) + effectCardHelpSuffix ());
                        return;
                    }
        };
        card->infoButton->setTooltip ("About this effect");
        contentComponent.addAndMakeVisible (*card->infoButton);

        card->presetSelector = makeEffectSelectorControl ("PRESET", colour);
        card->presetSelector->createArrowButtons ();
        card->presetSelector->onPrevious = [self, s, type]
        {
            if (auto* editor = self.getComponent ())
                for (auto& other : editor->effectGroups)
                    if (other != nullptr && other->slot == s)
                    {
                        // Row 3 steps to 2, while row 0 and an unrecognised preset both pass -1
                        // and leave the wrapping to applyEffectSlotPreset. That call rebuilds
                        // effectGroups, so the loop has to end here and not touch the list or the
                        // card again.
                        editor->applyEffectSlotPreset (s, type, other->presetIndex < 0 ? -1 : other->presetIndex - 1);
                        return;
                    }
        };
        card->presetSelector->onNext = [self, s, type]
        {
            if (auto* editor = self.getComponent ())
                for (auto& other : editor->effectGroups)
                    if (other != nullptr && other->slot == s)
                    {
                        // An unrecognised preset starts at row 0, and row 3 steps to 4. A step
                        // past the last row is wrapped by applyEffectSlotPreset. As above, the
                        // return is needed because the list being looped over has been rebuilt.
                        editor->applyEffectSlotPreset (s, type, other->presetIndex < 0 ? 0 : other->presetIndex + 1);
                        return;
                    }
        };
        auto* presetSelector = card->presetSelector.get ();
        card->presetSelector->onClick = [self, s, type, presetSelector]
        {
            if (auto* editor = self.getComponent ())
                editor->showEffectPresetMenu (s, type, *presetSelector);
        };
        contentComponent.addAndMakeVisible (*card->presetSelector);

        card->selectorCard = std::make_unique<EffectSelectorCard> (card->name.toUpperCase (), colour);
        contentComponent.addAndMakeVisible (*card->selectorCard);

        card->removeButton = std::make_unique<MinimalCloseButton> (colour);
        card->removeButton->framed = true;
        card->removeButton->setTooltip ("Remove this effect");
        contentComponent.addAndMakeVisible (*card->removeButton);
        card->insertAfterButton = std::make_unique<MinimalAddButton> (colour);
        card->insertAfterButton->framed = true;
        contentComponent.addAndMakeVisible (*card->insertAfterButton);
        card->insertBeforeButton = std::make_unique<MinimalAddButton> (colour);
        card->insertBeforeButton->framed = true;
        contentComponent.addAndMakeVisible (*card->insertBeforeButton);
        card->moveEarlierButton = std::make_unique<MinimalCaretButton> (true, colour);
        card->moveEarlierButton->framed = true;
        card->moveEarlierButton->setTooltip ("Move this effect earlier");
        contentComponent.addAndMakeVisible (*card->moveEarlierButton);
        card->moveLaterButton = std::make_unique<MinimalCaretButton> (false, colour);
        card->moveLaterButton->framed = true;
        card->moveLaterButton->setTooltip ("Move this effect later");
        contentComponent.addAndMakeVisible (*card->moveLaterButton);

        // The chain actions hold a plain pointer: they live in buttons the editor owns.
        EffectChainCallbacks callbacks;
        callbacks.effectType = [this] (int slot) { return processor->getEffectSlotType (slot); };
        callbacks.removeEffect = [this] (int slot) { removeEffectFromChain (*processor, slot); };
        callbacks.insertEffect = [this] (int after, InstrumentEffectType newType)
        { return processor->insertEffect (after, newType); };
        // Goes through swapEffectCards and not straight to the processor, so that the expanded
        // flags have moved with the effects by the time a rebuild collects them by slot.
        callbacks.swapEffects = [this] (int a, int b) { swapEffectCards (a, b); };
        // Unlike the chain actions this holds a SafePointer, and it adds the layout and repaint
        // that rebuildEffectCards leaves to its caller.
        auto rebuild = [self]
        {
            if (auto* editor = self.getComponent ())
            {
                editor->rebuildEffectCards ();
                editor->resized ();
                editor->repaint ();
            }
        };
        wireEffectCardChainButtons (card->removeButton.get (), card->moveEarlierButton.get (),
                                    card->moveLaterButton.get (), card->insertAfterButton.get (), s, callbacks,
                                    rebuild);

        card->insertBeforeButton->setTooltip ("Insert an effect before this one");
        card->insertAfterButton->setTooltip ("Insert an effect after this one");
        // This loop comes after wireEffectCardChainButtons on purpose of order: the picker handler
        // set here replaces any onClick the wiring gave the insert-after button.
        for (auto [button, before] : {std::pair<MinimalAddButton*, bool>{card->insertBeforeButton.get (), true},
                                      std::pair<MinimalAddButton*, bool>{card->insertAfterButton.get (), false}})
        {
            juce::Component::SafePointer<juce::Component> buttonPointer (button);
            // The button travels as a SafePointer so the picker can tell whether it still exists.
            // The flag is copied with an initialiser because a structured binding cannot be
            // captured by its plain name in C++17.
            button->onClick = [self, buttonPointer, s, before = before]
            {
                if (auto* editor = self.getComponent ())
                    editor->showInsertEffectPicker (buttonPointer, s, before);
            };
        }

        {
            auto* page = this;
            // The knob code reaches the editor only through these functions. The first one reports
            // the effects as on when there is no bypass button, so cards are then drawn in their
            // normal colours.
            const EffectCardKnobContext context{
                *processor,
                contentComponent,
                accentColours,
                [page] { return page->bypassButton == nullptr || page->bypassButton->getToggleState (); },
                [page] { return page->currentPage == effectsPageIndex; },
                // The first layout pass of the constructor lays the new cards out.
                [page]
                {
                    if (page->firstLayoutDone)
                        page->resized ();
                },
                [self] (EffectGroup& group, size_t knob)
                {
                    if (auto* editor = self.getComponent ())
                        editor->showEffectKnobHelp (group, knob);
                }};
            buildEffectCardControls (*card, context);
        }

        // The shown preset is recognised from the slot's values.
        card->presetSelector->setText ("CUSTOM");
        // -1 stands for values that match no factory preset; the arrow handlers and the preset
        // menu rely on that meaning. A match below replaces both the text and the index.
        card->presetIndex = -1;
        {
            // The same reader supplies the values for choosing the preset list and for finding the
            // matching row, so both see the slot as the processor holds it now.
            const auto reader = effectSlotValueReader (s);
            const auto list = effectFactoryPresetsForSlot (type, reader);
            const int match = matchEffectSlotPresetIndex (list, reader);
            if (match >= 0)
            {
                card->presetIndex = match;
                card->presetSelector->setText (list[(size_t)match].name.toUpperCase ());
            }
        }
        // The title repeats the preset's text, not the effect's name, so code that changes the
        // selector's text has to update the title too.
        card->title->setText (card->presetSelector->text, juce::dontSendNotification);

        effectGroups.push_back (std::move (card));
    }

    // The caller's relayout runs first; then the scroll position comes back.
    juce::MessageManager::callAsync (
        [self, viewPosition]
        {
            // This runs from the message loop after the current handler has returned. The editor
            // may have been deleted by then, or its viewport may have lost its content, so both
            // are tested.
            if (auto* editor = self.getComponent ())
                if (editor->instrumentViewport.getViewedComponent () != nullptr)
                    editor->instrumentViewport.setViewPosition (viewPosition);
        });
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::showEffectKnobHelp (EffectGroup& card, size_t knob)
{
    const auto [title, text] = effectKnobHelpText (card, knob);
    showToast (title, text);
}

// Returns a function that loads the slot's parameter value afresh at every call, so it follows
// later changes. A key without a parameter gives nullopt, which differs from a real value of 0. It
// holds a plain processor pointer and must not outlive the processor.
template <typename P, typename T>
EffectSlotValueReader CommonPagedSynthEditor<P, T>::effectSlotValueReader (int slot) const
{
    auto* owner = processor;
    const auto prefix = effectSlotParameterPrefix (slot);
    return [owner, prefix] (const juce::String& key) -> std::optional<float>
    {
        if (auto* raw = owner->getRawParameterValue (prefix + key))
            return raw->load ();
        return std::nullopt;
    };
}

// Writes the chosen preset into the slot's parameters, rebuilds the cards from them, then marks
// the chosen row on the new card. The index may lie outside the list, as the arrow buttons pass -1
// or one past the end; wrapEffectPresetIndex turns it into a row, and a negative row leaves
// everything as it was.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::applyEffectSlotPreset (int slot, InstrumentEffectType type, int index)
{
    const auto viewPosition = instrumentViewport.getViewPosition ();
    const auto list = effectFactoryPresetsForSlot (type, effectSlotValueReader (slot));
    const int row = wrapEffectPresetIndex (index, (int)list.size ());
    if (row < 0)
        return;
    applyEffectFactoryPreset (*processor, slot, type, list[(size_t)row], "effectSlot");
    rebuildEffectCards ();
    // The rebuild recognises a preset by its values and could settle on another row with the same
    // ones. Setting the row here keeps the next arrow step counting from the preset that was
    // picked.
    for (auto& card : effectGroups)
        if (card != nullptr && card->slot == slot && card->presetSelector != nullptr)
        {
            card->presetIndex = row;
            card->presetSelector->setText (list[(size_t)row].name.toUpperCase ());
            if (card->title != nullptr)
                card->title->setText (card->presetSelector->text, juce::dontSendNotification);
        }
    this->resized ();
    // Puts the view back at once after the relayout, without waiting for the call that
    // rebuildEffectCards has queued.
    instrumentViewport.setViewPosition (viewPosition);
    this->repaint ();
}

template <typename P, typename T>
juce::PopupMenu CommonPagedSynthEditor<P, T>::effectPresetMenuFor (int slot, InstrumentEffectType type)
{
    // Stays -1 when the slot has no card or its values match no preset, so no row is given as the
    // current one.
    int currentRow = -1;
    for (const auto& card : effectGroups)
        if (card != nullptr && card->slot == slot)
            currentRow = card->presetIndex;
    return makeEffectPresetMenu (effectFactoryPresetsForSlot (type, effectSlotValueReader (slot)), currentRow);
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::showEffectPresetMenu (int slot, InstrumentEffectType type, juce::Component& target)
{
    // The menu is built from the slot's values at the moment it opens.
    auto menu = effectPresetMenuFor (slot, type);
    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    // The row index is applied to the list as it is then: a row gone since wraps.
    menu.showMenuAsync (juce::PopupMenu::Options ().withTargetComponent (&target).withParentComponent (this),
                        [self, slot, type] (int result)
                        {
                            // The result arrives after this method has returned. Dismissing a JUCE
                            // menu reports 0; effectPresetMenuChoice converts the result to a row,
                            // and a negative row applies nothing.
                            const int row = effectPresetMenuChoice (result);
                            if (auto* editor = self.getComponent (); editor != nullptr && row >= 0)
                                editor->applyEffectSlotPreset (slot, type, row);
                        });
}

// Swaps the two slots in the processor and the expanded flags of their cards, but leaves the cards
// themselves in place for the rebuild. If slot 2 is expanded and slot 3 is not, moving the effect
// in slot 2 later leaves the flag on slot 3, where the rebuild will find it.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::swapEffectCards (int slotA, int slotB)
{
    swapEffectSlots (*processor, slotA, slotB, "effectSlot");
    EffectGroup* a = nullptr;
    EffectGroup* b = nullptr;
    for (auto& card : effectGroups)
        if (card != nullptr)
        {
            if (card->slot == slotA)
                a = card.get ();
            if (card->slot == slotB)
                b = card.get ();
        }
    // A moved effect keeps its expanded state.
    if (a != nullptr && b != nullptr)
        std::swap (a->expanded, b->expanded);
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::showInsertEffectPicker (juce::Component::SafePointer<juce::Component> button,
                                                           int slot, bool before)
{
    // A rebuild may have removed the button, and the picker needs a component to open at.
    auto* target = button.getComponent ();
    if (target == nullptr)
        return;
    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    // The picker gets three functions: one for a bare effect type, one that filters the offered
    // types, and one for a type with a preset. The filter offers nothing once the editor is gone.
    launchEffectPicker (
        *target, accentColours.primary,
        [self, slot, before] (InstrumentEffectType type)
        {
            if (auto* editor = self.getComponent ())
                editor->insertEffectFromPicker (slot, before, type);
        },
        [self] (InstrumentEffectType type) { return self.getComponent () != nullptr && isOfferedEffectType (type); },
        [self, slot, before] (InstrumentEffectType type, const EffectFactoryPreset& preset)
        {
            if (auto* editor = self.getComponent ())
                editor->insertEffectWithPresetFromPicker (slot, before, type, preset);
        });
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::insertEffectFromPicker (int slot, bool before, InstrumentEffectType type)
{
    // insertEffect takes the slot to insert behind, so "before slot 3" becomes 2. Before slot 0
    // gives -1, the same value appendEffect passes for an empty chain. When the processor refuses,
    // the cards still match the chain and are left alone.
    if (!processor->insertEffect (before ? slot - 1 : slot, type))
        return;
    rebuildEffectCards ();
    this->resized ();
    this->repaint ();
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::insertEffectWithPresetFromPicker (int slot, bool before, InstrumentEffectType type,
                                                                     const EffectFactoryPreset& preset)
{
    // The processor reports here which slot the effect landed in. The preset has to go to that
    // slot, which need not be the one whose button was clicked.
    int newSlot = -1;
    if (!processor->insertEffect (before ? slot - 1 : slot, type, &newSlot))
        return;
    // Written before the rebuild, so that the new card reads the preset's values and can recognise
    // its name.
    applyEffectFactoryPreset (*processor, newSlot, type, preset, "effectSlot");
    rebuildEffectCards ();
    this->resized ();
    this->repaint ();
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::showReplaceEffectPicker (int slot, juce::Component& target)
{
    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    // Works like the insert picker, but also passes the type the slot holds at the moment the
    // picker opens.
    launchEffectPicker (
        target, accentColours.primary,
        [self, slot] (InstrumentEffectType type)
        {
            if (auto* editor = self.getComponent ())
                editor->replaceEffectType (slot, type);
        },
        [self] (InstrumentEffectType type) { return self.getComponent () != nullptr && isOfferedEffectType (type); },
        [self, slot] (InstrumentEffectType type, const EffectFactoryPreset& preset)
        {
            if (auto* editor = self.getComponent ())
                editor->replaceEffectWithPreset (slot, type, preset);
        },
        processor->getEffectSlotType (slot));
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::replaceEffectType (int slot, InstrumentEffectType type)
{
    if (!processor->setEffectSlotType (slot, type))
        return;
    // The position is taken before the rebuild and set again after the layout, because the new
    // effect's card may have a different height.
    const auto viewPosition = instrumentViewport.getViewPosition ();
    rebuildEffectCards ();
    this->resized ();
    instrumentViewport.setViewPosition (viewPosition);
    this->repaint ();
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::replaceEffectWithPreset (int slot, InstrumentEffectType type,
                                                            const EffectFactoryPreset& preset)
{
    // The type has to be in place before the preset is written, and the rebuild comes last so that
    // the card is made from the final values. A refused type change skips the preset as well.
    if (!processor->setEffectSlotType (slot, type))
        return;
    applyEffectFactoryPreset (*processor, slot, type, preset, "effectSlot");
    rebuildEffectCards ();
    this->resized ();
    this->repaint ();
}

// The bypass button and the Effects navigation button follow
// "effectsEnabled"; every card is drawn in its on or off colours.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::rebuildEffectsBypassBinding ()
{
    // Both old bindings are dropped before the tests below, so a missing button or parameter
    // leaves none of them behind.
    effectsEnabledAttachment.reset ();
    bypassButtonAttachment.reset ();
    if (bypassButton == nullptr)
        return;
    auto* parameter = processor->getParameter ("effectsEnabled");
    if (parameter == nullptr)
        return;
    bypassButtonAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor->mainTree, "effectsEnabled", *bypassButton);
    effectsEnabledAttachment = std::make_unique<juce::ParameterAttachment> (
        *parameter,
        [this] (float value)
        {
            // The attachment delivers the parameter's plain value; a switch gives 0 or 1, and 0.5
            // divides them.
            const bool on = value >= 0.5f;
            if (auto* effects = navBar.effectsButton.get ())
            {
                // Two separate marks on one button: activeLook follows the on/off parameter, while
                // setPowerOn is given the pinned state.
                effects->activeLook = on;
                effects->setPowerOn (processor->isEffectsPinned ());
                effects->repaint ();
            }
            // The list is read when the parameter changes, so the cards of the latest rebuild are
            // recoloured, not those present when the binding was made.
            for (auto& card : effectGroups)
                if (card != nullptr)
                    applyEffectCardState (*card, on, accentColours);
            if (bypassLabel != nullptr)
            {
                bypassLabel->setText (on ? "EFFECTS ON" : "EFFECTS BYPASSED", juce::dontSendNotification);
                bypassLabel->setColour (juce::Label::textColourId,
                                        on ? accentColours.primary : disabledAccentColours ().light);
            }
        },
        nullptr);
    // Creating a ParameterAttachment does not call its function. This runs it once with the
    // current value, so the colours and the label are right before the first change.
    effectsEnabledAttachment->sendInitialUpdate ();
}

// The add button's picker appends an effect behind the last occupied slot.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::showAddEffectPicker (
    std::function<bool (InstrumentEffectType)> filter, std::function<void (InstrumentEffectType)> choose,
    std::function<void (InstrumentEffectType, const EffectFactoryPreset&)> chooseWithPreset)
{
    if (addEffectButton == nullptr)
        return;
    // launchEffectPicker takes the choice before the filter, the reverse of this method's
    // parameter order.
    launchEffectPicker (*addEffectButton, accentColours.primary, std::move (choose), std::move (filter),
                        std::move (chooseWithPreset));
}

// Finds the highest occupied slot among the first eight, or -1 when all are empty. Gaps do not end
// the search: with slots 0 and 2 occupied the result is 2. T appears in no parameter, so callers
// have to name both template arguments.
template <typename P, typename T> int lastOccupiedEffectSlot (P& processor)
{
    int last = -1;
    for (int s = 0; s < juce::jmin (8, processor.getNumEffectSlots ()); ++s)
        if (processor.getEffectSlotType (s) != InstrumentEffectType::None)
            last = s;
    return last;
}

// Inserts behind the last occupied slot and leaves the page unchanged if the processor refuses.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::appendEffect (InstrumentEffectType type)
{
    if (!processor->insertEffect (lastOccupiedEffectSlot<P, T> (*processor), type))
        return;
    rebuildEffectCards ();
    this->resized ();
    this->repaint ();
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::appendEffectWithPreset (InstrumentEffectType type, const EffectFactoryPreset& preset)
{
    // Filled in by insertEffect. The preset follows the effect to that slot, and the cards are
    // rebuilt only after its values are written.
    int newSlot = -1;
    if (!processor->insertEffect (lastOccupiedEffectSlot<P, T> (*processor), type, &newSlot))
        return;
    applyEffectFactoryPreset (*processor, newSlot, type, preset, "effectSlot");
    rebuildEffectCards ();
    this->resized ();
    this->repaint ();
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::updateEffectsBypassView ()
{
    // Only the layout is renewed here; the on and off colours come from the attachment made in
    // rebuildEffectsBypassBinding.
    this->resized ();
}
} // namespace kelvo
