/*
 * Builds the panel that offers effect types and their presets, opens it in a call-out box and
 * wires the chain buttons of effect cards. A choice runs from a button through chooseType or
 * presetMenuResult, which copy the callback, dismiss the box and only then call it. Card handlers
 * can likewise cause the removal of their own button, so they also work on copies, and
 * retireEffectCards delays deleting the widgets. The panel's typeButtons, presetButtons and
 * listedTypes share one index and must grow together.
 */
#include "ui/effects/EffectPicker.h"

#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/presets/EffectPresetLookup.h"
#include "processor/EffectChainEditing.h"

#include <cmath>

namespace kelvo
{
// The panel does not apply this list itself; it shows whatever its filter admits.
bool isOfferedEffectType (InstrumentEffectType type)
{
    switch (toInt (type))
    {
        case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 9: case 11: case 17: case 20: case 22: case 30:
            return true;
        default:
            return false;
    }
}

juce::String effectTypeSelectorText (int type)
{
    if (type == 7)
        return "DUAL ROTARY";
    if (type == 23)
        return "PHASE MOD";
    if (type == 24)
        return "COMB MOD";
    const auto& names = instrumentEffectTypeNames ();
    // A negative or too large type gives an empty string instead of reading outside the list.
    return juce::isPositiveAndBelow (type, names.size ()) ? names[type].toUpperCase () : juce::String ();
}

const juce::String& effectCardHelpSuffix ()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const juce::String text (" effect. Mix (and A/B, if shown) shape it directly; less common parameters live "
                                    "behind this slot's gear/edit control.");
    return text;
}

EffectPickerPanel::EffectPickerPanel (juce::Colour panelColour, ChooseType chooseTypeCallback, Filter filter,
                                      ChoosePreset choosePresetCallback)
    : colour (panelColour), onChooseType (std::move (chooseTypeCallback)),
      onChoosePreset (std::move (choosePresetCallback))
{
    closeButton = std::make_unique<MinimalCloseButton> (colour);
    closeButton->setTooltip ("Close");
    closeButton->onClick = [this] { dismissEnclosingCallOutBox (*this); };
    addAndMakeVisible (*closeButton);

    const auto& names = instrumentEffectTypeNames ();
    // The position in the name list is used as the enum value, so both must keep the same order.
    // Entry 0 is not offered.
    for (int t = 1; t < names.size (); ++t)
    {
        const auto type = static_cast<InstrumentEffectType> (t);
        // An empty filter admits every listed type.
        if (filter && !filter (type))
            continue;
        // effectTypeSelectorText has the same exception for type 7; keep the two names in step.
        const juce::String label = t == 7 ? juce::String ("Dual Rotary") : names[t];
        auto button = std::make_unique<PresetActionButton> (label.toUpperCase (), colour);
        button->onClick = [this, type] { chooseType (type); };
        addAndMakeVisible (*button);
        typeButtons.push_back (std::move (button));

        auto menu = std::make_unique<MinimalMenuButton> (colour);
        menu->setTitle ("Choose an effect preset");
        menu->setTooltip ("Choose an effect preset");
        // Without a preset callback the button stays in the layout but cannot be clicked.
        menu->setEnabled (static_cast<bool> (onChoosePreset));
        // The raw pointer stays valid after the move below, because moving the unique_ptr does not
        // move the button itself.
        auto* menuPointer = menu.get ();
        menu->onClick = [this, type, menuPointer] { showPresetMenu (type, *menuPointer); };
        addAndMakeVisible (*menu);
        presetButtons.push_back (std::move (menu));
        listedTypes.push_back (type);
    }
    // Rounds up to full rows of three: 13 types give 5 rows and a height of 5 * 36 + 42 = 222. The
    // size is set last because it triggers resized, which needs the buttons to exist.
    const int rows = ((int)typeButtons.size () + 2) / 3;
    setSize (470, rows * 36 + 42);
}

void EffectPickerPanel::chooseType (InstrumentEffectType type)
{
    // Closing the box may delete this panel: keep the callback first.
    auto choose = onChooseType;
    dismissEnclosingCallOutBox (*this);
    if (choose)
        choose (type);
}

