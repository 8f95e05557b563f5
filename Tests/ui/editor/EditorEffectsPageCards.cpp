// The Effects page: one card per occupied slot, rebuilt after each chain
// edit; the add, insert and replace flows; removal from inside a card's own
// click; card help; the set-type operation of the processor.

#include "EditorTestSupport.h"

#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/presets/EffectPresetLookup.h"
#include "ui/effects/editor/EffectsPageMembers.h"
#include "ui/widgets/MenuTestSupport.h"

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// Most tests here write slot types straight into the parameters and then ask for a rebuild, so
// that the chain's state and the cards' state can be driven apart and compared. The add, insert,
// replace, remove and move actions rebuild the cards themselves, and the tests rely on that by
// reading the cards without asking for a rebuild.
class EditorEffectsPageCards : public EffectsPageEditorTest
{
protected:

    // Writes the Type parameter alone: no defaults are loaded and no card changes until
    // rebuildEffectCards. Slot indexes start at 0 and parameter names at 1, so setSlotType (0, 5)
    // sets effectSlot1Type to 5.
    void setSlotType (int slot, int type) { setPlain (appendSlotNumber (slot, "effectSlot") + "Type", (float)type); }
    // The slots in card order, so comparing the result checks the order and the count together.
    std::vector<int> cardSlots ()
    {
        std::vector<int> slots;
        for (auto& card : editor->effectGroups)
            slots.push_back (card->slot);
        return slots;
    }

    FreshHome home;
};

TEST_F (EditorEffectsPageCards, CardsFollowTheOccupiedSlots)
{
    // Empty chain: no card, the add button below the header row.
    editor->rebuildEffectCards ();
    editor->resized ();
    EXPECT_TRUE (editor->effectGroups.empty ());
    ASSERT_NE (editor->addEffectButton, nullptr);
    EXPECT_TRUE (editor->addEffectButton->isVisible ());
    EXPECT_GE (editor->addEffectButton->getY (), editor->bypassButton->getBottom ());

    // A gap: both occupied slots get a card.
    setSlotType (0, 5);
    setSlotType (2, 1);
    // Slot index 1 stays empty between the two, so a rebuild that stopped at the first empty slot
    // would show one card only.
    editor->rebuildEffectCards ();
    EXPECT_EQ (cardSlots (), (std::vector<int>{0, 2}));
    for (auto& card : editor->effectGroups)
    {
        // Six of the eight slots are free, so there is room beside either card.
        EXPECT_TRUE (card->canInsert);
        EXPECT_EQ (card->presetSelector->text.isNotEmpty (), true);
        EXPECT_EQ (card->title->getText (), card->presetSelector->text);
        EXPECT_EQ (card->insertBeforeButton->getTooltip (), "Insert an effect before this one");
        EXPECT_EQ (card->insertAfterButton->getTooltip (), "Insert an effect after this one");
    }
    EXPECT_EQ (editor->effectGroups[0]->effectSelector->text, "CHORUS");
    EXPECT_EQ (editor->effectGroups[0]->selectorCard->text, "CHORUS");

    // Full chain: no card can insert; the Parametric EQ card has no expand button.
    for (int s = 0; s < 8; ++s)
        setSlotType (s, s == 3 ? 14 : 2);
    // Only index 3 got type 14, the Parametric EQ; the rest are type 2.
    editor->rebuildEffectCards ();
    ASSERT_EQ (editor->effectGroups.size (), 8u);
    for (auto& card : editor->effectGroups)
        EXPECT_FALSE (card->canInsert);
    EXPECT_EQ (editor->effectGroups[3]->expandButton, nullptr);
    // The neighbouring card shows that the missing button belongs to the type and not to the full
    // chain.
    EXPECT_NE (editor->effectGroups[2]->expandButton, nullptr);
}

