// The MPE input section's rules apart from the editor: what each input-mode
// preset writes, what a manual edit saves, the grid of the eight input
// controls and the write limit of the expression-input file.

#include "ui/editor/MpeInputSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvo
{
namespace
{
using S = ExpressionInputSettings;

// A saved custom set that no preset writes, so that a test sees whether it
// was kept or replaced.
S savedWithCustomSet ()
{
    // The lists below show the order of the 15 values: 0 to 5 are mode, bend, MPE bend, lower,
    // upper and slide CC, 6 is the preset index, 7 the slide mode, and 8 to 14 the custom set,
    // which has the same order without a preset index.
    S s;
    const int custom[] = {3, 5, 24, 4, 9, 20, 2};
    for (int i = 0; i < 7; ++i)
        s.values[(size_t)(S::customExpressionMode + i)] = custom[i];
    return s;
}

// What the controls show: values of no preset either.
S shownByTheControls (int presetIndex)
{
    S s;
    // The preset index sits at position 6, between slide CC and slide mode, so this list has eight
    // entries where the custom set has seven.
    const int shown[] = {2, 7, 30, 11, 12, 1, presetIndex, 2};
    for (int i = 0; i < 8; ++i)
        s.values[(size_t)i] = shown[i];
    return s;
}

TEST (MpeInputPresetRules, EveryPresetWritesItsRowAndKeepsTheSavedCustomSet)
{
    struct Row
    {
        int index;
        const char* name;
        int mode, bend, mpeBend, lower, upper, slideCc, slideMode;
    };
    const Row rows[] = {
        {1, "MPE LOWER 15", 1, 2, 48, 15, 15, 74, 1},   {2, "MPE LOWER 7", 1, 2, 48, 7, 15, 74, 1},
        {3, "MPE UPPER 7", 2, 2, 48, 15, 7, 74, 1},     {4, "MPE BOTH 7 + 7", 4, 2, 48, 7, 7, 74, 1},
        {5, "MULTI-CHANNEL 12", 3, 12, 48, 15, 15, 74, 1}, {6, "AUTO / RPN", 4, 2, 48, 7, 7, 74, 1},
        {7, "STANDARD MIDI", 0, 2, 48, 15, 15, 74, 1},
    };
    // The shown bend ranges, member counts, slide CC and slide mode occur in no row below, so any
    // of them left over in the result makes the comparison fail.
    const auto saved = savedWithCustomSet ();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_STREQ (inputModePresets ()[(size_t)row.index].name, row.name);
        const auto s = settingsForInputModePreset (shownByTheControls (row.index), row.index, saved);
        // Row lists the preset index first for reading; here it moves to position 6, where the
        // settings keep it.
        const std::vector<int> expected{row.mode,   row.bend,  row.mpeBend, row.lower, row.upper,
                                        row.slideCc, row.index, row.slideMode};
        EXPECT_EQ (std::vector<int> (s.values.begin (), s.values.begin () + 8), expected);
        EXPECT_EQ (std::vector<int> (s.values.begin () + 8, s.values.end ()),
                   std::vector<int> (saved.values.begin () + 8, saved.values.end ()));
    }
}

TEST (MpeInputPresetRules, CustomRestoresTheSavedSetAndAnUnknownIndexKeepsTheMode)
{
    const auto saved = savedWithCustomSet ();
    // Index 0 copies the saved seven values to positions 0 to 5 and 7, writes 0 at position 6 and
    // leaves the saved set itself unchanged.
    const auto custom = settingsForInputModePreset (shownByTheControls (0), 0, saved);
    EXPECT_EQ (std::vector<int> (custom.values.begin (), custom.values.end ()),
               (std::vector<int>{3, 5, 24, 4, 9, 20, 0, 2, 3, 5, 24, 4, 9, 20, 2}));

    // Outside 0..7 the shown mode stays and everything else takes the defaults.
    const auto unknown = settingsForInputModePreset (shownByTheControls (9), 9, saved);
    // Mode 2 comes from the controls and the index 9 is stored as given; the shown 7, 30, 11, 12,
    // 1 and the slide mode 2 are replaced by 2, 48, 15, 15, 74 and 1.
    EXPECT_EQ (std::vector<int> (unknown.values.begin (), unknown.values.begin () + 8),
               (std::vector<int>{2, 2, 48, 15, 15, 74, 9, 1}));
}

TEST (MpeInputPresetRules, AManualEditBecomesTheCustomSetAndSelectsCustom)
{
    // The controls stood on preset 4. The edit turns position 6 to 0 and copies the other seven
    // shown values to 8 to 14, so choosing custom later brings back this same set.
    const auto s = settingsForManualEdit (shownByTheControls (4));
    EXPECT_EQ (std::vector<int> (s.values.begin (), s.values.end ()),
               (std::vector<int>{2, 7, 30, 11, 12, 1, 0, 2, 2, 7, 30, 11, 12, 1, 2}));
}

TEST (MpeInputPresetRules, InfoTextsEndWithTheDisclaimer)
{
    for (int i = 0; i < numInputModePresets; ++i)
    {
        const auto text = inputModePresetInfoText (i);
        EXPECT_TRUE (text.startsWith (inputModePresets ()[(size_t)i].description)) << i;
        EXPECT_TRUE (text.endsWith (". Examples only; no affiliation or endorsement.")) << i;
    }
    // One past the last preset gives an empty text instead of reading beyond the table.
    EXPECT_TRUE (inputModePresetInfoText (8).isEmpty ());
}

//==============================================================================
struct GridControls
{
    GridControls ()
    {
        for (auto& c : cells)
        {
            c.caption = std::make_unique<juce::Label> ();
            c.control = std::make_unique<juce::Slider> ();
        }
        // The pointers lead into this object's own cells, so a GridControls has to stay where it
        // was made: after a move they would still point at the old object.
        for (size_t i = 0; i < cells.size (); ++i)
            pointers[i] = &cells[i];
    }
    std::array<LabelledControl, 8> cells;
    std::array<LabelledControl*, 8> pointers{};
};

TEST (MpeInputGrid, FourColumnsTwoRowsFromTheAreaWidth)
{
    const juce::Rectangle<int> areas[] = {{14, 60, 500, 400}, {14, 14, 343, 300}, {20, 30, 364, 100}};
    const char* const texts[] = {"MIDI\nCHANNEL", "INPUT",          "PITCH RANGE", "MPE RANGE",
                                 "LOWER\nMEMBERS", "UPPER\nMEMBERS", "SLIDE CC",    "SLIDE MODE"};
    for (const auto& area : areas)
    {
        SCOPED_TRACE (area.toString ());
        GridControls grid;
        const auto below = layoutInputControlGrid (area, grid.pointers);
        // Three gaps of 14 come off the width and the rest is divided by four, rounding down: 500
        // gives 458 / 4 = 114, and 343 gives 301 / 4 = 75.
        const int q = (area.getWidth () - 42) / 4;
        for (int i = 0; i < 8; ++i)
        {
            const int cx = area.getX () + (i % 4) * (q + 14);
            const int ry = area.getY () + (i / 4) * 109;
            const auto& c = grid.cells[(size_t)i];
            EXPECT_EQ (c.control->getBounds (), juce::Rectangle<int> (cx, ry + 18, q - 8, 77)) << i;
            // The card is q wide while the columns are q + 14 apart, which leaves 14 between
            // neighbouring cards. The control sits 4 pixels inside the card on either side.
            EXPECT_EQ (c.card, juce::Rectangle<int> (cx - 4, ry - 10, q, 115)) << i;
            // The caption is centred on the control but wider than it. The two halves are rounded
            // separately: q = 75 gives -44 + 33 = -11, the same offset as -64 + 53 for q = 114.
            EXPECT_EQ (c.caption->getBounds (),
                       juce::Rectangle<int> (cx - (q + 14) / 2 + (q - 8) / 2, ry - 10, q + 14, 28))
                << i;
            EXPECT_EQ (c.caption->getText (), texts[i]);
            EXPECT_FLOAT_EQ (c.caption->getMinimumHorizontalScale (), 0.5f);
        }
        // Two rows of 109 take up 218. The third area is just 100 high, so what remains has height
        // 0, not -118, and still starts 218 below the area's top.
        EXPECT_EQ (below, juce::Rectangle<int> (area.getX (), area.getY () + 218, area.getWidth (),
                                                juce::jmax (0, area.getHeight () - 218)));
    }
}

TEST (MpeInputGrid, AFiveHundredWideAreaGivesTheDocumentedCells)
{
    GridControls grid;
    const auto below = layoutInputControlGrid ({10, 40, 500, 300}, grid.pointers);
    // q = 114: cells 128 apart, controls 106 wide, captions 128 wide from 11 left.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (grid.cells[(size_t)i].control->getX (), 10 + 128 * i);
        EXPECT_EQ (grid.cells[(size_t)i].control->getWidth (), 106);
        EXPECT_EQ (grid.cells[(size_t)i].caption->getX (), 10 + 128 * i - 11);
        EXPECT_EQ (grid.cells[(size_t)i].caption->getWidth (), 128);
    }
    EXPECT_EQ (below.getY (), 40 + 218);
    EXPECT_EQ (below.getHeight (), 82);
}

