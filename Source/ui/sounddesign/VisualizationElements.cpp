// The spawn, motion and removal rules of the visualization's element lists.

#include "ui/sounddesign/FMTunnelVisualization.h"

#include "processor/ScopeBuffer.h"

#include <cmath>

namespace kelvo
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

float clampf (float x, float lo, float hi)
{
    return juce::jlimit (lo, hi, x);
}

// Elements nearer than this have flown past the viewer.
constexpr float nearestDepth = 0.35f;
constexpr float farthestDepth = 9.0f;
} // namespace

void FMTunnelVisualization::moveRings (float speed, float dt)
{
    for (auto& ring : rings)
        ring.depth -= speed * dt;
    rings.keepIf ([] (const VisualizationRing& r) { return r.depth > nearestDepth; });
}

void FMTunnelVisualization::spawnRings (float speed, float dt, float pitch)
{
    // The accumulator grows by exactly the distance every ring travels, so
    // the spacing between rings stays the same at any speed.
    ringAccumulator += speed * dt;
    while (ringAccumulator >= 0.55f && !rings.isFull ())
    {
        VisualizationRing ring;
        ring.depth = farthestDepth;
        ring.brightness = level * 0.65f + 0.35f;
        ring.pitchPosition = lowestSoundingNote >= 0.0f ? pitchPosition (lowestSoundingNote) : 0.0f;
        buildRingShape (ring, pitch);
        rings.pushIfRoom (ring);
        // Subtracting the spacing, and not resetting to 0, carries the excess on: 0.5 plus a step
        // of 0.1 spawns one ring and leaves 0.05.
        ringAccumulator -= 0.55f;
    }
}

void FMTunnelVisualization::moveParticles (float dt)
{
    for (auto& p : particles)
    {
        // Higher notes and a louder level fly faster. At level 0, a particle starting at 7.65
        // passes the viewer after about 4.6 seconds at pitch position 0 and after about 1.5 at
        // position 1.
        p.depth -= (p.pitchPosition * 3.2f + 1.6f + 2.0f * level) * dt;
        p.angle += p.spin * dt;
    }
    particles.keepIf ([] (const PolygonParticle& p) { return p.depth > nearestDepth; });
}

void FMTunnelVisualization::ageBeams (float dt)
{
    for (auto& beam : beams)
        beam.age += dt / 1.8f;
    beams.keepIf ([] (const LightBeam& b) { return b.age < 1.0f; });
}

void FMTunnelVisualization::moveStars (float speed, float dt)
{
    // The first call scatters the stars over depths from 0.05 to 1.05, so that they don't arrive
    // in one wave.
    if (!starsPlaced)
    {
        for (auto& star : stars)
        {
            star.x = 2.0f * random.nextFloat () - 1.0f;
            star.y = 2.0f * random.nextFloat () - 1.0f;
            star.depth = random.nextFloat () + 0.05f;
            star.hue = 0.0f;
        }
        starsPlaced = true;
    }
    starStep = (speed * 0.08f + 0.12f) * dt;

    const float hue = lowestSoundingNote >= 0.0f ? pitchPosition (lowestSoundingNote) : 0.0f;
    for (auto& star : stars)
    {
        star.depth -= starStep;
        // Recycling here keeps the depth above 0.03 after each update. A star takes on the current
        // note's hue only at this point, so a new colour spreads gradually through the field.
        if (star.depth <= 0.03f)
        {
            star.x = 2.0f * random.nextFloat () - 1.0f;
            star.y = 2.0f * random.nextFloat () - 1.0f;
            star.depth = 1.0f;
            star.hue = hue;
        }
    }
}

void FMTunnelVisualization::fadeWindows (float dt)
{
    // A window at full brightness goes dark after about 2.9 seconds.
    for (auto& building : windows)
        for (auto& value : building)
            value = juce::jmax (0.0f, value - 0.35f * dt);
}

