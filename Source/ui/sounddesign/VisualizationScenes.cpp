// The foreground drawings of the five scenes: tunnel, phase figure, ridges,
// warp flight and night city.

#include "ui/sounddesign/FMTunnelVisualization.h"
#include "ui/sounddesign/VisualizationPalette.h"

#include <cmath>

namespace kelvo
{
using namespace visualization;

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float halfPi = juce::MathConstants<float>::halfPi;

float clampf (float x, float lo, float hi)
{
    return juce::jlimit (lo, hi, x);
}

juce::PathStrokeType mitered (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
}

// Rounded joins suit outlines with sharp or crowded corners, where mitres would stick out as
// spikes.
juce::PathStrokeType curved (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
}
} // namespace

//==============================================================================
// Scene 1: rings shaped by the waveform flying out of the sun.
void FMTunnelVisualization::drawTunnel (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth ());
    const float h = static_cast<float> (getHeight ());
    const float s = displayScale;
    // Bend shifts the vanishing point sideways: at bend 1 it sits at 0.68 of the width. The height
    // stays tied to the sun.
    const juce::Point<float> c ((0.5f + 0.18f * bend) * w, sunCentre ().y);
    const float rx = 0.62f * w;
    const float ry = 0.62f * h;
    // Perspective comes from dividing the radius by the depth, so a ring at depth 2 is drawn at
    // half its size at depth 1. Points lie on an ellipse, since x and y scale with width and
    // height separately. The shared spinPhase turns rings and spokes together.
    auto vertex = [&] (const VisualizationRing& ring, int k)
    {
        const float a = static_cast<float> (k) * twoPi / 64.0f + spinPhase;
        const float r = ring.radius[static_cast<size_t> (k)] / ring.depth;
        return juce::Point<float> (c.x + std::cos (a) * rx * r, c.y + std::sin (a) * ry * r);
    };

    // Runs from the newest entry to the oldest, so older rings are painted over newer ones.
    for (int i = rings.count - 1; i >= 0; --i)
    {
        const auto& ring = rings[i];
        // Fades at both ends: visibility is 0 at depth 0.35 and full from 0.85, then falls from
        // full at depth 6 to 0 at depth 9. At 7.5 it is one half. Skipping invisible rings also
        // keeps zero and negative depths out of the divisions below.
        const float vis =
            clampf ((ring.depth - 0.35f) * 2.0f, 0.0f, 1.0f) * clampf ((9.0f - ring.depth) / 3.0f, 0.0f, 1.0f);
        if (vis <= 0.01f)
            continue;
        juce::Path outline;
        outline.startNewSubPath (vertex (ring, 0));
        for (int k = 1; k < VisualizationRing::numPoints; ++k)
            outline.lineTo (vertex (ring, k));
        outline.closeSubPath ();
        const auto colour = lineColour (clampf (ring.pitchPosition, 0.0f, 1.0f));
        const float t = (2.2f / ring.depth + 1.0f) * s;
        const float f = (pressure * 0.5f + 0.75f) * vis * ring.brightness;
        // The glow is built from wide, faint strokes under a narrow, bright one, so the order
        // matters. The widest is left out for near rings: at depth 1.4 it would already be 18
        // pixels wide at scale 1.
        if (ring.depth > 1.4f)
        {
            g.setColour (withAlpha (colour, juce::jmin (0.12f * f, 1.0f)));
            g.strokePath (outline, mitered (7.0f * t));
        }
        g.setColour (withAlpha (colour, juce::jmin (0.3f * f, 1.0f)));
        g.strokePath (outline, mitered (3.0f * t));
        g.setColour (withAlpha (whitened (colour, 0.35f), juce::jmin (f, 1.0f)));
        g.strokePath (outline, mitered (t));
    }

    // Eight spokes join every eighth vertex across the rings in list order, which takes at least
    // two rings. Rings that have faded out above still count here, so their depth must not reach
    // zero.
    if (rings.count > 1)
    {
        g.setColour (withAlpha (cyan, level * 0.25f + 0.22f));
        for (int k = 0; k < 64; k += 8)
        {
            juce::Path spoke;
            spoke.startNewSubPath (vertex (rings[0], k));
            for (int i = 1; i < rings.count; ++i)
                spoke.lineTo (vertex (rings[i], k));
            g.strokePath (spoke, mitered (s));
        }
    }
    // The smaller half-axis is passed on, so the polygons keep equal sides where the rings are
    // stretched to the window.
    drawPolygonParticles (g, c, juce::jmin (rx, ry));
}

