// The standalone program's full-window visualization: the eye and Escape,
// the faster tick for high frame rates, the overlay column, the scene
// choice and its rotation, the keys toggle and the settings file behind them.

#include "EditorTestSupport.h"

#include <cmath>
#include <set>

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// The settings file is found by this name. It has to be the name the editor uses, or settings
// saved by a test would not be the ones the editor loads.
constexpr const char* product = "Kelvo Vorrel";

// The raw file text, so that tests can check the stored format and not only what the loader makes
// of it. Trimming drops a line end, and a file that does not exist reads as an empty string.
juce::String storedVisualizationText ()
{
    return visualizationSettingsFile (product).loadFileAsString ().trim ();
}

// Nothing is opened in advance: the editor reads the stored settings when it is created, so a test
// that needs special ones must save them before it calls open.
class EditorFullWindowVisualization : public ::testing::Test
{
protected:
    // Pass false for the plug-in form. Calling it twice in one test needs both pointers reset
    // first, the editor before the processor, because the assignment below would otherwise destroy
    // a processor whose editor is still alive.
    void open (bool standalone = true)
    {
        processor = makeProcessor (standalone);
        editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
    }

    FreshHome home;
    std::unique_ptr<FMProcessor> processor;
    // Declared last so that it is destroyed first: the editor refers to the processor, and both go
    // before home.
    std::unique_ptr<FMEditor> editor;
};

TEST_F (EditorFullWindowVisualization, TheEyeOpensTheViewAndEscapeClosesIt)
{
    // The tick is 16 ms only above 30 frames per second.
    const struct
    {
        // 60 per second needs about 16 ms a tick and 30 needs about 33, so the rate of exactly 30
        // is the border case that keeps the slower tick. A rate of 15 does not slow it further.
        int frameRate, openInterval;
    } cases[] = {{60, 16}, {30, 33}, {15, 33}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frameRate);
        VisualizationSettings stored;
        stored.frameRate = c.frameRate;
        // Saved before the editor exists, which is the only moment it would be picked up from the
        // file.
        saveVisualizationSettings (stored, product);
        open ();
        ASSERT_NE (editor->visualization, nullptr);
        ASSERT_NE (editor->fullscreenButton, nullptr);
        EXPECT_EQ (editor->visualizationSettings.frameRate, c.frameRate);
        // A closed view leaves the tick at 33 ms whatever the stored rate is.
        EXPECT_EQ (editor->refreshIntervalMilliseconds (), 33);
        EXPECT_FALSE (editor->visualization->isVisible ());

        editor->fullscreenButton->onClick ();
        EXPECT_TRUE (editor->visualizationFullscreen);
        EXPECT_TRUE (editor->fullscreenButton->getToggleState ());
        // The normal page is hidden as a whole, while the view and its overlay buttons take the
        // entire window.
        EXPECT_FALSE (editor->rootComponent.isVisible ());
        EXPECT_TRUE (editor->visualization->isVisible ());
        EXPECT_EQ (editor->visualization->getBounds (), editor->getLocalBounds ());
        for (auto& scene : editor->sceneButtons)
            EXPECT_TRUE (scene->isVisible ());
        EXPECT_TRUE (editor->previousPresetChevron->isVisible ());
        EXPECT_TRUE (editor->visualizationPowerButton->isVisible ());
        EXPECT_EQ (editor->refreshIntervalMilliseconds (), c.openInterval);

        // True means that the editor used the key. Once the view is closed the same key has to
        // return false, so that it can be handled elsewhere.
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (editor->visualizationFullscreen);
        EXPECT_FALSE (editor->fullscreenButton->getToggleState ());
        EXPECT_TRUE (editor->rootComponent.isVisible ());
        EXPECT_FALSE (editor->visualization->isVisible ());
        EXPECT_FALSE (editor->visualizationSettingsButton->isVisible ());
        EXPECT_FALSE (editor->nextPresetChevron->isVisible ());
        EXPECT_EQ (editor->refreshIntervalMilliseconds (), 33);
        // Escape means nothing once the view is closed.
        EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        // The next pass opens a new pair, so this one is taken down in order, editor first.
        editor.reset ();
        processor.reset ();
    }
}

