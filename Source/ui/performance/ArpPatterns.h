#pragma once

// The arpeggiator's factory step patterns and the writer that loads one.

namespace kelvo
{
template <typename Traits>
class CommonSynthProcessor;
struct FMSynthTraits;

struct ArpPatternStep
{
    int note = 0;
    int velocity = 100;
    float length = 0.5f;
    int octave = 0;
};

struct ArpPattern
{
    const char* name = nullptr;
    int length = 8;
    ArpPatternStep steps[32] {};
};

constexpr int numArpFactoryPatterns = 8;
extern const ArpPattern arpFactoryPatterns[numArpFactoryPatterns];

// Switches the arpeggiator to its step pattern and writes the length and all
// 32 steps, without change gestures.
void applyArpPattern (CommonSynthProcessor<FMSynthTraits>& processor, const ArpPattern& pattern);
} // namespace kelvo
