/*
 * Draws an equaliser curve with its handles and turns mouse presses into percent values.
 * Everything visible is computed from one settings struct: setters write it and repaint, while
 * presses and drags write it and then call the matching callback. The on/off button is different,
 * as it only reports the wanted state and waits for setBypassed. Drawing and hit testing share the
 * same geometry methods, so handles are grabbed where they are painted. The large window holds a
 * second display that starts from a copy of the settings and sends each edit back through the
 * first display's callbacks.
 */
#include "ui/effects/GraphicEqDisplay.h"

#include "ui/widgets/ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
// The plot's left and top edges; its right and bottom follow the size.
constexpr float plotLeft = 42.0f;
// Fixed edges used both for drawing and for turning mouse positions back into percent, so the two
// directions stay in step.
constexpr float plotTop = 30.0f;
// 97 points give 96 equal segments, with a point on each edge of the plot.
constexpr int curvePoints = 97;
const juce::Colour gridColour (0xff454a52);
const juce::Colour plusButtonFill (0xff252930);

// std::clamp passes NaN straight through, so it has to be replaced before clamping.
float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}
// Every percent value that enters through a setter goes through here: 130 becomes 100 and -5
// becomes 0, but infinity becomes 0 rather than 100, because the finite check runs first.
float clampPercent (float p) noexcept
{
    return std::clamp (finiteOr (p, 0.0f), 0.0f, 100.0f);
}
size_t bandIndex (int band) noexcept
{
    return (size_t)std::clamp (band, 0, 3);
}
bool isBand (int band) noexcept
{
    return band >= 0 && band < 4;
}

// The callback's argument types and the passed values are deduced as separate packs, so a value
// may convert to the parameter type instead of failing deduction. Calling an empty std::function
// would throw, hence the test.
template <typename... Args, typename... Values>
void call (const std::function<void (Args...)>& callback, Values... values)
{
    if (callback)
        callback (values...);
}
} // namespace

GraphicEqDisplay::GraphicEqDisplay (juce::Colour accentColour) : colour (accentColour) {}

// Closes the window while this display's callbacks still exist, because the copy inside it
// forwards to them.
GraphicEqDisplay::~GraphicEqDisplay ()
{
    popupWindow.reset ();
}

// An unknown band is ignored rather than clamped to a neighbour. Like the other setters it runs no
// callback, so a listener can set a value back without starting a loop.
void GraphicEqDisplay::setBandGain (int band, float percent)
{
    if (!isBand (band))
        return;
    settings.bandGain[(size_t)band] = clampPercent (percent);
    repaint ();
}

void GraphicEqDisplay::setBandFrequency (int band, float percent)
{
    if (!isBand (band))
        return;
    settings.bandFrequency[(size_t)band] = clampPercent (percent);
    repaint ();
}

void GraphicEqDisplay::setBandQ (int band, float percent)
{
    if (!isBand (band))
        return;
    settings.bandQ[(size_t)band] = clampPercent (percent);
    repaint ();
}

// Writes both values at once, so a caller changing only one must pass the current value of the
// other.
void GraphicEqDisplay::setHighPass (float frequencyPercent, bool steep)
{
    settings.highPassFrequency = clampPercent (frequencyPercent);
    settings.highPassSteep = steep;
    repaint ();
}

void GraphicEqDisplay::setLowPass (float frequencyPercent, bool steep)
{
    settings.lowPassFrequency = clampPercent (frequencyPercent);
    settings.lowPassSteep = steep;
    repaint ();
}

// A press on the button does not change this flag, so ON or OFF switches only when someone calls
// this setter.
void GraphicEqDisplay::setBypassed (bool shouldBeBypassed)
{
    settings.bypassed = shouldBeBypassed;
    repaint ();
}

juce::Rectangle<float> GraphicEqDisplay::getPanelArea () const
{
    return {8.0f, 10.0f, (float)std::max (0, getWidth () - 16), (float)std::max (0, getHeight () - 20)};
}

// The bottom margin grows from 12 to 28 when the readout row is shown. At 700 x 340 the plot is
// 608 x 258, with its right edge at 650 and its bottom at 288. Too small a size gives zero width
// or height, never a negative one.
juce::Rectangle<float> GraphicEqDisplay::getPlotArea () const
{
    const int bottomMargin = showsReadouts () ? 28 : 12;
    return {plotLeft, plotTop, (float)std::max (0, getWidth () - 92),
            (float)std::max (0, getHeight () - 54 - bottomMargin)};
}