TEST_F (EditorFullWindowVisualization, ThePlugInHasNoneOfIt)
{
    open (false);
    EXPECT_EQ (editor->visualization, nullptr);
    EXPECT_EQ (editor->fullscreenButton, nullptr);
    EXPECT_EQ (editor->keysToggleButton, nullptr);
    EXPECT_EQ (editor->performanceKeys, nullptr);
    EXPECT_TRUE (editor->sceneButtons.empty ());
    // The request has to be ignored, since there is no view to show and hiding the normal page
    // would leave an empty window.
    editor->setVisualizationFullscreen (true);
    EXPECT_FALSE (editor->visualizationFullscreen);
    EXPECT_TRUE (editor->rootComponent.isVisible ());
    // Without a view there is nothing to rotate, and the answer is scene 1 whatever scene is
    // passed in.
    EXPECT_EQ (editor->nextAutomaticScene (3), 1);
    // No settings file is written for an instrument that cannot show it.
    VisualizationSettings fast;
    fast.frameRate = 60;
    // The call is accepted, but it must write no file and leave the tick alone, even with a rate
    // that would speed it up in the standalone program.
    editor->applyVisualizationSettings (fast);
    EXPECT_FALSE (visualizationSettingsFile (product).exists ());
    EXPECT_EQ (editor->refreshIntervalMilliseconds (), 33);
}

TEST_F (EditorFullWindowVisualization, TheOverlayColumnHangsFromTheTopRightCorner)
{
    VisualizationSettings stored;
    stored.showVirtualKeys = true;
    saveVisualizationSettings (stored, product);
    open ();
    // At scale 2 the page is 1452 by 1054, twice 726 by 527, and the strip adds twice 110.
    editor->setSize (1452, 1054 + 220); // scale 2 with the keys strip below
    const float scale = editor->uiScale;
    ASSERT_FLOAT_EQ (scale, 2.0f);
    editor->setVisualizationFullscreen (true);
    const int W = editor->getWidth (), H = editor->getHeight ();

    // The view keeps the scale it was opened with while the window is unchanged.
    const int size = (int)std::nearbyint (16.0f * scale), m = (int)std::nearbyint (2.0f * scale);
    // At scale 2 a button is 32 wide with a margin of 4, and a step is 32 + 8 = 40. In a window
    // 1452 wide each button starts at x = 1416, and the first three tops are 4, 44 and 84.
    const int step = size + (int)std::nearbyint (4.0f * scale);
    EXPECT_TRUE (boundsAre (editor->fullscreenButton->getBounds (), W - m - size, m, size, size));
    EXPECT_TRUE (boundsAre (editor->keysToggleButton->getBounds (), W - m - size, m + step, size, size));
    EXPECT_TRUE (boundsAre (editor->visualizationSettingsButton->getBounds (), W - m - size, m + 2 * step, size, size));
    ASSERT_EQ (editor->sceneButtons.size (), 6u);
    // The button for scene 0, the random display, comes last, below the five fixed scenes. The
    // tops run from 4 + 3 * 40 = 124 to 4 + 8 * 40 = 324.
    const int scenes[] = {1, 2, 3, 4, 5, 0};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (editor->sceneButtons[(size_t)i]->scene, scenes[i]);
        EXPECT_TRUE (boundsAre (editor->sceneButtons[(size_t)i]->getBounds (), W - m - size, m + (3 + i) * step, size,
                                size));
    }

    // The logo button at the title's left, the keys strip along the bottom.
    const int unit = visualizationUnitSize ((float)H, scale);
    // The button takes what the unit leaves after 28 scaled pixels, 56 here, but never less than
    // 24.
    const int side = juce::jmax (unit - (int)std::nearbyint (28.0f * scale), 24);
    EXPECT_TRUE (boundsAre (editor->visualizationPowerButton->getBounds (), (int)std::nearbyint (18.0f * scale),
                            (int)std::nearbyint (14.0f * scale), side, side));
    // In the full window the strip's height comes from the window's width and not from the scale:
    // 1452 / 9 = 161, which lies between the limits 90 and 260.
    const int strip = juce::jlimit (90, 260, W / 9);
    EXPECT_TRUE (boundsAre (editor->performanceKeys->getBounds (), 0, H - strip, W, strip));

    // The preset arrows sit in the two squares of the title line.
    const auto title = layoutTitleOverlay (W, unit, scale, product, processor->getCurrentPreset ().name.get ());
    EXPECT_EQ (editor->previousPresetChevron->getBounds (), title[1]);
    EXPECT_EQ (editor->nextPresetChevron->getBounds (), title[3]);
    // Two empty rectangles would also be equal, so the square must have a real width.
    EXPECT_GT (title[1].getWidth (), 0);

    // Back in the normal view the eye returns to row 1 of the bar.
    editor->setVisualizationFullscreen (false);
    EXPECT_TRUE (boundsAre (designBounds (*editor, *editor->fullscreenButton), 640, 13, 31, 31));
    EXPECT_TRUE (boundsAre (designBounds (*editor, *editor->keysToggleButton), 603, 48, 31, 31));
}