void FMTunnelVisualization::drawPolygonParticles (juce::Graphics& g, juce::Point<float> c, float m)
{
    const float s = displayScale;
    for (const auto& particle : particles)
    {
        const float z = particle.depth;
        const float p = particle.pitchPosition;
        // Full between depths 0.95 and 6.15, and 0 at 0.35 and 7.65. As with the rings, the skip
        // below keeps the division by z away from zero.
        const float fade = clampf ((7.65f - z) / 1.5f, 0.0f, 1.0f) * clampf ((z - 0.35f) / 0.6f, 0.0f, 1.0f);
        if (fade <= 0.01f)
            continue;
        // Low notes give large polygons: 0.55 of m at pitch position 0 and 0.17 at 1, both for
        // depth 1. Full pressure enlarges them by 1.8.
        const float radius = (0.55f - 0.38f * p) * m * (1.0f + 0.8f * pressure) / z;
        juce::Path polygon;
        for (int j = 0; j < particle.sides; ++j)
        {
            const float b = particle.angle + static_cast<float> (j) * twoPi / static_cast<float> (particle.sides);
            const juce::Point<float> point (c.x + std::cos (b) * radius, c.y + std::sin (b) * radius);
            if (j == 0)
                polygon.startNewSubPath (point);
            else
                polygon.lineTo (point);
        }
        polygon.closeSubPath ();
        const auto colour = lineColour (p);
        // Low notes also get heavier lines, 3.0 against 1.2 before the depth factor, which doubles
        // the width at depth 1.5.
        const float t = ((1.0f - p) * 1.8f + 1.2f) * s * (1.5f / z + 1.0f);
        // Velocity 0 still leaves 0.35 of the brightness, so soft notes remain visible.
        const float f = (particle.velocity * 0.65f + 0.35f) * fade;
        g.setColour (withAlpha (colour, 0.15f * f));
        g.strokePath (polygon, curved (6.0f * t));
        g.setColour (withAlpha (colour, 0.4f * f));
        g.strokePath (polygon, curved (2.5f * t));
        g.setColour (withAlpha (whitened (colour, 0.5f), f));
        g.strokePath (polygon, curved (t));
    }
}

//==============================================================================
// Scene 2: the waveform against itself a quarter period later.
void FMTunnelVisualization::drawPhaseTrace (juce::Graphics& g)
{
    const float s = displayScale;
    const float R = sunRadius ();
    // Measured in sun radii: 1.1 at level 0 and 2.0 at level 1, then up to 1.4 times as much with
    // pressure.
    const float size = (level * 0.9f + 1.1f) * R * (pressure * 0.4f + 1.0f);
    const auto centre = sunCentre ();
    // The figure is stored around the origin, so it must be rotated and scaled before it is moved
    // into place. The transform acts on the points before stroking, so the line widths below are
    // not multiplied by size.
    const auto transform = juce::AffineTransform::rotation (traceRotation)
                               .scaled (size)
                               .translated (static_cast<float> (getWidth ()) / 2.0f, centre.y - 0.6f * R);
    const auto colour = lineColour (clampf (tracePitchPosition, 0.0f, 1.0f));

    const double now = clockMilliseconds ();
    for (int i = 0; i < numSnapshots; ++i)
    {
        // A time of zero or less marks a slot with no snapshot. The times must come from the same
        // clock as now.
        const double time = snapshotTimes[static_cast<size_t> (i)];
        const auto& snapshot = snapshots[static_cast<size_t> (i)];
        if (time <= 0.0 || snapshot.isEmpty ())
            continue;
        // Snapshots fade out over 420 ms; at 210 ms the alpha is 0.11. They use the current colour
        // and transform, so old figures turn and grow with the present one.
        const float age = static_cast<float> ((now - time) / 420.0);
        if (age >= 1.0f)
            continue;
        g.setColour (withAlpha (colour, (1.0f - age) * 0.22f));
        g.strokePath (snapshot, mitered (1.2f * s), transform);
    }

    // Comes after the snapshots so that they go on fading when there is no current trace.
    if (trace.isEmpty ())
        return;
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x1f)));
    g.strokePath (trace, curved (9.0f * s), transform);
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x59)));
    g.strokePath (trace, curved (3.5f * s), transform);
    g.setColour (whitened (colour, 0.45f));
    g.strokePath (trace, curved (1.3f * s), transform);
}