TEST_F (EditorEffectsPageCards, AppendInsertAndReplaceWriteTheRightSlots)
{
    // No rebuild is asked for here: appending makes the card as well as writing the slot.
    editor->appendEffect (InstrumentEffectType::Chorus);
    EXPECT_EQ (plain ("effectSlot1Type"), 5.0f);
    ASSERT_EQ (editor->effectGroups.size (), 1u);

    // These two are written behind the cards' back. The append must find the first free slot from
    // the parameters, index 3, and its rebuild must pick up all four cards although only one
    // existed before.
    setSlotType (1, 1);
    setSlotType (2, 3);
    editor->appendEffect (InstrumentEffectType::Tremolo);
    EXPECT_EQ (plain ("effectSlot4Type"), 8.0f);
    EXPECT_EQ (editor->effectGroups.size (), 4u);

    // Insert before the first card: in front of the chain.
    editor->insertEffectFromPicker (0, true, InstrumentEffectType::RingMod);
    // The chain was 5, 1, 3, 8; putting 9 in front moves every effect one slot up, giving 9, 5, 1,
    // 3, 8.
    EXPECT_EQ (plain ("effectSlot1Type"), 9.0f);
    EXPECT_EQ (plain ("effectSlot2Type"), 5.0f);
    // Insert after the card of slot index 1.
    editor->insertEffectFromPicker (1, false, InstrumentEffectType::Flanger);
    // After index 1 of 9, 5, 1, 3, 8 comes the new 4, giving 9, 5, 4, 1, 3, 8. Only the effects
    // behind the gap move.
    EXPECT_EQ (plain ("effectSlot3Type"), 4.0f);
    EXPECT_EQ (plain ("effectSlot4Type"), 1.0f);

    // Replace slot 2 (index 1) with Reverb: its defaults, the other slots untouched.
    setPlain ("effectSlot2Mix", 77.0f);
    // Read after the inserts, so these are 9 and 4, the neighbours that the replacement must not
    // shift.
    const float before1 = plain ("effectSlot1Type"), before3 = plain ("effectSlot3Type");
    editor->replaceEffectType (1, InstrumentEffectType::Reverb);
    EXPECT_EQ (plain ("effectSlot2Type"), 2.0f);
    EXPECT_EQ (plain ("effectSlot2Device"), (float)defaultEffectDevice (2));
    const auto defaults = defaultEffectMacroValues (2);
    // The 16 knobs are named by letter: k = 0 is effectSlot2A and k = 15 is effectSlot2P.
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR (plain ("effectSlot2" + juce::String::charToString ((juce::juce_wchar)('A' + k))),
                     defaults[(size_t)k], 0.01f)
            << k;
    // Mix is not among the values that a new type resets, so the level set by hand above survives.
    EXPECT_EQ (plain ("effectSlot2Mix"), 77.0f);
    EXPECT_EQ (plain ("effectSlot1Type"), before1);
    EXPECT_EQ (plain ("effectSlot3Type"), before3);
    // The Reverb card is named after its Device; the name plate keeps the type.
    EXPECT_EQ (editor->effectGroups[1]->effectSelector->text,
               (reverbDeviceNames ()[defaultEffectDevice (2)] + " Reverb").toUpperCase ());
    EXPECT_EQ (editor->effectGroups[1]->selectorCard->text, "REVERB");
}

TEST_F (EditorEffectsPageCards, AppendWithAPresetShowsItsName)
{
    const auto list = curatedEffectPresetsForType (1);
    // The second row is used below, so the list must have one.
    ASSERT_GE (list.size (), 2u);
    editor->appendEffectWithPreset (InstrumentEffectType::Delay, list[1]);
    ASSERT_EQ (editor->effectGroups.size (), 1u);
    // Good only until the next rebuild. The checks after the step below therefore ask for the
    // front card again.
    const auto& card = *editor->effectGroups.front ();
    // The first matching row is shown; rows with equal values share a match.
    EXPECT_GE (card.presetIndex, 0);
    EXPECT_EQ (card.presetSelector->text, list[(size_t)card.presetIndex].name.toUpperCase ());

    // Stepping from the shown row and wrapping past the start.
    editor->applyEffectSlotPreset (0, InstrumentEffectType::Delay, -1);
    // Index -1 stands for one step back from row 0 and wraps to the end; with 5 rows it would
    // apply row 4.
    EXPECT_EQ (editor->effectGroups.front ()->presetIndex, (int)list.size () - 1);
    EXPECT_EQ (editor->effectGroups.front ()->presetSelector->text, list.back ().name.toUpperCase ());
}