TEST_F (EditorFullWindowVisualization, OverlayButtonsStepPresetsAndSwitchTheSound)
{
    open ();
    editor->setVisualizationFullscreen (true);
    editor->previousPresetChevron->onClick ();
    // The click only records the step asked for. The next click replaces it and does not add to
    // it: the result is 1, where adding would give 0.
    EXPECT_EQ (editor->pendingPresetStep, -1);
    editor->nextPresetChevron->onClick ();
    EXPECT_EQ (editor->pendingPresetStep, 1);

    auto* power = processor->getParameter ("power");
    ASSERT_NE (power, nullptr);
    // Read and not assumed, so the test holds whichever state the processor starts in.
    const bool wasOn = power->getValue () >= 0.5f;
    EXPECT_EQ (editor->visualizationPowerButton->lit, wasOn);
    editor->visualizationPowerButton->onClick ();
    EXPECT_EQ (power->getValue () >= 0.5f, !wasOn);
    EXPECT_EQ (editor->visualizationPowerButton->lit, !wasOn);
    // The same switch is shown in two places, and a click on one has to update the other.
    EXPECT_EQ (editor->header.powerButton->lit, !wasOn);
}

TEST_F (EditorFullWindowVisualization, TheCaptionCountsThePresetWithinItsCategory)
{
    open ();
    // Makes a factory row from just the fields that differ between the rows of this test.
    auto row = [] (const char* name, const char* category, const char* id)
    {
        PresetInfo p;
        p.name = name;
        p.category = category;
        p.presetId = id;
        p.bankId = "factory";
        p.factory = true;
        return p;
    };
    // C is third in the library but second of the three Pads, so a count that forgot the category
    // would give other numbers.
    editor->libraryPresets = {row ("A", "Pads", "a"), row ("B", "Bass", "b"), row ("C", "Pads", "c"),
                              row ("D", "Pads", "d")};
    // A reference to the processor's own current preset, so the fields set here are what the
    // editor reads next.
    auto& current = processor->getCurrentPreset ();
    current.name.set ("C");
    current.category.set ("Pads");
    current.presetId.set ("c");
    current.bankId.set ("factory");
    current.isFactory.store (true);
    editor->updateOverlayTitle ();
    EXPECT_EQ (editor->visualizationCaption, "Pads 2/3");
    // The key matches the name C followed by the id c.
    EXPECT_EQ (editor->visualizationCaptionKey, "Cc");

    // A preset that is not listed shows its category alone.
    current.presetId.set ("elsewhere");
    // The name and category still match a listed row and only the id differs, so the preset has to
    // be found by its id.
    editor->updateOverlayTitle ();
    EXPECT_EQ (editor->visualizationCaption, "Pads");
}