TEST (MpeInputGrid, AbsentControlsAreSkipped)
{
    GridControls grid;
    // Two kinds of absence: a null entry leaves the whole cell out, so control 3 keeps its empty
    // bounds, while a cell without a caption still has its control placed. Neither shifts the
    // other cells or the area returned.
    grid.pointers[3] = nullptr;
    grid.cells[5].caption.reset ();
    const auto below = layoutInputControlGrid ({0, 0, 300, 100}, grid.pointers);
    EXPECT_EQ (below, juce::Rectangle<int> (0, 218, 300, 0));
    EXPECT_TRUE (grid.cells[3].control->getBounds ().isEmpty ());
    EXPECT_FALSE (grid.cells[5].control->getBounds ().isEmpty ());
}

//==============================================================================
S withPitchRange (int bend)
{
    // One field is enough to recognise a set, so the callbacks in the tests below record just the
    // bend range to show which submission was written.
    S s;
    s.values[S::pitchBendRange] = bend;
    return s;
}

TEST (ExpressionInputWriteLimit, AtMostOneWriteIn250MsAndTheLastValueAlwaysArrives)
{
    std::vector<int> written;
    ExpressionInputWriteLimiter limiter ([&] (const S& s) { written.push_back (s.values[S::pitchBendRange]); });

    limiter.submit (withPitchRange (3), 1000); // the first change goes at once
    // 100 and 200 ms after the write at 1000 are both too early. The limiter keeps a single
    // pending set, so 5 replaces 4 and 4 is never written.
    limiter.submit (withPitchRange (4), 1100);
    limiter.submit (withPitchRange (5), 1200);
    limiter.tick (1249);
    EXPECT_EQ (written, (std::vector<int>{3}));
    limiter.tick (1250); // 250 ms after the last write: the newest value
    EXPECT_EQ (written, (std::vector<int>{3, 5}));
    limiter.tick (2000); // nothing new, nothing written
    EXPECT_EQ (written, (std::vector<int>{3, 5}));

    // The interval counts from the last write at 1250, not from the idle tick at 2000. 1300 is 50
    // ms after it, so 6 is kept until flush writes it without waiting.
    limiter.submit (withPitchRange (6), 1300);
    EXPECT_TRUE (limiter.hasPending ());
    limiter.flush (); // drag end or the editor's end
    EXPECT_EQ (written, (std::vector<int>{3, 5, 6}));
    limiter.flush ();
    EXPECT_EQ (written.size (), 3u);

    // The millisecond counter may wrap; the interval still counts.
    ExpressionInputWriteLimiter wrapping ([&] (const S& s) { written.push_back (s.values[S::pitchBendRange]); });
    // Unsigned subtraction gives 272 ms across the wrap, more than 250, so the second submission
    // is written at once. Comparing the two times directly would make the later one look earlier.
    wrapping.submit (withPitchRange (7), 0xffffff00u);
    wrapping.submit (withPitchRange (8), 0x00000010u); // 0x110 ms later
    EXPECT_EQ (written.back (), 8);
}

