// An effect card's PRESET selector: the arrows from CUSTOM and past either
// end, the menu of the slot's rows, applying a row without moving the page,
// and the rows recognised again after a rebuild.

#include "EditorTestSupport.h"

#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetLookup.h"
#include "ui/effects/EffectPresetMenu.h"
#include "ui/effects/editor/EffectsPageMembers.h"
#include "ui/sounddesign/EffectFactoryPresetWriter.h"

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// The processor, the editor, and the plain and setPlain parameter access come from the base
// fixture. The helpers below look up cards and rows at the time of each call, because applying a
// row or rebuilding the page can replace the cards, and a change of Device can change the list
// that a slot offers.
class EditorEffectPresetSelector : public EffectsPageEditorTest
{
protected:

    // A failed ASSERT inside a helper returns from the helper only, so the calling test is marked
    // failed but runs on.
    void occupy (int slot, InstrumentEffectType type) { ASSERT_TRUE (processor->setEffectSlotType (slot, type)); }
    // Searches by the card's own slot number, not by position, since the cards are packed and a
    // free slot has none. The card still belongs to the editor, so ask again after anything that
    // may rebuild the page.
    EffectGroup* cardOf (int slot)
    {
        for (auto& card : editor->effectGroups)
            if (card != nullptr && card->slot == slot)
                return card.get ();
        return nullptr;
    }
    // The rows depend on the slot's present values as well as on its type, which is why the reader
    // is passed. For a Compressor on Device 1 this is a different list from the one on Device 0.
    std::vector<EffectFactoryPreset> listOf (int slot, InstrumentEffectType type)
    {
        return effectFactoryPresetsForSlot (type, editor->effectSlotValueReader (slot));
    }
    // The slot holds every value of the completed row, and its Device.
    void expectSlotHolds (int slot, InstrumentEffectType type, const EffectFactoryPreset& row)
    {
        // A stored row may leave out its Device (mode -1), so the slot is compared with the
        // completed row and not with the raw one.
        const auto completed = normalizeEffectFactoryPreset (toInt (type), row);
        const auto prefix = effectSlotParameterPrefix (slot);
        for (const auto& [key, value] : completed.values)
            EXPECT_NEAR (plain (prefix + key), value, 0.01f) << row.name << " " << key;
        EXPECT_EQ (plain (prefix + "Device"), (float)completed.mode) << row.name;
    }

    FreshHome home;
};

TEST_F (EditorEffectPresetSelector, ArrowsFromCustomAndPastEitherEnd)
{
    constexpr auto phaser = InstrumentEffectType::Phaser;
    occupy (0, phaser);
    const auto list = listOf (0, phaser);
    // With at least three rows the expected results 0, 1 and last are three different numbers, so
    // no case can pass by landing on another case's row.
    ASSERT_GE (list.size (), 3u);
    const int last = (int)list.size () - 1;

    struct Case
    {
        const char* what;
        int from; // -1: CUSTOM, else the row shown first
        bool next;
        int expected;
    };
    // All cases share one slot, and each sets its own starting point first. CUSTOM going back is
    // the special one: with 3 rows, plain wrapping of -1 - 1 would give row 1, but row 2, the
    // last, is wanted.
    for (const auto& c :
         {Case{"CUSTOM, next", -1, true, 0}, Case{"CUSTOM, previous", -1, false, last},
          Case{"last, next", last, true, 0}, Case{"first, previous", 0, false, last}, Case{"first, next", 0, true, 1}})
    {
        if (c.from < 0)
        {
            // A knob no row holds.
            setPlain ("effectSlot1A", 13.37f);
            // Setting the parameter does not make the card look for a matching row here; the
            // rebuild does, and finds none.
            editor->rebuildEffectCards ();
            ASSERT_NE (cardOf (0), nullptr);
            ASSERT_EQ (cardOf (0)->presetIndex, -1) << c.what;
            ASSERT_EQ (cardOf (0)->presetSelector->text, "CUSTOM") << c.what;
        }
        else
        {
            editor->applyEffectSlotPreset (0, phaser, c.from);
            ASSERT_EQ (cardOf (0)->presetIndex, c.from) << c.what;
        }
        // This reference is for the one click only. Stepping applies a row, which may replace the
        // card and its selector with it.
        auto& selector = *cardOf (0)->presetSelector;
        if (c.next)
            selector.onNext ();
        else
            selector.onPrevious ();
        // Looked up again for that reason, and checked before use.
        auto* card = cardOf (0);
        ASSERT_NE (card, nullptr);
        EXPECT_EQ (card->presetIndex, c.expected) << c.what;
        EXPECT_EQ (card->presetSelector->text, list[(size_t)c.expected].name.toUpperCase ()) << c.what;
        // The name alone could be right while the knobs were left behind, so the parameters are
        // compared too.
        expectSlotHolds (0, phaser, list[(size_t)c.expected]);
    }
    // Applying rows writes values within the effect and must leave its type alone.
    EXPECT_EQ (processor->getEffectSlotType (0), phaser);
}

