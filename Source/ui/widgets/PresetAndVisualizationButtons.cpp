/*
 * Draws icon buttons as vector shapes computed at paint time, with no cached images to refresh
 * after a resize. The save and preset-file buttons use fixed coordinates in a design box that a
 * transform maps onto the component, while the scope, scene and keyboard buttons derive their
 * measures from their own bounds. Mouse feedback comes either from the shared hover background or,
 * for icons without a face, from a shade of the button colour. Buttons with an on look read JUCE's
 * toggle state but do not change it here, so their owner has to set it.
 */
#include "ui/widgets/PresetAndVisualizationButtons.h"

#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/ThemePalette.h"

namespace kelvo
{
namespace
{
// The glyph coordinates below are written for this size, so changing it alone would shift them off
// centre.
constexpr float designSize = 31.0f;

juce::PathStrokeType roundStroke (float thickness)
{
    return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// Glyphs of the save and preset-file buttons are drawn in a 31 x 31 box that
// stretches with the button.
juce::AffineTransform designTransform (const juce::Component& c)
{
    // The axes scale separately, and line widths scale with them: at 62 x 31 the factors are 2 and
    // 1, so a 1.6 stroke is 3.2 wide where it runs vertically.
    return juce::AffineTransform::scale (static_cast<float> (c.getWidth()) / designSize,
                                         static_cast<float> (c.getHeight()) / designSize);
}

// base while down, dark while highlighted, darker otherwise.
juce::Colour pressShade (juce::Colour colour, bool highlighted, bool down)
{
    const auto shades = makeColourShades (colour);
    return down ? shades.base : (highlighted ? shades.dark : shades.darker);
}

// Kinds 0, 1 and unknown ones share the default name. The constructor sets the name once, so
// changing kind later alters the glyph but not the name.
juce::String presetFileButtonName (int kind)
{
    switch (kind)
    {
        case 2: return "Favourite";
        case 3: return "Edit preset";
        case 4: return "Delete preset";
        default: return "Preset files";
    }
}
} // namespace

//==============================================================================
MinimalSaveButton::MinimalSaveButton (juce::Colour buttonColour) : juce::Button (juce::String()), colour (buttonColour) {}

void MinimalSaveButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Restores the caller's unscaled coordinates when it goes out of scope.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (designTransform (*this));
    drawButtonHoverBackground (g, { 0.0f, 0.0f, designSize, designSize }, colour, false, highlighted, down);
    g.setColour (themePalette().iconInk);
    // The body leaves 3 units on each side (3 + 25 + 3 = 31), and the two inner rectangles share
    // its centre at x = 15.5.
    g.drawRoundedRectangle (3.0f, 3.0f, 25.0f, 25.0f, 2.0f, 1.6f);
    g.drawRect (juce::Rectangle<float> (8.0f, 3.0f, 15.0f, 7.0f), 1.6f);
    g.drawRect (juce::Rectangle<float> (8.5f, 17.5f, 14.0f, 9.5f), 1.6f);
}

//==============================================================================
PresetFileIconButton::PresetFileIconButton (int glyphKind, juce::Colour buttonColour)
    : juce::Button (presetFileButtonName (glyphKind)), kind (glyphKind), colour (buttonColour)
{
}

// The glyphs include open lines, so they are meant to be stroked, not filled. Kinds 3 and 4 are
// drawn in coordinates of their own and then fitted into the area from 5 to 26; the others are
// placed in the design box directly.
juce::Path PresetFileIconButton::makeGlyphPath (int glyphKind)
{
    juce::Path p;
    const juce::Rectangle<float> fitArea (5.0f, 5.0f, 21.0f, 21.0f);
    switch (glyphKind)
    {
        case 2:
            // Angle 0 puts the first outer point straight up, at y = 15.5 - 11.16 = 4.34.
            p.addStar ({ 15.5f, 15.5f }, 5, 5.022f, 11.16f, 0.0f);
            break;
        case 3:
            p.startNewSubPath (3.0f, 16.0f);
            p.lineTo (16.0f, 3.0f);
            p.lineTo (21.0f, 8.0f);
            p.lineTo (8.0f, 21.0f);
            p.lineTo (3.0f, 21.0f);
            p.closeSubPath();
            // Both ends lie on the long edges of the outline, so this line crosses the pencil's
            // body exactly from side to side.
            p.startNewSubPath (13.0f, 6.0f);
            p.lineTo (18.0f, 11.0f);
            // The outline spans 3 to 21 both ways, so it grows by 21 / 18 and fills the fit area.
            p.applyTransform (p.getTransformToScaleToFit (fitArea, true, juce::Justification::centred));
            break;
        case 4:
            p.addRectangle (6.0f, 7.0f, 12.0f, 14.0f);
            p.startNewSubPath (4.0f, 5.0f);
            p.lineTo (20.0f, 5.0f);
            p.startNewSubPath (9.0f, 5.0f);
            p.lineTo (9.0f, 2.0f);
            p.lineTo (15.0f, 2.0f);
            p.lineTo (15.0f, 5.0f);
            p.startNewSubPath (10.0f, 10.0f);
            p.lineTo (10.0f, 18.0f);
            p.startNewSubPath (14.0f, 10.0f);
            p.lineTo (14.0f, 18.0f);
            // The bounds are 16 x 19, so height limits the scale to 21 / 19. The result is about
            // 17.7 wide and is centred between the sides.
            p.applyTransform (p.getTransformToScaleToFit (fitArea, true, juce::Justification::centred));
            break;
        // Y grows downwards, so this arrow points into the tray: its tip is at 23, just above the
        // tray floor at 26, and its barbs are at 19.
        case 1:
            p.startNewSubPath (5.0f, 15.5f);
            p.lineTo (5.0f, 26.0f);
            p.lineTo (26.0f, 26.0f);
            p.lineTo (26.0f, 15.5f);
            p.startNewSubPath (15.5f, 5.0f);
            p.lineTo (15.5f, 23.0f);
            p.startNewSubPath (11.5f, 19.0f);
            p.lineTo (15.5f, 23.0f);
            p.lineTo (19.5f, 19.0f);
            break;
        // The same tray with the arrow turned round: the tip is at 5 and the barbs are at 9.
        default:
            p.startNewSubPath (5.0f, 15.5f);
            p.lineTo (5.0f, 26.0f);
            p.lineTo (26.0f, 26.0f);
            p.lineTo (26.0f, 15.5f);
            p.startNewSubPath (15.5f, 23.0f);
            p.lineTo (15.5f, 5.0f);
            p.startNewSubPath (11.5f, 9.0f);
            p.lineTo (15.5f, 5.0f);
            p.lineTo (19.5f, 9.0f);
            break;
    }
    return p;
}

void PresetFileIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool enabled = isEnabled();
    // Replacing the base colour up front greys the face as well as the plain glyph, since both are
    // derived from it.
    const juce::Colour base = enabled ? colour : disabledAccentColours().base;

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (designTransform (*this));