// Right-aligned inside a 14 px inset, shrinking when the display is narrower than the button. At
// width 700 it spans x 644 to 686.
juce::Rectangle<float> GraphicEqDisplay::getOnButtonArea () const
{
    const float innerWidth = (float)std::max (0, getWidth () - 28);
    const float innerHeight = (float)std::max (0, getHeight () - 28);
    const float w = std::min (42.0f, innerWidth);
    return {14.0f + innerWidth - w, 14.0f, w, std::min (20.0f, innerHeight)};
}

// Starts 88 px in from the inset's right edge, which leaves 14 px before the on/off button: at
// width 700 it spans x 598 to 630.
juce::Rectangle<float> GraphicEqDisplay::getPlusButtonArea () const
{
    const float innerWidth = (float)std::max (0, getWidth () - 28);
    const float innerHeight = (float)std::max (0, getHeight () - 28);
    const float offset = std::min (88.0f, innerWidth);
    return {14.0f + innerWidth - offset, 14.0f, std::min (32.0f, offset), std::min (20.0f, innerHeight)};
}

// Logarithmic axis over three decades, so 200 Hz sits one third and 2 kHz two thirds of the way
// across. Clamping first keeps zero and negative values out of the logarithm.
float GraphicEqDisplay::xForFrequency (double hz) const
{
    const auto plot = getPlotArea ();
    const double f = std::clamp (hz, 20.0, 20000.0);
    const double span = std::log10 (20000.0) - std::log10 (20.0);
    return plotLeft + plot.getWidth () * (float)((std::log10 (f) - std::log10 (20.0)) / span);
}

// Screen y grows downwards, so the factor (plotTop - bottom) is negative and raises the point as
// the gain rises. At height 340, 0 dB gives 288 - 12 * 258 / 24 = 159, the middle of the plot.
float GraphicEqDisplay::yForGain (float decibels) const
{
    const float bottom = getPlotArea ().getBottom ();
    return bottom + (std::clamp (decibels, -12.0f, 12.0f) + 12.0f) * (plotTop - bottom) / 24.0f;
}

// Bands move in both directions, while the filter markers stay at mid height and move only
// sideways. Any index other than 0 to 4 is treated as the low-pass marker.
juce::Point<float> GraphicEqDisplay::getHandlePosition (int handle) const
{
    if (isBand (handle))
    {
        const auto b = (size_t)handle;
        return {xForFrequency (eqFrequencyHz (settings.bandFrequency[b])), yForGain (eqGainDb (settings.bandGain[b]))};
    }
    const float middle = getPlotArea ().getCentreY ();
    const float frequency = handle == 4 ? settings.highPassFrequency : settings.lowPassFrequency;
    return {xForFrequency (eqFrequencyHz (frequency)), middle};
}

// applyDrag divides by the plot's width and height, so mouse handling stops here when either is
// zero.
bool GraphicEqDisplay::hasPlot () const
{
    const auto plot = getPlotArea ();
    return plot.getWidth () > 0.0f && plot.getHeight () > 0.0f;
}

