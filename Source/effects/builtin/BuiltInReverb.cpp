/*
 * Builds a stereo reverb tail from a mono sum of the input. Eight parallel combs, fed with the
 * same sample, are split into two groups, and four stages in series then spread the result over
 * left and right. prepare sizes the buffers and forces a retune on the next process call; later
 * retunes happen only when size or decay moves.
 */
#include "effects/builtin/BuiltInReverb.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double combTimes[8] = {0.0297, 0.0371, 0.0411, 0.0437, 0.0309, 0.0329, 0.0401, 0.0453};
constexpr double allpassTimes[4] = {0.005, 0.0017, 0.0061, 0.0023};

inline int wrap (int index, int size) noexcept
{
    const int m = index % size;
    return m < 0 ? m + size : m;
}

// Buffers hold twice the base time: room for the largest size.
void sizeBuffer (std::vector<float>& buffer, double seconds, double sampleRate)
{
    buffer.assign ((size_t)std::max (0, (int)(2.0 * seconds * sampleRate)), 0.0f);
}

// A length within the buffer; at least 1 even for a one-sample buffer.
int limitLength (int length, const std::vector<float>& buffer) noexcept
{
    const int longest = std::max (1, (int)buffer.size () - 1);
    return std::clamp (length, 1, longest);
}
} // namespace

void BuiltInReverb::prepare (double sr)
{
    sampleRate = sr;
    for (int k = 0; k < 8; ++k)
    {
        sizeBuffer (combBuffers[k], combTimes[k], sr);
        combWrite[k] = 0;
    }
    for (int j = 0; j < 4; ++j)
    {
        sizeBuffer (allpassBuffers[j], allpassTimes[j], sr);
        allpassWrite[j] = 0;
    }
    // Impossible values make the next process call recompute the lengths and gains, which still
    // belong to the previous rate.
    lastSize = lastDecay = -1.0f;
}

void BuiltInReverb::retune (float size, float decay) noexcept
{
    lastSize = size;
    lastDecay = decay;
    // Size 0 to 100 maps to 0.55 to 1.5, below the factor 2 the buffers were sized for.
    const double scale = std::clamp (size, 0.0f, 100.0f) * 0.0095 + 0.55;
    const double t60 = std::max (decay, 0.2f) * sampleRate;
    for (int k = 0; k < 8; ++k)
    {
        // The gain makes a comb fall by 60 dB in the decay time. At 44100 Hz with size 50 and
        // decay 2 s, the first comb is 1342 samples long and its gain is about 0.90.
        combLength[k] = limitLength ((int)(sampleRate * combTimes[k] * scale), combBuffers[k]);
        // A rate of 0 leaves no time for the decay: the combs then hold nothing.
        combGain[k] = t60 > 0.0 ? (float)std::pow (0.001, combLength[k] / t60) : 0.0f;
    }
    for (int j = 0; j < 4; ++j)
        allpassLength[j] = limitLength ((int)(sampleRate * allpassTimes[j] * scale), allpassBuffers[j]);
}

void BuiltInReverb::process (float& left, float& right, float size, float decay, float mix) noexcept
{
    if (combBuffers[0].empty ())
        return;
    // At very low rates the shortest buffers round down to nothing; the
    // reverb then passes the signal through rather than index them.
    for (const auto& b : combBuffers)
        if (b.empty ())
            return;
    for (const auto& b : allpassBuffers)
        if (b.empty ())
            return;

    // The tolerance spares eight pow calls per sample. Slow drift still gets through, because the
    // comparison is with the last retuned values.
    if (std::abs (size - lastSize) > 0.0001f || std::abs (decay - lastDecay) > 0.0001f)
        retune (size, decay);

    const float in = (left + right) * 0.5f;
    float y[8];
    for (int k = 0; k < 8; ++k)
    {
        auto& buffer = combBuffers[k];
        const int n = (int)buffer.size ();
        // The delayed sample is read before the new one is stored and the position moves on.
        y[k] = buffer[(size_t)wrap (combWrite[k] - combLength[k], n)];
        buffer[(size_t)combWrite[k]] = y[k] * combGain[k] + in;
        if (++combWrite[k] >= n)
            combWrite[k] = 0;
    }

    // Even combs feed the left and odd ones the right, so the two sides start out with different
    // echo patterns.
    float l = 0.22f * (y[0] + y[2] + y[4] + y[6]);
    float r = 0.22f * (y[1] + y[3] + y[5] + y[7]);
    for (int j = 0; j < 4; ++j)
    {
        auto& buffer = allpassBuffers[j];
        const int n = (int)buffer.size ();
        const float v = (r + l) * 0.5f;
        const float d = buffer[(size_t)wrap (allpassWrite[j] - allpassLength[j], n)];
        buffer[(size_t)allpassWrite[j]] = d * 0.55f + v;
        if (++allpassWrite[j] >= n)
            allpassWrite[j] = 0;
        const float o = d - v * 0.55f;
        // The stage output enters left and right with opposite signs, which keeps the channels
        // different although every stage is fed their average.
        r = r * 0.68f - o * 0.24f;
        l = o * 0.28f + l * 0.72f;
    }

    // The network has already run by this point, so a tail keeps building even at mix 0.
    const float m = std::clamp (mix, 0.0f, 1.0f);
    left = left + m * l;
    right = right + m * r;
}
} // namespace kelvo
