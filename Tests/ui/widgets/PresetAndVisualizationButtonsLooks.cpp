/*
 * Checks the names, glyph geometry and painted colours of the small preset and visualization
 * buttons. Glyph paths are examined in their own 31 x 31 design space, while the painted looks are
 * sampled from snapshots at points chosen to hit either the face, the glyph or an empty area.
 * Expected colours come from the same palette and shade helpers for each state: darker when idle,
 * the base shade when toggled on, grey when disabled.
 */
#include "ui/widgets/PresetAndVisualizationButtons.h"
#include "ui/widgets/ThemePalette.h"

#include "ui/widgets/WidgetTestSupport.h"

namespace kelvo
{
namespace
{
using test::pixelNear;

const juce::Colour accent (0xff349aba);
const juce::Colour nothing (0x00000000);

TEST (PresetAndVisualizationButtonsLooks, NamesIdsAndTooltips)
{
    struct NameCase
    {
        int kind;
        const char* name;
    };
    // Kind 7 stands for any unknown kind and shares the name of kinds 0 and 1.
    for (const auto& c : { NameCase { 0, "Preset files" }, NameCase { 1, "Preset files" }, NameCase { 2, "Favourite" },
                           NameCase { 3, "Edit preset" }, NameCase { 4, "Delete preset" }, NameCase { 7, "Preset files" } })
        EXPECT_EQ (PresetFileIconButton (c.kind, accent).getName(), c.name) << c.kind;

    EXPECT_TRUE (MinimalSaveButton (accent).getName().isEmpty());
    EXPECT_TRUE (PresetMeasurementResetButton().getName().isEmpty());

    ScopeFullscreenButton fullscreen (accent);
    EXPECT_EQ (fullscreen.getName(), "Sound visualization");
    EXPECT_EQ (fullscreen.getComponentID(), "scopeFullscreen");
    EXPECT_EQ (fullscreen.getTooltip(), "Open / close sound visualization");

    EXPECT_EQ (ScopeSettingsButton (accent).getName(), "Visualization settings");
    EXPECT_EQ (ScopeChevronButton (-1, accent).getName(), "Previous preset");
    // Only a negative direction means previous; 0 counts as next, and the chevron is drawn to
    // match.
    EXPECT_EQ (ScopeChevronButton (0, accent).getName(), "Next preset");
    EXPECT_EQ (ScopeChevronButton (1, accent).getName(), "Next preset");

    EXPECT_EQ (VisualSceneButton (0, accent).getName(), "Random display");
    EXPECT_EQ (VisualSceneButton (3, accent).getName(), "Display 3");

    KeysToggleButton keys (accent);
    EXPECT_EQ (keys.getName(), "Performance keyboard");
    EXPECT_EQ (keys.getTooltip(),
               "Show / hide expression keyboard: each played note's position, bend, slide and pressure");
    EXPECT_FALSE (keys.getMouseClickGrabsKeyboardFocus());
}

TEST (PresetAndVisualizationButtonsLooks, UnknownKindDrawsTheExportGlyph)
{
    const auto exportGlyph = PresetFileIconButton::makeGlyphPath (0);
    EXPECT_EQ (PresetFileIconButton::makeGlyphPath (7).toString(), exportGlyph.toString());
    // Kinds 0 and 1 fill the same bounds, as checked below, so only the path data can tell them
    // apart.
    EXPECT_NE (PresetFileIconButton::makeGlyphPath (1).toString(), exportGlyph.toString());

    // Export: the arrow's head is at the top (15.5, 5); import: at (15.5, 23).
    auto bounds = [] (int kind) { return PresetFileIconButton::makeGlyphPath (kind).getBounds(); };
    EXPECT_EQ (bounds (0), juce::Rectangle<float> (5.0f, 5.0f, 21.0f, 21.0f));
    EXPECT_EQ (bounds (1), juce::Rectangle<float> (5.0f, 5.0f, 21.0f, 21.0f));

    // Pencil and bin are fitted into (5, 5, 21, 21) keeping their proportions.
    for (int kind : { 3, 4 })
    {
        const auto b = bounds (kind);
        // The 0.01 margin on each side absorbs float rounding from the fit. The longer side must
        // reach 21 and the centre must be 5 + 21 / 2 = 15.5, which together show a uniform,
        // centred fit.
        EXPECT_TRUE (juce::Rectangle<float> (4.99f, 4.99f, 21.02f, 21.02f).contains (b)) << kind;
        EXPECT_NEAR (juce::jmax (b.getWidth(), b.getHeight()), 21.0f, 1.0e-3f) << kind;
        EXPECT_NEAR (b.getCentreX(), 15.5f, 1.0e-3f) << kind;
        EXPECT_NEAR (b.getCentreY(), 15.5f, 1.0e-3f) << kind;
    }

    // The star's first point is straight up at the outer radius.
    const auto star = bounds (2);
    // The top is at 4.34, above the 5 that the other glyphs keep to, so the star is not tested
    // against their square.
    EXPECT_NEAR (star.getY(), 15.5f - 11.16f, 1.0e-3f);
}

TEST (PresetAndVisualizationButtonsLooks, SaveGlyphStretchesWithTheButton)
{
    MinimalSaveButton wide (accent);
    // Twice as wide as the 31 x 31 design: x is scaled by 62 / 31 = 2 and y by 1. A glyph kept
    // square and centred would have its left outline at 15.5 + 3 = 18.5 instead of 6.
    wide.setSize (62, 31);
    const auto image = test::snapshotOf (wide);
    // The disk's left outline at design x = 3 lands at x = 6 and stays at y = 3..28.
    EXPECT_TRUE (test::colourNear (image.getPixelAt (6, 15), themePalette().iconInk, 24));
    // The shutter's left edge at design x = 8 lands at x = 16.
    EXPECT_TRUE (test::colourNear (image.getPixelAt (16, 6), themePalette().iconInk, 24));
    // x = 12 is design x = 6, between the outline at 3 and the shutter at 8, so no ink may appear
    // there.
    EXPECT_FALSE (test::colourNear (image.getPixelAt (12, 6), themePalette().iconInk, 24));
}

TEST (PresetAndVisualizationButtonsLooks, DisabledPresetFileButtonIsGrey)
{
    PresetFileIconButton button (4, accent);
    button.setSize (31, 31);
    button.setEnabled (false);
    const auto image = test::snapshotOf (button);
    // x = 1 lies left of the glyph, which starts at about 5, so the pixel shows the face alone.
    EXPECT_TRUE (pixelNear (image, 1, 15, test::faceColourAt (makeColourShades (disabledAccentColours().base).darker, 15, 31), 2));

    // Plain: no background; the ink is the grey base and does not brighten.
    button.plain = true;
    button.setState (juce::Button::buttonOver);
    const auto plain = test::snapshotOf (button);
    EXPECT_TRUE (pixelNear (plain, 1, 15, nothing, 0));
    // Edge pixels are only partly covered. With no background painted, the pixel of highest alpha
    // is the one that shows the ink colour most exactly.
    juce::Colour strongest = nothing;
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 31; ++x)
            if (plain.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = plain.getPixelAt (x, y);
    EXPECT_TRUE (test::colourNear (strongest, disabledAccentColours().base, 4));

    button.setEnabled (true);
    // Set again because enabling a juce::Button recomputes its state from the real mouse, which
    // would drop the forced hover.
    button.setState (juce::Button::buttonOver);
    const auto hovered = test::snapshotOf (button);
    strongest = nothing;
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 31; ++x)
            if (hovered.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = hovered.getPixelAt (x, y);
    // 0.2 brighter: 255 - (255 - c) / 1.2.
    EXPECT_TRUE (test::colourNear (strongest, brightenColour (accent, 0.2f), 4));
}

TEST (PresetAndVisualizationButtonsLooks, RandomSceneDieInWholePixels)
{
    VisualSceneButton scene (0, accent);
    scene.setSize (40, 30);
    ASSERT_NE (scene.dice, nullptr);
    EXPECT_TRUE (scene.dice->stacked);
    EXPECT_EQ (scene.dice->getParentComponent(), &scene);
    // The die is a child that stays invisible even after painting, so the scene button has to draw
    // it itself.
    EXPECT_FALSE (scene.dice->isVisible());
    EXPECT_FALSE (scene.getClickingTogglesState());
    EXPECT_FALSE (scene.getWantsKeyboardFocus());
    // The 20.88 px square at (9.56, 4.56) rounded out.
    EXPECT_EQ (scene.diceArea(), juce::Rectangle<int> (9, 4, 22, 22));

    const auto image = test::snapshotOf (scene);
    EXPECT_TRUE (pixelNear (image, 3, 15, nothing, 0));
    EXPECT_FALSE (scene.dice->isVisible());
    EXPECT_EQ (scene.dice->getWidth(), 22);
    // The die's face fills the area's lower left.
    // The stacked die (s = 2.42) has its face at y = 4.84 .. 22 of the 22 px area.
    EXPECT_TRUE (test::colourNear (image.getPixelAt (10, 20), test::faceColourAt (makeColourShades (accent).darker, 16.0f, 4.84f, 17.16f), 2));

    VisualSceneButton numbered (3, accent);
    // A numbered scene still owns a die object, but it is not attached as a child.
    EXPECT_EQ (numbered.dice->getParentComponent(), nullptr);
}

TEST (PresetAndVisualizationButtonsLooks, SceneNumberOutlineOnlyWhenOn)
{
    VisualSceneButton scene (3, accent);
    scene.setSize (40, 30);
    const auto off = test::snapshotOf (scene);
    EXPECT_TRUE (pixelNear (off, 20, 0, nothing, 0));
    scene.setToggleState (true, juce::dontSendNotification);
    const auto on = test::snapshotOf (scene);
    // The outline along the top edge at y = 0.5, thickness max(0.08 x 29, 1) = 2.32.
    EXPECT_TRUE (test::colourNear (on.getPixelAt (20, 0), accent, 8));
}

TEST (PresetAndVisualizationButtonsLooks, SceneNumberShadeAndAlpha)
{
    // The most opaque pixel of the digit carries its colour: off, the darker
    // shade at three quarters of its alpha; on, the base shade.
    auto strongestPixel = [] (const juce::Image& image) {
        juce::Colour strongest (0x00000000);
        // The margin of 4 pixels keeps the outline of the switched-on button, which ends at about
        // y = 1.66, out of the search.
        for (int y = 4; y < image.getHeight() - 4; ++y)
            for (int x = 4; x < image.getWidth() - 4; ++x)
                if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                    strongest = image.getPixelAt (x, y);
        return strongest;
    };
    VisualSceneButton scene (3, accent);
    scene.setSize (40, 30);
    const auto off = strongestPixel (test::snapshotOf (scene));
    EXPECT_NEAR (off.getAlpha(), juce::roundToInt (0.75f * 255.0f), 3);
    // Alpha is checked on its own above, so it is set to 255 here to compare the colour alone.
    EXPECT_TRUE (test::colourNear (off.withAlpha (static_cast<juce::uint8> (255)), makeColourShades (accent).darker, 3));

    scene.setToggleState (true, juce::dontSendNotification);
    const auto on = strongestPixel (test::snapshotOf (scene));
    EXPECT_TRUE (test::colourNear (on, accent, 3));
}

TEST (PresetAndVisualizationButtonsLooks, ResetKeyShowsItsTextOnlyUnderTheMouse)
{
    PresetMeasurementResetButton reset;
    reset.setSize (40, 16);
    const auto idle = test::snapshotOf (reset);
    // Steps across the whole middle row: any letter drawn while idle would break the even fill at
    // one of these points.
    for (int x = 2; x < 38; x += 2)
        EXPECT_TRUE (pixelNear (idle, x, 8, themePalette().litInk, 1));
    reset.setState (juce::Button::buttonOver);
    const auto hovered = test::snapshotOf (reset);
    // 0.08 brighter fill.
    EXPECT_TRUE (pixelNear (hovered, 2, 8, brightenColour (themePalette().litInk, 0.08f), 0));
}

TEST (PresetAndVisualizationButtonsLooks, TogglesUseTheBaseFaceWhenOn)
{
    ScopeFullscreenButton eye (accent);
    KeysToggleButton keys (accent);
    // The casts give both entries one pointer type, which the braced list needs before the loop
    // can deduce it.
    for (juce::Button* b : { static_cast<juce::Button*> (&eye), static_cast<juce::Button*> (&keys) })
    {
        b->setSize (31, 31);
        EXPECT_TRUE (pixelNear (test::snapshotOf (*b), 1, 15, test::faceColourAt (makeColourShades (accent).darker, 15, 31), 2));
        b->setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (pixelNear (test::snapshotOf (*b), 1, 15, test::faceColourAt (accent, 15, 31), 2));
    }
}

TEST (PresetAndVisualizationButtonsLooks, ChevronsPointTheirWay)
{
    for (int direction : { -1, 0, 1 })
    {
        ScopeChevronButton chevron (direction, accent);
        chevron.setSize (50, 50);
        chevron.setState (juce::Button::buttonDown);
        const auto image = test::snapshotOf (chevron);
        // r = (14, 14, 22, 22), t = 4.4: apex at x = 18.4 (left) or 31.6 (right), y = 25.
        const bool left = direction < 0;
        // Row 24 is just above the apex line at y = 25. The apexes are 14 + 4.4 = 18.4 and 36 -
        // 4.4 = 31.6, so pixel 18 or 31 has ink and its mirror image must stay empty.
        EXPECT_TRUE (test::colourNear (image.getPixelAt (left ? 18 : 31, 24), accent, 40)) << direction;
        EXPECT_TRUE (pixelNear (image, left ? 31 : 18, 24, nothing, 0)) << direction;
    }
}
} // namespace
} // namespace kelvo
