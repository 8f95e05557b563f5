// The two- and six-operator engines through block processing: the processor
// plays exactly what the voice renders, at -3 dB behind the limiter's
// look-ahead, and a released six-operator note ends in exact silence.
#include "fm/OutputStageGain.h"
#include "fm/VoiceTestSupport.h"
#include "processor/ProcessorRenderSupport.h"

#include <cmath>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
constexpr double rate = 48000.0;
constexpr float minus3dB = 0.70794576f;
constexpr int lookAhead = 48; // max(1, round(0.001 x 48000))

// The seed the first note after construction gets: one step of the voices'
// linear congruential generator from 1.
constexpr uint32_t firstVoiceSeed = 1u * 1664525u + 1013904223u;
} // namespace

TEST (TwoAndSixOperatorSoundsPlayThroughTheProcessor, EachOperatorCountIsTheVoiceAtMinus3dB)
{
    for (float countIndex : {0.0f, 2.0f})
    {
        auto p = makePreparedProcessor (rate, 512);
        setPlainValue (*p, "operatorCount", countIndex);
        const auto out = renderBlocks (*p, 40, 512, noteOnAt (0, 69, 127));
        const EngineSettings settings = p->engineBlock.settings;
        ASSERT_EQ (settings.engineOperatorCount, countIndex == 0.0f ? 2 : 6);

        FMVoice voice;
        startNote (voice, 69, 127, 1.0, firstVoiceSeed);
        voice.bendUnlocked = false; // tune lock keeps a new note locked
        for (int i = 0; i < lookAhead; ++i)
            ASSERT_EQ (out.left[(size_t)i], 0.0f) << countIndex << " " << i;
        for (size_t i = lookAhead; i < out.left.size (); ++i)
        {
            float l = 0.0f, r = 0.0f;
            renderOne (settings, voice, rate, l, r);
            ASSERT_EQ (out.left[i], l * minus3dB) << countIndex << " " << i;
            ASSERT_EQ (out.right[i], r * minus3dB) << countIndex << " " << i;
        }
        EXPECT_NEAR (zeroCrossingFrequency (out.left, 9600, 19200, rate), 440.0, 0.05) << countIndex;
    }
}

TEST (TwoAndSixOperatorSoundsPlayThroughTheProcessor, SixOperatorDefaultLevelAndReleaseToSilence)
{
    auto p = makePreparedProcessor (rate, 512);
    setPlainValue (*p, "operatorCount", 2.0f);
    const auto held = renderBlocks (*p, 40, 512, noteOnAt (0, 69, 127));

    // Output gain 0.13 on a 0 dB operator 1, the output stage, -3 dB in the mix.
    const double expected = 0.13 * defaultOutputStageGain (440.0, rate) * minus3dB;
    EXPECT_NEAR (toneAmplitude (held.left, 9600, 1200, 440.0, rate), expected, expected * 1.0e-4);

    // Release: rate 50 (72.2 dB/s) down to level 0 (-94.8 dB, which still
    // sounds faintly); the voice loop cuts a released voice once it has stayed
    // nearly silent, so the tail ends in exact silence.
    const auto released = renderBlocks (*p, 250, 512, noteOffAt (0, 69));
    // The release falls linearly in dB at 2^8 x 0.2819 dB/s: windows 25 ms apart
    // differ by that speed x 0.025 s.
    const double speed = 256.0 * 0.2819;
    const double stepRatio = std::pow (10.0, -speed * 0.025 / 20.0);
    for (int start : {4800, 12000, 24000})
    {
        const double a0 = toneAmplitude (released.left, start, 1200, 440.0, rate);
        const double a1 = toneAmplitude (released.left, start + 1200, 1200, 440.0, rate);
        EXPECT_NEAR (a1 / a0, stepRatio, stepRatio * 1.0e-3) << start;
    }
    EXPECT_EQ (activeVoiceCount (*p), 0);
    EXPECT_EQ (released.peak (released.left.size () - 512), 0.0f);
}
