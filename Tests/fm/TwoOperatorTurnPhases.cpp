// The two-operator sub-voices keep their phases in whole turn units where the
// pitch follows a straight line: stored between blocks as radians, a phase
// reads back to the very same units, and over a long note the phases stay on
// those of the sample-by-sample double arithmetic.
#include "VoiceTestSupport.h"
#include "fm/TwoOperatorPhases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
constexpr double pi = 3.1415926535897932384626433832795;
constexpr uint64_t halfTurn = uint64_t {1} << 63;
constexpr uint64_t quarterTurn = uint64_t {1} << 62;
constexpr uint64_t smallestStep = uint64_t {1} << 16; // 2^-48 turn

// The shortest distance between two phases in radians, across the wrap.
double phaseDistance (double a, double b)
{
    const double d = std::remainder (a - b, 2.0 * pi);
    return std::abs (d);
}
} // namespace

TEST (TwoOperatorTurnPhases, ReadRadiansAsTurns)
{
    const double nan = std::numeric_limits<double>::quiet_NaN ();
    const double inf = std::numeric_limits<double>::infinity ();
    struct Case
    {
        double radians;
        uint64_t units;
    };
    const Case cases[] = {
        {0.0, 0},
        {pi / 2.0, quarterTurn},
        {pi, halfTurn},
        {1.5 * pi, halfTurn + quarterTurn},
        {2.0 * pi, 0},          // a full turn is no turn
        {-pi / 2.0, halfTurn + quarterTurn},
        {5.0 * pi, halfTurn},   // taken modulo a turn
        {nan, 0},
        {inf, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ (turnUnitsOfRadians (c.radians), c.units) << c.radians;
    // Units in between are whole 2^-48 turns, the nearest to the radians.
    const double r = 1.0;
    const uint64_t units = turnUnitsOfRadians (r);
    EXPECT_EQ (units % smallestStep, 0u);
    const double turns = static_cast<double> (units) / 18446744073709551616.0;
    EXPECT_NEAR (turns, r / (2.0 * pi), 0.5 / 281474976710656.0);
}

TEST (TwoOperatorTurnPhases, ComeBackFromRadiansUnchanged)
{
    // Edges (a step on either side of no turn and of half a turn) and
    // scattered values, all whole 2^-48 turns.
    uint64_t values[64] = {0,           smallestStep,   0 - smallestStep, halfTurn, halfTurn - smallestStep,
                           halfTurn + smallestStep, quarterTurn, 3 * quarterTurn};
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int k = 8; k < 64; ++k)
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        values[k] = x & ~(smallestStep - 1);
    }
    for (uint64_t units : values)
    {
        const double radians = radiansOfTurnUnits (units);
        EXPECT_GE (radians, 0.0) << units;
        EXPECT_LE (radians, 2.0 * pi) << units;
        EXPECT_EQ (turnUnitsOfRadians (radians), units) << units;
    }
    EXPECT_DOUBLE_EQ (radiansOfTurnUnits (halfTurn), pi);
    EXPECT_DOUBLE_EQ (radiansOfTurnUnits (quarterTurn), pi / 2.0);
    EXPECT_DOUBLE_EQ (radiansOfTurnUnits (halfTurn + quarterTurn), 1.5 * pi);
}

TEST (TwoOperatorTurnPhases, GiveTheFloatRadiansOfEachLane)
{
    const FloatQuad r = radiansQuadOf (TurnPair::of (0, quarterTurn), TurnPair::of (halfTurn, halfTurn + quarterTurn));
    const DoublePair low = r.lowHalf (), high = r.highHalf ();
    EXPECT_FLOAT_EQ (static_cast<float> (low.lane0 ()), 0.0f);
    EXPECT_FLOAT_EQ (static_cast<float> (low.lane1 ()), static_cast<float> (pi / 2.0));
    // Past half a turn the lanes read as negative angles: the same sines.
    EXPECT_FLOAT_EQ (static_cast<float> (high.lane0 ()), static_cast<float> (-pi));
    EXPECT_FLOAT_EQ (static_cast<float> (high.lane1 ()), static_cast<float> (-pi / 2.0));
}

namespace
{
struct LongNote
{
    const char* name;
    void (*shape) (EngineSettings&);
    double glideToHz = 0.0; // a glide to this pitch from the start, if not 0
};

PerNoteValue fixedValue (float v)
{
    PerNoteValue p;
    p.value = p.base = v;
    return p;
}

const LongNote longNotes[] = {
    {"held still", [] (EngineSettings&) {}},
    // Operator 2 is not rendered; its phases move on by whole segments.
    {"operator 2 silent", [] (EngineSettings& s) { s.fourOperator.level[1] = fixedValue (0.0f); }},
    {"spread and detune",
     [] (EngineSettings& s) {
         s.slotActive[EngineSettings::detuneSpreadSlot] = true;
         s.slotTarget[EngineSettings::detuneSpreadSlot] = 60.0f;
         s.fourOperator.detune[1] = fixedValue (9.0f);
         s.fourOperator.ratio[1] = fixedValue (3.5f);
     }},
    // The pitch moves every sample for seconds: the steps are worked out
    // anew each sample.
    {"long glide",
     [] (EngineSettings& s) {
         s.glideEnabled = true;
         s.glideSeconds = 8.0f;
     },
     330.0},
};
} // namespace

// 30 seconds of a note: the sub-voices' phases in turn units against the same
// note with a pulse width, whose sub-voices keep double phases (the pulse
// reads the centre one) and whose phases are otherwise the same.
TEST (TwoOperatorTurnPhases, StayOnTheDoublePhasesOverALongNote)
{
    constexpr double rate = 48000.0;
    for (const LongNote& note : longNotes)
    {
        EngineSettings turns = defaultPatchSettings ();
        turns.engineOperatorCount = 2;
        turns.fourOperator.level[1] = fixedValue (60.0f);
        note.shape (turns);
        EngineSettings doubles = turns;
        doubles.slotActive[EngineSettings::pwmSlot] = true;
        doubles.slotTarget[EngineSettings::pwmSlot] = 40.0f;

        FMVoice a, b;
        startNote (a, 57, 100, 1.0, 777u);
        startNote (b, 57, 100, 1.0, 777u);
        if (note.glideToHz > 0.0)
            a.targetFrequency = b.targetFrequency = note.glideToHz;
        float left[64], right[64];
        constexpr int total = static_cast<int> (30.0 * rate);
        for (int done = 0; done < total; done += 64)
        {
            FMVoice::renderBlock (turns, a, rate, left, right, 64);
            FMVoice::renderBlock (doubles, b, rate, left, right, 64);
            a.samplesSinceStart += 64;
            b.samplesSinceStart += 64;
        }
        double worst = 0.0;
        for (int k = 0; k < FMVoice::twoOperatorSubVoices; ++k)
            for (int i = 0; i < 2; ++i)
                worst = std::max (worst, phaseDistance (a.twoOperatorPhases[k][i], b.twoOperatorPhases[k][i]));
        // A step a few units in the last place off would sum to far more
        // over the 1.44 million samples; a float step, to milliradians.
        EXPECT_LT (worst, 1.0e-8) << note.name;
        // The phases move (the note sounds).
        EXPECT_NE (a.twoOperatorPhases[3][0], 0.0) << note.name;
    }
}