void FMTunnelVisualization::updateShootingStars (float dt)
{
    for (auto& star : shootingStars)
        star.age += dt / star.duration;
    shootingStars.keepIf ([] (const ShootingStar& s) { return s.age < 1.0f; });
    shootingStarTimer -= dt;
    // A full list leaves the timer expired, so the next star appears as soon as there is room.
    if (shootingStarTimer > 0.0f || shootingStars.isFull ())
        return;

    shootingStarTimer = random.nextFloat () * 6.0f + 1.5f;
    const bool flip = random.nextBool ();
    // Angles from 15 to 40 degrees have a positive sine, so stars fall whichever way they fly.
    // Flipped ones start in the right 65 percent of the width and head left.
    const float angle = juce::degreesToRadians (random.nextFloat () * 25.0f + 15.0f);
    ShootingStar star;
    star.directionX = std::cos (angle) * (flip ? -1.0f : 1.0f);
    star.directionY = std::sin (angle);
    star.startX = random.nextFloat () * 0.65f + (flip ? 0.35f : 0.0f);
    star.startY = random.nextFloat () * 0.45f;
    star.age = 0.0f;
    star.duration = random.nextFloat () * 0.8f + 0.6f;
    star.trailLength = random.nextFloat () * 0.12f + 0.08f;
    star.travel = random.nextFloat () * 0.35f + 0.25f;
    shootingStars.pushIfRoom (star);
}

void FMTunnelVisualization::updateTwinkles (float dt)
{
    for (auto& twinkle : twinkles)
        twinkle.age += dt / twinkle.duration;
    twinkles.keepIf ([] (const Twinkle& t) { return t.age < 1.0f; });
    twinkleTimer -= dt;
    if (twinkleTimer > 0.0f || twinkles.isFull ())
        return;

    // The timer restarts before the sun test below, so a rejected position costs a whole interval
    // and is not retried in the next frame.
    twinkleTimer = random.nextFloat () * 1.2f + 0.3f;
    const float a = random.nextFloat ();
    const float b = random.nextFloat ();
    const float w = static_cast<float> (getWidth ());
    const float h = static_cast<float> (getHeight ());
    const float u = static_cast<float> (unitSize ());
    const float horizon = horizonY ();
    const juce::Point<float> candidate (w * b, u + (horizon - u) * 0.6f * a);
    // No twinkle lies on the sun.
    const float r = juce::jmin (0.26f * h, 0.2f * w);
    if (candidate.getDistanceFrom ({w / 2.0f, horizon - 0.18f * r}) < 1.25f * r)
        return;
    Twinkle twinkle;
    twinkle.x = b;
    twinkle.y = 0.6f * a;
    twinkle.age = 0.0f;
    twinkle.duration = random.nextFloat () * 2.5f + 1.2f;
    twinkle.size = random.nextFloat () * 1.6f + 1.2f;
    twinkles.pushIfRoom (twinkle);
}

void FMTunnelVisualization::spawnNoteElements (float note, float velocity)
{
    // Notes 24 to 108 map to 0 to 1, so note 66 lands in the middle; notes beyond the range stay
    // at its ends.
    const float notePosition = clampf ((note - 24.0f) / 84.0f, 0.0f, 1.0f);
    LightBeam beam;
    beam.x = notePosition * 0.88f + 0.06f;
    beam.heightFactor = clampf (velocity, 0.0f, 1.0f) * 0.6f + 0.25f;
    beam.age = 0.0f;
    beam.pitchPosition = notePosition;
    // A new note replaces the oldest beam when the list is full, so that it can always be seen.
    beams.pushEvictingOldest (beam);

    lightWindows (note, velocity);

    const float p = clampf ((note - 16.0f) / 72.0f, 0.0f, 1.0f);
    PolygonParticle particle;
    particle.depth = 7.65f;
    particle.pitchPosition = p;
    particle.velocity = clampf (velocity, 0.2f, 1.0f);
    const int noteNumber = static_cast<int> (note);
    // The second modulo keeps the pitch class within 0 to 11 for negative numbers too. Note 61
    // gives 1, an angle of 30 degrees.
    const int pitchClass = ((noteNumber % 12) + 12) % 12;
    particle.angle = static_cast<float> (pitchClass) * twoPi / 12.0f;
    particle.spin = (p * 2.4f + 0.2f) * ((noteNumber % 2) != 0 ? -1.0f : 1.0f);
    // 8 sides for low notes down to 3 for the highest.
    particle.sides = 8 - juce::jlimit (0, 5, static_cast<int> (p * 6.0f));
    particles.pushEvictingOldest (particle);
}

