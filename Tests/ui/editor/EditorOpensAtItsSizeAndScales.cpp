// The editor's first size, its limits and resizer, and how the design space
// of 726 units is scaled into the window.

#include "EditorTestSupport.h"

#include "ui/editor/EditorLayoutHelpers.h"

#include <vector>

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// One way the editor is hosted, with the height it must first open at. By the sum below, 527 means
// a header of 95 units and 513 one of 81.
struct Wrapper
{
    bool standalone;
    int height; // header + 440 content - 8
};

// The home is a member, so it exists before the test body makes a processor and goes only after
// the body's locals are destroyed.
class EditorOpensAtItsSize : public ::testing::TestWithParam<Wrapper>
{
protected:
    FreshHome home;
};

// Runs once for each wrapper and reads the editor as it opened, with no setSize call, because a
// resize would hide a wrong first size.
TEST_P (EditorOpensAtItsSize, FirstSizeLimitsResizerAndAspect)
{
    // Checked before an editor exists; the skip returns from the test at once. The same threshold
    // serves both wrappers.
    if (mainDisplayUserArea ().getHeight () < 587)
        GTEST_SKIP () << "the main display is too low for the full first size";

    const auto wrapper = GetParam ();
    auto processor = makeProcessor (wrapper.standalone);
    auto editor = openEditor (*processor);
    ASSERT_NE (editor, nullptr) << "createEditor must return the paged editor";

    EXPECT_EQ (editor->getWidth (), 726);
    EXPECT_EQ (editor->getHeight (), wrapper.height);

    // The limits alone would give 600 / 400 = 1.5, whereas the first size gives about 1.378 for
    // 527 and 1.415 for 513, so the ratio check further down tells the two sources apart.
    auto* constrainer = editor->getConstrainer ();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth (), 600);
    EXPECT_EQ (constrainer->getMinimumHeight (), 400);
    EXPECT_EQ (constrainer->getMaximumWidth (), 4096);
    EXPECT_EQ (constrainer->getMaximumHeight (), 2160);
    // The proportions come from the first real size, never from the limits.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio (), 726.0 / wrapper.height);

    // The corner is looked for by type among the editor's direct children; the plug-in must have
    // none.
    bool hasCorner = false;
    for (auto* child : editor->getChildren ())
        hasCorner = hasCorner || dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr;
    EXPECT_EQ (hasCorner, wrapper.standalone);

    EXPECT_EQ (editor->currentPage, 1);
    EXPECT_FLOAT_EQ (editor->uiScale, 1.0f);
    // 33 milliseconds is about 30 refreshes a second.
    EXPECT_EQ (editor->refreshIntervalMilliseconds (), 33);
}

// The lambda supplies the suffix of each test's name, which has to be unique within the suite.
INSTANTIATE_TEST_SUITE_P (Wrappers, EditorOpensAtItsSize, ::testing::Values (Wrapper{true, 527}, Wrapper{false, 513}),
                          [] (const auto& info) { return info.param.standalone ? "Standalone" : "PlugIn"; });

// Holds only the home. The tests make their own processor and editor, often one pair for each pass
// of a loop, so both wrappers can be covered in one test.
class EditorShell : public ::testing::Test
{
protected:
    FreshHome home;
};

TEST_F (EditorShell, ScaleAndOffsetFollowTheWindow)
{
    struct Case
    {
        bool standalone;
        int w, h;
        float scale;
        int xOffset;
    };
    const Case cases[] = {
        {true, 726, 527, 1.0f, 0},
        {true, 1452, 527, 1.0f, 363}, // height-limited, centred
        {true, 1452, 1054, 2.0f, 0},
        {true, 726, 263, 0.5f, 181},           // the height rule never goes below 0.5
        {false, 600, 424, 600.0f / 726.0f, 0}, // the plug-in follows its width, without limits
        {false, 1452, 300, 2.0f, 0},
    };
    for (const auto& c : cases)
    {
        // Declared before the editor so that, at the end of each pass, the editor is destroyed
        // first.
        auto processor = makeProcessor (c.standalone);
        auto editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        editor->setSize (c.w, c.h);
        // A tolerance is needed because ratios such as 600 / 726 have no exact float value.
        EXPECT_NEAR (editor->uiScale, c.scale, 1.0e-5f) << c.w << "x" << c.h;
        EXPECT_EQ (editor->xOffset, c.xOffset) << c.w << "x" << c.h;
        // The transform is a pure scale; the horizontal offset is kept apart in xOffset and must
        // not appear here as a translation.
        EXPECT_EQ (editor->rootComponent.getTransform (), juce::AffineTransform::scale (editor->uiScale));
    }
}

