/*
 * Sends the same samples and control values through the vocoder and through a plain reference, and
 * requires the outputs to agree sample by sample to within 1e-4 of the reference's peak. The
 * reference gathers input in a ring, then analyses the last 1024 samples at each hop, pulls
 * spectral peaks towards scale notes, moves the bins and overlap-adds the result. Phases, ratios
 * and the energy average carry over from frame to frame, so a deviation in one frame can persist
 * in later ones.
 */
#include <gtest/gtest.h>

#include "PitchTestSupport.h"

#include "effects/pitch/PitchCorrectionEffectEngines.h"
#include "effects/pitch/PitchCorrectionVocoder.h"
#include "effects/pitch/RealSpectrum.h"
#include "effects/pitch/SpectralMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace kelvo;

namespace
{
// The corrector written plainly: every frame runs whole on the call that
// completes its hop, each bin's nearest peak is searched over the whole list,
// and the resynthesis uses the library's sine and cosine. The vocoder spreads
// the same frame over four calls; its output must not tell.
struct WholeFrameCorrector
{
    static constexpr int size = 1024, hop = 256, bins = size / 2 + 1;
    RealSpectrum fft{10};
    // The ring and the accumulator are indexed by the same position, which ties the output to a
    // fixed delay of 1024 samples behind the input.
    std::vector<float> ring = std::vector<float> (size), accumulator = std::vector<float> (size),
                       window = std::vector<float> (size), frame = std::vector<float> (size);
    std::vector<float> re = std::vector<float> (bins), im = std::vector<float> (bins), magnitude = std::vector<float> (bins);
    // Phases are summed over the whole run, so they are kept in double. Ratios start at 1.0, which
    // leaves the pitch unshifted until the smoothing moves them.
    std::vector<double> previous = std::vector<double> (bins), synthesis = std::vector<double> (bins),
                        ratio = std::vector<double> (bins, 1.0), trueBin = std::vector<double> (bins);
    int position = 0, hopCounter = 0, taken = 0;
    float energy = 0.0f;
    double rate = 48000.0;

    WholeFrameCorrector ()
    {
        for (int n = 0; n < size; ++n)
            window[(size_t)n] = (float)(0.5 - 0.5 * std::cos (2.0 * test::pitchPi * n / (size - 1)));
    }

    float process (float x, int key, int scale, float strength, float threshold, int region, float glide, float h)
    {
        // The slot is read and then cleared before position moves on, because runFrame adds a
        // later part of the signal into the same slot.
        const float out = accumulator[(size_t)position];
        accumulator[(size_t)position] = 0.0f;
        ring[(size_t)position] = x;
        position = (position + 1) % size;
        ++hopCounter;
        taken = std::min (taken + 1, size);
        // The first frame waits for a full ring, at call 1024, and later ones follow every 256
        // calls. The controls that count are those passed on the call that completes the hop.
        if (taken == size && hopCounter >= hop)
        {
            hopCounter = 0;
            runFrame (key, scale, strength, threshold, region, glide, h);
        }
        return out;
    }

