#include <gtest/gtest.h>

#include "effects/pitch/PitchCorrectionVocoder.h"
#include "effects/pitch/PitchShiftVocoder.h"

#include <cstdint>
#include <memory>
#include <vector>

using namespace kelvo;

// A frame's overlap-add is spread over the calls that follow its hop. A reset
// while part of it is still to be added must drop that part: after the reset
// the vocoder renders exactly what a vocoder fresh from its construction
// renders.
namespace
{
std::vector<float> noise (size_t count, uint32_t seed)
{
    std::vector<float> out (count);
    for (auto& x : out)
    {
        seed = seed * 1664525u + 1013904223u;
        x = (float)((double)(seed >> 8) / 8388608.0 - 1.0) * 0.5f;
    }
    return out;
}

template <typename Vocoder, typename Call>
std::vector<float> renderAfterReset (Vocoder& vocoder, const std::vector<float>& before, const std::vector<float>& after,
                                     Call call)
{
    for (float x : before)
        call (vocoder, x);
    vocoder.reset ();
    std::vector<float> out;
    out.reserve (after.size ());
    for (float x : after)
        out.push_back (call (vocoder, x));
    return out;
}

template <typename Vocoder, typename Call> void expectResetForgetsEverything (size_t resetAt, Call call)
{
    const auto before = noise (resetAt, 7u);
    const auto after = noise (4096, 11u);
    auto used = std::make_unique<Vocoder> ();
    used->reset ();
    auto fresh = std::make_unique<Vocoder> ();
    fresh->reset ();
    const auto got = renderAfterReset (*used, before, after, call);
    const auto expected = renderAfterReset (*fresh, std::vector<float>{}, after, call);
    size_t differing = 0;
    for (size_t n = 0; n < got.size (); ++n)
        differing += got[n] != expected[n] ? 1 : 0;
    EXPECT_EQ (differing, 0u) << "reset after " << resetAt << " samples";
}

// Reset points: on the hop call itself, on the call after it (the frame's
// second half), while the overlap-add is spread over the following calls, and
// once it has finished.
TEST (SpectralVocodersForgetAFrameOnReset, PitchShiftVocoder)
{
    const auto call = [] (PitchShiftVocoder& v, float x) { return v.processSample (x, 7.0f, 0.3f, 0.2f, 0.5f, 0.6f, 8); };
    for (size_t resetAt : {512u, 513u, 514u, 530u, 600u, 639u, 641u, 700u})
        expectResetForgetsEverything<PitchShiftVocoder> (resetAt, call);
}

TEST (SpectralVocodersForgetAFrameOnReset, PitchCorrectionVocoder)
{
    const auto call = [] (PitchCorrectionVocoder& v, float x) { return v.process (x, 2, 1, 0.8f, 0.1f, 12, 0.3f, 0.5f); };
    for (size_t resetAt : {1024u, 1025u, 1026u, 1060u, 1150u, 1279u, 1281u, 1400u})
        expectResetForgetsEverything<PitchCorrectionVocoder> (resetAt, call);
}
} // namespace
