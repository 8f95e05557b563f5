// The element lists of the visualization: capacities, eviction, spawn
// rates, window lighting and the trails that follow their voices.

#include "VisualizationTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace kelvo::test
{
namespace
{
// Notes 24 to 108 map linearly onto 0..1 and notes outside are clamped: 66 gives 42 / 84 = 0.5.
// The beam checks build their expected x from it, while particles use a scale of their own.
float notePosition (float note)
{
    return juce::jlimit (0.0f, 1.0f, (note - 24.0f) / 84.0f);
}

TEST (VisualizationElementLists, AFullListPushesOutItsOldestEntry)
{
    VisualizationHarness h;
    auto& v = h.visualization;
    // One more note than the beams (24) and particles (32) hold.
    for (int i = 0; i < 33; ++i)
        v.spawnNoteElements (30.0f + static_cast<float> (i), 0.5f);
    ASSERT_EQ (v.beams.count, 24);
    // A beam's x is its pitch position squeezed into 0.06..0.94. Note 39 is the oldest survivor,
    // since 33 spawns less 24 places drop nine: 15 / 84 x 0.88 + 0.06 is about 0.217.
    EXPECT_FLOAT_EQ (v.beams[0].x, notePosition (30.0f + 9.0f) * 0.88f + 0.06f); // notes 30..38 pushed out
    EXPECT_FLOAT_EQ (v.beams[23].x, notePosition (62.0f) * 0.88f + 0.06f);
    ASSERT_EQ (v.particles.count, 32);
    // Particles measure pitch from note 16 over 72 notes, so note 31 sits at 15 / 72. With 32
    // places only note 30 is lost.
    EXPECT_FLOAT_EQ (v.particles[0].pitchPosition, (31.0f - 16.0f) / 72.0f);
    EXPECT_FLOAT_EQ (v.particles[31].pitchPosition, (62.0f - 16.0f) / 72.0f);

    for (auto* list : {&v.ships, &v.roadLights})
    {
        // Voices repeat after 16 trails, so later spawns detach earlier ones. The list still has
        // to reach 32, which means detached trails keep their places until capacity pushes them
        // out.
        for (int i = 0; i < 33; ++i)
            v.addVoiceTrail (*list, 40.0f + static_cast<float> (i), 0.7f, i % 16, list == &v.ships);
        ASSERT_EQ (list->count, 32);
        EXPECT_EQ ((*list)[0].note, 41.0f);
        EXPECT_EQ ((*list)[31].note, 72.0f);
    }
}

TEST (VisualizationElementLists, RemovingEntriesKeepsTheOthersInOrder)
{
    ElementList<LightBeam, 24> list;
    // The third value alternates between 0 and 1 and is the age that the filter reads, so entries
    // 0, 2 and 4 stay and must close up without changing order.
    for (int i = 0; i < 6; ++i)
        list.pushIfRoom (LightBeam{static_cast<float> (i), 0.0f, static_cast<float> (i % 2), 0.0f});
    list.keepIf ([] (const LightBeam& b) { return b.age < 1.0f; });
    ASSERT_EQ (list.count, 3);
    EXPECT_EQ (list[0].x, 0.0f);
    EXPECT_EQ (list[1].x, 2.0f);
    EXPECT_EQ (list[2].x, 4.0f);
}

TEST (VisualizationWindows, ANoteLightsItsBuildingWithPicksByVelocity)
{
    struct Case
    {
        float note, velocity;
        int building, picks;
    };
    // The building is the note's position times 18, truncated and held to 17: 66 gives 0.5 x 18 =
    // 9, and 127 would give 18 but ends at 17. The picks fit 3 + 9 x velocity, rounded: 0.3 gives
    // 5.7, so 6.
    for (const auto c : {Case{127, 1.0f, 17, 12}, Case{24, 0.5f, 0, 8}, Case{10, 0.0f, 0, 3}, Case{66, 1.0f, 9, 12},
                         Case{107.9f, 0.3f, 17, 6}})
    {
        VisualizationHarness h;
        auto& v = h.visualization;
        v.setRandomSeed (99);
        juce::Random replay (99);
        // A set, because the same window can be drawn twice and then counts once. The replay
        // matches only while the window picks are the first draws spawnNoteElements takes from the
        // seeded generator.
        std::set<int> expected;
        for (int i = 0; i < c.picks; ++i)
            expected.insert (replay.nextInt (24));
        v.spawnNoteElements (c.note, c.velocity);
        for (int b = 0; b < 18; ++b)
            for (int j = 0; j < 24; ++j)
            {
                // All 18 x 24 windows are compared, so light spilling into another building fails
                // too. Lit brightness runs from 0.5 to 1: velocity 0.3 gives 0.65, and even
                // velocity 0 gives 0.5.
                const bool lit = b == c.building && expected.count (j) > 0;
                EXPECT_FLOAT_EQ (v.windows[static_cast<size_t> (b)][static_cast<size_t> (j)],
                                 lit ? c.velocity * 0.5f + 0.5f : 0.0f)
                    << "note " << c.note << " building " << b << " window " << j;
            }
    }
}

TEST (VisualizationWindows, ALitWindowOnlyGetsBrighterAndFadesInTheCity)
{
    VisualizationHarness h;
    auto& v = h.visualization;
    v.windows[4][2] = 0.9f;
    v.setRandomSeed (5);
    juce::Random replay (5);
    const int window = replay.nextInt (24);
    v.windows[4][static_cast<size_t> (window)] = 0.95f;
    v.lightWindows (40.0f, 0.1f); // building 3 of 18: trunc(16 / 84 x 18)
    v.lightWindows (50.0f, 0.1f); // building 5
    EXPECT_FLOAT_EQ (v.windows[4][static_cast<size_t> (window)], 0.95f);
    v.setScene (5);
    v.windows[1][1] = 0.5f;
    h.tick (100.0); // first frame: a thirtieth of a second
    // The city takes 0.35 of brightness a second, so this frame removes about 0.0117 and leaves
    // 0.4883. The 100.0 passed to tick plays no part in the first frame's length.
    EXPECT_NEAR (v.windows[1][1], 0.5f - 0.35f / 30.0f, 1e-6f);
}

TEST (VisualizationParticles, SidesSpinAndAngleFollowTheNote)
{
    struct Case
    {
        float note;
        int sides;
        bool clockwise;
    };
    // Even notes spin positively and odd ones negatively, which 52 and 53 show side by side with
    // the same five sides. Sides fall from 8 to 3 as pitch rises and stop changing at the ends: 0
    // and 16 agree, as do 100 and 127.
    for (const auto c : {Case{0, 8, true}, Case{16, 8, true}, Case{52, 5, true}, Case{53, 5, false}, Case{100, 3, true},
                         Case{127, 3, false}})
    {
        VisualizationHarness h;
        h.visualization.spawnNoteElements (c.note, 0.05f);
        ASSERT_EQ (h.visualization.particles.count, 1);
        const auto& p = h.visualization.particles[0];
        EXPECT_EQ (p.sides, c.sides) << c.note;
        EXPECT_EQ (p.spin > 0.0f, c.clockwise) << c.note;
        // Higher notes spin faster: note 52 is at 36 / 72 = 0.5, giving 0.5 x 2.4 + 0.2 = 1.4. The
        // sign is checked separately above.
        EXPECT_FLOAT_EQ (std::abs (p.spin), p.pitchPosition * 2.4f + 0.2f);
        EXPECT_FLOAT_EQ (p.velocity, 0.2f); // velocities below 0.2 count as 0.2
        // The starting angle depends on the note within its octave only: 52 and 100 both leave 4
        // of 12, a third of a turn.
        EXPECT_NEAR (p.angle, std::fmod (c.note, 12.0f) * juce::MathConstants<float>::twoPi / 12.0f, 1e-5f);
        EXPECT_FLOAT_EQ (p.depth, 7.65f);
    }
}

TEST (VisualizationRings, SilenceSpawnsTwoRingsASecond)
{
    for (double seconds : {2.0, 5.0})
    {
        VisualizationHarness h;
        h.visualization.restartAnimation ();
        const int frames = static_cast<int> (seconds * 20.0);
        for (int i = 0; i < frames; ++i)
        {
            h.writeSilence (2400);
            h.tick (50.0);
        }
        // No ring lives long enough to be removed yet (8.65 / 1.1 s).
        const double elapsed = 1.0 / 30.0 + (frames - 1) * 0.05;
        // The first frame counts as a thirtieth of a second and the others as 0.05. Forty frames
        // make about 1.98 s and so close to four rings; the tolerance of one covers where the
        // spawn moment falls between frames.
        EXPECT_NEAR (h.visualization.rings.count, 2.0 * elapsed, 1.0) << seconds;
        for (const auto& ring : h.visualization.rings)
        {
            EXPECT_EQ (ring.pitchPosition, 0.0f);
            EXPECT_FLOAT_EQ (ring.brightness, 0.35f);
        }
    }
}

TEST (VisualizationRings, SteadyStateHoldsAboutSixteenRingsAtAnyLevel)
{
    for (float amplitude : {0.0f, 0.3f})
    {
        VisualizationHarness h;
        // 600 frames are about 20 s, more than twice a ring's life of 8.65 / 1.1 = 7.9 s, so
        // spawning and removal have balanced. Two rings a second over that life give about 15.7,
        // hence the bounds of 15 and 18.
        for (int i = 0; i < 600; ++i)
        {
            h.writeSine (220.0, amplitude, 1600);
            h.tick (33.4);
        }
        EXPECT_GE (h.visualization.rings.count, 15) << amplitude;
        EXPECT_LE (h.visualization.rings.count, 18) << amplitude;
        for (const auto& ring : h.visualization.rings)
            EXPECT_GT (ring.depth, 0.35f);
    }
}

TEST (VisualizationRings, ARestartEmptiesTheMovingElementsButKeepsBeamsAndWindows)
{
    VisualizationHarness h;
    auto& v = h.visualization;
    h.setVoice (0, 60.0f, 0.8f);
    for (int i = 0; i < 100; ++i)
        h.tick (33.4);
    ASSERT_GT (v.rings.count, 0);
    ASSERT_GT (v.beams.count, 0);
    v.windows[7][7] = 0.6f;
    v.restartAnimation ();
    EXPECT_EQ (v.rings.count, 0);
    EXPECT_EQ (v.particles.count, 0);
    EXPECT_EQ (v.shootingStars.count, 0);
    EXPECT_EQ (v.twinkles.count, 0);
    EXPECT_EQ (v.shootingStarTimer, 2.0f);
    EXPECT_EQ (v.twinkleTimer, 0.5f);
    // The backing array is read directly because the list is now empty. A restart must also return
    // used slots to their defaults, not just set the count to zero.
    EXPECT_EQ (v.rings.items[0].depth, 9.0f);
    EXPECT_EQ (v.rings.items[0].radius[10], 0.0f);
    EXPECT_GT (v.beams.count, 0);
    EXPECT_EQ (v.windows[7][7], 0.6f);
    EXPECT_EQ (v.lastNote[0], -1.0f);
}

//==============================================================================
TEST (VisualizationTrails, ARetriggeredVoiceDetachesItsEarlierTrail)
{
    VisualizationHarness h;
    auto& v = h.visualization;
    h.setVoice (2, 60.0f, 0.8f, 0.8f, 0.4f);
    v.addVoiceTrail (v.ships, 60.0f, 0.8f, 2, true);
    // The same voice starts again on the same note, so an equal note does not keep the earlier
    // trail attached. Velocity 1.5 is passed to show the cap at 1, and the pressure is taken from
    // the voice when the trail is added.
    v.addVoiceTrail (v.ships, 60.0f, 1.5f, 2, true);
    ASSERT_EQ (v.ships.count, 2);
    EXPECT_EQ (v.ships[0].voice, -1);
    EXPECT_EQ (v.ships[1].voice, 2);
    EXPECT_EQ (v.ships[1].velocity, 1.0f);
    EXPECT_FLOAT_EQ (v.ships[1].pressure, 0.4f);
    EXPECT_EQ (v.ships[1].depth, 0.8f);
}

TEST (VisualizationTrails, TrailsFollowTheirVoiceUntilItStopsOrChangesNote)
{
    struct Case
    {
        float note, level;
        bool followed;
    };
    // A released voice still sounds at 0.3 of its level and keeps steering.
    for (const auto c : {Case{60, 0.24f, true}, Case{60, 0.0f, false}, Case{61, 0.8f, false}})
    {
        VisualizationHarness h;
        auto& v = h.visualization;
        h.setVoice (4, 60.0f, 0.8f, 0.8f, 0.0f);
        v.addVoiceTrail (v.ships, 60.0f, 0.8f, 4, true);
        v.addVoiceTrail (v.roadLights, 60.0f, 0.8f, 4, false);
        h.setVoice (4, c.note, c.level, 0.8f, 1.0f);
        const float dt = 0.05f;
        v.updateVoiceTrails (v.ships, dt, true);
        v.updateVoiceTrails (v.roadLights, dt, false);
        // Pressure eases towards the voice's value at rate 12: one step of 0.05 s gives 1 - exp
        // (-0.6), about 0.451. It is updated before the ship moves, so the followed ship reaches
        // about 1.005 and a detached one 0.87. Road lights ignore pressure and reach 8.91 in each
        // case.
        const float pressure = c.followed ? 1.0f - std::exp (-12.0f * dt) : 0.0f;
        EXPECT_EQ (v.ships[0].voice, c.followed ? 4 : -1);
        EXPECT_NEAR (v.ships[0].pressure, pressure, 1e-6f);
        EXPECT_NEAR (v.ships[0].depth, 0.8f + (pressure * 6.0f + 1.4f) * dt, 1e-6f);
        EXPECT_NEAR (v.roadLights[0].depth, 9.0f - 1.8f * dt, 1e-6f);
        EXPECT_NEAR (v.roadLights[0].age, dt, 1e-6f);
    }
}

TEST (VisualizationTrails, TrailsLeaveAtTheEndsOfTheDepthRange)
{
    VisualizationHarness h (false);
    auto& v = h.visualization;
    v.addVoiceTrail (v.ships, 60.0f, 0.5f, 0, true);
    v.addVoiceTrail (v.roadLights, 60.0f, 0.5f, 0, false);
    // The limit of 1000 frames keeps a trail that never leaves from hanging the test.
    int shipFrames = 0, roadFrames = 0;
    while (v.ships.count > 0 && shipFrames < 1000)
    {
        v.updateVoiceTrails (v.ships, 0.05f, true);
        ++shipFrames;
    }
    while (v.roadLights.count > 0 && roadFrames < 1000)
    {
        v.updateVoiceTrails (v.roadLights, 0.05f, false);
        ++roadFrames;
    }
    // Ships fly from 0.8 to 9 at 1.4 a second; road lights from 9 to 0.35 at 1.8.
    EXPECT_NEAR (shipFrames * 0.05, 8.2 / 1.4, 0.06);
    // Trails leave on whole frames, so the tolerance is slightly more than one 0.05 s step: 97
    // frames make 4.85 s against the exact 4.81.
    EXPECT_NEAR (roadFrames * 0.05, 8.65 / 1.8, 0.06);
}

TEST (VisualizationTrails, OnsetsInWarpAndCityStartTrailsInTheirOwnList)
{
    struct Case
    {
        int scene, ships, roads;
    };
    for (const auto c : {Case{1, 0, 0}, Case{4, 2, 0}, Case{5, 0, 2}})
    {
        VisualizationHarness h;
        h.visualization.setScene (c.scene);
        // The voices are set after the scene, so both onsets are met by the same tick in the scene
        // under test, giving one trail for each voice.
        h.setVoice (0, 48.0f, 0.7f);
        h.setVoice (9, 55.0f, 0.7f);
        h.tick (33.0);
        EXPECT_EQ (h.visualization.ships.count, c.ships) << c.scene;
        EXPECT_EQ (h.visualization.roadLights.count, c.roads) << c.scene;
    }
}

//==============================================================================
TEST (VisualizationSky, ShootingStarsComeAfterTheirTimerAndTwinklesAvoidTheSun)
{
    VisualizationHarness h;
    auto& v = h.visualization;
    v.restartAnimation ();
    h.tick (0.0);
    for (int i = 0; i < 50; ++i) // about 1.7 s: before the first shooting star
        h.tick (33.4);
    EXPECT_EQ (v.shootingStars.count, 0);
    // Twelve more frames bring the total to about 2.1 s, just past the 2 s timer that the restart
    // set.
    for (int i = 0; i < 12; ++i)
        h.tick (33.4);
    EXPECT_EQ (v.shootingStars.count, 1);
    EXPECT_GE (v.shootingStarTimer, 1.5f - 0.04f);

    const float w = 1280.0f, hgt = 720.0f;
    const float u = static_cast<float> (v.unitSize ());
    const float horizon = v.horizonY ();
    // The sun's radius is the smaller of two limits, here 187.2 from the height rather than 256
    // from the width. Twinkles must stay 1.25 radii, or 234, from a centre slightly above the
    // horizon.
    const float r = std::min (0.26f * hgt, 0.2f * w);
    int seen = 0;
    for (int i = 0; i < 3000; ++i)
    {
        h.tick (33.4);
        EXPECT_LE (v.shootingStars.count, 4);
        for (const auto& t : v.twinkles)
        {
            const juce::Point<float> at (w * t.x, u + (horizon - u) * t.y);
            EXPECT_GE (at.getDistanceFrom ({w / 2.0f, horizon - 0.18f * r}), 1.25f * r);
            ++seen;
        }
    }
    // Without this the distance check could pass by never meeting a twinkle.
    EXPECT_GT (seen, 0);
}

TEST (VisualizationStars, TheStarFieldIsPlacedOnceAndRefilledAtTheFront)
{
    VisualizationHarness h;
    auto& v = h.visualization;
    v.setScene (4);
    h.tick (33.0);
    ASSERT_TRUE (v.starsPlaced);
    // A copy, so that the field can be compared star by star after the restart and the scene
    // changes, neither of which may place it anew.
    const auto placed = v.stars;
    for (const auto& star : placed)
    {
        EXPECT_GE (star.x, -1.0f);
        EXPECT_LT (star.x, 1.0f);
        EXPECT_GT (star.depth, 0.03f);
        EXPECT_LE (star.depth, 1.05f);
    }
    v.restartAnimation ();
    v.setScene (1);
    v.setScene (4);
    h.setVoice (0, 96.0f, 0.5f);
    h.tick (33.0); // first frame after the restart: a thirtieth
    const float step = (1.1f * 0.08f + 0.12f) / 30.0f;
    EXPECT_NEAR (v.starStep, step, 1e-6f);
    for (size_t i = 0; i < placed.size (); ++i)
    {
        // One frame moves each star about 0.0069 nearer. A star still beyond 0.03 keeps its x and
        // loses just that depth; one that would reach 0.03 is put back at depth 1 with its hue
        // taken from the sounding note.
        if (placed[i].depth - step > 0.03f)
        {
            EXPECT_EQ (v.stars[i].x, placed[i].x);
            EXPECT_NEAR (v.stars[i].depth, placed[i].depth - step, 1e-6f);
        }
        else
        {
            EXPECT_EQ (v.stars[i].depth, 1.0f);
            EXPECT_EQ (v.stars[i].hue, 1.0f); // note 96 at the top of the pitch range
        }
    }
}
} // namespace
} // namespace kelvo::test
