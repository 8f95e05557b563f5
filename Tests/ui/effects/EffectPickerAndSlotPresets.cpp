// The effect picker's panel, the selector texts, the effect selector control
// and name plate geometry and colours, and the slot preset lists, matching
// and index wrap: all without a window.

#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetLookup.h"
#include "ui/effects/EffectPicker.h"
#include "ui/effects/EffectSelectorControl.h"
#include "ui/effects/EffectSlotPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace kelvo
{
namespace
{
// Exercises the picker, the selector control and the slot preset rules by calling their layout,
// painting, click and lookup functions directly. Picker tests get their panel from makePanel,
// whose callbacks write the chosen type's number through the given pointers, so those ints must
// outlive the panel; a null pointer drops the choice. An empty filter lets every type through.
// Preset tests replace a live slot with a reader over a map, where an absent key stands for a
// parameter the slot does not have. The expected positions, colours and indices are written out as
// numbers, so a deliberate change of layout or rule has to be made here too.
EffectPickerPanel makePanel (bool offeredOnly, int* chosen = nullptr, int* presetChosen = nullptr)
{
    return EffectPickerPanel (
        juce::Colour (0xff3399cc), [chosen] (InstrumentEffectType t)
        { if (chosen != nullptr) *chosen = toInt (t); },
        offeredOnly ? EffectPickerPanel::Filter{isOfferedEffectType} : EffectPickerPanel::Filter{},
        [presetChosen] (InstrumentEffectType t, const EffectFactoryPreset&)
        { if (presetChosen != nullptr) *presetChosen = toInt (t); });
}

TEST (EffectPicker, OffersThirteenTypesInTypeOrderOnItsGrid)
{
    auto panel = makePanel (true);
    const std::vector<juce::String> expected{"DELAY",      "REVERB",     "PHASER",      "FLANGER",           "CHORUS",
                                             "DUAL ROTARY", "TREMOLO",   "RING MOD",    "COMPRESSOR",        "BITCRUSHER",
                                             "FREQUENCY SHIFTER", "DOPPLER ORBIT", "GRAPHIC EQ"};
    // The loops below index the buttons by position, so a wrong count must end the test first.
    ASSERT_EQ (panel.typeButtons.size (), expected.size ());
    for (size_t i = 0; i < expected.size (); ++i)
        EXPECT_EQ (panel.typeButtons[i]->text, expected[i]) << i;
    // The size is read before setBounds, so it is the one the panel chose for itself. Thirteen
    // types in three columns need five rows; the last starts at 36 + 4 x 36 = 180 and ends at 210,
    // which leaves 12 below it.
    EXPECT_EQ (panel.getWidth (), 470);
    EXPECT_EQ (panel.getHeight (), 222);
    panel.setBounds (0, 0, 470, 222);
    EXPECT_EQ (panel.closeButton->getBounds (), juce::Rectangle<int> (440, 8, 22, 22));
    // Columns repeat every 151 pixels: a 121 wide type button, a gap of 2, a 24 wide preset button
    // and a gap of 4.
    const int xs[] = {8, 159, 310};
    const int menuXs[] = {131, 282, 433};
    for (size_t i = 0; i < panel.typeButtons.size (); ++i)
    {
        // Integer division gives the row and i % 3 the column. Index 4 is row 1, column 1, so its
        // type button sits at (159, 72).
        const int y = 36 + (int)(i / 3) * 36;
        EXPECT_EQ (panel.typeButtons[i]->getBounds (), juce::Rectangle<int> (xs[i % 3], y, 121, 30)) << i;
        EXPECT_EQ (panel.presetButtons[i]->getBounds (), juce::Rectangle<int> (menuXs[i % 3], y, 24, 30)) << i;
        EXPECT_EQ (panel.presetButtons[i]->getTooltip (), "Choose an effect preset");
        EXPECT_TRUE (panel.presetButtons[i]->isEnabled ());
    }
}

TEST (EffectPicker, WithoutAFilterListsEveryType)
{
    auto panel = makePanel (false);
    EXPECT_EQ (panel.typeButtons.size (), 46u);
    // 46 types fill 16 rows, so the last one ends at 36 + 15 x 36 + 30 = 606, and the same 12
    // below it gives 618.
    EXPECT_EQ (panel.getHeight (), 618);
}

TEST (EffectPicker, ChoicesReachTheirCallbacksAndBadMenuResultsAreIgnored)
{
    // -1 is no type number, so it still being there proves that no callback ran.
    int chosen = -1, presetChosen = -1;
    auto panel = makePanel (true, &chosen, &presetChosen);
    // Closing must not count as a choice of either kind.
    panel.closeButton->onClick ();
    EXPECT_EQ (chosen, -1);
    EXPECT_EQ (presetChosen, -1);
    panel.typeButtons[4]->onClick ();
    // Button positions count from 0 and type numbers from 1, so button 4, "CHORUS", reports type
    // 5.
    EXPECT_EQ (chosen, 5);
    const auto list = curatedEffectPresetsForType (2);
    ASSERT_FALSE (list.empty ());
    // Menu results are one-based because a JUCE popup menu returns 0 when dismissed. Valid results
    // run from 1 to the list's size; 0 and size + 1 must both be ignored.
    panel.presetMenuResult (InstrumentEffectType::Reverb, list, 0);
    panel.presetMenuResult (InstrumentEffectType::Reverb, list, (int)list.size () + 1);
    EXPECT_EQ (presetChosen, -1);
    panel.presetMenuResult (InstrumentEffectType::Reverb, list, (int)list.size ());
    // The callback in makePanel records the type, not the row, so 2 means Reverb here.
    EXPECT_EQ (presetChosen, 2);

    // With an empty preset callback there is nobody to receive a preset, so the preset button is
    // disabled.
    EffectPickerPanel noPresets (juce::Colours::red, [] (InstrumentEffectType) {}, {}, {});
    EXPECT_FALSE (noPresets.presetButtons.front ()->isEnabled ());
}

TEST (EffectPicker, SelectorTextsAndOfferedTypes)
{
    EXPECT_EQ (effectTypeSelectorText (7), "DUAL ROTARY");
    EXPECT_EQ (effectTypeSelectorText (23), "PHASE MOD");
    EXPECT_EQ (effectTypeSelectorText (24), "COMB MOD");
    EXPECT_EQ (effectTypeSelectorText (1), "DELAY");
    int offered = 0;
    // The range starts at 0 so that None is counted too if it were ever offered.
    for (int t = 0; t <= 46; ++t)
        offered += isOfferedEffectType (static_cast<InstrumentEffectType> (t)) ? 1 : 0;
    EXPECT_EQ (offered, 13);
    EXPECT_FALSE (isOfferedEffectType (InstrumentEffectType::None));
}

TEST (EffectPicker, EveryTypeNameFitsItsButtonWhole)
{
    for (const bool offeredOnly : {true, false})
    {
        auto panel = makePanel (offeredOnly);
        // The font depends on the button's size, so the panel is laid out before any font is read.
        panel.setBounds (0, 0, 470, panel.getHeight ());
        for (auto& button : panel.typeButtons)
        {
            const auto font = button->textFont ();
            // The margin is taken off both sides, leaving the width the text may really use.
            const float room = (float)button->getWidth () - 2.0f * pickerTextMargin;
            EXPECT_GE (font.getHeight (), pickerMinimumTextHeight) << button->text;
            // Every name the editor's pickers offer fits; of the others only
            // those too long even at the smallest text are left to the ellipsis.
            const juce::Font smallest (pickerMinimumTextHeight, juce::Font::bold);
            // The unfiltered panel may hold names too wide even for the smallest text; those must
            // sit exactly at the minimum height rather than go below it.
            if (offeredOnly || smallest.getStringWidthFloat (button->text) <= room)
                EXPECT_LE (font.getStringWidthFloat (button->text), room) << button->text;
            else
                EXPECT_FLOAT_EQ (font.getHeight (), pickerMinimumTextHeight) << button->text;
            // Names that fit at the usual half-height text keep it.
            const juce::Font usual ((float)button->getHeight () * 0.5f, juce::Font::bold);
            // Guards both directions: text is not shrunk without need, and it is shrunk when the
            // usual size would overflow.
            if (usual.getStringWidthFloat (button->text) <= room)
                EXPECT_FLOAT_EQ (font.getHeight (), usual.getHeight ()) << button->text;
            else
                EXPECT_LT (font.getHeight (), usual.getHeight ()) << button->text;
        }
    }
    // The longest offered name is one that needs the smaller text.
    auto panel = makePanel (true);
    panel.setBounds (0, 0, 470, 222);
    const juce::Font usual (15.0f, juce::Font::bold);
    // Keeps the test above meaningful: if this name fitted at 15, half of the 30 pixel button, no
    // offered name might exercise the shrinking.
    EXPECT_GT (usual.getStringWidthFloat ("FREQUENCY SHIFTER"), 121.0f - 2.0f * pickerTextMargin);
}

TEST (EffectSelectorControl, ArrowsStandOutFromTheFill)
{
    const juce::Colour fill (52, 154, 186);
    EffectSelectorControl control ("PRESET", fill);
    control.createArrowButtons ();
    control.setBounds (0, 0, 200, 13);
    // The image matches the control's size and the control sits at the origin, so the arrows'
    // bounds can be used directly as pixel coordinates.
    juce::Image image (juce::Image::ARGB, 200, 13, true);
    {
        juce::Graphics g (image);
        // Paints the child components as well; the arrows are children, so painting the control
        // alone would leave them out.
        control.paintEntireComponent (g, true);
    }
    // Some pixel of each chevron differs clearly from the fill behind it.
    for (auto* arrow : {control.previousButton.get (), control.nextButton.get ()})
    {
        int contrasting = 0;
        const auto area = arrow->getBounds ();
        for (int y = area.getY (); y < area.getBottom (); ++y)
            for (int x = area.getX (); x < area.getRight (); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Sums the differences of the three colour channels, 765 at most. The limit of 150
                // skips faint edge pixels that are close to the fill.
                const int d = std::abs (p.getRed () - fill.getRed ()) + std::abs (p.getGreen () - fill.getGreen ())
                              + std::abs (p.getBlue () - fill.getBlue ());
                if (d > 150)
                    ++contrasting;
            }
        // A few pixels are enough, since at a height of 13 a chevron is thin and its exact shape
        // depends on the renderer.
        EXPECT_GT (contrasting, 3) << (arrow == control.previousButton.get () ? "<" : ">");
    }

    // In a label's style there is no fill: the arrows take the label's text
    // colour, as the text does, also when it changes later.
    juce::Label label;
    label.setColour (juce::Label::textColourId, juce::Colour (0xffd08040));
    control.useLabelStyle (label);
    EXPECT_EQ (control.previousButton->colour, juce::Colour (0xffd08040));
    EXPECT_EQ (control.nextButton->colour, juce::Colour (0xffd08040));
    control.labelTextColour = juce::Colour (0xff40a0d0);
    // The arrows hold their own colour, so after labelTextColour changes this call brings them
    // into line with it.
    control.refreshArrowInk ();
    EXPECT_EQ (control.nextButton->colour, juce::Colour (0xff40a0d0));
}

TEST (EffectSelectorControl, ArrowsAndTextAreaFollowTheWidth)
{
    struct Case
    {
        int width, prevX, prevW, nextX, nextW, textW;
    };
    // Both arrows stay 12 pixels from the control's ends. At width 200 the next arrow starts at
    // 200 - 12 - 16 = 172 and the text runs from 29 to 171, one pixel clear of each arrow. At
    // width 30 only 6 pixels remain between the margins: the previous arrow takes them, and the
    // next arrow and the text shrink to zero width instead of going negative.
    for (const auto& c : {Case{200, 12, 16, 172, 16, 142}, Case{30, 12, 6, 18, 0, 0}})
    {
        EffectSelectorControl control ("PRESET", juce::Colours::blue);
        control.createArrowButtons ();
        control.setBounds (0, 0, c.width, 20);
        EXPECT_EQ (control.previousButton->getBounds (), juce::Rectangle<int> (c.prevX, 0, c.prevW, 20));
        EXPECT_EQ (control.nextButton->getBounds (), juce::Rectangle<int> (c.nextX, 0, c.nextW, 20));
        EXPECT_EQ (control.textArea (), juce::Rectangle<int> (29, 0, c.textW, 20));
        EXPECT_EQ (control.previousButton->getTooltip (), "Previous effect preset");
        EXPECT_EQ (control.nextButton->getTooltip (), "Next effect preset");
    }
}

TEST (EffectSelectorControl, PressedAndHoverColoursAndArrowCallbacks)
{
    EffectSelectorControl control ("X", juce::Colour (52, 154, 186));
    EXPECT_EQ (control.currentFillColour (), juce::Colour (52, 154, 186));
    control.hover = true;
    EXPECT_EQ (control.currentFillColour (), juce::Colour (73, 164, 193));
    // Hover is still set here, so this also shows that pressed wins over hover.
    control.pressed = true;
    EXPECT_EQ (control.currentFillColour (), juce::Colour (44, 130, 157));
    control.enabledLook = false;
    // Both mouse states are cleared so that the disabled look alone decides the fill.
    control.pressed = false;
    control.hover = false;
    EXPECT_EQ (control.currentFillColour (), disabledAccentColours ().dark);

    int previous = 0, next = 0;
    control.onPrevious = [&] { ++previous; };
    control.onNext = [&] { ++next; };
    control.createArrowButtons ();
    control.previousButton->onClick ();
    control.nextButton->onClick ();
    // Clicking next twice and previous once gives different counts, so swapped callbacks would be
    // noticed.
    control.nextButton->onClick ();
    EXPECT_EQ (previous, 1);
    EXPECT_EQ (next, 2);
}

TEST (EffectSelectorCard, CaptionAreaAndNoClicks)
{
    EffectSelectorCard card ("DELAY", juce::Colours::white);
    card.setBounds (0, 0, 200, 30);
    // The caption keeps 22 pixels free on each side, 200 - 44 = 156, and uses the upper 18 of the
    // 30 pixel height.
    EXPECT_EQ (card.captionArea (), juce::Rectangle<int> (22, 0, 156, 18));
    // Both start as true so that the false results can only come from the call. With both false,
    // neither the card nor its children take clicks.
    bool self = true, children = true;
    card.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

// Turns a map into the reader the preset functions ask for slot values. The map is captured by
// value, so the reader stays valid after the temporary it was built from is gone. A missing key
// yields nullopt and not 0, which lets the tests tell an absent parameter from one at zero.
EffectSlotValueReader readerOf (std::map<juce::String, float> values)
{
    return [values] (const juce::String& key) -> std::optional<float>
    {
        if (auto it = values.find (key); it != values.end ())
            return it->second;
        return std::nullopt;
    };
}

TEST (EffectSlotPresets, ListsFollowTheRuleOfTheType)
{
    struct Case
    {
        // The type picks the rule, and the rule decides which of the values is read.
        InstrumentEffectType type;
        std::map<juce::String, float> values;
        std::vector<EffectFactoryPreset> expected;
    };
    // Doubler and Comb Modulator pick their list by a mode, the nearest whole number to value x 6
    // / 100: "C" at 40 gives 2.4, so mode 2 and list 1, and "F" at 66.7 gives mode 4 and list 1.
    // Pitch Shift reads Device, where 9 ends up on list 3. Chorus gives its curated list for
    // Device 3 and Device 0 alike.
    const std::vector<Case> cases{
        {InstrumentEffectType::Doubler, {{"C", 40.0f}}, doublerFactoryPresets (1)},
        {InstrumentEffectType::Doubler, {{"C", 25.0f}}, doublerFactoryPresets (1)}, // 1.5 rounds to even 2
        {InstrumentEffectType::Doubler, {{"C", 75.0f}}, doublerFactoryPresets (0)}, // 4.5 rounds to 4
        {InstrumentEffectType::CombModulator, {{"F", 66.7f}}, combModulatorFactoryPresets (1)},
        {InstrumentEffectType::CombModulator, {{"F", 50.0f}}, combModulatorFactoryPresets (0)},
        {InstrumentEffectType::PitchShift, {{"Device", 9.0f}}, pitchShiftFactoryPresets (3)},
        {InstrumentEffectType::Chorus, {{"Device", 3.0f}}, curatedEffectPresetsForType (5)},
        {InstrumentEffectType::Chorus, {{"Device", 0.0f}}, curatedEffectPresetsForType (5)},
    };
    for (size_t i = 0; i < cases.size (); ++i)
    {
        const auto list = effectFactoryPresetsForSlot (cases[i].type, readerOf (cases[i].values));
        EXPECT_FALSE (list.empty ()) << i;
        EXPECT_EQ (list, cases[i].expected) << i;
    }
    // If the two Doubler lists were equal, the cases above could not show which one was picked.
    EXPECT_NE (doublerFactoryPresets (0), doublerFactoryPresets (1));
    // These types have no slot presets: the result is an empty list, even with a reader that knows
    // no values.
    EXPECT_TRUE (effectFactoryPresetsForSlot (static_cast<InstrumentEffectType> (42), readerOf ({})).empty ());
    EXPECT_TRUE (effectFactoryPresetsForSlot (static_cast<InstrumentEffectType> (43), readerOf ({})).empty ());
}

TEST (EffectSlotPresets, MatchingToleratesAHundredthAndIndicesWrap)
{
    std::vector<EffectFactoryPreset> rows;
    // Five rows share Mix 50 and Device 1 and differ only in "A", which runs 0, 10, 20, 30, 40.
    // The row index is therefore "A" / 10.
    for (int i = 0; i < 5; ++i)
        rows.emplace_back ("Row " + juce::String (i), EffectPresetValues{{"Mix", 50.0f}, {"A", 10.0f * (float)i}}, 1);
    // 30.005 is 0.005 away from row 3 and matches; 30.02 is 0.02 away and matches nothing, which
    // gives -1.
    EXPECT_EQ (matchEffectSlotPresetIndex (rows, readerOf ({{"Mix", 50.0f}, {"A", 30.005f}, {"Device", 1.0f}})), 3);
    EXPECT_EQ (matchEffectSlotPresetIndex (rows, readerOf ({{"Mix", 50.0f}, {"A", 30.02f}, {"Device", 1.0f}})), -1);
    // Wrong Device: no match; missing parameters count as matching.
    EXPECT_EQ (matchEffectSlotPresetIndex (rows, readerOf ({{"Mix", 50.0f}, {"A", 30.0f}, {"Device", 2.0f}})), -1);
    // Neither Mix nor Device can be read here, so "A" alone decides and picks row 2.
    EXPECT_EQ (matchEffectSlotPresetIndex (rows, readerOf ({{"A", 20.0f}})), 2);

    EXPECT_EQ (wrapEffectPresetIndex (-1, 5), 4);
    EXPECT_EQ (wrapEffectPresetIndex (5, 5), 0);
    // C++ gives -12 % 5 as -2, so a plain remainder is not enough; the wrapped index is -2 + 5 =
    // 3.
    EXPECT_EQ (wrapEffectPresetIndex (-12, 5), 3);
    // An empty list has no valid index, so the result is -1 and there is no division by zero.
    EXPECT_EQ (wrapEffectPresetIndex (0, 0), -1);
    // Slots count from 0 in code and from 1 in parameter names.
    EXPECT_EQ (effectSlotParameterPrefix (2), "effectSlot3");
}

TEST (EffectSlotPresets, RowsWithoutADeviceAreRecognisedOnDeviceZero)
{
    // Rows of a per-Device table store no Device; applying one puts the slot on Device 0.
    const std::vector<EffectFactoryPreset> rows{EffectFactoryPreset ("Wide", {{"A", 10.0f}}, -1),
                                                EffectFactoryPreset ("Narrow", {{"A", 20.0f}}, -1)};
    struct Case
    {
        float device;
        float a;
        int expected;
    };
    // A stored mode of -1 is treated as Device 0, not as "any device": "A" at 20 finds row 1 on
    // Device 0 but nothing on Device 1. The last case has the right Device and a value that no row
    // holds.
    for (const auto& c : {Case{0.0f, 20.0f, 1}, Case{0.0f, 10.0f, 0}, Case{1.0f, 20.0f, -1}, Case{0.0f, 30.0f, -1}})
        EXPECT_EQ (matchEffectSlotPresetIndex (rows, readerOf ({{"Device", c.device}, {"A", c.a}})), c.expected)
            << c.device << " " << c.a;
}

TEST (EffectSlotPresets, CompressorRowsFollowTheDeviceItsFSelects)
{
    // F is 25 x Device on the Compressor's character control.
    struct Case
    {
        float f;
        int device;
    };
    // The last two cases lie between steps: 37.5 / 25 is 1.5 and rounds to the even 2, and 12.4 /
    // 25 is 0.496 and rounds down to 0.
    for (const auto& c : {Case{0.0f, 0}, Case{25.0f, 1}, Case{50.0f, 2}, Case{75.0f, 3}, Case{100.0f, 4},
                          Case{37.5f, 2}, Case{12.4f, 0}})
    {
        // The reader knows only "F", so the Device must be derived from it and not read from the
        // slot.
        const auto list = effectFactoryPresetsForSlot (InstrumentEffectType::Compressor, readerOf ({{"F", c.f}}));
        const auto rows = compressorFactoryPresets (c.device);
        ASSERT_EQ (list.size (), rows.size ()) << c.f;
        for (size_t i = 0; i < list.size (); ++i)
        {
            EXPECT_EQ (list[i].name, rows[i].name) << c.f;
            // The rows carry the derived Device in their mode, which is what the matching compares
            // with the slot's Device.
            EXPECT_EQ (list[i].mode, c.device) << c.f;
            EXPECT_EQ (list[i].values.size (), 17u) << c.f;
        }
    }
    // Device 0's rows are the curated Compressor list.
    EXPECT_EQ (effectFactoryPresetsForSlot (InstrumentEffectType::Compressor, readerOf ({{"F", 0.0f}})),
               curatedEffectPresetsForType (11));
}
} // namespace
} // namespace kelvo
