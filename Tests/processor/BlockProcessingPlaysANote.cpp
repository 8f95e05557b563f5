// A note through the whole block: voices, effects pass, gains, limiter.
#include "fm/VoiceTestSupport.h"
#include "processor/ProcessorRenderSupport.h"

#include <cmath>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
constexpr float minus3dB = 0.70794576f;

// The seed the first note after construction gets: one step of the voices'
// linear congruential generator from 1.
constexpr uint32_t firstVoiceSeed = 1u * 1664525u + 1013904223u;
} // namespace

TEST (BlockProcessingPlaysANote, LatencyIsTheLimiterLookAhead)
{
    // max(1, round(0.001 x rate)).
    EXPECT_EQ (makePreparedProcessor (48000.0)->getLatencySamples (), 48);
    EXPECT_EQ (makePreparedProcessor (44100.0)->getLatencySamples (), 44);
    EXPECT_EQ (makePreparedProcessor (96000.0)->getLatencySamples (), 96);
}

TEST (BlockProcessingPlaysANote, DefaultSoundIsTheVoiceAtMinus3dBDelayedByTheLookAhead)
{
    auto p = makePreparedProcessor (48000.0, 512);
    const auto out = renderBlocks (*p, 40, 512, noteOnAt (0, 69, 127));

    // What the voice engine alone renders for the same note and settings.
    const EngineSettings settings = p->engineBlock.settings;
    FMVoice voice;
    startNote (voice, 69, 127, 1.0, firstVoiceSeed);
    voice.bendUnlocked = false; // tune lock 80 % keeps a new note locked
    std::vector<float> refLeft, refRight;
    for (int i = 0; i < (int)out.left.size (); ++i)
    {
        float l = 0.0f, r = 0.0f;
        renderOne (settings, voice, 48000.0, l, r);
        refLeft.push_back (l * minus3dB);
        refRight.push_back (r * minus3dB);
    }

    for (int i = 0; i < 48; ++i)
    {
        ASSERT_EQ (out.left[(size_t)i], 0.0f) << i;
        ASSERT_EQ (out.right[(size_t)i], 0.0f) << i;
    }
    for (size_t i = 48; i < out.left.size (); ++i)
    {
        ASSERT_EQ (out.left[i], refLeft[i - 48]) << i;
        ASSERT_EQ (out.right[i], refRight[i - 48]) << i;
    }

    // A steady 440 Hz tone on both channels, below the limiter's ceiling.
    EXPECT_NEAR (zeroCrossingFrequency (out.left, 9600, 19200, 48000.0), 440.0, 0.05);
    EXPECT_NEAR (zeroCrossingFrequency (out.right, 9600, 19200, 48000.0), 440.0, 0.05);
    EXPECT_GT (out.peak (9600), 0.1f);
    EXPECT_LT (out.peak (), MasterLimiter::ceiling);
}

TEST (BlockProcessingPlaysANote, AfterNoteOffTheOutputDecaysToExactSilence)
{
    auto p = makePreparedProcessor (48000.0, 512);
    auto held = renderBlocks (*p, 20, 512, noteOnAt (0, 69, 127));
    const float heldPeak = held.peak (5000);
    ASSERT_GT (heldPeak, 0.1f);

    // Release 0.2 s; a released voice is cut once it is nearly silent for 0.4 s.
    const auto released = renderBlocks (*p, 120, 512, noteOffAt (0, 69));
    EXPECT_LT (released.peak (48000 / 4), heldPeak * 0.5f);
    EXPECT_EQ (activeVoiceCount (*p), 0);
    const size_t lastBlock = released.left.size () - 512;
    EXPECT_EQ (released.peak (lastBlock), 0.0f);
}