// Order matters, as later items cover earlier ones: grid, curve, handles, panel outline, then the
// header buttons, which reach 4 px into the top of the plot.
void GraphicEqDisplay::paint (juce::Graphics& g)
{
    const auto& theme = themePalette ();
    const auto shades = makeColourShades (colour);
    const auto panel = getPanelArea ();
    const auto plot = getPlotArea ();
    const float bottom = plot.getBottom ();

    g.setColour (theme[3]);
    g.fillRoundedRectangle (panel, 5.0f);

    // Frequency grid with its labels below the plot.
    g.setFont (juce::Font (9.5f));
    for (const double hz : {50.0, 100.0, 500.0, 1000.0, 5000.0, 10000.0})
    {
        const float x = xForFrequency (hz);
        if (plot.getHeight () > 0.0f)
        {
            g.setColour (gridColour);
            // Rounding to a whole pixel keeps the 1 px line sharp instead of smeared over two
            // columns.
            g.fillRect (juce::Rectangle<float> ((float)std::lround (x), plotTop, 1.0f, plot.getHeight ()));
        }
        g.setColour (theme[8]);
        g.drawText (eqGridFrequencyText (hz), juce::Rectangle<float> (x - 18.0f, bottom + 1.0f, 36.0f, 12.0f),
                    juce::Justification::centred, false);
    }

    // Gain grid with its labels left of the plot.
    for (const int db : {-12, -6, 0, 6, 12})
    {
        const float y = yForGain ((float)db);
        if (plot.getWidth () > 0.0f)
        {
            g.setColour (gridColour);
            g.fillRect (juce::Rectangle<float> (plotLeft, (float)std::lround (y), plot.getWidth (), 1.0f));
        }
        g.setColour (db == 0 ? theme[7] : theme[8]);
        g.drawText (eqGridGainText (db), juce::Rectangle<float> (11.0f, y - 6.0f, 28.0f, 12.0f),
                    juce::Justification::centredRight, false);
    }

    // The response curve.
    juce::Path curve;
    for (int i = 0; i < curvePoints; ++i)
    {
        const float x = plotLeft + plot.getWidth () * (float)i / (float)(curvePoints - 1);
        // Turns x back into the 0 to 100 percent that eqFrequencyHz expects; the minimum divisor
        // of 1 avoids dividing by zero in an empty plot. Points are evenly spaced in percent while
        // the grid is logarithmic in Hz, so the curve lines up with the grid only while
        // eqFrequencyHz follows the same logarithmic scale.
        const float t = std::clamp ((x - plotLeft) / std::max (plot.getWidth (), 1.0f), 0.0f, 1.0f) * 100.0f;
        const float y = yForGain (eqResponseDb (settings, eqFrequencyHz (t)));
        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }
    // The same path is stroked twice: the 7 px dark stroke shows as a 2.5 px rim on each side of
    // the 2 px accent line.
    g.setColour (shades.darker);
    g.strokePath (curve, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    for (int b = 0; b < 4; ++b)
        drawBandHandle (g, b);
    drawFilterMarker (g, true);
    drawFilterMarker (g, false);

    if (showsReadouts ())
        drawBandReadouts (g);

    g.setColour (shades.dark);
    g.drawRoundedRectangle (panel, 5.0f, 1.0f);

    // Header buttons.
    const auto on = getOnButtonArea ();
    g.setColour (settings.bypassed ? disabledAccentColours ().dark : colour);
    g.fillRoundedRectangle (on, 4.0f);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.setColour (settings.bypassed ? theme[8] : theme[5]);
    g.drawText (settings.bypassed ? "OFF" : "ON", on, juce::Justification::centred, false);

    const auto plus = getPlusButtonArea ();
    g.setColour (plusButtonFill);
    g.fillRoundedRectangle (plus, 4.0f);
    g.setColour (theme[7]);
    g.drawText ("+", plus, juce::Justification::centred, false);
}

// The 18 px disc over the 22 px one leaves a 2 px dark rim. Labels count from 1, so band 0 shows
// "1".
void GraphicEqDisplay::drawBandHandle (juce::Graphics& g, int band) const
{
    const auto centre = getHandlePosition (band);
    const auto shades = makeColourShades (colour);
    g.setColour (shades.darker);
    g.fillEllipse (juce::Rectangle<float> (22.0f, 22.0f).withCentre (centre));
    const auto inner = juce::Rectangle<float> (18.0f, 18.0f).withCentre (centre);
    g.setColour (colour);
    g.fillEllipse (inner);
    g.setColour (themePalette ()[5]);
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (juce::String (band + 1), inner, juce::Justification::centred, false);
}

void GraphicEqDisplay::drawFilterMarker (juce::Graphics& g, bool highPass) const
{
    const auto centre = getHandlePosition (highPass ? 4 : 5);
    const auto shades = makeColourShades (colour);
    g.setColour (shades.darker);
    g.fillEllipse (juce::Rectangle<float> (22.0f, 22.0f).withCentre (centre));
    juce::Path triangle;
    // The tip points up, and the lower corners lie about 12.7 px from the centre, slightly outside
    // the 11 px radius of the disc.
    triangle.addTriangle (centre.x, centre.y - 9.0f, centre.x - 9.0f, centre.y + 9.0f, centre.x + 9.0f,
                          centre.y + 9.0f);
    g.setColour (colour);
    g.fillPath (triangle);
    g.setColour (themePalette ()[5]);
    g.setFont (juce::Font (8.0f, juce::Font::bold));
    g.drawText (highPass ? "HP" : "LP", juce::Rectangle<float> (18.0f, 18.0f).withCentre (centre),
                juce::Justification::centred, false);
}

// Splits the panel into four equal columns starting at its left edge: at width 700 each is 684 / 4
// = 171 px wide. The row ends 12 px above the bottom, inside the panel's outline.
void GraphicEqDisplay::drawBandReadouts (juce::Graphics& g) const
{
    const auto panel = getPanelArea ();
    const float column = panel.getWidth () / 4.0f;
    g.setColour (makeColourShades (colour).light);
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    for (int b = 0; b < 4; ++b)
        g.drawText (eqBandReadoutText (settings, b),
                    juce::Rectangle<float> (8.0f + (float)b * column, (float)getHeight () - 26.0f, column, 14.0f),
                    juce::Justification::centred, false);
}

// Buttons are tested before handles because they overlap the top of the plot. "+" comes first and
// so wins where a narrow display makes the two buttons overlap.
void GraphicEqDisplay::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.position;
    if (getPlusButtonArea ().contains (position))
    {
        openPopupWindow ();
        return;
    }
    if (getOnButtonArea ().contains (position))
    {
        // Sends the wanted state without storing it; the display keeps its old look until
        // setBypassed is called.
        call (onBypassChanged, !settings.bypassed);
        return;
    }
    // Without a plot there is no position to map a press to.
    if (!hasPlot ())
        return;

    // The nearest handle horizontally; an earlier one wins a tie.
    int nearest = 0;
    // Only the horizontal distance counts, so a press anywhere outside the buttons picks some
    // handle, however far above or below it lies.
    float best = std::abs (getHandlePosition (0).x - position.x);
    for (int h = 1; h < 6; ++h)
        if (const float d = std::abs (getHandlePosition (h).x - position.x); d < best)
        {
            best = d;
            nearest = h;
        }
    // Must be set before applyDrag, which reads it to know what to move.
    activeHandle = nearest;

    const bool right = e.mods.isRightButtonDown ();
    // A right press on a filter marker toggles its slope instead of moving it. On a band it falls
    // through to applyDrag and changes the width.
    if (right && (nearest == 4 || nearest == 5))
    {
        if (nearest == 4)
        {
            settings.highPassSteep = !settings.highPassSteep;
            call (onHighPassSlopeChanged, settings.highPassSteep);
        }
        else
        {
            settings.lowPassSteep = !settings.lowPassSteep;
            call (onLowPassSlopeChanged, settings.lowPassSteep);
        }
        repaint ();
        // Releases the marker so that moving the mouse with the button still held does not also
        // change its frequency.
        activeHandle = -1;
        return;
    }
    // A press alone already moves the handle to the pointer, before any drag.
    applyDrag (position, right);
}

