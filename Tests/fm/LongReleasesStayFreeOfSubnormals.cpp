// A voice left ringing out after its release keeps its state out of the
// subnormal range (where every operation on it costs many times as much), even
// without the flush-to-zero mode that block processing sets.
#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
bool subnormal (double x)
{
    return std::fpclassify (x) == FP_SUBNORMAL;
}

// The first state value or output sample of the voice that is subnormal, or an
// empty text.
std::string subnormalIn (const FMVoice& v, const float* left, const float* right, int count)
{
    for (int i = 0; i < count; ++i)
        if (subnormal (left[i]) || subnormal (right[i]))
            return "output sample " + std::to_string (i);
    if (subnormal (v.toneStateLeft) || subnormal (v.toneStateRight))
        return "tone state";
    for (int k = 0; k < 2; ++k)
        if (subnormal (v.filterStateLeft[k]) || subnormal (v.filterStateRight[k]))
            return "filter state";
    for (int s = 0; s < FMVoice::unisonSubVoices; ++s)
    {
        for (int i = 0; i < 4; ++i)
            if (subnormal (v.previousOutputs[s][i]))
                return "four-operator output";
        for (int i = 0; i < 6; ++i)
            if (subnormal (v.sixOperatorPreviousOutputs[s][i]))
                return "six-operator output";
    }
    for (int k = 0; k < FMVoice::twoOperatorSubVoices; ++k)
        for (int i = 0; i < 2; ++i)
            if (subnormal (v.twoOperatorPreviousOutputs[k][i]))
                return "two-operator output";
    return {};
}
} // namespace

class LongReleasesStayFreeOfSubnormals : public ::testing::TestWithParam<int>
{
};

TEST_P (LongReleasesStayFreeOfSubnormals, SixtySecondsAfterTheRelease)
{
    constexpr double rate = 48000.0;
    constexpr int block = 64;
    EngineSettings settings = defaultPatchSettings ();
    settings.engineOperatorCount = GetParam ();
    FMVoice voice;
    startNote (voice, 60, 100);

    float left[block], right[block];
    const int blocks = (int)(61.0 * rate / block);
    const int releaseBlock = (int)(1.0 * rate / block);
    for (int b = 0; b < blocks; ++b)
    {
        if (b == releaseBlock)
            voice.released = true;
        FMVoice::renderBlock (settings, voice, rate, left, right, block);
        voice.samplesSinceStart += block;
        if (voice.released)
            voice.samplesSinceRelease += block;
        const std::string where = subnormalIn (voice, left, right, block);
        ASSERT_TRUE (where.empty ()) << where << " at block " << b;
    }
    // The note has died away.
    EXPECT_EQ (left[block - 1], 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Engines, LongReleasesStayFreeOfSubnormals, ::testing::Values (2, 4, 6));