// At scale 1 the viewport reaches the window's bottom edge in both wrappers: 79 + 448 = 527 and 85
// + 428 = 513.
TEST_F (EditorShell, MainPageViewportStartsBelowTheNavigation)
{
    for (const bool standalone : {true, false})
    {
        auto processor = makeProcessor (standalone);
        auto editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        editor->setSize (726, standalone ? 527 : 513);
        if (standalone)
            EXPECT_TRUE (boundsAre (editor->instrumentViewport.getBounds (), 0, 79, 726, 448));
        else
            EXPECT_TRUE (boundsAre (editor->instrumentViewport.getBounds (), 0, 85, 726, 428));
        EXPECT_TRUE (editor->instrumentViewport.isVisible ());
        EXPECT_FALSE (editor->browsePage.isVisible ());
        EXPECT_EQ (editor->contentComponent.getWidth (), 726);
        // 440 high; in the plug-in's 428-unit page area it is cut to fit
        // rather than scroll by 12.
        EXPECT_EQ (editor->contentComponent.getHeight (), standalone ? 440 : 428);
    }
}

// The host's factor is set before the size, so the resize runs with it in place. The scale must
// still be 726 / 726 = 1; a result of 2 would mean the factor had been counted again.
TEST_F (EditorShell, AHostContentScaleDoesNotScaleTwice)
{
    auto processor = makeProcessor (false);
    auto editor = openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    editor->setScaleFactor (2.0f);
    editor->setSize (726, 513);
    // The host's factor is the editor's own transform; the design root is
    // scaled only by the window's size in the editor's coordinates.
    EXPECT_FLOAT_EQ (editor->uiScale, 1.0f);
}