// Drags that began on a button or a slope toggle have no active handle and are ignored.
void GraphicEqDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (activeHandle >= 0)
        applyDrag (e.position, e.mods.isRightButtonDown ());
}

void GraphicEqDisplay::mouseUp (const juce::MouseEvent&)
{
    activeHandle = -1;
}

void GraphicEqDisplay::applyDrag (juce::Point<float> position, bool rightButton)
{
    if (activeHandle < 0 || !hasPlot () || !std::isfinite (position.x) || !std::isfinite (position.y))
        return;
    const auto plot = getPlotArea ();
    const float bottom = plot.getBottom ();
    const float right = plot.getRight ();
    // Both differences are negative, so the result rises from 0 at the bottom to 100 at the top;
    // at height 340, y = 159 gives -129 * 100 / -258 = 50. Positions outside the plot are held at
    // its edges, so the result needs no clampPercent.
    const float gain = (std::clamp (position.y, plotTop, bottom) - bottom) * 100.0f / (plotTop - bottom);
    const float frequency = (std::clamp (position.x, plotLeft, right) - plotLeft) * 100.0f / (right - plotLeft);
    if (!std::isfinite (gain) || !std::isfinite (frequency))
        return;

    if (isBand (activeHandle))
    {
        const int band = activeHandle;
        const auto b = bandIndex (band);
        // Alt is read live, so pressing it in the middle of a drag switches from moving the band
        // to changing its width. The vertical position then serves as the Q percent and the
        // horizontal one is ignored.
        if (rightButton || juce::ModifierKeys::getCurrentModifiers ().isAltDown ())
        {
            settings.bandQ[b] = gain;
            call (onBandQChanged, band, gain);
            repaint ();
            return;
        }
        settings.bandGain[b] = gain;
        settings.bandFrequency[b] = frequency;
        // The new values are stored before any callback runs, so a listener reading getSettings
        // sees them.
        call (onBandChanged, band, gain, frequency);
        // The first two bands also have callbacks of their own, which run after the general one; a
        // listener bound to both hears the same edit twice.
        if (band == 0)
        {
            call (onBand1GainChanged, gain);
            call (onBand1FrequencyChanged, frequency);
        }
        else if (band == 1)
        {
            call (onBand2GainChanged, gain);
            call (onBand2FrequencyChanged, frequency);
        }
        return;
    }
    // Filter markers use only the horizontal position.
    if (activeHandle == 4)
    {
        settings.highPassFrequency = frequency;
        call (onHighPassFrequencyChanged, frequency);
    }
    else
    {
        settings.lowPassFrequency = frequency;
        call (onLowPassFrequencyChanged, frequency);
    }
    repaint ();
}

