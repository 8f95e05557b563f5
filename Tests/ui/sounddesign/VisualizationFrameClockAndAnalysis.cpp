// The visualization's frame clock, resolution cap, scene switching and the
// analysis of what the instrument plays.

#include "VisualizationTestHarness.h"

#include "processor/UserSettingsFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvo::test
{
namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// One row of the share test: the frame rate asked for, the spacing of the ticks and the range the
// share of passed ticks must fall in. The gate passes whole ticks only, so the share is checked
// against a range and not an exact number.
struct GateCase
{
    int frameRate;
    double tickMs;
    double lowestShare, highestShare;
};

class VisualizationFrameGate : public ::testing::TestWithParam<GateCase>
{
};

TEST_P (VisualizationFrameGate, LetsThroughTheShareOfTicksThatTheFrameRateAllows)
{
    const auto c = GetParam ();
    VisualizationHarness h;
    VisualizationSettings settings;
    settings.frameRate = c.frameRate;
    h.visualization.applySettings (settings);
    int passed = 0;
    const int ticks = 300;
    for (int i = 0; i < ticks; ++i)
    {
        h.tick (c.tickMs);
        // A passed tick leaves its own time in lastFrameTime, while a refused tick leaves the
        // older time there. The value is compared exactly because it is the clock's reading itself
        // and not the result of a sum.
        if (h.visualization.lastFrameTime == h.now)
            ++passed;
    }
    const double share = static_cast<double> (passed) / ticks;
    EXPECT_GE (share, c.lowestShare);
    EXPECT_LE (share, c.highestShare);
}

// The expected share is the frame rate divided by the tick rate. Ticks 33 ms apart come 30.3 times
// a second, so 15 frames are a share of 0.495 and 30 frames one of 0.99. Ticks 16 ms apart come
// 62.5 times a second, so 60 frames are 0.96 and 30 frames 0.48.
INSTANTIATE_TEST_SUITE_P (Rates, VisualizationFrameGate,
                          ::testing::Values (GateCase{15, 33.0, 0.45, 0.55}, // about every other tick
                                             GateCase{60, 16.0, 0.9, 1.0},   // nearly every tick
                                             GateCase{30, 33.0, 0.95, 1.0},  // the editor's own rhythm
                                             GateCase{30, 16.0, 0.45, 0.55}));

TEST (VisualizationFrameGate, ATickPassesFromHalfAnIntervalBeforeTheNextFrameTime)
{
    // At 30 frames a second the interval is 33.3 ms: a tick passes once it is
    // no more than 16.7 ms early, and the next frame time then moves on by
    // one interval, or to the tick itself when that is later.
    struct Tick
    {
        // Both times are milliseconds after the start; nextFrame is what nextFrameTime must hold
        // after the tick, whether the tick passed or not.
        double at;
        bool passes;
        double nextFrame;
    };
    const double interval = 1000.0 / 30.0;
    // The first tick puts the next frame at 33.3, so 16 is too early (the limit is 16.67) and 17
    // passes. The next frame is then due at 66.7, which refuses 49 and passes 51. The tick at 300
    // comes long after 100, so the schedule restarts at 300 instead of catching up on missed
    // frames. That is why 301 still passes, and only then does the next time move to 333.3, which
    // refuses 302.
    const Tick ticks[] = {{0.0, true, interval},           {16.0, false, interval},         {17.0, true, 2 * interval},
                          {49.0, false, 2 * interval},     {51.0, true, 3 * interval},      {300.0, true, 300.0},
                          {301.0, true, 300.0 + interval}, {302.0, false, 300.0 + interval}};
    VisualizationHarness h;
    const double start = h.now;
    for (const auto& t : ticks)
    {
        // The clock is set from the table's absolute times, so rounding does not add up from row
        // to row and the next frame time can be checked to 1e-9.
        h.now = start + t.at;
        const double before = h.visualization.lastFrameTime;
        h.visualization.updateFrame (juce::String (), juce::String ());
        // A pass shows as a changed lastFrameTime, which works because no two rows have the same
        // time.
        EXPECT_EQ (h.visualization.lastFrameTime != before, t.passes) << t.at;
        EXPECT_NEAR (h.visualization.nextFrameTime - start, t.nextFrame, 1e-9) << t.at;
    }
}

// The beat position serves as the measure of frame time. At 2 beats a second the first frame adds
// 0.0667, a 50 ms frame adds 0.1, and the pause of 5000 ms adds 0.2 instead of 10.
TEST (VisualizationFrameTime, FirstFrameAfterARestartIsAThirtiethAndPausesAreCappedAtATenth)
{
    VisualizationHarness h (false);
    h.visualization.restartAnimation ();
    // Without a tempo value the beat runs at 120 per minute: 2 beats a second.
    h.tick (0.0);
    EXPECT_NEAR (h.visualization.beatPosition, 2.0 / 30.0, 1e-7);
    const double before = h.visualization.beatPosition;
    h.tick (50.0);
    EXPECT_NEAR (h.visualization.beatPosition - before, 2.0 * 0.05, 1e-6);
    const double later = h.visualization.beatPosition;
    h.tick (5000.0); // a long pause counts as 0.1 s
    EXPECT_NEAR (h.visualization.beatPosition - later, 2.0 * 0.1, 1e-6);

    // The restart also puts the beat back to zero, since the position itself is checked here and
    // not a difference. The 40 ms of the tick do not matter: the first frame counts as a thirtieth
    // of a second whatever the clock says.
    h.visualization.restartAnimation ();
    h.tick (40.0);
    EXPECT_NEAR (h.visualization.beatPosition, 2.0 / 30.0, 1e-7);
}

// Tempo is held within 30 to 300 beats a minute: 10 is raised to 30, which is 0.5 beats a second,
// 90 stays at 1.5, and 1000 is lowered to 300, which is 5.
TEST (VisualizationFrameTime, TempoIsClampedBeforeTheBeatAdvances)
{
    struct Case
    {
        float bpm;
        double beatsPerSecond;
    };
    for (const auto c : {Case{10.0f, 0.5}, Case{90.0f, 1.5}, Case{1000.0f, 5.0}})
    {
        // The visualization is given the address of this value, so it is declared first and
        // destroyed last.
        std::atomic<float> tempo{c.bpm};
        // The tempo goes in through the constructor, so the object is built here without the
        // harness. Its clock and its showing check therefore have to be replaced by hand before
        // the first updateFrame, or the test would depend on real time and on a visible window.
        FMTunnelVisualization v (nullptr, &tempo, juce::Colours::white, "Kelvo Vorrel");
        double now = 1000.0;
        v.highResolutionClock = [&] { return now; };
        v.showingCheck = [] { return true; };
        v.updateFrame (juce::String (), juce::String ());
        EXPECT_NEAR (v.beatPosition, c.beatsPerSecond / 30.0, 1e-6) << c.bpm;
    }
}

TEST (VisualizationFrameTime, NothingHappensWhileHidden)
{
    VisualizationHarness h;
    h.visualization.showingCheck = [] { return false; };
    h.tick (100.0);
    // Zero is the value before any frame has run, so the hidden visualization did not even take
    // note of the time.
    EXPECT_EQ (h.visualization.lastFrameTime, 0.0);
    EXPECT_EQ (h.visualization.rings.count, 0);
}

TEST (VisualizationScenes, SceneNumbersAreClampedToOneToFive)
{
    struct Case
    {
        int from, requested, expected;
    };
    // In every row the starting scene differs from the expected one, so a setScene that merely
    // ignored a number out of range would fail as well.
    for (const auto c : {Case{2, 0, 1}, Case{1, 9, 5}, Case{1, 3, 3}, Case{4, -7, 1}, Case{1, 64, 5}})
    {
        VisualizationHarness h;
        h.visualization.setScene (c.from);
        h.visualization.setScene (c.requested);
        EXPECT_EQ (h.visualization.scene, c.expected) << c.requested;
    }
}

TEST (VisualizationScenes, OnlyEnteringOrLeavingTheCityDropsTheBackdrop)
{
    VisualizationHarness h;
    juce::Image frame (juce::Image::RGB, 1280, 720, true);
    auto render = [&]
    {
        juce::Graphics g (frame);
        h.visualization.renderScene (g);
    };
    render ();
    ASSERT_TRUE (h.visualization.backdrop.isValid ());
    h.visualization.setScene (2);
    EXPECT_TRUE (h.visualization.backdrop.isValid ());
    h.visualization.setScene (5);
    EXPECT_FALSE (h.visualization.backdrop.isValid ());
    render ();
    // At full cycleIntensity the sun becomes part of the backdrop image. The sunBaked flag
    // describes that image, so it has to fall together with it; left set, it would promise a sun
    // that the next backdrop does not contain.
    h.visualization.cycleIntensity = 1.0f;
    render ();
    EXPECT_TRUE (h.visualization.sunBaked);
    h.visualization.setScene (1);
    EXPECT_FALSE (h.visualization.backdrop.isValid ());
    EXPECT_FALSE (h.visualization.sunBaked);
}

TEST (VisualizationScenes, EnteringWarpOrCityResetsTheVoiceTracking)
{
    struct Case
    {
        int scene;
        bool resets;
    };
    for (const auto c : {Case{2, false}, Case{3, false}, Case{4, true}, Case{5, true}})
    {
        VisualizationHarness h;
        h.setVoice (3, 64.0f, 0.8f);
        h.tick (33.0);
        // Without this check the resetting rows could pass on values that were never recorded.
        ASSERT_EQ (h.visualization.lastNote[3], 64.0f);
        h.visualization.setScene (c.scene);
        // A note of -1 and a level of 0 are the tracking's empty values. After the reset a voice
        // that is still held differs from what is tracked, whereas scenes 2 and 3 go on with the
        // recorded note and level.
        EXPECT_EQ (h.visualization.lastNote[3], c.resets ? -1.0f : 64.0f) << c.scene;
        EXPECT_EQ (h.visualization.lastLevel[3], c.resets ? 0.0f : 0.8f) << c.scene;
    }
}

TEST (VisualizationScenes, ASceneChangeEmptiesTheSceneBoundElements)
{
    VisualizationHarness h;
    h.visualization.setScene (4);
    h.setVoice (0, 60.0f, 0.8f);
    h.tick (33.0);
    ASSERT_GT (h.visualization.ships.count, 0);
    ASSERT_GT (h.visualization.beams.count, 0);
    const int particles = h.visualization.particles.count;
    // Ships and beams come from the played voice, as the assertions above make sure. One window
    // and one band are set by hand, so that the zeros expected below come from the scene change
    // and not from arrays that were empty all along.
    h.visualization.windows[2][3] = 0.5f;
    h.visualization.bands[10] = 0.5f;
    h.visualization.setScene (5);
    EXPECT_EQ (h.visualization.ships.count, 0);
    EXPECT_EQ (h.visualization.beams.count, 0);
    EXPECT_EQ (h.visualization.windows[2][3], 0.0f);
    EXPECT_EQ (h.visualization.bands[10], 0.0f);
    EXPECT_EQ (h.visualization.historyCount, 0);
    EXPECT_EQ (h.visualization.particles.count, particles); // rings and particles carry over
}

//==============================================================================
TEST (VisualizationOnsets, ASameNoteIsANewOnsetOnlyWhenItsLevelJumps)
{
    struct Case
    {
        float firstNote, firstLevel, secondNote, secondLevel;
        bool onset;
    };
    // A released voice sits at 0.3 of its level; struck again it jumps back.
    for (const auto c :
         {Case{60, 0.24f, 60, 0.8f, true}, Case{60, 0.5f, 60, 0.6f, false}, Case{60, 0.0f, 60, 0.5f, true},
          Case{60, 0.5f, 62, 0.5f, true}, Case{60, 0.5f, 60, 0.9f, false}})
    {
        // Each onset adds one particle, so the particle count serves as the onset counter. A rise
        // from 0.5 to 0.9 does not count as a jump, while 0.24 to 0.8 and 0 to 0.5 do. A changed
        // note is an onset even at an unchanged level.
        VisualizationHarness h;
        h.setVoice (5, c.firstNote, c.firstLevel);
        h.tick (33.0);
        // Counted after the first frame, because the first strike may have left a particle of its
        // own.
        const int before = h.visualization.particles.count;
        h.setVoice (5, c.secondNote, c.secondLevel);
        h.tick (33.0);
        EXPECT_EQ (h.visualization.particles.count - before, c.onset ? 1 : 0)
            << c.firstLevel << " -> " << c.secondLevel << ", note " << c.secondNote;
    }
}

// With a sine of 0.1 the target is 3.5 x 0.0707 = 0.247. The level starts at zero and covers half
// the way in one frame, to 0.124; one silent frame then multiplies it by 0.92, to 0.114.
TEST (VisualizationLevel, RisesByHalfTheDifferenceAndFallsByEightPercent)
{
    VisualizationHarness h;
    h.writeSine (1000.0, 0.1, 1600);
    h.tick (33.0);
    // rms of a sine of 0.1 is 0.1 / sqrt 2; the target is 3.5 times that.
    const float target = static_cast<float> (3.5 * 0.1 / std::sqrt (2.0));
    // 1600 samples of 1000 Hz at 48000 are 33 1/3 periods, so the measured rms is a little off the
    // ideal and needs the wider tolerance. The fall is checked against the level actually reached
    // and can be tighter.
    EXPECT_NEAR (h.visualization.level, 0.5f * target, 2e-3f);
    const float risen = h.visualization.level;
    h.writeSilence (1600);
    h.tick (33.0);
    EXPECT_NEAR (h.visualization.level, risen * 0.92f, 1e-5f);
}

//==============================================================================
TEST (VisualizationRingOutline, ShapeRadiiAtTheirCorners)
{
    struct Case
    {
        int shape;
        double angle, radius;
    };
    // Shape 0 is a square with sides 0.8 from the centre, its corner at 45 degrees reaching 1.131.
    // Shape 1 is a hexagon with corners at 1.05 and sides at 0.909, shape 2 has the radius 1, and
    // shape 3 is an octagon with corners at 1.02 and sides at 0.942. The row with a negative angle
    // checks that angles below zero also find their corner.
    for (const auto c : {Case{0, 0.0, 0.8}, Case{0, pi / 4, 0.8 * std::sqrt (2.0)}, Case{1, 0.0, 1.05},
                         Case{1, pi / 6, 1.05 * std::cos (pi / 6)}, Case{2, 1.0, 1.0}, Case{3, pi / 8, 1.02},
                         Case{3, 0.0, 1.02 * std::cos (pi / 8)}, Case{1, -pi / 3, 1.05}})
        EXPECT_NEAR (FMTunnelVisualization::shapeRadius (c.shape, static_cast<float> (c.angle)), c.radius, 1e-5)
            << "shape " << c.shape << " at " << c.angle;
}

// The outline changes every 16 beats, and the first beat of a block blends over from the previous
// shape. The share follows 3t² - 2t³: at t = 0.25 it is 0.1875 - 0.03125 = 0.15625, at t = 0.5 it
// is 0.5, and from t = 1 on it stays 1. Beat 0.5 lies in the first block, whose predecessor wraps
// round to shape 3.
TEST (VisualizationRingOutline, MorphsDuringTheFirstBeatOfEachSixteen)
{
    struct Case
    {
        double beat;
        int from, to;
        double share;
    };
    for (const auto c :
         {Case{16.25, 0, 1, 0.15625}, Case{16.5, 0, 1, 0.5}, Case{17.0, 0, 1, 1.0}, Case{24.0, 0, 1, 1.0},
          Case{32.25, 1, 2, 0.15625}, Case{0.5, 3, 0, 0.5}, Case{63.0, 2, 3, 1.0}})
    {
        VisualizationHarness h (false);
        h.visualization.beatPosition = c.beat;
        VisualizationRing ring;
        // A note of -1 yields no period profile, so the ring is the bare outline without any
        // waveform on it.
        h.visualization.buildRingShape (ring, -1.0f);
        for (int k : {0, 5, 11, 27, 40})
        {
            const float a = static_cast<float> (k * 2.0 * pi / 64.0);
            const double expected = FMTunnelVisualization::shapeRadius (c.from, a) * (1.0 - c.share) +
                                    FMTunnelVisualization::shapeRadius (c.to, a) * c.share;
            EXPECT_NEAR (ring.radius[static_cast<size_t> (k)], expected, 1e-5) << "beat " << c.beat << " point " << k;
        }
    }
}

TEST (VisualizationRingOutline, TheWaveformShapesTheRingWhenAPeriodIsFound)
{
    VisualizationHarness h;
    // 48000 / 480 = 100 samples a period: note 69 - 12 log2(440 / 100).
    const float pitch = static_cast<float> (69.0 + 12.0 * std::log2 (100.0 / 440.0));
    h.writeSine (480.0, 0.5, 2000);
    h.tick (33.0);
    h.visualization.beatPosition = 8.0; // the square, unmorphed
    // The frame above has set a level, and the radius expected below has no term for it.
    h.visualization.level = 0.0f;
    VisualizationRing ring;
    h.visualization.buildRingShape (ring, pitch);
    std::array<float, 64> profile{};
    // The profile is taken from the same stored samples and the same pitch that the ring was built
    // from, so the two can be compared point by point. A profile value of 1 pushes the square's
    // side from 0.8 out to 0.8 x 1.12 = 0.896.
    ASSERT_TRUE (FMTunnelVisualization::extractPeriodProfile (
        h.visualization.samples.data (), h.visualization.sampleCount, 48000.0, pitch, profile.data ()));
    for (int k = 0; k < 64; k += 7)
    {
        const float a = static_cast<float> (k * 2.0 * pi / 64.0);
        EXPECT_NEAR (ring.radius[static_cast<size_t> (k)],
                     FMTunnelVisualization::shapeRadius (0, a) * (1.0f + 0.12f * profile[static_cast<size_t> (k)]),
                     1e-5);
    }
}

//==============================================================================
TEST (VisualizationPeriodProfile, UsesHalfTheStoredSamplesWhenThePeriodIsLonger)
{
    // A sine of period 2000 whose rising zero crossings lie at 0 and 2000,
    // both outside the search, so the start stays count - P - 1.
    const int count = 3000;
    std::vector<float> data (static_cast<size_t> (count));
    for (int i = 0; i < count; ++i)
        data[static_cast<size_t> (i)] = static_cast<float> (std::sin (2.0 * pi * (i + 0.5) / 2000.0));
    // 48000 / 2000 is 24 Hz, given as a note number, from which the function works its way back to
    // a period of 2000 samples.
    const float pitch = static_cast<float> (69.0 + 12.0 * std::log2 (48000.0 / 2000.0 / 440.0));
    std::array<float, 64> out{};
    ASSERT_TRUE (FMTunnelVisualization::extractPeriodProfile (data.data (), count, 48000.0, pitch, out.data ()));

    // Half of 3000 samples limits the period to 1500, so the window runs from 1499 to 2998. The
    // profile is divided by the peak inside this window, not by that of the whole buffer.
    const int P = 1500, start = count - P - 1;
    float peak = 0.0f;
    for (int i = start; i < start + P; ++i)
        peak = std::max (peak, std::abs (data[static_cast<size_t> (i)]));
    for (int k : {0, 16, 32, 48}) // k x 1500 / 64 is whole for these
        EXPECT_NEAR (out[static_cast<size_t> (k)], data[static_cast<size_t> (start + k * P / 64)] / peak, 1e-5) << k;
}

TEST (VisualizationPeriodProfile, StartsAtTheLastRisingZeroCrossing)
{
    // Period 100: crossings at multiples of 100 (offset half a sample).
    const int count = 1000;
    // The offset of half a sample keeps every value away from zero, so each rising crossing lies
    // clearly between two samples: 799 is negative and 800 is positive.
    std::vector<float> data (static_cast<size_t> (count));
    for (int i = 0; i < count; ++i)
        data[static_cast<size_t> (i)] = static_cast<float> (std::sin (2.0 * pi * (i + 0.5) / 100.0));
    const float pitch = static_cast<float> (69.0 + 12.0 * std::log2 (480.0 / 440.0));
    std::array<float, 64> out{};
    ASSERT_TRUE (FMTunnelVisualization::extractPeriodProfile (data.data (), count, 48000.0, pitch, out.data ()));
    // The search runs down from 899: the first crossing found is 800, where
    // the profile starts at the sine's zero and rises to its peak at a quarter.
    EXPECT_NEAR (out[0], data[800] / 1.0f, 2e-3f);
    // Point 16 of 64 is 25 samples after the crossing, at 825, and point 48 is 75 samples after
    // it, at 875: the sine's peak and its trough.
    EXPECT_NEAR (out[16], 1.0f, 2e-3f);
    EXPECT_NEAR (out[48], -1.0f, 2e-3f);
}

TEST (VisualizationPeriodProfile, FailsOnMissingOrTooQuietInput)
{
    // The two signals lie on either side of the silence limit: a peak of 0.0004 is refused and one
    // of 0.001 is accepted. The accepted call shows that the later refusals come from the one
    // argument changed in each: too few samples, a negative note, no input or no output.
    std::vector<float> quiet (1000), loud (1000);
    for (int i = 0; i < 1000; ++i)
    {
        const float s = static_cast<float> (std::sin (2.0 * pi * i / 100.0));
        quiet[static_cast<size_t> (i)] = 0.0004f * s;
        loud[static_cast<size_t> (i)] = 0.001f * s;
    }
    std::array<float, 64> out{};
    const float pitch = 70.0f;
    EXPECT_FALSE (FMTunnelVisualization::extractPeriodProfile (quiet.data (), 1000, 48000.0, pitch, out.data ()));
    EXPECT_TRUE (FMTunnelVisualization::extractPeriodProfile (loud.data (), 1000, 48000.0, pitch, out.data ()));
    EXPECT_FALSE (FMTunnelVisualization::extractPeriodProfile (loud.data (), 63, 48000.0, pitch, out.data ()));
    EXPECT_FALSE (FMTunnelVisualization::extractPeriodProfile (loud.data (), 1000, 48000.0, -1.0f, out.data ()));
    EXPECT_FALSE (FMTunnelVisualization::extractPeriodProfile (nullptr, 1000, 48000.0, pitch, out.data ()));
    EXPECT_FALSE (FMTunnelVisualization::extractPeriodProfile (loud.data (), 1000, 48000.0, pitch, nullptr));
}

//==============================================================================
TEST (VisualizationFft, TransformsAnImpulseAndACosineExactly)
{
    std::vector<std::complex<float>> impulse (2048), cosine (2048);
    // The other values are zero from the vector's construction. A single 1 at the first sample has
    // the spectrum 1 in every bin, without any phase shift.
    impulse[0] = 1.0f;
    // Exactly 37 periods fit into the 2048 samples, so nothing leaks into neighbouring bins. The
    // cosine splits into bin 37 and its mirror 2011, each with half of 2048.
    for (int i = 0; i < 2048; ++i)
        cosine[static_cast<size_t> (i)] = static_cast<float> (std::cos (2.0 * pi * 37.0 * i / 2048.0));
    FMTunnelVisualization::fftRadix2 (impulse.data (), 2048);
    FMTunnelVisualization::fftRadix2 (cosine.data (), 2048);
    for (int k : {0, 1, 100, 1023, 2047})
        EXPECT_NEAR (std::abs (impulse[static_cast<size_t> (k)] - std::complex<float> (1.0f)), 0.0f, 1e-5f);
    for (int k = 0; k < 2048; ++k)
    {
        const float expected = (k == 37 || k == 2048 - 37) ? 1024.0f : 0.0f;
        EXPECT_NEAR (std::abs (cosine[static_cast<size_t> (k)]), expected, 0.05f) << k;
    }
}

TEST (VisualizationSpectrum, AFullScaleToneLightsItsBandAndSilenceFades)
{
    VisualizationHarness h;
    h.visualization.setScene (5);
    // The scene is chosen first because a scene change empties the history; 4096 samples then fill
    // it completely in one frame.
    h.writeSine (1000.0, 1.0, 4096);
    h.tick (33.0);
    ASSERT_EQ (h.visualization.historyCount, 4096);

    // The 96 bands divide 30 to 16000 Hz into equal ratios. 1000 Hz falls at 96 x ln(33.33) /
    // ln(533.33) = 53.6, so into band 53.
    auto bandEdge = [] (int b) { return 30.0 * std::pow (533.3333, b / 96.0); };
    int toneBand = -1;
    for (int b = 0; b < 96; ++b)
        if (bandEdge (b) <= 1000.0 && 1000.0 < bandEdge (b + 1))
            toneBand = b;
    ASSERT_GE (toneBand, 0);
    EXPECT_GE (h.visualization.bands[static_cast<size_t> (toneBand)], 0.95f);
    // These are bands 0 to 17, more than three octaves below the tone, which may only receive what
    // leaks from it.
    for (int b = 0; bandEdge (b + 1) <= 100.0; ++b)
        EXPECT_LT (h.visualization.bands[static_cast<size_t> (b)], 0.3f) << b;

    // Silence: the newest 2048 samples are zeros after one 50 ms frame.
    float previous = h.visualization.bands[static_cast<size_t> (toneBand)];
    for (int frame = 0; frame < 5; ++frame)
    {
        h.writeSilence (2400);
        h.tick (50.0);
        const float now = h.visualization.bands[static_cast<size_t> (toneBand)];
        // Bands fall by 1.4 a second, 0.07 in each frame of 50 ms. Five frames take away 0.35 from
        // at least 0.95, so the band never reaches zero, where the equal steps would end.
        EXPECT_NEAR (previous - now, 1.4f * 0.05f, 1e-4f) << frame;
        previous = now;
    }
}

TEST (VisualizationSpectrum, HistoryKeepsTheNewestSamplesAtItsEnd)
{
    VisualizationHarness h;
    h.visualization.setScene (5);
    h.writeSine (100.0, 0.5, 1000);
    h.tick (33.0);
    EXPECT_EQ (h.visualization.historyCount, 1000);
    const auto& history = h.visualization.history;
    // The samples sit at the right end of the 4096 places: 1000 of them fill 3096 to 4095, newest
    // last, and the place before them is still empty.
    EXPECT_EQ (history[4095], h.visualization.samples[999]);
    EXPECT_EQ (history[3096], h.visualization.samples[0]);
    EXPECT_EQ (history[3095], 0.0f);
    // Without 2048 samples there is no analysis, only the fall.
    for (auto band : h.visualization.bands)
        EXPECT_EQ (band, 0.0f);
}

//==============================================================================
struct CapCase
{
    // The height is the component's own; multiplied by physicalScale it gives the rows that are
    // compared with maxResolution.
    int height;
    float physicalScale;
    int maxResolution;
    int imageWidth, imageHeight; // 0: no cached frame
};

class VisualizationPaintCap : public ::testing::TestWithParam<CapCase>
{
};

// The cap takes hold only when the physical rows exceed it by more than 1 %. For 1440 the limit is
// 1454.4, so 1460 rows are scaled down and 1440 are not; for 720 it is 727.2, so 725 rows are
// painted directly without a cached frame. The capped width keeps the proportions and is rounded
// up.
TEST_P (VisualizationPaintCap, RendersTallWindowsIntoACappedImage)
{
    const auto c = GetParam ();
    VisualizationHarness h (true, 1000, c.height);
    h.visualization.maxResolution = c.maxResolution;
    const int physicalWidth = static_cast<int> (std::ceil (1000 * c.physicalScale));
    const int physicalHeight = static_cast<int> (std::ceil (c.height * c.physicalScale));
    juce::Image target (juce::Image::RGB, physicalWidth, physicalHeight, true);
    {
        juce::Graphics g (target);
        // The component keeps its logical size while the transform enlarges the drawing, as on a
        // scaled display, so paint has to take the scale from the graphics context.
        g.addTransform (juce::AffineTransform::scale (c.physicalScale));
        h.visualization.paint (g);
    }
    const auto& frame = h.visualization.getCachedFrame ();
    if (c.imageHeight == 0)
        EXPECT_FALSE (frame.isValid ());
    else
    {
        ASSERT_TRUE (frame.isValid ());
        EXPECT_EQ (frame.getWidth (), c.imageWidth);
        EXPECT_EQ (frame.getHeight (), c.imageHeight);
        // The scaled frame covers the whole target: the sky's top colour at
        // the top-left and no black at the bottom-right.
        EXPECT_NE (target.getPixelAt (physicalWidth - 1, physicalHeight - 1), juce::Colour (0xff000000));
        // Applying settings drops the cached frame, so a frame made under an earlier cap is not
        // reused.
        VisualizationSettings settings;
        h.visualization.applySettings (settings);
        EXPECT_FALSE (h.visualization.getCachedFrame ().isValid ());
    }
}

INSTANTIATE_TEST_SUITE_P (Heights, VisualizationPaintCap,
                          ::testing::Values (CapCase{730, 2.0f, 1440, 1973,
                                                     1440}, // 1460 physical rows: ceil(2000 x 1440 / 1460)
                                             CapCase{720, 2.0f, 1440, 0, 0},     // 1440 x 1.01 is not below 1440
                                             CapCase{1080, 1.0f, 720, 667, 720}, // ceil(1000 x 720 / 1080)
                                             CapCase{725, 1.0f, 720, 0, 0},      // within 1 % of the cap
                                             CapCase{720, 1.0f, 720, 0, 0}));
} // namespace
} // namespace kelvo::test