// Both windows are exactly twice the first size, and designBounds gives positions in design units,
// so the numbers below are those of an editor at scale 1.
TEST_F (EditorShell, HeaderAndNavigationRowsInDesignUnits)
{
    for (const bool standalone : {true, false})
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        auto processor = makeProcessor (standalone);
        auto editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        editor->setSize (1452, standalone ? 1054 : 1026); // scale 2: design units must not depend on it
        auto& e = *editor;
        auto& h = e.header;

        EXPECT_TRUE (boundsAre (designBounds (e, *h.powerButton), 14, 17, 47, 47));
        EXPECT_TRUE (h.powerButton->image.isValid ());
        EXPECT_EQ (h.powerButton->image.getWidth (), 1024);
        // The six small buttons form two rows of three: 18 wide, 21 from one left edge to the
        // next, with the rows at 19 and 44.
        EXPECT_TRUE (boundsAre (designBounds (e, *h.randomSoundButton), 67, 19, 18, 18));
        EXPECT_TRUE (boundsAre (designBounds (e, *h.previousPresetButton), 88, 19, 18, 18));
        EXPECT_TRUE (boundsAre (designBounds (e, *h.nextPresetButton), 109, 19, 18, 18));
        EXPECT_TRUE (boundsAre (designBounds (e, *h.randomLibraryButton), 67, 44, 18, 18));
        EXPECT_TRUE (boundsAre (designBounds (e, *h.previousCategoryButton), 88, 44, 18, 18));
        EXPECT_TRUE (boundsAre (designBounds (e, *h.nextCategoryButton), 109, 44, 18, 18));
        EXPECT_EQ (designBounds (e, *h.versionLabel).getPosition (), juce::Point<int> (18, 3));
        EXPECT_EQ (h.versionLabel->getText (), "1.0.7");
        EXPECT_TRUE (h.versionLabel->isVisible ());
        EXPECT_EQ (h.cpuLabel->isVisible (), standalone);

        // The standalone rows hold the visualization's eye and keys toggle;
        // without them (plug-in) both rows close up at 708. The name label
        // ends 7 units before row 1.
        const int x1 = standalone ? 492 : 529;
        // The width follows from both ends: standalone, 132 + (492 - 139) = 485, which is 7 short
        // of 492. In the plug-in the label ends at 522, 7 short of 529.
        EXPECT_TRUE (boundsAre (designBounds (e, *h.presetNameLabel), 132, 16, x1 - 139, 28));
        EXPECT_EQ (h.presetNameLabel->getText (), "Init");
        EXPECT_EQ (designBounds (e, *h.categoryLabel).getY (), 45);
        EXPECT_EQ (designBounds (e, *h.categoryLabel).getX (), 132);

        auto& b = e.navBar;
        // Expected place of one button. The height is left out because it is 31 for each row
        // entry. The pointers are borrowed from the editor of this pass.
        struct Row
        {
            juce::Component* c;
            int x, y, w;
        };
        // Each button is 31 wide and 6 from its neighbour; the pinned
        // Effects and Sequencer buttons are 46 wide and reach 708 + 15.
        std::vector<Row> rows;
        // Left edges step by 31 + 6 = 37 and end at 677 in both wrappers: 492 + 5 x 37 standalone,
        // 529 + 4 x 37 in the plug-in. The last buttons end at 677 + 46 = 723.
        if (standalone)
            rows = {
                {b.browseButton.get (), 492, 13, 31},    {b.mainButton.get (), 529, 13, 31},
                {b.operatorsButton.get (), 566, 13, 31}, {b.routingButton.get (), 603, 13, 31},
                {e.fullscreenButton.get (), 640, 13, 31}, {b.effectsButton.get (), 677, 13, 46},
                {b.helpButton.get (), 492, 48, 31},      {h.settingsButton.get (), 529, 48, 31},
                {b.keyboardButton.get (), 566, 48, 31},  {e.keysToggleButton.get (), 603, 48, 31},
                {b.arpButton.get (), 640, 48, 31},       {b.sequencerButton.get (), 677, 48, 46},
            };
        else
            rows = {
                {b.browseButton.get (), 529, 13, 31},    {b.mainButton.get (), 566, 13, 31},
                {b.operatorsButton.get (), 603, 13, 31}, {b.routingButton.get (), 640, 13, 31},
                {b.effectsButton.get (), 677, 13, 46},   {b.helpButton.get (), 529, 48, 31},
                {h.settingsButton.get (), 566, 48, 31},  {b.keyboardButton.get (), 603, 48, 31},
                {b.arpButton.get (), 640, 48, 31},       {b.sequencerButton.get (), 677, 48, 46},
            };
        for (const auto& r : rows)
        {
            // Must stop the test on a null pointer, as the next line dereferences it.
            ASSERT_NE (r.c, nullptr);
            EXPECT_TRUE (boundsAre (designBounds (e, *r.c), r.x, r.y, r.w, 31));
        }
        // In the plug-in these two buttons are never created, rather than created and hidden.
        EXPECT_EQ (e.fullscreenButton != nullptr, standalone);
        EXPECT_EQ (e.keysToggleButton != nullptr, standalone);
        // This editor has nine page buttons: no Instrument, Sample, Kit or Layer 2.
        EXPECT_EQ (b.instrumentButton, nullptr);
        EXPECT_EQ (b.sampleButton, nullptr);
        EXPECT_EQ (b.kitButton, nullptr);
        EXPECT_EQ (b.layer2Button, nullptr);
        EXPECT_EQ (e.productLabel.getText (), "VORREL");
        EXPECT_EQ (e.makerLabel.getText (), "KELVO AUDIO");
    }
}

