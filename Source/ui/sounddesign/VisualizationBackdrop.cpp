// The shared backdrop of the visualization: night sky, ground with its
// perspective grid, the striped sun with its glow, twinkles, shooting stars
// and the floor lines; and the dispatch to the scene drawings.

#include "ui/sounddesign/FMTunnelVisualization.h"
#include "ui/sounddesign/VisualizationPalette.h"

#include <cmath>

namespace kelvo
{
using namespace visualization;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
}

// Baking the sun changes pixels inside the existing image, so the counter returned beside it is
// what marks a new state.
FullscreenVisualizationComponent::UnchangingLayer FMTunnelVisualization::getUnchangingLayer () const
{
    // The warp flight has no backdrop; every other scene starts from it.
    if (scene == 4)
        return {};
    return {backdrop, backdropChanges};
}

// Paints from back to front: backdrop, sun, twinkles, shooting stars, then the floor and the
// scene's own drawing. The order matters because later layers cover earlier ones.
void FMTunnelVisualization::renderScene (juce::Graphics& g)
{
    const int w = getWidth ();
    const int h = getHeight ();
    if (w <= 0 || h <= 0)
        return;
    if (scene == 4)
    {
        drawWarpScene (g); // the warp flight has no backdrop
        return;
    }

    // The backdrop is kept at the pixels it is drawn at, so that drawing it
    // is a copy also into the capped frame.
    const auto pixels = backdropPixelSize ();
    // The image's bounds start at the origin, so their bottom right corner is its size. A resize
    // or a new renderScale therefore leads to a rebuild here.
    if (!backdrop.isValid () || backdrop.getBounds ().getBottomRight () != pixels)
        buildBackdrop ();
    // A baked sun can't be lifted out of the pixels again, so the first frame below full height
    // rebuilds the backdrop without it. The rebuild clears sunBaked, so this happens once per
    // descent.
    if (cycleIntensity < 1.0f && sunBaked)
        buildBackdrop ();
    // While the sun stands at full height it is part of the backdrop.
    if (cycleIntensity >= 1.0f && !sunBaked)
    {
        juce::Graphics bg (backdrop);
        // The inverse transform lets drawSun work in component units while it paints into the
        // image's pixels.
        bg.addTransform (backdropTransform ().inverted ());
        drawSun (bg);
        sunBaked = true;
        ++backdropChanges;
    }
    if (pixels == juce::Point<int> (w, h))
        g.drawImageAt (backdrop, 0, 0);
    else
        g.drawImageTransformed (backdrop, backdropTransform ());
    if (!sunBaked)
        drawSun (g);
    drawTwinkles (g);
    drawShootingStars (g);

    if (scene == 3)
    {
        drawRidgeScene (g); // with a floor of its own
        return;
    }
    drawFloorLines (g);
    if (scene == 2)
        drawPhaseTrace (g);
    else if (scene == 5)
    {
        drawSkyline (g);
        drawRoadTrails (g);
    }
    else
        drawTunnel (g);
}

// Each side is at least one pixel, which keeps the image valid and the divisions in
// backdropTransform defined. A width of 801 at renderScale 0.5 gives 400.5, rounded to 401.
juce::Point<int> FMTunnelVisualization::backdropPixelSize () const
{
    return {juce::jmax (1, static_cast<int> (std::lround (static_cast<float> (getWidth ()) * renderScale))),
            juce::jmax (1, static_cast<int> (std::lround (static_cast<float> (getHeight ()) * renderScale)))};
}

juce::AffineTransform FMTunnelVisualization::backdropTransform () const
{
    // The factors come from the rounded pixel size and not from renderScale, so the image fills
    // the component exactly: 801 units over 401 pixels is about 1.998, not 2.
    const auto pixels = backdropPixelSize ();
    return juce::AffineTransform::scale (static_cast<float> (getWidth ()) / static_cast<float> (pixels.x),
                                         static_cast<float> (getHeight ()) / static_cast<float> (pixels.y));
}

