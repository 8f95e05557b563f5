// The effect picker as it opens from the Effects page of an editor in a
// window: a call-out box inside the editor, which a type button's click
// closes after the effect has been added.

#include "EditorTestSupport.h"

#include "ui/effects/EffectPicker.h"
#include "ui/effects/editor/EffectsPageMembers.h"

#include <cstdlib>

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// Returns the first descendant of the type, or null. A child is tested before its own descendants
// and those before the next sibling; the root itself is not tested. With two matches open at once
// the earlier one wins, so tests close one box before looking for the next.
template <typename Type> Type* findChild (juce::Component& root)
{
    for (auto* child : root.getChildren ())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* deeper = findChild<Type> (*child))
            return deeper;
    }
    return nullptr;
}

class EffectPickerInAnEditorWindow : public EditorInAWindowTest
{
protected:
    // Opens the picker with the add button, as a click does.
    juce::CallOutBox* openPicker ()
    {
        auto* add = editor->addEffectButton.get ();
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // pointer. The failure is recorded here and null returned, which the callers then assert
        // on.
        EXPECT_NE (add, nullptr);
        if (add == nullptr)
            return nullptr;
        EXPECT_TRUE (add->isShowing ());
        // The click is posted as a message rather than handled at once, so the message loop has to
        // run before there is a box to find.
        add->triggerClick ();
        runMessageLoop (100);
        return findChild<juce::CallOutBox> (*editor);
    }
};

TEST_F (EffectPickerInAnEditorWindow, AddButtonOpensThePickerInsideTheEditorAndCloseAddsNothing)
{
    auto* box = openPicker ();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isShowing ());
    // Being a child of the editor, the box has its bounds in the editor's coordinates, which is
    // what allows the containment check against the local bounds.
    EXPECT_EQ (box->getParentComponent (), editor.get ());
    EXPECT_TRUE (editor->getLocalBounds ().contains (box->getBounds ()));
    auto* panel = findChild<EffectPickerPanel> (*box);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->typeButtons.size (), 13u);
    EXPECT_EQ (panel->getWidth (), 470);
    EXPECT_EQ (panel->getHeight (), 222);
    // Nothing is added by opening it, nor by its close button, which closes it.
    juce::Component::SafePointer<juce::Component> boxPointer (box);
    panel->closeButton->triggerClick ();
    runMessageLoop (100);
    // The safe pointer turns null when the component is deleted, so this tells a destroyed box
    // from one that is merely hidden. The raw box and panel pointers are dangling from here on.
    EXPECT_EQ (boxPointer.getComponent (), nullptr);
    EXPECT_EQ (plain ("effectSlot1Type"), 0.0f);
    EXPECT_TRUE (editor->effectGroups.empty ());
}

TEST_F (EffectPickerInAnEditorWindow, ChoosingATypeAddsTheEffectAndClosesTheBox)
{
    ASSERT_TRUE (editor->effectGroups.empty ());
    auto* box = openPicker ();
    ASSERT_NE (box, nullptr);
    juce::Component::SafePointer<juce::Component> boxPointer (box);
    auto* panel = findChild<EffectPickerPanel> (*box);
    ASSERT_NE (panel, nullptr);
    // The list size stands for "not found": were Chorus missing from 13 listed types, the index
    // would stay 13 and fail the check against 13 buttons instead of reading past the end. Buttons
    // and listed types share their indices.
    size_t chorus = panel->listedTypes.size ();
    for (size_t i = 0; i < panel->listedTypes.size (); ++i)
        if (panel->listedTypes[i] == InstrumentEffectType::Chorus)
            chorus = i;
    ASSERT_LT (chorus, panel->typeButtons.size ());
    panel->typeButtons[chorus]->triggerClick ();
    runMessageLoop (100);

    EXPECT_EQ (plain ("effectSlot1Type"), (float)toInt (InstrumentEffectType::Chorus));
    EXPECT_EQ (boxPointer.getComponent (), nullptr);
    EXPECT_EQ (findChild<juce::CallOutBox> (*editor), nullptr);
    ASSERT_EQ (editor->effectGroups.size (), 1u);
    // Slots count from 0 here but from 1 in parameter names, so slot 0 belongs to effectSlot1Type.
    EXPECT_EQ (editor->effectGroups.front ()->slot, 0);
    EXPECT_EQ (editor->effectGroups.front ()->type, toInt (InstrumentEffectType::Chorus));
}

TEST_F (EffectPickerInAnEditorWindow, OnlyTheReplacePickerSelectsTheCardsType)
{
    // The add picker has no current type.
    auto* addBox = openPicker ();
    ASSERT_NE (addBox, nullptr);
    auto* addPanel = findChild<EffectPickerPanel> (*addBox);
    ASSERT_NE (addPanel, nullptr);
    for (auto& button : addPanel->typeButtons)
        EXPECT_FALSE (button->selected) << button->text;
    addPanel->closeButton->triggerClick ();
    runMessageLoop (100);

    // Two types are tried so that a picker which marks the same button whatever the card holds
    // fails on one of them. The second pass overwrites the same slot, so there is still one card.
    for (const auto type : {InstrumentEffectType::Chorus, InstrumentEffectType::Delay})
    {
        SCOPED_TRACE (toInt (type));
        setPlain ("effectSlot1Type", (float)toInt (type));
        // The cards are rebuilt and laid out by hand after the parameter is written, so the
        // selector fetched below belongs to the new type. It is looked up anew in each pass
        // because a rebuild can replace the group that owned the last one.
        editor->rebuildEffectCards ();
        editor->resized ();
        ASSERT_EQ (editor->effectGroups.size (), 1u);
        auto* selector = editor->effectGroups.front ()->effectSelector.get ();
        ASSERT_NE (selector, nullptr);
        selector->onClick ();
        runMessageLoop (100);
        auto* box = findChild<juce::CallOutBox> (*editor);
        ASSERT_NE (box, nullptr);
        auto* panel = findChild<EffectPickerPanel> (*box);
        ASSERT_NE (panel, nullptr);
        int selected = 0;
        for (size_t i = 0; i < panel->typeButtons.size (); ++i)
        {
            EXPECT_EQ (panel->typeButtons[i]->selected, panel->listedTypes[i] == type) << panel->typeButtons[i]->text;
            selected += panel->typeButtons[i]->selected ? 1 : 0;
        }
        // The comparison for each button would also pass if the type were not listed at all, with
        // nothing selected, or listed twice. The count rules out both.
        EXPECT_EQ (selected, 1);
        panel->closeButton->triggerClick ();
        runMessageLoop (100);
    }
}
} // namespace
} // namespace kelvo
