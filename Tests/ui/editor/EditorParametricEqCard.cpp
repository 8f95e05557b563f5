// The Parametric EQ card as a user meets it in the editor: the mouse on the
// card's own curve display writes the slot's parameters, a display without
// room for a plot writes nothing, and "+" opens the large copy in a window of
// its own, which a rebuild of the cards closes.

#include "EditorTestSupport.h"

#include "ui/effects/GraphicEqDisplay.h"
#include "ui/effects/editor/EffectsPageMembers.h"
#include "ui/widgets/KnobTestSupport.h"
#include "ui/widgets/ThemePalette.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <cstdlib>
#include <map>

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// Every value change and gesture of a set of parameters, in order, as
// "<id> begin", "<id> value", "<id> end".
struct SlotRecorder : juce::AudioProcessorParameter::Listener
{
    SlotRecorder (FMProcessor& processor, const juce::StringArray& ids)
    {
        for (const auto& id : ids)
        {
            auto* p = processor.getParameter (id);
            EXPECT_NE (p, nullptr) << id;
            if (p == nullptr)
                continue;
            p->addListener (this);
            names[p->getParameterIndex ()] = id;
            watched.add (p);
        }
    }
    ~SlotRecorder () override
    {
        for (auto* p : watched)
            p->removeListener (this);
    }
    void parameterValueChanged (int index, float) override { events.add (names[index] + " value"); }
    void parameterGestureChanged (int index, bool starting) override
    {
        events.add (names[index] + (starting ? " begin" : " end"));
    }
    std::map<int, juce::String> names;
    juce::Array<juce::AudioProcessorParameter*> watched;
    juce::StringArray events;
};

juce::StringArray slotOneIds ()
{
    juce::StringArray ids ({"effectSlot1Mix", "effectSlot1MixModeOn", "effectSlot1Type", "effectSlot1Device"});
    for (char key = 'A'; key <= 'P'; ++key)
        ids.add ("effectSlot1" + juce::String::charToString (key));
    return ids;
}

class EditorParametricEqCard : public EffectsPageEditorTest
{
protected:
    void SetUp () override
    {
        EffectsPageEditorTest::SetUp ();
        if (HasFatalFailure ())
            return;
        ASSERT_TRUE (processor->insertEffect (-1, InstrumentEffectType::ParametricEq));
        editor->rebuildEffectCards ();
        editor->resized ();
        ASSERT_EQ (editor->effectGroups.size (), 1u);
        display = editor->effectGroups.front ()->eqDisplay.get ();
        ASSERT_NE (display, nullptr);
        ASSERT_TRUE (display->isShowing () || display->isVisible ());
        ASSERT_EQ (display->getHeight (), 260);
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        display->mouseDown (pointerEvent (*display, at, at, mods));
    }
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        display->mouseDrag (pointerEvent (*display, to, from));
    }
    void release (juce::Point<float> at) { display->mouseUp (pointerEvent (*display, at)); }

    // Light pixels in the strip where the band readouts are written.
    int readoutPixels ()
    {
        const auto image = snapshotOf (*display);
        const auto light = makeColourShades (display->colour).light;
        int count = 0;
        for (int y = display->getHeight () - 23; y < display->getHeight () - 15; ++y)
            for (int x = 20; x < juce::jmin (display->getWidth (), 160); ++x)
                if (colourNear (image.getPixelAt (x, y), light, 40))
                    ++count;
        return count;
    }

    FreshHome home;
    GraphicEqDisplay* display = nullptr;
};