// Redraws sky, ground and grid, and prepares the sun and glow images that drawSun uses later. The
// sun itself is left out here, as it may still be moving.
void FMTunnelVisualization::buildBackdrop ()
{
    const int w = getWidth ();
    const int h = getHeight ();
    const float wf = static_cast<float> (w);
    const float hf = static_cast<float> (h);
    const float horizon = horizonY ();
    ++backdropBuilds;
    ++backdropChanges;

    const auto pixels = backdropPixelSize ();
    // The image is left uncleared because the sky and ground rectangles below cover it between
    // them.
    backdrop = juce::Image (juce::Image::RGB, pixels.x, pixels.y, false);
    sunBaked = false;
    {
        juce::Graphics g (backdrop);
        g.addTransform (backdropTransform ().inverted ());
        juce::ColourGradient sky (juce::Colour (0xff05020f), 0.0f, 0.0f, juce::Colour (0xff3a0b4a), 0.0f, horizon,
                                  false);
        sky.addColour (0.6, juce::Colour (0xff160624));
        g.setGradientFill (sky);
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, wf, horizon));

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a0626), 0.0f, horizon, juce::Colour (0xff030108),
                                                 0.0f, hf, false));
        g.fillRect (juce::Rectangle<float> (0.0f, horizon, wf, hf - horizon));

        // Scene 5 has one road line per MIDI note, note 60 in the middle.
        g.setColour (juce::Colour (0x2eff3ad6));
        // The grid depends on the scene, so a switch to or from scene 5 needs a new backdrop; the
        // test in renderScene compares sizes only.
        const int first = scene == 5 ? 0 : 48;
        const int last = scene == 5 ? 127 : 72;
        for (int i = first; i <= last; ++i)
        {
            const float n = static_cast<float> (i - 60);
            // Lines fan out from the middle: note 72 starts at 0.644 of the width on the horizon
            // and heads for 1.82 widths at the bottom, leaving the picture on the way.
            g.drawLine ((n * 0.012f + 0.5f) * wf, horizon, (n * 0.11f + 0.5f) * wf, hf, 1.0f);
        }
        backdropGridLines = last - first + 1;
    }

    // The sun and its glow, each built once into an image of its own, at
    // the pixels they are drawn at (like the backdrop), so that the sun is
    // copied and the glow resampled only once.
    const float R = sunRadius ();
    const auto centre = sunCentre ();
    // The glow reaches 2.4 radii from the centre, so the square is 4.8 radii wide. The sun image
    // has the same size and centre, and one position serves for both calculations.
    const float side = 2.0f * 2.4f * R;
    const float left = wf / 2.0f - 2.4f * R;
    const float top = centre.y - 2.4f * R;
    const float scale = renderScale;
    const int sidePixels = juce::jmax (1, static_cast<int> (std::lround (side * scale)));
    // The position is rounded to whole pixels so that the sun can be copied without resampling.
    // The centre below takes up the remainder: at scale 1, a left edge of 10.3 becomes 10 and the
    // centre moves 0.3 to the right inside the image.
    sunImagePosition = {static_cast<int> (std::lround (left * scale)), static_cast<int> (std::lround (top * scale))};
    // The sun's centre within the images, in component units.
    const float cx = wf / 2.0f - static_cast<float> (sunImagePosition.x) / scale;
    const float cy = centre.y - static_cast<float> (sunImagePosition.y) / scale;

    glowImage = juce::Image (juce::Image::ARGB, sidePixels, sidePixels, true);
    {
        juce::Graphics g (glowImage);
        g.addTransform (juce::AffineTransform::scale (scale));
        juce::ColourGradient glow (juce::Colour (0x66ff3a9a), cx, cy, juce::Colour (0x00ff3a9a), cx + 2.4f * R, cy,
                                   true);
        glow.addColour (0.35, juce::Colour (0x33ff5a7a));
        g.setGradientFill (glow);
        g.fillEllipse (cx - 2.4f * R, cy - 2.4f * R, 4.8f * R, 4.8f * R);
    }

    sunImage = juce::Image (juce::Image::ARGB, sidePixels, sidePixels, true);
    {
        juce::Graphics g (sunImage);
        g.addTransform (juce::AffineTransform::scale (scale));
        juce::Graphics::ScopedSaveState state (g);
        juce::Path disc;
        disc.addEllipse (cx - R, cy - R, 2.0f * R, 2.0f * R);
        // The clip is shaped first, as the disc minus its base and stripes, so that a single
        // gradient fill then paints the finished sun and the gaps stay transparent.
        g.reduceClipRegion (disc);
        // The cut reaches from 0.18 to 1.18 radii below the centre, past the disc's lowest point
        // at 1 radius, which gives the sun a flat base.
        g.excludeClipRegion (
            juce::Rectangle<float> (cx - R - 2.0f, cy + 0.18f * R, 2.0f * R + 4.0f, R).getSmallestIntegerContainer ());
        // Seven stripes cut from the horizon upwards, each thinner than the last.
        float y = cy + 0.18f * R;
        for (int i = 0; i < 8; ++i)
        {
            if (y <= cy + 0.18f * R - 0.62f * R)
                break;
            // Stripe and gap together come to 0.098 R at each step, since one shrinks by what the
            // other grows. Stripes thin from 0.065 R to 0.017 R, and after seven of them y has
            // risen 0.686 R, beyond the 0.62 R limit, which ends the loop.
            const float t = (0.065f - 0.008f * static_cast<float> (i)) * R;
            // Edges are rounded outwards to whole units, so even the thinnest stripe on a small
            // sun stays visible.
            g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom (
                static_cast<int> (std::floor (cx - R - 2.0f)), static_cast<int> (std::floor (y - t)),
                static_cast<int> (std::ceil (cx + R + 2.0f)), static_cast<int> (std::ceil (y))));
            y -= t + (0.033f + 0.008f * static_cast<float> (i)) * R;
        }
        juce::ColourGradient fill (juce::Colour (0xffffe066), cx, cy - R, juce::Colour (0xffff2e88), cx, cy + R, false);
        fill.addColour (0.5, juce::Colour (0xffff8a3d));
        g.setGradientFill (fill);
        g.fillEllipse (cx - R, cy - R, 2.0f * R, 2.0f * R);
    }
}