void EffectPickerPanel::showPresetMenu (InstrumentEffectType type, juce::Component& menuButton)
{
    auto list = curatedEffectPresetsForType (toInt (type));
    juce::PopupMenu menu;
    // Item ids start at 1 because the menu reports 0 when it is closed without a choice.
    for (size_t i = 0; i < list.size (); ++i)
        menu.addItem ((int)i + 1, list[i].name, true, false);
    auto options = juce::PopupMenu::Options ().withTargetComponent (&menuButton);
    // With the editor as parent, the menu opens inside the editor rather than as a desktop window
    // of its own.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor> ())
        options = options.withParentComponent (editor);
    // The panel may be deleted while the menu is open; the safe pointer then turns null and the
    // result is dropped. The list is captured by value, so the result refers to the rows that were
    // shown.
    juce::Component::SafePointer<EffectPickerPanel> self (this);
    menu.showMenuAsync (options,
                        [self, list, type] (int result)
                        {
                            if (auto* panel = self.getComponent ())
                                panel->presetMenuResult (type, list, result);
                        });
}

void EffectPickerPanel::presetMenuResult (InstrumentEffectType type, const std::vector<EffectFactoryPreset>& list,
                                          int result)
{
    if (result < 1 || result > (int)list.size ())
        return;
    auto choose = onChoosePreset;
    // The row is copied so that the callback's argument does not depend on anything the dismissal
    // may delete.
    const auto row = list[(size_t)result - 1];
    dismissEnclosingCallOutBox (*this);
    if (choose)
        choose (type, row);
}

namespace
{
// Long type names ("FREQUENCY SHIFTER") would lose their end to the ellipsis
// at the button's usual text height: such a name gets a smaller font that
// fits the button with a small margin on both sides, down to a readable floor.
void fitTypeButtonText (PresetActionButton& button)
{
    // Cleared first, so a smaller height from an earlier layout is not taken as the usual one.
    button.fontHeight = 0.0f;
    const float usual = button.textFont ().getHeight ();
    const float room = (float)button.getWidth () - 2.0f * pickerTextMargin;
    const float needed = button.textFont ().getStringWidthFloat (button.text);
    if (room <= 0.0f || needed <= room)
        return;
    // A proportional first guess: a height of 15 that needs 125 pixels with 100 available becomes
    // 12.
    float height = usual * room / needed;
    // Widths do not scale exactly with the height: step down until it fits.
    while (height > pickerMinimumTextHeight
           && juce::Font (height, juce::Font::bold).getStringWidthFloat (button.text) > room)
        height -= 0.25f;
    // The floor wins over the fit, so a very long name can still be wider than the room.
    button.fontHeight = juce::jmax (height, pickerMinimumTextHeight);
}
} // namespace

void EffectPickerPanel::resized ()
{
    // Leaves a margin of 8 pixels on each side; the lower limit of 0 avoids negative sizes in a
    // tiny panel.
    const int w = juce::jmax (getWidth () - 16, 0);
    const int h = juce::jmax (getHeight () - 16, 0);
    const int cw = juce::jmin (w, 22);
    const int ch = juce::jmin (h, 22);
    closeButton->setBounds (w - cw + 8, 8, cw, ch);
    // At the panel's width of 470 each column is 454 / 3 = 151 pixels: 121 for the type button, a
    // gap of 2, 24 for the menu button and 4 left over.
    const int c = w / 3;
    const int y0 = 8 + ch + juce::jmin (h - ch, 6);
    for (size_t i = 0; i < typeButtons.size (); ++i)
    {
        const int x = (int)(i % 3) * c + 8;
        const int y = y0 + (int)(i / 3) * 36;
        typeButtons[i]->setBounds (x, y, c - 30, 30);
        presetButtons[i]->setBounds (x + c - 28, y, 24, 30);
        fitTypeButtonText (*typeButtons[i]);
    }
}

void EffectPickerPanel::markCurrentType (InstrumentEffectType type)
{
    for (size_t i = 0; i < typeButtons.size () && i < listedTypes.size (); ++i)
    {
        // None clears every mark, so the panel then shows no current type.
        typeButtons[i]->selected = type != InstrumentEffectType::None && listedTypes[i] == type;
        typeButtons[i]->repaint ();
    }
}