TEST_F (EditorFullWindowVisualization, TheAutomaticSceneNeverRepeatsItself)
{
    open ();
    std::set<int> seen;
    int current = editor->currentScene;
    // Each result is fed back in as the current scene, as the rotation would do, and 200 calls
    // leave ample room for all five scenes to turn up.
    for (int i = 0; i < 200; ++i)
    {
        const int next = editor->nextAutomaticScene (current);
        // 0 is the setting for the random display and not a scene that can be drawn, so it must
        // never be returned.
        ASSERT_GE (next, 1);
        ASSERT_LE (next, 5);
        ASSERT_NE (next, current) << "call " << i;
        seen.insert (next);
        current = next;
    }
    EXPECT_EQ (seen.size (), 5u);
}

TEST_F (EditorFullWindowVisualization, TheRandomDisplayChangesSceneEvery32Beats)
{
    VisualizationSettings stored;
    // Scene 0 switches the rotation on.
    stored.scene = 0;
    saveVisualizationSettings (stored, product);
    open ();
    double now = 1000.0;
    // The editor asks this function for the time in milliseconds. It reads now by reference, so
    // adding to now moves time forward without waiting.
    editor->highResolutionClock = [&now] { return now; };
    editor->setVisualizationFullscreen (true);
    const int tempo = 120; // the standalone tempo's default
    // getValue is in the range 0 to 1 and has to be converted before it can be compared with a
    // tempo. All the counting below rests on this tempo.
    ASSERT_NEAR (processor->getParameter ("standaloneTempoBpm")->convertFrom0to1 (
                     processor->getParameter ("standaloneTempoBpm")->getValue ()),
                 tempo, 1e-3);
    editor->timerCallback (); // the first tick only starts the clock
    const int first = editor->visualization->scene;
    EXPECT_EQ (first, editor->currentScene);

    // 32 beats at 120 bpm are 16 seconds: 64 ticks of a quarter second.
    const double tick = 250.0;
    const int ticksPerChange = (int)(32.0 * 60.0 / tempo * 1000.0 / tick);
    int previous = first;
    // Several changes in a row show that the count starts again after each one.
    for (int change = 0; change < 4; ++change)
    {
        // Starts at 1, so 63 ticks pass without a change and the tick after the loop is the 64th.
        for (int i = 1; i < ticksPerChange; ++i)
        {
            now += tick;
            editor->timerCallback ();
            ASSERT_EQ (editor->visualization->scene, previous) << "change " << change << " tick " << i;
        }
        now += tick;
        editor->timerCallback ();
        EXPECT_NE (editor->visualization->scene, previous) << "change " << change;
        EXPECT_EQ (editor->visualization->scene, editor->currentScene);
        previous = editor->visualization->scene;
    }

    // A chosen scene stops the rotation.
    editor->sceneButtons[3]->onClick (); // scene 4
    // Two full periods, 128 ticks or 32 seconds, in which a rotation still running would have
    // changed the scene twice.
    for (int i = 0; i < 2 * ticksPerChange; ++i)
    {
        now += tick;
        editor->timerCallback ();
    }
    EXPECT_EQ (editor->visualization->scene, 4);
}

TEST_F (EditorFullWindowVisualization, ASceneButtonChoosesTheSceneAndIsSaved)
{
    open ();
    // The button at index 2 stands for scene 3, because the fixed scenes start at 1.
    editor->sceneButtons[2]->onClick (); // scene 3
    EXPECT_EQ (editor->visualizationSettings.scene, 3);
    EXPECT_EQ (editor->visualization->scene, 3);
    // The buttons behave as one group: exactly the chosen scene's button is on.
    for (auto& button : editor->sceneButtons)
        EXPECT_EQ (button->getToggleState (), button->scene == 3);
    // Loaded from the file while the editor is still open, so the choice is written at the click
    // and not on closing.
    EXPECT_EQ (loadVisualizationSettings (product).scene, 3);

    // The random display picks a scene of its own and restarts the count.
    editor->sceneBeats = 12.0;
    // The beat count was given a value other than zero, so that its return to zero can be seen.
    editor->sceneButtons[5]->onClick ();
    EXPECT_EQ (editor->visualizationSettings.scene, 0);
    // The setting stays 0 while the view shows a real scene, so the two numbers differ on purpose.
    EXPECT_EQ (editor->visualization->scene, editor->currentScene);
    EXPECT_DOUBLE_EQ (editor->sceneBeats, 0.0);
    for (auto& button : editor->sceneButtons)
        EXPECT_EQ (button->getToggleState (), button->scene == 0);
}

