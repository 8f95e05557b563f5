// The Parametric EQ curve: its percent mappings and response, the display's
// geometry, texts and look, what presses and drags report, and the large copy
// in a window of its own.

#include "ui/effects/GraphicEqDisplay.h"
#include "ui/effects/GraphicEqResponse.h"
#include "ui/widgets/KnobTestSupport.h"
#include "ui/widgets/ThemePalette.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kelvo
{
namespace
{
const juce::Colour accent (0xff349aba);

// Every callback of a display, recorded in order as a name and its numbers.
struct CallbackLog
{
    struct Call
    {
        juce::String name;
        std::vector<float> values;
    };
    std::vector<Call> calls;

    void attach (GraphicEqDisplay& d)
    {
        auto one = [this] (const char* name) { return [this, name] (float v) { calls.push_back ({name, {v}}); }; };
        auto flag = [this] (const char* name) {
            return [this, name] (bool v) { calls.push_back ({name, {v ? 1.0f : 0.0f}}); };
        };
        d.onBand1GainChanged = one ("band1Gain");
        d.onBand2GainChanged = one ("band2Gain");
        d.onBand1FrequencyChanged = one ("band1Frequency");
        d.onBand2FrequencyChanged = one ("band2Frequency");
        d.onBandChanged = [this] (int b, float g, float f) { calls.push_back ({"band", {(float)b, g, f}}); };
        d.onBandQChanged = [this] (int b, float q) { calls.push_back ({"q", {(float)b, q}}); };
        d.onBypassChanged = flag ("bypass");
        d.onHighPassFrequencyChanged = one ("highPassFrequency");
        d.onHighPassSlopeChanged = flag ("highPassSlope");
        d.onLowPassFrequencyChanged = one ("lowPassFrequency");
        d.onLowPassSlopeChanged = flag ("lowPassSlope");
    }
    std::vector<juce::String> names () const
    {
        std::vector<juce::String> n;
        for (const auto& c : calls)
            n.push_back (c.name);
        return n;
    }
};

void press (GraphicEqDisplay& d, juce::Point<float> at,
            juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    d.mouseDown (test::pointerEvent (d, at, at, mods));
}

void dragTo (GraphicEqDisplay& d, juce::Point<float> from, juce::Point<float> to,
             juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    d.mouseDrag (test::pointerEvent (d, to, from, mods));
}

void release (GraphicEqDisplay& d, juce::Point<float> at)
{
    d.mouseUp (test::pointerEvent (d, at));
}

// The axis of the card: x = 42 + plot width x (log10 f - log10 20) / 3.
float expectedX (double hz, float plotWidth)
{
    return 42.0f + plotWidth * (float)((std::log10 (hz) - std::log10 (20.0)) / 3.0);
}

TEST (GraphicEqResponse, PercentMappings)
{
    struct Case
    {
        float percent;
        double hz;
        float db;
        float q;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN ();
    for (const auto& c :
         {Case{0.0f, 20.0, -12.0f, 0.25f}, Case{100.0f, 20000.0, 12.0f, 5.0f},
          Case{50.0f, std::pow (10.0, 1.5 + std::log10 (20.0)), 0.0f, 2.625f},
          Case{75.0f, std::pow (10.0, 2.25 + std::log10 (20.0)), 6.0f, 3.8125f}, Case{-10.0f, 20.0, -12.0f, 0.25f},
          Case{150.0f, 20000.0, 12.0f, 5.0f}, Case{(float)nan, 20.0, -12.0f, 0.25f}})
    {
        EXPECT_NEAR (eqFrequencyHz (c.percent), c.hz, c.hz * 1e-4) << c.percent;
        EXPECT_NEAR (eqGainDb (c.percent), c.db, 1e-4f) << c.percent;
        EXPECT_NEAR (eqShownQ (c.percent), c.q, 1e-4f) << c.percent;
    }
    // The starting band frequencies are the percent form of 120, 600, 2400 and 8000 Hz.
    const GraphicEqSettings initial;
    const double starts[] = {120.0, 600.0, 2400.0, 8000.0};
    for (size_t b = 0; b < 4; ++b)
    {
        EXPECT_NEAR (eqFrequencyHz (initial.bandFrequency[b]), starts[b], starts[b] * 1e-4) << b;
        EXPECT_NEAR (eqFrequencyPercent (starts[b]), initial.bandFrequency[b], 1e-3f) << b;
    }
}

TEST (GraphicEqResponse, BellsAndFilterSlopes)
{
    const GraphicEqSettings flat;
    // Flat bands: 0 dB in the middle, the two filters' -3 dB points at the ends.
    EXPECT_NEAR (eqResponseDb (flat, 1000.0), 0.0f, 0.01f);
    EXPECT_NEAR (eqResponseDb (flat, 20.0), -10.0f * std::log10 (2.0f), 0.01f);
    EXPECT_NEAR (eqResponseDb (flat, 20000.0), -10.0f * std::log10 (2.0f), 0.01f);

    // Band 3 raised by 6 dB: full height at its frequency, exp (-k) of it an octave away.
    GraphicEqSettings bell;
    bell.bandGain[2] = 75.0f;
    const double f3 = eqFrequencyHz (bell.bandFrequency[2]);
    const float k = 0.9f * 2.625f;
    EXPECT_NEAR (eqResponseDb (bell, f3), 6.0f, 0.02f);
    EXPECT_NEAR (eqResponseDb (bell, f3 * 2.0), 6.0f * std::exp (-k), 0.02f);
    EXPECT_NEAR (eqResponseDb (bell, f3 / 2.0), 6.0f * std::exp (-k), 0.02f);

    // A narrower band (higher Q percent) falls faster.
    bell.bandQ[2] = 100.0f;
    EXPECT_NEAR (eqResponseDb (bell, f3 * 2.0), 6.0f * std::exp (-0.9f * 5.0f), 0.02f);

    // High-pass at 50 %: a fifth of an octave below it the slope is 4th power, 8th when steep.
    GraphicEqSettings filtered;
    filtered.highPassFrequency = 50.0f;
    const double hp = eqFrequencyHz (50.0f);
    EXPECT_NEAR (eqResponseDb (filtered, hp / 1.2), -10.0f * std::log10 (1.0f + std::pow (1.2f, 4.0f)), 0.02f);
    filtered.highPassSteep = true;
    EXPECT_NEAR (eqResponseDb (filtered, hp / 1.2), -10.0f * std::log10 (1.0f + std::pow (1.2f, 8.0f)), 0.02f);
    // Far into the stop band the drawing stops at -12 dB; all bands up stop at +12.
    EXPECT_EQ (eqResponseDb (filtered, 40.0), -12.0f);
    GraphicEqSettings loud;
    loud.bandGain = {100.0f, 100.0f, 100.0f, 100.0f};
    loud.bandFrequency = {50.0f, 50.0f, 50.0f, 50.0f};
    EXPECT_EQ (eqResponseDb (loud, eqFrequencyHz (50.0f)), 12.0f);
}

TEST (GraphicEqResponse, GridAndReadoutTexts)
{
    std::vector<juce::String> frequencies;
    for (double hz : {50.0, 100.0, 500.0, 1000.0, 5000.0, 10000.0})
        frequencies.push_back (eqGridFrequencyText (hz));
    EXPECT_EQ (frequencies, (std::vector<juce::String>{"50", "100", "500", "1.0k", "5.0k", "10k"}));
    std::vector<juce::String> gains;
    for (int db : {-12, -6, 0, 6, 12})
        gains.push_back (eqGridGainText (db));
    EXPECT_EQ (gains, (std::vector<juce::String>{"-12", "-6", "0", "+6", "+12"}));

    GraphicEqSettings s;
    EXPECT_EQ (eqBandReadoutText (s, 0), "120Hz  +0.0dB  Q2.6");
    EXPECT_EQ (eqBandReadoutText (s, 1), "600Hz  +0.0dB  Q2.6");
    EXPECT_EQ (eqBandReadoutText (s, 2), "2.4kHz  +0.0dB  Q2.6");
    EXPECT_EQ (eqBandReadoutText (s, 3), "8.0kHz  +0.0dB  Q2.6");
    s.bandGain[1] = 25.0f; // -6 dB
    s.bandQ[1] = 100.0f;
    EXPECT_EQ (eqBandReadoutText (s, 1), "600Hz  -6.0dB  Q5.0");
}

class GraphicEqDisplayTest : public ::testing::Test
{
protected:
    void SetUp () override
    {
        display.setSize (590, 260);
        log.attach (display);
    }
    GraphicEqDisplay display{accent};
    CallbackLog log;
};

TEST_F (GraphicEqDisplayTest, InitialHandlesSitOnTheZeroLine)
{
    // 590 x 260: plot from (42, 30), 498 wide, 260 - 54 - 28 = 178 high.
    const auto plot = display.getPlotArea ();
    EXPECT_EQ (plot, juce::Rectangle<float> (42.0f, 30.0f, 498.0f, 178.0f));
    const float zeroLine = 208.0f + 12.0f * (30.0f - 208.0f) / 24.0f;
    const double starts[] = {120.0, 600.0, 2400.0, 8000.0};
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_NEAR (display.getHandlePosition (b).x, expectedX (starts[b], 498.0f), 0.05f) << b;
        EXPECT_NEAR (display.getHandlePosition (b).y, zeroLine, 1e-3f) << b;
    }
    EXPECT_NEAR (display.getHandlePosition (4).x, 42.0f, 1e-3f);
    EXPECT_NEAR (display.getHandlePosition (5).x, 540.0f, 1e-3f);
    EXPECT_NEAR (display.getHandlePosition (4).y, 30.0f + 178.0f / 2.0f, 1e-3f);

    // Header buttons: "ON" the rightmost 42 of (14, 14, 562, 232), "+" 88 from its right edge.
    EXPECT_EQ (display.getOnButtonArea (), juce::Rectangle<float> (534.0f, 14.0f, 42.0f, 20.0f));
    EXPECT_EQ (display.getPlusButtonArea (), juce::Rectangle<float> (488.0f, 14.0f, 32.0f, 20.0f));
    EXPECT_TRUE (display.showsReadouts ());
}

TEST_F (GraphicEqDisplayTest, OnButtonAndHandlesAreDrawnInTheirColours)
{
    auto on = display.getOnButtonArea ().toNearestInt ();
    auto image = test::snapshotOf (display);
    // Left edge of the button, clear of its text and corners.
    EXPECT_TRUE (test::pixelNear (image, on.getX () + 3, on.getCentreY (), accent, 2));
    const auto handle = display.getHandlePosition (1).toInt ();
    // The ring of the handle (between the 18 px and the 22 px circles).
    EXPECT_TRUE (test::pixelNear (image, handle.x + 10, handle.y, makeColourShades (accent).darker, 8));

    display.setBypassed (true);
    image = test::snapshotOf (display);
    EXPECT_TRUE (test::pixelNear (image, on.getX () + 3, on.getCentreY (), juce::Colour (0xff45484d), 2));

    // Readouts in the light shade only from 160 px up.
    auto lightPixelsInReadouts = [this]
    {
        const auto img = test::snapshotOf (display);
        const auto light = makeColourShades (accent).light;
        int count = 0;
        for (int y = display.getHeight () - 23; y < display.getHeight () - 15; ++y)
            for (int x = 20; x < 140; ++x)
                if (test::colourNear (img.getPixelAt (x, y), light, 40))
                    ++count;
        return count;
    };
    EXPECT_GT (lightPixelsInReadouts (), 10);
    display.setSize (590, 159);
    EXPECT_FALSE (display.showsReadouts ());
    EXPECT_EQ (display.getPlotArea ().getHeight (), 159.0f - 54.0f - 12.0f);
    EXPECT_EQ (lightPixelsInReadouts (), 0);
}

TEST_F (GraphicEqDisplayTest, DraggingABandReportsGainAndFrequency)
{
    const auto plot = display.getPlotArea ();
    const auto start = display.getHandlePosition (2);
    press (display, start);
    EXPECT_EQ (display.getActiveHandle (), 2);
    log.calls.clear ();

    // A quarter down and at three quarters across the plot.
    const juce::Point<float> to (plot.getX () + plot.getWidth () * 0.75f, plot.getY () + plot.getHeight () * 0.25f);
    dragTo (display, start, to);
    ASSERT_EQ (log.names (), (std::vector<juce::String>{"band"}));
    EXPECT_EQ (log.calls[0].values[0], 2.0f);
    EXPECT_NEAR (log.calls[0].values[1], 75.0f, 1e-3f);
    EXPECT_NEAR (log.calls[0].values[2], 75.0f, 1e-3f);

    // Bands 1 and 2 also report through their own pairs.
    for (int band : {0, 1})
    {
        release (display, to);
        log.calls.clear ();
        press (display, display.getHandlePosition (band));
        const auto prefix = "band" + juce::String (band + 1);
        EXPECT_EQ (log.names (), (std::vector<juce::String>{"band", prefix + "Gain", prefix + "Frequency"})) << band;
    }

    // Outside the plot the values stop at its edges: above 100 % gain, below 0 %, left 0 % frequency.
    struct Case
    {
        juce::Point<float> at;
        float gain, frequency;
    };
    for (const auto& c : {Case{{plot.getX () - 30.0f, plot.getY () - 20.0f}, 100.0f, 0.0f},
                          Case{{plot.getRight () + 30.0f, plot.getBottom () + 40.0f}, 0.0f, 100.0f}})
    {
        log.calls.clear ();
        dragTo (display, start, c.at);
        ASSERT_FALSE (log.calls.empty ());
        EXPECT_NEAR (log.calls[0].values[1], c.gain, 1e-3f);
        EXPECT_NEAR (log.calls[0].values[2], c.frequency, 1e-3f);
    }

    // Released: drags report nothing.
    release (display, start);
    EXPECT_EQ (display.getActiveHandle (), -1);
    log.calls.clear ();
    dragTo (display, start, to);
    EXPECT_TRUE (log.calls.empty ());
}

TEST_F (GraphicEqDisplayTest, RightButtonChangesWidthOrFilterSlope)
{
    const auto plot = display.getPlotArea ();
    const auto band = display.getHandlePosition (3);
    press (display, band, test::rightButton);
    log.calls.clear ();
    dragTo (display, band, {band.x + 40.0f, plot.getY () + plot.getHeight () * 0.1f}, test::rightButton);
    ASSERT_EQ (log.names (), (std::vector<juce::String>{"q"}));
    EXPECT_EQ (log.calls[0].values[0], 3.0f);
    EXPECT_NEAR (log.calls[0].values[1], 90.0f, 1e-3f);
    EXPECT_NEAR (display.getSettings ().bandQ[3], 90.0f, 1e-3f);
    // The handle stays where it was.
    EXPECT_EQ (display.getHandlePosition (3), band);
    release (display, band);

    // A right click on the high-pass marker toggles its slope at once, each time.
    const auto hp = display.getHandlePosition (4);
    for (float expected : {1.0f, 0.0f})
    {
        log.calls.clear ();
        press (display, hp, test::rightButton);
        ASSERT_EQ (log.names (), (std::vector<juce::String>{"highPassSlope"}));
        EXPECT_EQ (log.calls[0].values[0], expected);
        EXPECT_EQ (display.getActiveHandle (), -1);
        EXPECT_EQ (display.getHandlePosition (4), hp);
    }
    log.calls.clear ();
    press (display, display.getHandlePosition (5), test::rightButton);
    EXPECT_EQ (log.names (), (std::vector<juce::String>{"lowPassSlope"}));

    // A left press on a marker moves it to the pointer.
    log.calls.clear ();
    press (display, {plot.getX () + plot.getWidth () * 0.1f, plot.getCentreY ()});
    ASSERT_EQ (log.names (), (std::vector<juce::String>{"highPassFrequency"}));
    EXPECT_NEAR (log.calls[0].values[0], 10.0f, 1e-3f);
}

TEST_F (GraphicEqDisplayTest, TiesGoToTheEarlierHandle)
{
    // Bands 1 and 2 on one spot, band 4 on the low-pass marker.
    display.setBandFrequency (1, display.getSettings ().bandFrequency[0]);
    display.setBandFrequency (3, 100.0f);
    press (display, display.getHandlePosition (1));
    EXPECT_EQ (display.getActiveHandle (), 0);
    release (display, {});
    press (display, display.getHandlePosition (5));
    EXPECT_EQ (display.getActiveHandle (), 3);
}

TEST_F (GraphicEqDisplayTest, OnButtonAsksForTheOppositeStateAndSettersFollowTheParameters)
{
    const auto on = display.getOnButtonArea ().getCentre ();
    press (display, on);
    ASSERT_EQ (log.names (), (std::vector<juce::String>{"bypass"}));
    EXPECT_EQ (log.calls[0].values[0], 1.0f);
    // The flag itself waits for the parameter.
    EXPECT_FALSE (display.getSettings ().bypassed);
    display.setBypassed (true);
    log.calls.clear ();
    press (display, on);
    ASSERT_EQ (log.names (), (std::vector<juce::String>{"bypass"}));
    EXPECT_EQ (log.calls[0].values[0], 0.0f);

    // A value changed elsewhere moves the handle at once.
    display.setBandGain (0, 75.0f);
    EXPECT_NEAR (display.getHandlePosition (0).y, display.yForGain (6.0f), 1e-3f);
    display.setBandGain (0, 180.0f);
    EXPECT_EQ (display.getSettings ().bandGain[0], 100.0f);
    display.setBandQ (2, std::numeric_limits<float>::quiet_NaN ());
    EXPECT_TRUE (std::isfinite (display.getSettings ().bandQ[2]));
}

TEST_F (GraphicEqDisplayTest, WithoutAPlotPressesAndDragsWriteNothing)
{
    for (const auto size : {juce::Point<int> (90, 260), juce::Point<int> (590, 60)})
    {
        display.setSize (size.x, size.y);
        log.calls.clear ();
        const juce::Point<float> inside ((float)size.x * 0.5f, (float)size.y - 8.0f);
        press (display, inside);
        dragTo (display, inside, inside + juce::Point<float> (5.0f, -5.0f));
        press (display, inside, test::rightButton);
        dragTo (display, inside, inside + juce::Point<float> (-5.0f, 5.0f), test::rightButton);
        release (display, inside);
        EXPECT_TRUE (log.calls.empty ()) << size.x << "x" << size.y;
        EXPECT_EQ (display.getActiveHandle (), -1);
    }
}

// The window is a desktop window: these need a display with a window manager.
class GraphicEqPopupWindow : public GraphicEqDisplayTest
{
protected:
    void SetUp () override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP () << "needs a display with a window manager (EqWindowTestsUnderXvfb)";
        GraphicEqDisplayTest::SetUp ();
    }
    static void runMessageLoop (int ms) { juce::MessageManager::getInstance ()->runDispatchLoopUntil (ms); }
    static int windowsTitled (const juce::String& title)
    {
        int n = 0;
        for (int i = 0; i < juce::Desktop::getInstance ().getNumComponents (); ++i)
            if (auto* c = juce::Desktop::getInstance ().getComponent (i); c != nullptr && c->getName () == title)
                ++n;
        return n;
    }
};

TEST_F (GraphicEqPopupWindow, PlusOpensOneWindowWithACopyThatForwardsEdits)
{
    display.setBandGain (2, 80.0f);
    display.setHighPass (20.0f, true);
    display.setBypassed (true);
    const auto plus = display.getPlusButtonArea ().getCentre ();
    press (display, plus);
    EXPECT_TRUE (log.calls.empty ());
    auto* window = display.getPopupWindow ();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName (), "Parametric EQ");
    EXPECT_TRUE (window->isOnDesktop ());
    EXPECT_TRUE (window->isVisible ());
    EXPECT_EQ (window->getWidth (), 740);
    EXPECT_EQ (window->getHeight (), 390);
    auto* copy = window->getDisplay ();
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getWidth (), 700);
    EXPECT_EQ (copy->getHeight (), 340);
    EXPECT_EQ (copy->getSettings ().bandGain[2], 80.0f);
    EXPECT_TRUE (copy->getSettings ().highPassSteep);
    EXPECT_TRUE (copy->getSettings ().bypassed);

    // A second "+" keeps the one window.
    press (display, plus);
    EXPECT_EQ (display.getPopupWindow (), window);
    EXPECT_EQ (windowsTitled ("Parametric EQ"), 1);

    // Edits in the copy land in the copy and reach the card's callbacks.
    log.calls.clear ();
    copy->onBandChanged (2, 70.0f, 40.0f);
    copy->onHighPassSlopeChanged (false);
    copy->onBypassChanged (false);
    ASSERT_EQ (log.names (), (std::vector<juce::String>{"band", "highPassSlope", "bypass"}));
    EXPECT_EQ (log.calls[0].values, (std::vector<float>{2.0f, 70.0f, 40.0f}));
    EXPECT_EQ (copy->getSettings ().bandGain[2], 70.0f);
    EXPECT_EQ (copy->getSettings ().bandFrequency[2], 40.0f);
    EXPECT_FALSE (copy->getSettings ().highPassSteep);
    EXPECT_FALSE (copy->getSettings ().bypassed);
    // The card's own display waits for its parameters.
    EXPECT_EQ (display.getSettings ().bandGain[2], 80.0f);

    // A real drag in the copy forwards too.
    log.calls.clear ();
    press (*copy, copy->getHandlePosition (3));
    EXPECT_EQ (log.names (), (std::vector<juce::String>{"band"}));
    EXPECT_EQ (log.calls[0].values[0], 3.0f);
}