void FMTunnelVisualization::lightWindows (float note, float velocity)
{
    // The limit of 0.999 keeps the highest notes in the last building and the index within the
    // array.
    const int building = static_cast<int> (clampf ((note - 24.0f) / 84.0f, 0.0f, 0.999f) * numBuildings);
    const int picks = static_cast<int> (std::lround (clampf (velocity, 0.0f, 1.0f) * 9.0f)) + 3;
    const float brightness = velocity * 0.5f + 0.5f;
    auto& lit = windows[static_cast<size_t> (building)];
    // Velocity sets 3 to 12 draws. The same window can come up twice, so fewer may light, and the
    // maximum keeps a soft note from dimming a brighter window.
    for (int i = 0; i < picks; ++i)
    {
        auto& value = lit[static_cast<size_t> (random.nextInt (windowsPerBuilding))];
        value = juce::jmax (value, brightness);
    }
}

void FMTunnelVisualization::addVoiceTrail (ElementList<VoiceTrail, 32>& list, float note, float velocity, int voice,
                                           bool ship)
{
    // A retriggered voice leaves its earlier trail flying on its own.
    for (auto& trail : list)
        if (trail.voice == voice)
            trail.voice = -1;
    VoiceTrail trail;
    trail.note = note;
    trail.velocity = clampf (velocity, 0.0f, 1.0f);
    trail.pressure = 0.0f;
    if (scope != nullptr && voice >= 0 && voice < numVoices)
        trail.pressure = clampf (scope->voices[voice].pressure.load (std::memory_order_relaxed), 0.0f, 1.0f);
    trail.depth = ship ? 0.8f : farthestDepth;
    trail.age = 0.0f;
    trail.voice = voice;
    list.pushEvictingOldest (trail);
}

void FMTunnelVisualization::updateVoiceTrails (ElementList<VoiceTrail, 32>& list, float dt, bool ship)
{
    // The decay depends on elapsed time, so pressure follows at the same pace at any frame rate:
    // at 60 frames a second, about 18 percent of the difference is closed per frame.
    const float k = std::exp (-12.0f * dt);
    for (auto& trail : list)
    {
        if (scope != nullptr && trail.voice >= 0 && trail.voice < numVoices)
        {
            const auto& record = scope->voices[trail.voice];
            const bool sounding = record.level.load (std::memory_order_relaxed) > 0.001f;
            // A voice that has gone silent or taken another note releases the trail for good; it
            // then flies on with its last pressure.
            if (sounding && record.note.load (std::memory_order_relaxed) == trail.note)
                trail.pressure +=
                    (clampf (record.pressure.load (std::memory_order_relaxed), 0.0f, 1.0f) - trail.pressure) *
                    (1.0f - k);
            else
                trail.voice = -1;
        }
        trail.age += dt;
        if (ship)
            trail.depth += (trail.pressure * 6.0f + 1.4f) * dt; // ships fly away from the viewer
        else
            trail.depth -= 1.8f * dt; // road lights come towards the viewer
    }
    // A road light starts exactly at farthestDepth and passes this strict test only because the
    // loop has already moved it, which takes a dt above 0.
    list.keepIf ([] (const VoiceTrail& t) { return t.depth > nearestDepth && t.depth < farthestDepth; });
}
} // namespace kelvo