TEST_F (EditorEffectsPageCards, SetEffectSlotTypeRefusesBadArguments)
{
    EXPECT_FALSE (processor->setEffectSlotType (-1, InstrumentEffectType::Delay));
    // Valid slots are 0 to 7, so 8 is the first one past the end.
    EXPECT_FALSE (processor->setEffectSlotType (8, InstrumentEffectType::Delay));
    // None is refused too, so this call cannot be used to empty a slot.
    EXPECT_FALSE (processor->setEffectSlotType (0, InstrumentEffectType::None));
    // A refusal must also leave the slot as it was, not merely return false.
    EXPECT_EQ (plain ("effectSlot1Type"), 0.0f);

    // A value chosen by the test, so that keeping it can be told from resetting it.
    setPlain ("effectSlot1Mix", 33.0f);
    // Read and not set: whatever the mode is beforehand, it has to be the same afterwards.
    const float flag = plain ("effectSlot1MixModeOn");
    EXPECT_TRUE (processor->setEffectSlotType (0, InstrumentEffectType::Phaser));
    EXPECT_EQ (plain ("effectSlot1Type"), 3.0f);
    EXPECT_EQ (plain ("effectSlot1Mix"), 33.0f);
    EXPECT_EQ (plain ("effectSlot1MixModeOn"), flag);
    EXPECT_EQ (plain ("effectSlot2Type"), 0.0f);
}

TEST_F (EditorEffectsPageCards, RemoveRebuildsInsideItsOwnClickAndDeletesTheButtonLater)
{
    setSlotType (0, 5);
    setSlotType (1, 3);
    editor->rebuildEffectCards ();
    editor->resized ();
    // A SafePointer turns null when its component is deleted, so the button's lifetime can be
    // watched without touching freed memory.
    juce::Component::SafePointer<juce::Component> button (editor->effectGroups[0]->removeButton.get ());
    // The handler runs inside the button's own onClick. Deleting the button here would destroy the
    // function object while it is still executing, so the rebuild has to put the deletion off.
    editor->effectGroups[0]->removeButton->onClick ();
    // Rebuilt during the click: the phaser moved up, the old button still lives.
    EXPECT_EQ (plain ("effectSlot1Type"), 3.0f);
    ASSERT_EQ (editor->effectGroups.size (), 1u);
    EXPECT_EQ (editor->effectGroups[0]->effectSelector->text, "PHASER");
    EXPECT_NE (button.getComponent (), nullptr);
    // The old button goes once the message queue has run.
    runMessageLoop (50);
    EXPECT_EQ (button.getComponent (), nullptr);
}

TEST_F (EditorEffectsPageCards, RemoveThenCloseTheEditorAtOnce)
{
    setSlotType (0, 5);
    editor->rebuildEffectCards ();
    editor->effectGroups[0]->removeButton->onClick ();
    // Closes the editor while the work left over from the click is still waiting, so that work
    // must cope with an editor that no longer exists.
    editor.reset ();
    runMessageLoop (50);
    // The parameters belong to the processor, which outlives the editor, so the removal still
    // counts.
    EXPECT_EQ (plain ("effectSlot1Type"), 0.0f);
}

TEST_F (EditorEffectsPageCards, MovesCarryTheExpandedState)
{
    setSlotType (0, 5);
    setSlotType (1, 1);
    setSlotType (2, 3);
    editor->rebuildEffectCards ();
    // Set directly on the card, so the move is the only action under test.
    editor->effectGroups[2]->expanded = true;
    // The chain 5, 1, 3 becomes 5, 3, 1.
    editor->effectGroups[2]->moveEarlierButton->onClick ();
    runMessageLoop (50);
    EXPECT_EQ (plain ("effectSlot2Type"), 3.0f);
    EXPECT_EQ (plain ("effectSlot3Type"), 1.0f);
    ASSERT_EQ (editor->effectGroups.size (), 3u);
    // The state follows the phaser from index 2 to index 1. The delay that takes index 2 must not
    // inherit it, or the state would be tied to the place and not to the effect.
    EXPECT_TRUE (editor->effectGroups[1]->expanded);
    EXPECT_FALSE (editor->effectGroups[2]->expanded);
}

TEST_F (EditorEffectsPageCards, ScrollPositionSurvivesTheRebuild)
{
    for (int s = 0; s < 8; ++s)
        setSlotType (s, 1 + s);
    editor->rebuildEffectCards ();
    editor->resized ();
    auto& viewport = editor->instrumentViewport;
    ASSERT_NE (viewport.getViewedComponent (), nullptr);
    const int maxY = juce::jmax (0, viewport.getViewedComponent ()->getHeight () - viewport.getViewHeight ());
    // A page with less than 40 pixels to scroll uses its own limit, since the viewport would not
    // go further.
    const int y = juce::jmin (40, maxY);
    viewport.setViewPosition (0, y);
    editor->rebuildEffectCards ();
    // Moved to the top on purpose after the rebuild. Only a restore that the rebuild posted can
    // bring the view back, so from 40 it goes to 0 and ends at 40 again.
    viewport.setViewPosition (0, 0);
    runMessageLoop (50);
    EXPECT_EQ (viewport.getViewPositionY (), y);
}