// Keeps at most one window per display. The copy is wired completely before it is handed over and
// shown.
void GraphicEqDisplay::openPopupWindow ()
{
    if (popupWindow != nullptr)
    {
        popupWindow->toFront (true);
        return;
    }

    auto copy = std::make_unique<GraphicEqDisplay> (colour);
    // A snapshot: the setters of this display do not pass later values on to the copy.
    copy->settings = settings;
    copy->repaint ();

    // Each edit in the window lands in the copy, then reaches this display's
    // own callback, which the card binds to the slot.
    juce::Component::SafePointer<GraphicEqDisplay> owner (this);
    // The raw pointer stays valid for the lambdas below because the copy itself owns them, and
    // releasing it to the window does not move it.
    auto* popup = copy.get ();
    // Takes a pointer to a callback member and looks it up at call time, so a callback bound after
    // the window opened is still used. It does nothing once the owner is gone, and it leaves the
    // owner's settings untouched.
    auto forward = [owner] (auto member, auto... values)
    {
        if (auto* display = owner.getComponent ())
            call (display->*member, values...);
    };
    copy->onBand1GainChanged = [popup, forward] (float g)
    {
        popup->setBandGain (0, g);
        forward (&GraphicEqDisplay::onBand1GainChanged, g);
    };
    copy->onBand2GainChanged = [popup, forward] (float g)
    {
        popup->setBandGain (1, g);
        forward (&GraphicEqDisplay::onBand2GainChanged, g);
    };
    copy->onBand1FrequencyChanged = [popup, forward] (float f)
    {
        popup->setBandFrequency (0, f);
        forward (&GraphicEqDisplay::onBand1FrequencyChanged, f);
    };
    copy->onBand2FrequencyChanged = [popup, forward] (float f)
    {
        popup->setBandFrequency (1, f);
        forward (&GraphicEqDisplay::onBand2FrequencyChanged, f);
    };
    // The drag has already stored these values in the copy; calling the setters again is what
    // repaints it.
    copy->onBandChanged = [popup, forward] (int band, float g, float f)
    {
        popup->setBandGain (band, g);
        popup->setBandFrequency (band, f);
        forward (&GraphicEqDisplay::onBandChanged, band, g, f);
    };
    copy->onBandQChanged = [popup, forward] (int band, float q)
    {
        popup->setBandQ (band, q);
        forward (&GraphicEqDisplay::onBandQChanged, band, q);
    };
    // Here the setter does the actual switching, since the button press stores nothing in the
    // copy.
    copy->onBypassChanged = [popup, forward] (bool off)
    {
        popup->setBypassed (off);
        forward (&GraphicEqDisplay::onBypassChanged, off);
    };
    copy->onHighPassFrequencyChanged = [popup, forward] (float f)
    {
        // setHighPass overwrites the slope too, so the copy's current one is passed back in; the
        // three handlers below do the same with the value they leave alone.
        popup->setHighPass (f, popup->settings.highPassSteep);
        forward (&GraphicEqDisplay::onHighPassFrequencyChanged, f);
    };
    copy->onHighPassSlopeChanged = [popup, forward] (bool steep)
    {
        popup->setHighPass (popup->settings.highPassFrequency, steep);
        forward (&GraphicEqDisplay::onHighPassSlopeChanged, steep);
    };
    copy->onLowPassFrequencyChanged = [popup, forward] (float f)
    {
        popup->setLowPass (f, popup->settings.lowPassSteep);
        forward (&GraphicEqDisplay::onLowPassFrequencyChanged, f);
    };
    copy->onLowPassSlopeChanged = [popup, forward] (bool steep)
    {
        popup->setLowPass (popup->settings.lowPassFrequency, steep);
        forward (&GraphicEqDisplay::onLowPassSlopeChanged, steep);
    };
    copy->setSize (700, 340);

    popupWindow = std::make_unique<EqPopupWindow> (colour,
                                                   [owner]
                                                   {
                                                       if (auto* display = owner.getComponent ())
                                                           display->requestClosePopup ();
                                                   });
    // Ownership of the copy passes to the window, which deletes it. The false keeps the window
    // from resizing to its content, so the content follows the window's size instead.
    popupWindow->setContentOwned (copy.release (), false);
    popupWindow->centreWithSize (740, 390);
    popupWindow->setVisible (true);
}