//==============================================================================
// Scene 3: two mountain ridges, light beams rising from the horizon.
void FMTunnelVisualization::drawRidgeScene (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth ());
    const float h = static_cast<float> (getHeight ());
    const float s = displayScale;
    const float horizon = horizonY ();
    // Height of the floor below the horizon. Ridges, beams and floor lines all scale with it.
    const float D = h - horizon;

    // The taller magenta ridge is drawn first, and the lower cyan one then covers its foot.
    for (int L = 0; L < 2; ++L)
    {
        const float lf = static_cast<float> (L);
        const float H = (L == 0 ? 0.55f : 0.35f) * D * (1.0f + 0.25f * level);
        juce::Path ridge;
        for (int j = 0; j <= 48; ++j)
        {
            // The absolute sine is multiplied by a factor between 0.2 and 1.0, so the crest never
            // dips below the horizon. L changes frequency and phase, which gives the two ridges
            // different outlines.
            const float t = static_cast<float> (j) / 48.0f;
            const juce::Point<float> p (t * w, horizon - std::abs (std::sin (t * (3.0f * lf + 5.0f) + 1.3f * lf)) *
                                                             (0.4f * std::sin (13.0f * t + 2.1f * lf) + 0.6f) * H);
            if (j == 0)
                ridge.startNewSubPath (p);
            else
                ridge.lineTo (p);
        }
        // The fill needs a closed shape down to the horizon. The open ridge is kept apart so that
        // only the crest gets a line.
        auto shape = ridge;
        shape.lineTo (w, horizon);
        shape.lineTo (0.0f, horizon);
        shape.closeSubPath ();
        g.setColour (juce::Colour (0xd90a0418));
        g.fillPath (shape);
        g.setColour (L == 0 ? withAlpha (lineColour (1.0f), 0.35f) : withAlpha (lineColour (0.0f), 0.7f));
        g.strokePath (ridge, mitered (1.4f * s));
    }

    for (const auto& beam : beams)
    {
        const float x = w * beam.x;
        // A beam loses height and light as it ages. With heightFactor 1 and age 0.5 it is 1.19 D
        // high with alpha 0.4.
        const float B = (1.0f - 0.3f * beam.age) * D * 1.4f * beam.heightFactor;
        const float a = (1.0f - beam.age) * 0.8f;
        const auto colour = lineColour (clampf (beam.pitchPosition, 0.0f, 1.0f));
        g.setGradientFill (
            juce::ColourGradient (withAlpha (colour, a), x, horizon, withAlpha (colour, 0.0f), x, horizon - B, false));
        g.fillRect (juce::Rectangle<float> (x - 6.0f * s, horizon - B, 12.0f * s, B));
        g.setColour (withAlpha (whitened (colour, 0.5f), a));
        g.fillRect (juce::Rectangle<float> (x - s, horizon - B, 2.0f * s, B));
    }

    for (int i = 0; i < 28; ++i)
    {
        // Floor lines lie at D / 2 divided by 1, 2, 3 and so on, crowding towards the horizon. As
        // the phase goes from 0 to 1, line i moves to where line i - 1 began, so the wrap back to
        // 0 shows no jump. The phase must stay within that range.
        const float y = D * 0.5f / (static_cast<float> (i) + 1.0f - ridgeFloorPhase) + horizon;
        // Drops lines that have passed the bottom edge, and those within a pixel of the horizon,
        // where they would merge.
        if (y > h || y <= horizon + 1.0f)
            continue;
        g.setColour (withAlpha (magenta, clampf ((y - horizon) / (D * 0.3f), 0.0f, 1.0f) * 0.35f + 0.08f));
        g.fillRect (juce::Rectangle<float> (0.0f, std::round (y), w, 1.0f));
    }

    g.setColour (juce::Colour (0x4cff3ad6));
    // The lines fan out from a spacing of 0.01 of the width at the horizon to 0.14 at the bottom.
    // From the fourth on either side they leave through the side edges.
    for (int i = -16; i <= 16; ++i)
    {
        const float fi = static_cast<float> (i);
        g.drawLine (w / 2.0f + 0.01f * fi * w, horizon, w / 2.0f + 0.14f * fi * w, h, 1.0f);
    }
}