TEST_F (GraphicEqPopupWindow, CloseButtonAndDestructionCloseTheWindow)
{
    press (display, display.getPlusButtonArea ().getCentre ());
    juce::Component::SafePointer<juce::Component> window (display.getPopupWindow ());
    ASSERT_NE (window.getComponent (), nullptr);
    display.getPopupWindow ()->closeButtonPressed ();
    // Closed on a later turn of the message loop, not inside the click.
    EXPECT_NE (window.getComponent (), nullptr);
    runMessageLoop (50);
    EXPECT_EQ (window.getComponent (), nullptr);
    EXPECT_EQ (display.getPopupWindow (), nullptr);

    // A display that goes (a rebuild of the cards) takes its window along.
    auto other = std::make_unique<GraphicEqDisplay> (accent);
    other->setSize (590, 260);
    press (*other, other->getPlusButtonArea ().getCentre ());
    juce::Component::SafePointer<juce::Component> second (other->getPopupWindow ());
    ASSERT_NE (second.getComponent (), nullptr);
    other->getPopupWindow ()->closeButtonPressed (); // its queued close finds no display
    other.reset ();
    EXPECT_EQ (second.getComponent (), nullptr);
    EXPECT_EQ (windowsTitled ("Parametric EQ"), 0);
    runMessageLoop (50);
}
} // namespace
} // namespace kelvo
