// What the visualization draws: the title line's layout, the cached backdrop
// and sun, and the five scenes as the probe renders them.

#include "VisualizationTestHarness.h"
#include "WidgetGallery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace kelvo::test
{
namespace
{
// The limits hold for n and not for the result. 1080 at scale 2 gives n = 77 and a unit of 154;
// 2160 at scale 0.5 gives n = 110 and a unit of 55. Both lie outside 62..110.
TEST (VisualizationTitleLine, UnitSizeFollowsTheHeightWithinItsLimits)
{
    struct Case
    {
        int length;
        float scale;
        int unit;
    };
    // n = round(length / (7 x scale)) within 62..110, then round(n x scale).
    for (const auto c : {Case{720, 1.0f, 103}, Case{1080, 1.0f, 110}, Case{400, 1.0f, 62}, Case{1080, 2.0f, 154},
                         Case{2160, 0.5f, 55}, Case{700, 1.0f, 100}, Case{100, 1.0f, 62}, Case{7000, 1.0f, 110},
                         Case{1400, 2.0f, 200},
                         Case{700, 1.5f, 101}}) // n = 67, 100.5 rounds up
        EXPECT_EQ (visualizationUnitSize (static_cast<float> (c.length), c.scale), c.unit)
            << c.length << " " << c.scale;
}

TEST (VisualizationTitleLine, RowsFollowEachOtherWithTheirGaps)
{
    struct Case
    {
        int width, unit;
        float scale;
        // For a unit of 103 at scale 1, left is 75 + 32 = 107 and the row 34. A third of the unit
        // is cut down to a whole number, so 62 gives 20, while the top is rounded: 6.5 becomes 7
        // at scale 0.5. Gap and margin are 8 and 30 times the scale.
        int left, top, row, gap, margin;
    };
    // left = max(24, unit - 28 s) + 32 s; top 13 s; rows a third of the unit.
    for (const auto c : {Case{1280, 62, 1.0f, 66, 13, 20, 8, 30}, Case{1280, 103, 1.0f, 107, 13, 34, 8, 30},
                         Case{2560, 154, 2.0f, 162, 26, 51, 16, 60}, Case{900, 40, 0.5f, 42, 7, 13, 4, 15}})
    {
        // The five rectangles run from left to right: product name, a square, preset name, a
        // second square and the caption, which takes what is left up to the margin. The widths of
        // the two names depend on the font, so they are only checked to be more than 2, and each
        // later position is derived from its neighbour.
        const auto r = layoutTitleOverlay (c.width, c.unit, c.scale, "Kelvo Vorrel", "Glass Bells");
        EXPECT_EQ (r[0].getX (), c.left);
        for (const auto& rect : r)
        {
            EXPECT_EQ (rect.getY (), c.top);
            EXPECT_EQ (rect.getHeight (), c.row);
        }
        EXPECT_GT (r[0].getWidth (), 2);
        EXPECT_EQ (r[1].getX (), r[0].getRight () + 2 * c.gap);
        EXPECT_EQ (r[1].getWidth (), c.row);
        EXPECT_EQ (r[2].getX (), r[1].getX () + c.row + c.gap);
        EXPECT_GT (r[2].getWidth (), 2);
        EXPECT_EQ (r[3].getX (), r[2].getRight () + c.gap);
        EXPECT_EQ (r[3].getWidth (), c.row);
        EXPECT_EQ (r[4].getX (), r[3].getX () + c.row + 2 * c.gap);
        EXPECT_EQ (r[4].getRight (), c.width - c.margin);
    }
}

TEST (VisualizationTitleLine, AnEmptyPresetNameClosesUpAndALongOneIsLimited)
{
    const auto empty = layoutTitleOverlay (1280, 62, 1.0f, "Kelvo Vorrel", "");
    // An empty name keeps a width of 2, so the second square follows at 2 plus the gap of 8.
    EXPECT_EQ (empty[2].getWidth (), 2);
    EXPECT_EQ (empty[3].getX (), empty[2].getX () + 10);

    const auto longName =
        layoutTitleOverlay (700, 62, 1.0f, "Kelvo Vorrel", juce::String::repeatedString ("Glass Bells ", 20));
    const int right = 700 - 30;
    // The long name stops where one gap of 8 and the second square of 20 still fit. That square
    // then ends exactly at the right margin, and the caption is left with no width.
    EXPECT_EQ (longName[2].getWidth (), right - 8 - longName[2].getX () - 20);
    EXPECT_EQ (longName[4].getWidth (), 0);

    // A window too narrow for the product name keeps its rectangle inside:
    // from 66 to 120 - 30.
    const auto narrow = layoutTitleOverlay (120, 62, 1.0f, "Kelvo Vorrel", "x");
    EXPECT_EQ (narrow[0].getWidth (), 24);
    EXPECT_GE (narrow[2].getWidth (), 0);
}

//==============================================================================
juce::Image renderGallery (const juce::String& state)
{
    // The stage has to live until the snapshot has been taken from it.
    gallery::Stage stage;
    const auto result = gallery::build ("visualization", state, 1280, 720, stage);
    // An ASSERT cannot be used in a function that returns a value, so after a failed build the
    // test goes on and still takes the snapshot.
    EXPECT_TRUE (result.wasOk ()) << result.getErrorMessage ();
    return gallery::snapshot (stage);
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    // The channels are widened to int before the subtraction, so a negative difference does not
    // wrap round. Alpha is not compared.
    return std::abs (a.getRed () - b.getRed ()) <= tolerance && std::abs (a.getGreen () - b.getGreen ()) <= tolerance &&
           std::abs (a.getBlue () - b.getBlue ()) <= tolerance;
}

TEST (VisualizationSnapshots, EverySceneHasItsSkyAndIsNoSingleColour)
{
    for (int scene = 1; scene <= 5; ++scene)
    {
        const auto image = renderGallery ("scene=" + juce::String (scene));
        ASSERT_EQ (image.getWidth (), 1280);
        const auto corner = image.getPixelAt (0, 0);
        if (scene == 4)
            EXPECT_EQ (corner.getARGB (), 0xff04020bu);
        else
            EXPECT_TRUE (near (corner, juce::Colour (0xff05020f), 2)) << scene << ": " << corner.toString ();
        // Every ninth pixel in both directions gives 80 x 143 = 11440 samples. More than 50
        // colours among them rule out an image that shows nothing but its fill.
        std::set<juce::uint32> colours;
        for (int y = 0; y < 720; y += 9)
            for (int x = 0; x < 1280; x += 9)
                colours.insert (image.getPixelAt (x, y).getARGB ());
        EXPECT_GT (colours.size (), 50u) << scene;
    }
}

TEST (VisualizationSnapshots, TheGroundAndSkyKeepTheirColoursAroundTheHorizon)
{
    const auto image = renderGallery ("scene=2,silent,cycle=0");
    // The harness is needed only for its horizon, which fits the picture because both are 1280 x
    // 720.
    VisualizationHarness h;
    const int horizon = static_cast<int> (std::lround (h.visualization.horizonY ()));
    // Just above the horizon the sky's lowest colour, just below the ground's
    // top colour (away from the grid lines in the middle).
    EXPECT_TRUE (near (image.getPixelAt (2, horizon - 2), juce::Colour (0xff3a0b4a), 4));
    // Row 719 is the last one, so this reads the ground at the bottom edge of the picture.
    EXPECT_TRUE (near (image.getPixelAt (2, 719), juce::Colour (0xff030108), 4));
}

//==============================================================================
juce::Image renderScene (FMTunnelVisualization& v)
{
    // The component may have no width or height, and the image still needs at least one pixel each
    // way.
    juce::Image image (juce::Image::RGB, juce::jmax (1, v.getWidth ()), juce::jmax (1, v.getHeight ()), true);
    juce::Graphics g (image);
    v.renderScene (g);
    return image;
}

TEST (VisualizationSun, BelowTheHorizonAtNightAndBakedIntoTheBackdropAtNoon)
{
    VisualizationHarness h;
    auto& v = h.visualization;
    v.setScene (2);
    v.cycleIntensity = 0.0f;
    const auto night = renderScene (v);
    const auto centre = v.sunCentre ().toInt ();
    // The picture equals the backdrop at the sun's centre, so nothing was drawn over it there.
    EXPECT_EQ (night.getPixelAt (centre.x, centre.y), v.backdrop.getPixelAt (centre.x, centre.y));
    EXPECT_FALSE (v.sunBaked);

    v.cycleIntensity = 1.0f;
    // sunDraws counts how often the sun is drawn, so the differences below tell a baked sun from
    // one that is drawn in every frame.
    const int drawsBefore = v.sunDraws;
    const auto noon = renderScene (v);
    EXPECT_TRUE (v.sunBaked);
    EXPECT_EQ (v.sunDraws, drawsBefore + 1);
    for (int frame = 0; frame < 5; ++frame)
        renderScene (v);
    EXPECT_EQ (v.sunDraws, drawsBefore + 1); // composited once, then part of the backdrop
    // The sun's face, between its stripes near the top, is warm and bright.
    const auto face = noon.getPixelAt (centre.x, static_cast<int> (v.sunCentre ().y - 0.7f * v.sunRadius ()));
    EXPECT_GT (face.getRed (), 200);
    EXPECT_GT (face.getGreen (), 120);

    // The sun starts to set: the backdrop is rebuilt without it and the sun
    // is drawn live every frame.
    const int builds = v.backdropBuilds;
    // Anything below full intensity ends the baked state. The first of the two frames rebuilds the
    // backdrop, the second reuses it, and each draws the sun once: with the one draw at noon that
    // makes 3.
    v.cycleIntensity = 0.95f;
    renderScene (v);
    renderScene (v);
    EXPECT_EQ (v.backdropBuilds, builds + 1);
    EXPECT_FALSE (v.sunBaked);
    EXPECT_EQ (v.sunDraws, drawsBefore + 3);
}

TEST (VisualizationBackdrop, AnEmptyComponentDrawsNothingAndBuildsNoImage)
{
    for (const auto size : {juce::Point<int> (0, 720), juce::Point<int> (1280, 0)})
        for (int scene : {1, 4, 5})
        {
            VisualizationHarness h (true, size.x, size.y);
            h.visualization.setScene (scene);
            juce::Image image (juce::Image::RGB, 8, 8, true);
            // On a red canvas a plain background fill would show as well, not only the missing
            // backdrop.
            image.clear (image.getBounds (), juce::Colours::red);
            {
                juce::Graphics g (image);
                h.visualization.renderScene (g);
            }
            EXPECT_EQ (h.visualization.backdropBuilds, 0);
            EXPECT_FALSE (h.visualization.backdrop.isValid ());
            EXPECT_EQ (image.getPixelAt (3, 3), juce::Colours::red) << scene;
        }
}

TEST (VisualizationBackdrop, TheCityHasOneRoadLinePerNoteAndTheOthersTwentyFive)
{
    // The backdrop depends on the kind of scene, the size and the display scale, and a change of
    // any of them costs exactly one build: the city is the first, scene 1 the second, the new size
    // the third and the new scale the fourth. The city's 128 lines match the MIDI notes 0 to 127.
    VisualizationHarness h;
    auto& v = h.visualization;
    v.setScene (5);
    renderScene (v);
    EXPECT_EQ (v.backdropGridLines, 128);
    v.setScene (1);
    renderScene (v);
    EXPECT_EQ (v.backdropGridLines, 25);
    EXPECT_EQ (v.backdropBuilds, 2);
    v.setScene (3);
    renderScene (v);
    EXPECT_EQ (v.backdropBuilds, 2); // the same backdrop serves scenes 1 to 3
    v.setSize (1000, 600);
    renderScene (v);
    EXPECT_EQ (v.backdropBuilds, 3);
    v.setDisplayScale (1.5f);
    renderScene (v);
    EXPECT_EQ (v.backdropBuilds, 4);
}

TEST (VisualizationBackdrop, TheWarpSceneHasNoBackdrop)
{
    VisualizationHarness h;
    h.visualization.setScene (4);
    const auto image = renderScene (h.visualization);
    EXPECT_EQ (h.visualization.backdropBuilds, 0);
    // Without a backdrop this colour can only come from the scene's own drawing.
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB (), 0xff04020bu);
}

//==============================================================================
// The pixels where two renderings differ.
juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
{
    // The bounds start inside out, so the first differing pixel sets all four of them. If none
    // differs, right stays at -1 and the result is an empty rectangle. Right and bottom are
    // exclusive in a Rectangle, hence the 1 added at the end. Both images must have the same size,
    // because the loops follow the first one.
    int left = a.getWidth (), right = -1, top = a.getHeight (), bottom = -1;
    for (int y = 0; y < a.getHeight (); ++y)
        for (int x = 0; x < a.getWidth (); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int> ()
                     : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

TEST (VisualizationTunnel, RingsShowWithoutAnyNote)
{
    VisualizationHarness h;
    auto& v = h.visualization;
    v.restartAnimation ();
    // 60 ticks of 33.4 ms are two seconds of silence. Rings appear on their own in that time,
    // while particles need an onset and stay at zero.
    for (int i = 0; i < 60; ++i)
    {
        h.writeSilence (1600);
        h.tick (33.4);
    }
    ASSERT_GE (v.rings.count, 3);
    EXPECT_EQ (v.particles.count, 0);
    const auto withRings = renderScene (v);
    // The rings are kept aside and removed between two renderings of the same state, so whatever
    // differs was drawn by the rings alone.
    const auto rings = v.rings;
    v.rings.clear ();
    const auto without = renderScene (v);
    const auto area = differingArea (withRings, without);
    // The rings are drawn around the sun; the nearest is at least as wide as
    // its smallest radius (0.8) allows at its depth.
    float nearest = 9.0f;
    for (const auto& ring : v.rings)
        nearest = std::min (nearest, ring.depth);
    EXPECT_GE (static_cast<float> (area.getWidth ()), 2.0f * 0.62f * 1280.0f * 0.8f / nearest);
    EXPECT_TRUE (area.contains (v.sunCentre ().toInt ()));
    v.rings = rings;
}

TEST (VisualizationTunnel, ARingAtTheFarEndIsInvisible)
{
    VisualizationHarness h;
    auto& v = h.visualization;
    const auto empty = renderScene (v);
    VisualizationRing ring;
    v.buildRingShape (ring, -1.0f);
    // Brightness is at its full value, so only the depth can make the ring vanish. The same ring
    // moved to 6 does show.
    ring.depth = 9.0f;
    ring.brightness = 1.0f;
    v.rings.pushIfRoom (ring);
    EXPECT_TRUE (differingArea (renderScene (v), empty).isEmpty ());
    v.rings[0].depth = 6.0f;
    EXPECT_FALSE (differingArea (renderScene (v), empty).isEmpty ());
}

TEST (VisualizationTitleLine, TheOverlayWritesItsThreeTextsAndLeavesTheSquaresFree)
{
    VisualizationHarness h;
    auto& v = h.visualization;
    h.tick (33.0); // stores the preset name and caption
    // No frame is advanced between renderScene and paint, so the two pictures differ only by the
    // overlay that paint adds.
    const auto scene = renderScene (v);
    juce::Image painted (juce::Image::RGB, 1280, 720, true);
    {
        juce::Graphics g (painted);
        v.paint (g);
    }
    const int u = v.unitSize ();
    const auto r = layoutTitleOverlay (1280, u, 1.0f, v.productName, v.presetName);
    // Compares the same cut-out of both pictures; a difference means that the overlay has drawn
    // there.
    auto changed = [&] (juce::Rectangle<int> area)
    { return !differingArea (scene.getClippedImage (area), painted.getClippedImage (area)).isEmpty (); };
    EXPECT_TRUE (changed (r[0]));
    EXPECT_FALSE (changed (r[1]));
    EXPECT_TRUE (changed (r[2]));
    EXPECT_FALSE (changed (r[3]));
    EXPECT_TRUE (changed (r[4]));
    // Nothing of the overlay lies below the title band.
    EXPECT_FALSE (changed ({0, u, 1280, 720 - u}));
}

TEST (VisualizationPhaseFigure, WithoutAVoiceOnlyAfterimagesFadeAndThenNothing)
{
    VisualizationHarness h;
    auto& v = h.visualization;
    v.setScene (2);
    h.setVoice (0, 57.0f, 0.8f);
    for (int i = 0; i < 10; ++i)
    {
        h.writeSine (220.0, 0.5, 1600);
        h.tick (33.4);
    }
    ASSERT_FALSE (v.trace.isEmpty ());
    // A level of zero ends the voice while the sine keeps coming in. The live trace has to
    // disappear at once all the same, so it depends on the voice and not on the sound.
    h.setVoice (0, 57.0f, 0.0f);
    h.writeSine (220.0, 0.5, 1600);
    h.tick (33.4);
    EXPECT_TRUE (v.trace.isEmpty ());

    // Draws the state twice, the second time with all snapshot times at zero, which hides the
    // afterimages. The difference is what they contribute. The saved values go back afterwards, so
    // that the frames that follow still see the real ages.
    auto figureArea = [&]
    {
        const auto withFigure = renderScene (v);
        const auto snapshots = v.snapshots;
        const auto times = v.snapshotTimes;
        v.snapshotTimes.fill (0.0);
        const auto without = renderScene (v);
        v.snapshots = snapshots;
        v.snapshotTimes = times;
        return differingArea (withFigure, without);
    };
    EXPECT_FALSE (figureArea ().isEmpty ()); // the afterimages still show
    for (int i = 0; i < 13; ++i)             // 434 ms later every one is older than 420 ms
    {
        h.writeSine (220.0, 0.5, 1600);
        h.tick (33.4);
    }
    EXPECT_TRUE (figureArea ().isEmpty ());
}

TEST (VisualizationWarp, EachShipFliesTowardsTheVanishingPointFromItsNotesSide)
{
    struct Case
    {
        float note;
        int side; // -1 left of the middle, 0 centred, 1 right
    };
    for (const auto c : {Case{60, 0}, Case{84, 1}, Case{36, -1}})
    {
        VisualizationHarness h;
        auto& v = h.visualization;
        v.setScene (4);
        h.tick (33.0); // places the stars
        for (auto& star : v.stars)
            star = WarpStar{0.0f, 0.0f, 50.0f, 0.0f}; // every star a dot on the vanishing point
        const auto empty = renderScene (v);
        // The ship is added directly, without a played voice, so it is the only thing that differs
        // from the empty picture. Its age is set by hand because no further frame runs.
        v.addVoiceTrail (v.ships, c.note, 0.8f, 0, true);
        v.ships[0].age = 1.0f;
        const auto area = differingArea (renderScene (v), empty);
        ASSERT_FALSE (area.isEmpty ()) << c.note;
        const float middle = 640.0f;
        const float centreX = static_cast<float> (area.getCentreX ());
        if (c.side == 0)
            EXPECT_NEAR (centreX, middle, 1.5f);
        else
            EXPECT_EQ (centreX > middle + 20.0f ? 1 : centreX < middle - 20.0f ? -1 : 0, c.side) << c.note;
        EXPECT_GT (area.getY (), static_cast<int> (0.55f * 720.0f)) << c.note; // below the vanishing point
    }
}

TEST (VisualizationCity, SilenceShowsTheBaseSkylineAndAChordRaisesIt)
{
    VisualizationHarness h;
    auto& v = h.visualization;
    v.setScene (5);
    const auto quiet = renderScene (v);
    // Bands are filled directly and no frame is run, so they do not fall before the drawing.
    v.bands.fill (1.0f);
    const auto loud = renderScene (v);
    const auto area = differingArea (quiet, loud);
    ASSERT_FALSE (area.isEmpty ());
    // Buildings grow upwards from the horizon; nothing changes below it.
    EXPECT_LE (area.getBottom (), static_cast<int> (std::ceil (v.horizonY ())) + 1);
    // By at most 16 %: no roof rises above 1.16 x the tallest base height
    // (0.6 of the sky), but some rise above the lowest (0.18).
    const float sky = v.horizonY () - static_cast<float> (v.unitSize ());
    // The topmost changed row is the highest raised roof. With a sky of 300 pixels, for example,
    // it must lie more than 54 and at most 212 pixels above the horizon, the latter being 1.16 x
    // 0.6 x 300 plus 3 for rounding.
    EXPECT_GE (static_cast<float> (area.getY ()), v.horizonY () - 1.16f * 0.6f * sky - 3.0f);
    EXPECT_LT (static_cast<float> (area.getY ()), v.horizonY () - 0.18f * sky);

    // The same seed every drawing: the skyline does not change by itself.
    v.bands.fill (0.0f);
    // Comparing pictures relies on this: if the buildings were drawn at random each time, every
    // difference would also contain the skyline.
    EXPECT_TRUE (differingArea (quiet, renderScene (v)).isEmpty ());
}

TEST (VisualizationCity, ARoadLightFadesOverTheLastPartOfItsWay)
{
    struct Case
    {
        float depth;
        bool visible;
    };
    for (const auto c : {Case{0.35f, false}, Case{0.95f, true}, Case{4.0f, true}})
    {
        VisualizationHarness h;
        auto& v = h.visualization;
        v.setScene (5);
        const auto empty = renderScene (v);
        v.addVoiceTrail (v.roadLights, 60.0f, 1.0f, 0, false);
        // Level and age are the same in all rows, so only the depth decides. At 0.35 the light has
        // faded out completely although it is still in the list, while at 0.95 it can be seen.
        v.roadLights[0].depth = c.depth;
        v.roadLights[0].age = 1.0f;
        EXPECT_EQ (!differingArea (renderScene (v), empty).isEmpty (), c.visible) << c.depth;
    }
}
} // namespace
} // namespace kelvo::test
