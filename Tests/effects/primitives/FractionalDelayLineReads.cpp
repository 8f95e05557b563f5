/*
 * Checks reads from a ring-buffer delay line at whole and fractional delays, and the mix that
 * blends a dry and a wet stereo pair. The line tests write a ramp or a short pattern and compare
 * each read with a value worked out by hand. Storage comes from prepare: without it, a write is
 * dropped and a read gives 0.
 */
#include <gtest/gtest.h>

#include "effects/primitives/EqualPowerMix.h"
#include "effects/primitives/FractionalDelayLine.h"

#include <memory>

using namespace kelvo;

TEST (FractionalDelayLineReads, WholeSampleDelaysAndLimits)
{
    auto line = std::make_unique<FractionalDelayLine> ();
    line->prepare (48000.0, 48000);
    // 60000 writes run past the end of the 48000-sample ring, so the longest read below steps back
    // across the wrap.
    for (int n = 0; n < 60000; ++n)
        line->write ((float)n);
    // The last write was 59999; a delay of k samples reads 60000 - k.
    EXPECT_EQ (line->read (2.0), 60000.0f - 47996.0f); // longer than the line: N - 4
    EXPECT_EQ (line->read (0.00001), 59999.0f);        // shorter than one sample: one sample
    EXPECT_EQ (line->readSamples (10.0), 59990.0f);
    EXPECT_EQ (line->readMilliseconds (1.0), 60000.0f - 48.0f);
    line->clear ();
    EXPECT_EQ (line->writeIndex, 0);
    EXPECT_EQ (line->samples.size (), 48000u);
    EXPECT_EQ (line->read (0.001), 0.0f);
}

TEST (FractionalDelayLineReads, CubicBetweenSamples)
{
    FractionalDelayLine line;
    line.prepare (1000.0, 16);
    for (float v : {4.0f, 3.0f, 2.0f, 1.0f}) // delays 4, 3, 2, 1 hold 4, 3, 2, 1
        line.write (v);
    // On a straight ramp the cubic's second and third order terms cancel, so halfway between 2 and
    // 3 it gives exactly 2.5.
    EXPECT_FLOAT_EQ (line.readSamples (2.5), 2.5f);
    EXPECT_FLOAT_EQ (line.readSamples (2.0), 2.0f);

    // Between 1 and 2 samples the newer neighbour is samples[writeIndex], here
    // still the oldest (zero) content of the line.
    FractionalDelayLine fresh;
    fresh.prepare (1000.0, 8);
    fresh.write (1.0f);
    fresh.write (1.0f);
    const double t = 0.5;
    const double p0 = 0.0, y0 = 1.0, y1 = 1.0, y2 = 0.0;
    const double c1 = 0.5 * (y1 - p0), c2 = p0 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2,
                 c3 = 1.5 * y0 - 0.5 * p0 - 1.5 * y1 + 0.5 * y2;
    // With c1 = 0.5, c2 = -0.5 and c3 = 0 this is 1.125, where a straight line between the two
    // ones would give 1.
    EXPECT_FLOAT_EQ (fresh.readSamples (1.5), (float)(((c3 * t + c2) * t + c1) * t + y0));

    FractionalDelayLine empty;
    EXPECT_EQ (empty.read (0.1), 0.0f);
    empty.write (1.0f);
    EXPECT_TRUE (empty.samples.empty ());
}

TEST (FractionalDelayLineReads, EqualPowerMixEnds)
{
    float l = 0.0f, r = 0.0f;
    equalPowerMix (0.3f, -0.4f, 0.9f, 0.8f, 0.0f, l, r);
    EXPECT_FLOAT_EQ (l, 0.3f);
    EXPECT_FLOAT_EQ (r, -0.4f);
    // Halfway, both gains are 0.7071: equal inputs add up to 1.414 and opposite ones cancel.
    equalPowerMix (1.0f, 1.0f, 1.0f, -1.0f, 0.5f, l, r);
    EXPECT_NEAR (l, 2.0f * 0.70710677f, 1e-6f);
    EXPECT_NEAR (r, 0.0f, 1e-6f);
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    // An amount above 1 is limited to 1.
    equalPowerMix (0.3f, 0.2f, 0.7f, 0.6f, 2.0f, a, b);
    equalPowerMix (0.3f, 0.2f, 0.7f, 0.6f, 1.0f, c, d);
    EXPECT_EQ (a, c);
    EXPECT_EQ (b, d);
    float x = 0.5f, y = 0.25f; // outputs may alias inputs
    equalPowerMix (x, y, 0.0f, 0.0f, 0.0f, x, y);
    EXPECT_FLOAT_EQ (x, 0.5f);
}
