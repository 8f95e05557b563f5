#include <gtest/gtest.h>

#include "PitchTestSupport.h"

#include "effects/pitch/PitchCorrectionVocoder.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace kelvo;

// After the first frame every bin's ratio has moved from 1 toward the ratio of
// the nearest listed peak within the region (of two equally near, the one
// listed first), or toward 1 without one. Fourteen sines 16 bins apart fill
// the list of twelve with replacements, so the list is not in bin order, and
// the bins halfway between two peaks sit exactly at the region's edge.
TEST (PitchCorrectionVocoderRatios, EveryBinTakesItsNearestPeakWithinTheRegion)
{
    for (int region : {8, 7, 20})
    {
        SCOPED_TRACE (region);
        auto vocoder = std::make_unique<PitchCorrectionVocoder> ();
        vocoder->reset ();
        const float glide = 0.3f;
        for (int n = 0; n < 1024; ++n)
        {
            double x = 0.0;
            for (int i = 0; i < 14; ++i)
            {
                const int bin = 20 + 16 * i;
                // Alternating levels, so that replacements scatter the list.
                const double level = 0.01 * (1 + (i * 5) % 14);
                x += level * std::sin (2.0 * kelvo::test::pitchPi * bin * n / 1024.0);
            }
            vocoder->process ((float)x, 0, 0, 1.0f, 0.0f, region, glide, 0.0f);
        }
        ASSERT_EQ (vocoder->peakCount (), 12);
        vocoder->process (0.0f, 0, 0, 1.0f, 0.0f, region, glide, 0.0f); // the frame's second half
        const auto& peaks = vocoder->peaks ();
        const double a = 0.08 + 0.85 * (double)glide;
        int ties = 0;
        for (int k = 0; k < PitchCorrectionVocoder::binCount; ++k)
        {
            double target = 1.0;
            int best = region + 1;
            int equallyNear = 0;
            for (int i = 0; i < 12; ++i)
            {
                const int distance = std::abs (k - peaks[(size_t)i].bin);
                if (distance < best)
                    best = distance, target = peaks[(size_t)i].ratio, equallyNear = 1;
                else if (distance == best)
                    ++equallyNear;
            }
            ties += equallyNear > 1 ? 1 : 0;
            ASSERT_DOUBLE_EQ (vocoder->smoothedRatio[(size_t)k], a * 1.0 + (1.0 - a) * target) << k;
        }
        if (region == 8)
            EXPECT_GT (ties, 0); // the tie rule was exercised
    }
}