void FMTunnelVisualization::drawSun (juce::Graphics& g)
{
    ++sunDraws;
    if (!sunImage.isValid () || !glowImage.isValid ())
        return;
    const float R = sunRadius ();
    const auto centre = sunCentre ();
    // A cosine eases the rise at both ends: intensity 0, 0.5 and 1 give 0, 0.5 and 1. At 0 the sun
    // sinks by 1.18 R, which puts the top of the disc where its flat base stands at full height.
    const float e = 0.5f - 0.5f * std::cos (cycleIntensity * pi);
    const float sink = R * (1.0f - e) * 1.18f;

    juce::Graphics::ScopedSaveState state (g);
    // Clipping at the horizon makes the sinking sun disappear behind the ground.
    g.reduceClipRegion (0, 0, getWidth (), static_cast<int> (std::lround (horizonY ())));

    // Squaring makes the glow fade sooner than the disc: halfway, its opacity is 0.25 while the
    // disc still has 0.675.
    g.setOpacity (juce::jlimit (0.0f, 1.0f, e * e));
    const float gs = 0.45f + 0.55f * e;
    // The images hold renderScale pixels per unit.
    const float unit = 1.0f / renderScale;
    const float half = static_cast<float> (glowImage.getWidth ()) / 2.0f;
    // The image's middle is moved to the origin before scaling, so the glow shrinks around its own
    // centre.
    g.drawImageTransformed (glowImage, juce::AffineTransform::translation (-half, -half)
                                           .scaled (gs * unit)
                                           .translated (static_cast<float> (getWidth ()) / 2.0f, centre.y + sink));

    // A whole number of pixels down, so that the sun is a plain copy.
    g.setOpacity (0.35f + 0.65f * e);
    const int sinkPixels = static_cast<int> (std::lround (sink * renderScale));
    g.drawImageTransformed (sunImage,
                            juce::AffineTransform::translation (static_cast<float> (sunImagePosition.x),
                                                                static_cast<float> (sunImagePosition.y + sinkPixels))
                                .scaled (unit));
    g.setOpacity (1.0f);
}

// Draws a soft round glow and two thin crossing diamonds once, at a fixed size, so that
// drawTwinkles only has to scale and fade a finished image. The colours run out to zero alpha,
// which hides the edges.
juce::Image FMTunnelVisualization::makeTwinkleSprite () const
{
    juce::Image sprite (juce::Image::ARGB, 96, 96, true);
    juce::Graphics g (sprite);
    const juce::Colour edge (0x00fff4dc);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x8cfff4dc), 48.0f, 48.0f, edge, 48.0f, 26.88f, true));
    g.fillEllipse (26.88f, 26.88f, 42.24f, 42.24f);

    juce::Path horizontal;
    horizontal.startNewSubPath (6.72f, 48.0f);
    horizontal.lineTo (48.0f, 45.888f);
    horizontal.lineTo (89.28f, 48.0f);
    horizontal.lineTo (48.0f, 50.112f);
    horizontal.closeSubPath ();
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 48.0f, 48.0f, edge, 6.72f, 48.0f, true));
    g.fillPath (horizontal);

    juce::Path vertical;
    vertical.startNewSubPath (48.0f, 0.96f);
    vertical.lineTo (50.112f, 48.0f);
    vertical.lineTo (48.0f, 95.04f);
    vertical.lineTo (45.888f, 48.0f);
    vertical.closeSubPath ();
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 48.0f, 48.0f, edge, 48.0f, 0.96f, true));
    g.fillPath (vertical);
    return sprite;
}