// The request comes from the window's own close button, so deleting the window at once would
// destroy an object whose method is still running. The safe pointer covers the display being
// deleted before the message arrives, and a repeated request just resets an empty pointer.
void GraphicEqDisplay::requestClosePopup ()
{
    juce::Component::SafePointer<GraphicEqDisplay> owner (this);
    juce::MessageManager::callAsync (
        [owner]
        {
            if (auto* display = owner.getComponent ())
                display->popupWindow.reset ();
        });
}

GraphicEqDisplay::EqPopupWindow::EqPopupWindow (juce::Colour accentColour, std::function<void ()> onClose)
    : juce::DocumentWindow ("Parametric EQ", themePalette ()[3], juce::DocumentWindow::closeButton, true),
      accent (accentColour), closeCallback (std::move (onClose))
{
    // Without a native title bar the window draws its own frame and title in paint.
    setUsingNativeTitleBar (false);
    setResizable (true, true);
}

// Gives null when the content is missing or is not a GraphicEqDisplay.
GraphicEqDisplay* GraphicEqDisplay::EqPopupWindow::getDisplay () const
{
    return dynamic_cast<GraphicEqDisplay*> (getContentComponent ());
}

// Replaces the base class's painting without calling it, so the title has to be drawn here as
// well.
void GraphicEqDisplay::EqPopupWindow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds ().toFloat ();
    g.setColour (juce::Colour (0xff16191d));
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (makeColourShades (accent).dark);
    // The half-pixel inset keeps the 1 px stroke, which is centred on its path, inside the window.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);
    // The title stays readable in the strip above the display.
    g.setColour (themePalette ()[7]);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (getName (), getTitleBarArea (), juce::Justification::centred, true);
}

// Pressing the window's own frame or title strip starts a move. The display inside receives its
// own mouse events, so dragging a handle does not move the window.
void GraphicEqDisplay::EqPopupWindow::mouseDown (const juce::MouseEvent& e)
{
    dragger.startDraggingComponent (this, e);
}

void GraphicEqDisplay::EqPopupWindow::mouseDrag (const juce::MouseEvent& e)
{
    // The null constrainer sets no limits on where the window may be dragged.
    dragger.dragComponent (this, e, nullptr);
}

// Only passes the request on; the owning display holds the window and deletes it.
void GraphicEqDisplay::EqPopupWindow::closeButtonPressed ()
{
    if (closeCallback)
        closeCallback ();
}

// The display keeps its 700 x 340 inside the 740 x 390 window: a 20 px frame
// on three sides and the title strip above.
juce::BorderSize<int> GraphicEqDisplay::EqPopupWindow::getContentComponentBorder ()
{
    // The order is top, left, bottom, right: 740 - 20 - 20 = 700 and 390 - 30 - 20 = 340. Change
    // these together with the two sizes in openPopupWindow.
    return {30, 20, 20, 20};
}
} // namespace kelvo
