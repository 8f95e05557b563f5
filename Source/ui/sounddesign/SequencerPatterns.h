#pragma once

// The ready-made step-sequencer patterns and the writer that loads one into
// the sequencer's parameters.

namespace kelvo
{
template <typename Traits>
class CommonSynthProcessor;
struct FMSynthTraits;

struct SequencerStep
{
    int offset = 0;
    int octave = 0;
    int velocity = 100;
    float length = 0.5f;
    bool enabled = false;
};

struct SequencerPattern
{
    const char* name = nullptr;
    int stepCount = 8;
    int rateDivisionIndex = 2;
    SequencerStep steps[32] {};
    const void* lanes = nullptr;
    int laneCount = 0;
};

constexpr int numSequencerFactoryPatterns = 15;
extern const SequencerPattern sequencerFactoryPatterns[numSequencerFactoryPatterns];

// Writes the step count, the rate and all 32 steps without change gestures;
// the sequencer's power switch is left alone.
void applySequencerPattern (CommonSynthProcessor<FMSynthTraits>& processor, const SequencerPattern& pattern);
} // namespace kelvo