TEST_F (EditorEffectPresetSelector, MenuNamesTheRowsAsStored)
{
    occupy (0, InstrumentEffectType::Distortion);
    const auto list = listOf (0, InstrumentEffectType::Distortion);
    ASSERT_FALSE (list.empty ());
    // The check below can only tell stored from upper-cased names if one differs.
    bool anyLowerCase = false;
    for (const auto& row : list)
        anyLowerCase = anyLowerCase || row.name != row.name.toUpperCase ();
    ASSERT_TRUE (anyLowerCase);

    const auto menu = makeEffectPresetMenu (list);
    // Counts the items as they are met. The check inside the loop stops a menu that is too long
    // from reading past the list, and the check after it catches one that is too short.
    size_t n = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next ();)
    {
        const auto& item = it.getItem ();
        ASSERT_LT (n, list.size ());
        // Item numbers start at 1 because a popup menu reports 0 when it is dismissed, so row 0
        // has to be item 1.
        EXPECT_EQ (item.itemID, (int)n + 1);
        EXPECT_EQ (item.text, list[n].name);
        EXPECT_TRUE (item.isEnabled);
        // Built from the list alone, the menu has no current row to mark.
        EXPECT_FALSE (item.isTicked);
        EXPECT_FALSE (item.isSeparator);
        EXPECT_FALSE (item.isSectionHeader);
        EXPECT_EQ (item.subMenu, nullptr);
        ++n;
    }
    EXPECT_EQ (n, list.size ());
    EXPECT_EQ (makeEffectPresetMenu ({}).getNumItems (), 0);

    // Results: dismissed (0) chooses nothing; item k chooses row k - 1.
    EXPECT_EQ (effectPresetMenuChoice (0), -1);
    // Any result below 1 means no choice: -3 gives -1, not the -4 that subtracting one would give.
    EXPECT_EQ (effectPresetMenuChoice (-3), -1);
    EXPECT_EQ (effectPresetMenuChoice (1), 0);
    EXPECT_EQ (effectPresetMenuChoice ((int)list.size ()), (int)list.size () - 1);

    // A Tuner has no rows: nothing to apply, the card stays CUSTOM.
    occupy (1, static_cast<InstrumentEffectType> (42));
    editor->rebuildEffectCards ();
    EXPECT_TRUE (listOf (1, static_cast<InstrumentEffectType> (42)).empty ());
    // Row 0 would be valid in any list that has rows, so the unchanged knob shows that the empty
    // list is checked before the row is taken.
    const auto before = plain ("effectSlot2A");
    editor->applyEffectSlotPreset (1, static_cast<InstrumentEffectType> (42), 0);
    EXPECT_EQ (plain ("effectSlot2A"), before);
    ASSERT_NE (cardOf (1), nullptr);
    EXPECT_EQ (cardOf (1)->presetSelector->text, "CUSTOM");
}

TEST_F (EditorEffectPresetSelector, ApplyingKeepsTheScrollPosition)
{
    // One effect for each of the eight slots, so that the page is as full as it can be.
    const InstrumentEffectType types[] = {InstrumentEffectType::Delay,   InstrumentEffectType::Reverb,
                                          InstrumentEffectType::Chorus,  InstrumentEffectType::Phaser,
                                          InstrumentEffectType::Flanger, InstrumentEffectType::Tremolo,
                                          InstrumentEffectType::Doubler, InstrumentEffectType::Compressor};
    // A plug-in window lower than the page, so that there is something to scroll.
    editor.reset ();
    // The old editor is gone by now. It was opened on a reference to the old processor, so it has
    // to be destroyed before that processor is replaced.
    processor = makeProcessor (false);
    editor = openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    editor->setSize (726, 527);
    editor->showEffectsPageOrToggleBypass ();
    editor->setSize (726, 360);
    for (int s = 0; s < 8; ++s)
        occupy (s, types[s]);
    editor->rebuildEffectCards ();
    // Lays out the new cards, so that the content height read below is the height of the full
    // page.
    editor->resized ();
    auto& viewport = editor->instrumentViewport;
    ASSERT_NE (viewport.getViewedComponent (), nullptr);
    const int maxY = juce::jmax (0, viewport.getViewedComponent ()->getHeight () - viewport.getViewHeight ());
    // If nothing could scroll, y would be jmin (120, 0) = 0 and a page that jumped to the top
    // would still pass.
    ASSERT_GT (maxY, 0);
    const int y = juce::jmin (120, maxY);
    viewport.setViewPosition (0, y);

    editor->applyEffectSlotPreset (2, InstrumentEffectType::Chorus, 1);
    EXPECT_EQ (viewport.getViewPositionY (), y);
    // A jump could also come from work posted to the message queue, so the position is checked at
    // once and again after the queue has run.
    runMessageLoop (50);
    EXPECT_EQ (viewport.getViewPositionY (), y);
    ASSERT_NE (cardOf (2), nullptr);
    EXPECT_EQ (cardOf (2)->presetIndex, 1);
    expectSlotHolds (2, InstrumentEffectType::Chorus, listOf (2, InstrumentEffectType::Chorus)[1]);
}