//==============================================================================
// Scene 4: stars streaking out of a vanishing point, one ship per note.
void FMTunnelVisualization::drawWarpScene (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth ());
    const float h = static_cast<float> (getHeight ());
    const float s = displayScale;
    // An opaque fill, so whatever was painted here before is hidden.
    g.fillAll (juce::Colour (0xff04020b));
    const juce::Point<float> V ((0.5f + 0.2f * bend) * w, 0.55f * h);

    // A star at x = 1 is half the width from the vanishing point at depth 0.25, and an eighth of
    // the width at depth 1. The depth must be above zero.
    auto project = [&] (const WarpStar& star, float z)
    { return juce::Point<float> (star.x / z * w / 2.0f * 0.25f + V.x, star.y / z * h / 2.0f * 0.25f + V.y); };
    for (const auto& star : stars)
    {
        // The streak reaches back four steps of starStep, so faster flight draws longer lines.
        const auto nearPoint = project (star, star.depth);
        const auto farPoint = project (star, star.depth + 4.0f * starStep);
        // Closeness, 0 at depth 1 and 1 at depth 0. It drives whiteness, alpha (0.2 to 1) and
        // width (0.6 to 2.8) together.
        const float c = clampf (1.0f - star.depth, 0.0f, 1.0f);
        g.setColour (withAlpha (whitened (lineColour (clampf (star.hue, 0.0f, 1.0f)), 0.5f * c), 0.2f + 0.8f * c));
        g.drawLine ({farPoint, nearPoint}, (0.6f + 2.2f * c) * s);
    }

    for (const auto& ship : ships)
    {
        const float d = ship.depth;
        const float q = ship.pressure;
        // Note 60 flies in the middle; note 96 is half the width to the right at depth 1 and a
        // quarter at depth 2.
        const float lateral = (ship.note - 60.0f) / 36.0f * w / 2.0f;
        const float size = (0.05f + 0.07f * ship.velocity) * juce::jmin (w / 2.0f, h / 2.0f) / d;
        const juce::Point<float> P (V.x + lateral / d, V.y + 0.35f * h / d);
        // The nose points at the vanishing point.
        const float angle = std::atan2 (-0.35f * h, -lateral) + halfPi;
        // The hull is modelled with its nose at (0, -1), hence the added quarter turn: for note
        // 60, atan2 gives -90 degrees and the angle becomes 0. Depth does not enter, since it
        // scales both offsets alike.
        const auto transform = juce::AffineTransform::rotation (angle).scaled (size).translated (P);

        const float L = 0.65f * (1.0f + 0.6f * q);
        juce::Path hull;
        hull.startNewSubPath (0.0f, -1.0f);
        hull.lineTo (L, 0.75f);
        hull.lineTo (0.0f, 0.3f);
        hull.lineTo (-L, 0.75f);
        hull.closeSubPath ();

        // Fades in during the first eighth of a second, and with distance from depth 7 to nothing
        // at depth 9.
        const float f = clampf ((9.0f - d) * 0.5f, 0.0f, 1.0f) * clampf (8.0f * ship.age, 0.0f, 1.0f);
        const auto colour = lineColour (clampf (ship.velocity, 0.0f, 1.0f));
        const float t = (0.7f / d + 0.7f) * s * (1.0f + 3.0f * q);
        g.setColour (withAlpha (colour, 0.12f * f));
        g.strokePath (hull, mitered (7.0f * t), transform);
        g.setColour (withAlpha (colour, 0.35f * f));
        g.strokePath (hull, mitered (3.0f * t), transform);
        g.setColour (withAlpha (whitened (colour, 0.5f), f));
        g.strokePath (hull, mitered (t), transform);

        if (q > 0.01f)
        {
            // The exhaust starts at the tail in hull units and goes through the hull's transform,
            // so it trails away from the nose at every angle. Its length grows with pressure.
            auto from = juce::Point<float> (0.0f, 0.75f).transformedBy (transform);
            auto to = juce::Point<float> (0.0f, 0.75f + 1.4f * q).transformedBy (transform);
            g.setColour (withAlpha (colour, 0.25f * f));
            g.drawLine ({from, to}, 4.0f * t);
            g.setColour (withAlpha (juce::Colours::white, f * q));
            g.drawLine ({from, to}, t);
        }
    }
}

