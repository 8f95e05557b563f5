// The dynamics, drive, filter and EQ engines work their factors out again only when a
// knob moves: after a move, an engine must sound as one that had the new knobs all
// along (once its memories have forgotten the old ones), and unlike one that kept the
// old knobs.
#include "effects/ToneEngineTestSupport.h"
#include "effects/dynamics/AmpEffectEngines.h"
#include "effects/dynamics/CompressorEffectEngines.h"
#include "effects/dynamics/DistortionEffectEngines.h"
#include "effects/dynamics/ExciterEffectEngines.h"
#include "effects/dynamics/LimiterEffectEngines.h"
#include "effects/dynamics/NoiseGateEffectEngines.h"
#include "effects/dynamics/SaturationEffectEngines.h"
#include "effects/filter/EqEffectEngines.h"
#include "effects/filter/FilterEffectEngines.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
struct EngineCase
{
    const char* name;
    int type; // 0 for the EQ family, whose engine index runs across its types
    int engine;
};

std::unique_ptr<GroupRunner> makeRunner (int type)
{
    switch (type)
    {
    case 0:
        return std::make_unique<Runner<EqEffectEngines>> ();
    case 11:
        return std::make_unique<Runner<CompressorEffectEngines>> ();
    case 12:
        return std::make_unique<Runner<DistortionEffectEngines>> ();
    case 13:
        return std::make_unique<Runner<FilterEffectEngines>> ();
    case 15:
        return std::make_unique<Runner<NoiseGateEffectEngines>> ();
    case 16:
        return std::make_unique<Runner<LimiterEffectEngines>> ();
    case 27:
        return std::make_unique<Runner<SaturationEffectEngines>> ();
    case 28:
        return std::make_unique<Runner<AmpEffectEngines>> ();
    case 29:
        return std::make_unique<Runner<ExciterEffectEngines>> ();
    default:
        return nullptr;
    }
}

constexpr double rate = 48000.0;

// Every knob at its own value between 30 and 70, so that each engine's modes and
// factors differ from the all-50 start.
EffectSlotSettings movedKnobs ()
{
    EffectSlotSettings s = knobs ({});
    for (std::size_t k = 0; k < s.macros.size (); ++k)
        s.macros[k] = 30.0f + (float)((k * 13) % 41);
    return s;
}

// Runs `first` for `firstSamples`, then `second`, on reproducible noise that is loud
// for three seconds and then 50 dB down (so that the gates close), and keeps
// the output of the tenth of a second before the drop and of the last tenth (left and
// right interleaved), each in its own list.
struct Kept
{
    std::vector<float> loud, quiet;
};

Kept render (const EngineCase& c, const EffectSlotSettings& first, int firstSamples, const EffectSlotSettings& second)
{
    const int total = (int)(4.5 * rate), drop = (int)(3.0 * rate), kept = (int)(0.1 * rate);
    auto runner = makeRunner (c.type);
    runner->prepare (rate);
    EffectProcessContext context;
    context.sampleRate = rate;
    Noise noise;
    Kept out;
    for (int n = 0; n < total; ++n)
    {
        const float level = n < drop ? 0.7f : 0.0022f;
        float l = level * noise.next (), r = level * noise.next ();
        runner->process (c.engine, l, r, n < firstSamples ? first : second, 1.0f, context);
        auto& list = n < drop ? out.loud : out.quiet;
        if ((n >= drop - kept && n < drop) || n >= total - kept)
        {
            list.push_back (l);
            list.push_back (r);
        }
    }
    return out;
}

double relativeDifference (const std::vector<float>& a, const std::vector<float>& reference)
{
    double difference = 0.0, power = 0.0;
    for (std::size_t i = 0; i < a.size (); ++i)
    {
        difference += ((double)a[i] - reference[i]) * ((double)a[i] - reference[i]);
        power += (double)reference[i] * reference[i];
    }
    return std::sqrt (difference / std::max (power, 1e-30));
}

} // namespace