    juce::Colour ink = base;
    if (! plain)
    {
        drawButtonHoverBackground (g, { 0.0f, 0.0f, designSize, designSize }, base, false, highlighted, down);
        ink = themePalette().iconInk;
    }
    else if (highlighted && enabled)
    {
        // Only an enabled glyph brightens, so a disabled one gives no sign of reacting. Without a
        // face, pressing has no look of its own.
        ink = brightenColour (base, 0.2f);
    }

    g.setColour (ink);
    const auto glyph = makeGlyphPath (kind);
    // Mitred joints keep the star's points sharp where round ones would blunt them. The star is a
    // closed path, so its butt caps never show.
    if (kind == 2)
        g.strokePath (glyph, juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    else
        g.strokePath (glyph, roundStroke (1.6f));
}

//==============================================================================
PresetMeasurementResetButton::PresetMeasurementResetButton() : juce::Button (juce::String()) {}

void PresetMeasurementResetButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& palette = themePalette();
    juce::Colour fill = palette.litInk;
    // Down is tested first, so a press brightens twice as much as hovering even though the mouse
    // is over the button in both cases.
    if (down)
        fill = brightenColour (fill, 0.16f);
    else if (highlighted)
        fill = brightenColour (fill, 0.08f);
    g.setColour (fill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (palette.iconInk);
    // The font size is fixed, so the text does not grow with the button.
    g.setFont (juce::Font (9.0f, juce::Font::bold));
    g.drawText ("RES", getLocalBounds().toFloat(), juce::Justification::centred, true);
}

//==============================================================================
ScopeFullscreenButton::ScopeFullscreenButton (juce::Colour buttonColour)
    : juce::Button ("Sound visualization"), colour (buttonColour)
{
    // Code that looks this component up by ID depends on the exact string.
    setComponentID ("scopeFullscreen");
    setTooltip ("Open / close sound visualization");
}

void ScopeFullscreenButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const bool on = getToggleState();
    drawButtonHoverBackground (g, { 0.0f, 0.0f, w, h }, colour, on, highlighted, down);