void FMTunnelVisualization::drawTwinkles (juce::Graphics& g)
{
    if (twinkles.count == 0)
        return;
    if (!twinkleSprite.isValid ())
        twinkleSprite = makeTwinkleSprite ();
    const float w = static_cast<float> (getWidth ());
    const float u = static_cast<float> (unitSize ());
    const float horizon = horizonY ();
    for (const auto& t : twinkles)
    {
        const float sine = std::sin (t.age * pi);
        // The squared sine starts and ends at 0 and peaks at half the lifetime, so a twinkle
        // neither pops in nor cuts off.
        const float b = sine * sine;
        g.setOpacity (b);
        // This is half the side of the square: size 2 at display scale 1 grows from 9.9 to 18 at
        // the peak and back.
        const float z = 9.0f * t.size * displayScale * (0.55f + 0.45f * b);
        const float x = w * t.x;
        const float y = u + (horizon - u) * t.y;
        g.drawImage (twinkleSprite, juce::Rectangle<float> (x - z, y - z, 2.0f * z, 2.0f * z));
    }
    g.setOpacity (1.0f);
}

void FMTunnelVisualization::drawShootingStars (juce::Graphics& g)
{
    if (shootingStars.count == 0)
        return;
    const float w = static_cast<float> (getWidth ());
    const float u = static_cast<float> (unitSize ());
    const float horizon = horizonY ();
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (0, 0, getWidth (), static_cast<int> (std::lround (horizon)));
    // At least 1, so that a horizon at or above the unit line can't turn the sky height negative.
    const float skyHeight = juce::jmax (1.0f, horizon - u);
    for (const auto& star : shootingStars)
    {
        // The star slows down as it ages: at age 0.75 it has already covered 0.875 of its path.
        const float eased = 1.0f - std::pow (1.0f - star.age, 1.5f);
        const float travelled = eased * star.travel;
        // Both directions are scaled by the width, so the angle of flight stays the same whatever
        // the shape of the window.
        const juce::Point<float> head (w * star.startX + travelled * star.directionX * w,
                                       u + skyHeight * star.startY + travelled * star.directionY * w);
        // The tail reaches its full length after a quarter of the lifetime.
        const float tailLength = juce::jmin (star.age * 4.0f, 1.0f) * w * star.trailLength;
        const juce::Point<float> tail = head - juce::Point<float> (star.directionX, star.directionY) * tailLength;
        const float a = std::sin (star.age * pi);
        g.setGradientFill (
            juce::ColourGradient (withAlpha (juce::Colours::white, a), head, juce::Colour (0x00bfd4ff), tail, false));
        g.drawLine ({tail, head}, 1.6f * displayScale);
        g.setColour (withAlpha (juce::Colours::white, 0.9f * a));
        const float d = 3.0f * displayScale;
        g.fillEllipse (head.x - d / 2.0f, head.y - d / 2.0f, d, d);
    }
}

void FMTunnelVisualization::drawFloorLines (juce::Graphics& g)
{
    // Lines stream towards the viewer with the floor phase.
    const float w = static_cast<float> (getWidth ());
    const float h = static_cast<float> (getHeight ());
    const float horizon = horizonY ();
    for (int i = 0; i < 24; ++i)
    {
        // As the phase nears 1, each line reaches the place its lower neighbour had at 0, so the
        // pattern repeats without a jump when the phase wraps. The first line then runs past the
        // bottom and is skipped.
        const float y = (h - horizon) * 0.7f / (static_cast<float> (i) + 1.0f - floorPhase) + horizon;
        if (y > h || y <= horizon + 1.0f)
            continue;
        // Opacity climbs from 0.06 at the horizon to 0.28 a quarter of the way down and stays
        // there.
        const float t = juce::jlimit (0.0f, 1.0f, (y - horizon) / ((h - horizon) * 0.25f));
        g.setColour (withAlpha (magenta, t * 0.22f + 0.06f));
        g.fillRect (juce::Rectangle<float> (0.0f, std::round (y), w, 1.0f));
    }
}
} // namespace kelvo