class ToneEngineWithAMovedKnob : public ::testing::TestWithParam<EngineCase>
{
};

INSTANTIATE_TEST_SUITE_P (
    Every, ToneEngineWithAMovedKnob,
    ::testing::Values (
        EngineCase{"Compressor", 11, 0}, EngineCase{"ModernWaveshaper", 12, 0}, EngineCase{"TubeDistortion", 12, 1},
        EngineCase{"Fuzz", 12, 2}, EngineCase{"Rectifier", 12, 3}, EngineCase{"Wavefolder", 12, 4},
        EngineCase{"StateVariable", 13, 0}, EngineCase{"Ladder", 13, 1}, EngineCase{"Ota", 13, 2},
        EngineCase{"SallenKey", 13, 3}, EngineCase{"Wah", 13, 4}, EngineCase{"AutoWah", 13, 5},
        EngineCase{"ClassicGate", 15, 0}, EngineCase{"DownwardExpander", 15, 1}, EngineCase{"HysteresisGate", 15, 2},
        EngineCase{"FrequencyConsciousGate", 15, 3}, EngineCase{"TransientGate", 15, 4},
        EngineCase{"SafetyLimiter", 16, 0}, EngineCase{"LookaheadBrickwall", 16, 1},
        EngineCase{"TruePeakLimiter", 16, 2}, EngineCase{"SoftClipLimiter", 16, 3}, EngineCase{"Maximizer", 16, 4},
        EngineCase{"TapeSaturation", 27, 0}, EngineCase{"TubeSaturation", 27, 1},
        EngineCase{"ConsoleSaturation", 27, 2}, EngineCase{"TransformerSaturation", 27, 3},
        EngineCase{"CleanPreamp", 28, 0}, EngineCase{"TubePreamp", 28, 1}, EngineCase{"SolidStatePreamp", 28, 2},
        EngineCase{"OverdriveAmp", 28, 3}, EngineCase{"HarmonicExciter", 29, 0}, EngineCase{"PresenceExciter", 29, 1},
        EngineCase{"AirExciter", 29, 2}, EngineCase{"MinimumPhaseEq", 0, 0}, EngineCase{"LinearPhaseEq", 0, 1},
        EngineCase{"GraphicEq", 0, 2}, EngineCase{"DynamicParametricEq", 0, 3}, EngineCase{"PassiveProgramEq", 0, 4},
        EngineCase{"BaxandallEq", 0, 5}, EngineCase{"TiltEq", 0, 6}, EngineCase{"InteractiveToneStack", 0, 7}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_P (ToneEngineWithAMovedKnob, SoundsAsIfTheNewKnobsHadBeenSetFromTheStart)
{
    juce::ScopedNoDenormals noDenormals;
    const auto& c = GetParam ();
    const auto start = knobs ({});
    const auto moved = movedKnobs ();
    const auto afterMove = render (c, start, (int)(0.5 * rate), moved);
    const auto allAlong = render (c, moved, 0, moved);
    const auto neverMoved = render (c, start, (int)(4.0 * rate), start);

    // The move must matter, or the comparisons below could not fail.
    const double moveLoud = relativeDifference (neverMoved.loud, allAlong.loud);
    const double moveQuiet = relativeDifference (neverMoved.quiet, allAlong.quiet);
    EXPECT_GT (std::max (moveLoud, moveQuiet), 0.05);
    // Loud, the memories forget the old knobs within the three seconds. Quiet, a
    // resonant filter left ringing keeps the phase its past gave it, so there the moved
    // engine need only be far nearer the new knobs' sound than the old.
    EXPECT_LT (relativeDifference (afterMove.loud, allAlong.loud), 1.0e-3);
    EXPECT_LT (relativeDifference (afterMove.quiet, allAlong.quiet), std::max (1.0e-3, 0.1 * moveQuiet));
}