    // Scale and inset follow the width alone. At 62 x 20 the inset is 12 on each side, which would
    // leave a height of -4; the clamp makes it 0.
    const float s = w / 31.0f;
    const juce::Rectangle<float> I (6.0f * s, 6.0f * s, juce::jmax (w - 12.0f * s, 0.0f), juce::jmax (h - 12.0f * s, 0.0f));
    const float cy = I.getY() + I.getHeight() / 2.0f;
    g.setColour (on ? themePalette().iconInk : themePalette().litInk);

    juce::Path eye;
    eye.startNewSubPath (I.getX(), cy);
    // A quadratic curve reaches only halfway to its control point. At 31 x 31 the inner area runs
    // from 6 to 25, so the lids peak at 10.75 and 20.25, leaving room for the 5.7-wide pupil.
    eye.quadraticTo (I.getX() + I.getWidth() / 2.0f, I.getY(), I.getRight(), cy);
    eye.quadraticTo (I.getX() + I.getWidth() / 2.0f, I.getBottom(), I.getX(), cy);
    eye.closeSubPath();
    g.strokePath (eye, roundStroke (2.0f * s));

    const float pupil = 0.3f * I.getWidth();
    g.drawEllipse (I.getCentreX() - pupil / 2.0f, I.getCentreY() - pupil / 2.0f, pupil, pupil, 2.0f * s);
}

//==============================================================================
ScopeSettingsButton::ScopeSettingsButton (juce::Colour buttonColour)
    : juce::Button ("Visualization settings"), colour (buttonColour)
{
}

void ScopeSettingsButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    // The margin and the gear's radius both come from the width, so the bounds should be about
    // square: 50 wide gives a margin of 4 and a radius of 21.
    const auto r = bounds.reduced (0.08f * bounds.getWidth());
    g.setColour (pressShade (colour, highlighted, down));
    g.fillPath (makeGearPath (r.getCentre(), r.getWidth() / 2.0f));
}

//==============================================================================
ScopeChevronButton::ScopeChevronButton (int chevronDirection, juce::Colour buttonColour)
    : juce::Button (chevronDirection < 0 ? "Previous preset" : "Next preset"),
      colour (buttonColour),
      direction (chevronDirection)
{
}

void ScopeChevronButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const float inset = 0.28f * w;
    const juce::Rectangle<float> r (inset, inset, juce::jmax (w - 0.56f * w, 0.0f), juce::jmax (h - 0.56f * w, 0.0f));
    // Pulls the chevron in from both sides to 60% of the inner width. At 50 x 50 the inner area is
    // 22 wide, t is 4.4 and the chevron runs from x = 18.4 to 31.6.
    const float t = 0.2f * r.getWidth();

    juce::Path chevron;
    // Zero counts as pointing right, in line with the name chosen in the constructor.
    if (direction < 0)
    {
        chevron.startNewSubPath (r.getRight() - t, r.getY());
        chevron.lineTo (r.getX() + t, r.getCentreY());
        chevron.lineTo (r.getRight() - t, r.getBottom());
    }
    else
    {
        chevron.startNewSubPath (r.getX() + t, r.getY());
        chevron.lineTo (r.getRight() - t, r.getCentreY());
        chevron.lineTo (r.getX() + t, r.getBottom());
    }
    g.setColour (pressShade (colour, highlighted, down));
    g.strokePath (chevron, roundStroke (juce::jmax (0.09f * w, 1.2f)));
}

//==============================================================================
VisualSceneButton::VisualSceneButton (int sceneNumber, juce::Colour buttonColour)
    : juce::Button (sceneNumber == 0 ? juce::String ("Random display") : "Display " + juce::String (sceneNumber)),
      scene (sceneNumber),
      colour (buttonColour),
      dice (std::make_unique<MinimalDiceButton> (buttonColour))
{
    // Clicking a scene leaves the keyboard focus where it was.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // A click only notifies; the owner decides which scene is shown as on.
    setClickingTogglesState (false);
    if (scene == 0)
    {
        dice->stacked = true;
        // Added without being made visible, so JUCE neither paints it nor sends it mouse events,
        // and clicks reach the scene button itself.
        addChildComponent (*dice);
    }
}

