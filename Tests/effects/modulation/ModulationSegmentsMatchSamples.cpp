// The vibrato, frequency shifter and comb modulator engines run whole runs of
// samples with their state held in locals: a run must leave every state
// exactly where sample-by-sample processing leaves it, for every engine, LFO
// shape and knob path, with knobs, tempo and note changing between runs.
#include "effects/modulation/CombModulatorEffectEngines.h"
#include "effects/modulation/FrequencyShifterEffectEngines.h"
#include "effects/modulation/VibratoEffectEngines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace kelvo;

namespace
{
struct Draw
{
    uint32_t state = 0x9e3779b9u;
    uint32_t next ()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float unit () { return (float)(next () >> 8) * (1.0f / 16777216.0f); }
};

struct Case
{
    const char* name;
    int mode;      // knob F's mode, passed to the family
    float d, g, h, i; // the shape / character knobs
    bool synced;
};

// Runs `family` over the same noise twice, once in runs of 1..64 samples and
// once sample by sample, and expects the very same bits. Knob A, the tempo
// and the last note change every few runs; mix gains ramp and jump.
template <typename Family> void expectRunsMatchSamples (const Case& c)
{
    auto runs = std::make_unique<Family> ();
    auto samples = std::make_unique<Family> ();
    runs->prepare (48000.0);
    samples->prepare (48000.0);

    EffectSlotSettings s;
    for (float& k : s.macros)
        k = 50.0f;
    s.macro ('B') = 80.0f;
    s.macro ('C') = 35.0f;
    s.macro ('D') = c.d;
    s.macro ('G') = c.g;
    s.macro ('H') = c.h;
    s.macro ('I') = c.i;
    s.tempoSync = c.synced ? 1 : 0;
    EffectProcessContext context;
    context.sampleRate = 48000.0;

    Draw draw;
    std::vector<float> l (64), r (64), l2 (64), r2 (64), gains (64);
    int total = 0, differing = 0, wetSamples = 0;
    for (int run = 0; total < 48000; ++run)
    {
        if (run % 5 == 0)
        {
            s.macro ('A') = 100.0f * draw.unit ();
            context.bpm = 60.0f + 120.0f * draw.unit ();
            context.lastNoteOnHz = run % 10 == 0 ? 0.0f : 55.0f + 1500.0f * draw.unit ();
        }
        const int count = 1 + (int)(draw.next () % 64u);
        for (int j = 0; j < count; ++j)
        {
            l[(size_t)j] = l2[(size_t)j] = draw.unit () - 0.5f;
            r[(size_t)j] = r2[(size_t)j] = draw.unit () - 0.5f;
            gains[(size_t)j] = run % 7 == 3 ? 1.0f : draw.unit ();
        }
        runs->processSegment (c.mode, l.data (), r.data (), gains.data (), count, s, context);
        for (int j = 0; j < count; ++j)
        {
            samples->process (c.mode, l2[(size_t)j], r2[(size_t)j], s, gains[(size_t)j], context);
            if (std::memcmp (&l[(size_t)j], &l2[(size_t)j], sizeof (float)) != 0 ||
                std::memcmp (&r[(size_t)j], &r2[(size_t)j], sizeof (float)) != 0)
                ++differing;
        }
        if (run % 7 == 3)
            for (int j = 0; j < count; ++j)
                wetSamples += l2[(size_t)j] != 0.0f ? 1 : 0;
        total += count;
    }
    EXPECT_EQ (differing, 0) << c.name;
    // The engine was really running: the wet-only runs are not silent.
    EXPECT_GT (wetSamples, 0) << c.name;
}
} // namespace

TEST (ModulationSegments, VibratoRunsMatchSamplesForEveryEngineAndShape)
{
    const Case cases[] = {
        {"classic sine", 0, 0.0f, 30.0f, 50.0f, 50.0f, false},
        {"classic triangle synced", 3, 33.0f, 100.0f, 50.0f, 50.0f, true},
        {"classic soft square", 4, 67.0f, 0.0f, 50.0f, 50.0f, false},
        {"classic saw", 5, 100.0f, 60.0f, 50.0f, 50.0f, false},
        {"tape saturating", 1, 0.0f, 80.0f, 70.0f, 90.0f, false},
        {"tape clean saw", 1, 100.0f, 0.0f, 20.0f, 10.0f, true},
        {"bbd noisy", 2, 33.0f, 40.0f, 60.0f, 100.0f, false},
        {"bbd quiet square", 2, 67.0f, 100.0f, 0.0f, 0.0f, false},
        {"warped sine", 6, 0.0f, 70.0f, 80.0f, 40.0f, false},
        {"warped saw", 6, 100.0f, 20.0f, 10.0f, 100.0f, true},
    };
    for (const auto& c : cases)
        expectRunsMatchSamples<VibratoEffectEngines> (c);
}

TEST (ModulationSegments, CombAndShifterRunsMatchSamples)
{
    const Case combs[] = {
        {"comb positive", 0, 30.0f, 80.0f, 60.0f, 30.0f, false},
        {"comb inverted wet", 2, 90.0f, 10.0f, 20.0f, 90.0f, false},
        {"tuned comb", combModulatorTunedMode, 50.0f, 70.0f, 20.0f, 80.0f, false},
        {"tuned comb slow glide", combModulatorTunedMode, 10.0f, 30.0f, 100.0f, 0.0f, false},
    };
    for (const auto& c : combs)
        expectRunsMatchSamples<CombModulatorEffectEngines> (c);

    const Case shifters[] = {
        {"shifter", 0, 50.0f, 70.0f, 50.0f, 50.0f, false},
        {"sweep shifter", FrequencyShifterEffectEngines::sweepMode, 50.0f, 30.0f, 60.0f, 80.0f, false},
    };
    for (const auto& c : shifters)
        expectRunsMatchSamples<FrequencyShifterEffectEngines> (c);
}
