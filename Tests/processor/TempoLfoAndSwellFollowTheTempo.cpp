// The tempo rule and the two tempo-synced modulation sources.
#include "processor/ProcessorRenderSupport.h"
#include "processor/TempoAndModulationSources.h"

using namespace kelvo;
using namespace kelvo::test;

namespace
{
struct Sources
{
    std::atomic<float> waveform{1.0f}, rate{100.0f}, bars{1.0f};
    float lfoPhase = 0.0f, swellPhase = 1.0f;
    std::atomic<float> lfo{0.0f}, swell{1.0f};

    ModulationSourceParameters parameters () { return {&waveform, &rate, &bars}; }

    // seconds of audio in sub-blocks of 32 samples at 48 kHz.
    void run (double seconds, float bpm = 120.0f)
    {
        const auto p = parameters ();
        for (int done = 0; done < (int)(seconds * 48000.0); done += 32)
            updateLfoAndSwell (p, bpm, 48000.0, 32, lfoPhase, swellPhase, lfo, swell);
    }
};

struct FixedPlayHead : juce::AudioPlayHead
{
    juce::Optional<double> bpm;
    juce::Optional<PositionInfo> getPosition () const override
    {
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }
};
} // namespace

TEST (TempoLfoAndSwellFollowTheTempo, LfoDivisionsAndPeriods)
{
    struct Case
    {
        float ratePercent, bpm;
        double seconds, expectedPhase;
    };
    const Case cases[] = {
        {100.0f, 120.0f, 1.0, 0.5},                    // "1 bar" at 120 BPM lasts 2 s
        {130.0f, 120.0f, 2.0, 0.25},                   // "4 bars": 8 s
        {70.0f, 60.0f, 0.5, 0.5},                      // "1/4" at 60 BPM: 1 s
        {15.0f, 120.0f, 0.1, 0.1 / (0.5 * 3.0 / 8.0)}, // halfway between divisions: index 2, "1/16."
    };
    for (const auto& c : cases)
    {
        Sources s;
        s.rate = c.ratePercent;
        s.run (c.seconds, c.bpm);
        EXPECT_NEAR (s.lfoPhase, c.expectedPhase - std::floor (c.expectedPhase), 1e-4) << c.ratePercent;
    }
    EXPECT_EQ (lfoRateDivisionIndex (25.0f), 2);
    EXPECT_EQ (lfoRateDivisionIndex (0.0f), 0);
    EXPECT_EQ (lfoRateDivisionIndex (500.0f), 13);
}

TEST (TempoLfoAndSwellFollowTheTempo, WaveformsAndTheGlideOfTheOutput)
{
    Sources s;
    s.waveform = 3.0f; // "Square": 1 in the first half of the cycle
    s.run (0.5);
    EXPECT_NEAR (s.lfo.load (), 1.0f, 1e-3f);
    s.run (0.9); // 0.4 s into the second half
    EXPECT_NEAR (s.lfo.load (), 0.0f, 1e-3f);

    s.waveform = 0.0f; // "Off" glides to 0, it does not jump
    s.lfo = 1.0f;
    s.run (0.054);
    EXPECT_NEAR (s.lfo.load (), std::exp (-1.0f), 0.02f);

    Sources saw;
    saw.waveform = 2.0f;
    saw.run (1.5); // phase 0.75; the glide trails a ramp of 0.5 per second by 0.5 x 54 ms
    EXPECT_NEAR (saw.lfo.load (), 0.75f - 0.5f * 0.054f, 1e-3f);
}

TEST (TempoLfoAndSwellFollowTheTempo, SwellLengthIsBarsAtTheTempo)
{
    struct Case
    {
        float barsChoice, bpm;
        double seconds, expectedPhase;
    };
    const Case cases[] = {
        {0.0f, 120.0f, 1.0, 0.5},  // "1 bar" at 120 BPM: 2 s
        {0.0f, 300.0f, 0.4, 0.5},  // at 300 BPM: 0.8 s
        {15.0f, 30.0f, 64.0, 0.5}, // "16 bars" at 30 BPM: 128 s
        {1.0f, 120.0f, 10.0, 1.0}, // complete, then held at 1
    };
    for (const auto& c : cases)
    {
        Sources s;
        s.bars = c.barsChoice;
        s.swellPhase = 0.0f;
        s.run (c.seconds, c.bpm);
        EXPECT_NEAR (s.swellPhase, c.expectedPhase, 1e-3) << c.barsChoice;
    }
}

TEST (TempoLfoAndSwellFollowTheTempo, NothingMovesAtARateOfZero)
{
    Sources s;
    s.lfoPhase = 0.3f;
    s.swellPhase = 0.2f;
    s.lfo = 0.4f;
    updateLfoAndSwell (s.parameters (), 120.0f, 0.0, 32, s.lfoPhase, s.swellPhase, s.lfo, s.swell);
    EXPECT_EQ (s.lfoPhase, 0.3f);
    EXPECT_EQ (s.swellPhase, 0.2f);
    EXPECT_EQ (s.lfo.load (), 0.4f);
}

TEST (TempoLfoAndSwellFollowTheTempo, TempoComesFromTheHostOrTheStandaloneParameter)
{
    auto p = makePreparedProcessor ();
    EXPECT_EQ (p->currentTempoBpm (), 120.0f);
    p->getRawParameterValue ("standaloneTempoBpm")->store (20.0f);
    EXPECT_EQ (p->currentTempoBpm (), 30.0f);

    FixedPlayHead head;
    p->setPlayHead (&head);
    EXPECT_EQ (p->currentTempoBpm (), 30.0f); // a position without a tempo
    head.bpm = 400.0;
    EXPECT_EQ (p->currentTempoBpm (), 300.0f);
    head.bpm = 97.5;
    EXPECT_EQ (p->currentTempoBpm (), 97.5f);
    p->setPlayHead (nullptr);
}

TEST (TempoLfoAndSwellFollowTheTempo, AFreshPhraseRestartsTheSwell)
{
    auto p = makePreparedProcessor ();
    EXPECT_EQ (p->swellValue.load (), 1.0f); // open before the first note
    p->handleMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0, false);
    EXPECT_EQ (p->swellPhase, 0.0f);
    EXPECT_EQ (p->swellValue.load (), 0.0f);

    // A second key while one is held is no fresh phrase.
    renderBlocks (*p, 10, 512);
    const float phase = p->swellPhase;
    p->handleMidiMessage (juce::MidiMessage::noteOn (1, 64, (juce::uint8)100), 0, false);
    EXPECT_EQ (p->swellPhase, phase);
}