TEST_F (EditorEffectsPageCards, CardHelpNamesTheCategory)
{
    setSlotType (0, 3);
    editor->rebuildEffectCards ();
    editor->effectGroups[0]->infoButton->onClick ();
    // The toast is made by the click, so it has to be checked before its title is read.
    ASSERT_NE (editor->toast, nullptr);
    EXPECT_EQ (editor->toast->title, "Phaser");
    EXPECT_EQ (editor->toast->message, "Modulation effect. Mix (and A/B, if shown) shape it directly; less common "
                                       "parameters live behind this slot's gear/edit control.");
}

TEST_F (EditorEffectsPageCards, ReverbHelpIsTitledWithTheCardsDeviceName)
{
    setSlotType (0, 2);
    for (const int device : {0, 1, 3, 7})
    {
        SCOPED_TRACE (device);
        setPlain ("effectSlot1Device", (float)device);
        // The title comes from the Device at the time of the rebuild, so each new Device needs
        // one.
        editor->rebuildEffectCards ();
        // Taken anew in each pass, because the rebuild above replaces the card.
        auto& card = *editor->effectGroups[0];
        const auto name = reverbDeviceNames ()[device] + " Reverb";
        EXPECT_EQ (card.effectSelector->text, name.toUpperCase ());
        card.infoButton->onClick ();
        ASSERT_NE (editor->toast, nullptr);
        // The toast keeps the mixed case of the name, while the selector shows it in capitals.
        EXPECT_EQ (editor->toast->title, name);
        EXPECT_TRUE (editor->toast->message.startsWith (effectCategoryName (2) + " effect."));
    }
}

TEST_F (EditorEffectsPageCards, AnEmptyChainShowsALargeAddButtonWithItsHint)
{
    // Both states run in one editor, empty first, so the second pass also shows that an already
    // visible button and hint are hidden again.
    for (const bool empty : {true, false})
    {
        SCOPED_TRACE (empty ? "empty" : "one effect");
        // Type 0 is an empty slot.
        setSlotType (0, empty ? 0 : 5);
        editor->rebuildEffectCards ();
        editor->resized ();
        auto& add = *editor->addEffectButton;
        auto& hint = *editor->addEffectHint;
        EXPECT_EQ (add.isVisible (), empty);
        EXPECT_EQ (hint.isVisible (), empty);
        // The placing below matters only while the two are shown.
        if (!empty)
            continue;
        EXPECT_EQ (hint.getText (), "Add an effect");
        // Large enough to find: more than twice the size of a card's corner buttons.
        EXPECT_GE (add.getWidth (), 32);
        EXPECT_GE (add.getHeight (), 32);
        // The hint reads beside the button, on its line, and its text fits.
        EXPECT_GE (hint.getX (), add.getRight ());
        // The centres are compared, not the tops, as button and hint may differ in height.
        EXPECT_EQ (hint.getBounds ().getCentreY (), add.getBounds ().getCentreY ());
        EXPECT_LE (hint.getFont ().getStringWidthFloat (hint.getText ()), (float)hint.getWidth ());
        EXPECT_TRUE (editor->contentComponent.getLocalBounds ().contains (hint.getBounds ()));
        // Below the header row.
        EXPECT_GE (add.getY (), editor->bypassButton->getBottom ());
    }
}