VisualSceneButton::~VisualSceneButton()
{
    // Detaches the die before its owner deletes it. For a numbered scene it was never added, and
    // removing a component that is not a child does nothing.
    if (dice != nullptr)
        removeChildComponent (dice.get());
}

// Uses the same reduced size and half-pixel offset as the frame in paintButton. At 31 x 31, W is
// 30 and side 21.6, giving 4.7 to 26.3, which rounds outwards to 4 to 27, or 23 pixels.
juce::Rectangle<int> VisualSceneButton::diceArea() const
{
    const float W = static_cast<float> (juce::jmax (getWidth() - 1, 0));
    const float H = static_cast<float> (juce::jmax (getHeight() - 1, 0));
    const float side = 0.72f * juce::jmin (W, H);
    return juce::Rectangle<float> ((W - side) / 2.0f + 0.5f, (H - side) / 2.0f + 0.5f, side, side).getSmallestIntegerContainer();
}

void VisualSceneButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float W = static_cast<float> (juce::jmax (getWidth() - 1, 0));
    const float H = static_cast<float> (juce::jmax (getHeight() - 1, 0));
    const bool on = getToggleState();
    const auto shades = makeColourShades (colour);
    // Being on outranks hovering, so a selected scene does not change shade under the mouse.
    const juce::Colour shade = (on || down) ? shades.base : (highlighted ? shades.dark : shades.darker);

    if (on)
    {
        g.setColour (shade);
        g.drawRoundedRectangle (0.5f, 0.5f, W, H, 0.2f * H, juce::jmax (0.08f * H, 1.0f));
    }

    // Nothing here passes a later change of colour on to the die, which was given its colour in
    // the constructor.
    if (scene == 0)
    {
        const auto area = diceArea();
        // The die is sized here because this class has no resized handler. It is hidden, so
        // resizing it during a paint requests no repaint.
        dice->setSize (area.getWidth(), area.getHeight());
        juce::Graphics::ScopedSaveState saved (g);
        // Moves the origin to the die's corner, because its paintButton is called directly instead
        // of through JUCE's child painting.
        g.setOrigin (area.getPosition());
        dice->paintButton (g, highlighted, down);
        return;
    }

    // An unselected number stays slightly transparent even while pressed.
    g.setColour (on ? shade : shade.withMultipliedAlpha (0.75f));
    g.setFont (juce::Font (0.72f * H, juce::Font::bold));
    g.drawText (juce::String (scene), juce::Rectangle<float> (0.5f, 0.5f, W, H), juce::Justification::centred, true);
}

//==============================================================================
KeysToggleButton::KeysToggleButton (juce::Colour buttonColour) : juce::Button ("Performance keyboard"), colour (buttonColour)
{
    setTooltip ("Show / hide expression keyboard: each played note's position, bend, slide and pressure");
    setMouseClickGrabsKeyboardFocus (false);
}

void KeysToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool on = getToggleState();
    drawButtonHoverBackground (g, bounds, colour, on, highlighted, down);

    const auto r = bounds.reduced (0.2f * bounds.getWidth());
    const float t = juce::jmax (0.09f * r.getWidth(), 1.0f);
    g.setColour (on ? themePalette().iconInk : themePalette().litInk);
    g.drawRect (r, t);
    // Three dividers make four white keys. They cover only the lower half, since the black keys
    // fill the upper half at the same positions.
    for (int i = 1; i <= 3; ++i)
    {
        const float x = r.getX() + r.getWidth() * static_cast<float> (i) / 4.0f;
        g.drawLine (x, r.getY() + r.getHeight() / 2.0f, x, r.getBottom(), 0.8f * t);
    }
    // Subtracting half the key width centres each black key on its divider. At 50 x 50 the outline
    // starts at 10 and is 30 wide, so the first key runs from 15.7 to 19.3 around the divider at
    // 17.5.
    for (float f : { 0.25f, 0.5f, 0.75f })
        g.fillRect (juce::Rectangle<float> (r.getX() + r.getWidth() * f - 0.06f * r.getWidth(), r.getY(),
                                            0.12f * r.getWidth(), r.getHeight() / 2.0f));
}
} // namespace kelvo