TEST_F (EditorEffectPresetSelector, RowsWithoutADeviceAreShownAgainAfterARebuild)
{
    // Doubler rows carry no Device; a slot on Device 0 holding one shows its name.
    occupy (0, InstrumentEffectType::Doubler);
    // The row itself says nothing about Device, so the test sets it.
    setPlain ("effectSlot1Device", 0.0f);
    const auto rows = listOf (0, InstrumentEffectType::Doubler);
    ASSERT_GE (rows.size (), 4u);
    // Set by hand, knob by knob, as a user or a host could.
    const auto& row = rows[3];
    // A mode of -1 marks a row that names no Device.
    ASSERT_EQ (row.mode, -1);
    for (const auto& [key, value] : row.values)
        setPlain ("effectSlot1" + key, value);
    ASSERT_EQ (listOf (0, InstrumentEffectType::Doubler), rows) << "the knobs keep the slot on the same list";
    // The lookup shows the first row whose values match, so this is 3 unless an earlier row holds
    // the same values.
    int expected = -1;
    for (size_t i = 0; i < rows.size () && expected < 0; ++i)
        if (rows[i].values == row.values)
            expected = (int)i;

    // The second pass rebuilds with nothing changed in between, so the match has to come from the
    // slot's values each time.
    for (int rebuild = 0; rebuild < 2; ++rebuild)
    {
        editor->rebuildEffectCards ();
        ASSERT_NE (cardOf (0), nullptr);
        EXPECT_EQ (cardOf (0)->presetIndex, expected);
        EXPECT_EQ (cardOf (0)->presetSelector->text, row.name.toUpperCase ());
    }

    // Applied through the arrows' path, a row of the list is recognised the same way.
    editor->applyEffectSlotPreset (0, InstrumentEffectType::Doubler, 1);
    editor->rebuildEffectCards ();
    EXPECT_EQ (cardOf (0)->presetSelector->text, rows[1].name.toUpperCase ());
}

TEST_F (EditorEffectPresetSelector, CompressorRowOfAnotherDeviceIsShownAfterARebuild)
{
    occupy (1, InstrumentEffectType::Compressor);
    // Written straight through the processor, so the card learns nothing of it until the rebuild.
    // The prefix is passed without a number because the slot index, here 1 for effectSlot2, is a
    // separate argument.
    applyEffectFactoryPreset (*processor, 1, InstrumentEffectType::Compressor, compressorFactoryPresets (1)[0],
                              "effectSlot");
    EXPECT_EQ (plain ("effectSlot2Device"), 1.0f);
    EXPECT_EQ (plain ("effectSlot2F"), 25.0f);
    editor->rebuildEffectCards ();
    ASSERT_NE (cardOf (1), nullptr);
    EXPECT_EQ (cardOf (1)->presetSelector->text, "GENTLE");
    // Row 0 of the Device 1 list. Had the rebuild looked in the Device 0 list, the name would not
    // be found there under this Device.
    EXPECT_EQ (cardOf (1)->presetIndex, 0);

    // The arrows then step through the VCA rows.
    cardOf (1)->presetSelector->onNext ();
    const auto vca = compressorFactoryPresets (1);
    EXPECT_EQ (cardOf (1)->presetSelector->text, vca[1].name.toUpperCase ());
    // Relies on the second pair of this row being the one for knob A.
    EXPECT_EQ (plain ("effectSlot2A"), vca[1].values[1].second);
    EXPECT_EQ (plain ("effectSlot2Device"), 1.0f);
    editor->rebuildEffectCards ();
    EXPECT_EQ (cardOf (1)->presetIndex, 1);

    // A Device 0 row: F 0 and Device 0, as before.
    applyEffectFactoryPreset (*processor, 1, InstrumentEffectType::Compressor, compressorFactoryPresets (0)[2],
                              "effectSlot");
    editor->rebuildEffectCards ();
    EXPECT_EQ (plain ("effectSlot2Device"), 0.0f);
    EXPECT_EQ (plain ("effectSlot2F"), 0.0f);
    // The index counts within the list of the Device now set, so going back to Device 0 makes row
    // 2 mean a row of the other list.
    EXPECT_EQ (cardOf (1)->presetIndex, 2);
    EXPECT_EQ (cardOf (1)->presetSelector->text, compressorFactoryPresets (0)[2].name.toUpperCase ());
}
} // namespace
} // namespace kelvo