TEST_F (EditorParametricEqCard, DraggingBandThreeWritesItsGainAndFrequency)
{
    const auto plot = display->getPlotArea ();
    const auto start = display->getHandlePosition (2);
    // A quarter of the plot up from the bottom and 70 % of its width across.
    const juce::Point<float> target (plot.getX () + 0.7f * plot.getWidth (), plot.getBottom () - 0.25f * plot.getHeight ());

    SlotRecorder recorder (*processor, slotOneIds ());
    press (start);
    drag (start, target);
    release (target);

    EXPECT_NEAR (plain ("effectSlot1E"), 25.0f, 0.01f);
    EXPECT_NEAR (plain ("effectSlot1F"), 70.0f, 0.01f);
    // Only band 3's two keys are written, each write a whole gesture; the
    // other bands keep their handles.
    for (const auto& e : recorder.events)
        EXPECT_TRUE (e.startsWith ("effectSlot1E ") || e.startsWith ("effectSlot1F ")) << e;
    ASSERT_GE (recorder.events.size (), 6);
    EXPECT_EQ (recorder.events[recorder.events.size () - 3], "effectSlot1F begin");
    EXPECT_EQ (recorder.events[recorder.events.size () - 1], "effectSlot1F end");
    // The display follows the slot.
    EXPECT_NEAR (display->getHandlePosition (2).x, target.x, 0.05f);
    EXPECT_NEAR (display->getHandlePosition (2).y, target.y, 0.05f);
}

TEST_F (EditorParametricEqCard, OnButtonSwitchesTheSlotAndRightClickOnHighPassTogglesItsSlope)
{
    ASSERT_EQ (plain ("effectSlot1MixModeOn"), 1.0f);
    const auto on = display->getOnButtonArea ().getCentre ();
    for (const float expected : {0.0f, 1.0f})
    {
        press (on);
        release (on);
        EXPECT_EQ (plain ("effectSlot1MixModeOn"), expected);
        EXPECT_EQ (display->getSettings ().bypassed, expected < 0.5f);
    }

    setPlain ("effectSlot1N", 0.0f);
    const auto hp = display->getHandlePosition (4);
    const float mBefore = plain ("effectSlot1M");
    for (const float expected : {100.0f, 0.0f})
    {
        press (hp, rightButton);
        release (hp);
        EXPECT_EQ (plain ("effectSlot1N"), expected);
        EXPECT_EQ (display->getSettings ().highPassSteep, expected >= 50.0f);
    }
    // The right click changes the slope only, not the marker's frequency.
    EXPECT_EQ (plain ("effectSlot1M"), mBefore);
}

TEST_F (EditorParametricEqCard, ReadoutsOnlyFromA160PixelHighDisplay)
{
    EXPECT_GT (readoutPixels (), 10);
    const auto bounds = display->getBounds ();
    display->setBounds (bounds.withHeight (159));
    EXPECT_FALSE (display->showsReadouts ());
    EXPECT_EQ (readoutPixels (), 0);
    display->setBounds (bounds.withHeight (160));
    EXPECT_GT (readoutPixels (), 10);
}

TEST_F (EditorParametricEqCard, NarrowDisplayTakesPressesAndDragsWithoutWriting)
{
    display->setBounds (display->getBounds ().withWidth (90));
    SlotRecorder recorder (*processor, slotOneIds ());
    const juce::Point<float> inside (45.0f, 200.0f);
    press (inside);
    drag (inside, inside + juce::Point<float> (6.0f, -40.0f));
    release (inside);
    press (inside, rightButton);
    drag (inside, inside + juce::Point<float> (-6.0f, 30.0f));
    release (inside);
    EXPECT_TRUE (recorder.events.isEmpty ()) << recorder.events.joinIntoString (", ");
    EXPECT_EQ (display->getActiveHandle (), -1);
}

TEST_F (EditorParametricEqCard, DisplayStaysClearOfTheScrollBar)
{
    // Enough full cards below the EQ for the page to scroll.
    for (auto type : {InstrumentEffectType::Delay, InstrumentEffectType::Reverb, InstrumentEffectType::Phaser})
        ASSERT_TRUE (processor->insertEffect (7, type));
    editor->rebuildEffectCards ();
    for (auto& card : editor->effectGroups)
        card->expanded = true;
    editor->resized ();
    display = editor->effectGroups.front ()->eqDisplay.get ();
    ASSERT_NE (display, nullptr);
    auto* viewport = display->findParentComponentOfClass<juce::Viewport> ();
    ASSERT_NE (viewport, nullptr);
    ASSERT_TRUE (viewport->getVerticalScrollBar ().isVisible ());
    const int visibleRight = viewport->getViewPositionX () + viewport->getMaximumVisibleWidth ();
    EXPECT_LE (display->getRight (), visibleRight);
    // Its right edge lines up with the page's other panels rather than the window edge.
    EXPECT_EQ (designBounds (*editor, *display).getRight (), 14 + 698);
}