TEST_F (EditorFullWindowVisualization, ChangedSettingsAreWrittenAsSixNumbers)
{
    // Every field set here differs from the defaults 720, 0, 1, 0 and 48 that the other tests
    // show, so a field lost on the way would be noticed. The frame rate is left at 30 and changed
    // later.
    VisualizationSettings stored;
    stored.maxResolution = 1080;
    stored.showVirtualKeys = true;
    stored.scene = 2;
    stored.keysFullRange = true;
    stored.keysLowestNote = 36;
    saveVisualizationSettings (stored, product);
    open ();
    EXPECT_TRUE (editor->performanceKeys->isVisible ());
    EXPECT_TRUE (editor->keysToggleButton->getToggleState ());
    EXPECT_EQ (editor->visualization->scene, 2);

    // A copy of the loaded settings with one field changed, so the other five must pass through
    // unchanged.
    auto settings = editor->visualizationSettings;
    settings.frameRate = 60;
    editor->applyVisualizationSettings (settings);
    // The order is the largest resolution, the frame rate, the keys shown, the scene, the full
    // range of the keys and their lowest note.
    EXPECT_EQ (storedVisualizationText (), "1080 60 1 2 1 36");
    // Closed, the tick stays at 33 ms; opened, it follows the new rate.
    EXPECT_EQ (editor->refreshIntervalMilliseconds (), 33);
    editor->setVisualizationFullscreen (true);
    EXPECT_EQ (editor->refreshIntervalMilliseconds (), 16);
    settings.frameRate = 30;
    editor->applyVisualizationSettings (settings);
    // A change made while the view is open takes effect at once, in both directions.
    EXPECT_EQ (editor->refreshIntervalMilliseconds (), 33);
}

TEST_F (EditorFullWindowVisualization, TheKeysToggleShowsTheStripAndGrowsTheWindow)
{
    open ();
    ASSERT_FALSE (editor->performanceKeys->isVisible ());
    const int before = editor->getHeight ();
    const float scale = editor->uiScale;
    editor->keysToggleButton->onClick ();
    EXPECT_TRUE (editor->visualizationSettings.showVirtualKeys);
    EXPECT_TRUE (editor->performanceKeys->isVisible ());
    EXPECT_TRUE (editor->keysToggleButton->getToggleState ());
    // The window grows by the strip's 110 units at the current scale, so the page above it keeps
    // its size.
    EXPECT_EQ (editor->getHeight (), before + (int)std::lround (110.0f * scale));
    // The scale is read again here, because the window has been resized since it was first read.
    const int strip = (int)std::nearbyint (110.0f * editor->uiScale);
    EXPECT_TRUE (boundsAre (editor->performanceKeys->getBounds (), 0, editor->getHeight () - strip,
                            editor->getWidth (), strip));
    EXPECT_EQ (storedVisualizationText (), "720 30 1 1 0 48");

    editor->keysToggleButton->onClick ();
    EXPECT_FALSE (editor->performanceKeys->isVisible ());
    EXPECT_FALSE (editor->keysToggleButton->getToggleState ());
    // Hiding the strip gives back exactly the height it took, so switching it on and off does not
    // let the window creep.
    EXPECT_EQ (editor->getHeight (), before);
    EXPECT_EQ (storedVisualizationText (), "720 30 0 1 0 48");
}

TEST_F (EditorFullWindowVisualization, TheStripsOwnLayoutChoiceIsSaved)
{
    open ();
    // Calling an empty std::function throws, so the editor must have set this one.
    ASSERT_TRUE (editor->performanceKeys->onLayoutChanged);
    // The two arguments end up as the last two numbers of the file. The third number stays 0:
    // choosing a layout does not switch the strip on.
    editor->performanceKeys->onLayoutChanged (1, 36);
    EXPECT_EQ (storedVisualizationText (), "720 30 0 1 1 36");
}
} // namespace
} // namespace kelvo