//==============================================================================
// Scene 5: buildings that follow the spectrum, windows lit by the notes.
void FMTunnelVisualization::drawSkyline (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth ());
    const float s = displayScale;
    const float u = static_cast<float> (unitSize ());
    const float horizon = horizonY ();
    const float C = w / static_cast<float> (numBuildings);
    // The same seed at every drawing keeps the buildings' shapes.
    juce::Random shapes (23);

    for (int i = 0; i < numBuildings; ++i)
    {
        const float fi = static_cast<float> (i);
        // The lower 85 percent of the 96 bands is spread over 18 buildings: the first takes bands
        // 0 to 4, the second 4 to 9. Neighbours share their border band, and the loudest band in
        // the range counts.
        const int first = juce::jlimit (0, 95, static_cast<int> (fi / 18.0f * 0.85f * 96.0f));
        const int last = juce::jmin (static_cast<int> ((fi + 1.0f) / 18.0f * 0.85f * 96.0f), 95);
        float m = 0.0f;
        for (int b = first; b <= last; ++b)
            m = juce::jmax (m, bands[static_cast<size_t> (b)]);

        // The random calls must keep their number and order, height first and then inset. A
        // building that skipped one would change the shape of those after it.
        const float H = (horizon - u) * (0.18f + 0.42f * shapes.nextFloat ()) * (1.0f + 0.16f * m);
        const float inset = (0.06f + 0.12f * shapes.nextFloat ()) * C;
        const float x = fi * C + inset;
        const float B = C - 2.0f * inset;
        const float top = horizon - H;

        // Undoes the shear after each building; otherwise the next one would be sheared on top of
        // it.
        juce::Graphics::ScopedSaveState state (g);
        // The buildings lean outwards with pressure.
        const float k = pressure * 0.35f * ((x + B / 2.0f - w / 2.0f) / (w / 2.0f));
        // Shears x by k times the distance from the horizon, so the foot of the building stays in
        // place.
        g.addTransform (juce::AffineTransform (1.0f, k, -k * horizon, 0.0f, 1.0f, 0.0f));

        g.setColour (juce::Colour (0xff07030f));
        g.fillRect (juce::Rectangle<float> (x, top, B, H));
        g.setColour (withAlpha (lineColour (clampf (fi / 18.0f, 0.0f, 1.0f)), 0.45f + 0.4f * level));
        g.drawLine (x, top, x + B, top, 1.5f * s);

        const float cw = B / 4.0f;
        const float ch = juce::jmin (1.4f * cw, H / 6.0f);
        const auto& lit = windows[static_cast<size_t> (i)];
        // A leaning building turns every rectangle into a path of its own:
        // its windows of one colour, which never touch, are filled as one
        // path instead, the same pixels for a fraction of the work.
        const bool batched = k != 0.0f;
        std::array<bool, windowsPerBuilding> drawn{};
        for (int j = 0; j < windowsPerBuilding; ++j)
        {
            // Windows are numbered four to a row from the roof down, so the first one to cross the
            // horizon ends the loop.
            const float y = top + (static_cast<float> (j / 4) + 0.35f) * ch;
            if (y + 0.4f * ch > horizon)
                break;
            const float v = lit[static_cast<size_t> (j)];
            if (batched && drawn[static_cast<size_t> (j)])
                continue;
            const auto colour =
                v <= 0.01f ? juce::Colour (0x992a1440) : withAlpha (juce::Colour (0xffffd27a), 0.15f + 0.85f * v);
            g.setColour (colour);
            // Window 6, for example, is in column 2 of row 1. A window takes half its cell's
            // width, centred.
            auto window = [&] (int n)
            {
                return juce::Rectangle<float> (x + (static_cast<float> (n % 4) + 0.25f) * cw,
                                               top + (static_cast<float> (n / 4) + 0.35f) * ch, 0.5f * cw, 0.4f * ch);
            };
            if (!batched)
            {
                g.fillRect (window (j));
                continue;
            }
            windowPath.clear ();
            // Collects the windows from j on that share its colour; unlit ones all count as one
            // colour. Marking them in drawn keeps the outer loop from filling them again, which
            // would darken or brighten translucent colours.
            for (int n = j; n < windowsPerBuilding; ++n)
            {
                const float vn = lit[static_cast<size_t> (n)];
                if (window (n).getBottom () > horizon)
                    break;
                if (!drawn[static_cast<size_t> (n)] && (vn <= 0.01f ? v <= 0.01f : vn == v))
                {
                    windowPath.addRectangle (window (n));
                    drawn[static_cast<size_t> (n)] = true;
                }
            }
            g.fillPath (windowPath);
        }
    }
}