TEST_F (EditorEffectsPageCards, BypassButtonOnTheHeaderRowSwitchesTheChain)
{
    setSlotType (0, 5);
    editor->rebuildEffectCards ();
    editor->resized ();
    auto& bypass = *editor->bypassButton;
    auto& label = *editor->bypassLabel;
    ASSERT_TRUE (bypass.isVisible ());
    ASSERT_TRUE (label.isVisible ());
    // A lower limit only, so the button stays large enough to hit without fixing its exact size.
    EXPECT_GE (bypass.getWidth (), 18);
    EXPECT_GE (bypass.getHeight (), 18);
    // Above the first card, which it does not overlap.
    const auto& card = *editor->effectGroups[0];
    // The remove button sits at the top of the card, so the header row has to end above it.
    EXPECT_LE (bypass.getBottom (), card.removeButton->getY ());
    EXPECT_LE (label.getBottom (), card.removeButton->getY ());

    struct Step
    {
        bool click; // a click on the button, or the host sets the value
        float value;
        const char* text;
    };
    // The chain starts switched on, and each step asks for the opposite of the one before, so
    // every step is a real change. Clicks and host changes are both tried in both directions.
    for (const Step& step : {Step{true, 0.0f, "EFFECTS BYPASSED"}, Step{true, 1.0f, "EFFECTS ON"},
                             Step{false, 0.0f, "EFFECTS BYPASSED"}, Step{false, 1.0f, "EFFECTS ON"}})
    {
        SCOPED_TRACE (step.text);
        if (step.click)
            bypass.triggerClick ();
        else
            setPlain ("effectsEnabled", step.value);
        // triggerClick only posts the click, so nothing has happened until the message loop runs.
        // A value set by the host gets the same time to reach the button and the label.
        runMessageLoop (30);
        EXPECT_EQ (plain ("effectsEnabled"), step.value);
        EXPECT_EQ (bypass.getToggleState (), step.value >= 0.5f);
        EXPECT_EQ (label.getText (), step.text);
        // The text takes the accent colour while the chain is on and the disabled accent colour
        // while it is bypassed.
        EXPECT_EQ (label.findColour (juce::Label::textColourId),
                   step.value >= 0.5f ? editor->accentColours.primary : disabledAccentColours ().light);
    }

    // Off the effects page the header row is hidden.
    editor->showPage (mainPageIndex);
    EXPECT_FALSE (bypass.isVisible ());
    EXPECT_FALSE (label.isVisible ());
}

TEST_F (EditorEffectsPageCards, PresetMenuTicksTheCardsPreset)
{
    setSlotType (0, 1);
    editor->rebuildEffectCards ();
    const auto list = effectFactoryPresetsForSlot (InstrumentEffectType::Delay, editor->effectSlotValueReader (0));
    ASSERT_GE (list.size (), 3u);
    // Each row differs from the one applied just before it, so a tick left over from the previous
    // pass would be caught.
    for (const int row : {2, 0, (int)list.size () - 1})
    {
        SCOPED_TRACE (row);
        editor->applyEffectSlotPreset (0, InstrumentEffectType::Delay, row);
        // Items are numbered from 1, so row 2 is item 3. Comparing the whole list also proves that
        // no second item is ticked.
        EXPECT_EQ (tickedMenuItems (editor->effectPresetMenuFor (0, InstrumentEffectType::Delay)),
                   std::vector<int>{row + 1});
    }
    // A changed value makes the card CUSTOM: no row is ticked.
    setPlain ("effectSlot1Mix", 13.0f);
    // The rebuild makes the card compare its values with the rows again.
    editor->rebuildEffectCards ();
    EXPECT_TRUE (tickedMenuItems (editor->effectPresetMenuFor (0, InstrumentEffectType::Delay)).empty ());
}

TEST_F (EditorEffectsPageCards, SelectorPressDragOutAndReleaseClicks)
{
    // The control is tested by itself with hand-made events, apart from any card.
    EffectSelectorControl control ("DELAY", juce::Colours::blue);
    control.setBounds (0, 0, 100, 20);
    int clicks = 0;
    control.onClick = [&] { ++clicks; };
    auto source = juce::Desktop::getInstance ().getMainMouseSource ();
    const auto now = juce::Time::getCurrentTime ();
    auto event = [&] (juce::Point<float> p)
    {
        // Only the position varies. The press point stays at 5, 5, the click count is 1, and the
        // last argument says that the mouse was not dragged.
        return juce::MouseEvent (source, p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &control, &control, now, {5.0f, 5.0f},
                                 now, 1, false);
    };
    control.mouseEnter (event ({5.0f, 5.0f}));
    control.mouseDown (event ({5.0f, 5.0f}));
    EXPECT_TRUE (control.pressed);
    // Far outside the 100 by 20 control. The release still counts as a click, because the control
    // does not ask where the button was let go.
    control.mouseUp (event ({300.0f, 80.0f}));
    EXPECT_FALSE (control.pressed);
    EXPECT_EQ (clicks, 1);
}
} // namespace
} // namespace kelvo