    void runFrame (int key, int scale, float strength, float threshold, int region, float glide, float h)
    {
        // After the increment, position points at the oldest sample, so the frame runs from oldest
        // to newest.
        for (int n = 0; n < size; ++n)
            frame[(size_t)n] = ring[(size_t)((position + n) % size)] * window[(size_t)n];
        fft.forward (frame.data (), re.data (), im.data ());
        float sum = 0.0f, maximum = 0.0f;
        for (int k = 0; k < bins; ++k)
        {
            magnitude[(size_t)k] = std::sqrt (re[(size_t)k] * re[(size_t)k] + im[(size_t)k] * im[(size_t)k]);
            sum += magnitude[(size_t)k];
            maximum = std::max (maximum, magnitude[(size_t)k]);
            const double phase = spectralMath::atan2 ((double)im[(size_t)k], (double)re[(size_t)k]);
            // A partial exactly on bin k advances by 2 pi k 256 / 1024 = k pi / 2 per hop. What
            // remains is wrapped to within pi of zero and gives the offset from the bin centre: pi
            // / 4 left over means half a bin higher.
            double d = phase - previous[(size_t)k] - k * test::pitchPi / 2.0;
            d -= 2.0 * test::pitchPi * std::nearbyint (d / (2.0 * test::pitchPi));
            previous[(size_t)k] = phase;
            trueBin[(size_t)k] = k + d * 2.0 / test::pitchPi;
        }
        struct Peak
        {
            int bin;
            float magnitude;
            double ratio;
        };
        std::vector<Peak> peaks;
        const float floor = (0.02f + 0.3f * threshold) * maximum;
        for (int k = 2; k <= 509; ++k)
        {
            const float m = magnitude[(size_t)k];
            // The strict test on the left and the loose one on the right count a flat top of two
            // bins once, at the lower bin. In silence the strict test fails, so there are no
            // peaks.
            if (!(m >= floor && m > magnitude[(size_t)(k - 1)] && m >= magnitude[(size_t)(k + 1)]))
                continue;
            // At k = 2 the offset can reach -2 bins, which is 0 Hz; the clamp keeps the logarithm
            // and the division finite.
            const double hz = std::max (trueBin[(size_t)k] * rate / size, 20.0);
            const int note = nearestScaleNote (12.0 * std::log2 (hz / 440.0) + 69.0, key, scale);
            // Strength works as an exponent, so 0 gives ratio 1 and 1 the full correction. For 452
            // Hz drawn to note 69 the full ratio is 0.973, and strength 0.4 makes it 0.989.
            const Peak p{k, m, std::pow (440.0 * std::pow (2.0, (note - 69) / 12.0) / hz, (double)strength)};
            if (peaks.size () < 12)
                peaks.push_back (p);
            else
            {
                // With 12 peaks held, a stronger one takes the slot of the weakest, so the list
                // need not stay in bin order.
                auto weakest = std::min_element (peaks.begin (), peaks.end (),
                                                 [] (const Peak& a, const Peak& b) { return a.magnitude < b.magnitude; });
                if (m > weakest->magnitude)
                    *weakest = p;
            }
        }
        // The sum is compared with the average of earlier frames before it joins that average.
        // With h = 0.8 the limit is 1.54 times the average; the first frame has no average and
        // cannot be a transient.
        const bool transient = h > 0.001f && energy > 0.0f && sum > ((1.0f - h) * 1.8f + 1.18f) * energy;
        energy = 0.75f * energy + 0.25f * sum;

        std::vector<double> amount ((size_t)bins), frequency ((size_t)bins);
        const double a = 0.08 + 0.85 * (double)glide;
        for (int k = 0; k < bins; ++k)
        {
            double target = 1.0;
            // Starting at region + 1 makes the region inclusive. Bins further from every peak keep
            // the target 1.0, and on equal distance the earlier list entry wins.
            int best = region + 1;
            if (!transient)
                for (const auto& p : peaks)
                    if (std::abs (k - p.bin) < best)
                        best = std::abs (k - p.bin), target = p.ratio;
            ratio[(size_t)k] = a * ratio[(size_t)k] + (1.0 - a) * target;
            // Several bins can land on one: at ratio 0.5, bins 9 and 10 both go to 5. Their
            // magnitudes add up, and their frequencies are averaged with the magnitudes as
            // weights. Bins pushed past the top are dropped.
            const double j = std::round ((double)k * ratio[(size_t)k]);
            if (j >= 0.0 && j <= bins - 1)
            {
                amount[(size_t)j] += magnitude[(size_t)k];
                frequency[(size_t)j] += ratio[(size_t)k] * trueBin[(size_t)k] * magnitude[(size_t)k];
            }
        }
        for (int j = 0; j < bins; ++j)
        {
            re[(size_t)j] = im[(size_t)j] = 0.0f;
            if (amount[(size_t)j] <= 1e-8)
                continue;
            // The phase advances by the averaged frequency over one hop. Bins skipped above keep
            // their old phase and resume from it.
            synthesis[(size_t)j] += frequency[(size_t)j] / std::max (amount[(size_t)j], 1e-8) * test::pitchPi / 2.0;
            re[(size_t)j] = (float)(amount[(size_t)j] * std::cos (synthesis[(size_t)j]));
            im[(size_t)j] = (float)(amount[(size_t)j] * std::sin (synthesis[(size_t)j]));
        }
        fft.inverse (re.data (), im.data (), frame.data ());
        // The window is applied before analysis and again here; four overlapping squared Hann
        // windows sum to about 1.5, which 2/3 brings back to 1.
        for (int n = 0; n < size; ++n)
            accumulator[(size_t)((position + n) % size)] += frame[(size_t)n] * window[(size_t)n] * (2.0f / 3.0f);
    }
};
} // namespace

// Three partials between the notes of C major plus a little noise, with the
// controls stepping to new values now and then (not on frame boundaries), so
// that frames are pulled, glide, hit transients and change their region.
TEST (PitchCorrectionVocoderFrames, TheSpreadFrameSoundsAsTheWholeFrame)
{
    auto vocoder = std::make_unique<PitchCorrectionVocoder> ();
    auto reference = std::make_unique<WholeFrameCorrector> ();
    vocoder->sampleRate = reference->rate = 48000.0;
    vocoder->reset ();
    std::uint32_t seed = 12345u;
    double largest = 0.0, worst = 0.0;
    for (int n = 0; n < 12000; ++n)
    {
        seed = seed * 1664525u + 1013904223u;
        const double noise = ((double)(seed >> 8) / (double)(1u << 24) - 0.5) * 0.02;
        const double t = n / 48000.0;
        // The bursts cover samples 3000 to 3399 and 9000 to 9399. Both fall in odd steps, where
        // the transient control below is 0.8 and not 0.
        const double burst = (n / 3000) % 2 == 1 && n % 3000 < 400 ? 0.6 : 0.0; // an onset now and then
        const auto x = (float)(0.3 * std::sin (2.0 * test::pitchPi * 452.0 * t) +
                               0.2 * std::sin (2.0 * test::pitchPi * 1210.0 * t) +
                               (0.15 + burst) * std::sin (2.0 * test::pitchPi * 3170.0 * t) + noise);
        const int step = n / 1700;
        const int key = step % 3, scale = step % 5, region = 3 + 9 * (step % 4);
        const float strength = 0.4f + 0.15f * (float)(step % 5), threshold = 0.05f * (float)(step % 3);
        const float glide = 0.2f * (float)(step % 4), transient = step % 2 == 0 ? 0.0f : 0.8f;
        const float got = vocoder->process (x, key, scale, strength, threshold, region, glide, transient);
        const float expected = reference->process (x, key, scale, strength, threshold, region, glide, transient);
        largest = std::max (largest, (double)std::abs (expected));
        worst = std::max (worst, (double)std::abs (got - expected));
    }
    // The tolerance scales with the reference's peak, so that peak must first prove to be a real
    // signal.
    ASSERT_GT (largest, 0.1);
    EXPECT_LT (worst, 1.0e-4 * largest);
}