// Builds a pointed lens from two mirrored curves along e, which must have length 1. It is 6z long,
// and since the curves reach three quarters of their control offset, 1.5z wide: 48 by 12 for z =
// 8.
juce::Path FMTunnelVisualization::makeRoadTrailPath (juce::Point<float> centre, juce::Point<float> e, float z) const
{
    const auto along = e * (3.0f * z);
    const auto across = juce::Point<float> (-e.y, e.x) * z;
    juce::Path path;
    path.startNewSubPath (centre - along);
    path.cubicTo (centre - along / 2.0f + across, centre + along / 2.0f + across, centre + along);
    path.cubicTo (centre + along / 2.0f - across, centre - along / 2.0f - across, centre - along);
    path.closeSubPath ();
    return path;
}

void FMTunnelVisualization::drawRoadTrails (juce::Graphics& g)
{
    if (roadLights.count == 0)
        return;
    const float w = static_cast<float> (getWidth ());
    const float h = static_cast<float> (getHeight ());
    const float s = displayScale;
    const float horizon = horizonY ();
    const int roundedHorizon = static_cast<int> (std::lround (horizon));

    juce::Graphics::ScopedSaveState state (g);
    // Keeps the glow of distant trails from spilling above the horizon. The saved state lifts the
    // clip on return.
    g.reduceClipRegion (0, roundedHorizon, getWidth (), getHeight () - roundedHorizon);
    for (int i = roadLights.count - 1; i >= 0; --i)
    {
        const auto& light = roadLights[i];
        const float d = light.depth;
        // Linear in 1 / depth, as perspective requires: 0 at depth 9, 1 at depth 0.7, and about
        // 0.34 at depth 1.8. Nearer lights go past 1 and slide out below the bottom edge.
        const float progress = (1.0f / d - 1.0f / 9.0f) / (1.0f / 0.7f - 1.0f / 9.0f);
        // Rounding keeps a light on its grid line while the pitch moves by less than half a
        // semitone.
        const float lane = std::round (light.note) - 60.0f;
        // Along the backdrop's grid line of this note.
        const juce::Point<float> centre ((lane * (0.012f + 0.098f * progress) + 0.5f) * w,
                                         horizon + (h - horizon) * progress);
        // The same line as the centre follows, since 0.012 + 0.098 = 0.11. Its direction aligns
        // the trail; the fallback below covers a line of no length.
        const juce::Point<float> lineTop ((lane * 0.012f + 0.5f) * w, horizon);
        const juce::Point<float> lineBottom ((lane * 0.11f + 0.5f) * w, h);
        auto e = lineBottom - lineTop;
        const float length = e.getDistanceFromOrigin ();
        e = length > 0.0f ? e / length : juce::Point<float> (0.0f, 1.0f);
        // Half-width measure of the trail: 0.012 of the width at velocity 1 and depth 1, and 3.5
        // times that at full pressure.
        const float z = (0.004f + 0.008f * light.velocity) * w * (1.0f + 2.5f * light.pressure) / d;
        const auto shape = makeRoadTrailPath (centre, e, z);

        const float f = clampf ((d - 0.35f) / 0.6f, 0.0f, 1.0f) * clampf (5.0f * light.age, 0.0f, 1.0f) *
                        (0.45f + 0.55f * light.velocity);
        const auto colour = lineColour (clampf (light.velocity, 0.0f, 1.0f));
        const float t = (1.4f / d + 0.8f) * s;
        g.setColour (withAlpha (colour, 0.12f * f));
        g.strokePath (shape, mitered (7.0f * t));
        g.setColour (withAlpha (colour, 0.35f * f));
        g.strokePath (shape, mitered (3.0f * t));
        g.setColour (withAlpha (colour, f));
        g.fillPath (shape);
        g.setColour (withAlpha (whitened (colour, 0.5f), f));
        // Scaling about the centre keeps the bright core in the middle of the trail.
        g.fillPath (shape, juce::AffineTransform::scale (0.45f, 0.45f, centre.x, centre.y));
    }
}
} // namespace kelvo
