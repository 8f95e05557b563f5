// The Creative engines with feedback loops die away once their input stops, even at
// the settings that push the loops hardest.
#include "effects/ToneEngineTestSupport.h"
#include "effects/creative/CreativeEffectEngines.h"
#include "engine/VoiceActivitySnapshot.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
constexpr double rate = 11025.0;

// Peak of each second of output: `driveSeconds` of `input` (DC plus noise), then silence.
std::vector<float> peaksPerSecond (int device, const EffectSlotSettings& s, const VoiceActivitySnapshot& activity,
                                   int driveSeconds, int totalSeconds, float dc)
{
    juce::ScopedNoDenormals noDenormals;
    auto creative = std::make_unique<CreativeEffectEngines> ();
    creative->prepare (rate);
    EffectProcessContext context;
    context.sampleRate = rate;
    context.activity = &activity;
    Noise noise;
    std::vector<float> peaks;
    for (int second = 0; second < totalSeconds; ++second)
    {
        float peak = 0.0f;
        for (int n = 0; n < (int)rate; ++n)
        {
            const bool driving = second < driveSeconds;
            float l = driving ? dc + 0.3f * noise.next () : 0.0f;
            float r = driving ? dc + 0.3f * noise.next () : 0.0f;
            creative->process (device, l, r, s, 1.0f, context);
            EXPECT_TRUE (std::isfinite (l) && std::isfinite (r));
            peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
        }
        peaks.push_back (peak);
    }
    return peaks;
}

void expectDecayAfterInput (const std::vector<float>& peaks, int driveSeconds)
{
    for (size_t k = (size_t)driveSeconds + 1; k < peaks.size (); ++k)
        EXPECT_LT (peaks[k], peaks[k - 1]) << "second " << k;
    EXPECT_LT (peaks.back (), 0.5f * peaks[(size_t)driveSeconds]);
}
} // namespace

// Longest decay, full pressure boost and full cross-feed between the two lines of
// each resonator: the raw feedback reaches its 0.972 limit, which with the 0.03
// cross-feed would make a loop gain above 1. The feedback gives way so the ringing
// still falls.
TEST (CreativeLoopsStayStable, EvolvingResonatorAtFullFeedbackAndCrossFeedDecays)
{
    auto s = knobs ({{'A', 0.0f}, {'B', 100.0f}, {'C', 0.0f}, {'E', 100.0f}, {'F', 0.0f}, {'H', 0.0f}, {'I', 100.0f}});
    VoiceActivitySnapshot activity;
    activity.heldVoiceCount = 1;
    activity.newestFrequency = 55.0f;
    activity.newestPressure = 1.0f;
    const auto peaks = peaksPerSecond (0, s, activity, 2, 8, 0.5f);
    expectDecayAfterInput (peaks, 2);
}

// The same with the evolution running at full depth and the fastest cycle.
TEST (CreativeLoopsStayStable, EvolvingResonatorWithFullEvolutionDecays)
{
    auto s = knobs ({{'A', 100.0f},
                     {'B', 100.0f},
                     {'C', 0.0f},
                     {'E', 100.0f},
                     {'F', 100.0f},
                     {'G', 0.0f},
                     {'H', 0.0f},
                     {'I', 100.0f}});
    VoiceActivitySnapshot activity;
    activity.newestPressure = 1.0f;
    const auto peaks = peaksPerSecond (0, s, activity, 2, 8, 0.5f);
    expectDecayAfterInput (peaks, 2);
}

// Full grain feedback and density with the grains drifting against each other: the
// recirculation dies away.
TEST (CreativeLoopsStayStable, GranularMotionAtFullFeedbackDecays)
{
    for (float grainSize : {0.0f, 100.0f})
        for (float pitchMotion : {0.0f, 50.0f, 100.0f})
        {
            auto s = knobs ({{'A', 0.0f},
                             {'B', grainSize},
                             {'C', 0.0f},
                             {'D', pitchMotion},
                             {'E', 100.0f},
                             {'F', 100.0f},
                             {'G', 100.0f},
                             {'H', 100.0f}});
            VoiceActivitySnapshot activity;
            const auto peaks = peaksPerSecond (3, s, activity, 2, 8, 0.5f);
            SCOPED_TRACE (testing::Message () << "B " << grainSize << " D " << pitchMotion);
            expectDecayAfterInput (peaks, 2);
        }
}

// Full feedback with mid-length grains and the modulator sweeping the grain speeds:
// the grains drift into step for seconds at a time, when their summed gain would
// take the loop above 1 and the recirculation would swell far above the input. The
// feedback gives way while they are in step.
TEST (CreativeLoopsStayStable, GranularMotionWithGrainsInStepDoesNotSwell)
{
    auto s = knobs ({{'A', 10.0f},
                     {'B', 60.0f},
                     {'C', 0.0f},
                     {'D', 50.0f},
                     {'E', 100.0f},
                     {'F', 100.0f},
                     {'G', 100.0f},
                     {'H', 100.0f},
                     {'I', 100.0f}});
    VoiceActivitySnapshot activity;
    const auto peaks = peaksPerSecond (3, s, activity, 2, 14, 0.5f);
    const float drivePeak = std::max (peaks[0], peaks[1]);
    for (size_t k = 6; k < peaks.size (); ++k)
        EXPECT_LT (peaks[k], drivePeak) << "second " << k;
    EXPECT_LT (peaks.back (), 0.01f * drivePeak);
}