// The count is asserted before any row is indexed, and row 3 is read only in the standalone case,
// where five rows exist.
TEST_F (EditorShell, ShortcutListNamesLiveExportOnlyInTheStandaloneProgram)
{
    for (const bool standalone : {true, false})
    {
        auto processor = makeProcessor (standalone);
        auto editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        // Heading plus two rows, plus the two live-export rows standalone.
        ASSERT_EQ (editor->shortcutRows.size (), standalone ? 5u : 3u);
        EXPECT_TRUE (editor->shortcutRows[0].heading);
        EXPECT_EQ (editor->shortcutRows[0].textLabel->getText (), "USER");
        // Building the string from a character code keeps the check independent of the source
        // file's encoding.
        EXPECT_EQ (editor->shortcutRows[1].keyLabel->getText (), juce::String::charToString ((juce::juce_wchar)0xa7));
        EXPECT_EQ (editor->shortcutRows[2].textLabel->getText (), "Previous / next preset");
        if (standalone)
            EXPECT_EQ (editor->shortcutRows[3].keyLabel->getText (), "* / Ctrl + R");
    }
}

// Calls the layout helpers directly, without an editor. Each returns a vertical extent: the grid
// gives the y below its last row, the chip functions the height they used.
TEST (EditorLayoutHelpers, CellGridAndChipFlow)
{
    std::vector<juce::Point<int>> placed;
    // Each cell is a callback that receives its position; these just record it, so placed lists
    // the positions in call order.
    std::vector<std::function<void (int, int)>> cells (7, [&] (int x, int y) { placed.push_back ({x, y}); });
    EXPECT_EQ (layoutCellGrid (30, cells), 30 + 242);
    ASSERT_EQ (placed.size (), 7u);
    // Six cells fit in a row, 118 apart from x = 14. Index 5 is the last of the first row, at x =
    // 604, and index 6 starts the second at y = 151.
    EXPECT_EQ (placed[5], juce::Point<int> (14 + 5 * 118, 30));
    EXPECT_EQ (placed[6], juce::Point<int> (14, 30 + 121));
    // Exactly six cells fill one row and must not add an empty second one.
    cells.resize (6);
    EXPECT_EQ (layoutCellGrid (30, cells), 30 + 121);
    // With no cells the start y comes back unchanged.
    EXPECT_EQ (layoutCellGrid (30, {}), 30);

    // Chips of at least 64 units wrap when the next one does not fit.
    std::vector<std::unique_ptr<PresetActionButton>> owned;
    // Plain pointers for the layout calls; owned keeps the buttons alive and has to outlast both
    // this list and the group made from it.
    std::vector<PresetActionButton*> chips;
    for (int i = 0; i < 3; ++i)
    {
        owned.push_back (std::make_unique<PresetActionButton> ("A", juce::Colours::white));
        chips.push_back (owned.back ().get ());
    }
    // The second chip starts at 64 + 8 = 72 and ends at 136, within 140. A third would start at
    // 144, so it moves to y = 20 + 6 = 26, for a total height of 46.
    EXPECT_EQ (layoutChipFlow (chips, 140, 20, 16.0f), 20 + 6 + 20);
    EXPECT_EQ (chips[0]->getBounds (), juce::Rectangle<int> (0, 0, 64, 20));
    EXPECT_EQ (chips[1]->getBounds (), juce::Rectangle<int> (72, 0, 64, 20));
    EXPECT_EQ (chips[2]->getBounds (), juce::Rectangle<int> (0, 26, 64, 20));
    EXPECT_EQ (layoutChipFlow ({}, 140, 20, 16.0f), 0);

    // Groups: five columns of (width - 24) / 5, rows 26 apart.
    ChipGroup group;
    // The same three buttons are laid out again, so their bounds from the flow above are
    // overwritten.
    group.items = chips;
    // A width of 524 gives columns of (524 - 24) / 5 = 100 with gaps of 6, so the third chip
    // starts at 212. One row of chips returns a height of 20.
    EXPECT_EQ (layoutChipGroups ({group}, 524, 14.0f), 26 - 2 - 4);
    EXPECT_EQ (chips[2]->getBounds (), juce::Rectangle<int> (2 * 106, 0, 100, 20));
}
} // namespace
} // namespace kelvo
