#include <gtest/gtest.h>

#include "effects/primitives/StereoDelayBuffer.h"
#include "effects/primitives/TruePeakEstimate.h"
#include "support/AllocationCounter.h"

#include <memory>

using namespace kelvo;

TEST (StereoDelayBufferAndTruePeak, LengthsFromRateAndTime)
{
    StereoDelayBuffer b;
    b.prepare (44100.0, 0.006);
    EXPECT_EQ (b.length (), 272); // int(264.6) + 8
    EXPECT_EQ (b.right.size (), 272u);
    b.prepare (1.0, 0.006);
    EXPECT_EQ (b.length (), 32);
    b.prepare (44100.0, 0.015);
    EXPECT_EQ (b.length (), 669);
    EXPECT_EQ (b.sampleRate, 44100.0);

    test::AllocationCounter counter;
    b.prepare (44100.0, 0.015); // same length: storage reused
    EXPECT_EQ (counter.count (), 0);
}

TEST (StereoDelayBufferAndTruePeak, ReadsWholeSamplesBack)
{
    StereoDelayBuffer b;
    b.prepare (1.0, 0.0); // 32 samples
    for (int n = 0; n < 40; ++n)
        b.write ((float)n, (float)-n);
    EXPECT_EQ (b.readLeft (0), 39.0f);
    EXPECT_EQ (b.readRight (0), -39.0f);
    EXPECT_EQ (b.readLeft (5), 34.0f);
    EXPECT_EQ (b.readLeft (31), 8.0f);
    EXPECT_EQ (b.readLeft (500), 8.0f); // limited to length - 1
    EXPECT_EQ (b.readLeft (-3), 39.0f);
    b.clear ();
    EXPECT_EQ (b.writeIndex, 0);
    EXPECT_EQ (b.readLeft (3), 0.0f);

    StereoDelayBuffer empty;
    empty.write (1.0f, 1.0f);
    EXPECT_EQ (empty.readLeft (0), 0.0f);
}

TEST (StereoDelayBufferAndTruePeak, TruePeakBetweenSamples)
{
    struct Case
    {
        float weight, older, previous, current, peak;
    };
    // y(t) = p + t (c - p) + w 0.5 t (1 - t) (c - 2p + o), largest at t = 0.5 here.
    const Case cases[] = {
        {0.0f, 0.9f, 0.5f, -0.3f, 0.5f},      // weight 0: the larger sample
        {1.0f, 1.0f, 0.9f, 0.9f, 0.9125f},    // 0.9 + 0.5 x 0.25 x 0.1
        {0.5f, 1.0f, 0.9f, 0.9f, 0.90625f},   // 0.9 + 0.5 x 0.5 x 0.25 x 0.1
        {1.0f, -1.0f, -0.9f, -0.9f, 0.9125f}, // magnitudes
        {1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, -1.0f, 1.0f, 1.0f, 1.0f}, // bends inward: the samples stay the peak
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (truePeakEstimate (c.weight, c.older, c.previous, c.current), c.peak)
            << c.weight << " " << c.older << " " << c.previous << " " << c.current;
}
