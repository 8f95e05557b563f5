// The output limiter: look-ahead delay, instant attack, hold and release, and
// the ceiling of -1 dBFS through the whole processor.
#include "processor/MasterLimiter.h"
#include "processor/ProcessorRenderSupport.h"

#include <cmath>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
// One sample through the limiter.
float processOne (MasterLimiter& limiter, float x, bool enabled = true)
{
    juce::AudioBuffer<float> buffer (2, 1);
    buffer.setSample (0, 0, x);
    buffer.setSample (1, 0, x);
    limiter.process (buffer, enabled);
    return buffer.getSample (0, 0);
}
} // namespace

TEST (MasterLimiterHoldsTheCeiling, SwitchedOffItOnlyDelaysByTheLookAhead)
{
    MasterLimiter limiter;
    limiter.prepare (44100.0, false);
    ASSERT_EQ (limiter.lookaheadSamples, 44);

    juce::Random random (3);
    std::vector<float> input (2000);
    for (auto& x : input)
        x = random.nextFloat () * 4.0f - 2.0f; // far above the ceiling
    juce::AudioBuffer<float> buffer (2, (int)input.size ());
    for (int i = 0; i < (int)input.size (); ++i)
    {
        buffer.setSample (0, i, input[(size_t)i]);
        buffer.setSample (1, i, -input[(size_t)i]);
    }
    limiter.process (buffer, false);
    for (int i = 0; i < (int)input.size (); ++i)
    {
        const float expected = i < 44 ? 0.0f : input[(size_t)(i - 44)];
        ASSERT_EQ (buffer.getSample (0, i), expected) << i;
        ASSERT_EQ (buffer.getSample (1, i), -expected) << i;
    }
}

TEST (MasterLimiterHoldsTheCeiling, ASingleOverPeakDropsTheGainHoldsItAndReleases)
{
    MasterLimiter limiter;
    limiter.prepare (44100.0, true);
    const float target = MasterLimiter::ceiling / 2.0f;
    const float coefficient = (float)(1.0 - std::exp (-1.0 / (44100.0 * 0.1)));

    std::vector<float> out;
    out.push_back (processOne (limiter, 2.0f));
    EXPECT_FLOAT_EQ (limiter.gain, target); // 0.4456
    // Held for the look-ahead: samples 1 to 44 leave the gain where it is.
    for (int i = 1; i <= 44; ++i)
    {
        out.push_back (processOne (limiter, 0.0f));
        ASSERT_EQ (limiter.gain, target) << i;
    }
    // Then it recovers with a 100 ms time constant.
    out.push_back (processOne (limiter, 0.0f));
    EXPECT_FLOAT_EQ (limiter.gain, target + (1.0f - target) * coefficient);

    // The delayed 2.0 leaves at the ceiling; everything else is silence.
    for (int i = 0; i < (int)out.size (); ++i)
        EXPECT_EQ (out[(size_t)i], i == 44 ? MasterLimiter::ceiling : 0.0f) << i;
}

TEST (MasterLimiterHoldsTheCeiling, NonFiniteInputBecomesSilence)
{
    MasterLimiter limiter;
    limiter.prepare (48000.0, true);
    juce::AudioBuffer<float> buffer (2, 200);
    buffer.clear ();
    buffer.setSample (0, 0, std::numeric_limits<float>::quiet_NaN ());
    buffer.setSample (1, 1, std::numeric_limits<float>::infinity ());
    limiter.process (buffer, true);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.0f);
    EXPECT_EQ (limiter.gain, 1.0f);
}

TEST (MasterLimiterHoldsTheCeiling, UnpreparedItOutputsSilenceAndWritesNothing)
{
    MasterLimiter limiter;
    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, 0.5f), buffer.setSample (1, i, 0.5f);
    limiter.process (buffer, true);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 64), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
    EXPECT_EQ (limiter.lookahead.length (), 0);
}

TEST (MasterLimiterHoldsTheCeiling, BlocksBeforePrepareAreSilent)
{
    FMProcessor p;
    Rendered out;
    renderBlock (p, out, 512, noteOnAt (0, 60));
    renderBlock (p, out, 512);
    EXPECT_EQ (out.peak (), 0.0f);
}

TEST (MasterLimiterHoldsTheCeiling, SixteenLoudNotesStayBelowTheCeiling)
{
    juce::MidiBuffer chord;
    for (int k = 0; k < 16; ++k)
        chord.addEvent (juce::MidiMessage::noteOn (1, 48 + k * 2, (juce::uint8)127), 0);

    auto limited = makePreparedProcessor (48000.0, 512);
    const auto out = renderBlocks (*limited, 188, 512, chord); // 2 s
    EXPECT_LE (out.peak (), MasterLimiter::ceiling + 1e-6f);
    EXPECT_GT (out.peak (), 0.5f);

    // Without the limiter the same chord goes over: the limit was needed.
    auto open = makePreparedProcessor (48000.0, 512);
    setPlainValue (*open, "masterLimiterEnabled", 0.0f);
    open->prepareToPlay (48000.0, 512);
    EXPECT_GT (renderBlocks (*open, 24, 512, chord).peak (), MasterLimiter::ceiling);
}

TEST (MasterLimiterHoldsTheCeiling, ItKeepsItsDeepestGainUntilAsked)
{
    MasterLimiter limiter;
    limiter.prepare (44100.0, true);
    processOne (limiter, 0.5f);
    EXPECT_EQ (limiter.takeLowestGain (), 1.0f); // below the ceiling: no reduction
    processOne (limiter, 2.0f);
    for (int i = 0; i < 100; ++i)
        processOne (limiter, 0.0f);
    // The over peak's gain, not the released one of the later samples.
    EXPECT_FLOAT_EQ (limiter.takeLowestGain (), MasterLimiter::ceiling / 2.0f);
    EXPECT_EQ (limiter.takeLowestGain (), 1.0f); // taking it starts a new watch
}

TEST (MasterLimiterHoldsTheCeiling, TheProcessorReportsTheDeepestReduction)
{
    juce::MidiBuffer chord;
    for (int k = 0; k < 16; ++k)
        chord.addEvent (juce::MidiMessage::noteOn (1, 48 + k * 2, (juce::uint8)127), 0);

    // Without the limiter: how far above the ceiling the chord goes, and no reduction.
    auto open = makePreparedProcessor (48000.0, 512);
    setPlainValue (*open, "masterLimiterEnabled", 0.0f);
    open->prepareToPlay (48000.0, 512);
    const auto openPeak = renderBlocks (*open, 94, 512, chord).peak ();
    ASSERT_GT (openPeak, MasterLimiter::ceiling);
    EXPECT_EQ (open->getLimiterGainReductionPeakDb (), 0.0f);

    auto limited = makePreparedProcessor (48000.0, 512);
    EXPECT_EQ (limited->getLimiterGainReductionPeakDb (), 0.0f);
    renderBlocks (*limited, 94, 512, chord);
    // At least what brings the open peak down to the ceiling.
    EXPECT_GE (limited->getLimiterGainReductionPeakDb (),
               20.0f * std::log10 (openPeak / MasterLimiter::ceiling) - 0.01f);
    limited->clearLimiterGainReductionPeak ();
    EXPECT_EQ (limited->getLimiterGainReductionPeakDb (), 0.0f);

    // One soft note stays below the ceiling: nothing to report.
    auto soft = makePreparedProcessor (48000.0, 512);
    renderBlocks (*soft, 94, 512, noteOnAt (0, 60, 40));
    EXPECT_EQ (soft->getLimiterGainReductionPeakDb (), 0.0f);
}