TEST (ExpressionInputWriteLimit, AnImmediateWriteSupersedesAKeptChange)
{
    std::vector<int> written;
    ExpressionInputWriteLimiter limiter ([&] (const S& s) { written.push_back (s.values[S::pitchBendRange]); });
    // The first submission is written even at time 0, so an interval is not counted from zero
    // before there has been any write.
    limiter.submit (withPitchRange (3), 0);
    limiter.submit (withPitchRange (4), 10);
    // Written 20 ms after the last write, so writeNow doesn't wait for the interval. It also drops
    // the kept 4; otherwise the later tick or flush would put the older value over 12.
    limiter.writeNow (withPitchRange (12), 20);
    EXPECT_FALSE (limiter.hasPending ());
    limiter.tick (1000);
    limiter.flush ();
    EXPECT_EQ (written, (std::vector<int>{3, 12}));
}
} // namespace
} // namespace kelvo


namespace kelvo
{
namespace
{
TEST (SettingsPageColumns, ShareTheWidthWithRecordElseKeepTheLeftBetween320And520)
{
    struct Case
    {
        int width;
        bool record;
        int left, rightX, rightWidth;
    };
    // iw = width - 28; with RECORD the left is (iw - 14) / 2, else
    // min(520, max(320, iw - 334)); the right starts 28 after it and takes
    // the rest, less a 14 gap; nothing is narrower than 0.
    const Case cases[] = {{728, true, 343, 371, 343}, {726, true, 342, 370, 342}, {726, false, 364, 392, 320},
                          {1200, false, 520, 548, 638}, {600, false, 320, 348, 238}, {300, false, 320, 348, 0},
                          {0, true, 0, 28, 0}};
    // For 726 without RECORD, iw is 698 and the left 698 - 334 = 364, which leaves 698 - 364 - 14
    // = 320 on the right. At 600 the left would be 238 and is raised to 320; at 1200 it would be
    // 838 and is cut to 520. At 0 iw is negative, and both widths stop at 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + (c.record ? " with RECORD" : ""));
        const auto columns = settingsPageColumns (c.width, c.record);
        EXPECT_EQ (columns.leftWidth, c.left);
        EXPECT_EQ (columns.rightX, c.rightX);
        EXPECT_EQ (columns.rightWidth, c.rightWidth);
    }
}
} // namespace
} // namespace kelvo