// The large copy is a desktop window: these need a display with a window
// manager (EqWindowTestsUnderXvfb).
class GraphicEqPopupWindowOnTheEditorCard : public EditorParametricEqCard
{
protected:
    void SetUp () override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP () << "needs a display with a window manager";
        EditorParametricEqCard::SetUp ();
    }
    static juce::Array<juce::Component*> windowsTitled (const juce::String& title)
    {
        juce::Array<juce::Component*> found;
        for (int i = 0; i < juce::Desktop::getInstance ().getNumComponents (); ++i)
            if (auto* c = juce::Desktop::getInstance ().getComponent (i); c != nullptr && c->getName () == title)
                found.add (c);
        return found;
    }
    // Runs the message loop until the condition holds, at most three seconds.
    template <typename Condition> static void runMessageLoopUntil (Condition condition)
    {
        for (int waited = 0; waited < 3000 && !condition (); waited += 20)
            runMessageLoop (20);
    }
    static juce::Component* frontmostDesktopComponent ()
    {
        auto& desktop = juce::Desktop::getInstance ();
        return desktop.getNumComponents () > 0 ? desktop.getComponent (desktop.getNumComponents () - 1) : nullptr;
    }
};

TEST_F (GraphicEqPopupWindowOnTheEditorCard, PlusOpensOneWindowThatComesToTheFrontAndARebuildCloses)
{
    const auto plus = display->getPlusButtonArea ().getCentre ();
    press (plus);
    release (plus);
    runMessageLoop (50);
    auto windows = windowsTitled ("Parametric EQ");
    ASSERT_EQ (windows.size (), 1);
    juce::Component::SafePointer<juce::Component> window (windows[0]);
    EXPECT_EQ (window.getComponent (), display->getPopupWindow ());
    EXPECT_TRUE (window->isVisible ());
    auto* copy = display->getPopupWindow ()->getDisplay ();
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getWidth (), 700);
    EXPECT_EQ (copy->getHeight (), 340);

    // An edit in the window reaches the card's slot.
    const auto plot = copy->getPlotArea ();
    const auto start = copy->getHandlePosition (2);
    const juce::Point<float> target (plot.getX () + 0.4f * plot.getWidth (), plot.getBottom () - 0.75f * plot.getHeight ());
    copy->mouseDown (pointerEvent (*copy, start));
    copy->mouseDrag (pointerEvent (*copy, target, start));
    copy->mouseUp (pointerEvent (*copy, target, start));
    EXPECT_NEAR (plain ("effectSlot1E"), 75.0f, 0.01f);
    EXPECT_NEAR (plain ("effectSlot1F"), 40.0f, 0.01f);

    // Another window in front; a second "+" brings the one window back.
    juce::DocumentWindow other ("Other window", juce::Colours::black, 0);
    other.setBounds (100, 100, 300, 200);
    other.addToDesktop ();
    other.setVisible (true);
    other.toFront (true);
    // On a loaded machine the window manager's focus for the new window can
    // land well after it is shown, and would then pull it in front again.
    runMessageLoopUntil ([&] { return frontmostDesktopComponent () == &other && other.isActiveWindow (); });
    ASSERT_EQ (frontmostDesktopComponent (), &other);
    press (plus);
    release (plus);
    runMessageLoopUntil ([&] { return frontmostDesktopComponent () == window.getComponent (); });
    windows = windowsTitled ("Parametric EQ");
    ASSERT_EQ (windows.size (), 1);
    EXPECT_EQ (windows[0], window.getComponent ());
    EXPECT_EQ (frontmostDesktopComponent (), window.getComponent ());

    // A chain edit rebuilds the cards and takes the window along.
    ASSERT_TRUE (processor->insertEffect (0, InstrumentEffectType::Chorus));
    editor->rebuildEffectCards ();
    runMessageLoop (50);
    EXPECT_EQ (window.getComponent (), nullptr);
    EXPECT_TRUE (windowsTitled ("Parametric EQ").isEmpty ());
    display = nullptr;
}
} // namespace
} // namespace kelvo