void launchEffectPicker (juce::Component& target, juce::Colour colour, EffectPickerPanel::ChooseType onChooseType,
                         EffectPickerPanel::Filter filter, EffectPickerPanel::ChoosePreset onChoosePreset,
                         InstrumentEffectType current)
{
    auto panel = std::make_unique<EffectPickerPanel> (colour, std::move (onChooseType), std::move (filter),
                                                      std::move (onChoosePreset));
    panel->markCurrentType (current);
    juce::Component* parent = target.findParentComponentOfClass<juce::AudioProcessorEditor> ();
    // Outside a plugin editor the top-level component serves as parent, and that may be the target
    // itself.
    if (parent == nullptr)
        parent = target.getTopLevelComponent ();
    // The area must be in the parent's coordinates. Without a separate parent the box goes on the
    // desktop, which needs screen coordinates.
    const auto area = parent != nullptr && parent != &target
                          ? parent->getLocalArea (&target, target.getLocalBounds ())
                          : target.getScreenBounds ();
    // The call-out box takes ownership of the panel, so the panel must not be touched after this
    // call.
    juce::CallOutBox::launchAsynchronously (std::move (panel), area, parent != &target ? parent : nullptr);
}

void dismissEnclosingCallOutBox (juce::Component& component)
{
    // Searches upwards from the parent and dismisses only the nearest box. Nothing happens when
    // the component is not inside one.
    for (auto* c = component.getParentComponent (); c != nullptr; c = c->getParentComponent ())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (c))
        {
            box->dismiss ();
            return;
        }
}

void wireEffectCardChainButtons (MinimalCloseButton* removeButton, MinimalCaretButton* moveUpButton,
                                 MinimalCaretButton* moveDownButton, MinimalAddButton* insertAfterButton, int slot,
                                 const EffectChainCallbacks& callbacks, std::function<void ()> rebuildCards)
{
    // Builds a fresh context for each move button from copied callbacks, so the handlers do not
    // depend on the caller's objects.
    auto moveContext = [callbacks, rebuildCards]
    {
        EffectChainMoveContext context;
        // A missing type callback makes every slot read as type 0.
        context.slotType = [f = callbacks.effectType] (int s) { return f ? toInt (f (s)) : 0; };
        context.swap = callbacks.swapEffects;
        context.rebuild = rebuildCards;
        context.slotCount = callbacks.slotCount;
        context.firstSlot = callbacks.firstSlot;
        return context;
    };
    if (removeButton != nullptr)
        removeButton->onClick = [callbacks, rebuildCards, slot]
        {
            // Copies: the rebuild retires the button that owns this handler.
            auto remove = callbacks.removeEffect;
            auto rebuild = rebuildCards;
            // Removal comes before the rebuild, so the new cards are built from the changed chain.
            if (remove)
                remove (slot);
            if (rebuild)
                rebuild ();
        };
    if (moveUpButton != nullptr)
        moveUpButton->onClick = [context = moveContext (), slot] { moveEffectUp (slot, context); };
    if (moveDownButton != nullptr)
        moveDownButton->onClick = [context = moveContext (), slot] { moveEffectDown (slot, context); };
    // Only the tooltip is set here; the click handler is left to the caller.
    if (insertAfterButton != nullptr)
        insertAfterButton->setTooltip ("Insert an effect after this one");
}

// Takes the cards out of use in two steps, leaving the caller's vector empty and ready for new
// cards. It can run inside a click handler of one of these cards, so no widget is deleted before
// it returns.
void retireEffectCards (std::vector<std::unique_ptr<EffectGroup>>& cards)
{
    for (auto& card : cards)
    {
        if (card == nullptr)
            continue;
        // Attachments go at once, which ends their parameter callbacks while the widgets they
        // refer to still exist.
        card->deviceAttachment.reset ();
        card->syncAttachment.reset ();
        card->mixModeAttachment.reset ();
        for (auto& attachment : card->eqAttachments)
            attachment.reset ();
        for (auto& knob : card->knobs)
        {
            knob.attachment.reset ();
            for (auto* a : {&knob.onAttachment, &knob.atAttachment, &knob.slideAttachment, &knob.wheelAttachment,
                            &knob.expressionAttachment, &knob.velocityAttachment, &knob.swellAttachment,
                            &knob.lfoAttachment, &knob.invertAttachment, &knob.panSpreadPitchModeAttachment,
                            &knob.panSpreadKeyboardModeAttachment, &knob.minAttachment})
                a->reset ();
        }
    }
    // The shared pointer makes the lambda below copyable, as std::function requires; a captured
    // vector of unique_ptr would not be.
    auto holder = std::make_shared<std::vector<std::unique_ptr<EffectGroup>>> (std::move (cards));
    cards.clear ();
    // The empty body is intended: releasing the holder after this message deletes the cards, once
    // the current handler has returned.
    juce::MessageManager::callAsync ([holder] {});
}
} // namespace kelvo
